#include "scenario/SavFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

// Any bytes either fail or give an image whose slot file reads back to the
// same bytes: what a load accepts, a save can write again unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    savfile::SaveImage image;
    if (!savfile::Read(bytes, image)) return 0;
    if (image.Calls.size() + 1 != static_cast<std::size_t>(image.State.CallDepth)) std::abort();
    const auto once = savfile::Write(image);
    if (once.size() != size) std::abort();
    savfile::SaveImage again;
    if (!savfile::Read(once, again)) std::abort();
    if (savfile::Write(again) != once) std::abort();
    for (std::int32_t i = 0; i < image.State.WindowCount; ++i) {
        const auto preview = savfile::BuildPreview({}, &image.State.Windows[i]);
        std::size_t at = 1;
        for (int r = 0; r < preview[0]; ++r) {
            const auto step = static_cast<std::int8_t>(preview[at]);
            if (step <= 0) std::abort();
            at += static_cast<std::size_t>(step);
            if (at > preview.size()) std::abort();
        }
    }
    return 0;
}
