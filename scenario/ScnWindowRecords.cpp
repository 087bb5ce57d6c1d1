/*
 * Hands out window records from the fixed array in State and packs a page's script records end to
 * end into a window's stored area, tracked as byte offsets from the start of the record.
 */
#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/TextLayout.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::uint32_t StoredStart = offsetof(tagWINDOWREC, Stored);
constexpr std::uint32_t StoredEnd = StoredStart + tagWINDOWREC::StoredSize;

} // namespace

tagWINDOWREC* TScnPlay::NewWindowRecord(tagTXTLAYOUT* layout) {
    const std::int32_t count = State.WindowCount;
    if (count < 0 || count >= tagSCNSTATE::MaxWindows) return nullptr;
    tagWINDOWREC& record = State.Windows[count];
    std::memset(&record, 0, sizeof record);
    // Without a layout the record belongs to layout 0; -1 marks a record for which no layout was
    // found.
    if (!layout && DibBox) layout = DibBox->GetLayout(0);
    record.LayoutNumber = layout ? layout->ListIndex : static_cast<std::int16_t>(-1);
    record.AppendPosition = StoredStart;
    record.SlotNumber = static_cast<std::int16_t>(count);
    State.WindowCount = count + 1;
    return &record;
}

tagWINDOWREC* TScnPlay::WindowRecordAt(std::int32_t index) {
    // The counts may come from a save image: never past the array.
    if (index < 0 || index >= State.WindowCount || index >= tagSCNSTATE::MaxWindows) return nullptr;
    return &State.Windows[index];
}

bool TScnPlay::AppendStoredRecord(tagWINDOWREC* window, const std::uint8_t* record) {
    if (!window) return false;
    std::uint32_t position = window->StoredCount == 0 ? StoredStart : window->AppendPosition;
    // A position outside the stored area becomes its end, so the length check below refuses the
    // record instead of writing elsewhere. With 10 bytes left, a 10-byte record fits and an
    // 11-byte one changes nothing.
    if (position < StoredStart || position > StoredEnd) position = StoredEnd;
    const std::uint32_t length = record[0];
    if (length == 0 || length > StoredEnd - position) return false;
    std::memcpy(reinterpret_cast<std::uint8_t*>(window) + position, record, length);
    window->AppendPosition = position + length;
    ++window->StoredCount;
    return true;
}
