#include "camera_bus.h"

#include <utility>

#include "links/address_list.h"
#include "protocol/frame_description.h"

CameraBus::CameraBus(const std::vector<int>& addresses, std::function<double()> now)
    : m_now(std::move(now)), m_last_tick(m_now()) {
    for (int address : addresses) {
        m_cameras.try_emplace(address);
    }
}

void CameraBus::Receive(std::span<const std::uint8_t> bytes) {
    AssembleSerialBytes(m_buffer, bytes, this);
}

void CameraBus::ReceiveDatagram(std::span<const std::uint8_t> datagram) {
    for (const CommandFrame& frame : ScanFrames(datagram).frames) {
        Take(frame);
    }
}

void CameraBus::SerialFramesArrived() {
    while (const std::optional<CommandFrame> frame = TakeSynchronisedFrame(m_buffer)) {
        Take(*frame);
    }
}

void CameraBus::Take(const CommandFrame& frame) {
    if (FrameChecksum(frame) != frame[6]) {
        ++m_bad_checksums;
        emit FrameRejected(frame);
        return;
    }
    const auto camera = m_cameras.find(frame[1]);
    if (camera == m_cameras.end()) {
        return;
    }
    Tick();
    camera->second.Apply(frame);
    emit FrameApplied(frame[1], frame);
}

void CameraBus::Tick() {
    const double now = m_now();
    const double elapsed = now - m_last_tick;
    m_last_tick = now;
    for (auto& [address, camera] : m_cameras) {
        camera.Advance(elapsed);
    }
}

std::vector<int> CameraBus::Addresses() const {
    std::vector<int> addresses;
    for (const auto& [address, camera] : m_cameras) {
        addresses.push_back(address);
    }
    return addresses;
}

const CameraModel* CameraBus::Camera(int address) const {
    const auto camera = m_cameras.find(address);
    return camera == m_cameras.end() ? nullptr : &camera->second;
}

std::vector<int> AddressesInList(const QString& list) {
    // The list marks its addresses in an endpoint table; 1 stands for "named".
    EndpointTable table{};
    ApplyAddressList(list, 1, table);
    std::vector<int> addresses;
    for (std::size_t address = 1; address < table.size(); ++address) {
        if (table[address] == 1) {
            addresses.push_back(static_cast<int>(address));
        }
    }
    return addresses;
}
