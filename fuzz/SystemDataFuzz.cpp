#include "shell/SystemData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

// Any bytes give a record; writing it and reading it back must give the same
// record, so nothing a damaged file holds can grow or shift on the next start.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tagSYSTEMDATA record;
    ParseSystemData(std::span<const std::uint8_t>(data, size), record);
    const auto once = SerializeSystemData(record);
    tagSYSTEMDATA again;
    if (!ParseSystemData(once, again)) std::abort();
    if (SerializeSystemData(again) != once) std::abort();
    if (FaceNameOf(record).size() > 63) std::abort();
    return 0;
}
