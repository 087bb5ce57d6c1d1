#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The Ogg Vorbis and MP3 tones the build makes with sox (tests/CMakeLists.txt);
// empty when they were not made.
inline std::vector<std::uint8_t> SoundData(const char* name) {
#ifdef PELMIRA_SOUND_DATA_DIR
    std::ifstream in(std::string(PELMIRA_SOUND_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
#else
    (void)name;
    return {};
#endif
}
