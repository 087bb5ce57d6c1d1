#include "tests/shell/ShellDriver.h"

#include "graphics/MenuMan.h"
#include "platform/CloseSignals.h"
#include "scenario/ScnPlay.h"
#include "shell/SystemData.h"
#include "typing/Typing.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using testsupport::ShellDriver;
using platform::MessageAnswer;

const std::string Question = "ゲームを終了します。";

// A scenario of the sample game running in the main window.
void RunSampleScenario(ShellDriver& d) {
    TScnPlay& p = *d.Form->ScnPlay;
    p.StartScenario("アタックモード");
    p.SetSuspend(0);
    d.Form->GameState = gsEvent;
    d.Form->Busy = false;
    d.Frames(5);
    ASSERT_EQ(p.FileName, "アタックモード");
}

// OK ends the game; so does a question the window system could not show,
// which nobody could have answered with Cancel.
TEST(ShellShutdown, TheCloseQuestionWithOkEndsTheGameAndWritesTheFile) {
    for (const MessageAnswer answer : {MessageAnswer::Ok, MessageAnswer::NotShown}) {
        SCOPED_TRACE(static_cast<int>(answer));
        ShellDriver d;
        ASSERT_TRUE(d.Start());
        RunSampleScenario(d);
        d.Form->ScnPlay->ReadBitmap[7] = 0x42;
        d.Form->ScnPlay->SetSkipMode(true);
        d.Messages.Answers = {answer};
        d.Close();
        d.Frames(1);
        EXPECT_TRUE(d.Quit());
        ASSERT_EQ(d.Messages.Boxes.size(), 1u);
        EXPECT_EQ(d.Messages.Boxes[0].Text, Question);
        EXPECT_EQ(d.Messages.Boxes[0].Caption, "『ぽるかむ』");
        EXPECT_EQ(d.Messages.Boxes[0].Buttons, platform::MessageButtons::OkCancel);
        const std::vector<std::uint8_t> file = d.SystemFileBytes();
        ASSERT_EQ(file.size(), SystemDataSize);
        EXPECT_EQ(file[0x600 + 7], 0x42);
        EXPECT_EQ(file[0x00B], 1);
    }
}

TEST(ShellShutdown, CancelKeepsTheGameWhereItWasWithSkippingOff) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    RunSampleScenario(d);
    TScnPlay& p = *d.Form->ScnPlay;
    p.SetSkip(true);
    const std::uint32_t pc = p.Pc;
    const std::int32_t mode = p.Mode;
    d.Messages.Answers = {MessageAnswer::Cancel};
    d.Close();
    d.Frames(1);
    EXPECT_FALSE(d.Quit());
    EXPECT_EQ(d.TakeBoxes(), std::vector<std::string>{Question});
    EXPECT_EQ(p.Skip, 0);
    EXPECT_EQ(d.Form->GameState, gsEvent);
    EXPECT_EQ(p.Pc, pc);
    EXPECT_EQ(p.Mode, mode);
    EXPECT_TRUE(d.SystemFileBytes().empty());
    // The game goes on, and a second close asks again.
    d.Frames(3);
    d.Messages.Answers = {MessageAnswer::Ok};
    d.Close();
    d.Frames(1);
    EXPECT_TRUE(d.Quit());
    EXPECT_EQ(d.TakeBoxes(), std::vector<std::string>{Question});
}

TEST(ShellShutdown, TheQuitDialogsYesAsksNoSecondQuestion) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    d.Form->QuitConfirmed = true;
    d.Close();
    d.Frames(1);
    EXPECT_TRUE(d.Quit());
    EXPECT_TRUE(d.TakeBoxes().empty());
    EXPECT_EQ(d.SystemFileBytes().size(), SystemDataSize);
}

TEST(ShellShutdown, ACloseAskedInsideAHandlerWaitsForTheLoop) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    d.Form->RequestClose(platform::CloseCause::Window);
    // Nothing yet: the handler that asked is still running.
    EXPECT_TRUE(d.Messages.Boxes.empty());
    EXPECT_FALSE(d.Loop.QuitRequested());
    EXPECT_NE(d.Form->ScnPlay, nullptr);
    d.Frames(1);
    EXPECT_TRUE(d.Quit());
    EXPECT_EQ(d.TakeBoxes(), std::vector<std::string>{Question});
}

TEST(ShellShutdown, SigtermClosesWithoutTheQuestion) {
    ASSERT_TRUE(platform::InstallCloseSignals());
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    RunSampleScenario(d);
    std::raise(SIGTERM);
    d.Frames(1);
    EXPECT_TRUE(d.Quit());
    EXPECT_TRUE(d.TakeBoxes().empty());
    EXPECT_EQ(d.SystemFileBytes().size(), SystemDataSize);
    // A window close already asked does not bring the question back.
    ShellDriver e;
    ASSERT_TRUE(e.Start());
    e.Close(platform::CloseCause::Window);
    e.Close(platform::CloseCause::Signal);
    e.Frames(1);
    EXPECT_TRUE(e.Quit());
    EXPECT_TRUE(e.TakeBoxes().empty());
}

// The opening movie plays when the game is closed: a Cancel leaves it
// playing; an OK, or SIGTERM without the question, ends the game with the
// system data written, and the destruction stops the movie before the sound
// its decoder feeds closes. On the headless twin and on the real decoder,
// whose thread is still decoding ahead when the close comes.
TEST(ShellShutdown, AClosingDuringTheOpeningMovieStopsItAndWritesTheFile) {
    ASSERT_TRUE(platform::InstallCloseSignals());
    struct Case {
        const char* Name;
        bool Signal;
        std::vector<MessageAnswer> Answers;
        std::vector<std::string> Boxes;
    };
    const std::vector<Case> cases = {
        {"the window's close, OK", false, {MessageAnswer::Ok}, {Question}},
        {"the window's close, Cancel, then OK", false, {MessageAnswer::Cancel, MessageAnswer::Ok},
         {Question, Question}},
        {"SIGTERM", true, {}, {}},
    };
    for (const bool decoding : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (decoding ? ", the real decoder" : ", the headless movie"));
            ShellDriver::Options options;
            options.WithMovie = true;
            options.MoviePolls = 1000;
            options.DecodingMovie = decoding;
            ShellDriver d(options);
            ASSERT_TRUE(d.Start());
            ASSERT_TRUE(d.RunUntil([&] { return d.State() == gsTitle && d.Form->SubState == 1; }, 5, "the movie"));
            d.Frames(2);
            ASSERT_TRUE(d.Form->IsMoviePlaying());
            if (decoding) {
                ASSERT_FALSE(d.Decoder->Stats().Shown.empty());
                EXPECT_TRUE(d.Sound.HasSampleStream());
            }
            d.Messages.Answers.assign(c.Answers.begin(), c.Answers.end());
            if (c.Answers.size() > 1) {
                d.Close();
                d.Frames(1);
                // Refused: the movie plays on, and the title still waits for it.
                EXPECT_FALSE(d.Quit());
                EXPECT_TRUE(d.Form->IsMoviePlaying());
                EXPECT_EQ(d.Form->SubState, 1);
                EXPECT_TRUE(d.SystemFileBytes().empty());
            }
            if (c.Signal) std::raise(SIGTERM);
            else d.Close();
            d.Frames(1);
            ASSERT_TRUE(d.Quit());
            EXPECT_EQ(d.TakeBoxes(), c.Boxes);
            EXPECT_EQ(d.SystemFileBytes().size(), SystemDataSize);

            const std::size_t movieCalls = d.Movie.Calls.size();
            const std::size_t soundCalls = d.Sound.Calls.size();
            d.Form->FormDestroy();
            std::vector<std::string> sound;
            for (std::size_t i = soundCalls; i < d.Sound.Calls.size(); ++i) sound.push_back(d.Sound.Calls[i].Op);
            if (decoding) {
                // The decoder let go of the sound before the library closed.
                ASSERT_GE(sound.size(), 2u);
                EXPECT_EQ(sound[0], "DetachSampleStream");
                EXPECT_EQ(sound[1], "VL_Close");
            } else {
                ASSERT_GT(d.Movie.Calls.size(), movieCalls);
                EXPECT_EQ(d.Movie.Calls[movieCalls], "Stop");
                EXPECT_TRUE(d.Movie.Current.empty());
                ASSERT_FALSE(sound.empty());
                EXPECT_EQ(sound[0], "VL_Close");
            }
            EXPECT_FALSE(d.Sound.HasSampleStream());
            EXPECT_FALSE(d.Form->IsMoviePlaying());
            d.Form.reset();
        }
    }
}

TEST(ShellShutdown, DestructionWithEveryScreenOpenAndAScenarioRunning) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    RunSampleScenario(d);
    TMainForm& f = *d.Form;
    // Screens of the other roles stand open over the game: their menus use
    // the compositor's image sets and surfaces.
    f.TitleMenu = f.ScnPlay->LoadMenu("DATA\\タイトル.mbf");
    f.SettingsMenu = f.ScnPlay->LoadMenu("DATA\\タイトル.mbf");
    f.DialogMenu = f.ScnPlay->LoadMenu("DATA\\SysMenu.mbf");
    f.GalleryPage = f.ScnPlay->LoadMenu("DATA\\WinMenu.mbf");
    f.GalleryFrame = f.ScnPlay->LoadMenu("DATA\\タイトル.mbf");
    ASSERT_NE(f.DialogMenu, nullptr);
    for (auto* menu : {f.TitleMenu.get(), f.SettingsMenu.get(), f.DialogMenu.get(), f.GalleryPage.get()})
        menu->Draw();
    f.CgVariants = {"EV\\EV01", "EV\\EV01b"};
    // A typing game over the scenario, which it drives through the player.
    f.StartTyping(0);
    ASSERT_NE(f.Typing, nullptr);
    d.Frames(3);
    d.Messages.Answers = {MessageAnswer::Ok};
    d.Close();
    d.Frames(1);
    ASSERT_TRUE(d.Quit());
    const std::size_t calls = d.Sound.Calls.size();
    d.Form->FormDestroy();
    EXPECT_EQ(f.ScnPlay, nullptr);
    EXPECT_EQ(f.DibBox, nullptr);
    EXPECT_EQ(f.DialogMenu, nullptr);
    EXPECT_EQ(f.Store, nullptr);
    EXPECT_TRUE(f.CgVariants.empty());
    EXPECT_EQ(f.Typing, nullptr);
    ASSERT_GT(d.Sound.Calls.size(), calls);
    EXPECT_EQ(d.Sound.Calls[calls].Op, "VL_Close");
    // The window object goes after: nothing is destroyed twice.
    d.Form.reset();
}

} // namespace
