#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <vector>

#include "widgets/dialog_units.h"

// One control of a dialog's template: its id (-1 for frames and labels, which take no focus),
// the dialog's own kind of control, its caption, and where it stands in dialog units.
template <typename Kind>
struct TemplateControl {
    int id;
    Kind kind;
    const char* caption;
    int x, y, width, height;
};

// Every control is found by this name: "control_<id>".
QString ControlName(int id);

// Finds a dialog's control by its template id.
template <typename Control>
Control* FindControl(const QObject& dialog, int id) {
    return dialog.findChild<Control*>(ControlName(id));
}

// Lays out a dialog from its template: the dialog gets its fixed size, and each control placed
// through it gets its geometry, its name, the focus and the next place in the tab order, in
// template order. Frames go beneath the controls they surround once the builder is done.
class TemplateBuilder {
public:
    TemplateBuilder(QDialog& dialog, int width_units, int height_units);
    ~TemplateBuilder();

    TemplateBuilder(const TemplateBuilder&) = delete;
    TemplateBuilder& operator=(const TemplateBuilder&) = delete;

    const DialogUnits& Units() const { return m_units; }
    template <typename Kind>
    QRect Geometry(const TemplateControl<Kind>& control) const {
        return m_units.ToPixels(control.x, control.y, control.width, control.height);
    }
    void Place(QWidget* control, int id, const QRect& geometry);

private:
    QDialog& m_dialog;
    DialogUnits m_units;
    QWidget* m_previous_tab_stop = nullptr;
    std::vector<QWidget*> m_frames;
};
