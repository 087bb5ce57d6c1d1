#include "shell/SlotHeader.h"

#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "platform/ShiftJis.h"
#include "scenario/SavFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

static_assert(savfile::ThumbOffset == TSlotHeader::HeaderSize);

constexpr std::size_t CountOffset = savfile::PreviewOffset;
constexpr std::size_t FirstRecord = CountOffset + 1;
// A record: its size byte, a byte the screen does not read, then its text.
constexpr std::size_t RecordTextOffset = 2;

// A field cut in the middle of a double-byte character keeps no half of it.
std::string WholeCharacters(std::string text) {
    if (!text.empty() && platform::IsSjisLeadByte(static_cast<unsigned char>(text.back())) &&
        !platform::IsSjisTrailByte(text, text.size() - 1))
        text.pop_back();
    return text;
}

} // namespace

TSlotHeader ParseSlotHeader(std::span<const std::uint8_t> data,
                            std::array<std::uint8_t, TSlotHeader::HeaderSize>& header) {
    TSlotHeader slot;
    header.fill(0);
    if (!data.empty()) std::memcpy(header.data(), data.data(), std::min(data.size(), header.size()));
    slot.Thumbnail.assign(savfile::ThumbSize, 0);
    if (data.size() < sizeof savfile::Magic || std::memcmp(data.data(), savfile::Magic, sizeof savfile::Magic) != 0)
        return slot;
    slot.Saved = true;

    // Every field lies inside the header, which is always whole here.
    platform::ByteReader in(header.data(), header.size());
    in.Seek(savfile::TitleOffset);
    slot.Title = WholeCharacters(in.FieldText(savfile::TitleSize));

    in.Seek(CountOffset);
    const auto count = static_cast<std::int8_t>(in.U8());
    const int lines = std::min<int>(count, TSlotHeader::MaxPreviewLines);
    // The walk steps by each record's signed size: one of 0 or less, or one
    // that runs past the header, ends it rather than stepping back or out.
    std::size_t at = FirstRecord;
    for (int i = 0; i < lines; ++i) {
        in.Seek(at);
        const auto size = static_cast<std::int8_t>(in.U8());
        if (!in.Ok() || size <= 0) break;
        in.Seek(at);
        const std::span<const std::uint8_t> record = in.View(static_cast<std::size_t>(size));
        if (!in.Ok()) break;
        platform::ByteReader text(record.subspan(std::min(RecordTextOffset, record.size())));
        slot.Preview.push_back(WholeCharacters(text.FieldText(text.Size())));
        at += static_cast<std::size_t>(size);
    }

    if (data.size() > TSlotHeader::HeaderSize) {
        const std::size_t have = std::min(data.size() - TSlotHeader::HeaderSize, savfile::ThumbSize);
        std::memcpy(slot.Thumbnail.data(), data.data() + TSlotHeader::HeaderSize, have);
    }
    return slot;
}

bool ReadSlotHeader(std::string_view path, TSlotHeader& slot,
                    std::array<std::uint8_t, TSlotHeader::HeaderSize>& header) {
    const platform::FileHandle handle = platform::FileOpenRead(path);
    if (handle == platform::NoFileHandle) return false;
    const platform::FileCloser closer(handle);
    const std::int64_t length = platform::FileLength(handle);
    const std::size_t want = TSlotHeader::HeaderSize + savfile::ThumbSize;
    std::vector<std::uint8_t> bytes(length > 0 ? std::min<std::size_t>(static_cast<std::uint64_t>(length), want) : 0);
    // A file that cannot give what its length promised shows as not saved.
    if (!bytes.empty() && !platform::FileReadExact(handle, bytes.data(), bytes.size())) bytes.clear();
    slot = ParseSlotHeader(bytes, header);
    slot.FileDate = platform::FilePackedDate(handle);
    return true;
}

std::string FormatSlotDate(std::int32_t packed) {
    const auto value = static_cast<std::uint32_t>(packed);
    const unsigned year = 1980 + (value >> 25);
    const unsigned month = (value >> 21) & 0x0F;
    const unsigned day = (value >> 16) & 0x1F;
    const unsigned hour = (value >> 11) & 0x1F;
    const unsigned minute = (value >> 5) & 0x3F;
    char text[32];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u", year, month, day, hour, minute);
    return text;
}
