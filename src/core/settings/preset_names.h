#pragma once

#include <map>

#include <QObject>
#include <QString>

#include "settings/settings_store.h"

// The operator's names for each camera's presets ("Altar", "Pulpit wide"), kept in the store's
// "PresetNames" group, one value per named preset: "3-5=Altar" is camera 3's preset 5. Without a
// store they last for the run. Every window and client that shows them hears each change.
class PresetNames final : public QObject {
    Q_OBJECT

public:
    // The names in the store from now on, and every change written there; a key that does not
    // read as camera-preset is left as it is and not used.
    void UseStore(SettingsStore* store);

    // The camera's named presets, by number.
    const std::map<int, QString>& Of(int camera) const;
    // The camera's names from now on (those not given are gone). When the store cannot take them,
    // the names stay as they were and the failure is returned.
    StoreFailure Set(int camera, std::map<int, QString> names);
    // One preset's name from now on, the camera's others as they are; an empty name is none.
    StoreFailure Name(int camera, int preset, const QString& name);

signals:
    // The camera's names are others now.
    void Changed(int camera);

private:
    std::map<QString, QString> Texts(const std::map<int, std::map<int, QString>>& names) const;

    SettingsStore* m_store = nullptr;
    std::map<int, std::map<int, QString>> m_names;
    std::map<QString, QString> m_unread;
};
