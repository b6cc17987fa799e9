#pragma once

#include <chrono>
#include <memory>

#include "codec/codec_session.h"
#include "onvif/onvif_session.h"

// One ONVIF camera's conversation: its OnvifSession (the camera's services, profile, ranges,
// clock offset and preset tokens) over the carrier the exchanges give. Each command goes to the
// session whole and ends with its result; a held drive is renewed by the session until the next
// command. Every request carries the row's access (HTTP Digest's user and password, the pin) and
// is reported on the wire tap as an exchange: its operation, the camera's answer and the time it
// took, with the XML, the token's secrets masked.
class OnvifCodecSession final : public CodecSession {
public:
    OnvifCodecSession(const Codec& codec, const Route& route, const CameraAccess& access);
    ~OnvifCodecSession() override;

    void CarryThrough(const RequestCarrier& carrier) override { m_carrier = carrier; }
    void Carry(const CameraCommand& command,
               const std::function<void(const ExchangeResult&)>& done) override;
    void UseAccess(const CameraAccess& access) override;
    void AskPosition(const std::function<void(const CameraPosition&)>& told) override;
    std::optional<QString> Lacks(const CameraCommand& command) const override;

    const OnvifSession& Session() const { return *m_session; }

    // The device service's address a route stands for: its transport's scheme, host and port,
    // and its path.
    static QUrl DeviceUrlOf(const Route& route);

private:
    void Post(const HttpRequest& request, std::function<void(const HttpReply&)> done);
    void Report(const HttpRequest& request, const HttpReply& answer,
                std::chrono::steady_clock::duration took) const;

    RequestCarrier m_carrier;
    HttpAccess m_access;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    std::unique_ptr<OnvifSession> m_session;
};

// How an exchange ended, as the monitor says it: "200 OK", "SOAP fault ter:NotAuthorized",
// "HTTP 404 Not Found", or the transport's reason; and whether the camera took the request.
struct ExchangeOutcome {
    QString text;
    bool taken = false;
};
ExchangeOutcome ExchangeOutcomeOf(const HttpReply& answer);
