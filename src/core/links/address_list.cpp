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

std::optional<QString> AddressListProblem(const QString& list) {
    // A run of digits as one number: more than two digits, or above 64, is not read as written.
    const auto number_problem = [&list](qsizetype& i) -> std::optional<QString> {
        const qsizetype start = i;
        while (i < list.size() && IsDigit(list[i])) {
            ++i;
        }
        const QString digits = list.mid(start, i - start);
        if (digits.size() <= 2 && digits.toInt() <= kHighestDeviceAddress) {
            return std::nullopt;
        }
        QString significant = digits;
        while (significant.size() > 1 && significant.front() == u'0') {
            significant.remove(0, 1);
        }
        if (significant.size() <= 2 && significant.toInt() <= kHighestDeviceAddress) {
            return QStringLiteral("\"%1\" has more than two digits").arg(digits);
        }
        return QStringLiteral("\"%1\" is past %2").arg(digits).arg(kHighestDeviceAddress);
    };
    // Where the item being read started, and whether it is a number a "-" may follow.
    qsizetype item_start = 0;
    bool range_may_start = false;
    qsizetype i = 0;
    while (i < list.size()) {
        if (i >= kListScanLength) {
            // Commas there change nothing; anything else would go unread.
            if (list.mid(i).count(QLatin1Char(',')) == list.size() - i) {
                break;
            }
            return QStringLiteral("only the first %1 characters are read").arg(kListScanLength);
        }
        const QChar c = list[i];
        if (IsDigit(c)) {
            item_start = i;
            if (std::optional<QString> problem = number_problem(i)) {
                return problem;
            }
            range_may_start = true;
        } else if (c == u',') {
            range_may_start = false;
            ++i;
        } else if (c == u'-') {
            if (!range_may_start) {
                return QStringLiteral("a range has no first number: \"%1\"")
                    .arg(list.mid(i).section(QLatin1Char(','), 0, 0));
            }
            const int first = list.mid(item_start, i - item_start).toInt();
            ++i;
            if (i >= list.size() || !IsDigit(list[i])) {
                return QStringLiteral("a range has no last number: \"%1\"")
                    .arg(list.mid(item_start, i - item_start));
            }
            const qsizetype last_start = i;
            if (number_problem(i)) {
                return QStringLiteral("the range \"%1\" runs past %2")
                    .arg(list.mid(item_start, i - item_start))
                    .arg(kHighestDeviceAddress);
            }
            if (list.mid(last_start, i - last_start).toInt() < first) {
                return QStringLiteral("the range \"%1\" runs backwards")
                    .arg(list.mid(item_start, i - item_start));
            }
            range_may_start = false;
        } else {
            return QStringLiteral("\"%1\" is not a digit, \",\" or \"-\"").arg(c);
        }
    }
    return std::nullopt;
}

EndpointTable BuildAddressTable(const Settings& settings) {
    EndpointTable table;
    table.fill(kNoEndpoint);
    for (int i = 0; i < kEndpointCount; ++i) {
        ApplyAddressList(settings.StringNum[i], settings.IPAddress[i], table);
    }
    return table;
}
