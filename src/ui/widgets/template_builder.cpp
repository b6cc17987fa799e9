/*
 * Turns template entries into child widgets of a dialog, converting dialog units to pixels with
 * the dialog's font. For each entry, Make creates the widget and may correct the rectangle, then
 * Place applies that rectangle and links the widget into the tab order. The order of the Build
 * calls is therefore the tab order. Group boxes are collected along the way and restacked in the
 * destructor, so the builder has to go out of scope after the last control is built and while the
 * dialog still lives.
 */
#include "widgets/template_builder.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>

#include "widgets/icon_button.h"
#include "widgets/ip_address_edit.h"

QString ControlName(int id) {
    return QStringLiteral("control_%1").arg(id);
}

TemplateBuilder::TemplateBuilder(QDialog& dialog, int width_units, int height_units)
    : m_dialog(dialog), m_units(dialog.font()) {
    m_dialog.setFixedSize(m_units.ToPixelsX(width_units), m_units.ToPixelsY(height_units));
}

TemplateBuilder::~TemplateBuilder() {
    // A sibling created later is stacked above the earlier ones, so a group box built after the
    // controls inside it would cover them and take their clicks. Lowering it puts it beneath them.
    for (QWidget* frame : m_frames) {
        frame->lower();
    }
}

QWidget* TemplateBuilder::Build(const TemplateControl& entry) {
    // Not const: Make widens it for a long label and replaces the height for a drop-down list.
    QRect geometry = m_units.ToPixels(entry.x, entry.y, entry.width, entry.height);
    QWidget* control = Make(entry, geometry);
    Place(control, entry.id, geometry);
    return control;
}

QWidget* TemplateBuilder::Make(const TemplateControl& entry, QRect& geometry) const {
    QWidget* parent = &m_dialog;
    const QString caption = QString::fromUtf8(entry.caption);
    switch (entry.kind) {
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* button = new QPushButton(caption, parent);
            button->setDefault(entry.kind == ControlKind::DefaultButton);
            return button;
        }
        case ControlKind::IconButton:
            return new IconButton(caption, parent);
        case ControlKind::GroupBox:
        case ControlKind::CentredGroupBox: {
            auto* box = new QGroupBox(caption, parent);
            if (entry.kind == ControlKind::CentredGroupBox) {
                box->setAlignment(Qt::AlignHCenter);
            }
            return box;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            // The system font may run wider than the one the templates were drawn for; a label's
            // text is never cut.
            geometry.setWidth(std::max(geometry.width(), label->sizeHint().width()));
            return label;
        }
        case ControlKind::NumberField:
        case ControlKind::ReadOnlyNumberField: {
            auto* field = new QLineEdit(parent);
            field->setAlignment(Qt::AlignCenter);
            // Refuses a sign, a point or a space as it is typed. The star also accepts an empty
            // text, so whoever reads the field must expect a blank.
            field->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), field));
            field->setReadOnly(entry.kind == ControlKind::ReadOnlyNumberField);
            return field;
        }
        case ControlKind::TextField:
            return new QLineEdit(parent);
        case ControlKind::SpeedSlider: {
            auto* slider = new QSlider(Qt::Vertical, parent);
            // Position 0 at the top, as the speed has always read: top is fastest.
            slider->setRange(0, 100);
            // A vertical QSlider has its minimum at the bottom, so the appearance is inverted to
            // put 0 at the top. The controls are inverted with it: from 50, the Up key gives 49,
            // and the handle still moves up.
            slider->setInvertedAppearance(true);
            slider->setInvertedControls(true);
            slider->setTickPosition(QSlider::TicksBothSides);
            return slider;
        }
        case ControlKind::List:
        case ControlKind::EditableList: {
            auto* list = new QComboBox(parent);
            list->setEditable(entry.kind == ControlKind::EditableList);
            // A template gives a drop-down list the height of its open list; closed it is one
            // line.
            geometry.setHeight(list->sizeHint().height());
            return list;
        }
        case ControlKind::Address:
            return new IpAddressEdit(parent);
        case ControlKind::Check:
            return new QCheckBox(caption, parent);
    }
    // Each kind above returns from its own case. A new kind needs one too, because Place uses the
    // pointer without testing it.
    return nullptr;
}

void TemplateBuilder::Place(QWidget* control, int id, const QRect& geometry) {
    control->setGeometry(geometry);
    if (qobject_cast<QGroupBox*>(control) != nullptr) {
        m_frames.push_back(control);
    }
    // Such a control gets no name, so FindControl cannot reach it, and it is left out of the tab
    // chain.
    if (id == -1) {
        return;
    }
    control->setObjectName(ControlName(id));
    control->setFocusPolicy(Qt::StrongFocus);
    // Each control is linked to the one before it: for A, B and C the calls are (A, B) and then
    // (B, C).
    if (m_previous_tab_stop != nullptr) {
        QWidget::setTabOrder(m_previous_tab_stop, control);
    }
    m_previous_tab_stop = control;
}
