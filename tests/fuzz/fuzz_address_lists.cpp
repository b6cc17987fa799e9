// Fuzzes the device-address list scan through the endpoint table: any eight texts must give a
// table whose every entry is the fallback or one of the eight endpoints.
#include <cstdint>
#include <cstdlib>

#include <QStringList>

#include "links/address_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lists = text.split(QLatin1Char('\n'));
    Settings settings = DefaultSettings();
    for (int i = 0; i < kEndpointCount; ++i) {
        settings.StringNum[i] = lists.value(i);
        settings.IPAddress[i] = 0x0A000001u + static_cast<std::uint32_t>(i);
    }
    const EndpointTable table = BuildAddressTable(settings);
    for (const NetworkAddress entry : table) {
        const bool fallback = entry == kNoEndpoint;
        const bool endpoint = entry >= 0x0A000001u && entry <= 0x0A000008u;
        if (!fallback && !endpoint) {
            std::abort();
        }
    }
    return 0;
}
