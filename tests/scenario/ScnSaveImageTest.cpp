#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "platform/ByteReader.h"
#include "scenario/SavFile.h"
#include "scenario/ScnButton.h"
#include "tests/fixtures/MbfWriter.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/fixtures/SlotFileWriter.h"
#include "tests/scenario/ReadingFixture.h"
#include "tests/scenario/ScnDriver.h"
#include "tests/scenario/StageDriver.h"
#include "tests/fixtures/BalWriter.h"
#include "graphics/Arcload.h"
#include "graphics/Soanm.h"
#include "graphics/Mbf.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;
using Bytes = std::vector<std::uint8_t>;

// Played as the file "start" of a small game's windows.
constexpr std::u8string_view Scenario = u8R"(
    title "第一話"
    window イベント
    msg 1
    speaker ミナ
    text "あい/p"
    call sub
    msg 3
    text "う/p"
    end
    label sub
    msg 2
    text "いあ/p"
    return
    file other
    msg 9
    text "あ/p"
    end
)";

// Stops at the page wait of msg 1, before "call sub", so the call stack is still empty. One more
// click runs the call and leads to the page wait of msg 2, one level deep.
void PlayTo(testsupport::Reading& r) {
    r.Play(Scenario);
    // A fatal failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(r.D.RunUntil([&] { return r.D.Player->Mode == TScnPlay::ModePageWait; }, 20, "the first wait"));
}

// A player stopped at its first text, with a game's worth of state put in
// place: variables, music, backlog, a window page, one overlay of each kind
// and buttons of several kinds, a slider among them.
void Prepare(testsupport::Reading& r) {
    ScnDriver& d = r.D;
    PlayTo(r);
    TScnPlay& p = *d.Player;
    p.Registers[7] = -300;
    p.Flags[12] = 1;
    p.CurrentBGM = 5;
    p.BacklogNext = 3;
    p.BacklogCount = 3;
    std::memcpy(p.Backlog.data() + 64, "line", 4);
    // The first text opened the window record; its page is put in anew.
    tagWINDOWREC* w = p.State.WindowCount > 0 ? p.WindowRecordAt(0) : p.NewWindowRecord(nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(p.State.WindowCount, 1);
    // Count and bytes are cleared together, because the records are walked by their length bytes
    // and the page played so far would otherwise stay in front of the new ones.
    w->StoredCount = 0;
    std::memset(w->Stored, 0, sizeof w->Stored);
    // A stored record is its own length, a kind byte, the text and a closing zero. For "Alice"
    // that is 1 + 1 + 5 + 1 = 8, and for "Hell" 1 + 1 + 4 + 1 = 7. Tests below rely on the second
    // record starting at byte 8 and on the sum of 15.
    const std::uint8_t name[] = {8, 0x2A, 'A', 'l', 'i', 'c', 'e', 0};
    const std::uint8_t text[] = {7, 0x09, 'H', 'e', 'l', 'l', 0};
    ASSERT_TRUE(p.AppendStoredRecord(w, name));
    ASSERT_TRUE(p.AppendStoredRecord(w, text));
    std::strcpy(w->NamePlate, "Alice");
    p.CurrentWindow = w;
    p.State.OverlayCount = 3;
    // The names match no set that was loaded. The records serve as data to be carried through the
    // file, one for each of the kinds 0, 1 and 2.
    for (std::int16_t k = 0; k < 3; ++k) {
        std::strcpy(p.State.Overlays[k].SetName, "Set");
        std::strcpy(p.State.Overlays[k].ItemName, "Item");
        p.State.Overlays[k].Kind = k;
    }
    p.State.MenuValue = 42;
    const auto add = [&](const char* cap, std::int32_t kind, std::int32_t x) {
        auto b = std::make_unique<tagSBUTTON>();
        // Names the loading player has: a layout pair and an image set.
        b->Name = kind == 0 ? "イベント" : kind == 4 ? "DATA\\Pic.mbf" : "N";
        b->Caption = cap;
        b->Target = "T";
        b->X = x;
        b->Y = 20;
        // The rectangle is 10 by 10, the size of the pictures the loading player gets for the
        // button of kind 4, so the restored rectangle can be compared with this one.
        b->HitRect = TRect{x, 20, x + 10, 30};
        b->Kind = kind;
        p.Buttons.push_back(std::move(b));
    };
    add("Yes", 0, 1);
    add("", 3, 2);  // a slider
    add("Pic", 4, 3);
    p.Captions = {"Yes"};
    p.State.ButtonCount = 3;
    // Small enough to lie inside the script: a load refuses a program counter beyond the end of
    // its file.
    p.Pc = 5;
}

// The path must lie inside the driver's directory, since the directory and one slash are cut off
// to get the relative name that Dir.Read takes; "good.Sav" is left of the directory plus
// "/good.Sav". A failed save is reported with EXPECT because ASSERT cannot be used in a function
// that returns a value.
Bytes SaveTo(ScnDriver& d, const std::string& path) {
    EXPECT_TRUE(d.Player->SaveGame(path));
    return d.Dir.Read(path.substr(d.Dir.Path().size() + 1));
}

// What a failed load must leave as it was.
struct Fingerprint {
    // The image stands for the state that a save carries, including registers, call stack and,
    // through the thumbnail, the picture in Msg. The fields after it are compared directly, so a
    // change that the image does not show is still noticed.
    Bytes Image;
    std::int32_t Mode;
    std::uint32_t Pc;
    std::uint8_t Running, Suspended;
    std::size_t Buttons;
    bool operator==(const Fingerprint&) const = default;
};
Fingerprint Take(TScnPlay& p) {
    return {p.BuildSaveImage(), p.Mode, p.Pc, p.Running, p.Suspended, p.Buttons.size()};
}

// Reads a number of the state block straight from the file bytes. The block is laid out like
// tagSCNSTATE, so an offsetof value added to StateOffset finds the field.
std::int32_t StateI32(const Bytes& f, std::size_t field) {
    return static_cast<std::int32_t>(platform::LoadU32(&f[savfile::StateOffset + field]));
}
void SetStateI32(Bytes& f, std::size_t field, std::int32_t v) {
    platform::StoreU32(&f[savfile::StateOffset + field], static_cast<std::uint32_t>(v));
}

TEST(ScnSaveImageTest, TheSizeGrowsBy132ForEachCallLevel) {
    testsupport::Reading r;
    ScnDriver& d = r.D;
    PlayTo(r);
    EXPECT_EQ(SaveTo(d, d.Dir / "Saves/Pelmira1.Sav").size(), 115116u);
    d.Click();
    ASSERT_TRUE(d.RunUntil([&] { return d.Player->CallStack.size() == 1 && d.Player->Mode == TScnPlay::ModePageWait; }, 20, "the call"));
    const Bytes inCall = SaveTo(d, d.Dir / "Saves/Pelmira2.Sav");
    // One call entry is a file name of 128 bytes and a return offset of 4, which makes the 132.
    ASSERT_EQ(inCall.size(), 115116u + 132u);
    // The depth counts the running script as well as the calls, so one call is stored as 2 and a
    // save outside a call as 1.
    EXPECT_EQ(StateI32(inCall, offsetof(tagSCNSTATE, CallDepth)), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&inCall[savfile::CallsOffset])), "start");
    EXPECT_EQ(std::memcmp(inCall.data(), "PLM0", 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&inCall[savfile::TitleOffset]), "第一話");
}

TEST(ScnSaveImageTest, ASaveLoadsInAFreshPlayerAndSavesTheSameBytes) {
    testsupport::Reading ra;
    ScnDriver& a = ra.D;
    Prepare(ra);
    // The entry is given blue first: {1, 2, 3} has red 3, and its colour value is 0x010203 with
    // red in the lowest byte. Three different numbers show up a swapped order.
    a.Box.SetColour(3, PaletteEntry{1, 2, 3, 0});
    const Fingerprint before = Take(*a.Player);
    const Bytes first = SaveTo(a, a.Dir / "Saves/Pelmira1.Sav");
    // Only register 1023 of the running game changed.
    EXPECT_EQ(Take(*a.Player), before);
    EXPECT_EQ(a.Player->Registers[1023], 5);
    ASSERT_EQ(first.size(), 115116u);
    // Live buttons only, the slider left out.
    EXPECT_EQ(StateI32(first, offsetof(tagSCNSTATE, ButtonCount)), 2);

    testsupport::Reading rb;
    ScnDriver& b = rb.D;
    // The button of kind 4 names DATA\Pic.mbf, which the fresh player has to find in its own data
    // archive to build the button again.
    fixtures::MbfWriter pic;
    pic.Add("focus", fixtures::MakeBmp(10, 10, 24, 1));
    pic.Add("normal", fixtures::MakeBmp(10, 10, 24, 2));
    rb.Data.Add("DATA", "Pic.mbf", pic.Build());
    rb.UseData();
    // The save names its script file, and the loading player looks it up by that name, so the text
    // needs the heading "file start".
    b.UseScenario(std::u8string(u8"file start\n") + std::u8string(Scenario), false);
    // Both logs are emptied here, so that the entries checked below come from the load alone.
    b.Take();
    b.TakeSound();
    ASSERT_TRUE(b.Player->LoadGame(a.Dir / "Saves/Pelmira1.Sav"));
    TScnPlay& p = *b.Player;
    const std::vector<std::string> log = b.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "host SetDate"), 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "menuvalue 42"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "toggled 1"), log.end());
    const std::vector<std::string> sound = b.TakeSound();
    EXPECT_NE(std::find(sound.begin(), sound.end(), "VL_PlayWSM(5)"), sound.end());
    EXPECT_EQ(p.CurrentBGM, 5);
    // The colours come back, and the colour values drawn with follow them.
    EXPECT_EQ(b.Box.Colours()[3].Red, 3);
    EXPECT_EQ(b.Box.ColourRefs()[3], 0x010203u);
    EXPECT_EQ(p.Title, "第一話");
    EXPECT_EQ(p.FileName, "start");
    EXPECT_EQ(p.Pc, 5u);
    EXPECT_EQ(p.Registers[7], -300);
    EXPECT_EQ(p.Flags[12], 1);
    EXPECT_EQ(p.BacklogCount, 3);
    EXPECT_EQ(p.Mode, TScnPlay::ModePageWait);
    EXPECT_EQ(p.Running, 1);
    EXPECT_EQ(p.Suspended, 0);
    EXPECT_EQ(p.SwallowClick, 1);
    ASSERT_NE(p.CurrentWindow, nullptr);
    // The position counts the bytes of the two stored records, 8 + 7, on top of 141.
    EXPECT_EQ(p.CurrentWindow->AppendPosition, 141u + 15u);
    ASSERT_EQ(p.Buttons.size(), 2u);
    // Three buttons were placed, but the slider at index 1 was left out of the file, so the
    // picture button moves up from index 2.
    EXPECT_EQ(p.Buttons[1]->Kind, 4);
    EXPECT_EQ(p.Buttons[1]->HitRect, (TRect{3, 20, 13, 30}));

    const Bytes second = SaveTo(b, b.Dir / "Saves/Pelmira1.Sav");
    ASSERT_EQ(second.size(), first.size());
    // The archive's date may differ, and the thumbnail: the redraw need not
    // equal the typed screen.
    const auto same = [&](std::size_t from, std::size_t to) {
        // The message gives the difference as an offset from the start of the file, not of the
        // range, so it can be looked up in the layout directly.
        const auto diff = std::mismatch(first.begin() + from, first.begin() + to, second.begin() + from);
        EXPECT_EQ(diff.first, first.begin() + to) << "first difference at " << (diff.first - first.begin());
    };
    // The ranges leave two gaps: from byte 4 to the title, where the date lies, and from the
    // thumbnail to the registers.
    same(0, 4);
    same(savfile::TitleOffset, savfile::ThumbOffset);
    same(savfile::RegistersOffset, first.size());

    // The click that chose the slot is swallowed.
    b.Click();
    b.Frame();
    EXPECT_EQ(p.Pc, 5u);
}

TEST(ScnSaveImageTest, AGameSavedMidPageLoadsInAFreshPlayerToTheSameScreen) {
    // No background picture: the layers come back through their own role.
    testsupport::Reading ra;
    ra.UseData();
    ra.D.UseScenario(std::u8string(u8"file start\n") + std::u8string(Scenario), false);
    ra.D.Start("start");
    ASSERT_TRUE(ra.D.RunUntil([&] { return ra.D.Player->Mode == TScnPlay::ModePageWait; }, 20, "the page wait"));
    // The waiting icons are drawn over the page, so they are erased on both sides before the
    // pictures are compared.
    ra.D.Player->EraseClickIcon();
    ra.D.Player->ErasePageIcon();
    // A copy is needed because the back picture belongs to the running player and may be drawn on
    // again.
    const auto typed = testsupport::Reading::Copy(ra.Back());
    ASSERT_TRUE(ra.D.Player->SaveGame(ra.D.Dir / "Saves/Pelmira3.Sav"));

    testsupport::Reading rb;
    rb.UseData();
    rb.D.UseScenario(std::u8string(u8"file start\n") + std::u8string(Scenario), false);
    ASSERT_TRUE(rb.D.Player->LoadGame(ra.D.Dir / "Saves/Pelmira3.Sav"));
    rb.D.Player->EraseClickIcon();
    rb.D.Player->ErasePageIcon();
    EXPECT_TRUE(testsupport::SamePixels(*typed, rb.Back()));
    EXPECT_EQ(rb.D.Player->WindowShown, 1);
    // The second player never ran the window line of the script. Its layout has to come from the
    // file, and the comparison with the layout of its own fixture shows that it was found there by
    // name.
    EXPECT_EQ(rb.D.Player->Frameless, 0);
    EXPECT_EQ(rb.D.Player->CurrentLayout, rb.Event);
    // The reader goes on from the page: the click that chose the slot is
    // swallowed, the next one runs the call.
    rb.D.Frame();
    rb.D.Click();
    rb.D.Frame();
    EXPECT_TRUE(rb.D.Player->CallStack.empty());
    rb.D.Click();
    ASSERT_TRUE(rb.D.RunUntil([&] { return rb.D.Player->CallStack.size() == 1; }, 20, "the call"));
}

TEST(ScnSaveImageTest, ASaveWritesTheButtonsAsTheyAreOnScreen) {
    testsupport::Reading r;
    ScnDriver& d = r.D;
    Prepare(r);
    TScnPlay& p = *d.Player;
    // Shuffled, then one removed: the placing's records are stale.
    std::swap(p.Buttons[0]->X, p.Buttons[2]->X);
    p.Buttons.erase(p.Buttons.begin());
    // A target longer than its field keeps whole characters and its zero.
    std::string target;
    // Each character takes three bytes in UTF-8, 210 in all. The cut at 126 bytes keeps 42 of
    // them; a cut inside a character would leave a broken one at the end.
    for (int i = 0; i < 70; ++i) target += "ア";
    p.Buttons[1]->Target = target;
    savfile::SaveImage image;
    ASSERT_TRUE(savfile::Read(p.BuildSaveImage(), image));
    ASSERT_EQ(image.State.ButtonCount, 1);
    EXPECT_EQ(image.State.Buttons[0].X, 1);
    EXPECT_STREQ(image.State.Buttons[0].Caption, "Pic");
    EXPECT_EQ(std::string(image.State.Buttons[0].Target), target.substr(0, 126));
    // Entries past the count must be blank, even though three buttons had been placed before.
    EXPECT_EQ(image.State.Buttons[1].Kind, 0);
    EXPECT_STREQ(image.State.Buttons[1].Caption, "");
}

TEST(ScnSaveImageTest, ADamagedFileIsRefusedAndTheGameGoesOnUntouched) {
    testsupport::Reading r;
    ScnDriver& d = r.D;
    Prepare(r);
    const Bytes good = SaveTo(d, d.Dir / "good.Sav");
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
    };
    // Each entry breaks one rule of the file and leaves the rest as it was, so a case that loads
    // points at the check that failed. The counts and the backlog index are mostly one past what
    // is accepted. The overflowing depth asks for 32537632 call entries of 132 bytes, 4294967424
    // in all, which is more than 32 bits can hold.
    const Case cases[] = {
        {"magic", [](Bytes& f) { f[3] = '1'; }},
        {"truncated", [](Bytes& f) { f.pop_back(); }},
        {"header only", [](Bytes& f) { f.erase(f.begin() + 1000, f.end()); }},
        {"one byte more", [](Bytes& f) { f.push_back(0); }},
        {"9 windows", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, WindowCount), 9); }},
        {"22 overlays", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, OverlayCount), 22); }},
        {"65 buttons", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, ButtonCount), 65); }},
        {"negative layers", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, LayerCount), -1); }},
        {"depth 0", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, CallDepth), 0); }},
        {"depth -1", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, CallDepth), -1); }},
        {"depth 2 without its entry", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, CallDepth), 2); }},
        {"depth whose size overflows",
         [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, CallDepth), 32537632 + 1); }},
        {"largest depth", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, CallDepth), 0x7FFFFFFF); }},
        {"window index", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, WindowIndex), 1); }},
        {"mode outside the table", [](Bytes& f) { SetStateI32(f, offsetof(tagSCNSTATE, SavedMode), 5); }},
        {"backlog count 257", [](Bytes& f) { platform::StoreU32(&f[savfile::BacklogNextOffset + 4], 257); }},
        {"backlog index 256", [](Bytes& f) { platform::StoreU32(&f[savfile::BacklogNextOffset], 256); }},
        {"unterminated title", [](Bytes& f) { std::memset(&f[savfile::TitleOffset], 'a', 64); }},
        {"unterminated caption",
         [](Bytes& f) {
             // The caption starts 48 bytes into a button. Filling its 64 bytes leaves no closing
             // zero in the field.
             std::memset(&f[savfile::StateOffset + offsetof(tagSCNSTATE, Buttons) + 48], 'c', 64);
         }},
        {"unterminated script name", [](Bytes& f) { std::memset(&f[savfile::PositionOffset], 's', 128); }},
        {"stored records that do not walk",
         [](Bytes& f) {
             // Byte 8 is the length of the second record, right behind the 8 bytes of "Alice".
             // With a length of 0 a walk over the records would never move on.
             f[savfile::StateOffset + offsetof(tagSCNSTATE, Windows) + offsetof(tagWINDOWREC, Stored) + 8] = 0;
         }},
        {"stored count past its records",
         [](Bytes& f) {
             // Two records are stored, so a count of 400 would lead a walk past the filled part.
             platform::StoreU32(&f[savfile::StateOffset + offsetof(tagSCNSTATE, Windows) +
                                   offsetof(tagWINDOWREC, StoredCount)],
                                400);
         }},
        {"program counter beyond the script",
         [](Bytes& f) { platform::StoreU32(&f[savfile::PositionOffset + 128], 100000); }},
        {"missing script file", [](Bytes& f) { std::memcpy(&f[savfile::PositionOffset], "nothere", 8); }},
    };
    const Fingerprint before = Take(*d.Player);
    // The logs are emptied before the loop. Any entry found after a load then shows that the
    // player acted before it had finished checking the file.
    d.Take();
    d.TakeSound();
    for (const Case& c : cases) {
        // A new copy for each case keeps one damage from carrying over into the next.
        Bytes f = good;
        c.damage(f);
        d.Dir.Write("bad.Sav", f);
        EXPECT_FALSE(d.Player->LoadGame(d.Dir / "bad.Sav")) << c.what;
        EXPECT_EQ(Take(*d.Player), before) << c.what;
        EXPECT_TRUE(d.Take().empty()) << c.what;
        EXPECT_TRUE(d.TakeSound().empty()) << c.what;
    }
    EXPECT_FALSE(d.Player->LoadGame(d.Dir / "no such file"));
    EXPECT_EQ(Take(*d.Player), before);
}

TEST(ScnSaveImageTest, ACallEntryIsCheckedAgainstItsOwnFile) {
    testsupport::Reading r;
    ScnDriver& d = r.D;
    PlayTo(r);
    d.Click();
    ASSERT_TRUE(d.RunUntil([&] { return d.Player->CallStack.size() == 1 && d.Player->Mode == TScnPlay::ModePageWait; }, 20, "the call"));
    Bytes f = SaveTo(d, d.Dir / "call.Sav");
    ASSERT_TRUE(d.Player->LoadGame(d.Dir / "call.Sav"));
    ASSERT_EQ(d.Player->CallStack.size(), 1u);
    EXPECT_EQ(d.Player->CallStack[0].FileName, "start");
    // Kept from the loaded entry, to be compared with the place where the script goes on after the
    // return.
    const std::uint32_t ret = d.Player->CallStack[0].ReturnOffset;
    // The return lands where it did before the save.
    d.Click();  // swallowed
    d.Frame();
    d.Click();
    ASSERT_TRUE(d.RunUntil([&] { return d.Player->CallStack.empty() && d.Player->Mode == TScnPlay::ModePageWait; }, 20, "the return"));
    // The return goes to the line after the call, and the player then runs on through msg 3 to its
    // page wait, so the counter must lie beyond the stored offset.
    EXPECT_GT(d.Player->Pc, ret);
    // "other" is a file of this scenario, but it does not accept 20 as a place to return to.
    // "gone" is no file at all, so even offset 0 is refused.
    for (const auto& [name, offset] : {std::pair{"other", 20u}, std::pair{"gone", 0u}}) {
        Bytes g = f;
        // The name field is cleared first, because "gone" written over "start" would otherwise
        // read "gonet".
        std::memset(&g[savfile::CallsOffset], 0, 128);
        std::memcpy(&g[savfile::CallsOffset], name, std::strlen(name));
        platform::StoreU32(&g[savfile::CallsOffset + 128], offset);
        d.Dir.Write("bad.Sav", g);
        EXPECT_FALSE(d.Player->LoadGame(d.Dir / "bad.Sav")) << name;
    }
}

TEST(ScnSaveImageTest, ModesTheImageDoesNotCarryResumeAsRunning) {
    testsupport::Reading r;
    ScnDriver& d = r.D;
    Prepare(r);
    const Bytes good = SaveTo(d, d.Dir / "good.Sav");
    // All eight values load. 10 and 99 come back as they were, and the other six as ModeRun. That
    // differs from a value outside the table, such as the 5 in the damage cases, which refuses the
    // whole file.
    for (const std::int32_t mode : {3, 4, 13, 14, 16, 17, 10, 99}) {
        Bytes f = good;
        SetStateI32(f, offsetof(tagSCNSTATE, SavedMode), mode);
        d.Dir.Write("m.Sav", f);
        ASSERT_TRUE(d.Player->LoadGame(d.Dir / "m.Sav")) << mode;
        EXPECT_EQ(d.Player->Mode, mode == 10 || mode == 99 ? mode : TScnPlay::ModeRun) << mode;
    }
}

TEST(ScnSaveImageTest, TheThumbnailIsTheFiveToOneAverageOfMsgBottomUp) {
    ScnDriver d(800, 600);
    d.UseScenario(std::u8string(u8"file start\n") + std::u8string(Scenario));
    d.Start("start");
    TDIBUnit* msg = d.Player->Msg;
    ASSERT_NE(msg, nullptr);
    ASSERT_EQ(msg->Width, 800);
    for (int y = 0; y < 600; ++y) {
        std::uint8_t* row = msg->GetRow(y);
        for (int x = 0; x < 800; ++x) {
            std::uint8_t* px = row + x * msg->BytesPerPixel;
            px[0] = static_cast<std::uint8_t>(x / 5);
            px[1] = static_cast<std::uint8_t>(y / 5);
            // Within a box the red bytes 0..4 average to 2.
            px[2] = static_cast<std::uint8_t>(x % 5);
        }
    }
    const Bytes f = d.Player->BuildSaveImage();
    // Row 0 of the file is the bottom row of the picture.
    const std::uint8_t* bottom = &f[savfile::ThumbOffset];
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[1], 119);
    EXPECT_EQ(bottom[2], 2);
    const std::uint8_t* top = &f[savfile::ThumbOffset + 119 * 480 + 159 * 3];
    EXPECT_EQ(top[0], 159);
    EXPECT_EQ(top[1], 0);
    savfile::SaveImage image;
    ASSERT_TRUE(savfile::Read(f, image));
    EXPECT_EQ(image.Title, "start");
    EXPECT_TRUE(std::equal(image.Thumbnail.begin(), image.Thumbnail.end(), f.begin() + savfile::ThumbOffset));
}

// Walks the preview as the slot list does, with a signed byte for each step.
int WalkPreview(const std::array<std::uint8_t, 256>& preview) {
    // Byte 0 holds the number of records, so the first record starts at byte 1.
    std::size_t at = 1;
    for (int i = 0; i < preview[0]; ++i) {
        // A length of 128 or more turns negative as a signed byte; 128 becomes -128. A walk would
        // then go backwards, which is why the preview keeps records to 127 bytes.
        const auto step = static_cast<std::int8_t>(preview[at]);
        EXPECT_GT(step, 0);
        if (step <= 0) return -1;
        at += static_cast<std::size_t>(step);
        EXPECT_LE(at, 256u);
    }
    return static_cast<int>(at);
}

TEST(ScnSaveImageTest, ThePreviewKeepsWholeRecordsAStepByteCanWalk) {
    // Long captions are cut to 127-byte records, and only three are kept.
    const std::vector<std::string> captions(5, std::string(200, 'x'));
    // A record of 127 bytes holds the length, the kind, 124 characters and the zero. Two of them
    // fill bytes 1 to 254, which leaves byte 255 for the closing zero.
    const auto p = savfile::BuildPreview(captions, nullptr);
    // Two records of 127 and the closing zero fill the field; a third is left out.
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 127);
    EXPECT_EQ(p[2], 0x09);
    EXPECT_EQ(p[127], 0);
    EXPECT_EQ(p[128], 127);
    EXPECT_EQ(p[255], 0);
    EXPECT_GT(WalkPreview(p), 0);

    const std::vector<std::string> shortOnes{"a", "bb", "ccc", "dddd"};
    const auto s = savfile::BuildPreview(shortOnes, nullptr);
    EXPECT_EQ(s[0], 3);
    EXPECT_EQ(s[1], 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(&s[3]), "a");
    // Three captions are kept with records of 4, 5 and 6 bytes, so the walk ends at 16. "dddd" is
    // left out although there is room for it.
    EXPECT_EQ(WalkPreview(s), 1 + 4 + 5 + 6);

    // Window records: more than 254 bytes stored, one record of 128.
    tagWINDOWREC w{};
    std::uint8_t rec[128];
    std::memset(rec, 'y', sizeof rec);
    rec[1] = 0x09;
    // Writes one record at the given place. The length goes in after the copy, since the copy
    // fills that byte with a letter, and the last byte is set to the closing zero.
    const auto put = [&](std::uint8_t length, std::size_t at) {
        std::memcpy(&w.Stored[at], rec, length);
        w.Stored[at] = length;
        w.Stored[at + length - 1] = 0;
    };
    put(120, 0);
    put(120, 120);
    put(120, 240);
    w.StoredCount = 3;
    const auto win = savfile::BuildPreview({}, &w);
    EXPECT_EQ(win[0], 2);  // the third no longer fits
    // The first two records end at 1 + 120 + 120 = 241. A third would end at 361, beyond the 256
    // bytes of the field.
    EXPECT_EQ(WalkPreview(win), 241);
    EXPECT_EQ(win[255], 0);
    // A window record, unlike a caption, is not cut to fit: one of 128 bytes is left out, and the
    // count stays 0.
    put(128, 0);
    w.StoredCount = 1;
    EXPECT_EQ(savfile::BuildPreview({}, &w)[0], 0);
    EXPECT_EQ(savfile::BuildPreview({}, nullptr), (std::array<std::uint8_t, 256>{}));
}

TEST(ScnSaveImageTest, AnUnwritableFolderFailsTheSaveAndKeepsTheOldSlot) {
    testsupport::Reading r;
    ScnDriver& d = r.D;
    Prepare(r);
    const std::string folder = fixtures::UnwritableFolder(d.Dir);
    EXPECT_FALSE(d.Player->SaveGame(folder + "/Saves/Pelmira1.Sav"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Saves/Pelmira1.Sav"));
    // An old slot in a folder that became read-only stays whole.
    const std::string slots = d.Dir / "slots";
    const Bytes old = SaveTo(d, slots + "/Pelmira1.Sav");
    // The state is changed so that a save which did get through would write different bytes from
    // the old slot.
    d.Player->Registers[7] = 1;
    std::filesystem::permissions(slots, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Permission bits do not stop every user, root for one. The refusal is checked only where the
    // folder really cannot be written.
    if (::access(slots.c_str(), W_OK) != 0) {
        EXPECT_FALSE(d.Player->SaveGame(slots + "/Pelmira1.Sav"));
        EXPECT_EQ(d.Dir.Read("slots/Pelmira1.Sav"), old);
    }
    // Write permission is given back, because files in a read-only folder could not be deleted.
    std::filesystem::permissions(slots, std::filesystem::perms::owner_all);
}

TEST(ScnSaveImageTest, AnAutomaticSaveTakesTheFirstFreeSlotElseTheOldest) {
    fixtures::TempDir dir;
    std::filesystem::create_directories(dir / "Saves");
    // Slot paths are relative, so the search for a free slot looks in the current directory.
    fixtures::ScopedCurrentDirectory here(dir.Path());
    const auto put = [&](int n, int daysAgo) {
        const std::string path = dir / ("Saves/Pelmira" + std::to_string(n) + ".Sav");
        dir.Write("Saves/Pelmira" + std::to_string(n) + ".Sav", Bytes{1});
        // The age is set through the time of last writing, so the choice of the oldest slot does
        // not depend on the order in which the files were made.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::hours(24 * daysAgo));
    };
    EXPECT_EQ(savfile::SlotPath(7), "Saves\\Pelmira7.Sav");
    EXPECT_EQ(savfile::AutoSaveSlot(), 21);
    put(21, 1);
    put(23, 1);
    EXPECT_EQ(savfile::AutoSaveSlot(), 22);
    put(22, 3);
    put(24, 3);
    // Slots 21 to 24 are now taken, and no further number is tried. 22 and 24 were both given an
    // age of three days, 22 having been written first.
    EXPECT_EQ(savfile::AutoSaveSlot(), 22);
    put(21, 9);
    EXPECT_EQ(savfile::AutoSaveSlot(), 21);
}

} // namespace

namespace {

TEST(ScnSaveImageTest, TheReaderFindsEveryFieldWhereTheTableHasIt) {
    fixtures::SlotFile slot;
    slot.Title = "T";
    slot.Pc = 17;
    // With two calls, the parts of the file behind the call entries move by 2 * 132 bytes. The
    // menu fields checked below are found only if the reader counts the entries in.
    slot.Calls = {{"a", 4}, {"b", 9}};
    slot.Mode = 12;
    slot.MenuValue = -3;
    slot.Register5 = -2;
    slot.Stored = {{6, 0x25, 'N', 'a', 'm', 0}, {5, 0x09, 'h', 'i', 0}};
    slot.ButtonCaption = "Yes";
    slot.MenuName = "m";
    // The fixture builds the file without the engine's writer. A field that reader and writer both
    // had in the same wrong place would go unnoticed if savfile::Write made the file.
    const Bytes f = fixtures::WriteSlotFile(slot);
    savfile::SaveImage image;
    std::string why;
    ASSERT_TRUE(savfile::Read(f, image, &why)) << why;
    EXPECT_EQ(image.Title, "T");
    EXPECT_EQ(image.Pc, 17u);
    ASSERT_EQ(image.Calls.size(), 2u);
    EXPECT_EQ(image.Calls[1].FileName, "b");
    EXPECT_EQ(image.Calls[1].Offset, 9u);
    EXPECT_EQ(image.State.SavedMode, 12);
    EXPECT_EQ(image.State.MenuValue, -3);
    EXPECT_EQ(image.Registers[5], -2);
    EXPECT_EQ(image.State.Windows[0].StoredCount, 2);
    // The records are 6 and 5 bytes long, which gives the 11.
    EXPECT_EQ(image.State.Windows[0].AppendPosition, 141u + 11u);
    EXPECT_STREQ(image.State.Buttons[0].Caption, "Yes");
    EXPECT_EQ(image.MenuName, "m");
    EXPECT_EQ(image.MenuActive, 1);
    EXPECT_EQ(image.MenuX, 10);
    EXPECT_EQ(image.MenuY, 20);
    // The engine's writer gives the same bytes back.
    EXPECT_EQ(savfile::Write(image), f);
    for (const auto& [name, seed] : fixtures::SaveImageFuzzSeeds())
        EXPECT_TRUE(savfile::Read(seed, image)) << name;
}

} // namespace

namespace {

TEST(ScnSaveImageTest, AnOpenScriptMenuComesBackWithItsLastPointAndItsBaseInBg) {
    const fixtures::Colour red{200, 0, 0, 255};
    // The base covers 20 by 10 pixels at the corner, and the item lies at (30, 30), clear of it.
    const Bytes set = fixtures::MenuSetWriter()
                          .Base(fixtures::SolidPicture(20, 10, 24, 0, 0, red))
                          .Item('N', "ok", fixtures::SolidPicture(8, 8, 24, 30, 30, fixtures::Colour{0, 200, 0, 255}))
                          .Build();
    const auto play = [&](testsupport::Reading& r) {
        r.Data.Add("DATA", "menu.mbf", set);
        r.UseData();
        r.D.UseScenario(std::u8string(u8"file start\n") + std::u8string(Scenario), false);
    };
    testsupport::Reading ra;
    play(ra);
    ra.D.Start("start");
    ASSERT_TRUE(ra.D.RunUntil([&] { return ra.D.Player->Mode == TScnPlay::ModePageWait; }, 20, "the page wait"));
    TScnPlay& a = *ra.D.Player;
    a.ScriptMenu1 = a.LoadMenu("data\\menu.mbf");
    ASSERT_NE(a.ScriptMenu1, nullptr);
    // The name is set by hand, as the menu was not opened by a script line here. It is what the
    // file carries and what the loading player uses to find the menu again.
    a.ScriptMenu1->Name = "menu.mbf";
    // The point lies inside the item, and its two numbers differ, so a swap of x and y would show.
    a.ScriptMenu1->HitTest(33, 34);
    a.ScriptMenu1->SetActive(false);
    ASSERT_TRUE(a.SaveGame(ra.D.Dir / "menu.Sav"));

    testsupport::Reading rb;
    play(rb);
    ASSERT_TRUE(rb.D.Player->LoadGame(ra.D.Dir / "menu.Sav"));
    TScnPlay& b = *rb.D.Player;
    ASSERT_NE(b.ScriptMenu1, nullptr);
    EXPECT_EQ(b.ScriptMenu1->Name, "menu.mbf");
    EXPECT_EQ(b.ScriptMenu1->LastX, 33);
    EXPECT_EQ(b.ScriptMenu1->LastY, 34);
    EXPECT_FALSE(b.ScriptMenu1->Active);
    // The pixel (5, 5) lies inside the menu's base. Its bytes are blue, green and red, so the 200
    // of the red base is in the third.
    const std::uint8_t* px = b.Bg->GetRow(5) + 5 * b.Bg->BytesPerPixel;
    EXPECT_EQ(px[2], 200);
    // A menu the archive does not have is left out; the load goes on.
    Bytes f = ra.D.Dir.Read("menu.Sav");
    // The menu's name follows the call entries. This save has none, so the name stands at
    // CallsOffset itself. Nine bytes are copied to take the closing zero along.
    std::memcpy(&f[savfile::CallsOffset], "gone.mbf", 9);
    rb.D.Dir.Write("gone.Sav", f);
    ASSERT_TRUE(b.LoadGame(rb.D.Dir / "gone.Sav"));
    EXPECT_EQ(b.ScriptMenu1, nullptr);
}

} // namespace

namespace {

const fixtures::Pixel Grey{90, 90, 90, 0};
// Pixels are written blue first, so the 200 in front is blue.
const fixtures::Pixel Blue{200, 0, 0, 0};

// An opaque 4 x 4 picture shown by every animation of the bundle and by its
// pattern 0.
std::vector<std::uint8_t> SquareBundle(std::uint32_t argb) {
    fixtures::BalBundle b;
    b.Images.push_back({true, 0, 0, 0, fixtures::MakeBankImage32(4, 4, std::vector<std::uint32_t>(16, argb))});
    b.Patterns = {{"Dot", {{0, 0, 0}}}};
    for (const char* name : {"Run", "Focus", "Chosen"}) b.Animations.push_back({name, {{1, 0, 2, {}}, {3, 0, 0, {}}}});
    return fixtures::WriteBal(b);
}

// A scene of two layers and a rule picture, an animation overlay, an open
// script menu and an animated choice, played by a player of its own.
struct Stage {
    testsupport::StageDriver D{64, 48};
    fixtures::ArcgWriter Data;

    Stage() {
        // "A" fills the whole 64 by 48 screen, while "B" is a small square, so a pixel tells which
        // layer was drawn there.
        D.AddFlat("BG", "A", 64, 48, Grey);
        D.AddFlat("BG", "B", 8, 8, Blue);
        // The values run from 0 to 63 * 4 = 252, so they fit a byte across the full width.
        D.AddRule("BG", "R", 64, 48, [](int x, int) { return static_cast<std::uint8_t>(x * 4); });
        // The overlay's square is red and the choice's is green, so the colour on screen shows
        // which bundle was read.
        Data.Add("PAnm", "FY.bal", SquareBundle(0xFFFF0000));
        Data.Add("DATA", "Btn.bal", SquareBundle(0xFF00FF00));
        Data.Add("DATA", "menu.mbf",
                 fixtures::MenuSetWriter()
                     .Base(fixtures::SolidPicture(20, 10, 24, 0, 0, fixtures::Colour{0, 0, 200, 255}))
                     .Item('N', "ok", fixtures::SolidPicture(8, 8, 24, 40, 30, fixtures::Colour{0, 200, 0, 255}))
                     .Build());
        // The archive must be on disk before it is opened below. EXPECT is used because ASSERT
        // does not work in a constructor.
        EXPECT_TRUE(Data.WriteTo(D.Dir / "Pelmira.ARC"));
        D.Player->DataArc = std::make_unique<TArcLoad>(D.Messages);
        EXPECT_TRUE(D.Player->DataArc->Open(D.Dir / "Pelmira.ARC"));
    }
};

constexpr std::u8string_view StageScenario = u8R"(file start
picture 0 0 0 "BG\A"
picture 1 10 5 "BG\B"
picture 10 0 0 "BG\R"
transition 0
menu menu.mbf
overlay A "FY.Run"
button 30 20 "go" there anim Btn.bal
waitchoice
end
label there
reg 1 = 7
end
)";

TEST(ScnSaveImageTest, AStagedSceneLoadsInAFreshPlayerAndPlayGoesOn) {
    Stage a;
    a.D.Play(StageScenario);
    ASSERT_TRUE(a.D.RunUntil([&] { return a.D.Player->Mode == TScnPlay::ModeChoice; }, 20, "the choice"));
    TScnPlay& pa = *a.D.Player;
    ASSERT_EQ(pa.Buttons.size(), 1u);
    ASSERT_NE(pa.ScriptMenu1, nullptr);
    ASSERT_EQ(pa.State.OverlayCount, 1);
    ASSERT_TRUE(pa.SaveGame(a.D.Dir / "Saves/Pelmira1.Sav"));

    // This stage builds the same pictures and archive in a directory of its own. Only the slot
    // file is taken from the first one.
    Stage b;
    b.D.UseScenario(StageScenario, false);
    // The picture archive has to be open before the load, which reads the layers again by name.
    b.D.OpenPictures();
    TScnPlay& pb = *b.D.Player;
    ASSERT_TRUE(pb.LoadGame(a.D.Dir / "Saves/Pelmira1.Sav"));
    // The layers are read again into their units and composed into "Bg"
    // where the transition put them.
    for (int i : {0, 1}) {
        ASSERT_NE(pb.LayerUnits[static_cast<std::size_t>(i)], nullptr) << i;
        EXPECT_EQ(pb.LayerUnits[static_cast<std::size_t>(i)]->SourceName,
                  pa.LayerUnits[static_cast<std::size_t>(i)]->SourceName);
    }
    // "B" is 8 by 8 at (10, 5) and covers x 10 to 17 and y 5 to 12, so (12, 7) shows it. At (40,
    // 40) there is only "A".
    EXPECT_EQ(fixtures::GetPixel(*pb.Bg, 12, 7), Blue);
    EXPECT_EQ(fixtures::GetPixel(*pb.Bg, 40, 40), Grey);
    // "Bg" of the loaded game is the saved one but for the menu's base, which
    // the load lays into it at (0, 0).
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (x >= 20 || y >= 10) {
                // The condition leaves out the 20 by 10 pixels of the menu's base; the rest must
                // match pixel for pixel.
                ASSERT_EQ(fixtures::GetPixel(*pb.Bg, x, y), fixtures::GetPixel(*pa.Bg, x, y)) << x << "," << y;
            }
    // The rule picture of slot 8 comes back for the wipes.
    ASSERT_NE(pb.EffectUnit, nullptr);
    EXPECT_EQ(pb.EffectUnit->SourceName, "BG\\R");
    // The overlay's animation is read from the data archive again; its record
    // is not appended a second time.
    ASSERT_EQ(pb.Anims.size(), 1u);
    EXPECT_EQ(pb.State.OverlayCount, 1);
    // The menu selects through the player again.
    ASSERT_NE(pb.ScriptMenu1, nullptr);
    EXPECT_TRUE(static_cast<bool>(pb.ScriptMenu1->OnSelect));
    // The animated choice reads its bundle in the fresh player and runs.
    ASSERT_EQ(pb.Buttons.size(), 1u);
    const tagSBUTTON& button = *pb.Buttons[0];
    EXPECT_EQ(button.Kind, tagSBUTTON::KindAnim);
    ASSERT_NE(button.Player, nullptr);
    EXPECT_EQ(button.Player->PosX, 30);
    EXPECT_EQ(button.Target, "there");
    EXPECT_EQ(pb.Mode, TScnPlay::ModeChoice);
    b.D.Frames(2);
    // The choice stands at (30, 20) and is 4 by 4, so (31, 21) lies inside it and shows the green
    // of Btn.bal.
    EXPECT_EQ(b.D.Back(31, 21), (fixtures::Pixel{0, 255, 0, 0}));

    // The click that chose the slot is swallowed; the choice then jumps.
    b.D.Click(0, 31, 21);
    b.D.Frame();
    // The click was on the choice, so without the swallowing it could have been chosen already.
    EXPECT_EQ(pb.Registers[1], 0);
    // The choice is made by focus and selection instead of the mouse. Register 1 is set to 7 only
    // under the label "there", so the restored target has to lead to it.
    pb.FocusNextButton();
    pb.SelectButton();
    ASSERT_TRUE(b.D.RunUntil([&] { return pb.Registers[1] == 7; }, 20, "the jump"));
    EXPECT_TRUE(pb.Buttons.empty());
}

TEST(ScnSaveImageTest, PatternsPicturesAndPatternButtonsAreDrawnAgainFromTheirRecords) {
    Stage a;
    constexpr std::u8string_view scene = u8"file start\npicture 0 0 0 \"BG\\A\"\ntransition 0\ncountdown 100\nend\n";
    a.D.Play(scene);
    a.D.Frames(2);
    TScnPlay& pa = *a.D.Player;
    // Writes a record straight into the state without drawing anything. What appears after the
    // load can then only have been drawn from the record.
    const auto overlay = [&](std::int16_t kind, const char* set, const char* item) {
        tagOVERLAYREC& r = pa.State.Overlays[pa.State.OverlayCount++];
        std::strcpy(r.SetName, set);
        std::strcpy(r.ItemName, item);
        r.Kind = kind;
    };
    overlay(0, "FX", "Dot");
    overlay(1, "OV", "U1");
    overlay(1, "Gone", "U1");  // a set the loading game lacks: nothing drawn
    auto button = std::make_unique<tagSBUTTON>();
    button->Kind = tagSBUTTON::KindPattern;
    button->Name = "Btn.bal";
    button->Target = "there";
    button->X = 40;
    button->Y = 30;
    // The button goes in without its bundle being loaded, so the file holds just the name and the
    // loading player has to fetch the bundle itself.
    pa.Buttons.push_back(std::move(button));
    pa.State.ButtonCount = 1;
    ASSERT_TRUE(pa.SaveGame(a.D.Dir / "p.Sav"));

    // The game's own bundle and image set are in the compositor; the
    // button's bundle only in the data archive.
    Stage b;
    b.D.UseScenario(scene, false);
    b.D.OpenPictures();
    b.D.Dir.Write("fx.bal", SquareBundle(0xFFFF0000));
    // The bundle is registered as "FX", the set name in the first record; the record finds its
    // picture by that name.
    b.D.Box.LoadBal(platform::FileOpenRead(b.D.Dir / "fx.bal"), "FX");
    fixtures::MbfWriter set;
    set.Add("U1", fixtures::MakeBmp(4, 4, 24, 1, 20, 10));
    ASSERT_TRUE(set.WriteTo(b.D.Dir / "ov.mbf"));
    b.D.Box.LoadMBF(b.D.Dir / "ov.mbf", platform::FileOpenRead(b.D.Dir / "ov.mbf"), "OV");
    TScnPlay& pb = *b.D.Player;
    ASSERT_TRUE(pb.LoadGame(a.D.Dir / "p.Sav"));
    // The pattern "Dot" lies at the corner and is 4 by 4, so (1, 1) is inside its red square.
    EXPECT_EQ(b.D.Back(1, 1), (fixtures::Pixel{0, 0, 255, 0}));
    // The picture was made with the position (20, 10), so the screen's (21, 11) is its own pixel
    // (1, 1).
    EXPECT_EQ(b.D.Back(21, 11), fixtures::GetPixel(*b.D.Box.FindMBF("OV")->FindUnit("U1"), 1, 1));
    // This pixel lies outside the overlays and the button, so the layer must show through
    // unchanged.
    EXPECT_EQ(b.D.Back(50, 20), Grey);
    // The record whose set is not there is kept, and drawing the records again adds no new ones.
    EXPECT_EQ(pb.State.OverlayCount, 3);
    ASSERT_EQ(pb.Buttons.size(), 1u);
    EXPECT_NE(pb.Buttons[0]->Bundle, nullptr);
    // Inside the 4 by 4 button at (40, 30). The green can only come from Btn.bal in the data
    // archive.
    EXPECT_EQ(b.D.Back(41, 31), (fixtures::Pixel{0, 255, 0, 0}));
}

} // namespace
