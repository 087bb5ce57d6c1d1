/*
 * Loads BAL and MBF objects into two lists and finds them by name, the first match in load order
 * winning. BAL names are kept and compared whole, MBF names by their last part only.
 */
#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/Mbf.h"
#include "platform/ShiftJis.h"

namespace {

// The last part of a name: what follows its last backslash or slash that is
// not inside a double-byte character.
std::string_view LastPart(std::string_view name) {
    const std::size_t split = platform::SjisFindLast(name, "\\/");
    return split == std::string_view::npos ? name : name.substr(split + 1);
}

} // namespace

// The list holds a plain pointer, the same one the caller gets.
TBal* TDIBBox::LoadBal(platform::FileHandle handle, std::string_view name) {
    TBal* bal = new TBal;
    bal->Load(handle);
    bal->BalName = name;
    Bals.push_back(bal);
    return bal;
}

TBal* TDIBBox::FindBal(std::string_view name) const {
    for (TBal* bal : Bals)
        if (platform::SjisSameText(bal->BalName, name)) return bal;
    return nullptr;
}

TMBF* TDIBBox::LoadMBF(std::string_view path, platform::FileHandle handle, std::string_view name) {
    auto set = std::make_unique<TMBF>();
    set->Load(path, handle);
    // FindMBF cuts its argument the same way, so a set loaded under one folder is found under
    // another.
    set->Name = LastPart(name);
    Mbfs.push_back(std::move(set));
    return Mbfs.back().get();
}

TMBF* TDIBBox::FindMBF(std::string_view name) const {
    const std::string_view part = LastPart(name);
    for (const auto& set : Mbfs)
        if (platform::SjisSameText(set->Name, part)) return set.get();
    return nullptr;
}

// Destroys the set, so pointers to it die; null or an unknown pointer changes nothing.
void TDIBBox::FreeMBF(TMBF* set) {
    for (auto it = Mbfs.begin(); it != Mbfs.end(); ++it) {
        if (it->get() == set) {
            Mbfs.erase(it);
            return;
        }
    }
}
