#include "input/key_bindings.h"

#include <utility>

namespace {

constexpr int kPresetKeyCount = 12;

KeyBinding Move(int key, KeyPlace place, KeptBy kept_by, Motion motion) {
    return {key, Qt::NoModifier, place, kept_by, Hotkey{Hotkey::Kind::Move, motion, 0}};
}

// The numeric keypad gives digits with Num Lock on and the navigation keys with it off; either
// way its outer eight keys are the eight directions. A focused text field takes the digits and
// the slider and the lists take the navigation keys, so any focused one of them keeps them all.
void AddNumericKeypad(std::vector<KeyBinding>& bindings, int digit, int navigation, Motion motion) {
    for (const int key : {digit, navigation}) {
        bindings.push_back(
            Move(key, KeyPlace::NumericKeypad, KeptBy::TextFieldSliderOrList, motion));
    }
}

std::vector<KeyBinding> ArrowBindings() {
    std::vector<KeyBinding> bindings;
    for (const auto& [arrow, motion] :
         {std::pair{Qt::Key_Up, Motion::Up}, std::pair{Qt::Key_Down, Motion::Down},
          std::pair{Qt::Key_Left, Motion::Left}, std::pair{Qt::Key_Right, Motion::Right}}) {
        bindings.push_back(Move(arrow, KeyPlace::MainKeys, KeptBy::TextFieldSliderOrList, motion));
    }
    AddNumericKeypad(bindings, Qt::Key_8, Qt::Key_Up, Motion::Up);
    AddNumericKeypad(bindings, Qt::Key_2, Qt::Key_Down, Motion::Down);
    AddNumericKeypad(bindings, Qt::Key_4, Qt::Key_Left, Motion::Left);
    AddNumericKeypad(bindings, Qt::Key_6, Qt::Key_Right, Motion::Right);
    return bindings;
}

std::vector<KeyBinding> DiagonalBindings() {
    std::vector<KeyBinding> bindings;
    AddNumericKeypad(bindings, Qt::Key_7, Qt::Key_Home, Motion::LeftUp);
    AddNumericKeypad(bindings, Qt::Key_9, Qt::Key_PageUp, Motion::RightUp);
    AddNumericKeypad(bindings, Qt::Key_1, Qt::Key_End, Motion::LeftDown);
    AddNumericKeypad(bindings, Qt::Key_3, Qt::Key_PageDown, Motion::RightDown);
    return bindings;
}

std::vector<KeyBinding> PresetBindings(Qt::KeyboardModifiers chord, Hotkey::Kind kind) {
    std::vector<KeyBinding> bindings;
    for (int preset = 1; preset <= kPresetKeyCount; ++preset) {
        bindings.push_back({Qt::Key_F1 + preset - 1, chord, KeyPlace::Anywhere, KeptBy::Nobody,
                            Hotkey{kind, Motion::Left, preset}});
    }
    return bindings;
}

std::vector<KeyBindingRow> BuildRows() {
    return {
        {"Arrows, numpad 8 2 4 6", "tilt up and down, pan left and right; two arrows: a diagonal",
         ArrowBindings()},
        {"Numpad 7 9 1 3", "the diagonals", DiagonalBindings()},
        // A text field has no use for Page Up and Page Down.
        {"Page Up, Page Down",
         "zoom tele, wide",
         {Move(Qt::Key_PageUp, KeyPlace::MainKeys, KeptBy::SliderOrList, Motion::ZoomTele),
          Move(Qt::Key_PageDown, KeyPlace::MainKeys, KeptBy::SliderOrList, Motion::ZoomWide)}},
        {"Home, End",
         "focus far, near",
         {Move(Qt::Key_Home, KeyPlace::MainKeys, KeptBy::TextFieldSliderOrList, Motion::FocusFar),
          Move(Qt::Key_End, KeyPlace::MainKeys, KeptBy::TextFieldSliderOrList, Motion::FocusNear)}},
        {"F1 … F12", "go to preset 1 … 12",
         PresetBindings(Qt::NoModifier, Hotkey::Kind::GoToPreset)},
        {"Ctrl+F1 … Ctrl+F12", "set preset 1 … 12",
         PresetBindings(Qt::ControlModifier, Hotkey::Kind::SetPreset)},
        {"Ctrl+Left, Ctrl+Right",
         "previous, next camera (1 … 64, wrapping)",
         {{Qt::Key_Left, Qt::ControlModifier, KeyPlace::Anywhere, KeptBy::TextField,
           Hotkey{Hotkey::Kind::PreviousCamera, Motion::Left, 0}},
          {Qt::Key_Right, Qt::ControlModifier, KeyPlace::Anywhere, KeptBy::TextField,
           Hotkey{Hotkey::Kind::NextCamera, Motion::Left, 0}}}},
        // Each translucent window changes its own opacity; no hotkey is involved.
        {"Shift with + or −", "opacity", {}},
    };
}

}  // namespace

const std::vector<KeyBindingRow>& KeyBindingRows() {
    static const std::vector<KeyBindingRow> rows = BuildRows();
    return rows;
}
