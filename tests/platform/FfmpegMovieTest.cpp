#include "platform/Clock.h"
#include "platform/FfmpegMovie.h"
#include "platform/Files.h"
#include "platform/HeadlessSound.h"
#include "platform/MainWindow.h"
#include "platform/NativeFiles.h"
#include "platform/SampleStream.h"
#include "platform/SdlSound.h"

#include "tests/fixtures/MovieWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

using Drawn = platform::HeadlessMainWindow::Drawn;

// The client area is twice the movie's size: the pictures are scaled to
// fill it.
constexpr int ClientWidth = 320;
constexpr int ClientHeight = 240;
constexpr const char* MovieName = "MOVIE\\Karesu_OP.MPG";

class FfmpegMovieTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Folder = new fixtures::TempDir;
        ASSERT_TRUE(platform::NativeMakeDirectories(*Folder / "movie"));
        ASSERT_TRUE(fixtures::WriteTestMovie(*Folder / "movie/karesu_op.mpg"));
        MovieBytes = Folder->Read("movie/karesu_op.mpg");
    }
    static void TearDownTestSuite() {
        delete Folder;
        Folder = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(Window.Open("movie", ClientWidth, ClientHeight)); }

    // A digest of the client area's pixels, to tell pictures apart.
    std::uint64_t ClientDigest() const {
        const platform::DibView view = Window.ClientView();
        std::uint64_t digest = 14695981039346656037ull;
        const std::size_t size = static_cast<std::size_t>(view.Stride) * view.Height;
        for (std::size_t i = 0; i < size; ++i) digest = (digest ^ view.Pixels[i]) * 1099511628211ull;
        return digest;
    }

    static fixtures::TempDir* Folder;
    static std::vector<std::uint8_t> MovieBytes;
    fixtures::ScopedCurrentDirectory InFolder{Folder->Path()};
    platform::HeadlessMainWindow Window;
    platform::ManualClock Time;
    platform::HeadlessSound Sound{Time};
};

// Plays on as a game's frame loop does, a poll and a 16 ms pause a frame,
// until the movie ends or the time runs out; the milliseconds it took.
std::uint32_t PlayToTheEnd(platform::FfmpegMovie& movie, std::uint32_t limitMs = 15000) {
    platform::SystemClock wall;
    const std::uint32_t start = wall.Milliseconds();
    while (movie.IsPlaying() && wall.Milliseconds() - start < limitMs) movie.Pause(wall, 16);
    return wall.Milliseconds() - start;
}

fixtures::TempDir* FfmpegMovieTest::Folder = nullptr;
std::vector<std::uint8_t> FfmpegMovieTest::MovieBytes;

TEST_F(FfmpegMovieTest, NothingPlaysBeforeAPlayAndStopIsHarmless) {
    platform::FfmpegMovie movie(Window, Sound);
    EXPECT_FALSE(movie.IsPlaying());
    movie.Stop();
    movie.Stop();
    movie.ShowCurrentPicture();
    movie.Pause(Time, 16);
    EXPECT_EQ(Time.TotalSlept(), 16u);
    EXPECT_TRUE(Window.Presents.empty());
    EXPECT_FALSE(movie.IsPlaying());
}

TEST_F(FfmpegMovieTest, FilesThatCannotBePlayedEndAtTheFirstPoll) {
    const std::string noise = "This is not a movie, only a few words in a file.\n";
    Folder->Write("empty.mpg", {});
    Folder->Write("noise.mpg", std::vector<std::uint8_t>(noise.begin(), noise.end()));
    // The pack headers without a picture in them.
    Folder->Write("headers.mpg", std::vector<std::uint8_t>(MovieBytes.begin(), MovieBytes.begin() + 40));
    ASSERT_TRUE(Sound.VL_Init(nullptr));
    platform::FfmpegMovie movie(Window, Sound);
    for (const char* name : {"missing.mpg", "empty.mpg", "noise.mpg", "headers.mpg", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(movie.Play(name));
        EXPECT_FALSE(movie.IsPlaying());
        movie.Stop();
    }
    EXPECT_TRUE(Window.Presents.empty());
    EXPECT_FALSE(Sound.HasSampleStream());
}

// The movie's clock is the sound the device took: the test is the device.
TEST_F(FfmpegMovieTest, PicturesFollowTheSoundPlayedAndTheEndWaitsForBoth) {
    ASSERT_TRUE(Sound.VL_Init(nullptr));
    platform::FfmpegMovie movie(Window, Sound);
    ASSERT_TRUE(movie.Play(MovieName));
    ASSERT_TRUE(Sound.HasSampleStream());
    EXPECT_TRUE(movie.Stats().SoundAttached);

    // The second Play changes nothing.
    EXPECT_FALSE(movie.Play(MovieName));
    EXPECT_TRUE(movie.IsPlaying());
    ASSERT_EQ(Window.Presents, (std::vector<Drawn>{{0, 0, ClientWidth, ClientHeight}}));
    const std::uint64_t first = ClientDigest();
    // The first picture, twice its size: the white bar at the left, 16
    // pixels wide in the movie, and red to the client area's far corner.
    for (const auto& [x, y] : {std::pair{4, 10}, std::pair{26, 230}}) {
        const std::uint8_t* bar = Window.ClientPixel(x, y);
        EXPECT_TRUE(bar[0] > 200 && bar[1] > 200 && bar[2] > 200) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{40, 10}, std::pair{319, 239}, std::pair{319, 0}}) {
        const std::uint8_t* red = Window.ClientPixel(x, y);
        EXPECT_TRUE(red[0] < 60 && red[2] > 200) << x << "," << y;
    }

    // An exposure shows the same picture again, without taking a new one.
    movie.ShowCurrentPicture();
    EXPECT_EQ(Window.Presents.size(), 2u);
    EXPECT_EQ(ClientDigest(), first);

    // Without sound played the clock stands: no further picture.
    for (int i = 0; i < 5; ++i) movie.Pause(Time, 1);
    EXPECT_EQ(movie.Stats().Shown.size(), 1u);

    std::set<std::uint64_t> pictures{first};
    platform::SystemClock wall;
    int polls = 0;
    while (movie.IsPlaying() && polls < 20000) {
        ++polls;
        const std::size_t before = movie.Stats().Shown.size();
        // A tenth of a picture's time of sound, then a look; when the
        // decoder has not caught up yet, give it a moment.
        if (Sound.PlaySampleStream(platform::SampleStream::Rate / fixtures::TestMovieFramesPerSecond / 10) == 0)
            wall.Sleep(1);
        if (movie.IsPlaying() && movie.Stats().Shown.size() > before) pictures.insert(ClientDigest());
    }
    ASSERT_FALSE(movie.IsPlaying()) << "still playing after " << polls << " polls";

    const auto& stats = movie.Stats();
    // Every picture decoded, none shown before its time by the sound's clock.
    EXPECT_EQ(static_cast<int>(stats.Shown.size()) + stats.PassedOver, fixtures::TestMoviePictures);
    // The first picture comes at once, the others never before their time.
    for (std::size_t i = 1; i < stats.Shown.size(); ++i) EXPECT_GE(stats.Shown[i].ShownAt, stats.Shown[i].Time) << i;
    EXPECT_NEAR(stats.Shown.back().Time, 49.0 / fixtures::TestMovieFramesPerSecond, 0.02);
    // Every picture that was shown differs from the others.
    EXPECT_GE(pictures.size() + 1, stats.Shown.size());
    // The whole tone reached the device, and the end came after it.
    EXPECT_GE(Sound.StreamFramesPlayed, static_cast<std::uint64_t>(platform::SampleStream::Rate * 2 - 1152));
    EXPECT_GT(Sound.StreamPeak, 4000);
    EXPECT_EQ(Sound.PlaySampleStream(1000), 0u);
    // Each picture fills the client area.
    for (std::size_t i = 0; i < Window.Presents.size(); ++i)
        EXPECT_EQ(Window.Presents[i], (Drawn{0, 0, ClientWidth, ClientHeight})) << i;

    // After the end the last picture stays until Stop.
    const std::size_t drawn = Window.Presents.size();
    movie.ShowCurrentPicture();
    EXPECT_EQ(Window.Presents.size(), drawn + 1);
    movie.Stop();
    EXPECT_FALSE(Sound.HasSampleStream());
    movie.ShowCurrentPicture();
    movie.Stop();
    EXPECT_EQ(Window.Presents.size(), drawn + 1);
}

TEST_F(FfmpegMovieTest, StopInTheMiddleLetsGoAndANewPlayStartsAgain) {
    ASSERT_TRUE(Sound.VL_Init(nullptr));
    platform::FfmpegMovie movie(Window, Sound);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(movie.Play(MovieName));
        EXPECT_TRUE(movie.IsPlaying());
        EXPECT_EQ(movie.Stats().Shown.size(), 1u);
        EXPECT_LT(movie.Stats().Shown.at(0).Time, 0.02);
        Sound.PlaySampleStream(platform::SampleStream::Rate / 2);
        EXPECT_TRUE(movie.IsPlaying());
        movie.Stop();
        EXPECT_FALSE(movie.IsPlaying());
        EXPECT_FALSE(Sound.HasSampleStream());
        movie.Stop();
    }
    // A native path found below a machine folder is taken as it is; then the
    // player goes with a movie that plays: its thread is stopped.
    ASSERT_TRUE(movie.Play(platform::ResolveGamePathBelow(Folder->Path(), MovieName)));
    EXPECT_TRUE(movie.IsPlaying());
}

TEST_F(FfmpegMovieTest, WithoutASoundDeviceThePicturesKeepTheWallClock) {
    Sound.SetDeviceAvailable(false);
    EXPECT_FALSE(Sound.VL_Init(nullptr));
    platform::FfmpegMovie movie(Window, Sound);
    ASSERT_TRUE(movie.Play(MovieName));
    EXPECT_FALSE(movie.Stats().SoundAttached);
    EXPECT_GE(PlayToTheEnd(movie), 1900u);
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(static_cast<int>(movie.Stats().Shown.size()) + movie.Stats().PassedOver, fixtures::TestMoviePictures);
}

TEST_F(FfmpegMovieTest, ASoundServiceClosedMeanwhileLeavesThePicturesToTheWallClock) {
    ASSERT_TRUE(Sound.VL_Init(nullptr));
    platform::SystemClock wall;
    platform::FfmpegMovie movie(Window, Sound);
    ASSERT_TRUE(movie.Play(MovieName));
    Sound.PlaySampleStream(platform::SampleStream::Rate / 2);
    movie.Pause(wall, 16);
    Sound.VL_Close();
    PlayToTheEnd(movie);
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(static_cast<int>(movie.Stats().Shown.size()) + movie.Stats().PassedOver, fixtures::TestMoviePictures);
}

TEST_F(FfmpegMovieTest, ADecodingErrorEndsTheMovieAndACutOneEndsWhereItStops) {
    std::vector<std::uint8_t> cut(MovieBytes.begin(), MovieBytes.begin() + MovieBytes.size() / 2);
    std::vector<std::uint8_t> damaged = MovieBytes;
    for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 4096 && i < damaged.size(); ++i)
        damaged[i] = static_cast<std::uint8_t>(i * 37);
    Folder->Write("cut.mpg", cut);
    Folder->Write("damaged.mpg", damaged);
    Sound.SetDeviceAvailable(false);
    platform::FfmpegMovie movie(Window, Sound);
    struct Case {
        const char* Name;
        bool Error;
    };
    for (const Case& c : {Case{"cut.mpg", false}, Case{"damaged.mpg", true}}) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(movie.Play(c.Name));
        PlayToTheEnd(movie);
        EXPECT_FALSE(movie.IsPlaying());
        EXPECT_EQ(movie.Stats().EndedByError, c.Error);
        // Some pictures played first; the movie did not get to its end.
        const int pictures = static_cast<int>(movie.Stats().Shown.size()) + movie.Stats().PassedOver;
        EXPECT_GT(pictures, 5);
        EXPECT_LT(pictures, fixtures::TestMoviePictures);
        movie.Stop();
    }
}

// The whole movie with the real sound service on SDL's dummy audio driver,
// which takes the sound at the device's pace: the pictures reach the window
// at their times.
TEST_F(FfmpegMovieTest, TheTestMoviePlaysToItsEndWithTheRealSoundService) {
    platform::SdlSound sdl;
    ASSERT_TRUE(sdl.VL_Init(nullptr));
    platform::FfmpegMovie movie(Window, sdl);
    ASSERT_TRUE(movie.Play(MovieName));
    EXPECT_TRUE(movie.Stats().SoundAttached);
    const std::uint32_t took = PlayToTheEnd(movie);
    ASSERT_FALSE(movie.IsPlaying());

    const auto& stats = movie.Stats();
    EXPECT_EQ(static_cast<int>(stats.Shown.size()) + stats.PassedOver, fixtures::TestMoviePictures);
    EXPECT_EQ(Window.Presents.size(), stats.Shown.size());
    // The first picture comes at once, the others never before their time.
    for (std::size_t i = 1; i < stats.Shown.size(); ++i) EXPECT_GE(stats.Shown[i].ShownAt, stats.Shown[i].Time) << i;
    EXPECT_GE(took, 1900u);
    std::printf("[ movie    ] %zu pictures shown, %d late (over %.0f ms), %d passed over, %u ms\n",
                stats.Shown.size(), stats.Late(), platform::FfmpegMovie::LateAfter * 1000, stats.PassedOver, took);
    RecordProperty("PicturesShown", static_cast<int>(stats.Shown.size()));
    RecordProperty("PicturesLate", stats.Late());
    RecordProperty("PicturesPassedOver", stats.PassedOver);
    movie.Stop();
    sdl.VL_Close();
}

} // namespace
