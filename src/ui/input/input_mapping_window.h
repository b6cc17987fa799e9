#pragma once

#include <map>
#include <vector>

#include <QDialog>

#include "input/assigned_keys.h"
#include "settings/gamepad_settings.h"

class GamepadSource;
class OperatorMessages;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class SettingsStore;

// "Keyboard and gamepad": what the keys and the pads do, and the operator's own assignments. The
// help lists the keys and the pad's controls as they map now; the Gamepad page gives each button
// and axis an action, for every pad or for one pad alone (kept by its GUID, whenever it is
// plugged in), and working a control on the pad picks its row; the Keys page gives keys actions
// of their own. Each change takes effect at once and is stored.
class InputMappingWindow final : public QDialog {
    Q_OBJECT

public:
    // source may be null (no gamepads read); the settings and keys are the program's own, which
    // the gamepad and the keyboard follow.
    InputMappingWindow(GamepadSettings& gamepad, GamepadSource* source,
                       std::vector<AssignedKey>& keys, SettingsStore& store,
                       OperatorMessages& messages, QWidget* parent = nullptr);

    // The mapping chooser: "Every pad" (GUID empty), then each pad seen, by name.
    QComboBox* MappingChoice() const { return m_choice; }
    // Shows the mapping of the pad with the GUID (empty: every pad's).
    void ChooseMapping(const QString& guid);
    // The action list of a control, by its stored name ("A", "AxisLeftX").
    QComboBox* ActionChoice(const QString& control) const;
    // The control whose row the last worked control picked; empty before any.
    const QString& PickedControl() const { return m_picked; }
    // Gives the key the action, in place of any the key had, as the Keys page's Assign does.
    void AssignKey(QKeyCombination key, const Hotkey& hotkey);
    // Takes the key's action away, as the Keys page's Remove does.
    void RemoveKey(QKeyCombination key);
    // The help's text as it stands.
    QString HelpText() const;

private:
    QWidget* BuildGamepadPage();
    QWidget* BuildKeysPage();
    void FillChoice();
    void ShowMapping();
    void ControlChanged(const QString& control, const QString& text);
    void Worked(const QString& guid, const QString& control);
    void ShowKeys();
    void Store();
    void StoreKeys();
    void ShowHelp();
    QString ChosenGuid() const;

    GamepadSettings& m_gamepad;
    GamepadSource* m_source;
    std::vector<AssignedKey>& m_keys;
    SettingsStore& m_store;
    OperatorMessages& m_messages;
    QLabel* m_help = nullptr;
    QComboBox* m_choice = nullptr;
    QLabel* m_own = nullptr;
    QPushButton* m_common = nullptr;
    std::map<QString, QComboBox*> m_actions;
    std::map<QString, QLabel*> m_labels;
    QString m_picked;
    QTableWidget* m_key_table = nullptr;
    QKeySequenceEdit* m_key_edit = nullptr;
    QComboBox* m_key_action = nullptr;
    bool m_showing = false;
};
