#pragma once

#include <vector>

#include <Qt>

#include "motion_control.h"

// What a hotkey asks for.
struct Hotkey {
    enum class Kind { Move, GoToPreset, SetPreset, PreviousCamera, NextCamera };
    Kind kind = Kind::Move;
    Motion motion = Motion::Left;  // for Move
    int preset = 0;                // 1..12, for the preset keys
};

// Where a key has to be for a binding: the numeric keypad only, anywhere but there, or either.
enum class KeyPlace { Anywhere, NumericKeypad, MainKeys };

// Focused controls that keep a key for their own use: the arrows and Home/End move the cursor
// in a text field, and digits are typed there; the slider and the lists step with the arrows,
// Page Up/Down and Home/End.
enum class KeptBy { Nobody, TextField, SliderOrList, TextFieldSliderOrList };

// One key of the keyboard control.
struct KeyBinding {
    int key;                      // Qt::Key
    Qt::KeyboardModifiers chord;  // exactly these of Ctrl, Alt and Meta held
    KeyPlace place;
    KeptBy kept_by;
    Hotkey hotkey;
};

// A row of the operator's help and the keys it describes. The help and the keyboard control
// are both built from these rows, so what the help says is what the keys do.
struct KeyBindingRow {
    const char* keys;    // as the help names them
    const char* action;  // what they do, as the help says it
    std::vector<KeyBinding> bindings;
};

// Every row, in the order the help lists them.
const std::vector<KeyBindingRow>& KeyBindingRows();
