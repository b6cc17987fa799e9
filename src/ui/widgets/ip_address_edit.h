#pragma once

#include <array>

#include <QFrame>

#include "settings/inet_address.h"

class QLineEdit;

// An IPv4 address as four octet fields in one sunken box, read and written in host form (first
// octet in the highest byte). A blank field reads as 0. Tab enters at the first field; "." or a
// third digit moves on to the next field, Backspace in an empty field back to the one before.
class IpAddressEdit final : public QFrame {
    Q_OBJECT

public:
    static constexpr int kOctets = 4;

    explicit IpAddressEdit(QWidget* parent = nullptr);

    HostAddress Address() const;
    void SetAddress(HostAddress address);

    QLineEdit* Field(int index) const { return m_fields[static_cast<std::size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MoveTo(int index, bool cursor_at_end);

    std::array<QLineEdit*, kOctets> m_fields{};
};
