#pragma once

#include <array>
#include <cstdint>

// What a first start stores. The addresses are texts because that is how they are stored.
inline constexpr const char* kDefaultIPMask = "255.255.255.0";
inline constexpr std::int32_t kDefaultIPPort = 6000;
inline constexpr std::array<const char*, 8> kDefaultIPAddress{
    "192.168.0.93", "192.168.0.94", "192.168.0.95", "192.168.0.96",
    "192.168.0.97", "192.168.0.98", "192.168.0.99", "192.168.0.100"};
inline constexpr std::array<const char*, 8> kDefaultStringNum{"1-64", "", "", "", "", "", "", ""};
inline constexpr std::int32_t kDefaultBaudRate = 2400;
inline constexpr std::int32_t kDefaultProtocol = 0;
inline constexpr std::int32_t kDefaultComPort = 1;
inline constexpr std::int32_t kDefaultFlagCom = 0;
inline constexpr std::int32_t kDefaultFlagLan = 1;
inline constexpr std::int32_t kDefaultHue = 220;
inline constexpr std::int32_t kDefaultLeft = 1;
inline constexpr std::int32_t kDefaultTop = 1;
