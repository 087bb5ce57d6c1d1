#pragma once

#include "graphics/Arcload.h"
#include "tests/fixtures/ArcgWriter.h"
#include "graphics/DibBox.h"
#include "platform/Clock.h"
#include "platform/HeadlessSound.h"
#include "platform/MessageBoxes.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/ScriptArchiveWriter.h"
#include "tests/fixtures/TempDir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A player on the headless services, driven frame by frame on the test
// clock. Every hook the owner would fill writes a line into Log ("end 0",
// "host SetDate", "label Start"), so tests compare the order of what the
// player reported. A run that does not reach its goal fails the test with
// the player's state instead of hanging.
class ScnDriver {
public:
    static constexpr std::uint32_t FrameMs = 33;

    explicit ScnDriver(int width = 64, int height = 48);
    ~ScnDriver();
    ScnDriver(const ScnDriver&) = delete;
    ScnDriver& operator=(const ScnDriver&) = delete;

    platform::ManualClock Clock;
    platform::HeadlessSound Sound{Clock};
    platform::RecordedMessageBoxes Messages;
    TDIBBox Box;
    fixtures::TempDir Dir;
    std::unique_ptr<TScnPlay> Player;

    std::vector<std::string> Log;
    int Repaints = 0;
    // What the host-command and script-command hooks answer.
    std::function<std::int32_t(std::string_view)> HostAnswer = [](std::string_view) { return 1; };
    std::function<std::int32_t(std::string_view)> ScriptAnswer = [](std::string_view) { return 1; };
    // Called from the end-of-script hook after it is logged.
    std::function<void()> OnEnd;

    // Writes the archive into the test folder and hands it to the player as
    // its script archive, then loads the name tables as the owner does.
    void UseScripts(const fixtures::ScriptArchiveWriter& archive, bool loadNameTables = true);
    // Assembles the source (the line format of ScenarioAssembler.h) into
    // the script archive; the listing goes into failure messages.
    void UseScenario(std::u8string_view source, bool loadNameTables = true);
    // The same from a std::string of UTF-8, for sources put together in a test.
    void UseScenario(const std::string& utf8Source, bool loadNameTables = true);
    // The loaded script around the program counter, for failure messages.
    std::string Where() const;
    fixtures::AssembledScenario Scenario;
    void Start(std::string_view file) { Player->StartScenario(file); }

    // One frame: the clock moves on by a frame, then one update.
    void Frame(std::uint8_t draw = 1);
    void Frames(int n);
    // Frames until done() holds; false, with a failure naming what was
    // awaited and the player's mode, after maxFrames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames, const std::string& what);
    bool RunToEnd(int maxFrames = 1000);
    bool Ended() const;

    void Click(int button = 0, std::int32_t x = 0, std::int32_t y = 0);
    // A voice that plays until StopVoice (the player's or the test's).
    void PlayVoice();
    // The sound calls since the last call, queries left out.
    std::vector<std::string> TakeSound();
    void Key(std::uint16_t key);

    // Writes the archive into the test folder and hands it to the player as
    // its data archive.
    void UseData(const fixtures::ArcgWriter& archive);

    // The lines logged since the last call.
    std::vector<std::string> Take();
    // Fills every hook with a logger (the button hooks and the flag source
    // stay empty, as the owner leaves them).
    void AttachHooks();
};

} // namespace testsupport
