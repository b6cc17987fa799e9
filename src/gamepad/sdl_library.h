#pragma once

#include <optional>

#include <SDL2/SDL.h>
#include <QLibrary>
#include <QString>

// The SDL functions the gamepad source calls.
struct SdlFunctions {
    decltype(&SDL_SetHint) set_hint = nullptr;
    decltype(&SDL_Init) init = nullptr;
    decltype(&SDL_GetError) get_error = nullptr;
    decltype(&SDL_QuitSubSystem) quit_sub_system = nullptr;
    decltype(&SDL_PollEvent) poll_event = nullptr;
    decltype(&SDL_GameControllerOpen) controller_open = nullptr;
    decltype(&SDL_GameControllerClose) controller_close = nullptr;
    decltype(&SDL_GameControllerGetJoystick) controller_joystick = nullptr;
    decltype(&SDL_GameControllerGetAxis) controller_axis = nullptr;
    decltype(&SDL_GameControllerGetButton) controller_button = nullptr;
    decltype(&SDL_GameControllerName) controller_name = nullptr;
    decltype(&SDL_JoystickInstanceID) joystick_instance_id = nullptr;
    decltype(&SDL_JoystickGetGUID) joystick_guid = nullptr;
    decltype(&SDL_JoystickGetGUIDString) joystick_guid_string = nullptr;
};

// Loads SDL's library into `library` and looks its functions up: nothing, and why in `error`,
// when it cannot be found. SDL is loaded when the gamepads start, not linked: it brings some
// thirty libraries of its own (sound servers and codecs among them), and loading them as the
// program started cost about 4 ms before the keypad could send its first frame.
std::optional<SdlFunctions> LoadSdl(QLibrary& library, QString& error);
