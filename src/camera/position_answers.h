#pragma once

#include <functional>
#include <vector>

#include <QByteArray>

#include "camera_model.h"
#include "protocol/wire_frame.h"

// What a camera says when asked where it points, as real cameras do: a Pelco dome answers each of
// its pan, tilt and zoom queries with a frame of its own; a VISCA camera answers its pan-tilt and
// zoom position inquiries (behind the header, with the inquiry's number, over IP). camera_at gives
// the camera at a camera number, or nothing where there is none; a query for no camera gets
// nothing, and so does every frame that is no query.
std::vector<QByteArray> PositionAnswersTo(
    const WireFrame& heard, int pelco_p_address_base,
    const std::function<const CameraModel*(int camera)>& camera_at);
