/*
 * Turns the editor's typed text into a checked camera row, and a row back into text for the
 * editor. ReadCameraRowForm() checks field by field and stops at the first problem, so the
 * operator gets one reason at a time and no partly read row. ONVIF rows branch off to
 * ReadOnvifFields(), which takes transport and endpoint from the URL; the others use host, port
 * and wire address. FormOf() goes the other way, and an address of 0 stands for "not typed" in
 * both directions.
 */
#include "cameras/camera_row_form.h"

#include <QHostAddress>

#include "cameras/protocol_choices.h"
#include "onvif/certificate_pin.h"

namespace {

// A VISCA daisy chain numbers its cameras 1 to 7; 8 would be every camera at once.
constexpr int kHighestViscaChainAddress = 7;
constexpr int kHighestWireAddress = 255;
// Unsigned to match toUInt(), which already fails on a negative number.
constexpr uint kHighestPort = 65535;

FormReading Refused(const QString& reason) {
    return {std::nullopt, reason};
}

// The camera's address on a VISCA chain: the one typed, or the camera number by default.
std::optional<QString> ViscaChainProblem(int address, int camera) {
    // With camera 9, a typed address of 3 gives 3 and passes; with nothing typed (0) the camera
    // number 9 counts and is refused.
    const int on_chain = address != 0 ? address : camera;
    if (on_chain >= 1 && on_chain <= kHighestViscaChainAddress) {
        return std::nullopt;
    }
    // The reason names the number the operator has to deal with: the camera's when no address was
    // typed, otherwise the address.
    if (address == 0) {
        return QStringLiteral(
                   "A VISCA chain numbers its cameras 1 to 7: camera %1 needs an address of 1 to 7")
            .arg(camera);
    }
    return QStringLiteral("A VISCA chain numbers its cameras 1 to 7: address %1 is not on it")
        .arg(address);
}

// An ONVIF camera's part of the form: its URL, login, profile and pin.
std::optional<QString> ReadOnvifFields(const CameraRowForm& form, NumberedRow& numbered) {
    // The caller must have set name, protocol and poll already: the write-and-parse comparison at
    // the end covers the whole row.
    CameraRow& row = numbered.row;
    const std::optional<CameraRow> device = OnvifRowOfUrl(form.url.trimmed());
    if (!device) {
        return QStringLiteral(
                   "The address \"%1\" does not read as http://HOST[:PORT][/PATH] or "
                   "https://HOST[:PORT][/PATH]")
            .arg(form.url.trimmed());
    }
    row.transport = device->transport;
    row.endpoint = device->endpoint;
    row.user = form.user.trimmed();
    row.profile = form.profile.trimmed();
    // Not trimmed, unlike the other fields, since a space may be part of a password.
    numbered.password = form.password;
    if (row.user.isEmpty() && !numbered.password.isEmpty()) {
        return QStringLiteral("A password needs the user name it goes with");
    }
    if (!form.pin.trimmed().isEmpty()) {
        const std::optional<CertificatePin> pin = CertificatePin::Parse(form.pin.trimmed());
        if (!pin) {
            return QStringLiteral("The pin must be SHA256: and the certificate's 32 bytes in hex");
        }
        // The transport comes from the URL's scheme, so this check has to follow the reading of
        // the URL.
        if (row.transport != TransportKind::Https) {
            return QStringLiteral("A pin is for an https:// camera's certificate");
        }
        // Stores the text the parsed pin gives back, not the text as typed.
        row.pin = pin->Text();
    }
    // Whatever the row cannot write as it reads (a quote in the user name) is refused here.
    if (ParseCameraRow(CameraRowText(row)) != row) {
        return QStringLiteral(
            "The user name or the profile cannot hold a double quote or a "
            "control character");
    }
    return std::nullopt;
}

}  // namespace

TransportKind TransportOf(int choice, bool on_network) {
    // The choice must be a valid index of ProtocolChoices(); it is used as it comes.
    const ProtocolChoice& picked = ProtocolChoices()[static_cast<std::size_t>(choice)];
    if (picked.transport) {
        return *picked.transport;
    }
    return on_network ? TransportKind::Udp : TransportKind::Serial;
}

FormReading ReadCameraRowForm(const CameraRowForm& form, const std::map<int, CameraRow>& rows,
                              std::optional<int> replacing) {
    NumberedRow numbered;
    CameraRow& row = numbered.row;
    // Reused by each number conversion below, so it has to be tested before the next one
    // overwrites it.
    bool is_number = false;
    numbered.camera = form.camera.trimmed().toInt(&is_number);
    if (!is_number || numbered.camera < 1 || numbered.camera > kHighestRowCamera) {
        return Refused(QStringLiteral("The camera number must be 1 to %1").arg(kHighestRowCamera));
    }
    // An empty `replacing` equals no number, so when adding, any taken number is refused. When
    // editing camera 3, the number 3 passes, a free 5 renumbers the row, and a 5 that has a row is
    // refused.
    if (rows.contains(numbered.camera) && numbered.camera != replacing) {
        return Refused(QStringLiteral("Camera %1 has a row already").arg(numbered.camera));
    }
    row.name = form.name.trimmed();
    if (const std::optional<QString> problem = CameraNameProblem(row.name)) {
        return Refused(QStringLiteral("The name %1").arg(*problem));
    }
    const ProtocolChoice& choice = ProtocolChoices()[static_cast<std::size_t>(form.choice)];
    row.protocol = choice.protocol;
    row.transport = TransportOf(form.choice, form.on_network);
    row.poll = form.poll;
    // ONVIF returns from here, so whatever the host, port and address fields hold is not read for
    // it. The transport set above is replaced by the URL's.
    if (row.protocol == Protocol::Onvif) {
        if (const std::optional<QString> problem = ReadOnvifFields(form, numbered)) {
            return Refused(*problem);
        }
        return {numbered, QString()};
    }
    // A serial row skips this block, so text left in the host and port fields neither fails the
    // check nor gets into the row.
    if (row.transport != TransportKind::Serial) {
        // What counts as a host depends on the transport, which is why the reasons below differ:
        // the one for TCP also allows a host name.
        const std::optional<QString> host = CameraHost(form.host.trimmed(), row.transport);
        if (!host) {
            return Refused(
                row.transport == TransportKind::Tcp
                    ? QStringLiteral("The host \"%1\" does not read as an IPv4 address such as "
                                     "10.0.0.12 or a host name")
                          .arg(form.host.trimmed())
                    : QStringLiteral(
                          "The host \"%1\" does not read as an IPv4 address such as 10.0.0.12")
                          .arg(form.host.trimmed()));
        }
        row.endpoint.host = *host;
        const uint port = form.port.trimmed().toUInt(&is_number);
        if (!is_number || port < 1 || port > kHighestPort) {
            return Refused(QStringLiteral("The port must be 1 to %1").arg(kHighestPort));
        }
        // The range check above means the narrowing to 16 bits loses nothing.
        row.endpoint.port = static_cast<std::uint16_t>(port);
    }
    // Over IP the camera is always 1: any other address would be no camera's.
    if (row.protocol != Protocol::ViscaOverIp && !form.address.trimmed().isEmpty()) {
        row.address = form.address.trimmed().toInt(&is_number);
        // A typed 0 is refused, because 0 in the row means that no address was typed.
        if (!is_number || row.address < 1 || row.address > kHighestWireAddress) {
            return Refused(
                QStringLiteral("The address must be 1 to %1, or empty for the camera number")
                    .arg(kHighestWireAddress));
        }
    }
    // Raw VISCA addresses its cameras 1 to 7 whatever carries it (a UDP or TCP endpoint is a
    // chain behind a converter, or one camera that answers to 1): a camera number of 8 or more
    // needs its address typed, or no message could reach it.
    if (row.protocol == Protocol::Visca) {
        if (const std::optional<QString> problem =
                ViscaChainProblem(row.address, numbered.camera)) {
            return Refused(*problem);
        }
    }
    return {numbered, QString()};
}

CameraRowForm FormOf(const NumberedRow& numbered) {
    const CameraRow& row = numbered.row;
    CameraRowForm form;
    form.camera = QString::number(numbered.camera);
    form.name = row.name;
    form.choice = ChoiceOf(row);
    // Derived from the row's transport, so a choice that may go either way shows the link the row
    // really uses.
    form.on_network = row.transport != TransportKind::Serial;
    if (row.protocol == Protocol::Onvif) {
        form.url = CameraRowUrl(row);
        form.user = row.user;
        form.password = numbered.password;
        form.profile = row.profile;
        form.pin = row.pin;
    } else if (form.on_network) {
        form.host = row.endpoint.host;
        form.port = QString::number(row.endpoint.port);
    }
    // Left blank for 0, so that reading the form again gives the same default and not a refused
    // "0".
    if (row.address != 0) {
        form.address = QString::number(row.address);
    }
    form.poll = row.poll;
    return form;
}
