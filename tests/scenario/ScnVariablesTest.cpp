/*
 * Exercises the player's registers and flags, the refusal of numbers outside their arrays, and the
 * name table that maps a variable name to a register. Most tests assemble one record from a line
 * of text, pass it straight to the player, then compare the arrays and the log drained by Take.
 * The lookup tests load a scenario first, because FindVariable answers with a pointer into
 * Registers taken from that scenario's RegTbl. Each test makes its own driver, so no value carries
 * over from one to the next.
 */
#include "scenario/ScnPlay.h"

#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;
using Lines = std::vector<std::string>;

// A record as the interpreter hands it on: the record, then zeros.
std::vector<std::uint8_t> Record(const char* line) {
    std::vector<std::uint8_t> r = fixtures::AssembleRecord(std::string(line));
    // The padding lets a handler read past the assembled length and find zeros instead of running
    // off the end of the vector.
    r.resize(256, 0);
    return r;
}

TEST(ScnVariablesTest, RegisterRecordsWrapInSixteenBits) {
    // 32767 + 1 does not fit in sixteen bits and is stored as -32768; the second case crosses the
    // same edge downwards. 5 - (-3) gives 8, so the operand is read as signed too.
    struct Case {
        const char* Line;
        std::int16_t Before, After;
    } cases[] = {
        {"reg 7 += 1", 32767, -32768},
        {"reg 7 -= 1", -32768, 32767},
        {"reg 7 -= -3", 5, 8},
        {"reg 7 = -2", 5, -2},
        {"reg 7 'x' 9", 5, 5},  // an unknown operator keeps the value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        ScnDriver d;
        d.Player->Registers[7] = c.Before;
        // The temporary vector lives until the end of this statement, so the pointer is good for
        // the call but must not be kept.
        d.Player->RegisterRecord(Record(c.Line).data());
        EXPECT_EQ(d.Player->Registers[7], c.After);
        EXPECT_EQ(d.Take(), (Lines{"register 7"}));  // the hook in every case
    }
}

// 1023 is the last flag the array takes. The third record carries 'x' as its operator and still
// sets flag 4, so an unknown operator counts as on here, while in a register record it leaves the
// value alone.
TEST(ScnVariablesTest, FlagRecordsSetAnythingButMinus) {
    ScnDriver d;
    d.Player->FlagRecord(Record("flag 1023 on").data());
    EXPECT_EQ(d.Player->Flags[1023], 1);
    d.Player->FlagRecord(Record("flag 1023 off").data());
    EXPECT_EQ(d.Player->Flags[1023], 0);
    d.Player->FlagRecord(Record("record 'F' 'x' i16:4").data());
    EXPECT_EQ(d.Player->Flags[4], 1);
    // Setting and clearing are logged alike, with the flag's number and without its new value.
    EXPECT_EQ(d.Take(), (Lines{"flag 1023", "flag 1023", "flag 4"}));
}

TEST(ScnVariablesTest, NumbersOutsideTheArraysAreIgnored) {
    ScnDriver d;
    // Whole arrays are copied, so that a refused number landing on some other element would show
    // as well. The empty log then proves that a refused record does not reach the hook either.
    const auto flags = d.Player->Flags;
    const auto registers = d.Player->Registers;
    for (const char* line : {"flag 1024 on", "flag -1 on"}) d.Player->FlagRecord(Record(line).data());
    for (const char* line : {"reg 1024 = 5", "reg -32768 += 1"}) d.Player->RegisterRecord(Record(line).data());
    EXPECT_EQ(d.Player->Flags, flags);
    EXPECT_EQ(d.Player->Registers, registers);
    EXPECT_TRUE(d.Take().empty());
}

TEST(ScnVariablesTest, ANewGameKeepsRegistersAndFlags) {
    ScnDriver d;
    d.UseScenario(u8"file start\nreg 3 = 9\nflag 2 on\nend\n", false);
    d.Start("start");
    d.RunToEnd();
    // No frame is run after this second start, so the values checked below are the ones the first
    // run left behind.
    d.Player->StartScenario("start");
    EXPECT_EQ(d.Player->Registers[3], 9);
    EXPECT_EQ(d.Player->Flags[2], 1);
}

TEST(ScnVariablesTest, FindVariableLooksNamesUpExactly) {
    ScnDriver d;
    d.UseScenario(u8R"(
        file start
        end
        table RegTbl
        var SYS.STAGE = 5
        var SYS.STAGE = 6
        var NOREG = -1
        var FAR = 1024
        var 体力 = 1023
    )");
    // The pointer is dereferenced further down, so a failed lookup has to end the test here.
    ASSERT_NE(d.Player->FindVariable("SYS.STAGE"), nullptr);
    EXPECT_EQ(d.Player->FindVariable("SYS.STAGE"), &d.Player->Registers[5]);  // the first wins
    EXPECT_EQ(d.Player->FindVariable("体力"), &d.Player->Registers[1023]);
    *d.Player->FindVariable("SYS.STAGE") = 12;
    // The pointer leads to the register itself, not to a copy, so writing through it changes the
    // variable.
    EXPECT_EQ(d.Player->Registers[5], 12);
    // The first three names miss by a letter too few, a letter too many and by case. NOREG and FAR
    // do stand in the table, but -1 and 1024 lie outside registers 0 to 1023, so they count as not
    // found.
    for (const char* name : {"SYS.STAG", "SYS.STAGE2", "sys.stage", "NOREG", "FAR", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(d.Player->FindVariable(name), nullptr);
    }
}

TEST(ScnVariablesTest, DamagedNameTables) {
    // An entry too short to hold a name is stepped over, so B behind it is still found at register
    // 2. The entry that claims 90 bytes reaches past the table and is not used, yet B ahead of it
    // still counts.
    struct Case {
        const char* Name;
        const char* Table;
        const char* Lookup;
        int Register;  // -1: not found
    } cases[] = {
        {"an entry of 1 byte", "bytes 01\nvar B = 2", "B", 2},
        {"an entry of 2 bytes", "bytes 02 05\nvar B = 2", "B", 2},
        {"an unterminated entry", "[noterm] var AB = 1\nvar B = 2", "AB", 1},
        {"an entry running past the table", "var B = 2\n[length 90] var AB = 1\nnofinalzero", "AB", -1},
        {"the entry before it still counts", "var B = 2\n[length 90] var AB = 1\nnofinalzero", "B", 2},
        {"no final zero", "var B = 2\nnofinalzero", "C", -1},
        {"an empty table", "nofinalzero", "B", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScnDriver d;
        const std::string source = std::string("file start\nend\ntable RegTbl\n") + c.Table + "\n";
        d.UseScenario(source);
        const std::int16_t* found = d.Player->FindVariable(c.Lookup);
        // The -1 has to be sorted out first, because the cast below would turn it into a huge
        // index.
        if (c.Register < 0) EXPECT_EQ(found, nullptr);
        else EXPECT_EQ(found, &d.Player->Registers[static_cast<std::size_t>(c.Register)]);
    }
}

// A stands in FlgTbl alone, so the failed lookup shows that names are taken from RegTbl. The
// single box covers the load and the lookup together: asking for a name does not report the
// missing table again.
TEST(ScnVariablesTest, WithoutRegTblNothingIsFound) {
    ScnDriver d;
    d.UseScenario(u8"file start\nend\ntable FlgTbl\nvar A = 1\n");
    EXPECT_EQ(d.Player->FindVariable("A"), nullptr);
    EXPECT_FALSE(d.Player->HasRegTbl);
    EXPECT_TRUE(d.Player->HasFlgTbl);
    ASSERT_EQ(d.Messages.Boxes.size(), 1u);
    EXPECT_EQ(d.Messages.Boxes[0].Text, "ファイルが見つかりません:RegTbl");
    // Loaded once: a second call looks for the missing table only.
    d.Player->LoadNameTables();
    EXPECT_EQ(d.Messages.Boxes.size(), 2u);
}

} // namespace
