// The VISCA message layer: the bytes of every command, reply, inquiry and answer, the speed
// mapping, the commands VISCA lacks, decoding, framing a byte stream and the plain words.
//
// Known answers, each message worked by hand from Sony's published command lists:
// - Pan-tiltDrive 8x 01 06 01 VV WW PP TT FF (PP 01 left, 02 right, 03 still; TT 01 up, 02 down,
//   03 still; Stop 03 03), Home 8x 01 06 04 FF, Reset 8x 01 06 05 FF, VV 0x01-0x18, WW 0x01-0x14:
//   "Sony EVI-HD1 Technical Manual, Command List (3/3)" and "Sony EVI-D70 Technical Manual,
//   EVI-D70/P Command List (4/4)".
// - CAM_Zoom Stop 8x 01 04 07 00 FF, Tele/Wide (Variable) 2p/3p with p 0 (low) to 7 (high);
//   CAM_Focus Stop 8x 01 04 08 00 FF, Far/Near (Standard) 02/03, (Variable) 2p/3p; CAM_Iris Up/Down
//   8x 01 04 0B 02/03 FF; CAM_Memory Reset/Set/Recall 8x 01 04 3F 00/01/02 0p FF: "Sony EVI-D70
//   Technical Manual, Command List" and "Sony EVI-D80/D90 Technical Manual, Command List (3/3)".
// - Menu on 8x 01 06 06 02 FF, off 8x 01 06 06 03 FF (SYS_Menu in "Sony EVI-D80/D90 Technical
//   Manual"; the Datascreen inquiry of "Sony EVI-D100 Technical Manual" answers 02 on, 03 off).
// - Replies: ACK 90 41 FF, completion 90 51 FF, 90 42 FF / 90 52 FF on socket 2, syntax error
//   90 60 02 FF, buffer full 90 60 03 FF, not executable 90 61 41 FF, cancelled z0 6y 04 FF, no
//   socket z0 6y 05 FF, z = address + 8; Address Set 88 30 01 FF answered 88 30 0w FF (w: the
//   last device's address + 1, 2 to 8); IF_Clear 88 01 00 01 FF: "Sony EVI-H100S/H100V Technical
//   Manual, VISCA Command/ACK Protocol" and "Sony BRC-Z300 Command List".
// - Pan-tiltPosInq 8x 09 06 12 FF answered y0 50 0w 0w 0w 0w 0z 0z 0z 0z FF, zoom position
//   inquiry 8x 09 04 47 FF answered y0 50 0p 0q 0r 0s FF; pan positions such as FA60 to 05A0
//   (EVI-HD1) and tilt FE70 (EVI-D70) are signed 16-bit: "Sony EVI-D100 Inquiry Command List
//   (2/2)", "Sony EVI-HD1 Technical Manual", "Sony EVI-D70 Technical Manual".
#include <algorithm>
#include <iterator>

#include <QTest>

#include "codec/codec_session.h"
#include "codec/codec_table.h"
#include "codec/visca_description.h"
#include "codec/visca_framing.h"
#include "codec/visca_inquiries.h"
#include "codec/visca_messages.h"
#include "codec/visca_replies.h"
#include "command/motion.h"
#include "core/codec/visca_test_bytes.h"

namespace {

struct EncodeCase {
    const char* name;
    CameraCommand command;
    int address;
    QStringList messages;
};

Drive Lens(Speed zoom, Speed focus, Speed iris) {
    Drive drive;
    drive.zoom = zoom;
    drive.focus = focus;
    drive.iris = iris;
    return drive;
}

const QStringList kStop1{"81 01 06 01 01 01 03 03 FF", "81 01 04 07 00 FF", "81 01 04 08 00 FF"};

std::vector<EncodeCase> DriveCases() {
    return {
        {"stop, camera 1", Drive{}, 1, kStop1},
        {"stop, camera 6",
         Drive{},
         6,
         {"86 01 06 01 01 01 03 03 FF", "86 01 04 07 00 FF", "86 01 04 08 00 FF"}},
        // Keypad speed 50: pan 24 * 0.5 = 12, tilt 20 * 0.5 = 10.
        {"right-up at 50, camera 1",
         DriveFor(Motion::RightUp, KeypadSpeed(50)),
         1,
         {"81 01 06 01 0C 0A 02 01 FF", "81 01 04 07 00 FF", "81 01 04 08 00 FF"}},
        {"left at 100, camera 3",
         DriveFor(Motion::Left, KeypadSpeed(100)),
         3,
         {"83 01 06 01 18 01 01 03 FF", "83 01 04 07 00 FF", "83 01 04 08 00 FF"}},
        // ceil(20 * 0.01) = 1.
        {"down at 1, camera 7",
         DriveFor(Motion::Down, KeypadSpeed(1)),
         7,
         {"87 01 06 01 01 01 03 02 FF", "87 01 04 07 00 FF", "87 01 04 08 00 FF"}},
        {"left-down at 100, camera 2",
         DriveFor(Motion::LeftDown, KeypadSpeed(100)),
         2,
         {"82 01 06 01 18 14 01 02 FF", "82 01 04 07 00 FF", "82 01 04 08 00 FF"}},
        // Zoom: eight steps from 0; keypad 100 is step 7, keypad 1 step 0.
        {"zoom tele at 100, camera 1",
         DriveFor(Motion::ZoomTele, KeypadSpeed(100)),
         1,
         {kStop1[0], "81 01 04 07 27 FF", kStop1[2]}},
        {"zoom wide at 1, camera 2",
         DriveFor(Motion::ZoomWide, KeypadSpeed(1)),
         2,
         {"82 01 06 01 01 01 03 03 FF", "82 01 04 07 30 FF", "82 01 04 08 00 FF"}},
        {"focus far at the top speed: standard, camera 1",
         DriveFor(Motion::FocusFar, KeypadSpeed(100)),
         1,
         {kStop1[0], kStop1[1], "81 01 04 08 02 FF"}},
        {"focus near at the top speed: standard, camera 5",
         DriveFor(Motion::FocusNear, KeypadSpeed(100)),
         5,
         {"85 01 06 01 01 01 03 03 FF", "85 01 04 07 00 FF", "85 01 04 08 03 FF"}},
        // 40 of 100 is the fourth of eight steps: p = 3.
        {"focus far at 40: variable, camera 1",
         DriveFor(Motion::FocusFar, KeypadSpeed(40)),
         1,
         {kStop1[0], kStop1[1], "81 01 04 08 23 FF"}},
        {"focus near at 1: the slowest variable, camera 2",
         DriveFor(Motion::FocusNear, KeypadSpeed(1)),
         2,
         {"82 01 06 01 01 01 03 03 FF", "82 01 04 07 00 FF", "82 01 04 08 30 FF"}},
        // Sony's BRC-300 command list: a memory's pan-tilt speed 8x 01 7E 01 0B pp qq FF (its
        // inquiry PanTilt_Memory_Speed answers q 1 to 24); memory 4 is preset 5.
        {"recall preset 5 at speed 12, camera 1",
         PresetCommand{PresetCommand::Action::Recall, 5, Speed(12, 0x18)},
         1,
         {"81 01 7E 01 0B 04 0C FF", "81 01 04 3F 02 04 FF"}},
        {"iris open, camera 1",
         Lens({}, {}, Speed::Full(1)),
         1,
         {kStop1[0], kStop1[1], kStop1[2], "81 01 04 0B 02 FF"}},
        {"iris close, camera 4",
         Lens({}, {}, Speed::Full(-1)),
         4,
         {"84 01 06 01 01 01 03 03 FF", "84 01 04 07 00 FF", "84 01 04 08 00 FF",
          "84 01 04 0B 03 FF"}},
    };
}

std::vector<EncodeCase> MemoryAndMenuCases() {
    using Action = PresetCommand::Action;
    return {
        // Preset P is memory P-1.
        {"store preset 1, camera 1", PresetCommand{Action::Store, 1}, 1, {"81 01 04 3F 01 00 FF"}},
        {"recall preset 3, camera 1",
         PresetCommand{Action::Recall, 3},
         1,
         {"81 01 04 3F 02 02 FF"}},
        {"recall preset 128, camera 2",
         PresetCommand{Action::Recall, 128},
         2,
         {"82 01 04 3F 02 7F FF"}},
        {"clear preset 100, camera 6",
         PresetCommand{Action::Clear, 100},
         6,
         {"86 01 04 3F 00 63 FF"}},
        {"menu, camera 1", MenuCommand{}, 1, {"81 01 06 06 02 FF"}},
        {"menu off, camera 1", MenuCommand{false}, 1, {"81 01 06 06 03 FF"}},
        {"menu, camera 7", MenuCommand{}, 7, {"87 01 06 06 02 FF"}},
        {"reset, camera 1", ResetCommand{}, 1, {"81 01 06 05 FF"}},
        {"reset, camera 2", ResetCommand{}, 2, {"82 01 06 05 FF"}},
    };
}

// The messages of a drive, one axis group each, as each decodes.
std::vector<Drive> AxisGroups(const Drive& drive) {
    Drive pan_tilt;
    pan_tilt.pan = drive.pan;
    pan_tilt.tilt = drive.tilt;
    std::vector<Drive> groups{pan_tilt, Lens(drive.zoom, {}, {}), Lens({}, drive.focus, {})};
    if (!drive.iris.IsZero()) {
        groups.push_back(Lens({}, {}, drive.iris));
    }
    return groups;
}

// What a reader of a stream does with the bytes: drops noise and bad start bytes, takes
// messages, and waits at a partial one.
QStringList Scan(const std::vector<std::uint8_t>& bytes) {
    QStringList found;
    std::span<const std::uint8_t> rest(bytes);
    for (;;) {
        const visca::MessageSearch search = visca::MessageAt(rest);
        switch (search.found) {
            case visca::MessageSearch::Found::Message:
                found << FrameToHex(rest.first(search.size));
                break;
            case visca::MessageSearch::Found::Bad:
                found << QStringLiteral("bad");
                break;
            case visca::MessageSearch::Found::Noise:
                found << QStringLiteral("noise %1").arg(search.size);
                break;
            case visca::MessageSearch::Found::Partial:
                if (search.size != 0) {
                    found << QStringLiteral("partial %1").arg(search.size);
                }
                return found;
        }
        rest = rest.subspan(search.size);
    }
}

}  // namespace

class TestViscaMessages : public QObject {
    Q_OBJECT

private slots:
    void every_command_has_its_bytes() {
        std::vector<EncodeCase> cases = DriveCases();
        std::ranges::move(MemoryAndMenuCases(), std::back_inserter(cases));
        for (const EncodeCase& test : cases) {
            const std::optional<std::vector<visca::Message>> encoded =
                visca::Encode(test.command, test.address);
            QVERIFY2(encoded, test.name);
            QCOMPARE(HexList(*encoded), test.messages);
        }
        QCOMPARE(FrameToHex(visca::Home(1)), QStringLiteral("81 01 06 04 FF"));
        QCOMPARE(FrameToHex(visca::Home(4)), QStringLiteral("84 01 06 04 FF"));
    }

    // Keypad speed 1 is every scale's first step and 100 its top, never skipping back.
    void keypad_speeds_map_onto_pan_tilt_and_zoom_steps() {
        int previous_pan = 0;
        int previous_tilt = 0;
        int previous_zoom = 0;
        for (int keypad = 1; keypad <= 100; ++keypad) {
            const Drive drive = DriveFor(Motion::RightUp, KeypadSpeed(keypad));
            const visca::Message pan_tilt = visca::Encode(drive, 1)->front();
            const visca::Message zoom =
                visca::Encode(DriveFor(Motion::ZoomTele, KeypadSpeed(keypad)), 1)->at(1);
            QVERIFY(pan_tilt[4] >= previous_pan && pan_tilt[5] >= previous_tilt);
            QVERIFY((zoom[4] & 0x0F) >= previous_zoom);
            previous_pan = pan_tilt[4];
            previous_tilt = pan_tilt[5];
            previous_zoom = zoom[4] & 0x0F;
            if (keypad == 1) {
                QCOMPARE(int{pan_tilt[4]}, 0x01);
                QCOMPARE(int{pan_tilt[5]}, 0x01);
                QCOMPARE(int{zoom[4]}, 0x20);
            }
        }
        QCOMPARE(previous_pan, 0x18);
        QCOMPARE(previous_tilt, 0x14);
        QCOMPARE(previous_zoom, 7);
    }

    // VISCA has no AUX, no scan or pan pattern and no pan limits: they are refused, never sent
    // as something else; so are presets and addresses VISCA cannot carry.
    void commands_visca_lacks_are_refused() {
        const std::vector<CameraCommand> refused{
            AuxCommand{true, 1},
            AuxCommand{false, 2},
            PatternCommand{PatternCommand::Kind::Scan, 1},
            PatternCommand{PatternCommand::Kind::Pan, 3},
            PatternStopCommand{},
            LimitCommand{LimitCommand::Side::Left},
            LimitCommand{LimitCommand::Side::Right},
            PresetCommand{PresetCommand::Action::Recall, 0},
            PresetCommand{PresetCommand::Action::Store, 256},
            // Memory 0x80 would put a byte of 0x80 inside the message.
            PresetCommand{PresetCommand::Action::Store, 129},
        };
        for (const CameraCommand& command : refused) {
            QVERIFY2(!visca::Encode(command, 1), CommandName(command));
        }
        QVERIFY(!visca::Encode(Drive{}, 0));
        QVERIFY(!visca::Encode(MenuCommand{}, 8));
    }

    // Every message an encoding gives decodes to its command for its camera; a drive's messages
    // each to their own axis group. Speeds are in VISCA's steps, as a decoder gives them back.
    void encoded_messages_decode_to_their_commands() {
        Drive everything;
        everything.pan = Speed(-0x0C, 0x18);
        everything.tilt = Speed(0x0A, 0x14);
        everything.zoom = Speed(4, 8);
        everything.focus = Speed::Full(1);
        everything.iris = Speed::Full(-1);
        Drive down_right;
        down_right.pan = Speed(1, 0x18);
        down_right.tilt = Speed(-0x14, 0x14);
        down_right.zoom = Speed(-1, 8);
        down_right.focus = Speed::Full(-1);
        const std::vector<CameraCommand> commands{
            Drive{},
            everything,
            down_right,
            PresetCommand{PresetCommand::Action::Store, 1},
            PresetCommand{PresetCommand::Action::Recall, 128},
            PresetCommand{PresetCommand::Action::Clear, 17},
            MenuCommand{true},
            MenuCommand{false},
            ResetCommand{},
        };
        for (const int address : {1, 7}) {
            for (const CameraCommand& command : commands) {
                const std::vector<visca::Message> messages = *visca::Encode(command, address);
                const Drive* drive = std::get_if<Drive>(&command);
                const std::vector<Drive> groups =
                    drive != nullptr ? AxisGroups(*drive) : std::vector<Drive>{};
                QCOMPARE(messages.size(), drive != nullptr ? groups.size() : 1);
                for (std::size_t i = 0; i < messages.size(); ++i) {
                    const std::optional<visca::DecodedCommand> decoded = visca::Decode(messages[i]);
                    QVERIFY2(decoded, qPrintable(FrameToHex(messages[i])));
                    QCOMPARE(decoded->address, address);
                    const CameraCommand expected =
                        drive != nullptr ? CameraCommand{groups[i]} : command;
                    QVERIFY2(decoded->command == expected, qPrintable(FrameToHex(messages[i])));
                }
            }
        }
    }

    // Other controllers' forms read too: the standard zoom speed as the top, the menu switch.
    void other_forms_decode_and_unknown_messages_give_nothing() {
        const std::optional<visca::DecodedCommand> tele = visca::Decode(Bytes("82 01 04 07 02 FF"));
        QVERIFY(tele && tele->address == 2);
        QVERIFY(tele->command == CameraCommand{Lens(Speed::Full(1), {}, {})});
        const std::optional<visca::DecodedCommand> menu = visca::Decode(Bytes("81 01 06 06 10 FF"));
        QVERIFY(menu && std::holds_alternative<MenuCommand>(menu->command));

        for (const char* hex : {
                 "81 01 04 39 00 FF",           // exposure mode: no neutral command
                 "81 01 06 04 FF",              // home
                 "81 01 04 0B 00 FF",           // iris reset
                 "81 01 06 01 0C 0A 04 01 FF",  // no such pan direction
                 "81 01 06 01 00 0A 02 01 FF",  // moving pan without a speed
                 "81 01 04 07 28 FF",           // zoom step 8
                 "81 01 04 3F 03 01 FF",        // no such memory action
                 "81 09 06 12 FF",              // an inquiry
                 "88 01 00 01 FF",              // broadcast
                 "80 01 06 05 FF",              // address 0
                 "90 41 FF",                    // a reply
                 "81 01 06 05",                 // no terminator
                 "81 01 FF 06 05 FF",           // a terminator inside
             }) {
            QVERIFY2(!visca::Decode(Bytes(QLatin1String(hex))), hex);
        }
    }

    // A camera row may say its cameras count their memories from 1 (PTZOptics) and tilt up to
    // 0x18; the presets that cannot be carried then move with the numbering.
    void a_cameras_options_number_presets_and_set_the_top_tilt() {
        using Action = PresetCommand::Action;
        const visca::EncodeOptions from_one{1, 0x14};
        const visca::EncodeOptions tall_tilt{0, 0x18};
        const struct {
            const char* name;
            CameraCommand command;
            visca::EncodeOptions options;
            QStringList messages;
        } cases[] = {
            {"preset 1 in memory 1",
             PresetCommand{Action::Recall, 1},
             from_one,
             {"81 01 04 3F 02 01 FF"}},
            {"preset 127 in memory 0x7F",
             PresetCommand{Action::Store, 127},
             from_one,
             {"81 01 04 3F 01 7F FF"}},
            {"up at 100 to 0x18",
             DriveFor(Motion::Up, KeypadSpeed(100)),
             tall_tilt,
             {"81 01 06 01 01 18 03 01 FF", "81 01 04 07 00 FF", "81 01 04 08 00 FF"}},
            // ceil(24 * 0.5) = 12.
            {"up at 50 to 0x0C",
             DriveFor(Motion::Up, KeypadSpeed(50)),
             tall_tilt,
             {"81 01 06 01 01 0C 03 01 FF", "81 01 04 07 00 FF", "81 01 04 08 00 FF"}},
        };
        for (const auto& test : cases) {
            const std::optional<std::vector<visca::Message>> encoded =
                visca::Encode(test.command, 1, test.options);
            QVERIFY2(encoded, test.name);
            QCOMPARE(HexList(*encoded), test.messages);
        }
        QVERIFY(!visca::Encode(PresetCommand{Action::Recall, 128}, 1, from_one));
    }

    // The words the operator reads when a command cannot go: the address, the number or the
    // command itself.
    void refusals_say_why() {
        using Why = CommandRefusal::Why;
        const struct {
            CameraCommand command;
            int address;
            visca::EncodeOptions options;
            Why why;
            const char* text;
        } cases[] = {
            {Drive{}, 0, {}, Why::Address, "VISCA addresses cameras 1 to 7, not 0"},
            {MenuCommand{}, 8, {}, Why::Address, "VISCA addresses cameras 1 to 7, not 8"},
            {PresetCommand{PresetCommand::Action::Recall, 200},
             1,
             {},
             Why::Value,
             "VISCA carries presets 1 to 128 on this camera, not 200"},
            {PresetCommand{PresetCommand::Action::Recall, 128},
             1,
             {1, 0x14},
             Why::Value,
             "VISCA carries presets 1 to 127 on this camera, not 128"},
            {AuxCommand{true, 1}, 1, {}, Why::Command, "VISCA has no AUX on"},
            {PresetCommand{PresetCommand::Action::Recall, 128}, 7, {}, Why::None, ""},
        };
        for (const auto& test : cases) {
            const CommandRefusal refusal =
                visca::RefusalOf(test.command, test.address, test.options);
            QVERIFY2(refusal.why == test.why, test.text);
            QCOMPARE(refusal.text, QLatin1String(test.text));
        }
    }

    // The menu has an on and an off and no switch: a camera's session opens the menu it left
    // shut and shuts the one it opened, on the serial line and over IP alike.
    void the_menu_key_opens_and_then_closes_the_menu() {
        for (const Protocol protocol : {Protocol::Visca, Protocol::ViscaOverIp}) {
            FrameFormat format;
            format.protocol = protocol;
            const std::unique_ptr<CodecSession> session = CodecFor(protocol).MakeSession(1, format);
            QStringList sent;
            for (int press = 0; press < 3; ++press) {
                const std::optional<EncodedCommand> encoded = session->Encode(MenuCommand{});
                QVERIFY(encoded && encoded->size() == 1);
                // Over IP the message follows the 8-byte header.
                const std::size_t header = protocol == Protocol::ViscaOverIp ? 8 : 0;
                sent << FrameToHex(encoded->front().frame.Bytes().subspan(header));
            }
            QCOMPARE(sent,
                     QStringList({"81 01 06 06 02 FF", "81 01 06 06 03 FF", "81 01 06 06 02 FF"}));
        }
    }

    void replies_parse_for_each_kind_and_camera() {
        using Kind = visca::ReplyKind;
        using Error = visca::ErrorCode;
        struct Case {
            const char* hex;
            int address;
            Kind kind;
            int socket;
            Error error;
        };
        const Case cases[] = {
            {"90 41 FF", 1, Kind::Ack, 1, Error{}},
            {"90 42 FF", 1, Kind::Ack, 2, Error{}},
            {"90 51 FF", 1, Kind::Completion, 1, Error{}},
            {"90 52 FF", 1, Kind::Completion, 2, Error{}},
            {"90 60 02 FF", 1, Kind::Error, 0, Error::Syntax},
            {"90 60 03 FF", 1, Kind::Error, 0, Error::BufferFull},
            {"90 61 04 FF", 1, Kind::Error, 1, Error::Cancelled},
            {"90 62 05 FF", 1, Kind::Error, 2, Error::NoSocket},
            {"90 61 41 FF", 1, Kind::Error, 1, Error::NotExecutable},
            {"B0 41 FF", 3, Kind::Ack, 1, Error{}},
            {"B0 51 FF", 3, Kind::Completion, 1, Error{}},
            {"B0 60 02 FF", 3, Kind::Error, 0, Error::Syntax},
            {"B0 60 03 FF", 3, Kind::Error, 0, Error::BufferFull},
            {"B0 62 04 FF", 3, Kind::Error, 2, Error::Cancelled},
            {"B0 61 05 FF", 3, Kind::Error, 1, Error::NoSocket},
            {"B0 62 41 FF", 3, Kind::Error, 2, Error::NotExecutable},
            {"F0 42 FF", 7, Kind::Ack, 2, Error{}},
        };
        for (const Case& test : cases) {
            const std::optional<visca::Reply> reply = visca::ParseReply(Bytes(test.hex));
            QVERIFY2(reply, test.hex);
            QCOMPARE(reply->address, test.address);
            QVERIFY2(reply->kind == test.kind, test.hex);
            QCOMPARE(reply->socket, test.socket);
            QVERIFY2(reply->error == test.error, test.hex);
            QVERIFY(reply->payload.empty());
        }
        for (const char* hex : {"90 41 00 FF", "90 61 FF", "90 61 41 00 FF", "80 41 FF", "91 41 FF",
                                "90 71 FF", "90 41", "81 01 06 05 FF"}) {
            QVERIFY2(!visca::ParseReply(Bytes(QLatin1String(hex))), hex);
        }
    }

    void replies_and_set_up_messages_are_built() {
        QCOMPARE(FrameToHex(visca::AckReply(1, 1)), QStringLiteral("90 41 FF"));
        QCOMPARE(FrameToHex(visca::CompletionReply(3, 2)), QStringLiteral("B0 52 FF"));
        QCOMPARE(FrameToHex(visca::ErrorReply(1, 0, visca::ErrorCode::Syntax)),
                 QStringLiteral("90 60 02 FF"));
        QCOMPARE(FrameToHex(visca::ErrorReply(2, 1, visca::ErrorCode::NotExecutable)),
                 QStringLiteral("A0 61 41 FF"));
        QCOMPARE(FrameToHex(visca::AddressSet()), QStringLiteral("88 30 01 FF"));
        QCOMPARE(FrameToHex(visca::AddressSetReply(2)), QStringLiteral("88 30 02 FF"));
        QCOMPARE(visca::NextAddressOf(Bytes("88 30 02 FF")), std::optional<int>(2));
        QCOMPARE(visca::NextAddressOf(Bytes("88 30 08 FF")), std::optional<int>(8));
        QVERIFY(!visca::NextAddressOf(Bytes("88 30 09 FF")));
        QVERIFY(!visca::NextAddressOf(Bytes("88 01 00 01 FF")));
        QCOMPARE(FrameToHex(visca::InterfaceClear()), QStringLiteral("88 01 00 01 FF"));
    }

    void position_inquiries_and_their_answers() {
        using visca::Inquiry;
        QCOMPARE(FrameToHex(visca::InquiryMessage(Inquiry::PanTiltPosition, 1)),
                 QStringLiteral("81 09 06 12 FF"));
        QCOMPARE(FrameToHex(visca::InquiryMessage(Inquiry::ZoomPosition, 1)),
                 QStringLiteral("81 09 04 47 FF"));
        QCOMPARE(FrameToHex(visca::InquiryMessage(Inquiry::PanTiltPosition, 5)),
                 QStringLiteral("85 09 06 12 FF"));
        const std::optional<visca::DecodedInquiry> zoom = visca::InquiryOf(Bytes("82 09 04 47 FF"));
        QVERIFY(zoom && zoom->address == 2 && zoom->inquiry == Inquiry::ZoomPosition);
        QVERIFY(!visca::InquiryOf(Bytes("81 09 04 48 FF")));
        QVERIFY(!visca::InquiryOf(Bytes("81 01 06 12 FF")));

        // 0x05A0 = 1440, 0xFE70 = -400; 0xFA60 = -1440.
        const struct {
            const char* hex;
            visca::PanTiltPosition position;
        } pan_tilt[] = {
            {"90 50 00 05 0A 00 0F 0E 07 00 FF", {1, 1440, -400}},
            {"A0 50 0F 0A 06 00 00 00 00 00 FF", {2, -1440, 0}},
            {"90 50 0F 0F 0F 0F 00 00 00 01 FF", {1, -1, 1}},
        };
        for (const auto& test : pan_tilt) {
            QCOMPARE(visca::ParsePanTiltPosition(Bytes(test.hex)),
                     std::optional<visca::PanTiltPosition>(test.position));
            QCOMPARE(FrameToHex(visca::PanTiltPositionAnswer(test.position)),
                     QLatin1String(test.hex));
        }
        // Heads with finer steps give the pan five nibbles, signed over twenty bits (Sony
        // BRC-X1000 and BRC-AM7 technical manuals, Pan-tiltPosInq: y0 50 0p 0p 0p 0p 0p 0t 0t 0t
        // 0t FF): 0xFFA60 = -1440, 0x005A0 = 1440, 0x80000 the most negative.
        const struct {
            const char* hex;
            visca::PanTiltPosition position;
        } wide_pan[] = {
            {"90 50 0F 0F 0A 06 00 00 00 00 00 FF", {1, -1440, 0}},
            {"B0 50 00 00 05 0A 00 0F 0E 07 00 FF", {3, 1440, -400}},
            {"90 50 08 00 00 00 00 00 00 00 01 FF", {1, -(1 << 19), 1}},
        };
        for (const auto& test : wide_pan) {
            QCOMPARE(visca::ParsePanTiltPosition(Bytes(test.hex)),
                     std::optional<visca::PanTiltPosition>(test.position));
        }
        QVERIFY(!visca::ParsePanTiltPosition(Bytes("90 50 0F 0F 0A 06 00 00 00 00 FF 00 FF")));
        // 0x4000: the tele end of many Sony lenses; 0 the wide end.
        QCOMPARE(visca::ParseZoomPosition(Bytes("90 50 04 00 00 00 FF")),
                 std::optional<visca::ZoomPosition>({1, 0x4000}));
        QCOMPARE(FrameToHex(visca::ZoomPositionAnswer({3, 0})),
                 QStringLiteral("B0 50 00 00 00 00 FF"));
        QCOMPARE(FrameToHex(visca::ZoomPositionAnswer({1, 0x1234})),
                 QStringLiteral("90 50 01 02 03 04 FF"));

        QVERIFY(!visca::ParsePanTiltPosition(Bytes("90 50 00 05 0A 00 0F 0E 07 FF")));
        QVERIFY(!visca::ParsePanTiltPosition(Bytes("90 50 10 05 0A 00 0F 0E 07 00 FF")));
        QVERIFY(!visca::ParsePanTiltPosition(Bytes("90 50 04 00 00 00 FF")));
        QVERIFY(!visca::ParseZoomPosition(Bytes("90 51 04 00 00 00 FF")));
        QVERIFY(!visca::ParseZoomPosition(Bytes("90 41 FF")));
    }

    void a_stream_is_framed_at_each_terminator() {
        const struct {
            const char* hex;
            QStringList found;
        } cases[] = {
            {"81 01 06 05 FF", {"81 01 06 05 FF"}},
            {"81 01 06", {"partial 3"}},
            {"", {}},
            {"90 41 FF 90 51 FF", {"90 41 FF", "90 51 FF"}},
            {"00 7F FF 90 41 FF 81 01 06", {"noise 3", "90 41 FF", "partial 3"}},
            // A memory number may have the high bit set; only the terminator ends a message.
            {"81 01 04 3F 02 FE FF", {"81 01 04 3F 02 FE FF"}},
            {"81 FF 90 41 FF", {"bad", "noise 1", "90 41 FF"}},
            // No terminator within 16 bytes: the start byte goes, the rest is searched.
            {"81 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 90 41 FF",
             {"bad", "noise 15", "90 41 FF"}},
            {"81 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E", {"partial 15"}},
        };
        for (const auto& test : cases) {
            QCOMPARE(Scan(Bytes(QLatin1String(test.hex))), test.found);
        }
    }

    void messages_are_described_in_plain_words() {
        const struct {
            const char* hex;
            const char* words;
        } cases[] = {
            {"81 01 06 01 0C 0A 02 01 FF", "camera 1: pan-tilt right 0x0C up 0x0A"},
            {"83 01 06 01 18 01 01 03 FF", "camera 3: pan-tilt left 0x18"},
            {"81 01 06 01 01 14 03 02 FF", "camera 1: pan-tilt down 0x14"},
            {"81 01 06 01 01 01 03 03 FF", "camera 1: pan-tilt stop"},
            {"81 01 04 07 27 FF", "camera 1: zoom tele 7"},
            {"81 01 04 07 30 FF", "camera 1: zoom wide 0"},
            {"81 01 04 07 00 FF", "camera 1: zoom stop"},
            {"81 01 04 08 02 FF", "camera 1: focus far"},
            {"82 01 04 08 03 FF", "camera 2: focus near"},
            {"81 01 04 0B 02 FF", "camera 1: iris open"},
            {"81 01 04 0B 03 FF", "camera 1: iris close"},
            {"81 01 04 3F 02 02 FF", "camera 1: memory recall 2"},
            {"81 01 04 3F 01 00 FF", "camera 1: memory set 0"},
            {"81 01 04 3F 00 FE FF", "camera 1: memory reset 254"},
            {"81 01 06 04 FF", "camera 1: pan-tilt home"},
            {"81 01 06 05 FF", "camera 1: pan-tilt reset"},
            {"81 01 06 06 02 FF", "camera 1: menu on"},
            {"81 01 06 06 03 FF", "camera 1: menu off"},
            {"81 09 06 12 FF", "camera 1: pan-tilt position inquiry"},
            {"81 09 04 47 FF", "camera 1: zoom position inquiry"},
            {"90 41 FF", "camera 1: ACK socket 1"},
            {"A0 52 FF", "camera 2: completion socket 2"},
            {"90 61 41 FF", "camera 1: error socket 1: not executable"},
            {"B0 60 02 FF", "camera 3: error socket 0: syntax error"},
            {"90 61 7E FF", "camera 1: error socket 1: code 0x7E"},
            {"90 50 04 00 00 00 FF", "camera 1: answer 0x4000"},
            {"90 50 00 05 0A 00 0F 0E 07 00 FF", "camera 1: answer 0x05A0 0xFE70"},
            {"88 30 01 FF", "broadcast: address set 1"},
            {"88 01 00 01 FF", "broadcast: IF_Clear"},
            {"81 01 04 39 00 FF", "camera 1: unknown command 04 39 00"},
            {"81 01 06", "not a VISCA message"},
            {"90 41 FF 90 51 FF", "not a VISCA message"},
        };
        for (const auto& test : cases) {
            QCOMPARE(visca::DescribeMessage(Bytes(QLatin1String(test.hex))),
                     QLatin1String(test.words));
        }
    }
};

QTEST_GUILESS_MAIN(TestViscaMessages)
#include "test_visca_messages.moc"
