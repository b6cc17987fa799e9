#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include "presets/preset_pictures.h"
#include "presets/snapshot_fetcher.h"

class Station;

// A picture of each preset, taken as the preset is stored, from the camera's own snapshot (what
// it sees at that moment), fetched off the window's thread (snapshot_fetcher.h) and kept beside
// the settings (preset_pictures.h). A camera without a snapshot address gets no picture and no
// word about it; a picture that cannot be had is told to the operator ("No picture for camera 2,
// preset 5: no picture within 5 s"), without holding the keypad, and the one before is kept.
class PresetPictureTaker final : public QObject {
    Q_OBJECT

public:
    // longest: how long a camera has for its picture (the fetcher's bound unless a test asks for
    // a shorter one).
    PresetPictureTaker(Station& station, PresetPictures& pictures,
                       std::chrono::milliseconds longest = SnapshotFetcher::kLongest,
                       QObject* parent = nullptr);
    ~PresetPictureTaker() override;

    PresetPictureTaker(const PresetPictureTaker&) = delete;
    PresetPictureTaker& operator=(const PresetPictureTaker&) = delete;

    // Takes a picture of what the camera sees now as the preset's.
    void Take(int camera, int preset);
    // Whether the camera has a snapshot address in its row or tells one.
    bool HasAddress(int camera) const;
    const PresetPictures& Pictures() const { return m_pictures; }

signals:
    void PictureTaken(int camera, int preset);
    void PictureFailed(int camera, int preset, const QString& why);

private:
    void Failed(int camera, int preset, const QString& why);

    Station& m_station;
    PresetPictures& m_pictures;
    SnapshotFetcher m_fetcher;
    int m_change_listener = 0;
};

// The snapshot address a camera row gives, if any.
std::optional<QUrl> SnapshotAddressOf(const Station& station, int camera);
