#include "scenario/ScnPlay.h"

#include "graphics/Arcg.h"
#include "graphics/Arcload.h"
#include "graphics/MenuMan.h"
#include "platform/ShiftJis.h"

namespace {

// The slot base of an event picture by its folder; -1 for any other folder.
// The folder ends at the last backslash that is not the second byte of a
// double-byte character (表 is 95 5C).
std::int32_t PictureBase(std::string_view name) {
    std::string directory, file;
    SplitArcgName(name, directory, file);
    // SplitArcgName drops one backslash and keeps a colon; only "EV\" and
    // "EV2\" count, so the separator must have been a backslash.
    const std::size_t separator = directory.size();
    if (separator >= name.size() || name[separator] != '\\') return -1;
    if (platform::SjisSameText(directory, "EV")) return 0;
    if (platform::SjisSameText(directory, "EV2")) return 256;
    return -1;
}

} // namespace

std::uint8_t TScnPlay::Mark(std::string_view name, std::int32_t index) {
    // Bytes count as signed, as the game always summed them; unsigned
    // arithmetic keeps a long name from overflowing.
    std::uint32_t c = static_cast<std::uint32_t>(index);
    for (const char ch : name) c += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
    const auto low = static_cast<std::uint8_t>(c & 0xFF);
    return low != 0 ? low : static_cast<std::uint8_t>((c >> 8) & 0xFF);
}

void TScnPlay::MarkCGSeen(std::string_view name, std::int32_t index) {
    const std::int32_t base = PictureBase(name);
    if (base < 0 || index < 0 || index >= 512 - base) return;
    CGSeen[static_cast<std::size_t>(base + index)] = Mark(platform::SjisUpperCase(name), index);
}

bool TScnPlay::IsCGSeen(std::string_view name) {
    const std::int32_t base = PictureBase(name);
    if (base < 0 || !PictureArc) return false;
    const std::int32_t index = PictureArc->FindIndex(name);
    if (index < 0) return false;
    PictureArc->Close();
    if (index >= 512 - base) return false;
    return CGSeen[static_cast<std::size_t>(base + index)] == Mark(platform::SjisUpperCase(name), index);
}

void TScnPlay::MarkScenarioSeen(std::string_view name, std::int32_t index) {
    if (index < 0 || index >= 512) return;
    ScenarioSeen[static_cast<std::size_t>(index)] = Mark(name, index);
}

std::int32_t TScnPlay::ScenarioIndex(std::string_view name) {
    if (!ScriptArc) return -1;
    const std::int32_t index = ScriptArc->FindIndex(name);
    if (index >= 0) ScriptArc->Close();
    return index;
}

bool TScnPlay::IsScenarioSeen(std::string_view name) {
    const std::int32_t index = ScenarioIndex(name);
    if (index < 0 || index >= 512) return false;
    return ScenarioSeen[static_cast<std::size_t>(index)] == Mark(name, index);
}

void TScnPlay::DisableUnseenCGItems() {
    if (!ScriptMenu1) return;
    for (int i = 0; i < ScriptMenu1->GetItemCount(); ++i) {
        const std::string key = ScriptMenu1->GetItemName(i);
        if (!key.empty() && key[0] == '!') continue;
        if (!IsCGSeen("EV\\" + key)) ScriptMenu1->SetItemEnabled(i, false);
    }
}

void TScnPlay::DisableUnseenScenarioItems() {
    if (!ScriptMenu1) return;
    for (int i = 0; i < ScriptMenu1->GetItemCount(); ++i)
        if (!IsScenarioSeen(ScriptMenu1->GetItemName(i))) ScriptMenu1->SetItemEnabled(i, false);
}

bool TScnPlay::TestAndMarkRead(std::uint32_t number) {
    if (number >= 65536) return false;
    std::uint8_t& byte = ReadBitmap[number / 8];
    const auto bit = static_cast<std::uint8_t>(1u << (number % 8));
    const bool read = (byte & bit) != 0;
    byte |= bit;
    return read;
}
