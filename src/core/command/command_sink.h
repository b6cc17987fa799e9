#pragma once

#include "command/camera_command.h"

// Where camera commands go: the owner of the links, which routes each to its camera in the
// camera's protocol.
class CommandSink {
public:
    virtual ~CommandSink() = default;
    virtual void SendTo(int camera, const CameraCommand& command) = 0;
};
