// Fuzzes the remote control's request parser: any bytes, as a WebSocket message and as the body
// of every route, give either a request whose every value is in range or a refusal with one of
// the statuses a bad request gets.
#include <cstdint>
#include <cstdlib>

#include "links/address_list.h"
#include "remote_request.h"

namespace {

void Check(const ParsedRequest& parsed) {
    if (const auto* error = std::get_if<RequestError>(&parsed)) {
        const bool known = error->status == 400 || error->status == 404 || error->status == 413;
        if (!known || error->message.isEmpty()) {
            std::abort();
        }
        return;
    }
    const RemoteRequest& request = std::get<RemoteRequest>(parsed);
    const bool camera_ok =
        !request.camera || (*request.camera >= 1 && *request.camera <= kHighestDeviceAddress);
    const bool hold_ok = request.hold.count() >= 1 && request.hold <= kLongestHold;
    const bool speed_ok = !request.speed || (*request.speed >= 1 && *request.speed <= 100);
    const int highest = request.action == RemoteAction::Aux ? kHighestAuxNumber : 255;
    const bool number_ok = request.number >= 1 && request.number <= highest;
    if (!camera_ok || !hold_ok || !speed_ok || !number_ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(ParseMessage(text).request);
    for (const RemoteAction action :
         {RemoteAction::State, RemoteAction::Select, RemoteAction::Move, RemoteAction::Press,
          RemoteAction::Release, RemoteAction::Stop, RemoteAction::Preset, RemoteAction::Aux,
          RemoteAction::Menu}) {
        Check(ParseRequest(action, text));
    }
    return 0;
}
