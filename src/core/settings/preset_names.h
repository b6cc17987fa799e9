#pragma once

#include <map>

#include <QString>

#include "settings/settings_store.h"

// The operator's names for each camera's presets ("Altar", "Pulpit wide"), kept in the store's
// "PresetNames" group, one value per named preset: "3-5=Altar" is camera 3's preset 5. Without a
// store they last for the run.
class PresetNames {
public:
    // The names in the store from now on, and every change written there; a key that does not
    // read as camera-preset is left as it is and not used.
    void UseStore(SettingsStore* store);

    // The camera's named presets, by number.
    const std::map<int, QString>& Of(int camera) const;
    // The camera's names from now on (those not given are gone). When the store cannot take them,
    // the names stay as they were and the failure is returned.
    StoreFailure Set(int camera, std::map<int, QString> names);

private:
    std::map<QString, QString> Texts(const std::map<int, std::map<int, QString>>& names) const;

    SettingsStore* m_store = nullptr;
    std::map<int, std::map<int, QString>> m_names;
    std::map<QString, QString> m_unread;
};
