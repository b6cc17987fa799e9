#include "motion_record.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "codec/codec_table.h"
#include "links/transport_table.h"
#include "log_categories.h"

namespace {

// A record is a few cameras; anything this large is not one.
constexpr qint64 kLargestRecord = qint64{64} * 1024;

QJsonObject ToJson(const RecordedMotion& motion) {
    const Route& route = motion.route;
    QJsonObject object{
        {QStringLiteral("camera"), motion.camera},
        {QStringLiteral("transport"), QLatin1String(TransportFor(route.transport).key)},
        {QStringLiteral("protocol"), QLatin1String(CodecFor(route.format.protocol).Key())},
        {QStringLiteral("wire_address"), route.wire_address},
        {QStringLiteral("pelco_p_address_base"), route.format.pelco_p_address_base},
        {QStringLiteral("visca_preset_memory_of_1"), route.format.visca_preset_memory_of_1},
        {QStringLiteral("visca_tilt_top"), route.format.visca_tilt_top},
    };
    if (route.transport == TransportKind::Serial) {
        object.insert(QStringLiteral("device"), motion.serial_device);
    } else {
        object.insert(QStringLiteral("host"), route.endpoint.host);
        object.insert(QStringLiteral("port"), route.endpoint.port);
        if (!route.endpoint.path.isEmpty()) {
            object.insert(QStringLiteral("path"), route.endpoint.path);
        }
    }
    return object;
}

std::optional<RecordedMotion> FromJson(const QJsonObject& object) {
    RecordedMotion motion;
    const std::optional<TransportKind> transport =
        TransportWithKey(object.value(QStringLiteral("transport")).toString());
    const std::optional<Protocol> protocol =
        ProtocolWithKey(object.value(QStringLiteral("protocol")).toString());
    motion.camera = object.value(QStringLiteral("camera")).toInt(-1);
    if (!transport || !protocol || motion.camera < 0) {
        return std::nullopt;
    }
    Route& route = motion.route;
    route.transport = *transport;
    route.format.protocol = *protocol;
    route.wire_address = object.value(QStringLiteral("wire_address")).toInt();
    route.format.pelco_p_address_base =
        object.value(QStringLiteral("pelco_p_address_base")).toInt();
    route.format.visca_preset_memory_of_1 =
        object.value(QStringLiteral("visca_preset_memory_of_1")).toInt();
    route.format.visca_tilt_top = object.value(QStringLiteral("visca_tilt_top")).toInt(0x14);
    if (route.transport == TransportKind::Serial) {
        motion.serial_device = object.value(QStringLiteral("device")).toString();
    } else {
        route.endpoint.host = object.value(QStringLiteral("host")).toString();
        const int port = object.value(QStringLiteral("port")).toInt();
        if (route.endpoint.host.isEmpty() || port <= 0 || port > 0xFFFF) {
            return std::nullopt;
        }
        route.endpoint.port = static_cast<std::uint16_t>(port);
        route.endpoint.path = object.value(QStringLiteral("path")).toString();
    }
    return motion;
}

}  // namespace

MotionRecord::MotionRecord(QString path) : m_path(std::move(path)), m_thread([this] { Run(); }) {}

MotionRecord::~MotionRecord() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void MotionRecord::Write(std::vector<RecordedMotion> moving) {
    {
        const std::lock_guard lock(m_mutex);
        m_pending = std::move(moving);
    }
    m_wake.notify_all();
}

bool MotionRecord::Flush() {
    std::unique_lock lock(m_mutex);
    m_written.wait(lock, [this] { return !m_pending && !m_writing; });
    return m_last_ok;
}

void MotionRecord::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_pending; });
        if (!m_pending) {
            return;  // quitting with everything written
        }
        const std::vector<RecordedMotion> moving = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        const bool ok = WriteFile(m_path, moving);
        lock.lock();
        m_writing = false;
        m_last_ok = ok;
        m_written.notify_all();
    }
}

bool MotionRecord::WriteFile(const QString& path, const std::vector<RecordedMotion>& moving) {
    QJsonArray cameras;
    for (const RecordedMotion& motion : moving) {
        cameras.append(ToJson(motion));
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("moving"), cameras}})
                                 .toJson(QJsonDocument::Compact);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(LinkLogCategory, "Cannot record the cameras that move in %s: %s",
                  qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

std::vector<RecordedMotion> MotionRecord::Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestRecord) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kLargestRecord));
    std::vector<RecordedMotion> moving;
    const QJsonArray cameras = document.object().value(QStringLiteral("moving")).toArray();
    for (const auto& value : cameras) {
        if (const std::optional<RecordedMotion> motion = FromJson(value.toObject())) {
            moving.push_back(*motion);
        }
    }
    return moving;
}
