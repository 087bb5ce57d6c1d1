#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// What a movie is made of: pictures drawn on request and one stereo track.
struct MovieSource {
    int Width = 160;
    int Height = 120;
    int FramesPerSecond = 25;
    int PictureCount = 50;
    // Fills picture n (0 first) as top-down rows of Width blue, green, red
    // bytes.
    std::function<void(int n, std::uint8_t* bgr)> Picture;
    // Interleaved 16-bit stereo at 44100 Hz; may be empty for a silent movie.
    std::vector<std::int16_t> Samples;
};

// Writes an MPEG program stream with MPEG-1 video and MP2 sound to a native
// path, the kind of file the game's opening movie is. False when it cannot
// be written; nothing useful is left then.
bool WriteMpegMovie(const std::string& path, const MovieSource& source);

} // namespace platform
