/*
 * Shows an IPv4 address as four line edits with dots between them, drawn as a single input box.
 * Typing moves the focus in two ways: a field's own edit signal fires once its third digit is in,
 * and the event filter catches the keys that cross a field's edge; both go through MoveTo. Address
 * and SetAddress convert between the four texts and one integer, highest byte first, and rely on
 * m_fields holding the fields from left to right.
 */
#include "widgets/ip_address_edit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// One octet, 0 to 255 in up to three digits ("001" is 1); a blank field is allowed while typing.
const QRegularExpression kOctetPattern(QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])?"));

constexpr int kDigitsPerOctet = 3;

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kOctets; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setBackgroundRole(QPalette::Base);
            layout->addWidget(dot);
        }
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("octet_%1").arg(i));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setValidator(new QRegularExpressionValidator(kOctetPattern, field));
        field->setMinimumWidth(0);
        // The box is one stop in the dialog's tab order; its other fields are reached by typing.
        field->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        // The filter sees a key press before the field does, so a key that crosses to a neighbour
        // can be consumed here.
        field->installEventFilter(this);
        // textEdited comes from the user's editing and not from setText, so SetAddress can fill in
        // "192" without moving the focus.
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (text.size() == kDigitsPerOctet && i + 1 < kOctets) {
                MoveTo(i + 1, false);
            }
        });
        layout->addWidget(field, 1);
        m_fields[static_cast<std::size_t>(i)] = field;
    }
    // Giving the focus to the box as a whole puts it in the first octet.
    setFocusProxy(m_fields[0]);
}

HostAddress IpAddressEdit::Address() const {
    HostAddress address = 0;
    for (const QLineEdit* field : m_fields) {
        address = (address << 8) | static_cast<HostAddress>(field->text().toUInt());
    }
    return address;
}

void IpAddressEdit::SetAddress(HostAddress address) {
    for (int i = 0; i < kOctets; ++i) {
        // The shifts are 24, 16, 8 and 0, so field 0 gets the highest byte.
        const int shift = 8 * (kOctets - 1 - i);
        m_fields[static_cast<std::size_t>(i)]->setText(QString::number((address >> shift) & 0xFF));
    }
}

void IpAddressEdit::MoveTo(int index, bool cursor_at_end) {
    QLineEdit* field = m_fields[static_cast<std::size_t>(index)];
    field->setFocus(Qt::OtherFocusReason);
    if (cursor_at_end) {
        // Coming back from the right, the cursor lands behind the last digit with nothing
        // selected, so a further Backspace deletes one digit. Going forward, the whole octet is
        // selected and the next digit replaces it.
        field->end(false);
    } else {
        field->selectAll();
    }
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QFrame::eventFilter(watched, event);
    }
    int index = 0;
    while (index < kOctets && m_fields[static_cast<std::size_t>(index)] != watched) {
        ++index;
    }
    if (index == kOctets) {
        return QFrame::eventFilter(watched, event);
    }
    const QLineEdit* field = m_fields[static_cast<std::size_t>(index)];
    const auto* key = static_cast<QKeyEvent*>(event);
    // With text selected, Backspace has to delete the selection, so that does not count as being
    // at the start. An empty field is at its start and its end at once.
    const bool at_start = field->cursorPosition() == 0 && !field->hasSelectedText();
    const bool at_end = field->cursorPosition() == field->text().size();
    if ((key->text() == QLatin1String(".") || key->key() == Qt::Key_Space) && index + 1 < kOctets) {
        // In an empty field the key is swallowed and the focus stays, so a separator cannot skip
        // an octet that has not been filled in.
        if (!field->text().isEmpty()) {
            MoveTo(index + 1, false);
        }
        return true;
    }
    if (key->key() == Qt::Key_Right && at_end && index + 1 < kOctets) {
        MoveTo(index + 1, false);
        return true;
    }
    if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Backspace) && at_start && index > 0) {
        MoveTo(index - 1, true);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
