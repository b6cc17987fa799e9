#include "widgets/physical_key.h"

#include <QKeyEvent>

#include "widgets/x11_display.h"

namespace {

// Set on the keys made from a Qt key, so that they can never equal a scan code.
constexpr PhysicalKey kFromQtKey = PhysicalKey{1} << 40;
constexpr PhysicalKey kKeypadFlag = PhysicalKey{1} << 32;

}  // namespace

PhysicalKey PhysicalKeyOf(const QKeyEvent& event) {
    if (event.nativeScanCode() != 0) {
        return event.nativeScanCode();
    }
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    return kFromQtKey | (keypad ? kKeypadFlag : 0) | static_cast<std::uint32_t>(event.key());
}

std::vector<PhysicalKey> PhysicalKeysDownNow() {
    const std::vector<std::uint32_t> codes = KeyCodesDownNow();
    return {codes.begin(), codes.end()};
}
