#include "config/settings.h"

#include "config/settings_defaults.h"

std::int32_t BaudIndexOf(std::int32_t baud_rate) {
    for (std::size_t i = 0; i < kBaudRates.size(); ++i) {
        if (kBaudRates[i] == baud_rate) {
            return static_cast<std::int32_t>(i);
        }
    }
    return 0;
}

void DeriveWorkingCopies(Settings& settings) {
    settings.DialogIPPort = settings.IPPort;
    settings.HostIPMask = SwapAddressBytes(settings.IPMask);
    for (int i = 0; i < kEndpointCount; ++i) {
        settings.HostIPAddress[i] = SwapAddressBytes(settings.IPAddress[i]);
    }
    settings.BaudIndex = BaudIndexOf(settings.BaudRate);
}

Settings DefaultSettings() {
    Settings settings;
    settings.IPMask = InetAddr(kDefaultIPMask);
    settings.IPPort = kDefaultIPPort;
    for (int i = 0; i < kEndpointCount; ++i) {
        settings.IPAddress[i] = InetAddr(kDefaultIPAddress[i]);
        settings.StringNum[i] = kDefaultStringNum[i];
    }
    settings.BaudRate = kDefaultBaudRate;
    settings.Protocol = kDefaultProtocol;
    settings.ComPort = kDefaultComPort;
    settings.FlagCom = kDefaultFlagCom;
    settings.FlagLan = kDefaultFlagLan;
    settings.Hue = kDefaultHue;
    settings.Left = kDefaultLeft;
    settings.Top = kDefaultTop;
    DeriveWorkingCopies(settings);
    return settings;
}
