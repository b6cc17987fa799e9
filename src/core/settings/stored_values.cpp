/*
 * Builds one table that describes how each stored value maps to a field of the Settings record:
 * name, default, missing marker, and a pair of functions that read and set the field. The
 * templates stamp out those functions per array index or per member, so code walking the table
 * needs no case per value. BuildTable joins the rows in store order, and StoredValues builds the
 * table on first use and hands out that same one afterwards.
 */
#include "settings/stored_values.h"

#include <utility>

namespace {

// The index is a template argument, not a parameter, so each instance is a plain function whose
// address fits StoredValue::text.
template <std::size_t I>
QString EndpointText(const Settings& s) {
    return InetNtoa(s.IPAddress[I]);
}
template <std::size_t I>
void SetEndpointText(Settings& s, const QString& text) {
    s.IPAddress[I] = InetAddr(text);
}
template <std::size_t I>
QString ListText(const Settings& s) {
    return s.StringNum[I];
}
template <std::size_t I>
void SetListText(Settings& s, const QString& text) {
    s.StringNum[I] = text;
}

template <std::size_t I>
constexpr StoredValue Endpoint(const char* name, const char* default_address) {
    // Positional: the order must follow the members of StoredValue. The number pair stays null, so
    // kind has to be checked before either pair is called.
    return {name,   StoredKind::Address, default_address,     0,
            0,      &EndpointText<I>,    &SetEndpointText<I>, nullptr,
            nullptr};
}

template <std::size_t I>
constexpr StoredValue List(const char* name, const char* default_list) {
    return {name,         StoredKind::List, default_list, 0,      0,
            &ListText<I>, &SetListText<I>,  nullptr,      nullptr};
}

// Field is a template argument so that the lambdas capture nothing and convert to function
// pointers. It takes only std::int32_t members, which is why Hue, narrowed to a byte, has its row
// written out by hand.
template <std::int32_t Settings::*Field>
constexpr StoredValue Number(const char* name, std::int32_t default_number,
                             std::int32_t missing_number,
                             std::int32_t lowest = std::numeric_limits<std::int32_t>::min(),
                             std::int32_t highest = std::numeric_limits<std::int32_t>::max()) {
    return {name,
            StoredKind::Number,
            nullptr,
            default_number,
            missing_number,
            nullptr,
            nullptr,
            [](const Settings& s) { return s.*Field; },
            [](Settings& s, std::int32_t n) { s.*Field = n; },
            false,
            lowest,
            highest};
}

// Markers that read as "missing": zero for values that are never zero, and 65535 for the others.
constexpr std::int32_t kMissingZero = 0;
// Protocol and FlagCom default to 0, so zero cannot be their marker; IPPort needs zero, as 65535
// is a valid port.
constexpr std::int32_t kMissingAllOnes16 = 65535;

template <std::size_t... I>
constexpr std::array<StoredValue, sizeof...(I)> Endpoints(std::index_sequence<I...>) {
    constexpr const char* kNames[] = {"IPAddress",  "IPAddress2", "IPAddress3", "IPAddress4",
                                      "IPAddress5", "IPAddress6", "IPAddress7", "IPAddress8"};
    constexpr const char* kDefaults[] = {"192.168.0.93", "192.168.0.94", "192.168.0.95",
                                         "192.168.0.96", "192.168.0.97", "192.168.0.98",
                                         "192.168.0.99", "192.168.0.100"};
    return {Endpoint<I>(kNames[I], kDefaults[I])...};
}

// An empty default is a real value here, distinct from the marker kMissingList, so a list stored
// empty does not read as missing.
template <std::size_t... I>
constexpr std::array<StoredValue, sizeof...(I)> Lists(std::index_sequence<I...>) {
    constexpr const char* kNames[] = {"StringNum",  "StringNum2", "StringNum3", "StringNum4",
                                      "StringNum5", "StringNum6", "StringNum7", "StringNum8"};
    // The first endpoint serves every camera until the operator says otherwise.
    constexpr const char* kDefaults[] = {"1-64", "", "", "", "", "", "", ""};
    return {List<I>(kNames[I], kDefaults[I])...};
}

std::vector<StoredValue> BuildTable() {
    std::vector<StoredValue> table;
    const auto add = [&](const StoredValue& value) { table.push_back(value); };
    add({"IPMask", StoredKind::Address, "255.255.255.0", 0, 0,
         [](const Settings& s) { return InetNtoa(s.IPMask); },
         [](Settings& s, const QString& text) { s.IPMask = InetAddr(text); }, nullptr, nullptr});
    // A UDP port is 1 to 65535: any other number would fail every send, press after press.
    add(Number<&Settings::IPPort>("IPPort", 6000, kMissingZero, 1, 65535));
    for (const StoredValue& value : Endpoints(std::make_index_sequence<kEndpointCount>())) {
        add(value);
    }
    for (const StoredValue& value : Lists(std::make_index_sequence<kEndpointCount>())) {
        add(value);
    }
    add(Number<&Settings::BaudRate>("BaudRate", 2400, kMissingZero));
    add(Number<&Settings::Protocol>("Protocol", 0, kMissingAllOnes16));
    // Port 1 is the first; the configuration refuses to save anything below it.
    add(Number<&Settings::ComPort>("ComPort", 1, kMissingZero, 1));
    add(Number<&Settings::FlagCom>("FlagCom", 0, kMissingAllOnes16));
    add(Number<&Settings::FlagLan>("FlagLan", 1, kMissingAllOnes16));
    // The whole stored number is compared with the marker; the opacity is its low byte.
    add({kHueName, StoredKind::Number, nullptr, 220, kMissingAllOnes16, nullptr, nullptr,
         [](const Settings& s) { return std::int32_t{s.Hue}; },
         [](Settings& s, std::int32_t n) { s.Hue = static_cast<std::uint8_t>(n & 0xFF); }, true});
    // Taken by value because Number always sets window_value to false and it is changed here. No
    // range is given, so zero and negative coordinates are accepted.
    for (StoredValue position : {Number<&Settings::Left>(kLeftName, 1, kMissingAllOnes16),
                                 Number<&Settings::Top>(kTopName, 1, kMissingAllOnes16)}) {
        position.window_value = true;
        add(position);
    }
    return table;
}

}  // namespace

QString StoredValue::DefaultText() const {
    return kind == StoredKind::Number ? QString::number(default_number)
                                      : QString::fromLatin1(default_text);
}

// Only the pair matching kind is set; calling the other would go through a null pointer.
QString StoredValue::TextOf(const Settings& settings) const {
    return kind == StoredKind::Number ? QString::number(number(settings)) : text(settings);
}

// The table is const and lives until the program ends, so callers may keep references to its rows.
const std::vector<StoredValue>& StoredValues() {
    static const std::vector<StoredValue> table = BuildTable();
    return table;
}
