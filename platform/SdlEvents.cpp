/*
 * Translates SDL events into the program's own AppEvents, with Windows-style virtual key codes and
 * client coordinates. SdlEventTranslator remembers modifiers, held buttons, delivered presses and
 * the last mouse position, because one SDL event does not carry all that its AppEvent needs.
 * SetView should be current before mouse events reach Translate, and Forget clears the held state
 * when input has been discarded. One event may append no AppEvent, one or several to the output.
 */
#include "platform/SdlEvents.h"

#include <algorithm>

namespace platform {

namespace {

struct KeyEntry {
    SDL_Keycode Sdl;
    int Virtual;
};

// Keys that are not a run of letters, digits, keypad digits or F-keys.
constexpr KeyEntry KeyTable[] = {
    {SDLK_BACKSPACE, vk::Back},     {SDLK_TAB, vk::Tab},
    {SDLK_RETURN, vk::Return},      {SDLK_KP_ENTER, vk::Return},
    {SDLK_RETURN2, vk::Return},     {SDLK_LSHIFT, vk::Shift},
    {SDLK_RSHIFT, vk::Shift},       {SDLK_LCTRL, vk::Control},
    {SDLK_RCTRL, vk::Control},      {SDLK_LALT, vk::Menu},
    {SDLK_RALT, vk::Menu},          {SDLK_PAUSE, vk::Pause},
    {SDLK_CAPSLOCK, vk::Capital},   {SDLK_ESCAPE, vk::Escape},
    {SDLK_SPACE, vk::Space},        {SDLK_PAGEUP, vk::Prior},
    {SDLK_PAGEDOWN, vk::Next},      {SDLK_END, vk::End},
    {SDLK_HOME, vk::Home},          {SDLK_LEFT, vk::Left},
    {SDLK_UP, vk::Up},              {SDLK_RIGHT, vk::Right},
    {SDLK_DOWN, vk::Down},          {SDLK_INSERT, vk::Insert},
    {SDLK_DELETE, vk::Delete},      {SDLK_KP_MULTIPLY, vk::Multiply},
    {SDLK_KP_PLUS, vk::Add},        {SDLK_KP_MINUS, vk::Subtract},
    {SDLK_KP_PERIOD, vk::Decimal},  {SDLK_KP_DIVIDE, vk::Divide},
    {SDLK_MINUS, vk::OemMinus},     {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},             {SDLK_COMMA, 188},
    {SDLK_PERIOD, 190},             {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},          {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},          {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

// Anything but Left counts as Right; Translate lets only those two buttons through.
constexpr std::uint8_t ButtonBit(MouseButton b) { return b == MouseButton::Left ? shift::Left : shift::Right; }

} // namespace

// Runs of consecutive keycodes are mapped by offset, the rest by table: SDLK_c gives 'A' + 2,
// which is 'C'. 0 means the key has no virtual code, and Translate drops it.
int VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return vk::Numpad0 + 1 + (key - SDLK_KP_1);
    // SDL places keypad 0 after keypad 9, so it cannot join the run above.
    if (key == SDLK_KP_0) return vk::Numpad0;
    if (key >= SDLK_F1 && key <= SDLK_F12) return vk::F1 + (key - SDLK_F1);
    // SDL's F13 does not follow its F12, while the virtual codes run on, hence the second range
    // with 12 added.
    if (key >= SDLK_F13 && key <= SDLK_F24) return vk::F1 + 12 + (key - SDLK_F13);
    for (const KeyEntry& e : KeyTable)
        if (e.Sdl == key) return e.Virtual;
    return 0;
}

// Joins keyboard modifiers and held buttons into one mask. Either the left or the right key of a
// pair sets the bit, as the KMOD masks cover both.
std::uint8_t ShiftOf(std::uint16_t mod, std::uint8_t buttons) {
    std::uint8_t s = buttons & (shift::Left | shift::Right | shift::Middle);
    if (mod & KMOD_SHIFT) s |= shift::Shift;
    if (mod & KMOD_ALT) s |= shift::Alt;
    if (mod & KMOD_CTRL) s |= shift::Ctrl;
    return s;
}

// An empty view or client area is ignored and the last usable one stays in force.
void SdlEventTranslator::SetView(const ViewRect& view, int clientWidth, int clientHeight) {
    if (view.Width <= 0 || view.Height <= 0 || clientWidth <= 0 || clientHeight <= 0) return;
    View = view;
    ClientW = clientWidth;
    ClientH = clientHeight;
}

// SdlAppLoop::ModalClosed calls this after dropping queued input, since a dropped release would
// otherwise leave a button or modifier held. Clearing DownDelivered also means that a release
// arriving later, for a press made before, is not delivered. View and mouse position are kept.
void SdlEventTranslator::Forget() {
    Mods = 0;
    Buttons = 0;
    DownDelivered[0] = DownDelivered[1] = false;
}

bool SdlEventTranslator::ToClient(int& x, int& y) const { return OutputToClient(View, ClientW, ClientH, x, y); }

void SdlEventTranslator::Translate(const SDL_Event& event, std::vector<AppEvent>& out) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& k = event.key.keysym;
        // Stored before the key is looked up, so a key without a virtual code still updates the
        // modifiers used by later mouse events.
        Mods = k.mod;
        const int key = VirtualKeyOf(k.sym);
        if (key == 0) return;
        const std::uint8_t s = ShiftOf(Mods, Buttons);
        if (event.type == SDL_KEYUP) {
            out.push_back(AppEvent::KeyUp(key, s));
            return;
        }
        // The loop repeats a held Control at the system's rate; a driver that
        // repeats it too would double the rate.
        if (event.key.repeat && key == vk::Control) return;
        out.push_back(AppEvent::KeyDown(key, s, event.key.repeat != 0));
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) return;
        const MouseButton b = event.button.button == SDL_BUTTON_LEFT ? MouseButton::Left : MouseButton::Right;
        const int index = static_cast<int>(b);
        int x = event.button.x, y = event.button.y;
        const bool inside = ToClient(x, y);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // A press outside the view leaves no trace in Buttons or DownDelivered, which is what
            // lets its release be dropped below.
            if (!inside) return;
            Buttons |= ButtonBit(b);
            DownDelivered[index] = true;
            MouseX = x;
            MouseY = y;
            out.push_back(AppEvent::MouseDown(b, x, y, ShiftOf(Mods, Buttons)));
            // The double click follows its own MouseDown. Only a count of exactly 2 gives one, so
            // a third quick click is a plain press.
            if (b == MouseButton::Left && event.button.clicks == 2) out.push_back(AppEvent::DoubleClick());
            return;
        }
        // Cleared before the early return and before ShiftOf, so the bit does not stick and the
        // MouseUp no longer lists its own button as held. A MouseDown, by contrast, does list it.
        Buttons &= static_cast<std::uint8_t>(~ButtonBit(b));
        // A release ends a click that was delivered, wherever it happens (a
        // drag of the scroll bar may end on a bar); one whose press landed on
        // a bar is dropped with it.
        if (!DownDelivered[index]) return;
        DownDelivered[index] = false;
        out.push_back(AppEvent::MouseUp(b, x, y, ShiftOf(Mods, Buttons)));
        return;
    }
    case SDL_MOUSEMOTION: {
        int x = event.motion.x, y = event.motion.y;
        // The result is ignored on purpose of delivery: moves are reported outside the view too,
        // so a drag can go on there.
        ToClient(x, y);
        MouseX = x;
        MouseY = y;
        out.push_back(AppEvent::MouseMove(x, y, ShiftOf(Mods, Buttons)));
        return;
    }
    case SDL_MOUSEWHEEL: {
        // Held in 64 bits so that negating the lowest 32-bit value cannot overflow. A value of -3
        // gives three downward events, a flipped device reverses the sign first, and 0 gives none.
        std::int64_t steps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        const bool up = steps > 0;
        // A wheel event of a few hundred steps is a broken device, not a reader.
        for (std::int64_t i = 0, n = std::min<std::int64_t>(up ? steps : -steps, 64); i < n; ++i)
            out.push_back(AppEvent::Wheel(up, MouseX, MouseY, ShiftOf(Mods, Buttons)));
        return;
    }
    case SDL_WINDOWEVENT: {
        // ModalClosed writes this mark into the focus events it finds queued when a modal window
        // closes. Only the two focus cases below use the cause, so data1 of other window events
        // has no effect here.
        const FocusCause cause = event.window.data1 == ModalFocusMark ? FocusCause::ModalWindow : FocusCause::User;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back(AppEvent::FocusGained(cause)); return;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back(AppEvent::FocusLost(cause)); return;
        case SDL_WINDOWEVENT_EXPOSED: out.push_back(AppEvent::Expose()); return;
        case SDL_WINDOWEVENT_CLOSE: out.push_back(AppEvent::Close(CloseCause::Window)); return;
        default: return;
        }
    }
    // Shares its cause with the window's close button. SdlAppLoop turns off SDL's quit on last
    // window close, so that one close does not arrive here twice.
    case SDL_QUIT: out.push_back(AppEvent::Close(CloseCause::Window)); return;
    default: return;
    }
}

} // namespace platform
