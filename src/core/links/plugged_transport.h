#pragma once

#include <utility>

#include <QString>

#include "links/transport.h"

// A transport the program plugs in, for a way to the cameras that the core cannot make itself
// (a site's broker: the core knows no broker). Until one is plugged in, and after it is
// unplugged, every message is refused with the reason given; what the plugged transport reports
// (errors, deliveries, what it heard) is reported as this one's.
class PluggedTransport final : public Transport {
public:
    PluggedTransport(TransportKind kind, QString absent)
        : m_kind(kind), m_absent(std::move(absent)) {}

    // nullptr unplugs; the transport plugged in must outlive its plugging.
    void Plug(Transport* transport) {
        if (m_plugged != nullptr) {
            m_plugged->ReportErrorsTo({});
            m_plugged->ReportDeliveriesTo({});
            m_plugged->ReportHeardTo({});
        }
        m_plugged = transport;
        if (m_plugged == nullptr) {
            return;
        }
        m_plugged->ReportErrorsTo([this](const LinkError& error) { ReportError(error); });
        m_plugged->ReportDeliveriesTo(
            [this](const OutgoingMessage& message, const Delivery& delivery) {
                ReportDelivery(message, delivery);
            });
        m_plugged->ReportHeardTo(
            [this](TransportKind, const Endpoint& from, std::span<const std::uint8_t> bytes) {
                ReportHeard(from, bytes);
            });
    }
    bool IsPlugged() const { return m_plugged != nullptr; }

    TransportKind Kind() const override { return m_kind; }
    SendResult Send(const OutgoingMessage& message) override {
        if (m_plugged == nullptr) {
            return {Taken::Refused, m_absent};
        }
        return m_plugged->Send(message);
    }
    QString NameFor(const Endpoint& endpoint) const override {
        return m_plugged != nullptr ? m_plugged->NameFor(endpoint) : endpoint.path;
    }

private:
    TransportKind m_kind;
    QString m_absent;
    Transport* m_plugged = nullptr;
};
