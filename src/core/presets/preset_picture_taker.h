#pragma once

#include <functional>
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
    // Where a camera's snapshot is, told to done: its address, or nothing when it has none, with
    // why when asking failed. The address may come later, as an ONVIF camera's media service
    // answers GetSnapshotUri.
    using AddressReply = std::function<void(std::optional<QUrl> address, const QString& why)>;
    using AddressSource = std::function<void(int camera, const AddressReply& done)>;

    // longest: how long a camera has for its picture (the fetcher's bound unless a test asks for
    // a shorter one).
    PresetPictureTaker(Station& station, PresetPictures& pictures,
                       std::chrono::milliseconds longest = SnapshotFetcher::kLongest,
                       QObject* parent = nullptr);
    ~PresetPictureTaker() override;

    PresetPictureTaker(const PresetPictureTaker&) = delete;
    PresetPictureTaker& operator=(const PresetPictureTaker&) = delete;

    // Where snapshots come from from now on: by default the address a camera's row gives
    // ("snapshot URL"). An ONVIF camera's GetSnapshotUri plugs in here.
    void SetAddressSource(AddressSource source) { m_source = std::move(source); }

    // Takes a picture of what the camera sees now as the preset's.
    void Take(int camera, int preset);
    // Whether the camera has a snapshot address in its row.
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
    AddressSource m_source;
    int m_change_listener = 0;
};

// The snapshot address a camera row gives, if any.
std::optional<QUrl> SnapshotAddressOf(const Station& station, int camera);
