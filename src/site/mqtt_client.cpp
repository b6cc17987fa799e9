#include "mqtt_client.h"

#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <QFile>
#include <QSocketNotifier>

#include "log_categories.h"

namespace {

constexpr std::chrono::milliseconds kFirstRetry{100};
constexpr std::chrono::milliseconds kLongestRetry{5000};
// libmosquitto's keep-alive counts whole seconds; checking each second is as often as it needs.
constexpr std::chrono::milliseconds kKeepaliveTick{1000};
// How long a broker that took the connection may take to accept or refuse it.
constexpr std::chrono::milliseconds kConnackWait{5000};
// How long a goodbye waits for the broker to close its side.
constexpr std::chrono::milliseconds kLingerWait{1000};

// libmosquitto is set up once for the process and never torn down while a client may exist.
void InitialiseLibrary() {
    static const int initialised = mosquitto_lib_init();
    Q_UNUSED(initialised);
}

// A notifier may be dropped from inside its own signal: it goes once that has returned.
void Retire(std::unique_ptr<QSocketNotifier>& notifier) {
    if (notifier) {
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
}

// The results that mean the connection is gone.
bool EndsConnection(int result) {
    return result == MOSQ_ERR_CONN_LOST || result == MOSQ_ERR_ERRNO ||
           result == MOSQ_ERR_PROTOCOL || result == MOSQ_ERR_KEEPALIVE || result == MOSQ_ERR_TLS ||
           result == MOSQ_ERR_NO_CONN;
}

QString ResultText(int result) {
    if (result == MOSQ_ERR_ERRNO) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return QString::fromUtf8(mosquitto_strerror(result));
}

}  // namespace

MqttClient::MqttClient(MqttOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_backoff(kFirstRetry) {
    InitialiseLibrary();
    m_keepalive.setInterval(kKeepaliveTick);
    connect(&m_keepalive, &QTimer::timeout, this, [this] {
        if (m_handle != nullptr) {
            AfterCall(mosquitto_loop_misc(m_handle));
        }
    });
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MqttClient::Attempt);
    m_connack_deadline.setSingleShot(true);
    m_connack_deadline.setInterval(kConnackWait);
    connect(&m_connack_deadline, &QTimer::timeout, this,
            [this] { Lost(QStringLiteral("the broker did not answer the connection")); });
    m_linger_deadline.setSingleShot(true);
    connect(&m_linger_deadline, &QTimer::timeout, this, &MqttClient::EndLinger);
}

MqttClient::~MqttClient() {
    m_read.reset();
    m_write.reset();
    m_linger.reset();
    DropHandle();
    if (m_linger_socket >= 0) {
        ::close(m_linger_socket);
    }
}

void MqttClient::Start() {
    m_started = true;
    m_leaving = false;
    if (m_handle == nullptr && !m_retry.isActive()) {
        Attempt();
    }
}

void MqttClient::Subscribe(const QString& filter, int qos) {
    m_subscriptions.emplace_back(filter, qos);
    if (m_connected) {
        SendSubscription(filter, qos);
    }
}

bool MqttClient::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain) {
    if (!m_connected || m_handle == nullptr) {
        return false;
    }
    const QByteArray name = topic.toUtf8();
    const int result =
        mosquitto_publish(m_handle, nullptr, name.constData(), static_cast<int>(payload.size()),
                          payload.constData(), qos, retain);
    AfterCall(result);
    return result == MOSQ_ERR_SUCCESS;
}

void MqttClient::Disconnect() {
    m_leaving = true;
    m_retry.stop();
    if (m_handle == nullptr) {
        return;
    }
    if (!m_connected) {
        Lost(QStringLiteral("disconnected"));
        return;
    }
    // libmosquitto closes its socket as soon as the goodbye is written; a socket closed with
    // messages unread resets the connection, and a broker that reads the reset before the
    // goodbye takes it for a death and publishes the will. A second descriptor keeps the socket
    // open until the broker has closed its side.
    m_linger_socket = ::dup(mosquitto_socket(m_handle));
    AfterCall(mosquitto_disconnect(m_handle));
}

void MqttClient::Attempt() {
    if (!m_started || m_leaving) {
        return;
    }
    if (const std::optional<QString> refused = MakeHandle()) {
        Lost(*refused);
        return;
    }
    const QByteArray host = m_options.broker.host.toUtf8();
    const int result = mosquitto_connect_async(m_handle, host.constData(), m_options.broker.port,
                                               static_cast<int>(m_options.keepalive.count()));
    if (result != MOSQ_ERR_SUCCESS) {
        Lost(ResultText(result));
        return;
    }
    Watch();
    m_connack_deadline.start();
    AfterCall(MOSQ_ERR_SUCCESS);
}

std::optional<QString> MqttClient::MakeHandle() {
    DropHandle();
    const QByteArray id = m_options.client_id.toUtf8();
    m_handle = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (m_handle == nullptr) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    mosquitto_int_option(m_handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // A stop is one small packet: with Nagle's algorithm it would wait for the broker's delayed
    // acknowledgement of the one before (40 ms measured on loopback).
    mosquitto_int_option(m_handle, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_handle, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(m_handle, &MqttClient::OnDisconnect);
    mosquitto_message_callback_set(m_handle, &MqttClient::OnMessage);
    mosquitto_subscribe_callback_set(m_handle, &MqttClient::OnSubscribe);
    if (!m_options.user.isEmpty()) {
        const QByteArray user = m_options.user.toUtf8();
        const QByteArray password = m_options.password.toUtf8();
        const int result = mosquitto_username_pw_set(
            m_handle, user.constData(), password.isEmpty() ? nullptr : password.constData());
        if (result != MOSQ_ERR_SUCCESS) {
            return ResultText(result);
        }
    }
    if (m_options.will) {
        const QByteArray topic = m_options.will->topic.toUtf8();
        const int result = mosquitto_will_set(
            m_handle, topic.constData(), static_cast<int>(m_options.will->payload.size()),
            m_options.will->payload.constData(), m_options.will->qos, m_options.will->retain);
        if (result != MOSQ_ERR_SUCCESS) {
            return QStringLiteral("the last will: %1").arg(ResultText(result));
        }
    }
    if (m_options.broker.tls) {
        if (!QFile::exists(m_options.ca_file)) {
            return QStringLiteral("the CA file \"%1\" cannot be read").arg(m_options.ca_file);
        }
        const QByteArray ca = QFile::encodeName(m_options.ca_file);
        const int result =
            mosquitto_tls_set(m_handle, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        if (result != MOSQ_ERR_SUCCESS) {
            return QStringLiteral("TLS with \"%1\": %2").arg(m_options.ca_file, ResultText(result));
        }
    }
    return std::nullopt;
}

void MqttClient::DropHandle() {
    Retire(m_read);
    Retire(m_write);
    m_keepalive.stop();
    m_connack_deadline.stop();
    if (m_handle != nullptr) {
        mosquitto_destroy(m_handle);
        m_handle = nullptr;
    }
}

void MqttClient::Watch() {
    Retire(m_read);
    Retire(m_write);
    const int socket = mosquitto_socket(m_handle);
    if (socket < 0) {
        return;
    }
    m_read = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(m_read.get(), &QSocketNotifier::activated, this,
            [this] { AfterCall(mosquitto_loop_read(m_handle, 1)); });
    m_write = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    m_write->setEnabled(false);
    connect(m_write.get(), &QSocketNotifier::activated, this, [this] {
        if (m_options.broker.tls) {
            // A TLS handshake that waits to write goes on only through the reading side.
            const int result = mosquitto_loop_read(m_handle, 1);
            if (result != MOSQ_ERR_SUCCESS) {
                AfterCall(result);
                return;
            }
        }
        AfterCall(mosquitto_loop_write(m_handle, 1));
    });
}

void MqttClient::AfterCall(int result) {
    if (EndsConnection(result) && m_events.empty() && m_handle != nullptr) {
        // A call that failed without a callback (the socket closed under a write): the
        // connection is gone all the same.
        m_events.push_back({Event::Kind::Lost, result, ResultText(result), {}, false});
    }
    if (m_write && m_handle != nullptr) {
        m_write->setEnabled(mosquitto_want_write(m_handle));
    }
    HandOver();
}

void MqttClient::HandOver() {
    // Receivers that publish run AfterCall again: they add to the list being handed over.
    if (m_handing_over) {
        return;
    }
    m_handing_over = true;
    while (!m_events.empty()) {
        const Event event = m_events.front();
        m_events.erase(m_events.begin());
        switch (event.kind) {
            case Event::Kind::Connack:
                m_connack_deadline.stop();
                if (event.code != 0) {
                    Lost(QStringLiteral("the broker refused the connection: %1")
                             .arg(QString::fromUtf8(mosquitto_connack_string(event.code))));
                    break;
                }
                m_connected = true;
                m_backoff = kFirstRetry;
                m_last_error.clear();
                m_keepalive.start();
                m_subacks_owed = 0;
                for (const auto& [filter, qos] : m_subscriptions) {
                    SendSubscription(filter, qos);
                }
                emit Connected();
                if (m_subscriptions.empty()) {
                    emit Subscribed();
                }
                break;
            case Event::Kind::Suback:
                if (m_subacks_owed > 0 && --m_subacks_owed == 0) {
                    emit Subscribed();
                }
                break;
            case Event::Kind::Message:
                emit MessageArrived(event.text, event.payload, event.retained);
                break;
            case Event::Kind::Lost:
                Lost(event.code == MOSQ_ERR_SUCCESS ? QStringLiteral("disconnected") : event.text);
                break;
        }
    }
    m_handing_over = false;
}

void MqttClient::Lost(const QString& reason) {
    const bool had_handle = m_handle != nullptr;
    m_events.clear();
    m_connected = false;
    DropHandle();
    m_last_error = reason;
    if (m_leaving) {
        if (had_handle) {
            Linger(reason);
        }
        return;
    }
    qCInfo(SiteLogCategory).noquote() << "broker" << BrokerUrlText(m_options.broker) << ":"
                                      << reason << "; again in" << m_backoff.count() << "ms";
    emit Disconnected(reason);
    if (!m_leaving && m_started && !m_retry.isActive()) {
        m_retry.start(m_backoff);
        m_backoff = std::min(m_backoff * 2, kLongestRetry);
    }
}

void MqttClient::Linger(const QString& reason) {
    m_linger_reason = reason;
    if (m_linger_socket < 0) {
        EndLinger();
        return;
    }
    m_linger = std::make_unique<QSocketNotifier>(m_linger_socket, QSocketNotifier::Read);
    connect(m_linger.get(), &QSocketNotifier::activated, this, [this] {
        std::array<char, 4096> unread{};
        if (::read(m_linger_socket, unread.data(), unread.size()) <= 0) {
            EndLinger();
        }
    });
    m_linger_deadline.start(kLingerWait);
}

void MqttClient::EndLinger() {
    Retire(m_linger);
    m_linger_deadline.stop();
    if (m_linger_socket >= 0) {
        ::close(m_linger_socket);
        m_linger_socket = -1;
    }
    emit Disconnected(m_linger_reason);
}

void MqttClient::SendSubscription(const QString& filter, int qos) {
    const QByteArray text = filter.toUtf8();
    ++m_subacks_owed;
    AfterCall(mosquitto_subscribe(m_handle, nullptr, text.constData(), qos));
}

void MqttClient::OnConnect(mosquitto* /*handle*/, void* self, int code) {
    static_cast<MqttClient*>(self)->m_events.push_back({Event::Kind::Connack, code, {}, {}, false});
}

void MqttClient::OnDisconnect(mosquitto* /*handle*/, void* self, int code) {
    static_cast<MqttClient*>(self)->m_events.push_back(
        {Event::Kind::Lost, code, ResultText(code), {}, false});
}

void MqttClient::OnMessage(mosquitto* /*handle*/, void* self, const mosquitto_message* message) {
    static_cast<MqttClient*>(self)->m_events.push_back(
        {Event::Kind::Message, 0, QString::fromUtf8(message->topic),
         QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
         message->retain});
}

void MqttClient::OnSubscribe(mosquitto* /*handle*/, void* self, int /*mid*/, int /*count*/,
                             const int* /*granted*/) {
    static_cast<MqttClient*>(self)->m_events.push_back({Event::Kind::Suback, 0, {}, {}, false});
}
