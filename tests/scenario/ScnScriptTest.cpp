#include "scenario/ScnPlay.h"

#include "graphics/TextLayout.h"
#include "platform/Files.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;
using Lines = std::vector<std::string>;

int Reg(const ScnDriver& d, int n) { return d.Player->Registers[static_cast<std::size_t>(n)]; }

int Count(const Lines& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// Plays "start" of the source to its end.
template <typename Source>
void Play(ScnDriver& d, const Source& source) {
    d.UseScenario(source);
    d.Start("start");
    d.RunToEnd();
}

TEST(ScnScriptTest, LabelsCompareExactlyAndTheFirstWins) {
    ScnDriver d;
    Play(d, u8R"(
        file start
        jump Start
        reg 1 = 9
        label start
        reg 1 = 1
        end
        label Start
        reg 2 = 2
        end
        label Start
        reg 3 = 3
        end
    )");
    EXPECT_EQ(Reg(d, 1), 0) << d.Where();
    EXPECT_EQ(Reg(d, 2), 2);
    EXPECT_EQ(Reg(d, 3), 0);
    EXPECT_EQ(Count(d.Log, "label Start"), 1);
}

TEST(ScnScriptTest, JumpTargetsAndWhereEachGoesOn) {
    struct Case {
        const char* Jump;
        int Reg1, Reg2;
        const char* File;
    } cases[] = {
        {"jump @other", 0, 1, "other"},         // the file alone: its first record
        {"jump @other:nowhere", 0, 1, "other"}, // a missing label there: the same
        {"jump @other:here", 0, 0, "other"},    // the label: after it
        {"jump nowhere", 5, 0, "start"},        // a missing bare label: after the jump
        {"jump \"\"", 5, 0, "start"},           // an empty target does nothing
        {"jump @missing", 5, 0, "start"},       // a missing file keeps the current one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Jump);
        ScnDriver d;
        const std::string source = std::string("file start\n") + c.Jump + R"(
            reg 1 = 5
            end
            file other
            reg 2 = 1
            label here
            end
        )";
        Play(d, source);
        EXPECT_EQ(Reg(d, 1), c.Reg1);
        EXPECT_EQ(Reg(d, 2), c.Reg2);
        EXPECT_EQ(d.Player->FileName, c.File);
        EXPECT_EQ(d.Player->Title, "start");
    }
}

TEST(ScnScriptTest, AMissingFileShowsTheArchivesMessageAndPlayGoesOn) {
    ScnDriver d;
    d.UseScenario(u8R"(
        file start
        jump @missing:x
        reg 1 = 5
    )", false);
    d.Start("start");
    d.RunToEnd();
    ASSERT_EQ(d.Messages.Boxes.size(), 1u);
    EXPECT_EQ(d.Messages.Boxes[0].Text, "ファイルが見つかりません:missing");
    EXPECT_EQ(Reg(d, 1), 5);
    EXPECT_EQ(d.Player->FileName, "start");
    EXPECT_EQ(Count(d.Log, "file missing"), 1);
}

TEST(ScnScriptTest, ACallIntoAFileLargerThanTheBufferReturnsAfterTheCall) {
    ScnDriver d;
    Play(d, u8R"(
        file start
        call @big:sub
        reg 1 += 1
        call local
        reg 3 += 1
        end
        label local
        reg 4 = 4
        return
        file big
        padto 140000
        label sub
        reg 2 = 7
        end
    )");
    EXPECT_EQ(Reg(d, 1), 1) << d.Where();
    EXPECT_EQ(Reg(d, 2), 7);
    EXPECT_EQ(Reg(d, 3), 1);
    EXPECT_EQ(Reg(d, 4), 4);
    EXPECT_GE(d.Player->ScriptCapacity(), 140000u);
    EXPECT_EQ(d.Player->FileName, "start");
    EXPECT_TRUE(d.Player->CallStack.empty());
    EXPECT_EQ(Count(d.Log, "end 0"), 1);
}

TEST(ScnScriptTest, ACallToAMissingTargetLeavesNoEntryBehind) {
    // Without taking the entry back, the return below would go back to the
    // record after the failed call and run "reg 1 += 1" twice.
    for (const char* call : {"call nowhere", "call @missing", "call \"\""}) {
        SCOPED_TRACE(call);
        ScnDriver d;
        const std::string source = std::string("file start\n") + call + R"(
            reg 1 += 1
            return
        )";
        Play(d, source);
        EXPECT_EQ(Reg(d, 1), 1);
        EXPECT_TRUE(d.Player->CallStack.empty());
    }
}

TEST(ScnScriptTest, ReturnsWithAnEmptyStackEndTheScriptOnce) {
    for (const char* last : {"return", "end", "end FF", "nop"}) {
        SCOPED_TRACE(last);
        ScnDriver d;
        const std::string source = std::string("file start\nreg 1 = 1\n") + last + "\nreg 1 = 2\n";
        d.UseScenario(source);
        d.Start("start");
        d.RunToEnd();
        d.Frames(3);
        EXPECT_EQ(Count(d.Log, "end 0"), 1);
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeEnded);
        EXPECT_EQ(Reg(d, 1), std::string(last) == "nop" ? 2 : 1);
    }
}

TEST(ScnScriptTest, AReturnToAPositionPastTheReloadedFileEndsThere) {
    ScnDriver d;
    d.UseScenario(u8R"(
        file start
        return
        reg 1 = 1
    )");
    d.Start("start");
    // A call entry of a save made when the file was longer.
    d.Player->CallStack.push_back(tagCALLDATA{"start", 100000});
    d.RunToEnd();
    EXPECT_EQ(d.Player->Pc, d.Player->ScriptSize());
    EXPECT_EQ(Reg(d, 1), 0);
}

TEST(ScnScriptTest, AReturnToTheOwnerSuspendsAndCallsItsHookOnce) {
    ScnDriver d;
    d.UseScenario(u8R"(
        file start
        return
        reg 1 = 1
        end
    )");
    d.Start("start");
    d.Player->CallStack.push_back(tagCALLDATA{"start", 0});
    d.Player->CallStack.back().ReturnOffset = d.Player->ScriptData()[0];  // after "return"
    d.Player->CallStack.push_back(tagCALLDATA{"", 0});
    d.Take();
    d.Frame();
    EXPECT_EQ(d.Take(), (Lines{"owner 0"}));
    EXPECT_EQ(d.Player->Suspended, 1);
    EXPECT_FALSE(d.Player->Hooks.ReturnToOwner);
    d.Player->SetSuspend(0);
    d.RunToEnd();
    EXPECT_EQ(Reg(d, 1), 1);
}

// The block skips: blocks do not nest, and the record right after an IF or
// ELSE is looked at too, so an empty block ends where it should.
TEST(ScnScriptTest, BlockSkips) {
    struct Case {
        const char* Name;
        const char* Lines;
        int Reg2;
    } cases[] = {
        {"false IF runs the ELSE part", "if reg 1 == 5\nreg 2 = 1\nelse\nreg 2 = 2\nendif", 2},
        {"true IF skips the ELSE part", "if reg 1 == 0\nreg 2 = 1\nelse\nreg 2 = 2\nendif", 1},
        {"IF directly followed by ELSE", "if reg 1 == 5\nelse\nreg 2 = 2\nendif", 2},
        {"IF directly followed by ENDIF", "if reg 1 == 5\nendif\nreg 2 = 3", 3},
        {"ELSE directly followed by ENDIF", "if reg 1 == 0\nelse\nendif\nreg 2 = 4", 4},
        {"the first ELSE ends the skip", "if reg 1 == 5\nif reg 1 == 0\nelse\nreg 2 = 6\nendif\nendif", 6},
        {"a 200-byte record is skipped", "if reg 1 == 5\n[size 200] reg 2 = 9\nendif\nreg 2 += 7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScnDriver d;
        const std::string source = std::string("file start\n") + c.Lines + "\nend\n";
        Play(d, source);
        EXPECT_EQ(Reg(d, 2), c.Reg2) << d.Where();
        EXPECT_EQ(Count(d.Log, "end 0"), 1);
    }
}

TEST(ScnScriptTest, ASkipThatMeetsTheEndStopsThePlayerOnce) {
    for (const char* lines : {"if reg 1 == 5\nreg 2 = 2", "if reg 1 == 5", "if reg 1 == 0\nelse\nreg 2 = 2"}) {
        SCOPED_TRACE(lines);
        ScnDriver d;
        const std::string source = std::string("file start\n") + lines + "\n";
        Play(d, source);
        d.Frames(2);
        EXPECT_EQ(Count(d.Log, "end 0"), 1);
        EXPECT_EQ(d.Player->Running, 0);
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeEnded);
        EXPECT_EQ(Reg(d, 2), 0);
    }
}

// Damaged scripts: every walk stops at the data's end and a short record
// reads zeros.
TEST(ScnScriptTest, MalformedScriptsEndCleanly) {
    struct Case {
        const char* Name;
        const char* Lines;
        int Reg1, Reg2;
    } cases[] = {
        {"no final zero", "reg 1 = 1\nnofinalzero", 1, 0},
        {"a length running past the end", "reg 1 = 1\n[length 250] reg 2 = 2\nnofinalzero", 1, 2},
        {"a record of length 1", "bytes 01\nreg 1 = 1", 1, 0},
        // The value of the short record is past its end: zeros, not the
        // previous record's 100.
        {"a record shorter than its opcode needs", "reg 2 = 33\nreg 1 = 100\n[length 4] reg 2 = 1", 100, 0},
        {"an unterminated jump target", "[noterm] jump there\nreg 1 = 1\nlabel there\nreg 2 = 2", 0, 2},
        {"a 200-byte record is searched past", "jump after\n[size 200] reg 1 = 1\nlabel after\nreg 2 = 2", 0, 2},
        // Its length byte is above 127: read as a signed byte it would go back.
        {"a 200-byte record is run", "[size 200] reg 1 = 1\nreg 2 = 2", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScnDriver d;
        const std::string source = std::string("file start\n") + c.Lines + "\n";
        Play(d, source);
        EXPECT_EQ(Reg(d, 1), c.Reg1) << d.Where();
        EXPECT_EQ(Reg(d, 2), c.Reg2);
        EXPECT_EQ(Count(d.Log, "end 0"), 1);
        EXPECT_LE(d.Player->Pc, d.Player->ScriptSize());
    }
}

TEST(ScnScriptTest, ASmallerFileAfterALargerOneEndsAtItsOwnEnd) {
    // The buffer still holds the larger file's bytes after the smaller one;
    // without a zero after the data the walk would run on into them.
    ScnDriver d;
    Play(d, u8R"(
        file start
        jump @big
        file big
        jump @small
        repeat 200 reg 4 += 1
        file small
        reg 3 = 3
        nofinalzero
    )");
    EXPECT_EQ(Reg(d, 3), 3);
    EXPECT_EQ(Reg(d, 4), 0);
    EXPECT_EQ(d.Player->ScriptSize(), 7u);
    EXPECT_EQ(d.Player->Pc, 7u);
}

TEST(ScnScriptTest, NoFileHandleIsLeftOpen) {
    ScnDriver d;
    d.UseScenario(u8R"(
        file start
        call @other:sub
        jump @other
        file other
        label sub
        return
        table RegTbl
        var A = 1
        table FlgTbl
    )", false);
    const int before = platform::OpenFileHandleCount();
    d.Player->LoadNameTables();
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
    d.Player->OpenScenario("start");
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
    d.Frame();  // the call, the return and the jump
    EXPECT_EQ(d.Player->FileName, "other");
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
    d.Player->Goto("@start");
    d.Player->Goto("@missing");
    d.Player->OpenScenario("missing");
    EXPECT_TRUE(d.Player->IsScenarioSeen("other"));
    EXPECT_FALSE(d.Player->IsScenarioSeen("missing"));
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
}

TEST(ScnScriptTest, PeekOpcodeAndNextWindowIndexLookAheadWithoutMoving) {
    struct Case {
        const char* Lines;
        char Opcode;
        int Index;
    } cases[] = {
        {"window Other", 'L', 1},
        {"window Nope", 'L', 0},  // an unknown name opens the first layout
        {"window \"\"", 'L', 0},
        {"closewindow Other", 'L', -1},
        {"reg 1 = 1\nflag 2 on\nwindow Other", 'R', 1},
        {"text \"x\"", 0x09, 3},  // the current window record's layout
        {"reg 1 = 1", 'R', -1},
        {"", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines);
        ScnDriver d;
        d.Box.NewLayout()->LayoutName = "First";
        d.Box.NewLayout()->LayoutName = "Other";
        const std::string source = std::string("file start\n") + c.Lines + "\n";
        d.UseScenario(source);
        d.Start("start");
        tagWINDOWREC* window = d.Player->NewWindowRecord(nullptr);
        window->LayoutNumber = 3;
        d.Player->CurrentWindow = window;
        EXPECT_EQ(d.Player->PeekOpcode(), c.Opcode);
        EXPECT_EQ(d.Player->NextWindowIndex(), c.Index);
        EXPECT_EQ(d.Player->Pc, 0u);
    }
}

} // namespace

namespace {

TEST(ScnScriptTest, AMissingFileNeitherStartsNorChangesTheCurrentOne) {
    ScnDriver d;
    d.UseScenario(u8"file start\nreg 1 = 1\nreturn\nreg 2 = 2\nend\n", false);
    d.Start("missing");
    EXPECT_EQ(d.Player->Running, 0);
    EXPECT_EQ(d.Player->Suspended, 1);
    EXPECT_TRUE(d.Player->FileName.empty());
    d.Start("start");
    // A return to a file that is gone: the entry is dropped, the script and
    // the position stay, and the name stays one a save can load.
    d.Player->CallStack.push_back(tagCALLDATA{"gone", 0});
    d.RunToEnd();
    EXPECT_EQ(d.Player->FileName, "start");
    EXPECT_EQ(d.Player->Registers[2], 2);
    EXPECT_TRUE(d.Player->CallStack.empty());
    d.Player->OpenScenario("missing");
    EXPECT_EQ(d.Player->FileName, "start");
    EXPECT_EQ(d.Messages.Boxes.size(), 3u);
}

} // namespace
