#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "broker_login.h"

struct mosquitto;
struct mosquitto_message;
class QSocketNotifier;

// What the broker publishes for a client whose connection ends without a goodbye.
struct MqttWill {
    QString topic;
    QByteArray payload;
    int qos = 1;
    bool retain = false;
};

struct MqttOptions : BrokerLogin {
    QString client_id;
    std::optional<MqttWill> will;
    // How long the connection may go without a word before either side counts it as lost.
    std::chrono::seconds keepalive{10};
};

// A client of an MQTT broker on the event loop, over libmosquitto: its socket is watched with
// socket notifiers (for writing only while something waits to be written), its keep-alive runs
// on a timer while connected, and a lost connection is made again with a growing wait
// (100 ms doubling to 5 s). No thread of its own: libmosquitto is called on this thread only,
// and what its callbacks report is handed on once the call into it has returned, so that a
// receiver may publish, disconnect or subscribe at once.
//
// Each connection starts clean: the subscriptions are made again, and messages that were not
// written before a connection went are dropped with it rather than sent late (a motion must not
// reach a camera long after it was asked for). Host names are looked up when connecting, on
// this thread.
class MqttClient final : public QObject {
    Q_OBJECT

public:
    explicit MqttClient(MqttOptions options, QObject* parent = nullptr);
    ~MqttClient() override;

    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Connects from now on, and again after every loss, until Disconnect.
    void Start();
    // The topic filter is subscribed to on this connection (if any) and on every later one.
    void Subscribe(const QString& filter, int qos);
    // False when the client is not connected or the broker cannot take the message: nothing is
    // kept for a later connection.
    bool Publish(const QString& topic, const QByteArray& payload, int qos, bool retain = false);
    // Ends the connection once everything published before has been written; Disconnected
    // follows, and no new connection is made. The will is not published.
    void Disconnect();

    bool IsConnected() const { return m_connected; }
    // Why the last connection or attempt ended; empty while it goes on.
    const QString& LastError() const { return m_last_error; }
    const MqttOptions& Options() const { return m_options; }

signals:
    // The broker accepted the connection; the subscriptions are being made.
    void Connected();
    // Every subscription of this connection was granted: retained messages follow.
    void Subscribed();
    // A connection ended or an attempt failed, with the reason; another attempt follows unless
    // Disconnect was asked for.
    void Disconnected(const QString& reason);
    void MessageArrived(const QString& topic, const QByteArray& payload, bool retained);

private:
    // What libmosquitto's callbacks said during one call into it.
    struct Event {
        enum class Kind { Connack, Lost, Message, Suback };
        Kind kind = Kind::Message;
        int code = 0;
        QString text;
        QByteArray payload;
        bool retained = false;
    };

    void Attempt();
    // Sets up a new handle with the options; nothing when libmosquitto refuses one of them.
    std::optional<QString> MakeHandle();
    void DropHandle();
    void Watch();
    // After every call into libmosquitto: its result, what its callbacks said, and whether the
    // socket is now to be watched for writing.
    void AfterCall(int result);
    void HandOver();
    void Lost(const QString& reason);
    void SendSubscription(const QString& filter, int qos);
    // After the goodbye: the connection's socket kept open until the broker closes its side.
    void Linger(const QString& reason);
    void EndLinger();

    static void OnConnect(mosquitto* handle, void* self, int code);
    static void OnDisconnect(mosquitto* handle, void* self, int code);
    static void OnMessage(mosquitto* handle, void* self, const mosquitto_message* message);
    static void OnSubscribe(mosquitto* handle, void* self, int mid, int count, const int* granted);

    MqttOptions m_options;
    mosquitto* m_handle = nullptr;
    std::unique_ptr<QSocketNotifier> m_read;
    std::unique_ptr<QSocketNotifier> m_write;
    QTimer m_keepalive;
    QTimer m_retry;
    QTimer m_connack_deadline;
    // A second descriptor of the socket, taken before the goodbye (see Disconnect).
    int m_linger_socket = -1;
    std::unique_ptr<QSocketNotifier> m_linger;
    QTimer m_linger_deadline;
    QString m_linger_reason;
    std::chrono::milliseconds m_backoff;
    bool m_started = false;
    bool m_connected = false;
    bool m_leaving = false;
    bool m_handing_over = false;
    QString m_last_error;
    std::vector<std::pair<QString, int>> m_subscriptions;
    int m_subacks_owed = 0;
    std::vector<Event> m_events;
};
