/*
 * Fetches a snapshot when the station reports a stored preset and tells the outcome by signal.
 * Take finds the address, in the camera's row or by asking the station, and hands it to the
 * fetcher with the target path and a tag; the fetcher's signals bring the tag back, from which
 * camera and preset are read. Failures of either step go through Failed, which shows a message
 * before it emits.
 */
#include "presets/preset_picture_taker.h"

#include <QPointer>

#include "station.h"

namespace {

// The camera and preset a fetch is for, as the fetcher carries it.
QString TagOf(int camera, int preset) {
    return QStringLiteral("%1-%2").arg(camera).arg(preset);
}

// The inverse of TagOf: "2-5" gives {2, 5}. A missing or unreadable part gives 0.
std::pair<int, int> CameraAndPreset(const QString& tag) {
    const QStringList parts = tag.split(QLatin1Char('-'));
    return {parts.value(0).toInt(), parts.value(1).toInt()};
}

}  // namespace

std::optional<QUrl> SnapshotAddressOf(const Station& station, int camera) {
    const auto row = station.settings.CameraRows.find(camera);
    // An empty address in the row counts as none, so that Take goes on to ask the station.
    if (row == station.settings.CameraRows.end() || row->second.snapshot.isEmpty()) {
        return std::nullopt;
    }
    return QUrl(row->second.snapshot);
}

PresetPictureTaker::PresetPictureTaker(Station& station, PresetPictures& pictures,
                                       std::chrono::milliseconds longest, QObject* parent)
    : QObject(parent), m_station(station), m_pictures(pictures), m_fetcher(longest) {
    connect(&m_fetcher, &SnapshotFetcher::Fetched, this,
            [this](const QString& tag, const QString&) {
                const auto [camera, preset] = CameraAndPreset(tag);
                emit PictureTaken(camera, preset);
            });
    connect(&m_fetcher, &SnapshotFetcher::Failed, this,
            [this](const QString& tag, const QString& why) {
                const auto [camera, preset] = CameraAndPreset(tag);
                Failed(camera, preset, why);
            });
    // The listener captures this, so the destructor has to take it off the station by the number
    // kept here.
    m_change_listener = m_station.TellChanges([this](const StationChange& change) {
        if (change.kind == StationChange::Kind::PresetStored) {
            Take(change.camera, change.preset);
        }
    });
}

PresetPictureTaker::~PresetPictureTaker() {
    m_station.StopTellingChanges(m_change_listener);
}

bool PresetPictureTaker::HasAddress(int camera) const {
    return SnapshotAddressOf(m_station, camera).has_value() ||
           m_station.CameraTellsSnapshotAddress(camera);
}

void PresetPictureTaker::Take(int camera, int preset) {
    // A row's address goes first: it is what the operator chose.
    if (const std::optional<QUrl> address = SnapshotAddressOf(m_station, camera)) {
        m_fetcher.Fetch(*address, m_pictures.PathOf(camera, preset), TagOf(camera, preset));
        return;
    }
    // The answer may come after this object is gone; the pointer is then null and the answer is
    // dropped.
    QPointer<PresetPictureTaker> self(this);
    m_station.AskSnapshotAddress(
        camera, [self, camera, preset](std::optional<QUrl> address, const QString& why) {
            if (!self) {
                return;
            }
            if (!address) {
                // An empty reason means there is nothing to tell the operator, so neither message
                // nor signal follows.
                if (!why.isEmpty()) {
                    self->Failed(camera, preset, why);
                }
                return;
            }
            self->m_fetcher.Fetch(*address, self->m_pictures.PathOf(camera, preset),
                                  TagOf(camera, preset));
        });
}

void PresetPictureTaker::Failed(int camera, int preset, const QString& why) {
    m_station.messages.Show(
        Message::PresetPictureFailed,
        QStringLiteral("camera %1, preset %2: %3").arg(camera).arg(preset).arg(why));
    emit PictureFailed(camera, preset, why);
}
