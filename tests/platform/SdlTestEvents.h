/*
 * Builds zero-initialised SDL events for input tests. Each helper sets the event type and the few
 * fields its tests vary, and leaves the rest, such as timestamp and window ID, at zero. The events
 * are returned by value and not pushed to SDL's queue here, so the caller decides where they go.
 */
#pragma once

#include <SDL.h>

// SDL events made by the tests, as the window system would deliver them.
namespace fixtures {

inline SDL_Event SdlKey(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    // Follows from the type, so press and release cannot disagree with it; a type other than
    // SDL_KEYDOWN gives SDL_RELEASED.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event SdlButton(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

inline SDL_Event SdlMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event SdlWheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = direction;
    return e;
}

inline SDL_Event SdlWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

} // namespace fixtures
