/*
 * Feeds hand-made SDL events to a translator and compares the application events that come out, in
 * content and in order. The translator remembers held buttons, the last pointer position and the
 * view between calls, so the order of calls inside a test is part of what is tested. A fresh
 * translator starts each independent sequence, and some calls drop their result because just their
 * effect on that memory matters.
 */
#include "platform/SdlEvents.h"

#include "tests/platform/SdlTestEvents.h"

#include <gtest/gtest.h>

#include <vector>

// The translation of SDL's events, fed with events made here; no window is
// needed.

namespace {

using fixtures::SdlButton;
using fixtures::SdlKey;
using fixtures::SdlMotion;
using fixtures::SdlWheel;
using fixtures::SdlWindowEvent;

using platform::AppEvent;
using platform::MouseButton;
namespace shift = platform::shift;






// Each call collects into a new vector, so an expectation sees the output of one SDL event alone.
// The translator comes by reference because its state has to survive from one call to the next.
std::vector<AppEvent> Translate(platform::SdlEventTranslator& t, const SDL_Event& e) {
    std::vector<AppEvent> out;
    t.Translate(e, out);
    return out;
}

TEST(SdlKeys, OneTableGivesTheVirtualKeysAndShiftStates) {
    struct Case {
        SDL_Keycode Sym;
        Uint16 Mod;
        int Key;
        // The expected state follows the event's modifiers: KMOD_NUM adds nothing, so SDLK_KP_0
        // with it still expects 0, and left and right modifiers give the same bit.
        std::uint8_t Shift;
    } cases[] = {
        {SDLK_RETURN, KMOD_NONE, 13, 0},
        {SDLK_KP_ENTER, KMOD_NONE, 13, 0},
        {SDLK_RETURN, KMOD_LALT, 13, shift::Alt},
        {SDLK_ESCAPE, KMOD_NONE, 27, 0},
        {SDLK_SPACE, KMOD_NONE, 32, 0},
        {SDLK_BACKSPACE, KMOD_NONE, 8, 0},
        {SDLK_TAB, KMOD_NONE, 9, 0},
        {SDLK_LSHIFT, KMOD_LSHIFT, 16, shift::Shift},
        {SDLK_RSHIFT, KMOD_RSHIFT, 16, shift::Shift},
        {SDLK_LCTRL, KMOD_LCTRL, 17, shift::Ctrl},
        {SDLK_RCTRL, KMOD_RCTRL, 17, shift::Ctrl},
        {SDLK_LALT, KMOD_LALT, 18, shift::Alt},
        {SDLK_RALT, KMOD_RALT, 18, shift::Alt},
        {SDLK_PAGEUP, KMOD_NONE, 33, 0},
        {SDLK_PAGEDOWN, KMOD_NONE, 34, 0},
        {SDLK_LEFT, KMOD_NONE, 37, 0},
        {SDLK_UP, KMOD_NONE, 38, 0},
        {SDLK_RIGHT, KMOD_NONE, 39, 0},
        {SDLK_DOWN, KMOD_NONE, 40, 0},
        {SDLK_0, KMOD_NONE, 48, 0},
        {SDLK_9, KMOD_NONE, 57, 0},
        {SDLK_a, KMOD_NONE, 65, 0},
        {SDLK_a, KMOD_LSHIFT, 65, shift::Shift},
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, 90, shift::Ctrl | shift::Shift},
        {SDLK_KP_0, KMOD_NUM, 96, 0},
        {SDLK_KP_1, KMOD_NUM, 97, 0},
        {SDLK_KP_9, KMOD_NUM, 105, 0},
        {SDLK_F1, KMOD_NONE, 112, 0},
        {SDLK_F12, KMOD_NONE, 123, 0},
        {SDLK_MINUS, KMOD_NONE, 189, 0},
    };
    for (const Case& c : cases) {
        // The rows share the same two expectations, so a failure needs the key's name to tell
        // which row it was.
        SCOPED_TRACE(SDL_GetKeyName(c.Sym));
        platform::SdlEventTranslator t;
        EXPECT_EQ(Translate(t, SdlKey(SDL_KEYDOWN, c.Sym, c.Mod)), (std::vector{AppEvent::KeyDown(c.Key, c.Shift)}));
        // The release is sent with the same Mod as the press, so SDLK_LSHIFT going up still
        // expects 16 with shift::Shift.
        EXPECT_EQ(Translate(t, SdlKey(SDL_KEYUP, c.Sym, c.Mod)), (std::vector{AppEvent::KeyUp(c.Key, c.Shift)}));
    }
    platform::SdlEventTranslator t;
    // A key without a virtual key gives no event at all, not one with a zero code.
    EXPECT_TRUE(Translate(t, SdlKey(SDL_KEYDOWN, SDLK_APPLICATION)).empty());
}

TEST(SdlKeys, RepeatsAreMarkedAndControlIsLeftToTheLoopsOwnRepeat) {
    platform::SdlEventTranslator t;
    // The last argument of SdlKey is SDL's repeat field; it must come out as the third argument of
    // KeyDown.
    EXPECT_EQ(Translate(t, SdlKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 1)),
              (std::vector{AppEvent::KeyDown(13, 0, true)}));
    // A repeated Ctrl is swallowed here, unlike the repeated Return above.
    EXPECT_TRUE(Translate(t, SdlKey(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL, 1)).empty());
}

TEST(SdlKeys, MouseButtonsHeldArePartOfAKeysShiftState) {
    platform::SdlEventTranslator t;
    // The result is dropped; the call is there to make the translator remember the right button
    // for the key that follows.
    Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10));
    EXPECT_EQ(Translate(t, SdlKey(SDL_KEYDOWN, SDLK_a)), (std::vector{AppEvent::KeyDown(65, shift::Right)}));
}

TEST(SdlMouse, ASecondClickIsADoubleClickAndAThirdIsNot) {
    platform::SdlEventTranslator t;
    using V = std::vector<AppEvent>;
    // A press already counts its own button in the shift state, while the matching release below
    // is expected without it.
    EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 1)),
              (V{AppEvent::MouseDown(MouseButton::Left, 10, 20, shift::Left)}));
    EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20, 1)),
              (V{AppEvent::MouseUp(MouseButton::Left, 10, 20)}));
    // A click count of 2 adds DoubleClick after the MouseDown, not in place of it. The extra
    // parentheses keep the comma between the two events from splitting the macro's arguments.
    EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 2)),
              (V{AppEvent::MouseDown(MouseButton::Left, 10, 20, shift::Left), AppEvent::DoubleClick()}));
    Translate(t, SdlButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20, 2));
    EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 3)),
              (V{AppEvent::MouseDown(MouseButton::Left, 10, 20, shift::Left)}));
    // The right button and the middle one: no double click; the middle one
    // is not passed on at all.
    Translate(t, SdlButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20, 3));
    // The left button was released just before, so shift::Right stands alone. The click count is 2
    // here too, yet no DoubleClick may follow.
    EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2, 2)),
              (V{AppEvent::MouseDown(MouseButton::Right, 1, 2, shift::Right)}));
    EXPECT_TRUE(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2)).empty());
    EXPECT_TRUE(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 2)).empty());
}

TEST(SdlMouse, InLetterboxedFullScreenBarsDropClicksAndClampMoves) {
    using V = std::vector<AppEvent>;
    {
        // 1920 x 1080: the picture is 1440 x 1080 at x 240, bars left and right.
        platform::SdlEventTranslator t;
        t.SetView(platform::LetterboxRect(1920, 1080, 800, 600), 800, 600);
        EXPECT_TRUE(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 540)).empty());
        // The press on the bar was dropped, so its release has nothing to end and is dropped as
        // well.
        EXPECT_TRUE(Translate(t, SdlButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 540)).empty());
        EXPECT_TRUE(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1700, 10)).empty());
        // x 100 lies left of the picture and clamps to 0; y 540 becomes 540 * 600 / 1080 = 300. No
        // button shows as held, so the dropped presses left no trace.
        EXPECT_EQ(Translate(t, SdlMotion(100, 540)), (V{AppEvent::MouseMove(0, 300)}));
        // x clamps to the picture's last column, 1679: (1679 - 240) * 800 / 1440 is 799.4, cut to
        // 799.
        EXPECT_EQ(Translate(t, SdlMotion(1919, 1079)), (V{AppEvent::MouseMove(799, 599)}));
        EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 240, 0)),
                  (V{AppEvent::MouseDown(MouseButton::Left, 0, 0, shift::Left)}));
        // A press in the picture released on a bar still ends, at the edge.
        EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 0)),
                  (V{AppEvent::MouseUp(MouseButton::Left, 0, 0)}));
        EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1679, 1079)),
                  (V{AppEvent::MouseDown(MouseButton::Left, 799, 599, shift::Left)}));
        // The right edge is exclusive: 240 + 1440 = 1680 is the first column of the bar, one past
        // the press accepted above.
        EXPECT_TRUE(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1680, 1079)).empty());
    }
    {
        // 1024 x 768 has the picture's shape: no bars, every pixel maps.
        platform::SdlEventTranslator t;
        t.SetView(platform::LetterboxRect(1024, 768, 800, 600), 800, 600);
        EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0)),
                  (V{AppEvent::MouseDown(MouseButton::Left, 0, 0, shift::Left)}));
        // 1023 * 800 / 1024 is 799.2, cut to 799, so the last pixel stays inside the picture. The
        // left button is still down and joins the state.
        EXPECT_EQ(Translate(t, SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1023, 767)),
                  (V{AppEvent::MouseDown(MouseButton::Right, 799, 599, shift::Left | shift::Right)}));
        EXPECT_EQ(Translate(t, SdlMotion(512, 384)), (V{AppEvent::MouseMove(400, 300, shift::Left | shift::Right)}));
    }
}

TEST(SdlMouse, EveryWheelStepIsOneCallUpMeaningAwayFromTheReader) {
    platform::SdlEventTranslator t;
    // The wheel events below are given no position; the translator has to use the one from this
    // move.
    Translate(t, SdlMotion(30, 40));
    using V = std::vector<AppEvent>;
    const AppEvent up = AppEvent::Wheel(true, 30, 40), down = AppEvent::Wheel(false, 30, 40);
    EXPECT_EQ(Translate(t, SdlWheel(1)), (V{up}));
    EXPECT_EQ(Translate(t, SdlWheel(3)), (V{up, up, up}));
    EXPECT_EQ(Translate(t, SdlWheel(-2)), (V{down, down}));
    // A flipped wheel reports the opposite sign, so -1 means up here.
    EXPECT_EQ(Translate(t, SdlWheel(-1, SDL_MOUSEWHEEL_FLIPPED)), (V{up}));
    EXPECT_TRUE(Translate(t, SdlWheel(0)).empty());
    // INT32_MIN has no positive counterpart in 32 bits, so a plain negation would overflow. The
    // number of steps from one event is capped at 64.
    EXPECT_EQ(Translate(t, SdlWheel(INT32_MIN)).size(), 64u);
}

TEST(SdlWindowEvents, FocusCloseAndExposure) {
    platform::SdlEventTranslator t;
    using V = std::vector<AppEvent>;
    EXPECT_EQ(Translate(t, SdlWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)), (V{AppEvent::FocusGained()}));
    EXPECT_EQ(Translate(t, SdlWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), (V{AppEvent::FocusLost()}));
    SDL_Event modal = SdlWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // The mark in data1 is what tells a focus loss caused by a modal window from an ordinary one.
    modal.window.data1 = platform::ModalFocusMark;
    EXPECT_EQ(Translate(t, modal), (V{AppEvent::FocusLost(platform::FocusCause::ModalWindow)}));
    EXPECT_EQ(Translate(t, SdlWindowEvent(SDL_WINDOWEVENT_EXPOSED)), (V{AppEvent::Expose()}));
    EXPECT_EQ(Translate(t, SdlWindowEvent(SDL_WINDOWEVENT_CLOSE)), (V{AppEvent::Close()}));
    // SDL_QUIT is not a window event, yet it must lead to the same Close as the window's own close
    // event.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(Translate(t, quit), (V{AppEvent::Close()}));
    EXPECT_TRUE(Translate(t, SdlWindowEvent(SDL_WINDOWEVENT_MOVED)).empty());
}

} // namespace
