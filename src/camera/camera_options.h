#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include "camera_bus.h"
#include "camera_misbehaviour.h"

// What talvero-camera was asked to do.
struct CameraOptions {
    enum class Line { Pty, Serial, Udp, Tcp };
    Line line = Line::Pty;
    QString path;  // the pty's link, or the serial device
    int baud_rate = 2400;
    QHostAddress udp_address = QHostAddress(QHostAddress::AnyIPv4);
    quint16 udp_port = 0;
    QHostAddress tcp_address = QHostAddress(QHostAddress::AnyIPv4);
    quint16 tcp_port = 0;
    QString addresses = QStringLiteral("1-8");
    CameraProtocol protocol;
    bool headless = false;
    bool mute = false;
    CameraMisbehaviour misbehaviour;
    int report_ms = 500;
};

// Reads the arguments (without the program's name); throws UsageError on a bad one.
CameraOptions ParseCameraOptions(const QStringList& arguments);

QString CameraUsage();
