#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/NativeFiles.h"
#include "platform/ScriptedDialogs.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

using Step = platform::ScriptedDialogService::Step;

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(DialogNames, TheProposedNameIsANameOfTheMachineAndNeverAPath) {
    struct Case {
        const char* What;
        std::string Sjis;
        std::string Extension;
        std::string Expected;
    } cases[] = {
        {"plain", "voice01", ".mp3", "voice01.mp3"},
        {"empty", "", ".mp3", ".mp3"},
        // 表 is 95 5C: its second byte is no separator.
        {"a kanji with a 5C byte", "\x95\x5C", "_800.jpg", U8(u8"表_800.jpg")},
        {"separators", "a/b\\c", ".mp3", "a_b_c.mp3"},
        {"going up", "../../x", ".mp3", ".._.._x.mp3"},
        {"control bytes", std::string("a\tb\x7F" "c\n", 6), ".jpg", "a_b_c_.jpg"},
        {"Japanese", "\x83\x7B\x81\x5B\x83\x69\x83\x58", ".mp3", U8(u8"ボーナス.mp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(platform::ProposedFileName(c.Sjis, c.Extension), c.Expected);
    }
}

TEST(DialogNames, TheDefaultExtensionGoesOnlyOnANameWithoutOne) {
    struct Case {
        std::string Path;
        std::string Expected;
        bool Added;
    } cases[] = {
        {"/home/a/voice", "/home/a/voice.mp3", true},
        {"/home/a/voice.mp3", "/home/a/voice.mp3", false},
        {"/home/a/voice.MP3", "/home/a/voice.MP3", false},
        {"/home/a/voice.txt", "/home/a/voice.txt", false},
        // A dot in a folder's name says nothing about the file's.
        {"/home/a.b/voice", "/home/a.b/voice.mp3", true},
        {"voice", "voice.mp3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        bool added = !c.Added;
        EXPECT_EQ(platform::WithDefaultExtension(c.Path, "mp3", added), c.Expected);
        EXPECT_EQ(added, c.Added);
    }
}

TEST(DialogImages, ABottomUpPictureBecomesTopDownRgbAndOtherDepthsNothing) {
    // 2 x 2, stride 8: bottom row first, blue green red.
    const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    platform::DibView view{2, 2, 24, 8, pixels, nullptr};
    const platform::DialogImage image = platform::ImageFromDib(&view);
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(image.Rgb, (std::vector<std::uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
    view.BitCount = 32;
    EXPECT_TRUE(platform::ImageFromDib(&view).Empty());
    EXPECT_TRUE(platform::ImageFromDib(nullptr).Empty());
}

platform::DialogLayout TwoButtons() {
    platform::DialogLayout form;
    form.Caption = "form";
    platform::DialogControl a;
    a.Kind = platform::ControlKind::Button;
    a.Name = "A";
    platform::DialogControl b = a;
    b.Name = "B";
    b.Visible = false;
    form.Controls = {a, b};
    return form;
}

struct ClickLog {
    std::vector<int> Clicks;
    platform::ModalDialog* Dialog = nullptr;
    static void Clicked(void* self, int control) {
        auto* log = static_cast<ClickLog*>(self);
        log->Clicks.push_back(control);
        if (control == 0) log->Dialog->SetVisible(1, true);
    }
};

TEST(ScriptedDialogs, StepsReachOnlyWhatCanBeSeenAndAFormNeverOutlivesItsScript) {
    platform::ScriptedDialogService service;
    std::unique_ptr<platform::ModalDialog> dialog = service.CreateDialog(TwoButtons());
    ASSERT_TRUE(dialog);
    ClickLog log{{}, dialog.get()};
    dialog->OnClick = platform::Hook<void(int)>::Function(&log, &ClickLog::Clicked);
    service.Steps = {Step::Click("B"), Step::Click("A"), Step::Click("B"), Step::Tick(), Step::Click("C")};
    EXPECT_TRUE(dialog->ShowModal());
    EXPECT_FALSE(dialog->Showing());
    EXPECT_EQ(log.Clicks, (std::vector<int>{0, 1}));
    EXPECT_EQ(service.Refused, (std::vector<std::string>{"click B", "click C"}));
    EXPECT_EQ(service.TicksWithoutTimer, 1);
    ASSERT_EQ(service.Traces.size(), 3u);
    EXPECT_EQ(service.Traces[0].Visible, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(service.Traces.back().Step, "closed at the script's end");

    service.DisplayAvailable = false;
    EXPECT_FALSE(service.CreateDialog(TwoButtons()));
}

TEST(ScriptedDialogs, ANameTypedWithoutTheExtensionOverAFileIsAskedAboutAgain) {
    fixtures::TempDir dir;
    dir.Write("mine.mp3", {1});
    platform::ScriptedDialogService service;
    std::unique_ptr<platform::ModalDialog> dialog = service.CreateDialog(TwoButtons());
    platform::SaveFileRequest request;
    request.DefaultExtension = "mp3";
    request.Folder = dir.Path();
    request.FileName = "voice.mp3";

    // No: back to the chooser, in that folder with that name; then a cancel.
    service.Files = {dir / "mine"};
    service.Overwrites = {false};
    EXPECT_EQ(dialog->ChooseSaveFile(request), std::nullopt);
    ASSERT_EQ(service.Choosers.size(), 2u);
    EXPECT_EQ(service.Questions, (std::vector<std::string>{dir / "mine.mp3"}));
    EXPECT_EQ(service.Choosers[1].Folder, dir.Path());
    EXPECT_EQ(service.Choosers[1].FileName, "mine.mp3");

    // Yes: that file.
    service.Files = {dir / "mine"};
    service.Overwrites = {true};
    EXPECT_EQ(dialog->ChooseSaveFile(request), dir / "mine.mp3");

    // A new name, or one the chooser already asked about: no question.
    service.Questions.clear();
    service.Files = {dir / "new", dir / "mine.mp3"};
    EXPECT_EQ(dialog->ChooseSaveFile(request), dir / "new.mp3");
    EXPECT_EQ(dialog->ChooseSaveFile(request), dir / "mine.mp3");
    EXPECT_TRUE(service.Questions.empty());
}

// The size limit stands for a full disk: writes past it fail with EFBIG
// (the signal ignored) and the process goes on.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = Old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};

TEST(AtomicFile, AFailedWriteLeavesTheTargetWholeAndNoTemporaryFile) {
    fixtures::TempDir dir;
    const std::vector<std::uint8_t> old{9, 8, 7};
    dir.Write("target", old);
    const std::vector<std::uint8_t> big(64 * 1024, 0x55);
    {
        const FileSizeLimit limit(4096);
        platform::AtomicFileWriter writer(dir / "target");
        EXPECT_TRUE(writer.Ok());
        EXPECT_FALSE(writer.Write(big));
        EXPECT_FALSE(writer.Ok());
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(dir.Read("target"), old);
    // A writer dropped before its commit leaves nothing behind either.
    {
        platform::AtomicFileWriter writer(dir / "target");
        EXPECT_TRUE(writer.Write(big));
    }
    EXPECT_EQ(dir.Read("target"), old);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1u);

    // In pieces, committed: the whole.
    platform::AtomicFileWriter writer(dir / "target");
    EXPECT_TRUE(writer.Write({big.data(), 100}));
    EXPECT_TRUE(writer.Write({big.data() + 100, big.size() - 100}));
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(dir.Read("target"), big);
}

TEST(AtomicFile, AFolderThatCannotBeWrittenFailsAtOnce) {
    fixtures::TempDir dir;
    platform::AtomicFileWriter writer(fixtures::UnwritableFolder(dir) + "/target");
    EXPECT_FALSE(writer.Ok());
    EXPECT_FALSE(writer.Write(std::vector<std::uint8_t>{1}));
    EXPECT_FALSE(writer.Commit());
}

} // namespace
