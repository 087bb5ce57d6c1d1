// The music bank's table meets arbitrary bytes: it must refuse or accept
// them without reading outside them, and an accepted table keeps every track
// inside the file.
#include "platform/MusicBank.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto bank = platform::ReadMusicBank(bytes, size)) {
        for (const platform::MusicBankTrack& t : bank->Tracks)
            if (t.Present() && std::uint64_t{t.Offset} + t.Size > size) std::abort();
    }
    return 0;
}
