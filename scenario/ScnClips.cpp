/*
 * Plays clips by decoding one frame ahead of the screen. PlayClip checks the header, shows frame 0
 * and decodes the next; StepClip waits out the time, shows what ClipDecoded holds and reads
 * another; StopClip returns to ModeRun. ClipHeader, ClipRowSize and ClipHeight must be set before
 * a frame is read. The archive is closed between steps, so the entry is located again each time.
 * SliderRecord stands apart: it adds a slider to the buttons that Hover works on.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/TX04.h"
#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnButton.h"
#include "scenario/ScnRecord.h"

#include <cstring>

// Animation clips (8-bit TX04 frames shown into "Bg") and slider buttons.

namespace {

// The sizes fit together: 256 palette entries of 4 bytes from 108 end at 1132, and 256 table
// entries of 16 bytes from there end at 5228. Changing MaxFrames or an offset means changing this
// too.
constexpr std::size_t ClipHeaderSize = 5228;
constexpr std::size_t FrameCountAt = 8;
constexpr std::size_t WidthAt = 68;
constexpr std::size_t HeightAt = 72;
constexpr std::size_t PaletteAt = 108;
constexpr std::size_t FrameTableAt = 1132;
constexpr std::uint32_t MaxFrames = 256;
// Frame durations count in units of this many milliseconds: a duration of 3 lasts 99.
constexpr std::uint32_t UnitMs = 33;

struct FrameEntry {
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
    std::uint32_t Duration = 0;
};

// Entries are 16 bytes apart, of which the first 12 are read: frame 2 starts at 1132 + 32 = 1164.
// k must stay below MaxFrames to lie within the header.
FrameEntry FrameAt(const std::vector<std::uint8_t>& header, std::uint32_t k) {
    platform::ByteReader r(header);
    r.Seek(FrameTableAt + static_cast<std::size_t>(k) * 16);
    FrameEntry e;
    e.Offset = r.U32();
    e.Size = r.U32();
    e.Duration = r.U32();
    return e;
}

} // namespace

// Reads frame k of the located entry and decodes it; false when it cannot
// be read or does not decode to a whole frame.
static bool ReadClipFrame(TScnPlay& p, TArcLoad& arc, std::uint32_t k, std::vector<std::uint8_t>& packed) {
    const FrameEntry e = FrameAt(p.ClipHeader, k);
    // Frames are stored with padded rows, so sizes here go by ClipRowSize and not by ClipWidth.
    const std::size_t frameBytes = static_cast<std::size_t>(p.ClipRowSize) * static_cast<std::size_t>(p.ClipHeight);
    if (e.Size == 0 || e.Size > frameBytes + TX04Spare) return false;
    // Offset is checked against the entry first, so the subtraction cannot wrap; adding Offset and
    // Size instead could overflow 32 bits and pass.
    if (e.Offset < ClipHeaderSize || e.Offset > p.ClipEntrySize || e.Size > p.ClipEntrySize - e.Offset) return false;
    // Frame offsets count from the start of the clip's entry, hence ClipStart, added in 64 bits.
    if (platform::FileSeek(arc.Handle, static_cast<std::int64_t>(p.ClipStart) + e.Offset, platform::SeekFrom::Begin) < 0)
        return false;
    packed.resize(e.Size);
    if (arc.Read(packed.data(), static_cast<std::int32_t>(e.Size)) != static_cast<std::int32_t>(e.Size)) return false;
    int w = 0, h = 0;
    if (!ReadTX04Size(packed, w, h) || w != p.ClipRowSize || h != p.ClipHeight) return false;
    p.ClipDecoded.assign(frameBytes + TX04Spare, 0);
    // A decode that yields fewer bytes than a whole frame counts as a failure, so callers do not
    // show a partly filled buffer.
    return DecodeTX04(packed, p.ClipDecoded) == static_cast<int>(frameBytes);
}

void TScnPlay::PlayClip(std::string_view name, char loop) {
    // The former clip's buffers go first, so an early return below leaves no old frame to be
    // shown.
    ClipBuffer.clear();
    ClipDecoded.clear();
    ClipLoop = loop == 'L' ? 1 : 0;
    if (!DataArc || !DibBox || !Bg) return;
    if (!DataArc->Locate(name)) return;
    ClipName = std::string(name);
    ClipStart = DataArc->Offset;
    ClipEntrySize = DataArc->Size;
    ClipHeader.assign(ClipHeaderSize, 0);
    const bool headerRead = ClipEntrySize >= ClipHeaderSize &&
                            DataArc->Read(ClipHeader.data(), static_cast<std::int32_t>(ClipHeaderSize)) ==
                                static_cast<std::int32_t>(ClipHeaderSize);
    // After a short read the header is still the full size, zero where nothing arrived, so it can
    // be parsed; headerRead then refuses it below.
    platform::ByteReader r(ClipHeader);
    r.Seek(FrameCountAt);
    ClipFrames = r.U32();
    r.Seek(WidthAt);
    ClipWidth = r.I32();
    ClipHeight = r.I32();
    // The frames must fit the screen they are drawn into.
    if (!headerRead || ClipFrames < 1 || ClipFrames > MaxFrames || ClipWidth < 1 || ClipHeight < 1 ||
        ClipWidth > Bg->Width || ClipHeight > Bg->Height) {
        DataArc->Close();
        return;
    }
    // Rows are padded to a multiple of 4: a width of 101 gives 104, and 100 stays 100.
    ClipRowSize = (ClipWidth + 3) & ~3;
    // Frame 0 must decode before Bg or Mode is touched, so a broken clip leaves the screen and the
    // mode as they were.
    if (!ReadClipFrame(*this, *DataArc, 0, ClipBuffer)) {
        DataArc->Close();
        ClipDecoded.clear();
        ClipBuffer.clear();
        return;
    }
    // ClipFrame names the frame to come. Frame 0 has to be drawn into Bg before frame 1 is read,
    // as both are decoded into the same buffer.
    ClipFrame = 1;
    ClipFrameToUnit(Bg);
    DibBox->Draw(nullptr, Bg, 0, 0);
    // A clip of one frame has no second frame to read ahead.
    if (ClipFrames > 1 && !ReadClipFrame(*this, *DataArc, 1, ClipBuffer)) ClipFrames = 1;
    DataArc->Close();
    Present();
    Mode = ModeClip;
    // Taken after decoding and presenting, so that work is not counted as time the first frame has
    // been on screen.
    ClipLastTime = Clock->Milliseconds();
}

void TScnPlay::StepClip() {
    const std::uint32_t now = Clock->Milliseconds();
    // The time waited is that of the frame about to be shown. The index is held at the last frame
    // so the header table is read within range.
    const std::uint32_t k = ClipFrame < ClipFrames ? ClipFrame : ClipFrames - 1;
    const std::uint32_t duration = FrameAt(ClipHeader, k).Duration;
    // The product is made in 64 bits, as a large duration times 33 would overflow 32. The clock
    // difference survives a wrap: 5 - 0xFFFFFFF0 gives 21.
    const std::uint64_t wait = static_cast<std::uint64_t>(duration) * UnitMs;
    // The clock wraps: the time gone is taken in 32 bits.
    if (static_cast<std::uint64_t>(now - ClipLastTime) < wait) return;
    // Set to now and not to the time the frame was due, so a late step is not followed by a burst
    // of quick ones.
    ClipLastTime = now;
    if (ClipFrame >= ClipFrames - 1) {
        if (!ClipLoop || ClipFrames < 2) {
            StopClip();
            return;
        }
        ClipFrame = 0;
    }
    ClipFrameToUnit(Bg);
    if (DibBox) DibBox->Draw(nullptr, Bg, 0, 0);
    Present();
    ++ClipFrame;
    if (!DataArc || !DataArc->Locate(ClipName)) return;
    ClipStart = DataArc->Offset;
    // An entry of another size than at the start is no longer the one the kept header describes,
    // so its frames are not read.
    const bool read = ClipEntrySize == DataArc->Size && ReadClipFrame(*this, *DataArc, ClipFrame, ClipBuffer);
    DataArc->Close();
    // A frame that cannot be had ends the clip rather than showing stale pixels.
    if (!read) StopClip();
}

// The shrink calls ask for the buffers' memory back, which clearing alone does not do. Bg keeps
// the last frame drawn into it.
void TScnPlay::StopClip() {
    ClipBuffer.clear();
    ClipBuffer.shrink_to_fit();
    ClipDecoded.clear();
    ClipDecoded.shrink_to_fit();
    Mode = ModeRun;
}

void TScnPlay::ClipFrameToUnit(TDIBUnit* unit) {
    if (!unit || !unit->Pixels || unit->BytesPerPixel < 3) return;
    const std::size_t frameBytes = static_cast<std::size_t>(ClipRowSize) * static_cast<std::size_t>(ClipHeight);
    if (ClipDecoded.size() < frameBytes || ClipHeader.size() < ClipHeaderSize) return;
    if (ClipWidth > unit->Width || ClipHeight > unit->Height) return;
    const std::uint8_t* palette = ClipHeader.data() + PaletteAt;
    for (std::int32_t i = 0; i < ClipHeight; ++i) {
        const std::uint8_t* src = ClipDecoded.data() + static_cast<std::size_t>(i) * ClipRowSize;
        // The row order is reversed between frame and unit: in a clip 480 high, source row 0 goes
        // to row 479 and the last to row 0.
        std::uint8_t* dst = unit->GetRow(ClipHeight - 1 - i);
        if (!dst) continue;
        for (std::int32_t j = 0; j < ClipWidth; ++j) {
            const std::uint8_t p = src[j];
            // Index 255 leaves the pixel in Bg as it is, so a frame may hold just what differs
            // from the one before.
            if (p == 255) continue;
            // Palette entries are 4 bytes apart but 3 are copied, so the fourth byte of a 4-byte
            // pixel keeps its value.
            std::memcpy(dst + static_cast<std::size_t>(j) * unit->BytesPerPixel, palette + p * 4, 3);
        }
    }
    unit->AddDirty(0, 0, ClipWidth, ClipHeight);
}

void TScnPlay::SliderRecord(const std::uint8_t* record) {
    if (!DibBox) return;
    const std::int16_t reg = scnrecord::I16(record, 2);
    std::size_t at = 4;
    const std::string_view name = scnrecord::NextText(record, at);
    const std::string_view target = scnrecord::NextText(record, at);
    const std::string_view caption = scnrecord::NextText(record, at);

    // The last '.' that is a character of its own splits set and pattern.
    std::size_t dot = std::string_view::npos;
    // "VOL.BAR.3" gives set "VOL.BAR" and pattern "3". A name without a dot is a set with an empty
    // pattern name.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (platform::IsSjisLeadByte(static_cast<unsigned char>(name[i]))) ++i;
        else if (name[i] == '.') dot = i;
    }
    const std::string_view set = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view pattern = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    // The bundle must already be in the compositor's list; the archive is not tried, and without
    // it no slider is made.
    TBal* bal = DibBox->FindBal(set);
    if (!bal) return;

    auto button = std::make_unique<tagSBUTTON>();
    button->Kind = tagSBUTTON::KindSlider;
    button->Register = reg;
    button->Name = std::string(name);
    button->Target = std::string(target);
    button->Caption = std::string(caption);
    button->Bundle = bal;
    button->HitRect.Left = bal->FindPattern(pattern);
    // No item is hovered yet. Hover compares against this, so the first item touched counts as a
    // change and is stored in the register.
    button->HitRect.Right = -1;
    DibBox->DrawPattern(nullptr, bal, button->HitRect.Left, 0, 0);
    // Unlike ButtonRecord this claims no slot in State.Buttons and leaves State.ButtonCount alone.
    Buttons.push_back(std::move(button));
    RedrawRequest = 1;
    UnfocusCurrent();
}
