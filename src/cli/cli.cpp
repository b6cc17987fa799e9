/*
 * Dispatches the command line to one subcommand and turns bad arguments into a message, the usage
 * text and exit code 2. RunCli looks the first word up in kSubcommands and hands the remaining
 * words to that entry's function, whose return value becomes the exit code. The frame, routes and
 * decode subcommands are worked out here without opening a link; the others are run by functions
 * from other headers. Helpers report bad input by throwing UsageError, which RunCli alone catches,
 * so a new subcommand needs only a table entry and a function that follows the same convention.
 */
#include "cli.h"

#include <vector>

#include "codec/codec_table.h"
#include "command_line.h"
#include "desk_command.h"
#include "format_options.h"
#include "frame_commands.h"
#include "link_commands.h"
#include "links/address_list.h"
#include "onvif_commands.h"
#include "query_command.h"
#include "settings/settings.h"
#include "wire/frame_description.h"

namespace {

// Encodes commands in a format instead of sending them, for printing: every frame of a command,
// without the waits between them.
class CollectingSink final : public CommandSink {
public:
    // Keeps its own copy of the format, so options have to be applied before the sink is built;
    // later changes to the caller's format do not reach it.
    explicit CollectingSink(const FrameFormat& format) : m_format(format) {}
    // Appends the frames of the command to those already collected, so a command sent in several
    // steps comes out in sending order. When encoding fails, nothing is added and the exception
    // passes through SendFrameCommand up to RunCli.
    void SendTo(int camera, const CameraCommand& command) override {
        const Codec& codec = CodecFor(m_format.protocol);
        // The number on the wire can differ from the camera number: with Pelco-P, camera 5 and
        // base 0 give 4, and base 1 gives 5. The refusal below is asked about this same converted
        // number.
        const int wire_address = codec.WireAddress(camera, m_format.pelco_p_address_base);
        const std::optional<EncodedCommand> encoded =
            codec.EncodeIn(command, wire_address, m_format);
        if (!encoded) {
            // The real reason: an address the protocol cannot carry, a number it cannot, or a
            // command it lacks.
            throw UsageError(codec.RefusalOf(command, wire_address, m_format).text);
        }
        for (const TimedFrame& timed : *encoded) {
            frames.push_back(timed.frame);
        }
    }
    // Read by RunFrame once SendFrameCommand has returned.
    std::vector<WireFrame> frames;

private:
    FrameFormat m_format;
};

// Accepts exactly one word outside the options. With none, the error names what is missing; with
// more, it quotes the second word, the first that does not belong.
QString SingleWord(const SplitArguments& split, const QString& what) {
    if (split.words.isEmpty()) {
        throw UsageError(QStringLiteral("missing %1").arg(what));
    }
    if (split.words.size() > 1) {
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(split.words[1]));
    }
    return split.words.first();
}

// Runs the command through the ordinary sending path with a sink that collects, then prints the
// result. Nothing is printed until the whole command has been encoded, so a refused command leaves
// no partial output.
int RunFrame(const QStringList& arguments, QTextStream& out) {
    const SplitArguments split =
        SplitCommandLine(arguments, kFrameOptionNames + kFormatOptionNames);
    FrameOptions options;
    FrameFormat format;
    for (const auto& [name, value] : split.options) {
        // ApplyFormatOption returns false for a name that is not its own, and the option then
        // belongs to the frame options.
        if (!ApplyFormatOption(format, name, value)) {
            ApplyFrameOption(options, name, value);
        }
    }
    const QString command = SingleWord(split, QStringLiteral("COMMAND"));
    // Checked after the loop because the valid addresses depend on the format, and --protocol may
    // stand after --address on the command line.
    CheckWireAddress(format, options.address);
    CollectingSink sink(format);
    SendFrameCommand(command, options, sink);
    for (const WireFrame& frame : sink.frames) {
        out << FrameToHex(frame) << '\n';
    }
    return 0;
}

// "K=VALUE" with K an endpoint number 1..8; gives K-1 and the value.
std::pair<int, QString> EndpointAssignment(const QString& option, const QString& text) {
    // Only the first equals sign separates, so \"3=A=B\" gives index 2 and the text \"A=B\". An
    // empty value is passed on for the caller to judge.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) {
        throw UsageError(QStringLiteral("%1 takes K=VALUE, not \"%2\"").arg(option, text));
    }
    const int endpoint =
        ParseBoundedInteger(option + QStringLiteral(" K"), text.left(equals), 1, kEndpointCount);
    // Endpoints count from 1 for the user and from 0 in the settings arrays.
    return {endpoint - 1, text.mid(equals + 1)};
}

// Starts from the default settings, lays the given lists and addresses over them, and prints the
// table built from the result. Options are applied in the order given, so a later one for the same
// endpoint replaces the earlier.
int RunRoutes(const QStringList& arguments, QTextStream& out) {
    const QString list_option = QStringLiteral("--list");
    const QString ip_option = QStringLiteral("--ip");
    const SplitArguments split = SplitCommandLine(arguments, {list_option, ip_option});
    if (!split.words.isEmpty()) {
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(split.words.first()));
    }
    Settings settings = DefaultSettings();
    for (const auto& [name, value] : split.options) {
        const auto [index, text] = EndpointAssignment(name, value);
        if (name == list_option) {
            // A stored list is read as it is, but one typed here must say what it looks like.
            if (const std::optional<QString> problem = AddressListProblem(text)) {
                // The index goes back to counting from 1, so that the message shows the number the
                // user typed.
                throw UsageError(
                    QStringLiteral("%1 %2: %3").arg(name).arg(index + 1).arg(*problem));
            }
            settings.StringNum[index] = text;
        } else {
            settings.IPAddress[index] = ParseDottedQuad(name, text);
        }
    }
    const EndpointTable table = BuildAddressTable(settings);
    for (std::size_t device = 0; device < table.size(); ++device) {
        // A device that no endpoint serves is printed as \"none\" instead of having kNoEndpoint
        // formatted as an address.
        out << device << ' '
            << (table[device] == kNoEndpoint ? QStringLiteral("none") : InetNtoa(table[device]))
            << '\n';
    }
    return 0;
}

// Joins all words before pairing digits, so \"FF 01\", \"FF01\" and \"F F0 1\" give the same two
// bytes. Spaces inside a quoted argument are dropped as well. Input without any digits is an
// error, not an empty result.
std::vector<std::uint8_t> ParseHexBytes(const QStringList& words) {
    QString digits;
    for (const QChar c : words.join(QString())) {
        if (!c.isSpace()) {
            digits += c;
        }
    }
    if (digits.isEmpty()) {
        throw UsageError(QStringLiteral("missing HEX bytes"));
    }
    // Gives 0 to 15 for a hex digit of either case and -1 for any other character, which cannot be
    // confused with a digit's value.
    const auto hex_value = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int high = hex_value(digits[i]);
        // With an odd number of digits the last one has no partner; -1 makes it fail like a bad
        // character, so \"FF0\" is refused with \"0\" quoted.
        const int low = i + 1 < digits.size() ? hex_value(digits[i + 1]) : -1;
        if (high < 0 || low < 0) {
            throw UsageError(QStringLiteral("\"%1\" is not a hex byte").arg(digits.mid(i, 2)));
        }
        // For \"A5\" this is 10 * 16 + 5 = 165; two valid digits give at most 255, so the cast
        // loses nothing.
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// Scans the given bytes and reports what was found. Skipped or trailing bytes do not change the
// exit code, which is 0 once the arguments themselves are valid.
int RunDecode(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const SplitArguments split = SplitCommandLine(arguments, kFormatOptionNames);
    FrameFormat given;
    // Without --protocol both kinds are found, however they are mixed.
    bool one_protocol = false;
    for (const auto& [name, value] : split.options) {
        ApplyFormatOption(given, name, value);
        // Relies on --protocol being the first entry of kFormatOptionNames; reordering that list
        // would make another option restrict the scan. The flag stays set once seen, whatever
        // options follow.
        one_protocol = one_protocol || name == kFormatOptionNames[0];
    }
    const std::vector<std::uint8_t> bytes = ParseHexBytes(split.words);
    const FrameScan scan =
        ScanFrames(bytes, one_protocol ? Protocols::Only(given.protocol) : Protocols::Both());
    // A start byte whose frame does not hold is shown with what is wrong with it; the frames
    // after it are found all the same.
    for (const ScannedFrame& scanned : scan.found) {
        // The Pelco-P base only affects how the address is reported; the scan above does not
        // receive it.
        out << FrameReport(scanned.frame, given.pelco_p_address_base) << '\n';
    }
    // The byte counts go to the error stream, so the output stream carries only the frame reports.
    if (scan.skipped_bytes > 0) {
        err << scan.skipped_bytes << " byte(s) outside any good frame skipped\n";
    }
    if (scan.trailing_bytes > 0) {
        err << scan.trailing_bytes << " trailing byte(s) do not make a whole frame\n";
    }
    return 0;
}

// Every subcommand: its name, its lines of the usage, and what runs it.
struct Subcommand {
    const char* name;
    const char* usage;
    // Receives the arguments without the subcommand's name and returns the process exit code. It
    // may throw UsageError for bad arguments. Being a plain function pointer, it accepts only
    // lambdas without captures.
    int (*run)(const QStringList& arguments, QTextStream& out, QTextStream& err);
};

// The order here is the order in the usage text. Entries whose function has the full signature are
// listed directly; frame and routes go through a lambda because they take no error stream.
const Subcommand kSubcommands[] = {
    {"frame",
     "  talvero-cli frame [--address N] [--speed S] [--preset P] [--aux A]\n"
     "                    [--protocol d|p|visca|visca-ip] [--pelco-p-base B] COMMAND\n"
     "      Print each frame COMMAND sends, one per line, as hex bytes.\n"
     "      Defaults: address 1, speed 49, preset 1, aux 1, Pelco-D; Pelco-P sends\n"
     "      camera N as wire address N-1+B, B 0 by default.\n"
     "      Ranges: address 0..255, speed 1..100, preset 1..255, aux 1..255, B 0..255.\n",
     [](const QStringList& arguments, QTextStream& out, QTextStream&) {
         return RunFrame(arguments, out);
     }},
    {"routes",
     "  talvero-cli routes [--list K=TEXT]... [--ip K=A.B.C.D]...\n"
     "      Print the endpoint of every device address 0..64 (K = endpoint 1..8);\n"
     "      lists and addresses not given take the defaults.\n",
     [](const QStringList& arguments, QTextStream& out, QTextStream&) {
         return RunRoutes(arguments, out);
     }},
    {"decode",
     "  talvero-cli decode [--protocol d|p|visca|visca-ip] [--pelco-p-base B] HEX...\n"
     "      Find the frames in the bytes (Pelco-D and Pelco-P, mixed, unless\n"
     "      --protocol names one) and print each in plain words, and each start\n"
     "      byte whose frame does not check with what is wrong with it.\n",
     &RunDecode},
    {"send",
     "  talvero-cli send (--udp HOST:PORT | --serial DEVICE [--baud B])\n"
     "                   [--address N] [--speed S] [--preset P] [--aux A]\n"
     "                   [--protocol d|p|visca|visca-ip] [--pelco-p-base B]\n"
     "                   [--verbose] COMMAND\n"
     "      Send COMMAND's frames over the link as the keypad does; exit 1 on a link\n"
     "      error. The serial rate defaults to 2400 bit/s. --verbose: each frame\n"
     "      on stderr as the wire log writes it (time, direction, link, bytes).\n"
     "  talvero-cli send --onvif URL [--user U --password P] [--profile T]\n"
     "                   [--pin SHA256:HEX] [--speed S] [--preset P] [--aux A]\n"
     "                   [--hold SECONDS] [--timeout SECONDS] [--verbose] COMMAND\n"
     "      Send COMMAND (or home) to an ONVIF camera; a motion runs for the\n"
     "      camera's Timeout (1 s), or with --hold is renewed for SECONDS and\n"
     "      stopped. Exit 1 when the camera did not do it, with its reason.\n",
     [](const QStringList& arguments, QTextStream& out, QTextStream& err) {
         // The same subcommand serves two kinds of link, and the arguments decide which one before
         // either function parses them, since each accepts its own options.
         return NamesOnvif(arguments) ? RunOnvifSend(arguments, out, err)
                                      : RunSend(arguments, out, err);
     }},
    {"monitor",
     "  talvero-cli monitor (--udp-listen [ADDR:]PORT | --serial DEVICE [--baud B])\n"
     "                      [--count N] [--timeout SECONDS]\n"
     "                      [--protocol d|p|visca|visca-ip] [--pelco-p-base B]\n"
     "                      [--verbose] [--reconnect]\n"
     "      Print each frame received, decoded, until N frames or the time-out;\n"
     "      UDP on PORT of ADDR, or of every local address. Exit 1 on a link\n"
     "      error, when the serial device goes away (with --reconnect: wait for\n"
     "      it, reopen it and go on), or when the time ran out before N frames.\n"
     "      --verbose: the wire log's lines on stderr too.\n",
     &RunMonitor},
    {"query",
     "  talvero-cli query (--udp HOST:PORT | --serial DEVICE [--baud B]) --address N\n"
     "                    [--protocol d|p|visca|visca-ip] [--pelco-p-base B]\n"
     "                    [--timeout SECONDS]\n"
     "      Ask camera N where it points, one query at a time, and print\n"
     "      \"pan P tilt T zoom Z\" (degrees, zoom in % of its range). Exit 1 on a\n"
     "      link error or when it did not answer within the time-out (2 s unless\n"
     "      given; fractions allowed).\n"
     "  talvero-cli query --onvif URL [--user U --password P] [--profile T]\n"
     "                    [--pin SHA256:HEX] [--timeout SECONDS]\n"
     "      Ask an ONVIF camera where it points: degrees where its spaces say\n"
     "      their range, else % of the range.\n",
     [](const QStringList& arguments, QTextStream& out, QTextStream& err) {
         // Chosen in the same way as for send.
         return NamesOnvif(arguments) ? RunOnvifQuery(arguments, out, err)
                                      : RunQuery(arguments, out, err);
     }},
    {"discover",
     "  talvero-cli discover [--timeout SECONDS]\n"
     "      Look for ONVIF cameras with WS-Discovery on every interface (3 s\n"
     "      unless given) and print each: its addresses, name and hardware.\n",
     &RunDiscover},
    {"desk", kDeskUsage, &RunDesk},
};

// Builds the text from the table, so a new subcommand appears in the help by itself. The command
// names come from FrameCommandNames and are not repeated here by hand.
QString Usage() {
    QString usage = QStringLiteral("Usage:\n");
    for (const Subcommand& subcommand : kSubcommands) {
        usage += QString::fromUtf8(subcommand.usage);
    }
    usage += QStringLiteral("  talvero-cli --help\n\nCOMMAND is one of:\n  %1\n")
                 .arg(FrameCommandNames().join(QStringLiteral(", ")));
    return usage;
}

}  // namespace

int RunCli(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // Looked for among all arguments and before anything is parsed, so \"frame --help\" prints the
    // usage with exit code 0 even though COMMAND is missing.
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        out << Usage();
        return 0;
    }
    try {
        // Thrown inside the try block so that an empty command line ends in the same message and
        // exit code as any other bad argument.
        if (arguments.isEmpty()) {
            throw UsageError(QStringLiteral("missing command"));
        }
        const QString& command = arguments.first();
        for (const Subcommand& subcommand : kSubcommands) {
            if (command == QLatin1String(subcommand.name)) {
                // The first match returns, so the error below is reached only when no name fits.
                // The comparison is exact, with no abbreviations and no change of case.
                return subcommand.run(arguments.mid(1), out, err);
            }
        }
        throw UsageError(QStringLiteral("unknown command \"%1\"").arg(command));
    } catch (const UsageError& error) {
        // Only UsageError ends up here; a failure a subcommand reports through its return value,
        // such as a link error with 1, passes through without the usage text.
        err << "talvero-cli: " << error.what() << '\n' << Usage();
        return 2;
    }
}
