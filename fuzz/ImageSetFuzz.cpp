// An image set (MBF0) read the three ways the game reads one: whole, lazily
// (each picture when asked for, behind a cache of four), and as its stated
// size decides. Every picture is asked for by number and by name, more than
// the cache holds, and held pictures are drawn after the cache moved on.

#include "fuzz/FuzzSupport.h"
#include "graphics/DibBox.h"
#include "graphics/Mbf.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class Mode { Whole, Lazy, Stated };

void Exercise(const std::string& path, Mode mode, TDIBBox& box) {
    TMBF set;
    set.ReadWhole = mode == Mode::Whole;
    set.Lazy = mode == Mode::Lazy;
    set.Load(path, platform::FileOpenRead(path));
    const int count = set.GetCount();
    fuzzsupport::Require(count >= 0, "a negative picture count");
    fuzzsupport::Require(set.GetUnit(-1) == nullptr && set.GetUnit(count) == nullptr,
                         "a picture outside the set");

    std::vector<TDIBUnit*> held;
    if (count > 0) {
        held.push_back(set.HoldUnit(0));
        held.push_back(set.HoldUnit(count - 1));
    }
    // Twice round, so a lazy set evicts and reads every picture again.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            TDIBUnit* unit = set.GetUnit(i);
            fuzzsupport::RequireWholeUnit(unit);
            box.Draw(nullptr, unit, unit ? unit->X : 0, unit ? unit->Y : 0);
        }
    }
    for (int i = 0; i < count; ++i) {
        const std::string name = set.Entries[static_cast<std::size_t>(i)]->Name;
        TDIBUnit* unit = set.FindUnit(name);
        fuzzsupport::Require(set.FindIndex(name) >= 0 && set.FindIndex(name) <= i, "a name not found");
        fuzzsupport::RequireWholeUnit(unit);
        box.Draw(nullptr, unit, 0, 0);
    }
    set.FindUnit("");
    set.FindUnit("base");
    for (TDIBUnit* unit : held) {
        fuzzsupport::RequireWholeUnit(unit);
        box.Draw(nullptr, unit, 0, 0);
    }
    fuzzsupport::RequireWholeUnit(set.Base.get());
    box.Draw(nullptr, set.Base.get(), 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput({data, size});
    fuzzsupport::HandleCheck handles;
    TDIBBox& box = fuzzsupport::Screen(64, 48);
    for (const Mode mode : {Mode::Whole, Mode::Lazy, Mode::Stated}) Exercise(path, mode, box);
    return 0;
}
