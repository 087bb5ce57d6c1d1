// An archive (ARCG) as the game opens it: the index read, lookups of names in
// every form the scripts use, each found entry read to its end, and a picture
// loaded straight from the archive's handle.

#include "fuzz/FuzzSupport.h"
#include "graphics/Arcload.h"
#include "graphics/DibUnit.h"
#include "platform/MessageBoxes.h"

#include <cstdint>
#include <cstddef>

namespace {

// The names the seeds hold, in other cases and spellings: folders, a nested
// folder, a colon, no folder, and names whose double-byte characters end in
// 0x5C ("表" is 95 5C, "ソ" is 83 5C), which must not split the name.
const char* const LookupNames[] = {
    "SE\\click.wav", "se\\CLICK.WAV", "BG\\ev01.bmp", "bg\\EV02.BMP", "Bg\\cg.JPG",
    "readme",        "\\readme",      "表\\ソ.txt",   "表\\ソ.TXT",   "data\\sub\\x.dat",
    "DATA\\SUB\\X.DAT", "data\\sub:x.dat", "BG\\",      "",              "missing\\none.bmp",
};

void ReadToEnd(TArcLoad& arc) {
    std::uint8_t buffer[512];
    std::uint32_t left = arc.Size;
    while (left > 0) {
        const std::int32_t want = static_cast<std::int32_t>(left < sizeof buffer ? left : sizeof buffer);
        const std::int32_t got = arc.Read(buffer, want);
        if (got <= 0) break;
        fuzzsupport::Require(got <= want, "an archive read returned more than was asked");
        left -= static_cast<std::uint32_t>(got);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput({data, size});
    fuzzsupport::HandleCheck handles;
    platform::RecordedMessageBoxes boxes;
    TArcLoad arc(boxes);
    if (!arc.Open(path)) return 0;
    for (const char* name : LookupNames) {
        if (arc.Locate(name)) {
            ReadToEnd(arc);
            arc.Close();
        }
        if (arc.FindIndex(name) >= 0) {
            TDIBUnit unit;
            unit.LoadImage(arc.Handle, arc.Size, true);
            arc.Reset();
            fuzzsupport::RequireWholeUnit(&unit);
        }
    }
    return 0;
}
