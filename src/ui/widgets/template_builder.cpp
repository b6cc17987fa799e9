#include "widgets/template_builder.h"

#include <QGroupBox>

QString ControlName(int id) {
    return QStringLiteral("control_%1").arg(id);
}

TemplateBuilder::TemplateBuilder(QDialog& dialog, int width_units, int height_units)
    : m_dialog(dialog), m_units(dialog.font()) {
    m_dialog.setFixedSize(m_units.ToPixelsX(width_units), m_units.ToPixelsY(height_units));
}

TemplateBuilder::~TemplateBuilder() {
    for (QWidget* frame : m_frames) {
        frame->lower();
    }
}

void TemplateBuilder::Place(QWidget* control, int id, const QRect& geometry) {
    control->setGeometry(geometry);
    if (qobject_cast<QGroupBox*>(control) != nullptr) {
        m_frames.push_back(control);
    }
    if (id == -1) {
        return;
    }
    control->setObjectName(ControlName(id));
    control->setFocusPolicy(Qt::StrongFocus);
    if (m_previous_tab_stop != nullptr) {
        QWidget::setTabOrder(m_previous_tab_stop, control);
    }
    m_previous_tab_stop = control;
}
