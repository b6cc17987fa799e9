/*
 * Runs the window in which the operator reads the input help and changes gamepad mappings and
 * keys. There is no step to confirm: each change goes into m_gamepad or m_keys and is written to
 * the store at once, and then the help is rebuilt. The pad picked in m_choice decides which
 * mapping the gamepad page shows and edits, an empty guid standing for the common one. Actions
 * travel through the lists as their stored text. While code fills or sets those lists, m_showing
 * keeps their signals from counting as the operator's changes.
 */
#include "input/input_mapping_window.h"

#include <set>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gamepad_source.h"
#include "input/input_help.h"
#include "operator_messages.h"
#include "settings/settings_store.h"

namespace {

// The presets a button or a key can be given straight from the list.
constexpr int kListedPresets = 16;

QString ButtonActionLabel(const PadAction& action) {
    using K = PadAction::Kind;
    switch (action.kind) {
        case K::Preset:
            return QStringLiteral("Go to preset %1").arg(action.preset);
        case K::PreviousCamera:
            return QStringLiteral("Previous camera");
        case K::NextCamera:
            return QStringLiteral("Next camera");
        case K::Menu:
            return QStringLiteral("Camera menu");
        case K::FocusNear:
            return QStringLiteral("Focus near, while held");
        case K::FocusFar:
            return QStringLiteral("Focus far, while held");
        case K::ZoomTele:
            return QStringLiteral("Zoom tele, while held");
        case K::ZoomWide:
            return QStringLiteral("Zoom wide, while held");
        case K::HoldToSet:
            return QStringLiteral("Held: preset buttons store");
        case K::None:
            break;
    }
    return QStringLiteral("Nothing");
}

// These 9 actions and 16 presets are what the list offers from the start; a stored preset above 16
// gets its entry from Select when it is shown.
std::vector<PadAction> ButtonActions() {
    using K = PadAction::Kind;
    std::vector<PadAction> actions{{K::None, 0},     {K::PreviousCamera, 0}, {K::NextCamera, 0},
                                   {K::Menu, 0},     {K::ZoomTele, 0},       {K::ZoomWide, 0},
                                   {K::FocusFar, 0}, {K::FocusNear, 0},      {K::HoldToSet, 0}};
    for (int preset = 1; preset <= kListedPresets; ++preset) {
        actions.push_back({K::Preset, preset});
    }
    return actions;
}

// Each kind but None appears in both directions, so inverting an axis is a choice in the list and
// needs no control of its own.
std::vector<std::pair<AxisAction, QString>> AxisActions() {
    using A = AxisAction::Kind;
    return {{{A::None, false}, QStringLiteral("Nothing")},
            {{A::Pan, false}, QStringLiteral("Pan (right as it goes right)")},
            {{A::Pan, true}, QStringLiteral("Pan, the other way")},
            {{A::Tilt, false}, QStringLiteral("Tilt (up as it goes forward)")},
            {{A::Tilt, true}, QStringLiteral("Tilt, the other way")},
            {{A::Zoom, false}, QStringLiteral("Zoom (tele as it goes forward or in)")},
            {{A::Zoom, true}, QStringLiteral("Zoom, the other way")},
            {{A::Focus, false}, QStringLiteral("Focus (far as it goes forward or in)")},
            {{A::Focus, true}, QStringLiteral("Focus, the other way")}};
}

// Each item's data is the action's stored text; a text not listed yet is added.
void Select(QComboBox& choice, const QString& text, const QString& label) {
    // Without the added entry, a stored "go to preset 40" could not be shown, as the list ends at
    // 16. The entry then stays in that list. Setting the index can emit currentIndexChanged, so
    // callers hold m_showing meanwhile.
    int index = choice.findData(text);
    if (index < 0) {
        choice.addItem(label, text);
        index = choice.count() - 1;
    }
    choice.setCurrentIndex(index);
}

}  // namespace

// The source may be null, and each use of it checks for that; mappings and keys can then still be
// edited. The other arguments are required.
InputMappingWindow::InputMappingWindow(GamepadSettings& gamepad, GamepadSource* source,
                                       std::vector<AssignedKey>& keys, SettingsStore& store,
                                       OperatorMessages& messages, QWidget* parent)
    : QDialog(parent),
      m_gamepad(gamepad),
      m_source(source),
      m_keys(keys),
      m_store(store),
      m_messages(messages) {
    setWindowTitle(QStringLiteral("Keyboard and gamepad"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* help_scroll = new QScrollArea(tabs);
    m_help = new QLabel(help_scroll);
    m_help->setTextFormat(Qt::RichText);
    m_help->setWordWrap(true);
    m_help->setMargin(8);
    help_scroll->setWidget(m_help);
    help_scroll->setWidgetResizable(true);
    tabs->addTab(help_scroll, QStringLiteral("Help"));
    tabs->addTab(BuildGamepadPage(), QStringLiteral("Gamepad"));
    tabs->addTab(BuildKeysPage(), QStringLiteral("Keys"));
    layout->addWidget(tabs);
    // A Close button emits rejected, which is tied to accept here. Either way of closing keeps the
    // changes, as they were stored when made.
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(close);
    resize(560, 560);
    if (m_source != nullptr) {
        // A pad coming or going changes the list of pads and the help's connection line, so both
        // are rebuilt.
        connect(m_source, &GamepadSource::PadsChanged, this, [this] {
            FillChoice();
            ShowHelp();
        });
        connect(m_source, &GamepadSource::ControlWorked, this, &InputMappingWindow::Worked);
    }
    // The order matters: ShowMapping reads the guid picked in m_choice, which FillChoice has to
    // fill first. FillChoice blocks the list's signals, so ShowMapping has to be called here
    // explicitly. All four need the pages and m_help built above.
    FillChoice();
    ShowMapping();
    ShowKeys();
    ShowHelp();
}

// The first item added to an empty list makes it current and emits currentIndexChanged. The lists
// are connected before they are filled, so without m_showing that first entry, "Nothing", would be
// written over each control's action in the common mapping and stored.
QWidget* InputMappingWindow::BuildGamepadPage() {
    // Filling the lists changes nothing yet.
    m_showing = true;
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Mapping of"), page));
    m_choice = new QComboBox(page);
    top->addWidget(m_choice, 1);
    m_common = new QPushButton(QStringLiteral("Map as every pad"), page);
    top->addWidget(m_common);
    layout->addLayout(top);
    m_own = new QLabel(page);
    m_own->setWordWrap(true);
    layout->addWidget(m_own);
    auto* form = new QFormLayout;
    // Makes one row and files its label and list under the control's stored name. ShowMapping,
    // ControlChanged and Worked find the row by that name, so each control needs a distinct one.
    const auto add = [this, page, form](const QString& control, const QString& label) {
        auto* name = new QLabel(label, page);
        auto* choice = new QComboBox(page);
        form->addRow(name, choice);
        m_labels[control] = name;
        m_actions[control] = choice;
        connect(choice, &QComboBox::currentIndexChanged, this, [this, control, choice] {
            ControlChanged(control, choice->currentData().toString());
        });
    };
    for (const PadAxisNames& axis : kPadAxes) {
        add(QLatin1String(axis.stored), QLatin1String(axis.label));
        for (const auto& [action, label] : AxisActions()) {
            m_actions[QLatin1String(axis.stored)]->addItem(label, AxisActionText(action));
        }
    }
    for (const PadButtonNames& button : kPadButtons) {
        add(QLatin1String(button.stored), QLatin1String(button.label));
        for (const PadAction& action : ButtonActions()) {
            m_actions[QLatin1String(button.stored)]->addItem(ButtonActionLabel(action),
                                                             PadActionText(action));
        }
    }
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(QStringLiteral("Work a button or an axis on the pad to find its row."), page));
    layout->addStretch();
    connect(m_choice, &QComboBox::currentIndexChanged, this, &InputMappingWindow::ShowMapping);
    // Dropping the pad's entry is enough to return it to the common mapping. Its name stays in
    // pad_names, so FillChoice can still list it when it is unplugged. ShowMapping enables this
    // button just for a pad that has an entry.
    connect(m_common, &QPushButton::clicked, this, [this] {
        m_gamepad.pads.erase(ChosenGuid());
        Store();
        ShowMapping();
    });
    m_showing = false;
    return page;
}

// The table's rows follow the order of m_keys, which lets Remove use the row number as an index.
QWidget* InputMappingWindow::BuildKeysPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(
        QStringLiteral("Your own keys, beside the keypad's (a key of the keypad's given another "
                       "action does that instead). Without Ctrl, Alt or Meta a key is typed as "
                       "usual in a text field."),
        page));
    m_key_table = new QTableWidget(0, 2, page);
    m_key_table->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Action")});
    m_key_table->horizontalHeader()->setStretchLastSection(true);
    m_key_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_key_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_key_table, 1);
    auto* row = new QHBoxLayout;
    m_key_edit = new QKeySequenceEdit(page);
    row->addWidget(m_key_edit);
    m_key_action = new QComboBox(page);
    for (const Hotkey& hotkey : AssignableHotkeys(kListedPresets)) {
        // The words serve as label and data alike; Assign turns them back into a hotkey with
        // HotkeyFromText.
        m_key_action->addItem(HotkeyText(hotkey), HotkeyText(hotkey));
    }
    row->addWidget(m_key_action, 1);
    auto* assign = new QPushButton(QStringLiteral("Assign"), page);
    auto* remove = new QPushButton(QStringLiteral("Remove"), page);
    row->addWidget(assign);
    row->addWidget(remove);
    layout->addLayout(row);
    connect(assign, &QPushButton::clicked, this, [this] {
        const QKeySequence sequence = m_key_edit->keySequence();
        const std::optional<Hotkey> hotkey = HotkeyFromText(m_key_action->currentData().toString());
        // With no key entered nothing happens. An assignment holds one combination, so just the
        // first of a longer sequence is taken.
        if (!sequence.isEmpty() && hotkey) {
            AssignKey(sequence[0], *hotkey);
            m_key_edit->clear();
        }
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int selected = m_key_table->currentRow();
        // The current row is -1 when nothing is selected.
        if (selected >= 0 && selected < static_cast<int>(m_keys.size())) {
            RemoveKey(m_keys[static_cast<std::size_t>(selected)].key);
        }
    });
    return page;
}

// Empty for "Every pad", whose item carries an empty guid.
QString InputMappingWindow::ChosenGuid() const {
    return m_choice->currentData().toString();
}

// A guid that is not listed leaves the choice as it was.
void InputMappingWindow::ChooseMapping(const QString& guid) {
    const int index = m_choice->findData(guid);
    if (index >= 0) {
        m_choice->setCurrentIndex(index);
    }
}

// Looks the name up with find, so an unknown control gives null and adds no entry to the map.
QComboBox* InputMappingWindow::ActionChoice(const QString& control) const {
    const auto found = m_actions.find(control);
    return found == m_actions.end() ? nullptr : found->second;
}

// Merges the pads from three places: those with a stored name, those with a mapping but no name,
// shown by guid, and those connected now, whose current name replaces the stored one. The merge
// works on a copy, so m_gamepad is not changed.
void InputMappingWindow::FillChoice() {
    // The choice is remembered by guid, because a pad added or gone shifts the positions.
    const QString chosen = m_choice->count() > 0 ? ChosenGuid() : QString();
    std::map<QString, QString> pads = m_gamepad.pad_names;
    for (const auto& [guid, mapping] : m_gamepad.pads) {
        pads.try_emplace(guid, guid);
    }
    std::set<QString> connected;
    if (m_source != nullptr) {
        for (const GamepadSource::Pad& pad : m_source->Pads()) {
            pads[pad.guid] = pad.name;
            connected.insert(pad.guid);
        }
    }
    // Clearing and refilling moves the current index, and each move would otherwise run
    // ShowMapping for an entry nobody picked.
    const QSignalBlocker quiet(m_choice);
    m_choice->clear();
    m_choice->addItem(QStringLiteral("Every pad"), QString());
    for (const auto& [guid, name] : pads) {
        // ControlChanged cuts this same suffix off again before it stores the pad's name, so the
        // two texts have to be changed together.
        m_choice->addItem(
            connected.contains(guid) ? QStringLiteral("%1 (plugged in)").arg(name) : name, guid);
    }
    ChooseMapping(chosen);
}

// Brings the rows in line with the chosen mapping. It has to run after each change of m_choice or
// of the mapping itself, and it leaves both untouched.
void InputMappingWindow::ShowMapping() {
    const QString guid = ChosenGuid();
    const bool own = m_gamepad.pads.contains(guid);
    const PadMapping& mapping = m_gamepad.MappingFor(guid);
    m_common->setEnabled(own);
    m_own->setText(guid.isEmpty() ? QStringLiteral("Every pad without a mapping of its own.")
                   : own          ? QStringLiteral("This pad's own mapping, kept for it.")
                                  : QStringLiteral("This pad maps as every pad does; a change "
                                                            "here gives it a mapping of its own."));
    // Select sets the lists' indexes, and ControlChanged would take each one as an edit. For a pad
    // without its own mapping, that would create one just by looking at it.
    m_showing = true;
    for (const PadAxisNames& axis : kPadAxes) {
        const AxisAction& action = mapping.ActionOf(axis.axis);
        Select(*m_actions[QLatin1String(axis.stored)], AxisActionText(action),
               AxisActionText(action));
    }
    for (const PadButtonNames& button : kPadButtons) {
        const PadAction& action = mapping.ActionOf(button.button);
        Select(*m_actions[QLatin1String(button.stored)], PadActionText(action),
               ButtonActionLabel(action));
    }
    m_showing = false;
}

// Takes one edit from a row's list into the mapping in view, then stores it and shows the result.
void InputMappingWindow::ControlChanged(const QString& control, const QString& text) {
    if (m_showing) {
        return;
    }
    const QString guid = ChosenGuid();
    // The first change for a pad copies the common mapping and alters the copy, so its other
    // controls go on as before. From then on, edits to "Every pad" no longer reach this pad. If
    // the pad has a mapping already, try_emplace returns that one unchanged.
    PadMapping& mapping = guid.isEmpty()
                              ? m_gamepad.mapping
                              : m_gamepad.pads.try_emplace(guid, m_gamepad.mapping).first->second;
    if (!guid.isEmpty()) {
        // Keeps a name for the pad, so that it can be listed by more than its guid while
        // unplugged. A name already stored is not replaced.
        m_gamepad.pad_names.try_emplace(
            guid, m_choice->currentText().remove(QStringLiteral(" (plugged in)")));
    }
    for (const PadAxisNames& axis : kPadAxes) {
        if (control == QLatin1String(axis.stored)) {
            // Text that does not read as an action gives the default action.
            mapping.ActionOf(axis.axis) = AxisActionFromText(text).value_or(AxisAction{});
        }
    }
    for (const PadButtonNames& button : kPadButtons) {
        if (control == QLatin1String(button.stored)) {
            mapping.ActionOf(button.button) = PadActionFromText(text).value_or(PadAction{});
        }
    }
    Store();
    const QSignalBlocker quiet(m_choice);
    // The pad may have just gained its own mapping, so the explanation and the "Map as every pad"
    // button have to follow.
    ShowMapping();
}

// Marks the row of the control worked on the pad and moves the focus to its list, so that the
// action can be changed straight away. With "Every pad" chosen, a pad with its own mapping is
// ignored, since the rows in view are not the ones it goes by. The control has to be a stored name
// from kPadAxes or kPadButtons, as its label is used without a check.
void InputMappingWindow::Worked(const QString& guid, const QString& control) {
    const QString chosen = ChosenGuid();
    // The chosen mapping is the one that pad's control acts by.
    if (chosen != guid && !(chosen.isEmpty() && !m_gamepad.pads.contains(guid))) {
        return;
    }
    // Just one row is bold at a time, so the one marked before is reset first; m_picked is empty
    // until a control has been worked.
    if (QLabel* before = m_picked.isEmpty() ? nullptr : m_labels[m_picked]) {
        QFont font = before->font();
        font.setBold(false);
        before->setFont(font);
    }
    m_picked = control;
    QLabel* label = m_labels[control];
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    m_actions[control]->setFocus();
}

// Removing the key's earlier entry first keeps one action per key. Giving Ctrl+Q a new action
// therefore replaces the old one and moves the key to the end of the list. One action may still
// have several keys.
void InputMappingWindow::AssignKey(QKeyCombination key, const Hotkey& hotkey) {
    std::erase_if(m_keys, [key](const AssignedKey& own) { return own.key == key; });
    m_keys.push_back({key, hotkey});
    StoreKeys();
}

void InputMappingWindow::RemoveKey(QKeyCombination key) {
    std::erase_if(m_keys, [key](const AssignedKey& own) { return own.key == key; });
    StoreKeys();
}

// The table takes ownership of the new items and deletes those they replace; lowering the row
// count deletes the rest.
void InputMappingWindow::ShowKeys() {
    m_key_table->setRowCount(static_cast<int>(m_keys.size()));
    for (int row = 0; row < static_cast<int>(m_keys.size()); ++row) {
        const AssignedKey& key = m_keys[static_cast<std::size_t>(row)];
        m_key_table->setItem(
            row, 0, new QTableWidgetItem(QKeySequence(key.key).toString(QKeySequence::NativeText)));
        m_key_table->setItem(row, 1, new QTableWidgetItem(HotkeyText(key.hotkey)));
    }
}

// A failed save is reported but not undone: the change stays in m_gamepad, the source is still
// told of it and the help shows it.
void InputMappingWindow::Store() {
    if (const StoreFailure failure = m_store.SaveGamepadSettings(m_gamepad)) {
        m_messages.Show(Message::SettingsNotWritten, *failure);
    }
    if (m_source != nullptr) {
        m_source->MappingsChanged();
    }
    ShowHelp();
}

// The whole list is written each time, since removing a key renumbers those after it. As in Store,
// a failure is shown and the change stays in m_keys.
void InputMappingWindow::StoreKeys() {
    if (const StoreFailure failure = m_store.WriteTexts(kKeysGroup, AssignedKeysTexts(m_keys))) {
        m_messages.Show(Message::SettingsNotWritten, *failure);
    }
    ShowKeys();
    ShowHelp();
}

// Without a source the status keeps its defaults: enabled, no error and no pads.
void InputMappingWindow::ShowHelp() {
    GamepadStatus status;
    if (m_source != nullptr) {
        status = {m_source->IsEnabled(), m_source->Error(), m_source->PadNames()};
    }
    m_help->setText(InputHelpText(m_gamepad, status, m_keys));
}

QString InputMappingWindow::HelpText() const {
    return m_help->text();
}
