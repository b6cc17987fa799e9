/*
 * Reads the serial rate and words the refusal of a rate given without a device.
 */
#include "link_options.h"

#include "command_line.h"

int ParseBaudRate(const QString& option, const QString& text) {
    return ParseBoundedInteger(option, text, 50, 4000000);
}

QString BaudWithoutSerial() {
    return QStringLiteral("%1 goes with %2").arg(kBaudOption, kSerialOption);
}
