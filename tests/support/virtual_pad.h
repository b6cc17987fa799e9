#pragma once

#include <SDL2/SDL.h>

// A virtual game controller, attached while it lives (or until unplugged). Pads of another
// product have another GUID, as two models of real pads do.
class VirtualPad {
public:
    explicit VirtualPad(const char* name = "Talvero test pad", Uint16 product = 0) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = product == 0 ? 0 : 0x1209;  // pid.codes, the open vendor id
        desc.product_id = product;
        desc.name = name;
        m_index = SDL_JoystickAttachVirtualEx(&desc);
        m_joystick = m_index >= 0 ? SDL_JoystickOpen(m_index) : nullptr;
    }
    ~VirtualPad() { Unplug(); }

    bool ok() const { return m_joystick != nullptr; }
    void Axis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(m_joystick, axis, value);
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0);
    }
    void Unplug() {
        if (m_joystick != nullptr) {
            SDL_JoystickClose(m_joystick);
            SDL_JoystickDetachVirtual(m_index);
            m_joystick = nullptr;
        }
    }

private:
    int m_index = -1;
    SDL_Joystick* m_joystick = nullptr;
};
