#pragma once

#include <cstdint>
#include <map>

#include <QObject>
#include <QTimer>

#include "desk_link.h"
#include "links/transport.h"

// A desk's way to its site's cameras as one more transport of the core: each message is a
// command for a camera the site owns, sent as an intent (IntentFor) through the desk's link, and
// its delivery is the site's answer: written when the site took it, refused with the site's
// reason when the lock said no ("Camera 5 is controlled by bravo"), failed when the site did not
// answer or could not be reached. A press the site took is renewed while it is held (three times
// a lease), until a stop or another motion for its camera goes out, the site says it ended it
// (another desk took the camera over, its lease ran out, control was freed) or the site goes.
class SiteTransport final : public QObject, public Transport {
    Q_OBJECT

public:
    explicit SiteTransport(DeskLink& link, QObject* parent = nullptr);

    // The endpoint this site's cameras are reached at: the broker, and the site's name.
    Endpoint SiteEndpoint() const;

    TransportKind Kind() const override { return TransportKind::Site; }
    SendResult Send(const OutgoingMessage& message) override;
    // "site hall".
    QString NameFor(const Endpoint& endpoint) const override;

    // Whether a press of the camera is held now (taken by the site, and renewed).
    bool Holds(int camera) const;

signals:
    // The site answered an intent for the camera.
    void Answered(int camera, const IntentResult& result);
    // A press held was ended by the site or by its going, with what the desk was told.
    void HoldEnded(int camera, const QString& text);

private:
    struct Held {
        Intent press;
        std::uint64_t message_id = 0;
        // Renewed from the site's first answer on.
        bool renewing = false;
    };

    void Answer(const OutgoingMessage& message, const IntentResult& result);
    void Renew();
    void EndHold(int camera, const QString& text);
    void EndEveryHold(const QString& text);

    DeskLink& m_link;
    std::map<int, Held> m_held;
    QTimer m_renew;
    // While a send is under way: the answer the link gave at once, before the message was
    // queued (the site known to be gone, the broker not connected).
    bool m_sending = false;
    std::optional<IntentResult> m_answered_at_once;
};
