#include "platform/Movie.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

TEST(HeadlessMovie, PlaysForTheGivenPollsAndRecordsEveryCall) {
    platform::HeadlessMovie movie;
    // The number is how many IsPlaying calls answer true after Play: 2 gives true, true, false.
    // With 0, or with no entry for the name, Play itself fails.
    movie.PollsOf["Data\\Op.mpg"] = 2;
    movie.PollsOf["Data\\Bad.mpg"] = 0;
    EXPECT_FALSE(movie.IsPlaying()); // before any movie
    EXPECT_TRUE(movie.Play("Data\\Op.mpg"));
    EXPECT_EQ(movie.Current, "Data\\Op.mpg");
    EXPECT_FALSE(movie.Play("Data\\Op.mpg")); // one at a time
    movie.ShowCurrentPicture();
    EXPECT_TRUE(movie.IsPlaying());
    EXPECT_TRUE(movie.IsPlaying());
    EXPECT_FALSE(movie.IsPlaying()); // ended by itself
    EXPECT_EQ(movie.Current, "");
    movie.Stop(); // harmless after the end
    EXPECT_FALSE(movie.Play("Data\\Bad.mpg"));
    EXPECT_FALSE(movie.Play("Data\\Missing.mpg"));
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.Calls, (Calls{"IsPlaying -> 0", "Play Data\\Op.mpg -> 1", "Play Data\\Op.mpg -> 0", "Show",
                                  "IsPlaying -> 1", "IsPlaying -> 1", "IsPlaying -> 0", "Stop",
                                  "Play Data\\Bad.mpg -> 0", "Play Data\\Missing.mpg -> 0", "IsPlaying -> 0"}));
}

TEST(HeadlessMovie, StopEndsAMovieAtOnce) {
    platform::HeadlessMovie movie;
    // 100 polls are far more than the test makes, so the false after Stop cannot come from the
    // count running out.
    movie.PollsOf["a.mpg"] = 100;
    ASSERT_TRUE(movie.Play("a.mpg"));
    EXPECT_TRUE(movie.IsPlaying());
    movie.Stop();
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_TRUE(movie.Play("a.mpg")); // and another can start
}

TEST(RefusingMovie, RefusesEveryFile) {
    platform::RefusingMovie movie;
    EXPECT_FALSE(movie.Play("Data\\Op.mpg"));
    EXPECT_FALSE(movie.IsPlaying());
    movie.Stop();
    movie.ShowCurrentPicture();
}

} // namespace
