/*
 * Reads an animation bundle in two independent sections and answers bounds-checked lookups into
 * the result. TBal::Load reads the bundle's header, seeks to each section by its offset from the
 * bundle's start and hands the same handle to TAnm and then TDBL. Both parse into local lists and
 * replace their members only once the whole section has passed, so a failed load changes nothing.
 * RefreshNames must follow a change of the animation lists, because the name searches use its
 * copies. Pointers from the getters last only until the next successful load.
 */
#include "graphics/Bal.h"

#include "platform/ByteReader.h"
#include "platform/ShiftJis.h"

#include <cstring>

namespace {

// The version digit of a section; -1 when the byte is no digit.
int VersionDigit(std::uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// The bytes left in the file behind the handle's position, so that a damaged
// count is refused before anything of its size is allocated.
std::int64_t BytesLeft(platform::FileHandle handle) {
    // A failed tell, or a length below the position, counts as nothing left, so ReadBlock then
    // refuses every count but 0.
    const std::int64_t at = platform::FileTell(handle);
    const std::int64_t length = platform::FileLength(handle);
    return at < 0 || length < at ? 0 : length - at;
}

bool ReadBlock(platform::FileHandle handle, std::vector<std::uint8_t>& out, std::size_t count) {
    if (static_cast<std::uint64_t>(count) > static_cast<std::uint64_t>(BytesLeft(handle))) return false;
    out.resize(count);
    return platform::FileReadExact(handle, out.data(), count);
}

} // namespace

// ---- TAnm ------------------------------------------------------------------

TAnm::TAnm() {
    // A new object has one animation and one pattern, so index 0 of both lists is valid until they
    // are cleared or loaded over.
    AddAnimation();
    AddPattern();
}

TAnm::~TAnm() {
    ClearAnimations();
    ClearPatterns();
}

std::int32_t TAnm::AddAnimation() {
    auto a = std::make_unique<tagANMANIMATION>();
    // The number is the list's size before the push, so the first is "Untitled0" and the numbering
    // starts again after ClearAnimations. Names are not checked for duplicates.
    a->AnimName = "Untitled" + std::to_string(AnimationList.size());
    tagANMOP op;
    op.OpKind = 0;
    op.OpArg = 0;
    op.OpFrames = 1;
    op.OpRest[0] = 4096;
    op.OpRest[1] = 4096;
    a->OpList.push_back(op);
    AnimationList.push_back(std::move(a));
    // The index of the animation just added, usable with GetAnimation until the list is cleared or
    // replaced.
    return static_cast<std::int32_t>(AnimationList.size() - 1);
}

void TAnm::AddPattern() {
    // Named by its own index and left without items, so PatternItemCount gives 0 for it.
    auto p = std::make_unique<tagANMPATTERN>();
    p->PatternName = std::to_string(PatternList.size());
    PatternList.push_back(std::move(p));
}

void TAnm::ClearAnimations() { AnimationList.clear(); }
void TAnm::ClearPatterns() { PatternList.clear(); }

// The list holds owning pointers, so a returned animation stays put while others are added. It
// dies with ClearAnimations or a successful LoadFromFile.
tagANMANIMATION* TAnm::GetAnimation(std::int32_t a) const {
    return a >= 0 && a < AnimationCount() ? AnimationList[a].get() : nullptr;
}

tagANMPATTERN* TAnm::GetPattern(std::int32_t p) const {
    return p >= 0 && p < PatternCount() ? PatternList[p].get() : nullptr;
}

std::int32_t TAnm::OpCount(std::int32_t a) const {
    const tagANMANIMATION* anim = GetAnimation(a);
    return anim ? static_cast<std::int32_t>(anim->OpList.size()) : 0;
}

std::int32_t TAnm::PatternItemCount(std::int32_t p) const {
    const tagANMPATTERN* pattern = GetPattern(p);
    return pattern ? static_cast<std::int32_t>(pattern->ItemList.size()) : 0;
}

// The pointer leads into the animation's own op vector, so adding or removing ops can invalidate
// it too, not just replacing the animation.
tagANMOP* TAnm::GetOp(std::int32_t a, std::int32_t i) const {
    tagANMANIMATION* anim = GetAnimation(a);
    if (!anim || i < 0 || i >= static_cast<std::int32_t>(anim->OpList.size())) return nullptr;
    return &anim->OpList[i];
}

tagANMITEM* TAnm::GetPatternItem(std::int32_t p, std::int32_t i) const {
    tagANMPATTERN* pattern = GetPattern(p);
    if (!pattern || i < 0 || i >= static_cast<std::int32_t>(pattern->ItemList.size())) return nullptr;
    return &pattern->ItemList[i];
}

// The header takes 12 bytes in two reads: the magic and version digit are checked on the first 8,
// and the last 4 are read only when those pass. The counts lie at bytes 6 and 10.
bool TAnm::LoadFromFile(platform::FileHandle handle) {
    std::uint8_t head[12];
    if (!platform::FileReadExact(handle, head, 8) || std::memcmp(head, "ANM", 3) != 0) return false;
    const int version = VersionDigit(head[3]);
    if (version < 0 || !platform::FileReadExact(handle, head + 8, 4)) return false;
    const std::uint16_t animationCount = platform::LoadU16(head + 6);
    const std::uint16_t patternCount = platform::LoadU16(head + 10);

    // Everything is read into new lists first, so that a section cut short
    // leaves the bundle's patterns and animations as they were.
    std::vector<std::unique_ptr<tagANMPATTERN>> patterns;
    std::vector<std::uint8_t> block;
    // The head is 2 skipped bytes, a 2-byte item count and the name: 2 + 2 + 28 = 32 from version
    // 4 on, 2 + 2 + 12 = 16 before.
    const std::size_t patternHead = version >= 4 ? 32 : 16;
    const std::size_t patternName = version >= 4 ? AnmNameField : 12;
    for (int p = 0; p < patternCount; ++p) {
        if (!ReadBlock(handle, block, patternHead)) return false;
        platform::ByteReader in(block);
        in.Skip(2);
        const std::uint16_t items = in.U16();
        auto pattern = std::make_unique<tagANMPATTERN>();
        pattern->PatternName = in.FixedString(patternName);
        if (in.Fail()) return false;
        // An item is four 16-bit values, so 3 items take 24 bytes. The block has exactly the size
        // the loop below consumes, which is why that loop needs no check of its own.
        if (!ReadBlock(handle, block, std::size_t{items} * 8)) return false;
        platform::ByteReader itemsIn(block);
        pattern->ItemList.resize(items);
        for (tagANMITEM& item : pattern->ItemList) {
            // In a version 1 section a word of 0x0500 gives image 5; from version 2 on the whole
            // word is the number, so images above 255 can be named.
            const std::uint16_t image = itemsIn.U16();
            // Old sections kept the image number in the second byte.
            item.ItemImage = static_cast<std::int16_t>(version < 2 ? image >> 8 : image);
            item.ItemUnused = itemsIn.I16();
            item.ItemDx = itemsIn.I16();
            item.ItemDy = itemsIn.I16();
        }
        patterns.push_back(std::move(pattern));
    }

    std::vector<std::unique_ptr<tagANMANIMATION>> animations;
    for (int a = 0; a < animationCount; ++a) {
        // Unlike a pattern's head, an animation's head is 32 bytes in every version.
        if (!ReadBlock(handle, block, 32)) return false;
        platform::ByteReader in(block);
        in.Skip(2);
        const std::uint16_t ops = in.U16();
        auto anim = std::make_unique<tagANMANIMATION>();
        anim->AnimName = in.FixedString(AnmNameField);
        if (in.Fail()) return false;
        // An op takes 16 bytes in both layouts: eight 16-bit values from version 3 on, or 1 + 1 +
        // 2 + 6 bytes and 6 skipped ones before.
        if (!ReadBlock(handle, block, std::size_t{ops} * 16)) return false;
        platform::ByteReader opsIn(block);
        anim->OpList.resize(ops);
        for (tagANMOP& op : anim->OpList) {
            if (version >= 3) {
                op.OpKind = opsIn.U16();
                op.OpArg = opsIn.U16();
                op.OpFrames = opsIn.U16();
                for (std::uint16_t& v : op.OpRest) v = opsIn.U16();
            } else {
                op.OpKind = opsIn.U8();
                op.OpArg = opsIn.U8();
                op.OpFrames = opsIn.U16();
                // The old layout holds only three of the five trailing values; the last two keep
                // the 0 they got from resize.
                for (int i = 0; i < 3; ++i) op.OpRest[i] = opsIn.U16();
                opsIn.Skip(6);
            }
        }
        animations.push_back(std::move(anim));
    }

    // Nothing can fail from here on. The moves free the previous patterns and animations, and
    // counts of 0 leave the lists empty, so even index 0 may then give null.
    AnmVersion = version;
    PatternList = std::move(patterns);
    AnimationList = std::move(animations);
    return true;
}

// ---- TDBL ------------------------------------------------------------------

TDBL::TDBL() = default;
TDBL::~TDBL() = default;

bool TDBL::LoadFromFile(platform::FileHandle handle) {
    std::uint8_t head[16];
    if (!platform::FileReadExact(handle, head, sizeof head) || std::memcmp(head, "DB0", 3) != 0) return false;
    const int version = VersionDigit(head[3]);
    // Read as signed, a count with the top bit set turns negative and is refused. The largest
    // accepted count is 4095, since the terminator takes the last of the 4096 places.
    const std::int32_t count = static_cast<std::int32_t>(platform::LoadU32(head + 8));
    // The table holds the images and one terminating entry.
    if (version < 0 || count < 0 || count >= DblMaxEntries) return false;

    // The fixed fields fill 16 bytes and version 1 adds 16 more. Three images in a version 1 bank
    // thus need a table of (3 + 1) * 32 = 128 bytes.
    const std::size_t entrySize = version >= 1 ? 32 : 16;
    std::vector<std::uint8_t> table;
    if (!ReadBlock(handle, table, (static_cast<std::size_t>(count) + 1) * entrySize)) return false;
    std::vector<tagDBLENTRY> entries(static_cast<std::size_t>(count) + 1);
    platform::ByteReader in(table);
    for (tagDBLENTRY& e : entries) {
        const std::size_t at = in.Position();
        e.EntryDx = in.I16();
        e.EntryDy = in.I16();
        e.EntryPresent = in.I16();
        e.EntryUnused[0] = in.I16();
        e.EntryUnused[1] = in.I16();
        e.EntryFlags = in.U16();
        e.EntryOffset = in.I32();
        if (entrySize == 32) in.Bytes(e.EntryRest, sizeof e.EntryRest);
        in.Seek(at + entrySize);
    }
    if (in.Fail()) return false;

    // Offsets in the file count from the section's start; the data begins
    // right behind the table and ends where the terminator points.
    const std::int64_t dataStart = 16 + static_cast<std::int64_t>(table.size());
    // With that 128-byte table the data starts at 144, and a terminator of 1144 means 1000 bytes
    // of data. The subtraction is done in 64 bits so that a damaged offset cannot overflow it.
    const std::int64_t dataSize = std::int64_t{entries.back().EntryOffset} - dataStart;
    if (dataSize < 0) return false;
    std::vector<std::uint8_t> data;
    if (!ReadBlock(handle, data, static_cast<std::size_t>(dataSize))) return false;
    // Offsets now index the data block: 144 becomes 0 in the example, and the terminator's becomes
    // the data size.
    for (tagDBLENTRY& e : entries) e.EntryOffset = static_cast<std::int32_t>(e.EntryOffset - dataStart);

    // Each image is drawn straight from this data later, so every part of it
    // must lie inside.
    std::vector<ImagePlace> places(static_cast<std::size_t>(count));
    const std::uint64_t size = static_cast<std::uint64_t>(dataSize);
    for (std::int32_t i = 0; i < count; ++i) {
        const tagDBLENTRY& e = entries[i];
        // The entry keeps a default place so that Places and Entries share their indices; the
        // getters test EntryPresent before they use it.
        if (e.EntryPresent == 0) continue;
        // The offset points at a whole BMP file, whose file header is 14 bytes. Both headers must
        // fit before the information header is parsed.
        if (e.EntryOffset < 0 || std::uint64_t(e.EntryOffset) + 14 + BitmapInfoHeaderSize > size) return false;
        platform::ByteReader header(data.data() + e.EntryOffset + 14, BitmapInfoHeaderSize);
        ImagePlace& place = places[i];
        place.Header = ReadBitmapInfoHeader(header);
        const BitmapInfoHeader& h = place.Header;
        // Sides beyond what the format's 16-bit positions can place are
        // damage; they would also overflow every position drawn from them.
        if ((h.BitCount != 8 && h.BitCount != 32) || h.Width < 0 || h.Height < 0 || h.Width > DblMaxSide ||
            h.Height > DblMaxSide)
            return false;
        // The header's own size field is used here, so a longer information header is stepped over
        // as well.
        const std::uint64_t palette = std::uint64_t(e.EntryOffset) + 14 + h.Size;
        const std::uint64_t bits = palette + (h.BitCount == 8 ? 1024 : h.ColoursUsed);
        // Rows of 8-bit images are padded to four bytes, so a width of 5 takes 8 bytes; at 32 bits
        // it takes 20 and needs no padding.
        const std::uint64_t rowBytes =
            h.BitCount == 8 ? (std::uint64_t(h.Width) + 3) / 4 * 4 : std::uint64_t(h.Width) * 4;
        // This must come before the next test, where size - bits would wrap around if the rows
        // began past the end.
        if (bits > size || (h.BitCount == 8 && palette + 1024 > size)) return false;
        // With 900 bytes left and rows of 8, 112 rows fit and 113 are refused. An image of width 0
        // has no row bytes and must not reach the division.
        if (rowBytes != 0 && std::uint64_t(h.Height) > (size - bits) / rowBytes) return false;
        place.Palette = static_cast<std::size_t>(palette);
        place.Bits = static_cast<std::size_t>(bits);
    }

    // The members change only from here on. Replacing ImageData invalidates palette and row
    // pointers handed out for the previous bank.
    std::memcpy(SectionHeader.data(), head, sizeof head);
    BankVersion = version;
    ImageCount = count;
    Entries = std::move(entries);
    ImageData = std::move(data);
    Places = std::move(places);
    BankEmpty = 0;
    return true;
}

// The bound is ImageCount, not the size of Entries, so the terminator is never handed out as an
// image.
const tagDBLENTRY* TDBL::GetEntry(std::int32_t i) const {
    if (BankEmpty || i < 0 || i >= ImageCount) return nullptr;
    return &Entries[i];
}

// GetEntry also succeeds for an entry without an image, so null here can mean either a bad index
// or an absent image.
const BitmapInfoHeader* TDBL::GetInfoHeader(std::int32_t i) const {
    const tagDBLENTRY* e = GetEntry(i);
    return e && e->EntryPresent ? &Places[i].Header : nullptr;
}

const std::uint8_t* TDBL::GetPalette(std::int32_t i) const {
    const tagDBLENTRY* e = GetEntry(i);
    return e && e->EntryPresent ? ImageData.data() + Places[i].Palette : nullptr;
}

const std::uint8_t* TDBL::GetBits(std::int32_t i) const {
    const tagDBLENTRY* e = GetEntry(i);
    return e && e->EntryPresent ? ImageData.data() + Places[i].Bits : nullptr;
}

// ---- TBal ------------------------------------------------------------------

TBal::TBal() : Images(std::make_unique<TDBL>()), Animations(std::make_unique<TAnm>()) { RefreshNames(); }

// Rebuilds the copies in list order, so an index found among the names is also the index in TAnm's
// lists.
void TBal::RefreshNames() {
    PatternCount = Animations->PatternCount();
    AnimationCount = Animations->AnimationCount();
    PatternNames.clear();
    AnimationNames.clear();
    for (const auto& p : Animations->PatternList) PatternNames.push_back(p->PatternName);
    for (const auto& a : Animations->AnimationList) AnimationNames.push_back(a->AnimName);
}

TBal::~TBal() = default;

// The count starts at 1 for the creator. The caller must not touch the bundle after giving up its
// reference, and the bundle must have been made with new.
void TBal::Release() {
    if (--RefCount <= 0) delete this;
}

bool TBal::Load(platform::FileHandle handle) {
    // Section offsets count from here rather than from the start of the file, so a bundle inside
    // an archive works: one at 5000 with an offset of 32 has its section at 5032.
    const std::int64_t start = platform::FileTell(handle);
    std::uint8_t head[32];
    if (start < 0 || !platform::FileReadExact(handle, head, sizeof head) || std::memcmp(head, "BAL0", 4) != 0) {
        // The handle is the loader's to close on every way out, so that a
        // caller that resets its archive afterwards leaks nothing.
        platform::FileClose(handle);
        return false;
    }
    // A section that cannot be read keeps what it had (for a new bundle the
    // default animation and pattern, or no images); the bundle is a bundle
    // all the same, so asking for it again finds it instead of reading it
    // once more.
    const std::uint32_t anmOffset = platform::LoadU32(head + 8);
    const std::uint32_t dblOffset = platform::LoadU32(head + 16);
    if (platform::FileSeek(handle, start + anmOffset, platform::SeekFrom::Begin) == start + anmOffset)
        Animations->LoadFromFile(handle);
    // Seeks afresh from the bundle's start, so it does not matter where the first section's
    // reading stopped or whether it failed.
    if (platform::FileSeek(handle, start + dblOffset, platform::SeekFrom::Begin) == start + dblOffset)
        Images->LoadFromFile(handle);
    platform::FileClose(handle);
    RefreshNames();
    return true;
}

// With duplicate names the lowest index wins. The -1 for no match can go straight to GetPattern,
// which answers it with null.
std::int32_t TBal::FindPattern(std::string_view name) const {
    for (std::size_t i = 0; i < PatternNames.size(); ++i)
        if (platform::SjisSameText(PatternNames[i], name)) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TBal::FindAnim(std::string_view name) const {
    for (std::size_t i = 0; i < AnimationNames.size(); ++i)
        if (platform::SjisSameText(AnimationNames[i], name)) return static_cast<std::int32_t>(i);
    return -1;
}
