#pragma once

// The one table of byte streams every reader of received bytes must frame alike: the search
// itself, the assembly buffer behind the links and the relay, the decoder's scan and the virtual
// cameras' bus. Frames are laid out as the Pelco D Protocol Manual (Pelco TF-0002 v2 r1, 2003)
// and "Pelco P Protocol" (Pelco, for the Intercept dome) give them; Pelco-D checksums (bytes 2 to
// 6 summed modulo 256) and Pelco-P check bytes (XOR of bytes 1 to 7, as the Active Silicon Harrier
// camera manual (2022) gives it, or of bytes 2 to 6 by the older rule) worked by hand.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

#include "protocol/wire_frame.h"
#include "support/frame_hex.h"

// "d", "p" or "both": the protocols a reader of the row accepts.
inline Protocols FramingProtocols(const QString& name) {
    if (name == QLatin1String("d")) {
        return Protocols::Only(Protocol::PelcoD);
    }
    return name == QLatin1String("p") ? Protocols::Only(Protocol::PelcoP) : Protocols::Both();
}

// Columns: the bytes; the protocols accepted; the frames every reader takes, in order; how many
// start bytes were found whose frame does not hold; the bytes left at the end waiting for more; and
// what the search says of the bytes' front ("frame N", "bad N", "partial N" at offset N, or
// "nothing").
inline void AddFramingRows() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("protocols");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("bad");
    QTest::addColumn<int>("trailing");
    QTest::addColumn<QString>("first");

    // Pan right at 0x3F, address 1: 01 + 02 + 3F = 42.
    const QString right = QStringLiteral("FF 01 00 02 3F 00 42");
    // Stop, address 3: the checksum is the address.
    const QString stop3 = QStringLiteral("FF 03 00 00 00 00 03");
    // Go to preset 255, address 1: 01 + 07 + FF = 107, kept 07.
    const QString preset255 = QStringLiteral("FF 01 00 07 00 FF 07");
    // Pelco-P pan right at 0x3F, camera 1 (address 0): A0 ^ 02 ^ 3F ^ AF = 32.
    const QString p_right = QStringLiteral("A0 00 00 02 3F 00 AF 32");
    // Pelco-P stop, camera 3 (address 2): A0 ^ 02 ^ AF = 0D.
    const QString p_stop3 = QStringLiteral("A0 02 00 00 00 00 AF 0D");
    // Pelco-P go to preset 255, camera 1: A0 ^ 07 ^ FF ^ AF = F7.
    const QString p_preset255 = QStringLiteral("A0 00 00 07 00 FF AF F7");

    const auto row = [](const char* name, const QString& hex, const char* protocols,
                        const QStringList& frames, int bad, int trailing, const char* first) {
        QTest::newRow(name) << Wire(hex.toLatin1().constData()) << QString::fromLatin1(protocols)
                            << frames << bad << trailing << QString::fromLatin1(first);
    };
    row("noise alone", "00 13 55 AA 7E", "both", {}, 0, 0, "nothing");
    row("noise, then a frame", "00 13 " + right, "d", {right}, 0, 0, "frame 2");
    // FF 01 00 02 FF 03 00: 01 + 02 + FF + 03 = 105, not 00.
    row("a cut-off Pelco-D frame, then a good one", "FF 01 00 02 " + stop3, "d", {stop3}, 1, 0,
        "bad 0");
    // A0 00 00 02 3F A0 02 00: byte 7 is 02, not AF.
    row("a cut-off Pelco-P frame, then a good one", "A0 00 00 02 3F " + p_stop3, "p", {p_stop3}, 1,
        0, "bad 0");
    // FF FF 01 00 02 3F 00: FF + 01 + 02 + 3F = 141, not 00.
    row("a lone FF before a frame", "FF " + right, "d", {right}, 1, 0, "bad 0");
    // FF FF 03 00 00 00 00: FF + 03 = 102, not 00.
    row("a lone FF between frames", right + " FF " + stop3, "d", {right, stop3}, 1, 0, "frame 0");
    // A0 A0 00 00 02 3F 00 AF: byte 7 is 00, not AF.
    row("a lone A0 before a frame", "A0 " + p_right, "p", {p_right}, 1, 0, "bad 0");
    row("A0 in noise on a Pelco-D line", "55 A0 13 " + right, "d", {right}, 0, 0, "frame 3");
    // A0 13 FF 01 00 02 3F 00: byte 7 is 3F, not AF.
    row("A0 in noise where both are heard", "55 A0 13 " + right, "both", {right}, 1, 0, "bad 1");
    row("Pelco-D and Pelco-P mixed", right + " 55 " + p_stop3 + " " + stop3, "both",
        {right, p_stop3, stop3}, 0, 0, "frame 0");
    row("a bad checksum, then a frame", "FF 01 00 02 3F 00 43 " + stop3, "d", {stop3}, 1, 0,
        "bad 0");
    row("a bad check byte, then a frame", "A0 00 00 02 3F 00 AF 00 " + p_stop3, "p", {p_stop3}, 1,
        0, "bad 0");
    // 00 ^ 00 ^ 02 ^ 3F ^ 00 = 3D.
    row("the older Pelco-P check byte", "A0 00 00 02 3F 00 AF 3D", "p", {"A0 00 00 02 3F 00 AF 3D"},
        0, 0, "frame 0");
    row("FF in a good frame's data: preset 255", preset255 + " " + stop3, "d", {preset255, stop3},
        0, 0, "frame 0");
    row("FF in a good Pelco-P frame's data", p_preset255 + " " + stop3, "both",
        {p_preset255, stop3}, 0, 0, "frame 0");
    // FF 01 00 07 00 FF 08: the sum is 07. FF 08 FF 03 00 00 00: 08 + FF + 03 = 10A, not 00.
    row("FF in a damaged frame's data", "FF 01 00 07 00 FF 08 " + stop3, "d", {stop3}, 2, 0,
        "bad 0");
    row("a Pelco-P frame on a Pelco-D line is noise", p_right, "d", {}, 0, 0, "nothing");
    row("a cut-off frame at the end waits", right + " FF 01 00", "d", {right}, 0, 3, "frame 0");
    row("a frame's worth not yet there", "55 FF 01 00 02", "d", {}, 0, 4, "partial 1");
}
