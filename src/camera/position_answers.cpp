#include "position_answers.h"

#include <algorithm>

#include "codec/codec_table.h"
#include "codec/pelco_position.h"
#include "codec/visca_inquiries.h"
#include "codec/visca_ip_header.h"
#include "pelco/pelco_p.h"

namespace {

QByteArray Bytes(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// The model's tilt counts down from the horizon; the answers count up.
double DegreesUp(const CameraPose& pose) {
    return -pose.tilt;
}

double ZoomShare(const CameraPose& pose) {
    return (pose.zoom - CameraModel::kLowestZoom) /
           (CameraModel::kHighestZoom - CameraModel::kLowestZoom);
}

std::uint16_t PelcoValue(pelco_position::Axis axis, const CameraPose& pose) {
    switch (axis) {
        case pelco_position::Axis::Pan:
            return pelco_position::PanValue(pose.pan);
        case pelco_position::Axis::Tilt:
            return pelco_position::TiltValue(DegreesUp(pose));
        case pelco_position::Axis::Zoom:
            return pelco_position::ZoomValue(ZoomShare(pose));
    }
    return 0;
}

std::vector<QByteArray> PelcoAnswers(const WireFrame& heard, int pelco_p_address_base,
                                     const std::function<const CameraModel*(int)>& camera_at) {
    const bool pelco_p = heard.GetProtocol() == Protocol::PelcoP;
    std::optional<CommandFrame> layout = pelco_p::ToPelcoDLayout(heard);
    if (!pelco_p) {
        layout.emplace();
        std::copy(heard.begin(), heard.end(), layout->begin());
    }
    const std::optional<pelco_position::Axis> axis =
        layout ? pelco_position::QueryIn(*layout) : std::nullopt;
    if (!axis) {
        return {};
    }
    const Codec& codec = CodecFor(heard.GetProtocol());
    const CameraModel* camera = camera_at(codec.CameraNumber((*layout)[1], pelco_p_address_base));
    if (camera == nullptr) {
        return {};
    }
    const CommandFrame answer =
        pelco_position::AnswerFrame((*layout)[1], *axis, PelcoValue(*axis, camera->Pose()));
    const WireFrame wire = pelco_p ? pelco_p::FromPelcoDLayout(answer) : WireFrame(answer);
    return {Bytes(wire.Bytes())};
}

std::optional<visca::Message> ViscaAnswer(std::span<const std::uint8_t> message,
                                          const std::function<const CameraModel*(int)>& camera_at) {
    const std::optional<visca::DecodedInquiry> inquiry = visca::InquiryOf(message);
    const CameraModel* camera = inquiry ? camera_at(inquiry->address) : nullptr;
    if (camera == nullptr) {
        return std::nullopt;
    }
    const CameraPose& pose = camera->Pose();
    if (inquiry->inquiry == visca::Inquiry::PanTiltPosition) {
        return visca::PanTiltPositionAnswer(
            visca::PanTiltStepsOf(inquiry->address, pose.pan, DegreesUp(pose)));
    }
    return visca::ZoomPositionAnswer(visca::ZoomStepsOf(inquiry->address, ZoomShare(pose)));
}

}  // namespace

std::vector<QByteArray> PositionAnswersTo(
    const WireFrame& heard, int pelco_p_address_base,
    const std::function<const CameraModel*(int camera)>& camera_at) {
    switch (heard.GetProtocol()) {
        case Protocol::PelcoD:
        case Protocol::PelcoP:
            return PelcoAnswers(heard, pelco_p_address_base, camera_at);
        case Protocol::Visca: {
            const std::optional<visca::Message> answer = ViscaAnswer(heard.Bytes(), camera_at);
            return answer ? std::vector<QByteArray>{Bytes(*answer)} : std::vector<QByteArray>{};
        }
        case Protocol::ViscaOverIp: {
            // The camera behind an address is camera 1 of its own.
            const std::optional<visca::Datagram> datagram = visca::Unwrap(heard.Bytes());
            if (!datagram || datagram->type != visca::PayloadType::Inquiry) {
                return {};
            }
            const std::optional<visca::Message> answer = ViscaAnswer(datagram->payload, camera_at);
            const auto wrapped =
                answer ? visca::Wrap(visca::PayloadType::Reply, datagram->sequence, *answer)
                       : std::nullopt;
            return wrapped ? std::vector<QByteArray>{Bytes(*wrapped)} : std::vector<QByteArray>{};
        }
        case Protocol::Onvif:
            break;  // the ONVIF camera answers over HTTP, not on this line
    }
    return {};
}
