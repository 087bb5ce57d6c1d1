#include "platform/InstallFolder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = platform::ParseInstallFolder({data, size});
    // The value is a piece of one line of the file.
    if (folder.size() > size || folder.find('\n') != std::string::npos) __builtin_trap();
    return 0;
}
