#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "settings/settings_store.h"

// The pictures of the cameras' presets, one JPEG per camera and preset in a folder of their own
// beside the settings file (Talvero-presets/camera-3-preset-5.jpg): taken when a preset is
// stored, replaced when it is stored again.
class PresetPictures {
public:
    explicit PresetPictures(QString folder) : m_folder(std::move(folder)) {}

    const QString& Folder() const { return m_folder; }
    QString PathOf(int camera, int preset) const;
    bool Has(int camera, int preset) const;
    // The camera's presets that have a picture, in order.
    std::vector<int> PresetsOf(int camera) const;

    // Writes the picture whole or not at all (the one before stays until the new one is in);
    // the folder is made when missing. Safe from any thread.
    static StoreFailure Write(const QString& path, const QByteArray& jpeg);

private:
    QString m_folder;
};

// Where the pictures are kept for a settings file at the location given: beside it.
QString PresetPicturesFolder(const QString& settings_location);
