#include "scenario/SavFile.h"

#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <cstring>

namespace savfile {
namespace {

// Output into a block laid out zero-filled in advance.
class Out {
public:
    // Keeps a reference to the vector and never grows it: the vector must outlive this object and
    // already be large enough for every write.
    explicit Out(std::vector<std::uint8_t>& bytes) : Bytes(bytes) {}
    void At(std::size_t position) { Pos = position; }
    void U8(std::uint8_t v) { Bytes[Pos++] = v; }
    void U16(std::uint16_t v) {
        platform::StoreU16(&Bytes[Pos], v);
        Pos += 2;
    }
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    void U32(std::uint32_t v) {
        platform::StoreU32(&Bytes[Pos], v);
        Pos += 4;
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Raw(const void* data, std::size_t size) {
        if (size) std::memcpy(&Bytes[Pos], data, size);
        Pos += size;
    }
    // A text field: at most size - 1 bytes of whole characters and a zero.
    void Text(std::string_view text, std::size_t size) {
        // The text ends at its first zero, and size must be at least 1. In a field of 4 bytes,
        // "ABCDE" becomes "ABC" and a zero; the bytes 41 41 83 5C become 41 41 and two zeros,
        // since the limit of 3 would split the last character.
        const std::string_view kept = platform::SjisFit(text.substr(0, text.find('\0')), size - 1);
        std::memcpy(&Bytes[Pos], kept.data(), kept.size());
        std::memset(&Bytes[Pos + kept.size()], 0, size - kept.size());
        Pos += size;
    }
    // A fixed char field of a record, as it is, its last byte always 0.
    void Field(const char* field, std::size_t size) {
        // strnlen stops at the field's end, so a field filled to its last byte without a zero is
        // not read past.
        Text(std::string_view(field, ::strnlen(field, size)), size);
    }

private:
    std::vector<std::uint8_t>& Bytes;
    std::size_t Pos = 0;
};

// A fixed char field of a record: its text must end inside it. The bytes
// after the zero are not kept.
void ReadField(platform::ByteReader& in, char* field, std::size_t size) {
    const std::string text = in.FixedString(size);
    std::memset(field, 0, size);
    // Leaves at least the last byte at the zero set above, so the field can be used as a C string.
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Writes field by field rather than copying the struct, so the compiler's padding stays out of the
// file. Every array is written whole, whatever its count says, which gives the state a fixed size;
// ReadState must match it byte for byte.
void WriteState(Out& out, const tagSCNSTATE& s) {
    out.I32(s.WindowIndex);
    out.I32(s.SavedMode);
    out.I32(s.LayerCount);
    out.I32(s.WindowCount);
    out.I32(s.OverlayCount);
    out.I32(s.Reserved);
    out.I32(s.ButtonCount);
    out.I32(s.CallDepth);
    out.I32(s.MenuValue);
    for (const tagLAYERREC& l : s.Layers) {
        out.Field(l.PictureName, sizeof l.PictureName);
        out.I16(l.Mode);
        out.I16(l.X);
        out.I16(l.Y);
    }
    // Two filler bytes, which ReadState skips; the zeros among the overlays and before the buttons
    // are skipped likewise.
    out.I16(0);
    for (const tagWINDOWREC& w : s.Windows) {
        out.I16(w.LayoutNumber);
        out.I16(w.SlotNumber);
        out.Field(w.FaceName, sizeof w.FaceName);
        out.I32(w.Flags);
        out.I32(w.StoredCount);
        out.U8(w.Continue);
        out.Field(w.NamePlate, sizeof w.NamePlate);
        out.Raw(w.Stored, sizeof w.Stored);
        out.U32(w.AppendPosition);
    }
    for (const tagOVERLAYREC& o : s.Overlays) {
        out.Field(o.SetName, sizeof o.SetName);
        out.Field(o.ItemName, sizeof o.ItemName);
        out.I16(0);
        out.I16(0);
        out.I16(o.Kind);
    }
    out.I16(0);
    for (const tagBUTTONREC& b : s.Buttons) {
        out.Field(b.Name, sizeof b.Name);
        out.Field(b.Caption, sizeof b.Caption);
        out.Field(b.Target, sizeof b.Target);
        out.I16(b.X);
        out.I16(b.Y);
        out.I16(b.Left);
        out.I16(b.Top);
        out.I16(b.Right);
        out.I16(b.Bottom);
        out.I16(b.Kind);
    }
}

void ReadState(platform::ByteReader& in, tagSCNSTATE& s) {
    // Clears what an earlier read left, including the fields that are skipped below.
    s = tagSCNSTATE{};
    s.WindowIndex = in.I32();
    s.SavedMode = in.I32();
    s.LayerCount = in.I32();
    s.WindowCount = in.I32();
    s.OverlayCount = in.I32();
    s.Reserved = in.I32();
    s.ButtonCount = in.I32();
    s.CallDepth = in.I32();
    s.MenuValue = in.I32();
    for (tagLAYERREC& l : s.Layers) {
        ReadField(in, l.PictureName, sizeof l.PictureName);
        l.Mode = in.I16();
        l.X = in.I16();
        l.Y = in.I16();
    }
    in.Skip(2);
    for (tagWINDOWREC& w : s.Windows) {
        w.LayoutNumber = in.I16();
        w.SlotNumber = in.I16();
        ReadField(in, w.FaceName, sizeof w.FaceName);
        w.Flags = in.I32();
        w.StoredCount = in.I32();
        w.Continue = in.U8();
        ReadField(in, w.NamePlate, sizeof w.NamePlate);
        in.Bytes(w.Stored, sizeof w.Stored);
        // Recomputed from the stored records once they are checked.
        in.Skip(4);
    }
    for (tagOVERLAYREC& o : s.Overlays) {
        ReadField(in, o.SetName, sizeof o.SetName);
        ReadField(in, o.ItemName, sizeof o.ItemName);
        in.Skip(4);
        o.Kind = in.I16();
    }
    in.Skip(2);
    for (tagBUTTONREC& b : s.Buttons) {
        ReadField(in, b.Name, sizeof b.Name);
        ReadField(in, b.Caption, sizeof b.Caption);
        ReadField(in, b.Target, sizeof b.Target);
        b.X = in.I16();
        b.Y = in.I16();
        b.Left = in.I16();
        b.Top = in.I16();
        b.Right = in.I16();
        b.Bottom = in.I16();
        b.Kind = in.I16();
    }
}

// Lets a check set the reason and return false in one statement; why may be null.
bool Refuse(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

} // namespace

std::string SlotPath(int n) { return "Saves\\Pelmira" + std::to_string(n) + ".Sav"; }

// Picks the first of slots 21 to 24 that has no file; when all exist, the one with the oldest
// date, to be overwritten.
int AutoSaveSlot() {
    constexpr int first = 21;
    constexpr int last = 24;
    for (int n = first; n <= last; ++n)
        if (!platform::FileExists(SlotPath(n))) return n;
    // Stays the answer when none of the four files can be opened.
    int best = first;
    std::uint32_t oldest = 0;
    bool found = false;
    for (int n = first; n <= last; ++n) {
        const platform::FileHandle handle = platform::FileOpenRead(SlotPath(n));
        // A slot that cannot be opened is not a candidate.
        if (handle == platform::NoFileHandle) continue;
        const auto date = static_cast<std::uint32_t>(platform::FilePackedDate(handle));
        platform::FileClose(handle);
        // The strict comparison lets the lower slot number win between equal dates. found is
        // needed because oldest starts at 0, and no unsigned date is below that.
        if (!found || date < oldest) {
            best = n;
            oldest = date;
            found = true;
        }
    }
    return best;
}

// The modes a save may carry. Read refuses any other number, so a mode that is to be saved must be
// listed here too.
bool KnownMode(std::int32_t mode) {
    switch (mode) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 7: case 10: case 11: case 12:
    case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 99:
        return true;
    default:
        return false;
    }
}

// Follows the stored records, each of which begins with its own length in bytes, that byte
// included. Returns where the next record would go, counted from the start of the window record
// and not of Stored. Lengths 5 and 7 with a count of 2 move at from 0 to 5 to 12, and the answer
// is start + 12. 0 means damaged; an empty window answers start.
std::uint32_t WalkStored(const tagWINDOWREC& window) {
    constexpr std::uint32_t start = offsetof(tagWINDOWREC, Stored);
    if (window.StoredCount < 0) return 0;
    std::uint32_t at = 0;
    for (std::int32_t i = 0; i < window.StoredCount; ++i) {
        if (at >= tagWINDOWREC::StoredSize) return 0;
        const std::uint32_t length = window.Stored[at];
        // A length of 0 would keep the walk in place, and one beyond the remaining bytes would
        // lead out of Stored. A record that ends exactly at the end of Stored is accepted.
        if (length == 0 || length > tagWINDOWREC::StoredSize - at) return 0;
        at += length;
    }
    return start + at;
}

std::vector<std::uint8_t> Write(const SaveImage& image) {
    // The size depends on the number of calls alone, and Read demands exactly this size. The zero
    // fill supplies the content of whatever is not written below.
    std::vector<std::uint8_t> bytes(FileSize(image.Calls.size()), 0);
    Out out(bytes);
    out.Raw(Magic, sizeof Magic);
    out.U32(image.ArchiveDate);
    out.Text(image.Title, TitleSize);
    out.Raw(image.Preview.data(), PreviewSize);
    out.Raw(image.Colours.data(), image.Colours.size());
    // A shorter thumbnail leaves zeros behind it and a longer one is cut; the jump to
    // RegistersOffset then puts the registers in place either way. The backlog and StateOffset
    // work the same way.
    const std::size_t thumb = std::min(image.Thumbnail.size(), ThumbSize);
    out.Raw(image.Thumbnail.data(), thumb);
    out.At(RegistersOffset);
    for (const std::int16_t r : image.Registers) out.I16(r);
    out.Raw(image.Flags.data(), image.Flags.size());
    out.I32(image.BacklogNext);
    out.I32(image.BacklogCount);
    out.Raw(image.Backlog.data(), std::min(image.Backlog.size(), BacklogSize));
    out.At(StateOffset);
    tagSCNSTATE state = image.State;
    // The count in the file includes the running script, which is stored ahead of the calls: two
    // calls give 3. It is set in a copy, so the CallDepth that the image carries has no effect.
    state.CallDepth = static_cast<std::int32_t>(image.Calls.size() + 1);
    WriteState(out, state);
    out.Text(image.FileName, FileNameSize);
    out.U32(image.Pc);
    for (const CallEntry& call : image.Calls) {
        out.Text(call.FileName, FileNameSize);
        out.U32(call.Offset);
    }
    // Without a menu name the block stays zero, whatever MenuActive, MenuX and MenuY hold.
    if (!image.MenuName.empty()) {
        out.Text(image.MenuName, MenuNameSize);
        out.U8(image.MenuActive);
        out.U8(0);
        out.U16(0);
        out.I32(image.MenuX);
        out.I32(image.MenuY);
    }
    return bytes;
}


// Fills image while it checks, so after a false return image may be partly overwritten and must
// not be used. why, when given, receives a short word for the check that failed.
bool Read(std::span<const std::uint8_t> data, SaveImage& image, std::string* why) {
    if (data.size() < sizeof Magic || std::memcmp(data.data(), Magic, sizeof Magic) != 0)
        return Refuse(why, "magic");
    if (data.size() < BaseSize) return Refuse(why, "short");
    platform::ByteReader in(data);
    in.Seek(sizeof Magic);
    image.ArchiveDate = in.U32();
    image.Title = in.FixedString(TitleSize);
    if (in.Fail()) return Refuse(why, "title");
    in.Bytes(image.Preview.data(), PreviewSize);
    in.Bytes(image.Colours.data(), image.Colours.size());
    image.Thumbnail.resize(ThumbSize);
    in.Bytes(image.Thumbnail.data(), ThumbSize);
    for (std::int16_t& r : image.Registers) r = in.I16();
    in.Bytes(image.Flags.data(), image.Flags.size());
    image.BacklogNext = in.I32();
    image.BacklogCount = in.I32();
    image.Backlog.resize(BacklogSize);
    in.Bytes(image.Backlog.data(), BacklogSize);
    if (in.Fail()) return Refuse(why, "short");
    // BacklogNext is an index and must stay below BacklogLines, whereas BacklogCount may equal it
    // when the backlog is full.
    if (image.BacklogNext < 0 || image.BacklogNext >= static_cast<std::int32_t>(BacklogLines) ||
        image.BacklogCount < 0 || image.BacklogCount > static_cast<std::int32_t>(BacklogLines))
        return Refuse(why, "backlog");

    ReadState(in, image.State);
    if (in.Fail()) return Refuse(why, "state text");
    tagSCNSTATE& s = image.State;
    // The depth decides the size, so it is checked against the bytes there
    // before anything is made for it.
    const std::int64_t depth = static_cast<std::int64_t>(s.CallDepth) - 1;
    // The running script is taken off again: a stored 3 means two calls. Widening to 64 bits first
    // keeps the subtraction from overflowing for the smallest 32-bit value. A stored 0 gives -1
    // and is refused.
    if (depth < 0 || static_cast<std::uint64_t>(depth) > MaxCallDepth ||
        data.size() != FileSize(static_cast<std::size_t>(depth)))
        return Refuse(why, "depth");
    // Must come before the loop over the windows below, which uses WindowCount as its bound into
    // the fixed array.
    if (s.LayerCount < 0 || s.LayerCount > tagSCNSTATE::MaxLayers || s.WindowCount < 0 ||
        s.WindowCount > tagSCNSTATE::MaxWindows || s.OverlayCount < 0 ||
        s.OverlayCount > tagSCNSTATE::MaxOverlays || s.ButtonCount < 0 ||
        s.ButtonCount > tagSCNSTATE::MaxButtons)
        return Refuse(why, "count");
    // With no windows there is nothing to compare the index with, so any index that is not
    // negative passes.
    if (s.WindowIndex < 0 || (s.WindowCount > 0 && s.WindowIndex >= s.WindowCount))
        return Refuse(why, "window index");
    if (!KnownMode(s.SavedMode)) return Refuse(why, "mode");
    for (std::int32_t i = 0; i < s.WindowCount; ++i) {
        const std::uint32_t end = WalkStored(s.Windows[i]);
        if (end == 0) return Refuse(why, "stored records");
        s.Windows[i].AppendPosition = end;
    }
    // The records past the count are not in use; a new window clears its
    // record before it is used.

    image.FileName = in.FixedString(FileNameSize);
    image.Pc = in.U32();
    image.Calls.clear();
    image.Calls.reserve(static_cast<std::size_t>(depth));
    for (std::int64_t i = 0; i < depth; ++i) {
        CallEntry call;
        call.FileName = in.FixedString(FileNameSize);
        call.Offset = in.U32();
        image.Calls.push_back(std::move(call));
    }
    image.MenuName = in.FixedString(MenuNameSize);
    image.MenuActive = in.U8();
    in.Skip(3);
    image.MenuX = in.I32();
    image.MenuY = in.I32();
    if (in.Fail()) return Refuse(why, "script text");
    return true;
}

// Builds the field as a count byte followed by up to three records of length byte, content and
// zero. Captions take precedence; the window's stored records are used only when there are none.
// With neither, the field is all zeros.
std::array<std::uint8_t, PreviewSize> BuildPreview(std::span<const std::string> captions,
                                                   const tagWINDOWREC* window) {
    // The slot list steps through the records with a signed byte.
    constexpr std::size_t maxRecord = 127;
    std::array<std::uint8_t, PreviewSize> preview{};
    if (!captions.empty()) {
        std::size_t at = 1;
        std::uint8_t n = 0;
        for (const std::string& caption : captions) {
            if (n == 3) break;
            const std::string_view text =
                platform::SjisFit(std::string_view(caption).substr(0, caption.find('\0')), maxRecord - 3);
            // The three extra bytes are the length itself, the 0x09 and the closing zero. A
            // caption of 4 bytes gives 7: placed at 1, its text fills 3 to 6, its zero is at 7,
            // and the next record starts at 8.
            const std::size_t length = text.size() + 3;
            // The record and the closing zero byte after all records.
            if (at + length + 1 > PreviewSize) break;
            preview[at] = static_cast<std::uint8_t>(length);
            preview[at + 1] = 0x09;
            std::memcpy(&preview[at + 2], text.data(), text.size());
            preview[at + 2 + text.size()] = 0;
            at += length;
            ++n;
        }
        preview[0] = n;
        preview[at] = 0;
        return preview;
    }
    if (window) {
        std::size_t at = 1;
        std::uint8_t n = 0;
        std::size_t from = 0;
        // A negative count is treated as no records. The window may not have been through Read, so
        // the lengths are checked again here as in WalkStored.
        const std::int32_t stored = std::max(window->StoredCount, 0);
        for (std::int32_t i = 0; i < stored && n < 3; ++i) {
            if (from >= tagWINDOWREC::StoredSize) break;
            const std::size_t length = window->Stored[from];
            if (length == 0 || length > tagWINDOWREC::StoredSize - from) break;
            // A stored record is copied whole or not at all, and the first one that does not fit
            // ends the copying, so the preview holds an unbroken run from the window's first
            // record.
            if (length <= maxRecord && at + length <= PreviewSize) {
                std::memcpy(&preview[at], &window->Stored[from], length);
                // A text that lost its zero in the record still ends in the field.
                if (length >= 2) preview[at + length - 1] = 0;
                at += length;
                ++n;
            } else {
                break;
            }
            from += length;
        }
        preview[0] = n;
    }
    return preview;
}

} // namespace savfile
