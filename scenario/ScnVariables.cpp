#include "scenario/ScnPlay.h"

#include "scenario/ScnRecord.h"


namespace {

// Numbers outside the arrays come from damaged scripts or tables; they
// change nothing and call nothing.
bool ValidNumber(std::int32_t n) { return n >= 0 && n < TScnPlay::VariableCount; }

} // namespace

void TScnPlay::ClearVariables() {
    Registers.fill(0);
    Flags.fill(0);
}

void TScnPlay::FlagRecord(const std::uint8_t* record) {
    const std::int16_t number = scnrecord::I16(record, 3);
    if (!ValidNumber(number)) return;
    Flags[static_cast<std::size_t>(number)] = record[2] == '-' ? 0 : 1;
    Hooks.FlagChanged(number);
}

void TScnPlay::RegisterRecord(const std::uint8_t* record) {
    const std::int16_t number = scnrecord::I16(record, 3);
    if (!ValidNumber(number)) return;
    // 16-bit arithmetic that wraps, done on unsigned values.
    const auto value = static_cast<std::uint16_t>(scnrecord::I16(record, 5));
    std::int16_t& reg = Registers[static_cast<std::size_t>(number)];
    const auto old = static_cast<std::uint16_t>(reg);
    switch (record[2]) {
    case '+': reg = static_cast<std::int16_t>(static_cast<std::uint16_t>(old + value)); break;
    case '-': reg = static_cast<std::int16_t>(static_cast<std::uint16_t>(old - value)); break;
    case '=': reg = static_cast<std::int16_t>(value); break;
    default: break;
    }
    Hooks.RegisterChanged(number);
}

std::int16_t* TScnPlay::FindVariable(std::string_view name) {
    if (!HasRegTbl) return nullptr;
    std::size_t offset = 0;
    while (offset < RegTbl.size()) {
        const std::size_t length = RegTbl[offset];
        // A length of 0 ends the table; so does an entry running past it.
        if (length == 0 || length > RegTbl.size() - offset) return nullptr;
        if (length >= 3) {
            const auto* entry = RegTbl.data() + offset;
            const auto number = static_cast<std::int16_t>(platform::LoadU16(entry + 1));
            if (scnrecord::BoundedText(entry + 3, length - 3) == name)
                return ValidNumber(number) ? &Registers[static_cast<std::size_t>(number)] : nullptr;
        }
        offset += length;
    }
    return nullptr;
}
