#include "links/address_list.h"

namespace {

// An item starting at or after this character is not read; one that starts before it is read
// to its end.
constexpr qsizetype kListScanLength = 32;

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads a number of one or two digits starting at i, which holds a digit.
int ReadNumber(const QString& list, qsizetype& i) {
    int number = list[i++].unicode() - u'0';
    if (i < list.size() && IsDigit(list[i])) {
        number = number * 10 + (list[i++].unicode() - u'0');
    }
    return number;
}

}  // namespace

NetworkAddress FallbackEndpoint() {
    return InetAddr(QStringLiteral("192.168.0.93"));
}

void ApplyAddressList(const QString& list, NetworkAddress endpoint, EndpointTable& table) {
    int range_start = 0;
    qsizetype i = 0;
    while (i < list.size() && i < kListScanLength) {
        const QChar c = list[i];
        if (IsDigit(c)) {
            const int number = ReadNumber(list, i);
            if (number > kHighestDeviceAddress) {
                return;
            }
            table[static_cast<std::size_t>(number)] = endpoint;
            range_start = number;
        } else if (c == u',') {
            range_start = 0;
            ++i;
        } else if (c == u'-') {
            ++i;
            if (i >= list.size() || !IsDigit(list[i])) {
                return;
            }
            const int range_end = ReadNumber(list, i);
            if (range_end > kHighestDeviceAddress) {
                return;
            }
            for (int device = range_start; device <= range_end; ++device) {
                table[static_cast<std::size_t>(device)] = endpoint;
            }
            range_start = 0;
        } else {
            return;
        }
    }
}

EndpointTable BuildAddressTable(const Settings& settings) {
    EndpointTable table;
    table.fill(FallbackEndpoint());
    for (int i = 0; i < kEndpointCount; ++i) {
        ApplyAddressList(settings.StringNum[i], settings.IPAddress[i], table);
    }
    return table;
}
