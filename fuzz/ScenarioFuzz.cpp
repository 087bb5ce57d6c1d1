// The scenario player over a script archive made from the input: the input
// is the script "start", its second half the script "sub", and the whole
// input is also each name table. The player runs it frame by frame with a
// small frame budget, the reader clicking, pressing keys, skipping and
// answering host commands now 0 and now 1; then variables are looked up in
// the table. Any walk past the data, an unbounded loop or a handle left
// open counts as a crash.

#include "fuzz/FuzzSupport.h"
#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/HeadlessSound.h"
#include "platform/MessageBoxes.h"
#include "scenario/ScnPlay.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Frames = 120;

std::int32_t Host(void* context, std::string_view) {
    auto* count = static_cast<int*>(context);
    return (*count)++ % 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScenarioInput(data, size);

    fuzzsupport::HandleCheck handles;
    TDIBBox& box = fuzzsupport::Screen(64, 48);
    platform::ManualClock clock;
    platform::HeadlessSound sound(clock);
    platform::RecordedMessageBoxes messages;
    {
        TScnPlay player(clock, sound);
        player.SetDIBBox(&box);
        // Enough for any script that waits; a loop that never does runs the
        // whole budget every frame, and 120 frames of it must stay well
        // inside the second an input may take under the sanitizers.
        player.FrameBudget = 5000;
        player.ReadOnlySkipSwitch = 1;
        int hostCalls = 0;
        player.Hooks.HostCommand = decltype(player.Hooks.HostCommand)::Function(&hostCalls, &Host);
        player.ScriptArc = std::make_unique<TArcLoad>(messages);
        fuzzsupport::Require(player.ScriptArc->Open(path), "the archive opens");
        player.LoadNameTables();
        player.StartScenario("start");
        for (int frame = 0; frame < Frames; ++frame) {
            clock.Advance(33);
            if (frame % 7 == 3) player.MouseDown(frame % 2, 0, frame, frame);
            if (frame % 11 == 5) player.KeyDown(0x0D, 0);
            if (frame == 40) player.SetSkip(true);
            if (frame == 80) player.SetSkip(false);
            player.Update(static_cast<std::uint8_t>(frame % 3 != 0));
            fuzzsupport::Require(player.Pc <= player.ScriptSize(), "the program counter stays in the file");
            fuzzsupport::Require(player.State.WindowCount >= 0 && player.State.WindowCount <= 8,
                                 "the window records stay in their array");
        }
        fuzzsupport::FinishScenarioRun(player, data, size);
    }
    return 0;
}
