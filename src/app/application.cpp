#include "app/application.h"

#include "keypad/keypad_window.h"

CHelvaneApp::CHelvaneApp(SettingsStore& store) : m_store(store) {
    if (!m_store.LoadSettings(m_station.settings)) {
        m_store.WriteDefaultSettings(m_station.settings);
    }
    m_station.router.BuildAddressTable();
}

int CHelvaneApp::Run() {
    {
        CHelvaneDlg keypad(m_station, m_store, m_hue_to_save);
        m_messages.SetMainWindow(&keypad);
        keypad.exec();
        m_messages.SetMainWindow(nullptr);
    }
    m_store.WriteHue(m_hue_to_save);
    return 0;
}
