#include "sdl_library.h"

#include <QStringList>

namespace {

template <typename Function>
bool Resolve(QLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

}  // namespace

std::optional<SdlFunctions> LoadSdl(QLibrary& library, QString& error) {
    // SDL 2's name on Linux (libSDL2-2.0.so.0), then on other systems (SDL2.dll).
    library.setFileNameAndVersion(QStringLiteral("SDL2-2.0"), 0);
    if (!library.load()) {
        library.setFileName(QStringLiteral("SDL2"));
    }
    if (!library.isLoaded() && !library.load()) {
        error = library.errorString();
        return std::nullopt;
    }
    SdlFunctions sdl;
    const bool found = Resolve(library, "SDL_SetHint", sdl.set_hint) &&
                       Resolve(library, "SDL_Init", sdl.init) &&
                       Resolve(library, "SDL_GetError", sdl.get_error) &&
                       Resolve(library, "SDL_QuitSubSystem", sdl.quit_sub_system) &&
                       Resolve(library, "SDL_PollEvent", sdl.poll_event) &&
                       Resolve(library, "SDL_GameControllerOpen", sdl.controller_open) &&
                       Resolve(library, "SDL_GameControllerClose", sdl.controller_close) &&
                       Resolve(library, "SDL_GameControllerGetJoystick", sdl.controller_joystick) &&
                       Resolve(library, "SDL_GameControllerGetAxis", sdl.controller_axis) &&
                       Resolve(library, "SDL_GameControllerGetButton", sdl.controller_button) &&
                       Resolve(library, "SDL_GameControllerName", sdl.controller_name) &&
                       Resolve(library, "SDL_JoystickInstanceID", sdl.joystick_instance_id) &&
                       Resolve(library, "SDL_JoystickGetGUID", sdl.joystick_guid) &&
                       Resolve(library, "SDL_JoystickGetGUIDString", sdl.joystick_guid_string);
    if (!found) {
        error = library.errorString();
        return std::nullopt;
    }
    return sdl;
}
