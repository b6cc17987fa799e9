// VISCA over IP: the 8-byte header around every message, its rejections, the control messages
// that reset and report the sequence number, and the words for a datagram.
//
// Known answers, worked by hand from "Sony SRG-300H Command List, VISCA over IP" (also in "Sony
// BRC-X1000/H800 Command List"): payload type 01 00 VISCA command, 01 10 VISCA inquiry, 01 11
// VISCA reply, 01 20 VISCA device setting command, 02 00 control command, 02 01 control reply;
// payload length 1 to 16 bytes (16: byte 2 00h, byte 3 10h); a 4-byte sequence number; the control
// command RESET 01h and its reply, Acknowledge 01h; ERROR 0Fyyh, yy 01 a sequence number
// abnormality and 02 a message type abnormality.
#include <QTest>

#include "codec/visca_description.h"
#include "codec/visca_ip_header.h"
#include "core/codec/visca_test_bytes.h"

using visca::PayloadType;

class TestViscaIpHeader : public QObject {
    Q_OBJECT

private slots:
    void messages_are_wrapped_and_unwrapped() {
        const struct {
            PayloadType type;
            std::uint32_t sequence;
            const char* payload;
            const char* datagram;
        } cases[] = {
            {PayloadType::Command, 0, "81 01 06 01 0C 0A 02 01 FF",
             "01 00 00 09 00 00 00 00 81 01 06 01 0C 0A 02 01 FF"},
            {PayloadType::Inquiry, 0x12345678, "81 09 06 12 FF",
             "01 10 00 05 12 34 56 78 81 09 06 12 FF"},
            {PayloadType::Reply, 0xFFFFFFFF, "90 41 FF", "01 11 00 03 FF FF FF FF 90 41 FF"},
            {PayloadType::DeviceSetting, 1, "88 01 00 01 FF",
             "01 20 00 05 00 00 00 01 88 01 00 01 FF"},
            {PayloadType::Control, 256, "01", "02 00 00 01 00 00 01 00 01"},
            {PayloadType::ControlReply, 7, "01", "02 01 00 01 00 00 00 07 01"},
            {PayloadType::Reply, 2, "90 50 00 01 02 03 04 05 06 07 08 09 0A 0B 0C FF",
             "01 11 00 10 00 00 00 02 90 50 00 01 02 03 04 05 06 07 08 09 0A 0B 0C FF"},
        };
        for (const auto& test : cases) {
            const std::vector<std::uint8_t> payload = Bytes(QLatin1String(test.payload));
            const std::optional<std::vector<std::uint8_t>> datagram =
                visca::Wrap(test.type, test.sequence, payload);
            QVERIFY2(datagram, test.datagram);
            QCOMPARE(FrameToHex(*datagram), QLatin1String(test.datagram));
            QCOMPARE(visca::Unwrap(Bytes(QLatin1String(test.datagram))),
                     std::optional<visca::Datagram>({test.type, test.sequence, payload}));
        }
        QVERIFY(!visca::Wrap(PayloadType::Command, 0, {}));
        QVERIFY(!visca::Wrap(PayloadType::Command, 0, std::vector<std::uint8_t>(17, 0x01)));
    }

    void a_header_that_does_not_hold_is_rejected() {
        for (const char* hex : {
                 "",
                 "01 00 00 05 00 00 00",                    // shorter than a header
                 "01 00 00 00 00 00 00 00",                 // a header alone
                 "01 00 00 00 00 00 00 00 90",              // length 0
                 "01 00 00 04 00 00 00 00 81 01 06 05 FF",  // length short of the bytes
                 "01 00 00 06 00 00 00 00 81 01 06 05 FF",  // length beyond them
                 "01 30 00 05 00 00 00 00 81 01 06 05 FF",  // no such type
                 "03 00 00 05 00 00 00 00 81 01 06 05 FF",  // no such type
                 "81 01 06 05 FF",                          // raw VISCA, no header
                 "01 00 00 11 00 00 00 00 81 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F FF",
             }) {
            QVERIFY2(!visca::Unwrap(Bytes(QLatin1String(hex))), hex);
        }
    }

    void control_messages_reset_and_report_the_sequence() {
        using visca::Control;
        const struct {
            Control control;
            const char* datagram;
        } cases[] = {
            {Control::SequenceReset, "02 00 00 01 00 00 00 00 01"},
            {Control::SequenceResetAck, "02 01 00 01 00 00 00 00 01"},
            {Control::SequenceNumberError, "02 00 00 02 00 00 00 00 0F 01"},
            {Control::MessageTypeError, "02 00 00 02 00 00 00 00 0F 02"},
        };
        for (const auto& test : cases) {
            QCOMPARE(FrameToHex(visca::ControlDatagram(test.control)),
                     QLatin1String(test.datagram));
            const std::optional<visca::Datagram> datagram =
                visca::Unwrap(Bytes(QLatin1String(test.datagram)));
            QVERIFY(datagram);
            QCOMPARE(visca::ControlOf(*datagram), std::optional<Control>(test.control));
        }
        QCOMPARE(FrameToHex(visca::ControlDatagram(Control::SequenceResetAck, 9)),
                 QStringLiteral("02 01 00 01 00 00 00 09 01"));
        // A command's payload is no control message, even one that reads 01.
        QVERIFY(!visca::ControlOf({PayloadType::Command, 0, {0x01}}));
        QVERIFY(!visca::ControlOf({PayloadType::Control, 0, {0x0F, 0x03}}));
        QVERIFY(!visca::ControlOf({PayloadType::ControlReply, 0, {0x02}}));
    }

    void datagrams_are_described_with_their_type_and_sequence() {
        const struct {
            const char* datagram;
            const char* words;
        } cases[] = {
            {"01 00 00 09 00 00 00 05 81 01 06 01 01 01 03 03 FF",
             "command #5: camera 1: pan-tilt stop"},
            {"01 10 00 05 00 00 01 00 81 09 06 12 FF",
             "inquiry #256: camera 1: pan-tilt position inquiry"},
            {"01 11 00 03 00 00 00 05 90 41 FF", "reply #5: camera 1: ACK socket 1"},
            {"02 00 00 01 00 00 00 00 01", "control #0: sequence reset"},
            {"02 01 00 01 00 00 00 00 01", "control reply #0: sequence reset ACK"},
            {"02 00 00 02 00 00 00 07 0F 01", "control #7: error: sequence number"},
            {"02 00 00 02 00 00 00 07 0F 02", "control #7: error: message type"},
            {"02 00 00 01 00 00 00 00 05", "control #0: unknown control 05"},
            {"81 01 06 05 FF", "not a VISCA-over-IP datagram"},
        };
        for (const auto& test : cases) {
            QCOMPARE(visca::DescribeDatagram(Bytes(QLatin1String(test.datagram))),
                     QLatin1String(test.words));
        }
    }
};

QTEST_GUILESS_MAIN(TestViscaIpHeader)
#include "test_visca_ip_header.moc"
