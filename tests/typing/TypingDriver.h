#pragma once

#include "graphics/DibUnit.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/Random.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/scenario/ScnDriver.h"
#include "typing/Typing.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace typingtest {

// What goes into the data archive of a test game.
struct TypingData {
    bool Keyboard = true;
    bool Parts = true;
    // Parts the parts set leaves out.
    std::set<std::string> LeftOut;
    bool Layouts = true;
};

// The scenario player on the headless services with the main window's
// typing lines around it: the host commands "アタックモード" and
// "イベントモード" make and start a game; each frame moves the test clock by
// 33 ms, draws one value of the shared generator, ticks the game and then
// updates the player; keys go to the game while it exists. What the player
// presents is copied into Presented, as a window would show it.
class TypingDriver {
public:
    static constexpr std::int32_t InEvent = 6;
    static constexpr std::int32_t InReplay = 19;
    static constexpr std::int32_t InTitle = 2;
    static constexpr std::int32_t InTyping = 22;

    explicit TypingDriver(const TypingData& data = {});

    testsupport::ScnDriver Scn{800, 600};
    platform::HeadlessRasteriser Glyphs;
    // The run's one generator; the player and the compositor draw from it too.
    platform::Random Random{12345};
    std::unique_ptr<TTyping> Typing;
    std::int32_t BonusFlags = 0;
    std::int32_t GameState = InEvent;
    // The window's picture after the latest present.
    std::unique_ptr<TDIBUnit> Presented;
    int Presents = 0;
    // Games made, and the tick results that ended them.
    int GamesStarted = 0;
    std::vector<std::int32_t> Ended;
    // The hooks of the moment the game started (the driver's loggers, or a
    // test's own), given back at the end.
    std::int32_t ReturnState = InEvent;
    platform::Hook<void(std::int32_t)> SavedEnd;
    platform::Hook<std::int32_t(std::string_view)> SavedHost;
    std::string VoiceArchive;

    // A game started by the owner on a player whose scenario waits.
    void StartWaiting(std::int32_t mode);
    // Assembles the source and starts its file.
    void Play(const std::u8string& source, std::string_view file);
    void StartTyping(std::int32_t mode);
    // One frame of the main window.
    void Frame();
    void Frames(int n);
    // Frames until done() holds; false with a failure after maxFrames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames, const std::string& what);
    // The frames of the countdown, until the first problem is shown.
    bool RunToTyping(int maxFrames = 200);
    void KeyDown(int key);
    void KeyUp(int key);
    // Each key pressed and released between two frames.
    void Type(std::string_view keys);
    std::int32_t Phase() const { return Typing ? Typing->state.phase : -99; }
    std::vector<std::string> TakeSound() { return Scn.TakeSound(); }
    std::int16_t Reg(int n) const { return Scn.Player->Registers[static_cast<std::size_t>(n)]; }
};

// A UTF-8 text in Shift-JIS, as the game holds it.
std::string Sjis(std::u8string_view utf8);

} // namespace typingtest
