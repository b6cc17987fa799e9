// Reading what ONVIF cameras send: any namespace prefix, SOAP 1.2 and 1.1 faults, the replies of
// the operations the keypad uses, and what is refused (not XML, a DTD, too large, too deep).
#include <QTest>

#include "onvif/device_replies.h"
#include "onvif/media_replies.h"
#include "onvif/ptz_replies.h"
#include "onvif/ptz_spaces.h"
#include "onvif/soap_reply.h"
#include "onvif/xs_duration.h"

namespace {

// An envelope with the body as given, its prefixes chosen by the test.
QByteArray Envelope(const QByteArray& env_prefix, const QByteArray& body,
                    const QByteArray& declarations = {}) {
    const QByteArray p = env_prefix.isEmpty() ? QByteArray() : env_prefix + ':';
    const QByteArray xmlns =
        env_prefix.isEmpty() ? QByteArray("xmlns") : QByteArray("xmlns:") + env_prefix;
    return "<?xml version=\"1.0\"?><" + p + "Envelope " + xmlns +
           "=\"http://www.w3.org/2003/05/soap-envelope\" " + declarations + "><" + p + "Body>" +
           body + "</" + p + "Body></" + p + "Envelope>";
}

}  // namespace

class TestSoapReading : public QObject {
    Q_OBJECT

private slots:
    void answers_are_found_whatever_the_prefixes_data();
    void answers_are_found_whatever_the_prefixes();
    void faults_give_a_code_and_a_reason_data();
    void faults_give_a_code_and_a_reason();
    void bad_documents_are_refused_with_a_reason_data();
    void bad_documents_are_refused_with_a_reason();
    void replies_of_the_operations();
    void durations_data();
    void durations();
};

void TestSoapReading::answers_are_found_whatever_the_prefixes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("default namespaces")
        << Envelope({},
                    "<GetProfilesResponse xmlns=\"http://www.onvif.org/ver10/media/wsdl\">"
                    "<Profiles token=\"main\"><Name>Main</Name>"
                    "<PTZConfiguration xmlns=\"http://www.onvif.org/ver10/schema\" token=\"ptz0\">"
                    "<NodeToken>node0</NodeToken></PTZConfiguration></Profiles>"
                    "</GetProfilesResponse>");
    QTest::newRow("SOAP-ENV, trt and tt")
        << Envelope("SOAP-ENV",
                    "<trt:GetProfilesResponse><trt:Profiles token=\"main\"><tt:Name>Main</tt:Name>"
                    "<tt:PTZConfiguration token=\"ptz0\"><tt:NodeToken>node0</tt:NodeToken>"
                    "</tt:PTZConfiguration></trt:Profiles></trt:GetProfilesResponse>",
                    "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
                    "xmlns:tt=\"http://www.onvif.org/ver10/schema\"");
    QTest::newRow("ns1, ns2 declared on the answer")
        << Envelope("soap",
                    "<ns1:GetProfilesResponse xmlns:ns1=\"http://www.onvif.org/ver10/media/wsdl\" "
                    "xmlns:ns2=\"http://www.onvif.org/ver10/schema\"><ns1:Profiles token=\"main\">"
                    "<ns2:Name>Main</ns2:Name><ns2:PTZConfiguration token=\"ptz0\">"
                    "<ns2:NodeToken>node0</ns2:NodeToken></ns2:PTZConfiguration></ns1:Profiles>"
                    "</ns1:GetProfilesResponse>");
}

void TestSoapReading::answers_are_found_whatever_the_prefixes() {
    QFETCH(QByteArray, bytes);
    const SoapReply reply = ReadSoapReply(bytes);
    QVERIFY2(reply.answer, qPrintable(reply.Problem()));
    QCOMPARE(reply.answer->name, QStringLiteral("GetProfilesResponse"));
    QCOMPARE(reply.answer->ns, QStringLiteral("http://www.onvif.org/ver10/media/wsdl"));
    const std::vector<OnvifProfile> profiles = ProfilesIn(*reply.answer);
    QCOMPARE(profiles.size(), std::size_t{1});
    QCOMPARE(profiles.front().token, QStringLiteral("main"));
    QCOMPARE(profiles.front().ptz_configuration, QStringLiteral("ptz0"));
    QCOMPARE(profiles.front().ptz_node, QStringLiteral("node0"));
}

void TestSoapReading::faults_give_a_code_and_a_reason_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("not_authorized");
    const QByteArray ter = "xmlns:ter=\"http://www.onvif.org/ver10/error\"";
    QTest::newRow("SOAP 1.2 with subcode and reason")
        << Envelope("env",
                    "<env:Fault><env:Code><env:Value>env:Sender</env:Value><env:Subcode>"
                    "<env:Value>ter:NotAuthorized</env:Value></env:Subcode></env:Code><env:Reason>"
                    "<env:Text xml:lang=\"en\">Sender not Authorized</env:Text></env:Reason>"
                    "</env:Fault>",
                    ter)
        << QStringLiteral("SOAP fault ter:NotAuthorized: Sender not Authorized") << true;
    QTest::newRow("nested subcodes: the innermost is named")
        << Envelope("s",
                    "<s:Fault><s:Code><s:Value>s:Receiver</s:Value><s:Subcode><s:Value>"
                    "ter:ActionNotSupported</s:Value><s:Subcode><s:Value>ter:NoPTZProfile"
                    "</s:Value></s:Subcode></s:Subcode></s:Code><s:Reason><s:Text>no PTZ</s:Text>"
                    "</s:Reason></s:Fault>",
                    ter)
        << QStringLiteral("SOAP fault ter:NoPTZProfile: no PTZ") << false;
    QTest::newRow("no reason")
        << Envelope("s", "<s:Fault><s:Code><s:Value>s:Receiver</s:Value></s:Code></s:Fault>")
        << QStringLiteral("SOAP fault s:Receiver (the camera gave no reason)") << false;
    QTest::newRow("no code, no reason") << Envelope("s", "<s:Fault/>")
                                        << QStringLiteral(
                                               "SOAP fault without a code (the camera gave no "
                                               "reason)")
                                        << false;
    QTest::newRow("SOAP 1.1")
        << QByteArray(
               "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
               "<S:Fault><faultcode>S:Client</faultcode><faultstring>Unauthorized"
               "</faultstring></S:Fault></S:Body></S:Envelope>")
        << QStringLiteral("SOAP fault S:Client: Unauthorized") << false;
}

void TestSoapReading::faults_give_a_code_and_a_reason() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, not_authorized);
    const SoapReply reply = ReadSoapReply(bytes);
    QVERIFY(!reply.answer);
    QVERIFY2(reply.fault, qPrintable(reply.error));
    QCOMPARE(reply.Problem(), message);
    QCOMPARE(reply.fault->Names(QStringLiteral("NotAuthorized")), not_authorized);
}

void TestSoapReading::bad_documents_are_refused_with_a_reason_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("HTML") << QByteArray("<html><body>401</body>")
                          << QStringLiteral("not XML (line 1, column 22");
    QTest::newRow("nothing") << QByteArray(" \r\n") << QStringLiteral("an empty document");
    QTest::newRow("text") << QByteArray("OK") << QStringLiteral("not XML");
    QTest::newRow("entities through a DTD")
        << QByteArray("<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><r>&b;</r>")
        << QStringLiteral("a DTD, which is not allowed");
    QTest::newRow("more than a megabyte")
        << Envelope("s", "<x>" + QByteArray(qsizetype{1024} * 1024, 'x') + "</x>")
        << QStringLiteral("bytes, more than the 1048576 allowed");
    QTest::newRow("nested too deep")
        << Envelope("s", QByteArray("<a>").repeated(60) + QByteArray("</a>").repeated(60))
        << QStringLiteral("elements nested more than 48 deep");
    QTest::newRow("another root") << QByteArray("<Envelope/>")
                                  << QStringLiteral(
                                         "XML but no SOAP envelope (its root is Envelope)");
    QTest::newRow("an empty body") << Envelope("s", {}) << QStringLiteral("an empty SOAP body");
}

void TestSoapReading::bad_documents_are_refused_with_a_reason() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const SoapReply reply = ReadSoapReply(bytes);
    QVERIFY(!reply.answer);
    QVERIFY(!reply.fault);
    QVERIFY2(reply.Problem().contains(error), qPrintable(reply.Problem()));
}

void TestSoapReading::replies_of_the_operations() {
    // Replies as published in the ONVIF Device, Media and PTZ specifications' examples, with a
    // camera's own prefixes.
    const QByteArray decl =
        "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
        "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\" "
        "xmlns:tt=\"http://www.onvif.org/ver10/schema\"";
    const SoapReply time = ReadSoapReply(Envelope(
        "s",
        "<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>NTP"
        "</tt:DateTimeType><tt:UTCDateTime><tt:Time><tt:Hour>23</tt:Hour><tt:Minute>5</tt:Minute>"
        "<tt:Second>9</tt:Second></tt:Time><tt:Date><tt:Year>2026</tt:Year><tt:Month>12</tt:Month>"
        "<tt:Day>31</tt:Day></tt:Date></tt:UTCDateTime></tds:SystemDateAndTime>"
        "</tds:GetSystemDateAndTimeResponse>",
        decl));
    QCOMPARE(CameraUtcTime(*time.answer), QDateTime(QDate(2026, 12, 31), QTime(23, 5, 9), Qt::UTC));

    const SoapReply services = ReadSoapReply(Envelope(
        "s",
        "<tds:GetServicesResponse><tds:Service><tds:Namespace>"
        "http://www.onvif.org/ver20/ptz/wsdl</tds:Namespace><tds:XAddr>"
        "http://10.0.0.5/onvif/ptz</tds:XAddr></tds:Service><tds:Service><tds:Namespace>"
        "http://www.onvif.org/ver10/events/wsdl</tds:Namespace><tds:XAddr>http://10.0.0.5/ev"
        "</tds:XAddr></tds:Service></tds:GetServicesResponse>",
        decl));
    ServiceAddresses addresses = ServicesIn(*services.answer);
    QCOMPARE(addresses.For(OnvifService::Ptz), QUrl("http://10.0.0.5/onvif/ptz"));
    // Behind NAT: the inside address takes the one configured, its path kept.
    addresses.RewriteTo(QUrl("https://cam.example:8443/onvif/device_service"));
    QCOMPARE(addresses.For(OnvifService::Ptz), QUrl("https://cam.example:8443/onvif/ptz"));

    const SoapReply options = ReadSoapReply(Envelope(
        "s",
        "<tptz:GetConfigurationOptionsResponse><tptz:PTZConfigurationOptions><tt:Spaces>"
        "<tt:ContinuousPanTiltVelocitySpace><tt:URI>x</tt:URI><tt:XRange><tt:Min>-100</tt:Min>"
        "<tt:Max>100</tt:Max></tt:XRange><tt:YRange><tt:Min>-50</tt:Min><tt:Max>50</tt:Max>"
        "</tt:YRange></tt:ContinuousPanTiltVelocitySpace></tt:Spaces><tt:PTZTimeout><tt:Min>PT1S"
        "</tt:Min><tt:Max>PT1M</tt:Max></tt:PTZTimeout></tptz:PTZConfigurationOptions>"
        "</tptz:GetConfigurationOptionsResponse>",
        decl));
    const PtzRanges ranges = RangesIn(*options.answer);
    QCOMPARE(ranges.pan_velocity, (AxisRange{-100, 100}));
    QCOMPARE(ranges.tilt_velocity, (AxisRange{-50, 50}));
    QCOMPARE(ranges.zoom_velocity, (AxisRange{-1, 1}));
    QCOMPARE(*ranges.timeout_seconds, (AxisRange{1, 60}));

    const SoapReply status = ReadSoapReply(Envelope(
        "s",
        "<tptz:GetStatusResponse><tptz:PTZStatus><tt:Position><tt:PanTilt x=\"0.5\" y=\"-1\"/>"
        "<tt:Zoom x=\"0.25\"/></tt:Position><tt:MoveStatus><tt:PanTilt>IDLE</tt:PanTilt>"
        "<tt:Zoom>MOVING</tt:Zoom></tt:MoveStatus></tptz:PTZStatus></tptz:GetStatusResponse>",
        decl));
    // Without a degree space the position is a share of the range.
    const OnvifPosition shares = PositionOf(StatusIn(*status.answer), {});
    QCOMPARE(PositionText(shares), QStringLiteral("pan 75.0% tilt 0.0% zoom 25.0%, moving"));
    PtzNodeFacts node;
    node.pan_degrees = AxisRange{-180, 180};
    node.tilt_degrees = AxisRange{-90, 30};
    QCOMPARE(PositionText(PositionOf(StatusIn(*status.answer), node)),
             QStringLiteral("pan 90.00 tilt -90.00 zoom 25.0%, moving"));
}

void TestSoapReading::durations_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    QTest::newRow("PT1S") << "PT1S" << 1.0;
    QTest::newRow("PT0.5S") << "PT0.5S" << 0.5;
    QTest::newRow("PT1M30S") << "PT1M30S" << 90.0;
    QTest::newRow("P0DT0H0M5S") << "P0DT0H0M5S" << 5.0;
    QTest::newRow("P0Y0M1D") << "P0Y0M1D" << 86400.0;
    QTest::newRow("months are no fixed time") << "P1M" << -1.0;
    QTest::newRow("no time after T") << "PT" << -1.0;
    QTest::newRow("a number") << "5" << -1.0;
}

void TestSoapReading::durations() {
    QFETCH(QString, text);
    QFETCH(double, seconds);
    const std::optional<double> parsed = ParseDuration(text);
    QCOMPARE(parsed.value_or(-1.0), seconds);
}

QTEST_MAIN(TestSoapReading)
#include "test_soap_reading.moc"
