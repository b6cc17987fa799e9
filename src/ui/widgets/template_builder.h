#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <vector>

#include "widgets/dialog_units.h"

// The kinds of control the windows' templates hold.
enum class ControlKind {
    Button,
    DefaultButton,
    IconButton,
    GroupBox,
    CentredGroupBox,
    Label,
    NumberField,          // digits only, centred
    ReadOnlyNumberField,  // shows a number the window computes
    TextField,
    SpeedSlider,  // vertical, 0 at the top .. 100 at the bottom
    List,         // a drop-down list; the window fills its items
    EditableList,
    Address,  // an IPv4 address in four octet fields
    Check,
};

// One control of a window's template: its id (-1 for frames and labels, which take no focus),
// its kind, its caption, and where it stands in dialog units.
struct TemplateControl {
    int id;
    ControlKind kind;
    const char* caption;
    int x, y, width, height;
};

// Every control is found by this name: "control_<id>".
QString ControlName(int id);

// Finds a window's control by its template id.
template <typename Control>
Control* FindControl(const QObject& window, int id) {
    return window.findChild<Control*>(ControlName(id));
}

// Lays out a window from its template: the window gets its fixed size, and each control built
// through it gets its geometry, its name, the focus and the next place in the tab order, in
// template order. Frames go beneath the controls they surround once the builder is done.
class TemplateBuilder {
public:
    TemplateBuilder(QDialog& dialog, int width_units, int height_units);
    ~TemplateBuilder();

    TemplateBuilder(const TemplateBuilder&) = delete;
    TemplateBuilder& operator=(const TemplateBuilder&) = delete;

    // Makes the control of the entry's kind and places it.
    QWidget* Build(const TemplateControl& entry);

private:
    QWidget* Make(const TemplateControl& entry, QRect& geometry) const;
    void Place(QWidget* control, int id, const QRect& geometry);

    QDialog& m_dialog;
    DialogUnits m_units;
    QWidget* m_previous_tab_stop = nullptr;
    std::vector<QWidget*> m_frames;
};
