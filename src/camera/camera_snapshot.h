#pragma once

#include <QByteArray>
#include <QSize>

class CameraModel;

// The size of a camera's snapshot, as a PTZ camera's snapshot address serves a small picture.
inline constexpr QSize kSnapshotSize{640, 360};

// A JPEG of what the camera sees now, drawn as its window draws its view (without the tally
// lamp, which is no part of the picture): the same pose gives the same bytes.
QByteArray CameraSnapshot(const CameraModel& camera, int address);
