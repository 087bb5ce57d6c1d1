// An animation clip made of arbitrary bytes, played once and in a loop by
// the scenario player: the header's counts, sizes and offsets and every
// frame's stream must be refused or read without a read outside the entry,
// a write outside the screen or a handle left open. The input is the clip
// entry itself; its first byte also chooses how long each frame step waits.
#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/HeadlessSound.h"
#include "platform/MessageBoxes.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fixtures::TempDir dir;
    static TDIBBox box;
    if (box.Width == 0) box.Create(64, 48);

    fixtures::ArcgWriter archive;
    archive.Add("Data", "op.anm", std::vector<std::uint8_t>(data, data + size));
    const std::string path = dir / "clip.arc";
    if (!archive.WriteTo(path)) std::abort();

    const int openBefore = platform::OpenFileHandleCount();
    platform::ManualClock clock;
    platform::HeadlessSound sound(clock);
    platform::RecordedMessageBoxes messages;
    {
        TScnPlay player(clock, sound);
        player.SetDIBBox(&box);
        player.DataArc = std::make_unique<TArcLoad>(messages);
        if (!player.DataArc->Open(path)) std::abort();
        const std::uint32_t step = size > 0 ? data[0] % 67u : 33u;
        for (const char loop : {'N', 'L'}) {
            player.PlayClip("Data\\op.anm", loop);
            for (int frame = 0; frame < 40 && player.Mode == TScnPlay::ModeClip; ++frame) {
                clock.Advance(step);
                player.StepClip();
            }
            player.StopClip();
        }
    }
    if (platform::OpenFileHandleCount() != openBefore) std::abort();
    return 0;
}
