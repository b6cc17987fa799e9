#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QUrl>

#include "command/camera_command.h"
#include "onvif/media_replies.h"
#include "onvif/onvif_exchange.h"
#include "onvif/onvif_requests.h"
#include "onvif/preset_tokens.h"
#include "onvif/ptz_replies.h"
#include "onvif/ptz_spaces.h"
#include "onvif/service_addresses.h"
#include "onvif/ws_security.h"
#include "timing/scheduler.h"

struct XmlElement;

// The auxiliary the camera lists for the keypad's AUX N and on or off: the data to send
// ("tt:Wiper|On"), or why the camera has none (refusal not empty).
struct AuxChoice {
    QString data;
    QString refusal;
};
AuxChoice AuxChoiceFor(const QStringList& listed, const AuxCommand& aux);

// One ONVIF camera as the keypad configures it.
struct OnvifCameraConfig {
    // The device service: http[s]://HOST[:PORT][/PATH]; /onvif/device_service when no path.
    QUrl device_url;
    OnvifCredentials credentials;
    // The profile's token or name; empty: the first profile with a PTZ configuration.
    QString profile;
};

// The client side of one ONVIF camera: what the keypad knows of it (its services, profile,
// ranges, clock offset, preset tokens) and how each camera command becomes SOAP exchanges. It
// owns no socket: every request goes out through the post hook and its answer comes back through
// it, so any HTTP transport can carry it. Every command ends with one result, Done only when the
// camera said it did it.
//
// A held drive is a ContinuousMove with a Timeout of whole seconds, renewed by the session itself
// every kRenewal while held, so a keypad that dies stops a camera that honours the Timeout within
// about a second; the owner says only "drive" and "stop". A stop is Stop (pan-tilt and zoom); a
// camera that faults it gets a zero-velocity ContinuousMove instead. The stop goes at once, even
// while a move is on its way (HTTP requests on two connections may reach the camera in either
// order); a move answered after it is followed by another stop, and the stop is done only when
// that one is.
class OnvifSession {
public:
    static constexpr std::chrono::milliseconds kRenewal{500};
    static constexpr int kMoveTimeoutSeconds = 1;

    struct Hooks {
        OnvifPost post;
        // Runs the work after the time, from the event loop.
        Scheduler after;
        // The local clock, in UTC.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // A fresh nonce's raw bytes for each token.
        std::function<QByteArray()> nonce = &FreshNonce;
    };

    OnvifSession(OnvifCameraConfig config, Hooks hooks);
    OnvifSession(const OnvifSession&) = delete;
    OnvifSession& operator=(const OnvifSession&) = delete;

    // The connection: the camera's clock, its services, the profile, its ranges and presets.
    // Commands sent before it ends wait for it (and connect first when nobody asked).
    void Connect(OnvifResultHandler done);
    bool IsConnected() const { return m_connected; }
    // The login for every request from now on.
    void UseCredentials(OnvifCredentials credentials) {
        m_config.credentials = std::move(credentials);
    }

    // A camera command: a drive held (renewed until the next command) or the stop; a preset
    // stored, recalled or cleared; an AUX command the camera lists. The others are refused with
    // the reason, as ONVIF has no such command.
    void Send(const CameraCommand& command, const OnvifResultHandler& done);
    void GoHome(const OnvifResultHandler& done);
    void AskPosition(const std::function<void(const ExchangeResult&, const OnvifPosition&)>& done);
    void AskSnapshotUri(const std::function<void(const ExchangeResult&, const QUrl&)>& done);

    // What the connection learnt.
    const ServiceAddresses& Services() const { return m_services; }
    const OnvifProfile& Profile() const { return m_profile; }
    const PtzRanges& Ranges() const { return m_ranges; }
    const PtzNodeFacts& Node() const { return m_node; }
    // The camera's clock less the local one.
    std::chrono::seconds ClockOffset() const { return m_clock_offset; }
    // Whether a drive is held now (and renewed).
    bool Holding() const { return m_held.has_value(); }
    // What the camera turned out not to take, learnt from its faults.
    bool MovesAxesApart() const { return (m_move_variant & kApart) != 0; }
    bool RefusesTimeout() const { return (m_move_variant & kNoTimeout) != 0; }
    bool RefusesStop() const { return m_stop_refused; }
    // The last problem that no caller heard of (a renewal or a follow-up stop that failed).
    const QString& LastProblem() const { return m_last_problem; }

private:
    enum class Signing { None, Token };
    using AnswerHandler = std::function<void(const ExchangeResult&, const XmlElement*)>;
    // The ways of sending a move, tried in order until the camera takes one, then kept.
    static constexpr int kApart = 1;      // pan-tilt and zoom in two requests
    static constexpr int kNoTimeout = 2;  // without a Timeout
    static constexpr int kMoveVariants = 4;

    void Exchange(const OnvifOperation& operation, Signing signing, AnswerHandler done,
                  bool clock_read_again = false);
    void ReadClock(OnvifResultHandler done);
    void FindServices(const OnvifResultHandler& done);
    void ChooseProfile(const OnvifResultHandler& done);
    void ReadRangesAndPresets(const OnvifResultHandler& done);
    void Connected(const ExchangeResult& result);
    void WhenConnected(std::function<void()> work, OnvifResultHandler failed);

    void Hold(const Drive& drive, const OnvifResultHandler& done);
    void Renew(std::uint64_t turn);
    void Release(OnvifResultHandler done);
    void SendStop(const OnvifResultHandler& done);
    void StopByZeroMove(const QString& stop_problem, const OnvifResultHandler& done);
    void MoveAnswered(std::uint64_t stops_before);
    void Settle(const ExchangeResult& result);
    void SendMove(const Drive& drive, const OnvifResultHandler& done);
    void SendMoveVariant(const PtzVelocity& velocity, int variant, const QString& first_problem,
                         const OnvifResultHandler& done);
    void SendMoveRequests(std::vector<OnvifOperation> requests, const OnvifResultHandler& done);
    void Focus(const Drive& drive, OnvifResultHandler done);
    PtzVelocity VelocityOf(const Drive& drive) const;
    std::optional<int> MoveTimeout() const;

    void Preset(const PresetCommand& preset, OnvifResultHandler done);
    void StorePreset(int number, const QString& token, const OnvifResultHandler& done);
    void Aux(const AuxCommand& aux, OnvifResultHandler done);
    void Simple(const OnvifOperation& operation, OnvifResultHandler done);

    OnvifCameraConfig m_config;
    Hooks m_hooks;
    // Tells callbacks that outlive the session not to touch it.
    std::shared_ptr<char> m_alive = std::make_shared<char>();

    bool m_connected = false;
    bool m_connecting = false;
    std::vector<OnvifResultHandler> m_waiting;
    std::chrono::seconds m_clock_offset{0};
    ServiceAddresses m_services;
    OnvifProfile m_profile;
    PtzRanges m_ranges;
    PtzNodeFacts m_node;
    PresetTokens m_presets;

    std::optional<Drive> m_held;
    bool m_focus_moving = false;
    std::uint64_t m_hold_turn = 0;
    int m_move_variant = 0;
    bool m_stop_refused = false;
    // Moves sent and not yet answered, and the count of stops sent: a move answered after a stop
    // that went while it was on its way gets a follow-up stop once no move is on its way, and
    // the stops answered meanwhile tell their result only then, so that a stop that is done is
    // the last word the camera heard.
    int m_moves_in_flight = 0;
    std::uint64_t m_stops_sent = 0;
    bool m_follow_up_wanted = false;
    bool m_follow_up_in_flight = false;
    std::vector<OnvifResultHandler> m_settling;
    QString m_last_problem;
};
