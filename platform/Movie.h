#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The movie player the game shows its opening through: one movie at a time,
// filling the client area, polled once a frame for its end. The path is the
// game's own name of the file (Shift-JIS, relative to the game folder).
class Movie {
public:
    virtual ~Movie() = default;
    // False when a movie already plays or the file cannot be played.
    virtual bool Play(std::string_view path) = 0;
    // The poll: false once the movie has ended by itself, failed or stopped.
    virtual bool IsPlaying() = 0;
    // Stops the movie if one plays and lets go of it; harmless when none does.
    virtual void Stop() = 0;
    // Shows the movie's current picture again, for an exposure of the window.
    virtual void ShowCurrentPicture() = 0;
};

// The executable's player until one is built on a decoder: it plays nothing,
// so the game goes on as it does when a movie cannot be rendered.
class RefusingMovie final : public Movie {
public:
    bool Play(std::string_view) override { return false; }
    bool IsPlaying() override { return false; }
    void Stop() override {}
    void ShowCurrentPicture() override {}
};

// The headless player: a file plays for the number of polls the test gives it
// (0 or absent: a damaged file, refused), and every call is recorded.
class HeadlessMovie final : public Movie {
public:
    bool Play(std::string_view path) override;
    bool IsPlaying() override;
    void Stop() override;
    void ShowCurrentPicture() override;

    // Polls answering true for each file, by the game's name of it.
    std::map<std::string, int, std::less<>> PollsOf;
    // "Play <path> -> 1", "IsPlaying -> 0", "Stop", "Show", in order.
    std::vector<std::string> Calls;
    // The file playing, or "".
    std::string Current;

private:
    bool Playing = false;
    int PollsLeft = 0;
};

} // namespace platform
