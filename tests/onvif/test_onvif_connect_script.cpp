// How the session connects, as scripted exchanges: what it asks, signed or not, and what it makes
// of each answer (a clock that needs credentials, a camera without GetServices, a profile asked
// by name, a camera without PTZ).
#include <deque>
#include <optional>

#include <QTest>
#include <QTimer>

#include "onvif/onvif_namespaces.h"
#include "onvif/onvif_session.h"

namespace {

// One step of a script: the operation the session should ask next, whether signed, and the
// answer the camera gives.
struct Step {
    QString operation;
    bool signed_request = true;
    int status = 200;
    QByteArray body;
};

QByteArray Answer(const QString& ns, const QString& name, const QByteArray& inner = {}) {
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><s:Body><x:" +
           name.toLatin1() + "Response xmlns:x=\"" + ns.toLatin1() + "\">" + inner +
           "</x:" + name.toLatin1() + "Response></s:Body></s:Envelope>";
}

QByteArray Fault(const char* subcode) {
    return QByteArray(
               "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
               "xmlns:ter=\"http://www.onvif.org/ver10/error\"><s:Body><s:Fault><s:Code>"
               "<s:Value>s:Sender</s:Value><s:Subcode><s:Value>ter:") +
           subcode + "</s:Value></s:Subcode></s:Code></s:Fault></s:Body></s:Envelope>";
}

const QByteArray kClock =
    "<x:SystemDateAndTime><tt:UTCDateTime><tt:Time><tt:Hour>10</tt:Hour><tt:Minute>0</tt:Minute>"
    "<tt:Second>0</tt:Second></tt:Time><tt:Date><tt:Year>2030</tt:Year><tt:Month>1</tt:Month>"
    "<tt:Day>1</tt:Day></tt:Date></tt:UTCDateTime></x:SystemDateAndTime>";
const QByteArray kCapabilities =
    "<x:Capabilities><tt:Media><tt:XAddr>http://10.1.1.1:8899/media</tt:XAddr></tt:Media>"
    "<tt:PTZ><tt:XAddr>http://10.1.1.1:8899/ptz</tt:XAddr></tt:PTZ></x:Capabilities>";
const QByteArray kProfiles =
    "<x:Profiles token=\"a\"><tt:Name>Sub</tt:Name></x:Profiles>"
    "<x:Profiles token=\"b\"><tt:Name>Main</tt:Name><tt:PTZConfiguration token=\"p1\">"
    "<tt:NodeToken>n1</tt:NodeToken></tt:PTZConfiguration></x:Profiles>"
    "<x:Profiles token=\"c\"><tt:Name>Tour</tt:Name><tt:PTZConfiguration token=\"p2\">"
    "<tt:NodeToken>n1</tt:NodeToken></tt:PTZConfiguration></x:Profiles>";

// The camera of a script: each request is checked against the next step and answered from the
// event loop, as a transport answers.
struct ScriptedCamera {
    std::deque<Step> steps;
    QStringList asked;
    QString mismatch;
    QList<QUrl> urls;

    OnvifPost Post() {
        return [this](const HttpRequest& request, std::function<void(const OnvifAnswer&)> done) {
            const bool signed_request = request.body.contains("UsernameToken");
            asked << request.operation + (signed_request ? " signed" : "");
            urls << request.url;
            OnvifAnswer answer;
            if (steps.empty()) {
                mismatch += QStringLiteral("unexpected %1; ").arg(request.operation);
                answer.transport_error = QStringLiteral("script over");
            } else {
                const Step step = steps.front();
                steps.pop_front();
                if (step.operation != request.operation || step.signed_request != signed_request) {
                    mismatch +=
                        QStringLiteral("%1 asked for %2; ").arg(asked.last(), step.operation);
                }
                answer.http_status = step.status;
                answer.body = step.body;
            }
            QTimer::singleShot(0, [done, answer] { done(answer); });
        };
    }
};

ExchangeResult Connect(OnvifSession& session) {
    std::optional<ExchangeResult> result;
    session.Connect([&](const ExchangeResult& done) { result = done; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000)) {
        return ExchangeResult::LinkFailed(QStringLiteral("no result"));
    }
    return *result;
}

OnvifSession::Hooks Hooks(ScriptedCamera& camera, const QDateTime& now) {
    OnvifSession::Hooks hooks;
    hooks.post = camera.Post();
    hooks.after = [](std::chrono::milliseconds after, std::function<void()> work) {
        QTimer::singleShot(after, std::move(work));
    };
    hooks.now = [now] { return now; };
    return hooks;
}

const QString kDevice = onvif_ns::kDevice;
const QString kMedia = onvif_ns::kMedia;
const QString kPtz = onvif_ns::kPtz;

}  // namespace

class TestOnvifConnectScript : public QObject {
    Q_OBJECT

private slots:
    void clock_asked_again_with_credentials_and_capabilities_when_services_are_refused();
    void profile_named_in_the_row_is_driven();
    void camera_without_ptz_is_refused_with_the_reason();
};

void TestOnvifConnectScript::
    clock_asked_again_with_credentials_and_capabilities_when_services_are_refused() {
    ScriptedCamera camera;
    camera.steps = {
        {"GetSystemDateAndTime", false, 401, Fault("NotAuthorized")},
        {"GetSystemDateAndTime", true, 200, Answer(kDevice, "GetSystemDateAndTime", kClock)},
        {"GetServices", true, 500, Fault("ActionNotSupported")},
        {"GetCapabilities", true, 200, Answer(kDevice, "GetCapabilities", kCapabilities)},
        {"GetProfiles", true, 200, Answer(kMedia, "GetProfiles", kProfiles)},
        {"GetConfigurationOptions", true, 500, Fault("ActionNotSupported")},
        {"GetNodes", true, 500, Fault("ActionNotSupported")},
        {"GetPresets", true, 200, Answer(kPtz, "GetPresets")},
    };
    const QDateTime local(QDate(2030, 1, 1), QTime(9, 0, 0), Qt::UTC);
    OnvifSession session({QUrl("http://cam.example:8080"), {"admin", "pw"}, {}},
                         Hooks(camera, local));
    const ExchangeResult result = Connect(session);
    QVERIFY2(result.IsDone(), qPrintable(ResultText(result)));
    QVERIFY2(camera.mismatch.isEmpty(), qPrintable(camera.mismatch));
    QVERIFY(camera.steps.empty());
    QCOMPARE(session.ClockOffset().count(), 3600);
    // The camera's inside address 10.1.1.1:8899 is reached through the configured one.
    QCOMPARE(camera.urls.front(), QUrl("http://cam.example:8080/onvif/device_service"));
    QCOMPARE(session.Services().For(OnvifService::Ptz), QUrl("http://cam.example:8080/ptz"));
    QCOMPARE(camera.urls.last(), QUrl("http://cam.example:8080/ptz"));
    QCOMPARE(session.Profile().token, QStringLiteral("b"));
    // Without options the camera is driven in the generic ranges.
    QCOMPARE(session.Ranges().pan_velocity, (AxisRange{-1, 1}));
}

void TestOnvifConnectScript::profile_named_in_the_row_is_driven() {
    ScriptedCamera camera;
    camera.steps = {
        {"GetSystemDateAndTime", false, 200, Answer(kDevice, "GetSystemDateAndTime", kClock)},
        {"GetServices", true, 200, Answer(kDevice, "GetServices")},
        {"GetCapabilities", true, 200, Answer(kDevice, "GetCapabilities", kCapabilities)},
        {"GetProfiles", true, 200, Answer(kMedia, "GetProfiles", kProfiles)},
        {"GetConfigurationOptions", true, 200, Answer(kPtz, "GetConfigurationOptions")},
        {"GetNodes", true, 200, Answer(kPtz, "GetNodes")},
        {"GetPresets", true, 200, Answer(kPtz, "GetPresets")},
    };
    OnvifSession session({QUrl("http://cam.example"), {"admin", "pw"}, QStringLiteral("Tour")},
                         Hooks(camera, QDateTime::currentDateTimeUtc()));
    QVERIFY(Connect(session).IsDone());
    QVERIFY2(camera.mismatch.isEmpty(), qPrintable(camera.mismatch));
    QCOMPARE(session.Profile().token, QStringLiteral("c"));
    QCOMPARE(session.Profile().ptz_configuration, QStringLiteral("p2"));
}

void TestOnvifConnectScript::camera_without_ptz_is_refused_with_the_reason() {
    ScriptedCamera camera;
    camera.steps = {
        {"GetSystemDateAndTime", false, 200, Answer(kDevice, "GetSystemDateAndTime", kClock)},
        {"GetServices", true, 200, Answer(kDevice, "GetServices")},
        {"GetCapabilities", true, 200,
         Answer(kDevice, "GetCapabilities",
                "<x:Capabilities><tt:Media><tt:XAddr>http://cam/media</tt:XAddr></tt:Media>"
                "</x:Capabilities>")},
    };
    OnvifSession session({QUrl("http://cam.example"), {"admin", "pw"}, {}},
                         Hooks(camera, QDateTime::currentDateTimeUtc()));
    const ExchangeResult result = Connect(session);
    QCOMPARE(result.outcome, ExchangeResult::Outcome::Refused);
    QCOMPARE(result.reason, QStringLiteral("the camera offers no PTZ service"));
    QVERIFY2(camera.mismatch.isEmpty(), qPrintable(camera.mismatch));
    QVERIFY(!session.IsConnected());
}

QTEST_MAIN(TestOnvifConnectScript)
#include "test_onvif_connect_script.moc"
