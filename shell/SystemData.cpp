/*
 * Turns the settings and progress record into its fixed-size file image and back, and guards the
 * file on disk against being replaced after a failed read. One field walk serves both directions:
 * a reader visitor fills a record from bytes, a writer visitor fills bytes from a record. Parsing
 * falls back to a new record when the magic differs, so callers get a usable record on every path.
 * Before a save, TakeFromPlayer must bring the player's blocks into the record; Write then refuses
 * if the earlier Read ended as unreadable.
 */
#include "shell/SystemData.h"

#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"
#include "platform/ShiftJis.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array<char, 4> SystemDataMagic{'P', 'L', 'M', '1'};
constexpr std::size_t FaceBytes = sizeof(tagSYSTEMDATA::FontFace);

// The one description of the file's fields, in file order, shared by the
// reader and the writer so that the two cannot drift apart.
template <class Record, class Visitor>
void VisitFields(Record& r, Visitor& v) {
    // Order and widths alone decide where a field lands, as neither visitor is given an offset.
    // MusicVolume, for example, follows 4 + 4 + 6 + 64 + 2 = 80 bytes, which is its offset 0x050.
    // Leaving out a field would shift all later ones, and the reserved bytes are visited for that
    // reason too.
    v.Bytes(r.Magic);
    v.Bytes(r.Reserved004);
    v.U8(r.MessageSpeed);
    v.U8(r.TextShadow);
    v.U8(r.FullScreen);
    v.U8(r.SkipMode);
    v.U8(r.EffectLevel);
    v.U8(r.Reserved00D);
    v.Face(r.FontFace);
    v.U8(r.TwoColourText);
    v.U8(r.SoundOff);
    v.U16(r.MusicVolume);
    v.U16(r.EffectVolume);
    v.U16(r.VoiceVolume);
    v.U16(r.AutoWait);
    v.U16(r.Spare);
    v.Bytes(r.Reserved05A);
    v.U8(r.NoAntiAlias);
    v.U8(r.Cursor);
    v.U8(r.Reserved05E);
    v.U8(r.Reserved05F);
    v.U16(r.Reserved060);
    v.Bytes(r.Reserved062);
    v.Bytes(r.VoiceOff);
    v.Bytes(r.Reserved084);
    v.Bytes(r.CgSeen);
    v.Bytes(r.ScenarioSeen);
    v.Bytes(r.ReadBits);
}

// The face as the field holds it: up to its first zero, and never beyond the
// field, so a field without a zero cannot run into the settings after it.
std::string_view FaceText(const std::array<char, FaceBytes>& field) {
    // Without a zero, find gives npos and substr keeps all 64 bytes; SjisFit then cuts to 63,
    // leaving room for the terminator.
    const std::string_view all(field.data(), field.size());
    return platform::SjisFit(all.substr(0, all.find('\0')), FaceBytes - 1);
}

void StoreFace(std::array<char, FaceBytes>& field, std::string_view name) {
    const std::string_view text = platform::SjisFit(name, FaceBytes - 1);
    // Clearing first removes the tail of a longer old name. It also means name must not point into
    // field itself, or it would be wiped before the copy.
    field.fill('\0');
    std::copy(text.begin(), text.end(), field.begin());
}

struct FieldReader {
    platform::ByteReader In;

    template <class T, std::size_t N>
    void Bytes(std::array<T, N>& field) {
        In.Bytes(field.data(), N);
    }
    void U8(std::uint8_t& v) { v = In.U8(); }
    void U16(std::uint16_t& v) { v = In.U16(); }
    void Face(std::array<char, FaceBytes>& field) {
        // The raw bytes go through a separate array so that whatever follows the first zero in the
        // file is dropped instead of kept in the record.
        std::array<char, FaceBytes> raw{};
        In.Bytes(raw.data(), raw.size());
        StoreFace(field, FaceText(raw));
    }
};

struct FieldWriter {
    std::array<std::uint8_t, SystemDataSize> Out{};
    std::size_t Pos = 0;

    template <class T, std::size_t N>
    void Bytes(const std::array<T, N>& field) {
        // N counts elements, so this is right only for arrays of one-byte types, which is all
        // VisitFields passes.
        std::memcpy(Out.data() + Pos, field.data(), N);
        Pos += N;
    }
    void U8(std::uint8_t v) { Out[Pos++] = v; }
    void U16(std::uint16_t v) {
        platform::StoreU16(Out.data() + Pos, v);
        Pos += 2;
    }
    void Face(const std::array<char, FaceBytes>& field) {
        // FontFace is a public member and may have been filled without SetFaceName, so it is
        // normalised again on a copy; the record is const here.
        std::array<char, FaceBytes> clean{};
        StoreFace(clean, FaceText(field));
        Bytes(clean);
    }
};

} // namespace

tagSYSTEMDATA NewSystemData() {
    // Fields not assigned below keep the zero of their member initialisers.
    tagSYSTEMDATA r;
    r.Magic = SystemDataMagic;
    r.MessageSpeed = 1;
    r.TextShadow = 1;
    r.Reserved00D = 2;
    r.MusicVolume = 70;
    r.EffectVolume = 70;
    r.VoiceVolume = 70;
    r.AutoWait = 30;
    r.Spare = 30;
    r.Reserved060 = 200;
    return r;
}

bool ParseSystemData(std::span<const std::uint8_t> bytes, tagSYSTEMDATA& record) {
    // A shorter file fills only its length; the rest of the record stays zero.
    std::array<std::uint8_t, SystemDataSize> image{};
    // With the magic present, a short file counts as valid and its missing fields are zero, not
    // the defaults: an 80-byte file gives MusicVolume 0, not 70.
    const std::size_t n = std::min(bytes.size(), image.size());
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(image.data(), bytes.data(), n);

    FieldReader reader{platform::ByteReader(image.data(), image.size())};
    tagSYSTEMDATA read;
    VisitFields(read, reader);
    const bool ours = reader.In.Ok() && read.Magic == SystemDataMagic;
    record = ours ? read : NewSystemData();
    record.Reserved05F = 0;
    return ours;
}

std::array<std::uint8_t, SystemDataSize> SerializeSystemData(const tagSYSTEMDATA& record) {
    FieldWriter writer;
    VisitFields(record, writer);
    return writer.Out;
}

std::string FaceNameOf(const tagSYSTEMDATA& record) { return std::string(FaceText(record.FontFace)); }

void SetFaceName(tagSYSTEMDATA& record, std::string_view name) { StoreFace(record.FontFace, name); }

PlayerBlocks BlocksOf(tagSYSTEMDATA& record) {
    // The spans refer to the record's own memory, so they are valid only while the record exists
    // and stays in place.
    return {record.VoiceOff, record.CgSeen, record.ScenarioSeen, record.ReadBits};
}

ConstPlayerBlocks BlocksOf(const tagSYSTEMDATA& record) {
    return {record.VoiceOff, record.CgSeen, record.ScenarioSeen, record.ReadBits};
}

ConstPlayerBlocks AsConst(const PlayerBlocks& blocks) {
    return {blocks.VoiceOff, blocks.CgSeen, blocks.ScenarioSeen, blocks.ReadBits};
}

void CopyPlayerBlocks(const ConstPlayerBlocks& from, const PlayerBlocks& to) {
    std::copy(from.VoiceOff.begin(), from.VoiceOff.end(), to.VoiceOff.begin());
    std::copy(from.CgSeen.begin(), from.CgSeen.end(), to.CgSeen.begin());
    std::copy(from.ScenarioSeen.begin(), from.ScenarioSeen.end(), to.ScenarioSeen.begin());
    std::copy(from.ReadBits.begin(), from.ReadBits.end(), to.ReadBits.begin());
}

void TakeFromPlayer(tagSYSTEMDATA& record, bool skipMode, const ConstPlayerBlocks& player) {
    record.SkipMode = skipMode ? 1 : 0;
    CopyPlayerBlocks(player, BlocksOf(record));
}

SystemDataFile::SystemDataFile(platform::MessageBoxes& messages) : Messages(&messages) {}

tagSYSTEMDATA SystemDataFile::Read() {
    tagSYSTEMDATA record;
    const platform::FileHandle file = platform::FileOpenRead(FileName);
    if (file == platform::NoFileHandle) {
        // Something that is there but cannot be opened (no permission, a
        // folder in its place) is not a first start: replacing it at the
        // close would wipe every mark it holds.
        if (platform::FileExists(FileName) || platform::DirectoryExists(FileName)) {
            Last = Outcome::Unreadable;
            Messages->ShowMessage(std::string("ファイルが開けません:").append(FileName));
        } else {
            Last = Outcome::Missing;
            platform::EnsureDirectory(FolderName);
        }
        // Empty input fails the magic check and so yields the new record; the result is ignored
        // because Last is already set.
        ParseSystemData({}, record);
        return record;
    }

    std::array<std::uint8_t, SystemDataSize> bytes{};
    const std::int64_t length = platform::FileLength(file);
    // The length is clamped before narrowing, so a file of several gigabytes becomes 9728 and
    // cannot overflow. An empty file gives 0, skips the read and ends as OtherMagic, not
    // Unreadable.
    const std::int32_t wanted =
        length < 0 ? -1 : static_cast<std::int32_t>(std::min<std::int64_t>(length, SystemDataSize));
    const std::int32_t got = wanted > 0 ? platform::FileRead(file, bytes.data(), wanted) : 0;
    platform::FileClose(file);
    // A partial read counts as a failure. Parsed as a short file, it would pass with zeroed marks,
    // and the next Write would put those over the good file.
    if (wanted < 0 || got != wanted) {
        Last = Outcome::Unreadable;
        Messages->ShowMessage(std::string("ファイルが開けません:").append(FileName));
        ParseSystemData({}, record);
        return record;
    }
    const bool ours = ParseSystemData(std::span(bytes.data(), static_cast<std::size_t>(got)), record);
    // OtherMagic does not block Write, so such a file is replaced at the next save.
    Last = ours ? Outcome::Read : Outcome::OtherMagic;
    return record;
}

bool SystemDataFile::Write(const tagSYSTEMDATA& record) {
    // Returns without a box, since Read has already shown one. Before any Read, Last is None and
    // writing is allowed.
    if (KeepsOldFile()) return false;
    const std::array<std::uint8_t, SystemDataSize> bytes = SerializeSystemData(record);
    platform::EnsureDirectory(FolderName);
    if (platform::WriteFileAtomic(FileName, bytes)) return true;
    Messages->ShowMessage(std::string("ファイルに書き込めません:").append(FileName));
    // Last is left unchanged, so a later Write can try again.
    return false;
}
