#include "scenario/SavFile.h"
#include "shell/SlotHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

// Any start of a slot file gives a slot whose texts fit their fields, with
// at most three preview lines and a whole thumbnail.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, TSlotHeader::HeaderSize> header{};
    const TSlotHeader slot = ParseSlotHeader(std::span<const std::uint8_t>(data, size), header);
    if (slot.Title.size() > savfile::TitleSize) std::abort();
    if (slot.Preview.size() > TSlotHeader::MaxPreviewLines) std::abort();
    std::size_t total = 0;
    for (const auto& line : slot.Preview) total += line.size() + 2;
    if (total > TSlotHeader::HeaderSize - savfile::PreviewOffset - 1) std::abort();
    if (slot.Thumbnail.size() != savfile::ThumbSize) std::abort();
    if (!slot.Saved && (!slot.Title.empty() || !slot.Preview.empty())) std::abort();
    return 0;
}
