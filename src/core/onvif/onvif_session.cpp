#include "onvif/onvif_session.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "onvif/device_replies.h"
#include "onvif/soap_reply.h"

#include <QStringList>

namespace {

// What an answer comes to: the result, the body's answer when done, and whether the camera
// refused the credentials (so that the clock is read again, or the token added).
struct Outcome {
    ExchangeResult result;
    SoapReply reply;
    bool not_authorized = false;
};

constexpr int kHttpUnauthorized = 401;

bool IsSuccess(int status) {
    return status >= 200 && status < 300;
}

Outcome OutcomeOf(const OnvifAnswer& answer) {
    Outcome outcome;
    if (answer.timed_out) {
        outcome.result = ExchangeResult::TimedOut();
        return outcome;
    }
    if (!answer.transport_error.isEmpty()) {
        outcome.result = ExchangeResult::LinkFailed(answer.transport_error);
        return outcome;
    }
    outcome.reply = ReadSoapReply(answer.body);
    const SoapReply& reply = outcome.reply;
    outcome.not_authorized =
        answer.http_status == kHttpUnauthorized ||
        (reply.fault && (reply.fault->Names(QStringLiteral("NotAuthorized")) ||
                         reply.fault->Names(QStringLiteral("FailedAuthentication"))));
    if (reply.fault) {
        outcome.result = ExchangeResult::Refused(reply.fault->Message());
    } else if (answer.http_status == kHttpUnauthorized) {
        outcome.result = ExchangeResult::Refused(
            QStringLiteral("HTTP 401: the camera did not take the user name and password"));
    } else if (!IsSuccess(answer.http_status)) {
        outcome.result = ExchangeResult::Refused(QStringLiteral("HTTP %1").arg(answer.http_status));
    } else if (!reply.answer) {
        outcome.result = ExchangeResult::LinkFailed(
            QStringLiteral("the camera's reply could not be read: %1").arg(reply.error));
    }
    return outcome;
}

QString NoCommand(const CameraCommand& command) {
    return QStringLiteral("ONVIF has no %1 command").arg(QLatin1String(CommandName(command)));
}

bool MovesPanTiltOrZoom(const Drive& drive) {
    return !drive.pan.IsZero() || !drive.tilt.IsZero() || !drive.zoom.IsZero();
}

}  // namespace

OnvifSession::OnvifSession(OnvifCameraConfig config, Hooks hooks)
    : m_config(std::move(config)), m_hooks(std::move(hooks)) {
    if (m_config.device_url.path().isEmpty() || m_config.device_url.path() == QLatin1String("/")) {
        m_config.device_url.setPath(QStringLiteral("/onvif/device_service"));
    }
    m_services.Set(OnvifService::Device, m_config.device_url);
}

// --- Exchanges --------------------------------------------------------------------------------

void OnvifSession::Exchange(const OnvifOperation& operation, Signing signing, AnswerHandler done,
                            bool clock_read_again) {
    std::optional<UsernameToken> token;
    if (signing == Signing::Token && !m_config.credentials.IsEmpty()) {
        token = MakeUsernameToken(m_config.credentials, m_hooks.nonce(),
                                  m_hooks.now().addSecs(m_clock_offset.count()));
    }
    const HttpRequest request{m_services.For(operation.service),
                              operation.name,
                              SoapEnvelope(operation.body, token),
                              operation.detail,
                              {}};
    std::weak_ptr<char> alive = m_alive;
    m_hooks.post(request, [this, alive, operation, signing, done = std::move(done),
                           clock_read_again](const OnvifAnswer& answer) {
        if (alive.expired()) {
            return;
        }
        Outcome outcome = OutcomeOf(answer);
        if (outcome.not_authorized && !m_config.credentials.IsEmpty()) {
            if (signing == Signing::None) {
                Exchange(operation, Signing::Token, done, clock_read_again);
                return;
            }
            if (!clock_read_again) {
                // A token the camera did not take may be signed on a clock that drifted: read
                // the camera's clock again and try once more.
                ReadClock([this, operation, done](const ExchangeResult&) {
                    Exchange(operation, Signing::Token, done, true);
                });
                return;
            }
        }
        const XmlElement* element =
            outcome.result.IsDone() && outcome.reply.answer ? &*outcome.reply.answer : nullptr;
        done(outcome.result, element);
    });
}

void OnvifSession::ReadClock(OnvifResultHandler done) {
    Exchange(
        onvif_requests::GetSystemDateAndTime(), Signing::None,
        [this, done = std::move(done)](const ExchangeResult& result, const XmlElement* answer) {
            if (answer != nullptr) {
                if (const std::optional<QDateTime> camera = CameraUtcTime(*answer)) {
                    m_clock_offset = std::chrono::seconds(m_hooks.now().secsTo(*camera));
                }
            }
            done(result);
        },
        true);
}

// --- Connecting -------------------------------------------------------------------------------

void OnvifSession::Connect(OnvifResultHandler done) {
    m_waiting.push_back(std::move(done));
    if (m_connecting) {
        return;
    }
    m_connecting = true;
    ReadClock([this](const ExchangeResult& clock) {
        // A camera that will not tell its time is driven on the local clock.
        if (clock.outcome == ExchangeResult::Outcome::TimedOut ||
            clock.outcome == ExchangeResult::Outcome::LinkFailed) {
            Connected(clock);
            return;
        }
        FindServices([this](const ExchangeResult& services) {
            if (!services.IsDone()) {
                Connected(services);
                return;
            }
            ChooseProfile([this](const ExchangeResult& profile) {
                if (!profile.IsDone()) {
                    Connected(profile);
                    return;
                }
                ReadRangesAndPresets([this](const ExchangeResult& done) { Connected(done); });
            });
        });
    });
}

void OnvifSession::Connected(const ExchangeResult& result) {
    m_connecting = false;
    m_connected = result.IsDone();
    std::vector<OnvifResultHandler> waiting;
    waiting.swap(m_waiting);
    for (const OnvifResultHandler& handler : waiting) {
        handler(result);
    }
}

void OnvifSession::FindServices(const OnvifResultHandler& done) {
    const auto use = [this](ServiceAddresses found) {
        // The device service stays where the keypad reached it.
        found.Set(OnvifService::Device, m_config.device_url);
        found.RewriteTo(m_config.device_url);
        m_services = found;
    };
    Exchange(onvif_requests::GetServices(), Signing::Token,
             [this, use, done](const ExchangeResult& result, const XmlElement* answer) {
                 if (answer != nullptr && ServicesIn(*answer).Has(OnvifService::Ptz)) {
                     use(ServicesIn(*answer));
                     done(result);
                     return;
                 }
                 if (result.outcome == ExchangeResult::Outcome::TimedOut ||
                     result.outcome == ExchangeResult::Outcome::LinkFailed) {
                     done(result);
                     return;
                 }
                 // Older cameras have no GetServices; GetCapabilities names the same addresses.
                 Exchange(
                     onvif_requests::GetCapabilities(), Signing::Token,
                     [use, done](const ExchangeResult& capabilities, const XmlElement* listed) {
                         if (listed == nullptr) {
                             done(capabilities);
                         } else if (!CapabilitiesIn(*listed).Has(OnvifService::Ptz)) {
                             done(ExchangeResult::Refused(
                                 QStringLiteral("the camera offers no PTZ service")));
                         } else {
                             use(CapabilitiesIn(*listed));
                             done(capabilities);
                         }
                     });
             });
}

void OnvifSession::ChooseProfile(const OnvifResultHandler& done) {
    Exchange(onvif_requests::GetProfiles(), Signing::Token,
             [this, done](const ExchangeResult& result, const XmlElement* answer) {
                 if (answer == nullptr) {
                     done(result);
                     return;
                 }
                 const std::optional<OnvifProfile> chosen =
                     ChosenProfile(ProfilesIn(*answer), m_config.profile);
                 if (!chosen) {
                     done(ExchangeResult::Refused(
                         m_config.profile.isEmpty()
                             ? QStringLiteral("the camera has no profile with PTZ")
                             : QStringLiteral("the camera has no profile \"%1\"")
                                   .arg(m_config.profile)));
                     return;
                 }
                 m_profile = *chosen;
                 done(result);
             });
}

void OnvifSession::ReadRangesAndPresets(const OnvifResultHandler& done) {
    // None of these is needed to drive the camera: without them, generic ranges and no presets.
    Exchange(onvif_requests::GetConfigurationOptions(m_profile.ptz_configuration), Signing::Token,
             [this, done](const ExchangeResult&, const XmlElement* options) {
                 if (options != nullptr) {
                     m_ranges = RangesIn(*options);
                 }
                 Exchange(onvif_requests::GetNodes(), Signing::Token,
                          [this, done](const ExchangeResult&, const XmlElement* nodes) {
                              if (nodes != nullptr) {
                                  m_node = NodeIn(*nodes, m_profile.ptz_node);
                              }
                              Exchange(onvif_requests::GetPresets(m_profile.token), Signing::Token,
                                       [this, done](const ExchangeResult&, const XmlElement* list) {
                                           if (list != nullptr) {
                                               m_presets.Learn(PresetsIn(*list));
                                           }
                                           done(ExchangeResult::Done());
                                       });
                          });
             });
}

void OnvifSession::WhenConnected(std::function<void()> work, OnvifResultHandler failed) {
    if (m_connected) {
        work();
        return;
    }
    Connect([work = std::move(work), failed = std::move(failed)](const ExchangeResult& result) {
        if (result.IsDone()) {
            work();
        } else {
            failed(result);
        }
    });
}

// --- Commands ---------------------------------------------------------------------------------

void OnvifSession::Send(const CameraCommand& command, const OnvifResultHandler& done) {
    if (const auto* drive = std::get_if<Drive>(&command)) {
        if (drive->IsStop()) {
            // A stop waits for no connection it does not need: a camera never connected was
            // never moved by this session, but it is stopped all the same once reached.
            WhenConnected([this, done] { Release(done); }, done);
            return;
        }
        if (!MovesPanTiltOrZoom(*drive) && drive->focus.IsZero()) {
            done(ExchangeResult::Refused(QStringLiteral("ONVIF has no iris command")));
            return;
        }
        // The drive counts from now: a stop sent before the connection ends cancels it.
        m_held = *drive;
        const std::uint64_t turn = ++m_hold_turn;
        WhenConnected(
            [this, drive = *drive, turn, done] {
                if (turn == m_hold_turn) {
                    Hold(drive, done);
                } else {
                    done(ExchangeResult::Dropped());
                }
            },
            done);
        return;
    }
    if (const auto* preset = std::get_if<PresetCommand>(&command)) {
        WhenConnected([this, preset = *preset, done] { Preset(preset, done); }, done);
        return;
    }
    if (const auto* aux = std::get_if<AuxCommand>(&command)) {
        WhenConnected([this, aux = *aux, done] { Aux(aux, done); }, done);
        return;
    }
    done(ExchangeResult::Refused(NoCommand(command)));
}

void OnvifSession::GoHome(const OnvifResultHandler& done) {
    WhenConnected(
        [this, done] {
            if (!m_node.home_supported) {
                done(ExchangeResult::Refused(QStringLiteral("the camera has no home position")));
                return;
            }
            Simple(onvif_requests::GotoHomePosition(m_profile.token), done);
        },
        done);
}

void OnvifSession::Simple(const OnvifOperation& operation, OnvifResultHandler done) {
    Exchange(operation, Signing::Token,
             [done = std::move(done)](const ExchangeResult& result, const XmlElement*) {
                 done(result);
             });
}

void OnvifSession::AskPosition(
    const std::function<void(const ExchangeResult&, const OnvifPosition&)>& done) {
    const auto failed = [done](const ExchangeResult& result) { done(result, {}); };
    WhenConnected(
        [this, done] {
            Exchange(onvif_requests::GetStatus(m_profile.token), Signing::Token,
                     [this, done](const ExchangeResult& result, const XmlElement* answer) {
                         done(result, answer == nullptr ? OnvifPosition{}
                                                        : PositionOf(StatusIn(*answer), m_node));
                     });
        },
        failed);
}

void OnvifSession::AskSnapshotUri(
    const std::function<void(const ExchangeResult&, const QUrl&)>& done) {
    const auto failed = [done](const ExchangeResult& result) { done(result, {}); };
    WhenConnected(
        [this, done] {
            Exchange(onvif_requests::GetSnapshotUri(m_profile.token), Signing::Token,
                     [this, done](const ExchangeResult& result, const XmlElement* answer) {
                         if (answer == nullptr) {
                             done(result, {});
                             return;
                         }
                         const QUrl uri(SnapshotUriIn(*answer));
                         if (!uri.isValid() || uri.host().isEmpty()) {
                             done(ExchangeResult::Refused(
                                      QStringLiteral("the camera named no snapshot address")),
                                  {});
                             return;
                         }
                         // The snapshot comes from the same camera, through the same NAT.
                         ServiceAddresses rewritten;
                         rewritten.Set(OnvifService::Media, uri);
                         rewritten.RewriteTo(m_config.device_url);
                         done(result, rewritten.For(OnvifService::Media));
                     });
        },
        failed);
}

// --- Motion -----------------------------------------------------------------------------------

void OnvifSession::Hold(const Drive& drive, const OnvifResultHandler& done) {
    const std::uint64_t turn = m_hold_turn;
    // Both parts answer before the drive counts as done; a part the camera refused fails it.
    auto results = std::make_shared<std::vector<ExchangeResult>>();
    const bool ptz = MovesPanTiltOrZoom(drive);
    const bool focus = !drive.focus.IsZero() || m_focus_moving;
    const int parts = (ptz ? 1 : 0) + (focus ? 1 : 0);
    const auto part_done = [results, parts, done](const ExchangeResult& result) {
        results->push_back(result);
        if (static_cast<int>(results->size()) < parts) {
            return;
        }
        for (const ExchangeResult& each : *results) {
            if (!each.IsDone()) {
                done(each);
                return;
            }
        }
        done(ExchangeResult::Done());
    };
    if (ptz) {
        SendMove(drive, part_done);
        m_hooks.after(kRenewal, [this, alive = std::weak_ptr<char>(m_alive), turn] {
            if (!alive.expired()) {
                Renew(turn);
            }
        });
    }
    if (focus) {
        Focus(drive, part_done);
    }
    if (!ptz && parts > 0) {
        // A drive of focus alone stops pan, tilt and zoom, as any new drive replaces the last.
        Exchange(onvif_requests::Stop(m_profile.token, true, true), Signing::Token,
                 [](const ExchangeResult&, const XmlElement*) {});
    }
}

void OnvifSession::Renew(std::uint64_t turn) {
    if (turn != m_hold_turn || !m_held) {
        return;
    }
    SendMove(*m_held, [this](const ExchangeResult& result) {
        // A renewal overtaken by the release is no problem: the stop went after it.
        if (!result.IsDone() && m_held) {
            m_last_problem = QStringLiteral("renewing the move: %1").arg(ResultText(result));
        }
    });
    m_hooks.after(kRenewal, [this, alive = std::weak_ptr<char>(m_alive), turn] {
        if (!alive.expired()) {
            Renew(turn);
        }
    });
}

void OnvifSession::Focus(const Drive& drive, OnvifResultHandler done) {
    if (m_profile.video_source.isEmpty()) {
        done(ExchangeResult::Refused(QStringLiteral("the profile has no video source to focus")));
        return;
    }
    const bool stop = drive.focus.IsZero();
    m_focus_moving = !stop;
    Simple(stop ? onvif_requests::FocusStop(m_profile.video_source)
                : onvif_requests::FocusMove(m_profile.video_source,
                                            VelocityFor(drive.focus, AxisRange{})),
           std::move(done));
}

PtzVelocity OnvifSession::VelocityOf(const Drive& drive) const {
    PtzVelocity velocity;
    velocity.pan_tilt = PtzVelocity::PanTilt{VelocityFor(drive.pan, m_ranges.pan_velocity),
                                             VelocityFor(drive.tilt, m_ranges.tilt_velocity)};
    velocity.zoom = VelocityFor(drive.zoom, m_ranges.zoom_velocity);
    return velocity;
}

std::optional<int> OnvifSession::MoveTimeout() const {
    int seconds = kMoveTimeoutSeconds;
    if (m_ranges.timeout_seconds) {
        // Within what the camera takes, and still whole seconds.
        seconds = std::max(seconds, static_cast<int>(std::ceil(m_ranges.timeout_seconds->min)));
        if (m_ranges.timeout_seconds->max >= 1.0) {
            seconds = std::min(seconds, static_cast<int>(m_ranges.timeout_seconds->max));
        }
    }
    return seconds;
}

void OnvifSession::SendMove(const Drive& drive, const OnvifResultHandler& done) {
    SendMoveVariant(VelocityOf(drive), m_move_variant, {}, done);
}

void OnvifSession::SendMoveVariant(const PtzVelocity& velocity, int variant,
                                   const QString& first_problem, const OnvifResultHandler& done) {
    const std::optional<int> timeout = (variant & kNoTimeout) != 0 ? std::nullopt : MoveTimeout();
    std::vector<OnvifOperation> requests;
    if ((variant & kApart) != 0) {
        requests.push_back(onvif_requests::ContinuousMove(
            m_profile.token, PtzVelocity{velocity.pan_tilt, std::nullopt}, timeout));
        requests.push_back(onvif_requests::ContinuousMove(
            m_profile.token, PtzVelocity{std::nullopt, velocity.zoom}, timeout));
    } else {
        requests.push_back(onvif_requests::ContinuousMove(m_profile.token, velocity, timeout));
    }
    const std::uint64_t stops_before = m_stops_sent;
    SendMoveRequests(std::move(requests), [this, velocity, variant, first_problem, stops_before,
                                           done](const ExchangeResult& result) {
        // A move overtaken by a stop is never tried again in another way.
        if (result.outcome != ExchangeResult::Outcome::Refused ||
            (m_stops_sent > stops_before && !m_held)) {
            if (result.IsDone()) {
                m_move_variant = variant;
            }
            done(result);
            return;
        }
        const QString problem = first_problem.isEmpty() ? result.reason : first_problem;
        // A camera refuses a move it cannot take as sent: try the next way, from the one
        // that worked last, until each was tried once.
        const int next = variant + 1;
        if (next >= kMoveVariants || next == m_move_variant) {
            done(ExchangeResult::Refused(problem));
            return;
        }
        SendMoveVariant(velocity, next, problem, done);
    });
}

void OnvifSession::SendMoveRequests(std::vector<OnvifOperation> requests,
                                    const OnvifResultHandler& done) {
    if (requests.empty()) {
        done(ExchangeResult::Done());
        return;
    }
    const OnvifOperation first = requests.front();
    requests.erase(requests.begin());
    ++m_moves_in_flight;
    const std::uint64_t stops_before = m_stops_sent;
    Exchange(first, Signing::Token,
             [this, stops_before, rest = std::move(requests), done](const ExchangeResult& result,
                                                                    const XmlElement*) mutable {
                 --m_moves_in_flight;
                 const bool overtaken = m_stops_sent > stops_before && !m_held;
                 MoveAnswered(stops_before);
                 if (overtaken) {
                     done(ExchangeResult::Dropped());
                     return;
                 }
                 if (!result.IsDone()) {
                     done(result);
                     return;
                 }
                 SendMoveRequests(std::move(rest), done);
             });
}

void OnvifSession::MoveAnswered(std::uint64_t stops_before) {
    if (m_stops_sent > stops_before && !m_held) {
        // This move may have reached the camera after the stop.
        m_follow_up_wanted = true;
    }
    if (m_moves_in_flight > 0 || m_follow_up_in_flight) {
        return;
    }
    if (!m_follow_up_wanted) {
        Settle(ExchangeResult::Done());
        return;
    }
    m_follow_up_wanted = false;
    m_follow_up_in_flight = true;
    SendStop([this](const ExchangeResult& result) {
        m_follow_up_in_flight = false;
        if (!result.IsDone()) {
            m_last_problem =
                QStringLiteral("the stop after a late move: %1").arg(ResultText(result));
        }
        Settle(result);
    });
}

void OnvifSession::Settle(const ExchangeResult& result) {
    std::vector<OnvifResultHandler> settling;
    settling.swap(m_settling);
    for (const OnvifResultHandler& handler : settling) {
        handler(result);
    }
}

void OnvifSession::Release(OnvifResultHandler done) {
    ++m_hold_turn;
    m_held.reset();
    const auto stop_focus = [this](OnvifResultHandler then) {
        if (!m_focus_moving) {
            return then;
        }
        return OnvifResultHandler([this, then](const ExchangeResult& result) {
            Focus(Drive{}, [then, result](const ExchangeResult& focus) {
                then(result.IsDone() ? focus : result);
            });
        });
    };
    OnvifResultHandler finish = stop_focus(std::move(done));
    SendStop([this, finish](const ExchangeResult& result) {
        // A stop the camera took counts once no move sent before it can still arrive after it.
        if (result.IsDone() && (m_moves_in_flight > 0 || m_follow_up_in_flight)) {
            m_settling.push_back(finish);
            return;
        }
        finish(result);
    });
}

void OnvifSession::SendStop(const OnvifResultHandler& done) {
    ++m_stops_sent;
    if (m_stop_refused) {
        StopByZeroMove(QStringLiteral("Stop refused before"), done);
        return;
    }
    Exchange(onvif_requests::Stop(m_profile.token, true, true), Signing::Token,
             [this, done](const ExchangeResult& result, const XmlElement*) {
                 if (result.outcome == ExchangeResult::Outcome::Refused) {
                     StopByZeroMove(result.reason, done);
                     return;
                 }
                 done(result);
             });
}

void OnvifSession::StopByZeroMove(const QString& stop_problem, const OnvifResultHandler& done) {
    // Cameras without a working Stop stop on a move at no speed.
    SendMoveVariant(
        VelocityOf(Drive{}), m_move_variant, {},
        [this, stop_problem, done](const ExchangeResult& result) {
            if (result.IsDone()) {
                m_stop_refused = true;
                done(result);
            } else if (result.outcome == ExchangeResult::Outcome::Refused) {
                m_stop_refused = false;
                done(ExchangeResult::Refused(QStringLiteral("Stop: %1; a move at no speed: %2")
                                                 .arg(stop_problem, result.reason)));
            } else {
                done(result);
            }
        });
}

// --- Presets and AUX --------------------------------------------------------------------------

void OnvifSession::Preset(const PresetCommand& preset, OnvifResultHandler done) {
    const int number = preset.number;
    const QString token = m_presets.TokenFor(number);
    switch (preset.action) {
        case PresetCommand::Action::Store:
            StorePreset(number, token, done);
            return;
        case PresetCommand::Action::Recall:
            if (token.isEmpty()) {
                done(ExchangeResult::Refused(
                    QStringLiteral("the camera has no preset %1").arg(number)));
                return;
            }
            Simple(onvif_requests::GotoPreset(
                       m_profile.token, token,
                       preset.speed.IsZero()
                           ? std::nullopt
                           : std::optional<double>(VelocityFor(preset.speed, AxisRange{}))),
                   std::move(done));
            return;
        case PresetCommand::Action::Clear:
            if (token.isEmpty()) {
                done(ExchangeResult::Refused(
                    QStringLiteral("the camera has no preset %1").arg(number)));
                return;
            }
            Simple(onvif_requests::RemovePreset(m_profile.token, token),
                   [this, number, done](const ExchangeResult& result) {
                       if (result.IsDone()) {
                           m_presets.Forget(number);
                       }
                       done(result);
                   });
            return;
    }
}

void OnvifSession::StorePreset(int number, const QString& token, const OnvifResultHandler& done) {
    Exchange(onvif_requests::SetPreset(m_profile.token, QString::number(number), token),
             Signing::Token,
             [this, number, token, done](const ExchangeResult& result, const XmlElement* answer) {
                 if (result.outcome == ExchangeResult::Outcome::Refused && !token.isEmpty()) {
                     // The token may be gone (removed on the camera): store it anew.
                     m_presets.Forget(number);
                     StorePreset(number, {}, done);
                     return;
                 }
                 if (answer != nullptr) {
                     const QString kept = PresetTokenIn(*answer);
                     m_presets.Keep(number, kept.isEmpty() ? token : kept);
                 }
                 done(result);
             });
}

AuxChoice AuxChoiceFor(const QStringList& listed, const AuxCommand& aux) {
    // AUX N is the Nth auxiliary the camera lists ("tt:Wiper" of "tt:Wiper|On"); on and off are
    // its "|On" and "|Off" commands.
    QStringList bases;
    for (const QString& command : listed) {
        const QString base = command.section(QLatin1Char('|'), 0, 0);
        if (!bases.contains(base)) {
            bases << base;
        }
    }
    if (aux.number < 1 || aux.number > bases.size()) {
        return {{},
                bases.isEmpty() ? QStringLiteral("the camera lists no AUX command")
                                : QStringLiteral("the camera lists %1 AUX command(s), not AUX %2")
                                      .arg(bases.size())
                                      .arg(aux.number)};
    }
    const QString data =
        bases[aux.number - 1] + (aux.on ? QStringLiteral("|On") : QStringLiteral("|Off"));
    if (!listed.contains(data, Qt::CaseInsensitive)) {
        return {{}, QStringLiteral("the camera has no \"%1\"").arg(data)};
    }
    return {data, {}};
}

void OnvifSession::Aux(const AuxCommand& aux, OnvifResultHandler done) {
    const AuxChoice choice = AuxChoiceFor(m_node.aux_commands, aux);
    if (!choice.refusal.isEmpty()) {
        done(ExchangeResult::Refused(choice.refusal));
        return;
    }
    Simple(onvif_requests::SendAuxiliaryCommand(m_profile.token, choice.data), std::move(done));
}
