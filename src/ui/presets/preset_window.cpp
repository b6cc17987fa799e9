#include "presets/preset_window.h"

#include <set>

#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "presets/preset_picture_taker.h"
#include "presets/preset_thumbnail.h"
#include "settings/preset_names.h"
#include "station.h"
#include "station_change.h"

namespace {

const QString kMarkedLook = QStringLiteral(
    "QToolButton { border: 3px solid #E0A000; background: #FFF0C0; font-weight: bold; }");

}  // namespace

PresetWindow::PresetWindow(Station& station, PresetNames& names, PresetPictureTaker& pictures,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), m_station(station), m_names(names), m_pictures(pictures) {
    setWindowTitle(QStringLiteral("Presets"));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    layout->addWidget(m_heading);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* tiles = new QWidget(scroll);
    m_grid = new QGridLayout(tiles);
    m_grid->setSpacing(6);
    scroll->setWidget(tiles);
    layout->addWidget(scroll, 1);
    // Four pictures across and two rows in view; the rest by scrolling.
    resize(kColumns * (kThumbnailSize.width() + 18) + 40, 2 * (kThumbnailSize.height() + 40) + 60);

    connect(&m_names, &PresetNames::Changed, this, [this](int camera) {
        if (camera == m_camera) {
            Rebuild();
        }
    });
    connect(&m_pictures, &PresetPictureTaker::PictureTaken, this, [this](int camera, int preset) {
        if (camera != m_camera) {
            return;
        }
        if (m_tiles.contains(preset)) {
            ShowTile(preset);
        } else {
            Rebuild();
        }
    });
    m_change_listener = m_station.TellChanges([this](const StationChange& change) {
        if (change.kind == StationChange::Kind::Position && isVisible()) {
            Refresh();
        }
    });
}

PresetWindow::~PresetWindow() {
    m_station.StopTellingChanges(m_change_listener);
}

void PresetWindow::ShowRaised() {
    show();
    raise();
    activateWindow();
}

void PresetWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void PresetWindow::Refresh() {
    if (m_station.keypad.current_address != m_camera || m_tiles.empty()) {
        m_camera = m_station.keypad.current_address;
        Rebuild();
        return;
    }
    ShowMark();
}

QToolButton* PresetWindow::Tile(int preset) const {
    const auto found = m_tiles.find(preset);
    return found == m_tiles.end() ? nullptr : found->second;
}

void PresetWindow::Rebuild() {
    for (const auto& [preset, tile] : m_tiles) {
        m_grid->removeWidget(tile);
        delete tile;
    }
    m_tiles.clear();
    const QString name = m_station.Cameras().NameOf(m_camera);
    m_heading->setText(
        (name.isEmpty() ? QStringLiteral("Camera %1").arg(m_camera)
                        : QStringLiteral("Camera %1, %2").arg(m_camera).arg(name)) +
        (m_pictures.HasAddress(m_camera)
             ? QStringLiteral(": a picture is taken as a preset is stored; click to recall")
             : QStringLiteral(": click to recall (no pictures: the camera's row gives no "
                              "snapshot address)")));
    std::set<int> shown;
    for (int preset = 1; preset <= kAlwaysShown; ++preset) {
        shown.insert(preset);
    }
    for (const auto& [preset, named] : m_names.Of(m_camera)) {
        shown.insert(preset);
    }
    for (const int preset : m_pictures.Pictures().PresetsOf(m_camera)) {
        shown.insert(preset);
    }
    int place = 0;
    for (const int preset : shown) {
        auto* tile = new QToolButton(m_grid->parentWidget());
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setIconSize(kThumbnailSize);
        tile->setAutoRaise(false);
        tile->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tile, &QToolButton::clicked, this,
                [this, preset] { m_station.Commands().SendGoToPresetNumber(preset); });
        connect(
            tile, &QToolButton::customContextMenuRequested, this,
            [this, preset, tile](const QPoint& at) { OpenMenu(preset, tile->mapToGlobal(at)); });
        m_grid->addWidget(tile, place / kColumns, place % kColumns);
        m_tiles[preset] = tile;
        ++place;
        ShowTile(preset);
    }
    m_marked.reset();
    ShowMark();
}

void PresetWindow::ShowTile(int preset) {
    QToolButton* tile = Tile(preset);
    if (tile == nullptr) {
        return;
    }
    const auto& names = m_names.Of(m_camera);
    const auto named = names.find(preset);
    const QString name = named == names.end() ? QString() : named->second;
    tile->setText(name.isEmpty() ? QString::number(preset)
                                 : QStringLiteral("%1  %2").arg(preset).arg(name));
    QPixmap picture = m_pictures.Pictures().Has(m_camera, preset)
                          ? PresetThumbnail(m_pictures.Pictures().PathOf(m_camera, preset))
                          : QPixmap();
    if (picture.isNull()) {
        picture = ThumbnailPlaceholder(QStringLiteral("No picture"));
    }
    tile->setIcon(QIcon(picture));
}

void PresetWindow::ShowMark() {
    const std::optional<int> in_place = m_station.CurrentPosition().preset;
    if (in_place == m_marked) {
        return;
    }
    if (QToolButton* old = m_marked ? Tile(*m_marked) : nullptr) {
        old->setStyleSheet({});
        old->setToolTip({});
    }
    m_marked = in_place;
    if (QToolButton* tile = m_marked ? Tile(*m_marked) : nullptr) {
        tile->setStyleSheet(kMarkedLook);
        tile->setToolTip(QStringLiteral("The camera is at this preset"));
    }
}

void PresetWindow::OpenMenu(int preset, const QPoint& at) {
    QMenu menu(this);
    menu.addAction(kNameAction, this, [this, preset] { Rename(preset); });
    menu.addAction(kStoreAction, this,
                   [this, preset] { m_station.Commands().SendSetPresetNumber(preset); });
    QAction* picture =
        menu.addAction(kPictureAction, this, [this, preset] { m_pictures.Take(m_camera, preset); });
    picture->setEnabled(m_pictures.HasAddress(m_camera));
    menu.exec(at);
}

void PresetWindow::Rename(int preset) {
    const auto& names = m_names.Of(m_camera);
    const auto named = names.find(preset);
    bool ok = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("Preset name"),
        QStringLiteral("Name of preset %1 of camera %2 (empty: none):").arg(preset).arg(m_camera),
        QLineEdit::Normal, named == names.end() ? QString() : named->second, &ok);
    if (!ok) {
        return;
    }
    if (const StoreFailure failure = m_names.Name(m_camera, preset, name)) {
        m_station.messages.Show(Message::SettingsNotWritten, *failure);
    }
}
