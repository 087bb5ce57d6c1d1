/*
 * Opens an archive, keeps its index in memory and finds entries by name. Open checks the header,
 * reads the index and closes the file again; a successful lookup reopens it, stores the entry's
 * offset and size, and leaves Handle at the entry's first byte. Read continues from there until
 * Close.
 */
#include "graphics/Arcload.h"

TArcLoad::TArcLoad(platform::MessageBoxes& messages) : Messages(&messages) {}

TArcLoad::~TArcLoad() = default;

// A missing file returns before anything changes, so an archive opened earlier can still be
// searched; a failure after that leaves an empty index.
bool TArcLoad::Open(std::string_view path) {
    if (!platform::FileExists(path)) return false;
    FileName = path;
    // Whatever index was there goes: a failed open leaves no archive to look in.
    Index.clear();
    Directories.clear();
    platform::FileHandle file = platform::FileOpenRead(FileName);
    if (file == platform::NoFileHandle) return false;
    FileDate = platform::FilePackedDate(file);

    const platform::FileCloser closer(file);
    Handle = platform::NoFileHandle;
    bool ok = platform::FileReadExact(file, Header, ArcgHeaderSize);
    ArcgHeader header;
    ok = ok && ReadArcgHeader(Header, header);
    // The index must lie inside the file, which keeps a damaged size from
    // turning into a huge allocation.
    const std::int64_t length = platform::FileLength(file);
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
    // and pass.
    ok = ok && std::int64_t{header.IndexOffset} + header.IndexSize <= length;
    if (ok) {
        Index.resize(header.IndexSize);
        ok = platform::FileReadAt(file, header.IndexOffset, Index.data(), Index.size()) &&
             ReadArcgIndex(Index, header, Directories);
    }
    if (!ok) {
        Index.clear();
        Directories.clear();
    }
    return ok;
}

void TArcLoad::Report(const char* prefix, std::string_view name) {
    std::string text = prefix;
    text += name;
    Messages->ShowMessage(text);
}

bool TArcLoad::Lookup(std::string_view name, bool report) {
    std::string dirPart, filePart;
    SplitArcgName(name, dirPart, filePart);

    const ArcgDirectory* dir = nullptr;
    // Longer parts cannot name an entry of the game; they fail like a missing one.
    if (dirPart.size() <= ArcgMaxNamePart && filePart.size() <= ArcgMaxNamePart) {
        for (const ArcgDirectory& d : Directories) {
            if (ArcgNamesEqual(d.Name, dirPart)) {
                dir = &d;
                break;
            }
        }
    }
    const ArcgFile* entry = nullptr;
    if (dir) {
        // Counts positions within this one directory, so numbering starts again at 0 in each.
        FileNo = 0;
        for (const ArcgFile& f : dir->Files) {
            if (ArcgNamesEqual(f.Name, filePart)) {
                entry = &f;
                break;
            }
            ++FileNo;
        }
    }
    if (!entry) {
        if (report) Report("ファイルが見つかりません:", name);
        return false;
    }

    Offset = entry->Offset;
    Size = entry->Size;
    Handle = platform::FileOpenRead(FileName);
    if (Handle == platform::NoFileHandle) {
        if (report) Report("ファイルが開けません:", name);
        return false;
    }
    platform::FileSeek(Handle, Offset, platform::SeekFrom::Begin);
    return true;
}

bool TArcLoad::Locate(std::string_view name) { return Lookup(name, true); }

// Success also leaves Handle open, as Locate does, so the caller must Close it; -1 can also mean
// that the archive could not be reopened.
std::int32_t TArcLoad::FindIndex(std::string_view name) { return Lookup(name, false) ? FileNo : -1; }

std::int32_t TArcLoad::Read(void* buffer, std::int32_t count) {
    if (Handle == platform::NoFileHandle) return 0;
    return platform::FileRead(Handle, buffer, count);
}

void TArcLoad::Close() {
    if (Handle != platform::NoFileHandle) platform::FileClose(Handle);
    Handle = platform::NoFileHandle;
}

// Drops the handle without closing it, unlike Close, so it must already be closed or belong to
// someone else.
void TArcLoad::Reset() {
    Size = 0;
    Offset = 0;
    Handle = platform::NoFileHandle;
}
