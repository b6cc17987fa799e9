#include "application.h"

#include "config/config_dialog.h"
#include "extended/extended_window.h"
#include "keypad/keypad_window.h"

Application::Application(SettingsStore& store, const std::function<void(Settings&)>& adjust)
    : m_store(store), m_settings_reset(m_store.LoadSettings(m_station.settings).reset) {
    if (adjust) {
        adjust(m_station.settings);
        DeriveWorkingCopies(m_station.settings);
    }
    m_station.ApplySavedSettings();
}

int Application::Run() {
    // Once, before the keypad: which stored values could not be read and what they are now.
    if (!m_settings_reset.empty()) {
        m_messages.Show(Message::SettingsReset, ResetList(m_settings_reset));
    }
    {
        KeypadWindow keypad(m_station, m_store);
        ConnectDialogs(keypad, m_station, m_store);
        m_messages.SetMainWindow(&keypad);
        keypad.exec();
        m_messages.SetMainWindow(nullptr);
    }
    m_store.WriteHue(m_station.hue_to_save);
    return 0;
}

ExtendedWindow& ConnectDialogs(KeypadWindow& keypad, Station& station, SettingsStore& store) {
    // The keypad closes the serial port before this runs and reopens the links after it,
    // whatever the dialog's result.
    QObject::connect(&keypad, &KeypadWindow::ConfigureRequested, &keypad,
                     [&keypad, &station, &store] {
                         ConfigDialog dialog(station, store, keypad, &keypad);
                         dialog.exec();
                     });
    auto* extended = new ExtendedWindow(station, &keypad);
    QObject::connect(&keypad, &KeypadWindow::ExtendedRequested, extended,
                     [&keypad, extended] { extended->OpenBeside(keypad); });
    return *extended;
}
