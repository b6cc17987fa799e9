#pragma once

// The least a broker's path costs for a desk's message to become a datagram at the camera: a
// plain libmosquitto client publishes a message at QoS 1 on its own thread's call (as the desk's
// client does: no network thread, Nagle's algorithm off), the broker routes it, and a second
// plain client, asleep in libmosquitto's own network thread, wakes for it and sends one datagram
// from its message callback. The broker's hops (publisher to broker, broker to subscriber) with
// none of the desk's or the site's work: no station, no intent read or checked, no lock, no
// encoding. Loopback only.
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "remote_client.h"

class BareBrokerRelay {
public:
    // Subscribes to topic on the broker at 127.0.0.1:broker_port and forwards every message
    // there as one 7-byte datagram to 127.0.0.1:target_port; publishes payload_size bytes.
    BareBrokerRelay(std::uint16_t broker_port, std::uint16_t target_port, std::string topic,
                    int payload_size)
        : m_topic(std::move(topic)),
          m_payload(static_cast<std::size_t>(payload_size), 'x'),
          m_target(Loopback(target_port)),
          m_udp(::socket(AF_INET, SOCK_DGRAM, 0)) {
        // Once for the process, as the program's own client does; never torn down while a
        // client may exist.
        mosquitto_lib_init();
        m_subscriber = NewClient("talvero-bench-bare-subscriber");
        m_publisher = NewClient("talvero-bench-bare-publisher");
        if (m_subscriber == nullptr || m_publisher == nullptr) {
            return;
        }
        mosquitto_connect_callback_set(m_subscriber, &BareBrokerRelay::SubscriberConnected);
        mosquitto_subscribe_callback_set(m_subscriber, &BareBrokerRelay::SubscriptionGranted);
        mosquitto_message_callback_set(m_subscriber, &BareBrokerRelay::MessageArrived);
        mosquitto_connect_callback_set(m_publisher, &BareBrokerRelay::PublisherConnected);
        mosquitto_publish_callback_set(m_publisher, &BareBrokerRelay::PublishAcknowledged);
        m_started = mosquitto_connect(m_subscriber, "127.0.0.1", broker_port, kKeepalive) ==
                        MOSQ_ERR_SUCCESS &&
                    mosquitto_loop_start(m_subscriber) == MOSQ_ERR_SUCCESS &&
                    mosquitto_connect(m_publisher, "127.0.0.1", broker_port, kKeepalive) ==
                        MOSQ_ERR_SUCCESS;
    }

    BareBrokerRelay(const BareBrokerRelay&) = delete;
    BareBrokerRelay& operator=(const BareBrokerRelay&) = delete;

    ~BareBrokerRelay() {
        if (m_publisher != nullptr) {
            mosquitto_disconnect(m_publisher);
            mosquitto_destroy(m_publisher);
        }
        if (m_subscriber != nullptr) {
            mosquitto_disconnect(m_subscriber);
            mosquitto_loop_stop(m_subscriber, false);
            mosquitto_destroy(m_subscriber);
        }
        ::close(m_udp);
    }

    // Both clients connected and the subscription granted; false after timeout.
    bool WaitReady(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_started && std::chrono::steady_clock::now() < deadline) {
            if (m_publisher_connected && m_subscribed) {
                return true;
            }
            // Waits up to 10 ms for the publisher's socket: the pause between looks, too.
            mosquitto_loop(m_publisher, 10, 1);
        }
        return false;
    }

    // One message published at QoS 1: libmosquitto writes it on this call. False when it could
    // not.
    bool Publish() {
        m_acknowledged = false;
        return mosquitto_publish(m_publisher, nullptr, m_topic.c_str(),
                                 static_cast<int>(m_payload.size()), m_payload.data(), 1,
                                 false) == MOSQ_ERR_SUCCESS;
    }

    // The broker's acknowledgement of the last message read, so that no message waits for a
    // free place among those in flight; false when none came within a second.
    bool Acknowledge() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!m_acknowledged && std::chrono::steady_clock::now() < deadline) {
            if (mosquitto_loop(m_publisher, 10, 1) != MOSQ_ERR_SUCCESS) {
                return false;
            }
        }
        return m_acknowledged;
    }

    const std::string& Topic() const { return m_topic; }

private:
    static constexpr int kKeepalive = 10;

    mosquitto* NewClient(const char* id) {
        mosquitto* client = mosquitto_new(id, true, this);
        if (client == nullptr) {
            std::perror("a bare MQTT client");
            return nullptr;
        }
        mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
        return client;
    }

    static BareBrokerRelay& Of(void* self) { return *static_cast<BareBrokerRelay*>(self); }

    static void SubscriberConnected(mosquitto* client, void* self, int code) {
        if (code == 0) {
            mosquitto_subscribe(client, nullptr, Of(self).m_topic.c_str(), 1);
        }
    }
    static void SubscriptionGranted(mosquitto* /*client*/, void* self, int /*mid*/, int /*count*/,
                                    const int* /*granted*/) {
        Of(self).m_subscribed = true;
    }
    static void MessageArrived(mosquitto* /*client*/, void* self,
                               const mosquitto_message* /*message*/) {
        const BareBrokerRelay& relay = Of(self);
        const char datagram[7] = {'\x02', 0, 0, 0, 0, 0, 0};
        ::sendto(relay.m_udp, datagram, sizeof datagram, 0,
                 reinterpret_cast<const sockaddr*>(&relay.m_target), sizeof relay.m_target);
    }
    static void PublisherConnected(mosquitto* /*client*/, void* self, int code) {
        Of(self).m_publisher_connected = code == 0;
    }
    static void PublishAcknowledged(mosquitto* /*client*/, void* self, int /*mid*/) {
        Of(self).m_acknowledged = true;
    }

    std::string m_topic;
    std::string m_payload;
    sockaddr_in m_target;
    int m_udp = -1;
    mosquitto* m_subscriber = nullptr;
    mosquitto* m_publisher = nullptr;
    bool m_started = false;
    // Set by the publisher's callbacks, on this thread.
    bool m_publisher_connected = false;
    bool m_acknowledged = false;
    // Set on the subscriber's network thread.
    std::atomic<bool> m_subscribed = false;
};
