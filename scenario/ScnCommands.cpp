/*
 * Carries out command records: CommandRecord branches on byte 2 and reads arguments from byte 3
 * on. Tests go through RunTest, whose third answer, no test, keeps both IF and IFNOT from
 * skipping. Commands that wait for a choice, an animation or a voice go through BeginWait, which
 * resets the transition state, sets Mode and tells the hook. Commands that skip script blocks
 * return 1 and those that start a wait return 0.
 */
#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "scenario/ScnRecord.h"

#include <optional>

namespace {

// Must be asked before a script's number is cast to an index: a negative one would turn into a
// huge unsigned value.
bool ValidNumber(std::int32_t n) { return n >= 0 && n < TScnPlay::VariableCount; }

} // namespace

// The test of IF and IFNOT; none when the record makes no test (an unknown
// kind, an unknown operator or a number outside the arrays), which skips
// nothing either way.
static std::optional<bool> RunTest(TScnPlay& player, const std::uint8_t* record) {
    switch (record[3]) {
    case 'F': {
        const std::int16_t number = scnrecord::I16(record, 5);
        const std::uint8_t* flag = nullptr;
        // The hook is asked first, and the player's own flags serve when it has no answer. A
        // number outside the array can still be tested if the hook knows it.
        if (player.Hooks.FlagSource) flag = player.Hooks.FlagSource(number);
        if (!flag && ValidNumber(number)) flag = &player.Flags[static_cast<std::size_t>(number)];
        if (!flag) return std::nullopt;
        // '+' tests for a set flag; any other character tests for a clear one.
        return record[4] == '+' ? *flag != 0 : *flag == 0;
    }
    case 'R': {
        const std::int16_t a = scnrecord::I16(record, 7);
        const std::int16_t b = scnrecord::I16(record, 9);
        if (!ValidNumber(a)) return std::nullopt;
        const std::int16_t left = player.Registers[static_cast<std::size_t>(a)];
        std::int16_t right = b;
        // The right side is a plain number unless byte 4 is 'R'. With 'R', '<', '=' in bytes 4 to
        // 6 and numbers 3 and 5, the test is whether register 3 is at most register 5.
        if (record[4] == 'R') {
            if (!ValidNumber(b)) return std::nullopt;
            right = player.Registers[static_cast<std::size_t>(b)];
        }
        const bool orEqual = record[6] == '=';
        switch (record[5]) {
        case '=': return left == right;
        case '<': return orEqual ? left <= right : left < right;
        case '>': return orEqual ? left >= right : left > right;
        default: return std::nullopt;
        }
    }
    case '@':
        return player.IsScenarioSeen(scnrecord::Text(record, 4));
    default:
        return std::nullopt;
    }
}

bool TScnPlay::IfTest(const std::uint8_t* record) {
    const std::optional<bool> result = RunTest(*this, record);
    // No test counts as true, so the block after such an IF is run.
    return !result || *result;
}

int TScnPlay::CommandRecord(const std::uint8_t* record) {
    switch (record[2]) {
    case 0:
        Stop();
        return 0;
    case 1:
        if (!IfTest(record)) SkipToElse();
        return 1;
    case 2: {
        // RunTest is asked directly because negating IfTest would turn no test into false and skip
        // the block.
        const std::optional<bool> result = RunTest(*this, record);
        if (result && *result) SkipToElse();
        return 1;
    }
    case 3:
        // Reached by running through the first half of a block, so the other half is passed over.
        SkipToEndIf();
        return 1;
    case 5:
        BeginWait(ModeChoice, 1);
        return 0;
    case 6:
        // A return with nobody to return to is the end of the scenario.
        if (CallStack.empty()) Mode = ModeEnded;
        else Return();
        return 0;
    case 9:
        Hooks.WindowToggled(0);
        return 0;
    case 10:
        Hooks.WindowToggled(1);
        return 0;
    case 11:
    case 12:
        Hooks.Option(0);
        return 0;
    case 13:
        // Stays in force until command 14, the next BeginWait or ResetButtonPlacement sets it
        // back.
        InstantTransition = 1;
        return 1;
    case 14:
        InstantTransition = 0;
        RedrawRequest = 1;
        return 0;
    case 16:
        TimerStart = Clock->Milliseconds();
        return 0;
    case 17: {
        // The end counts from the timer's start and not from now: started at 1000 with 5000 to
        // run, a script arriving at 4000 waits the remaining 2000.
        TimerEnd = TimerStart + static_cast<std::uint32_t>(scnrecord::I32(record, 3));
        // The clock wraps: the distance to the end is taken in 32 bits.
        const std::uint32_t ahead = TimerEnd - Clock->Milliseconds();
        // An end already passed wraps to a huge distance: 6000 - 7000 gives 4294966296, so there
        // is no wait. The limit tells the two apart, and a distance above 1000000 ms is taken as
        // passed.
        if (ahead <= 1000000) Mode = ModeTimer;
        return 0;
    }
    case 20:
        // Opening script menu 1 comes with the script menus' role.
        return 1;
    case 24:
        SubWindowClose = 1;
        return 1;
    case 26:
        DisableUnseenCGItems();
        return 1;
    case 27:
        if (ScriptMenu1) ScriptMenu1->CheckItem(scnrecord::Text(record, 3));
        return 1;
    case 28: {
        const std::string_view key = scnrecord::Text(record, 3);
        // Tested first because key[0] is read below.
        if (key.empty()) return 0;
        if (!ScriptMenu1) return 1;
        if (key == "ALL") {
            ScriptMenu1->UncheckAll();
        } else if (key[0] == '*') {
            // "*CG" unchecks "CG1" and "CG12". A lone "*" has an empty prefix, which fits each
            // item name.
            const std::string_view prefix = key.substr(1);
            for (int i = 0; i < ScriptMenu1->GetItemCount(); ++i) {
                const std::string name = ScriptMenu1->GetItemName(i);
                if (std::string_view(name).substr(0, prefix.size()) == prefix) ScriptMenu1->SetItemChecked(i, false);
            }
        } else {
            ScriptMenu1->UncheckItem(key);
        }
        return 1;
    }
    case 29:
        State.MenuValue = scnrecord::I16(record, 3);
        Hooks.MenuValue(State.MenuValue);
        return 1;
    case 30:
        ScenarioItemFilter = record[3] != 0 ? 1 : 0;
        return 1;
    case 31:
        if (!IsScenarioSeen(scnrecord::Text(record, 3))) SkipToElse();
        return 1;
    case 32:
        if (IsScenarioSeen(scnrecord::Text(record, 3))) SkipToElse();
        return 1;
    case 33:
        if (ScriptMenu1) {
            // The item may not be in the menu, so a negative index is left alone.
            const int item = ScriptMenu1->FindItem(scnrecord::Text(record, 3));
            if (item >= 0) ScriptMenu1->SetItemEnabled(item, false);
        }
        return 1;
    case 34:
        if (Hooks.ScriptCommand) {
            const std::string text(scnrecord::Text(record, 3));
            // An answer of 0 from the hook switches the mode; any other leaves it as it was.
            if (Hooks.ScriptCommand(text) == 0) Mode = ModeAfterCommand;
        }
        return 0;
    case 36:
        // Works with command 30: while the filter is 1, a called script returns here, and at the
        // outermost level nothing happens.
        if (ScenarioItemFilter == 1 && !CallStack.empty()) Return();
        return 0;
    case 40:
        Mode = ModeCornerWait;
        return 0;
    case 41:
        if (ScriptMenu1) ScriptMenu1->DrawPartToBase(scnrecord::Text(record, 3));
        return 1;
    case 42:
        PanValues = {scnrecord::I16(record, 3), scnrecord::I16(record, 5), scnrecord::I16(record, 7),
                     scnrecord::I16(record, 9)};
        // Saved before Mode is overwritten, or the mode to go back to after the pan would be lost.
        State.SavedMode = Mode;
        Mode = ModePan;
        return 0;
    case 43:
        BeginWait(ModeAnimWait, 1);
        return 0;
    case 44:
        HideWindows();
        return 0;
    case 45:
        BeginWait(ModeVoiceWait, 0);
        return 0;
    default:
        // The image sets (18, 19), the script menus (21 to 23), the window
        // fade (25) and the clips (35) come with
        // their own roles; 4 is the ENDIF marker the block skips look for;
        // the rest do nothing.
        return 0;
    }
}

// RedrawRequest is assigned and not added to, so a wait begun with redraw 0, as the voice wait is,
// also drops a request still pending.
void TScnPlay::BeginWait(std::int32_t mode, std::uint8_t redraw) {
    InstantTransition = 0;
    SubWindowClose = 0;
    RedrawRequest = redraw;
    // A choice wait shows the script menus again.
    if (mode == ModeChoice) {
        if (ScriptMenu1) ScriptMenu1->Draw();
        if (ScriptMenu2) ScriptMenu2->Draw();
    }
    Mode = mode;
    // Called last, so the hook finds the new mode and redraw request already set.
    Hooks.Wait(this);
}

void TScnPlay::ReleaseImages() {
    if (DibBox) {
        // Sets are looked up by key and not kept as pointers, so one that is no longer in the
        // compositor's list is passed over and not freed again.
        for (const std::string& key : ImageSets)
            if (TMBF* set = DibBox->FindMBF(key)) DibBox->FreeMBF(set);
    }
    ImageSets.clear();
}
