#pragma once

#include "platform/Movie.h"

#include <memory>
#include <vector>

namespace platform {

class MainWindow;
class Sound;

// The real movie player, on FFmpeg's libraries: any file they can read. A
// thread of its own reads and decodes the movie, scales its pictures to the
// client area the window had when the movie started and hands its sound to
// the sound service as a sample stream. The window is used from the game's
// thread only: each poll and each pause shows the picture whose time has
// come. The pictures follow the clock of the sound that has been played,
// or the wall clock when the movie has no sound or the machine no device.
class FfmpegMovie final : public Movie {
public:
    FfmpegMovie(MainWindow& window, Sound& sound);
    ~FfmpegMovie() override;
    FfmpegMovie(const FfmpegMovie&) = delete;
    FfmpegMovie& operator=(const FfmpegMovie&) = delete;

    // Opens the file and decodes its first picture before it returns, so
    // that a file that cannot be played is known at once.
    bool Play(std::string_view path) override;
    bool IsPlaying() override;
    void Stop() override;
    void ShowCurrentPicture() override;
    void Pause(Clock& clock, std::uint32_t ms) override;

    // For tests and diagnostics: each picture shown, at its time in the
    // movie and at the movie's clock when it reached the window (seconds);
    // the pictures that fell due together with a later one and were passed
    // over; and whether the sound went to the device.
    struct ShownPicture {
        double Time = 0;
        double ShownAt = 0;
    };
    // A picture is late when it reaches the window this long after its time.
    static constexpr double LateAfter = 0.05;
    struct Statistics {
        std::vector<ShownPicture> Shown;
        int PassedOver = 0;
        bool SoundAttached = false;
        // The movie ended on a read or decoding error.
        bool EndedByError = false;
        int Late() const;
    };
    const Statistics& Stats() const { return Seen; }

private:
    struct Impl;
    void ShowDue();
    double MovieTime();

    MainWindow& Window;
    Sound& Audio;
    std::unique_ptr<Impl> Self;
    bool Playing = false;
    Statistics Seen;
};

} // namespace platform
