// The sample game on the real services, as the entry makes them: its opening
// movie decoded and shown in an SDL window with its sound through SDL's
// audio, then the title, and the bonus dialogs over the game window. Run
// under a virtual X server with the dummy audio
// driver (a ctest entry of its own), and under whatever drivers the ordinary
// run gives.
#include "platform/AppLoop.h"
#include "platform/Clock.h"
#include "platform/FfmpegMovie.h"
#include "platform/FreeTypeGlyphs.h"
#include "platform/GtkDialogs.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Random.h"
#include "platform/SavesFolder.h"
#include "platform/SdlAppLoop.h"
#include "platform/SdlSound.h"
#include "scenario/ScnPlay.h"
#include "shell/BonusVoiceForm.h"
#include "shell/BonusWallForm.h"
#include "shell/MainForm.h"
#include "tests/fixtures/MovieWriter.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Hands the loop's calls to the game and ends the run once the game gets
// where the test waits for, or after a bound it stays far inside.
class Until final : public platform::AppEvents {
public:
    Until(TMainForm& form, platform::AppLoop& loop, platform::Clock& clock, bool (*done)(TMainForm&))
        : Form(form), Loop(loop), Clock(clock), Done(done), Start(clock.Milliseconds()) {}

    bool Idle() override {
        if (Done(Form)) {
            Reached = true;
            Loop.Quit();
            return true;
        }
        if (Form.IsMoviePlaying()) SawMovie = true;
        if (Clock.Milliseconds() - Start > 20000) {
            Loop.Quit();
            return true;
        }
        return Form.Idle();
    }
    void KeyDown(int key, std::uint8_t shift, bool repeat) override { Form.KeyDown(key, shift, repeat); }
    void KeyUp(int key, std::uint8_t shift) override { Form.KeyUp(key, shift); }
    void MouseDown(platform::MouseButton b, std::uint8_t shift, int x, int y) override { Form.MouseDown(b, shift, x, y); }
    void MouseUp(platform::MouseButton b, std::uint8_t shift, int x, int y) override { Form.MouseUp(b, shift, x, y); }
    void MouseMove(std::uint8_t shift, int x, int y) override { Form.MouseMove(shift, x, y); }
    void DoubleClick() override { Form.DoubleClick(); }
    void WheelStep(bool up, std::uint8_t shift, int x, int y) override { Form.WheelStep(up, shift, x, y); }
    void FocusGained(platform::FocusCause cause) override { Form.FocusGained(cause); }
    void FocusLost(platform::FocusCause cause) override { Form.FocusLost(cause); }
    void CloseRequested(platform::CloseCause cause) override { Form.CloseRequested(cause); }
    void Exposed() override { Form.Exposed(); }
    void DisplaySwitchSettled() override { Form.DisplaySwitchSettled(); }

    bool Reached = false;
    bool SawMovie = false;

private:
    TMainForm& Form;
    platform::AppLoop& Loop;
    platform::Clock& Clock;
    bool (*Done)(TMainForm&);
    std::uint32_t Start;
};

bool TitleMenuUp(TMainForm& form) { return form.GameState == gsTitle && form.TitleMenu; }
bool BonusPageUp(TMainForm& form) { return form.ScnPlay && form.ScnPlay->Mode == TScnPlay::ModePageWait; }

// The movie, the title, then the bonus scenario with both real dialogs over
// the game window, each closed by the test's timer.
TEST(OpeningMovie, TheSampleGamesMoviePlaysToItsEndAndTheTitleFollows) {
    fixtures::TempDir dir;
    const std::string folder = dir / "game/";
    std::string error;
    ASSERT_TRUE(fixtures::WriteSampleGame(folder, error, true)) << error;
    std::filesystem::create_directories(dir / "bin");
    const std::string mounts = dir / "mounts";
    fixtures::WriteFile(mounts, {});
    const std::string previous = std::filesystem::current_path().string();

    platform::SystemClock clock;
    platform::Random random(1);
    platform::SdlMainWindow window;
    platform::SdlAppLoop loop(window, clock);
    platform::RecordedMessageBoxes messages;
    platform::SdlSound sound;
    platform::FfmpegMovie movie(window, sound);
    platform::FreeTypeRasteriser glyphs;
    platform::GtkDialogService dialogs(&window, &glyphs);
    const bool withDialogs = dialogs.Available();
    dialogs.SetCloseAfter(300);
    TBonusVoiceForm bonusVoice(dialogs, sound, messages);
    TBonusWallForm bonusWall(dialogs, messages);
    ShellMachine machine;
    machine.ExecutableFolder = dir / "bin/";
    machine.Arguments = {folder};
    machine.MountsPath = mounts;
    {
        TMainForm form(ShellServices{clock, random, window, loop, messages, sound, movie, glyphs, &bonusVoice, &bonusWall,
                                     machine});
        ASSERT_TRUE(form.Constructed());
        platform::ChooseSavesFolder(form.GameFolder);
        if (!form.FormCreate()) {
            for (const auto& box : messages.Boxes) ADD_FAILURE() << "box: " << box.Text;
            if (!window.IsOpen()) GTEST_SKIP() << "no window can be had here";
            FAIL() << "the start-up ended";
        }
        form.FormShow();
        Until run(form, loop, clock, &TitleMenuUp);
        const std::uint32_t start = clock.Milliseconds();
        loop.Run(run);
        const std::uint32_t took = clock.Milliseconds() - start;

        EXPECT_TRUE(run.SawMovie);
        EXPECT_TRUE(run.Reached) << "state " << form.GameState << ", sub-state " << form.SubState;
        const auto& stats = movie.Stats();
        EXPECT_FALSE(stats.EndedByError);
        EXPECT_EQ(static_cast<int>(stats.Shown.size()) + stats.PassedOver, fixtures::TestMoviePictures);
        // Two seconds of movie before the title.
        EXPECT_GE(took, 1900u);
        for (const auto& box : messages.Boxes) ADD_FAILURE() << "box: " << box.Text;
        std::printf("[ movie    ] %s: %zu pictures shown, %d late (over %.0f ms), %d passed over, sound %s, %u ms\n",
                    window.VideoDriver().c_str(), stats.Shown.size(), stats.Late(),
                    platform::FfmpegMovie::LateAfter * 1000, stats.PassedOver,
                    stats.SoundAttached ? "played" : "not played", took);
        RecordProperty("PicturesShown", static_cast<int>(stats.Shown.size()));
        RecordProperty("PicturesLate", stats.Late());

        if (withDialogs && run.Reached) {
            ASSERT_TRUE(form.RunScenario(fixtures::SampleBonusScenario));
            form.GameState = gsEvent;
            Until bonus(form, loop, clock, &BonusPageUp);
            const std::uint32_t opened = clock.Milliseconds();
            loop.Run(bonus);
            EXPECT_TRUE(bonus.Reached);
            EXPECT_NE(bonusVoice.Dialog(), nullptr);
            EXPECT_NE(bonusWall.Dialog(), nullptr);
            // Each stood until its timer closed it.
            EXPECT_GE(clock.Milliseconds() - opened, 600u);
            for (const auto& box : messages.Boxes) ADD_FAILURE() << "box: " << box.Text;
        }
        form.FormDestroy();
    }
    std::filesystem::current_path(previous);
}

} // namespace
