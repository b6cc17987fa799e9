// Every command sender: its frames in order, the AUX pause, and the state read per frame.
//
// Known answers: the extended commands of the Pelco D Protocol Manual (Pelco engineering standard
// TF-0002, version 2 revision 1, 2003: "Extended Commands": set preset 03, clear preset 05, go to
// preset 07, set auxiliary 09, clear auxiliary 0B, the number in data 2), checksums summed by
// hand.
#include <functional>

#include <QTest>

#include "command/command_senders.h"
#include "support/recording_sinks.h"

using SenderCall = std::function<void(CommandSenders&)>;
Q_DECLARE_METATYPE(SenderCall)

class TestCommandSenders : public QObject {
    Q_OBJECT

private slots:
    void sender_frames_data() {
        QTest::addColumn<SenderCall>("send");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("aux_index");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const char* name, const SenderCall& call, int address, int preset,
                            int aux, const QStringList& expected) {
            QTest::newRow(name) << call << address << preset << aux << expected;
        };
        row("go to preset 255 at address 64", &CommandSenders::SendGoToPreset, 64, 255, 0,
            {"FF 40 00 07 00 FF 46"});
        row("set preset 16", &CommandSenders::SendSetPreset, 1, 16, 0, {"FF 01 00 03 00 10 14"});
        // 0x01 + 0x03 + 0xFF = 0x103 wraps to 0x03.
        row("set preset 255 wraps", &CommandSenders::SendSetPreset, 1, 255, 0,
            {"FF 01 00 03 00 FF 03"});
        // 0xC8 + 0x07 + 0xC8 = 0x197 wraps to 0x97.
        row("go to preset 200 at address 200 wraps", &CommandSenders::SendGoToPreset, 200, 200, 0,
            {"FF C8 00 07 00 C8 97"});
        row("only the preset's low byte goes out", &CommandSenders::SendClearPreset, 1, 0x105, 0,
            {"FF 01 00 05 00 05 0B"});
        row("aux on, first item", &CommandSenders::SendAuxOn, 1, 1, 0,
            {"FF 01 00 09 00 01 0B", "pause 200", "FF 01 00 07 00 5A 62"});
        row("aux off, seventh item", &CommandSenders::SendAuxOff, 1, 1, 6,
            {"FF 01 00 0B 00 07 13", "pause 200", "FF 01 00 07 00 5B 63"});
        row("menu", &CommandSenders::SendMenu, 1, 1, 0, {"FF 01 00 07 00 5F 67"});
        row("auto off", &CommandSenders::SendAutoOff, 1, 1, 0, {"FF 01 00 07 00 60 68"});
        row("auto scan 1", [](CommandSenders& s) { s.SendAutoScan(1); }, 1, 1, 0,
            {"FF 01 00 07 00 47 4F", "FF 01 00 07 00 61 69"});
        row("auto scan 2", [](CommandSenders& s) { s.SendAutoScan(2); }, 1, 1, 0,
            {"FF 01 00 07 00 48 50", "FF 01 00 07 00 61 69"});
        row("auto scan 3", [](CommandSenders& s) { s.SendAutoScan(3); }, 1, 1, 0,
            {"FF 01 00 07 00 49 51", "FF 01 00 07 00 61 69"});
        row("auto pan 1", [](CommandSenders& s) { s.SendAutoPan(1); }, 1, 1, 0,
            {"FF 01 00 07 00 4B 53", "FF 01 00 07 00 63 6B"});
        row("auto pan 2", [](CommandSenders& s) { s.SendAutoPan(2); }, 1, 1, 0,
            {"FF 01 00 07 00 4C 54", "FF 01 00 07 00 63 6B"});
        row("auto pan 3", [](CommandSenders& s) { s.SendAutoPan(3); }, 1, 1, 0,
            {"FF 01 00 07 00 4D 55", "FF 01 00 07 00 63 6B"});
        row("left limit sets preset 92", &CommandSenders::SendLeftLimit, 1, 1, 0,
            {"FF 01 00 03 00 5C 60"});
        row("right limit sets preset 93", &CommandSenders::SendRightLimit, 1, 1, 0,
            {"FF 01 00 03 00 5D 61"});
        row("reset goes to preset 92", &CommandSenders::SendReset, 1, 1, 0,
            {"FF 01 00 07 00 5C 64"});
    }

    void sender_frames() {
        QFETCH(SenderCall, send);
        QFETCH(int, address);
        QFETCH(int, preset);
        QFETCH(int, aux_index);
        QFETCH(QStringList, expected);
        EventLog log;
        RecordingSink sink(log);
        KeypadState state;
        state.current_address = static_cast<std::uint8_t>(address);
        state.preset_number = preset;
        state.aux_selection_index = aux_index;
        CommandSenders senders(state, sink);

        send(senders);
        QCOMPARE(log.events, expected);

        // No sender suppresses a repeat: a second click sends everything again.
        send(senders);
        QCOMPARE(log.events, expected + expected);
    }

    // A command of two frames goes whole to the camera picked when it was given: a scan's speed
    // and its start never split between two cameras, whatever changes after the first frame.
    void both_frames_go_to_the_camera_picked() {
        EventLog log;
        RecordingSink sink(log);
        KeypadState state;
        sink.after_send = [&state] { state.current_address = 2; };
        CommandSenders senders(state, sink);

        senders.SendAutoScan(1);

        QCOMPARE(log.events, QStringList({"FF 01 00 07 00 47 4F", "FF 01 00 07 00 61 69"}));
    }
};

QTEST_GUILESS_MAIN(TestCommandSenders)
#include "test_command_senders.moc"
