// Fuzzes what reads the remote control's input: any bytes, as a WebSocket message and as the body
// of every route, give either a request whose every value is in range or a refusal with one of
// the statuses a bad request gets; the same bytes read as a connection's HTTP requests (in two
// pieces, split where the first byte says) and as a client's WebSocket frames never give a
// request whose body is over the limit, nor a message over its limit, and a refusal has a known
// status.
#include <cstdint>
#include <cstdlib>

#include "http_request_reader.h"
#include "links/address_list.h"
#include "remote_request.h"
#include "web_socket_frames.h"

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

void ReadAsConnection(const QByteArray& bytes) {
    const qsizetype split =
        bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
    HttpRequestReader reader;
    for (const QByteArray& piece : {bytes.left(split), bytes.mid(split)}) {
        reader.Append(piece);
        for (;;) {
            const HttpRequestReader::State state = reader.Next();
            if (state == HttpRequestReader::State::Failed) {
                const int status = reader.FailureStatus();
                if (status != 400 && status != 413 && status != 431 && status != 501 &&
                    status != 505) {
                    std::abort();
                }
                return;
            }
            if (state == HttpRequestReader::State::NeedMore) {
                break;
            }
            if (reader.Take().body.size() > kMaxRequestBody) {
                std::abort();
            }
        }
    }
    WebSocketReader frames(kMaxRequestBody);
    frames.Append(bytes);
    while (const std::optional<WebSocketEvent> event = frames.Next()) {
        if (event->payload.size() > kMaxRequestBody) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(ParseMessage(text).request);
    ReadAsConnection(text);
    for (const RemoteAction action :
         {RemoteAction::State, RemoteAction::Select, RemoteAction::Move, RemoteAction::Press,
          RemoteAction::Release, RemoteAction::Stop, RemoteAction::Preset, RemoteAction::Aux,
          RemoteAction::Menu, RemoteAction::Speed, RemoteAction::Presets}) {
        Check(ParseRequest(action, text));
    }
    return 0;
}
