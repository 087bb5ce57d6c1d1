#pragma once

// Inside the platform layer only: the one place where SDL's events become
// the game's.

#include "platform/AppEvents.h"
#include "platform/MainWindow.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform {

// The virtual-key number of an SDL key; 0 for a key the game has no number for.
int VirtualKeyOf(SDL_Keycode key);
// The shift state of SDL's modifier keys and the mouse buttons held
// (shift::Left, shift::Right, shift::Middle).
std::uint8_t ShiftOf(std::uint16_t mod, std::uint8_t buttons);

// A focus event whose data1 carries this mark was caused by a modal window
// of the game (the loop marks them when the window closes).
constexpr Sint32 ModalFocusMark = 0x4D4F4441;

class SdlEventTranslator {
public:
    // Where the client area lies in the window: mouse events are mapped back
    // to client pixels; in letterboxed full screen, clicks on the bars are
    // dropped and moves there go to the nearest client pixel.
    void SetView(const ViewRect& view, int clientWidth, int clientHeight);
    // Appends the game's events for one SDL event (none for most).
    void Translate(const SDL_Event& event, std::vector<AppEvent>& out);
    // Forgets keys and buttons held: after a modal window their releases
    // went to it.
    void Forget();

private:
    bool ToClient(int& x, int& y) const;

    ViewRect View{0, 0, 800, 600};
    int ClientW = 800, ClientH = 600;
    std::uint16_t Mods = 0;
    std::uint8_t Buttons = 0;
    bool DownDelivered[2] = {false, false};
    int MouseX = 0, MouseY = 0;
};

} // namespace platform
