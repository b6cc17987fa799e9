#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <QString>

#include "links/endpoint.h"
#include "links/transport_kind.h"
#include "protocol/wire_frame.h"

// How one camera is reached when it is not reached the way the links' settings reach every
// camera: a Pelco-D dome on the serial line beside VISCA cameras on the LAN, say. Kept in the
// store's "Cameras" group, one value per camera number, as text the operator can read and type:
//
//   visca-ip udp 10.0.0.12:52381     VISCA over IP (its camera is always address 1)
//   visca udp 10.0.0.13:1259         VISCA without the IP header, in datagrams
//   visca serial address 3           the third camera of a VISCA chain on the serial line
//   visca tcp 10.0.0.14:5678         VISCA without the IP header, on a TCP connection
//   pelco-d udp 10.0.0.5:6000 address 9
//   visca-ip udp 10.0.0.12:52381 name "Pulpit left" poll off
//   visca tcp cam14.local:5678 presets N tilt-top 0x18
//   visca-ip udp 10.0.0.12:52381 tally 3 snapshot http://10.0.0.12/snapshot.jpg preset-speed 12
//   onvif http://10.0.0.20 user operator name "Lobby dome"
//   onvif https://cam21.local:8443/onvif/device_service user ptz profile Profile_2 pin SHA256:AB:…
//
// After the way, in any order and each at most once: "address N" (the camera's address as it is
// set on the camera itself, on its switches or in its menu), "name NAME" (in double quotes when
// it has spaces; unquoted, it runs up to the next of these words), "poll on|off", and for VISCA
// "presets N-1|N" (which memory preset N is kept in: Sony's cameras count memories from 0,
// PTZOptics' from 1) and "tilt-top 0x14|0x17|0x18" (the head's fastest tilt step), "tally N"
// (the display index 0-65534 the switcher's tally names the camera by; the camera number
// without it), "snapshot URL" (an http:// or https:// address that serves the camera's picture
// as a JPEG) and, for VISCA, "preset-speed N" (1-24: how fast a recall turns the head; the
// camera's own speed without it). Pelco has no preset recall speed, so a Pelco row with one is
// not a row.
//
// An ONVIF camera's row names its device service, http[s]://HOST[:PORT][/PATH] (the path is
// /onvif/device_service when left out), and may name "user NAME" (its ONVIF user, for a camera
// that asks for a login, as nearly all do), "profile TOKEN" (a profile by token or name;
// otherwise the first with PTZ) and, for https, "pin SHA256:…" (the certificate it is taken
// with). Its password is never in the row: it is kept in the camera credentials
// (camera_credentials.h).
struct CameraRow {
    CameraRow() = default;
    // A row as its transport gives it, {protocol, transport, endpoint, address}; no name,
    // polled.
    CameraRow(Protocol protocol, TransportKind transport, Endpoint endpoint = {}, int address = 0)
        : protocol(protocol),
          transport(transport),
          endpoint(std::move(endpoint)),
          address(address) {}

    Protocol protocol = Protocol::PelcoD;
    TransportKind transport = TransportKind::Udp;
    Endpoint endpoint;  // Udp and Tcp: a dotted address (or, on TCP, a host name) and a port
    // The camera's address as set on the camera; 0 leaves it to the protocol (the camera
    // number, or 1 for VISCA over IP). The wire carries it as the protocol says (Pelco-P counts
    // from the site's address base).
    int address = 0;
    // VISCA: the memory of preset 1 (0: preset N is memory N-1; 1: memory N).
    int visca_preset_memory_of_1 = 0;
    // VISCA: the head's fastest tilt step.
    int visca_tilt_top = 0x14;
    // The operator's label for the camera ("Pulpit left"); may be empty.
    QString name;
    // Whether the keypad may ask the camera where it points. Off for a camera that should hear
    // nothing but the operator's own commands.
    bool poll = true;
    // The display index tally names the camera by; the camera number when not given.
    std::optional<int> tally;
    // Where the camera serves a picture of its view (JPEG); empty when it serves none.
    QString snapshot;
    // VISCA: the pan-tilt speed of a preset recall, 1-24; 0 leaves the camera's own.
    int preset_speed = 0;
    // ONVIF: the camera's user, the profile the row names (empty: the first with PTZ), and the
    // pin of an https camera's certificate ("SHA256:AB:…"; empty: none).
    QString user;
    QString profile;
    QString pin;

    bool operator==(const CameraRow&) const = default;
};

// The highest camera number a row can be for.
inline constexpr int kHighestRowCamera = 255;
// The longest name a row keeps: enough for a label, short enough for the keypad's lists.
inline constexpr int kLongestCameraName = 32;
// The highest tally index: TSL 5.0's 0xFFFF means every display.
inline constexpr int kHighestTallyIndex = 0xFFFE;
// VISCA's fastest preset recall step.
inline constexpr int kFastestPresetSpeed = 0x18;

// Why a text cannot be a camera's name (too long, a double quote, a control character, space at
// either end); nothing when it can.
std::optional<QString> CameraNameProblem(const QString& name);

// The host a row on the transport may name, as the row keeps it: a dotted IPv4 address, or on
// TCP and HTTP(S), whose connections look names up, a host name; nothing for a text that is
// neither.
std::optional<QString> CameraHost(const QString& text, TransportKind transport);

// The row a text gives; nothing for a text that is not one.
std::optional<CameraRow> ParseCameraRow(const QString& text);
// The row as stored; parsing it gives the row back.
QString CameraRowText(const CameraRow& row);
// An ONVIF row's device service, "http://10.0.0.20" or "https://cam.local:8443/onvif/x", as the
// row writes it.
QString CameraRowUrl(const CameraRow& row);
// The ONVIF device service's URL as a row's endpoint and transport: nothing for a text that is
// not http[s]://HOST[:PORT][/PATH] (no user, query or fragment).
std::optional<CameraRow> OnvifRowOfUrl(const QString& text);
