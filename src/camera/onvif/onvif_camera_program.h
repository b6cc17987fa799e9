#pragma once

#include "onvif/onvif_camera_options.h"

// Runs talvero-camera --protocol onvif in the application already made: the camera, its HTTP
// services and WS-Discovery, with the JSON state report (headless) or the camera's window.
// Returns the exit code.
int RunOnvifCamera(const OnvifCameraOptions& options);
