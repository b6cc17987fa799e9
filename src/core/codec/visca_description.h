#pragma once

#include <cstdint>
#include <span>

#include <QString>

// A VISCA message in plain words for the traffic monitor, the wire log and the tool, worded like
// the Pelco frames ("camera 1: pan-tilt right 0x0C up 0x0A", "camera 1: memory recall 2",
// "camera 1: ACK socket 1", "camera 2: error socket 1: not executable"). Commands and inquiries
// are named by the camera they go to, replies by the camera they come from; speeds and memory
// numbers are the bytes on the wire. Messages it does not know are shown as raw bytes.
namespace visca {

QString DescribeMessage(std::span<const std::uint8_t> message);

// A VISCA-over-IP datagram: its payload type and sequence number, then its message in the words
// above or its control message ("command #5: camera 1: pan-tilt stop", "control #0: sequence
// reset", "control reply #0: sequence reset ACK", "control #7: error: sequence number").
QString DescribeDatagram(std::span<const std::uint8_t> datagram);

}  // namespace visca
