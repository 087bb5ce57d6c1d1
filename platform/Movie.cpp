/*
 * Stands in for a player by counting polls: Play loads the count for a path, IsPlaying uses it up
 * and Stop clears it.
 */
#include "platform/Movie.h"

namespace platform {

bool HeadlessMovie::Play(std::string_view path) {
    bool started = false;
    if (!Playing) {
        const auto found = PollsOf.find(path);
        PollsLeft = found == PollsOf.end() ? 0 : found->second;
        started = PollsLeft > 0;
        Playing = started;
        Current = started ? std::string(path) : std::string();
    }
    Calls.push_back("Play " + std::string(path) + (started ? " -> 1" : " -> 0"));
    return started;
}

bool HeadlessMovie::IsPlaying() {
    // With a count of 2, two polls answer true and the third finds 0 and ends the movie.
    if (Playing && PollsLeft-- <= 0) {
        Playing = false;
        Current.clear();
    }
    Calls.push_back(Playing ? "IsPlaying -> 1" : "IsPlaying -> 0");
    return Playing;
}

void HeadlessMovie::Stop() {
    Playing = false;
    PollsLeft = 0;
    Current.clear();
    Calls.push_back("Stop");
}

void HeadlessMovie::ShowCurrentPicture() { Calls.push_back("Show"); }

} // namespace platform
