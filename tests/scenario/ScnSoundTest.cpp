/*
 * Checks which sound calls the player makes for effect, voice and music records, for system
 * effects and replays, and for a whole story read in auto mode or skipped. The headless service
 * writes its calls down, so the tests compare lines of text. The record tests assemble one script
 * line into bytes and hand it straight to the player's record method without running a frame,
 * while the last two play a script frame by frame. Played empties the service's list as it reads,
 * so a check sees only the calls made since the one before.
 */
#include "scenario/ScnPlay.h"

#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "platform/HeadlessSound.h"
#include "tests/fixtures/MbfWriter.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/scenario/ReadingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Reading;
using Lines = std::vector<std::string>;

// The player on the headless sound service, with "SE\door" in the data
// archive and a voice archive on disc.
class ScnSoundTest : public ::testing::Test {
protected:
    // Expected calls are built from VoicePath, so the last assertion makes sure the player took
    // that path before a test relies on it. The effect's 40 bytes come back as the size in the
    // expected play calls.
    void SetUp() override {
        r.Data.Add("SE", "door", std::vector<std::uint8_t>(40, 1));
        VoicePath = r.D.Dir / "Pelmira.VPK";
        ASSERT_TRUE(platform::WriteFileAtomic(VoicePath, std::vector<std::uint8_t>(16, 0)));
        r.D.Player->SetVoiceArchive(VoicePath);
        ASSERT_EQ(r.D.Player->VoiceArchive, VoicePath);
    }

    // The calls that play, fade or stop, as the service wrote them down.
    Lines Played() {
        Lines out;
        // A search from position 0 tests for a prefix, so VL_Play covers effects, voices and music
        // alike, while settings such as VL_SetWavEnabled are passed over.
        for (const auto& c : Sound.Calls)
            if (c.Op.rfind("VL_Play", 0) == 0 || c.Op.rfind("VL_Fade", 0) == 0 || c.Op == "VL_StopWavAll" ||
                c.Op == "VL_StopWSM")
                out.push_back(c.Text());
        Sound.Calls.clear();
        return out;
    }

    std::string Q(const std::string& text) { return "\"" + text + "\""; }
    // A loose file's record holds its name where the offset would be.
    static std::string NameWord(const char* name) {
        // The first four characters are read as one number, so "miss" stands for "missing.ogg"; a
        // name needs at least four bytes.
        return std::to_string(platform::LoadU32(reinterpret_cast<const std::uint8_t*>(name)));
    }

    Reading r{false};
    // Refers into r, so r has to be declared first: members are initialised in the order of their
    // declaration.
    platform::HeadlessSound& Sound = r.D.Sound;
    std::string VoicePath;
};

// Volumes above 100 are cut, so 250 plays at 100; a negative one fades the named effect out
// instead, even while skipping. With effects switched off neither happens, but "se stop" still
// stops them. A voice line gives the size before the offset: "voice 9 1000 500" plays 1000 bytes
// from 500.
TEST_F(ScnSoundTest, EffectAndVoiceRecords) {
    r.UseData();
    const std::string arc = r.D.Player->DataArc->FileName;
    const std::string door = ", 32, 40, ";
    struct Case {
        const char8_t* Line;
        bool Skipping;
        bool WavOn;
        bool VoiceOn;
        bool HookRefuses;
        // Mutes character 9 only; character 8 has its bit in the same byte and must still be
        // heard.
        bool Char9Off;
        Lines Expected;
        // Each voice row expects a hook line, even when skipping, a switch or a muted character
        // keeps the voice silent. For the second archive the hook's size has its top bit set,
        // 2147483648 + 1000 = 2147484648, while the play call gets the plain 1000.
        Lines Hook;
    } cases[] = {
        {u8"se 50 1 door.wav", false, true, true, false, false, {"VL_PlayWav(" + Q(arc) + ", \"door.wav\"" + door + "50, 1)"}, {}},
        {u8"se 250 0 door", false, true, true, false, false, {"VL_PlayWav(" + Q(arc) + ", \"door\"" + door + "100, 0)"}, {}},
        {u8"se 50 1 door.wav", true, true, true, false, false, {}, {}},
        {u8"se -5 0 door.wav", true, true, true, false, false, {"VL_FadeOutWav(\"door.wav\", 100, 0, -5)"}, {}},
        {u8"se -5 0 door.wav", false, false, true, false, false, {}, {}},
        {u8"se 50 1 door.wav", false, false, true, false, false, {}, {}},
        {u8"se stop", false, false, true, false, false, {"VL_StopWavAll()"}, {}},
        {u8"voice 9 1000 500", false, true, true, false, false, {"VL_PlayVoice(" + Q(VoicePath) + ", 500, 1000, 100)"},
         {"voice " + VoicePath + " 500 1000"}},
        {u8"voice 9 1000 500", true, true, true, false, false, {}, {"voice " + VoicePath + " 500 1000"}},
        {u8"voice 9 1000 500", false, true, false, false, false, {}, {"voice " + VoicePath + " 500 1000"}},
        {u8"voice 9 1000 500", false, true, true, false, true, {}, {"voice " + VoicePath + " 500 1000"}},
        {u8"voice 8 1000 500", false, true, true, false, true, {"VL_PlayVoice(" + Q(VoicePath) + ", 500, 1000, 100)"},
         {"voice " + VoicePath + " 500 1000"}},
        {u8"voice second 9 1000 500", false, true, true, false, false, {"VL_PlayVoice(\"\", 500, 1000, 100)"},
         {"voice " + VoicePath + " 500 2147484648"}},
        {u8"voice 9 1000 500", false, true, true, true, false, {}, {"voice " + VoicePath + " 500 1000"}},
        {u8"voice file 9 missing.ogg", false, true, true, false, false, {"VL_PlayVoice(\"missing.ogg\", 0, -1, 100)"},
         {"voice " + VoicePath + " " + NameWord("miss") + " 0"}},
        {u8"voice file 9 \"..\\evil.ogg\"", false, true, true, false, false, {}, {"voice " + VoicePath + " " + NameWord("..\\e") + " 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << reinterpret_cast<const char*>(c.Line) << " skipping " << c.Skipping
                                        << " wav " << c.WavOn << " voice " << c.VoiceOn << " refused "
                                        << c.HookRefuses << " off " << c.Char9Off);
        TScnPlay& p = *r.D.Player;
        Sound.VL_SetWavEnabled(c.WavOn);
        Sound.VL_SetVoiceEnabled(c.VoiceOn);
        // One player serves all the cases, so switches and muted characters are set anew for each.
        p.VoiceOff.fill(0);
        // Character 9: byte 1, the second bit from the least significant.
        if (c.Char9Off) p.VoiceOff[1] = 0x02;
        Lines hook;
        auto logged = p.Hooks.Voice;
        // The lambda captures nothing and reaches the list through the pointer passed with it. Its
        // result 0 lets the voice play, where the -1 below refuses it.
        p.Hooks.Voice = decltype(p.Hooks.Voice)::Function(&hook, [](void* h, std::string_view path, std::uint32_t o,
                                                                     std::uint32_t s) {
            static_cast<Lines*>(h)->push_back("voice " + std::string(path) + " " + std::to_string(o) + " " +
                                              std::to_string(s));
            return 0;
        });
        if (c.HookRefuses)
            p.Hooks.Voice = decltype(p.Hooks.Voice)::Function(&hook, [](void* h, std::string_view path,
                                                                         std::uint32_t o, std::uint32_t s) {
                static_cast<Lines*>(h)->push_back("voice " + std::string(path) + " " + std::to_string(o) + " " +
                                                  std::to_string(s));
                return -1;
            });
        const std::vector<std::uint8_t> record = fixtures::AssembleRecord(std::u8string_view(c.Line));
        std::uint8_t buffer[256] = {};
        std::copy(record.begin(), record.end(), buffer);
        p.SkippingThisFrame = c.Skipping ? 1 : 0;
        Sound.Calls.clear();
        if (buffer[1] == 'W') p.SoundRecord(buffer);
        else p.VoiceRecord(buffer);
        EXPECT_EQ(Played(), c.Expected);
        EXPECT_EQ(hook, c.Hook);
        // The record is kept whatever played.
        if (buffer[1] == '#') {
            // The kept copy leaves out the record's first two bytes, so its byte 8 is byte 10 of
            // the buffer.
            EXPECT_EQ(p.VoiceRec[8], buffer[2 + 8]);
        }
        // The hook points at this pass's own list, so the old one has to come back before that
        // list goes.
        p.Hooks.Voice = logged;
    }
}

// A fade-out with the number 0 becomes an immediate stop, and both fade-outs and the stop leave
// track 0.
TEST_F(ScnSoundTest, MusicRecordsAndTheTrackNumber) {
    struct Case {
        const char8_t* Line;
        Lines Expected;
        int Track;
    } cases[] = {
        {u8"music play 3", {"VL_PlayWSM(3)"}, 3},
        {u8"music fadein 4", {"VL_FadeInWSM(4, 2)"}, 4},
        {u8"music fadeout 4", {"VL_FadeWSM(100, 0, -5)"}, 0},
        {u8"music fadeout 0", {"VL_StopWSM()"}, 0},
        {u8"music stop", {"VL_StopWSM()"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(reinterpret_cast<const char*>(c.Line));
        // No row expects 9, so a track number left unchanged fails the check.
        r.D.Player->CurrentBGM = 9;
        const std::vector<std::uint8_t> record = fixtures::AssembleRecord(std::u8string_view(c.Line));
        std::uint8_t buffer[256] = {};
        std::copy(record.begin(), record.end(), buffer);
        Sound.Calls.clear();
        r.D.Player->MusicRecord(buffer);
        EXPECT_EQ(Played(), c.Expected);
        EXPECT_EQ(r.D.Player->CurrentBGM, c.Track);
    }
}

TEST_F(ScnSoundTest, SystemEffectsAndReplays) {
    r.UseData();
    TScnPlay& p = *r.D.Player;
    // System effects play even while skipping, and their volume of 120 is cut to 100 too.
    p.SkippingThisFrame = 1;
    p.PlaySystemSE("door", 120);
    EXPECT_EQ(Played(), (Lines{"VL_PlayWav(" + Q(p.DataArc->FileName) + ", \"\", 32, 40, 100, 1)"}));
    p.PlaySystemSE("none", 50);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(r.D.Messages.Boxes.size(), 1u);

    const std::vector<std::uint8_t> record = fixtures::AssembleRecord(u8"voice second 3 70 9");
    std::uint8_t buffer[256] = {};
    std::copy(record.begin(), record.end(), buffer);
    // Skipping is still on, so the voice is kept without being played.
    p.VoiceRecord(buffer);
    // Set only after the record was taken: the replay uses the archive path that holds when it
    // runs.
    p.VoiceArchive2 = "second.vpk";
    Played();
    // A replay asks neither the skipping, nor the hook, nor the switches.
    p.ReplayVoice();
    EXPECT_EQ(Played(), (Lines{"VL_PlayVoice(\"second.vpk\", 9, 70, 100)"}));
    p.DropPendingVoice();
    p.ReplayVoice();
    EXPECT_TRUE(Played().empty());
}

TEST_F(ScnSoundTest, TheVoiceWaitLastsAsLongAsTheVoice) {
    Sound.SetVoiceLength(330);
    r.Play(u8"msg 1\nvoice 9 1000 500\ntext \"あ\"\nwaitvoice\nreg 1 = 1\ncountdown 99\n");
    int frames = 0;
    // The limit stops a wait that never ends; its 50 frames then fail the upper bound below.
    while (r.D.Player->Registers[1] == 0 && frames < 50) {
        r.D.Frame();
        ++frames;
    }
    // The voice of 330 ms plays from the first frame: ten frames and the
    // one that notices its end.
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 13);
}

} // namespace

namespace {

// A short story: music, a framed page with a speaker, a face and a voice, a
// frameless page, an effect and the end; read through in auto mode and
// skipped through.
const char8_t* Story = u8R"(music play 2
msg 1
speaker ミナ mina
voice 9 1000 500
text "あいう/c"
text "いう"
pageend
se 80 0 door.wav
window 全画面
msg 2
speaker ミナ
text "あ/p"
music fadeout
reg 1 = 1
)";

TEST_F(ScnSoundTest, AStoryReadInAutoModeAndSkipped) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        Reading story(false);
        story.Data.Add("SE", "door", std::vector<std::uint8_t>(40, 1));
        story.Data.Add("FACE", "mina.bmp", fixtures::MakeBmp(8, 8, 32, 4, 120, 40));
        story.D.Sound.SetVoiceLength(200);
        story.D.Player->SetVoiceArchive(VoicePath);
        story.D.Player->SetMessageSpeed(1);
        story.Play(Story);
        if (skip) story.D.Player->Skip = 1;
        else story.D.Player->SetAutoMode(true);
        // Drops the calls of the setup. The story's first record runs in the frames that follow,
        // so its music call is still seen.
        story.D.TakeSound();
        // Register 1 is set by the story's last record, after the music's fade, so by then the
        // expected calls have been made.
        ASSERT_TRUE(story.D.RunUntil([&] { return story.D.Player->Registers[1] == 1; }, 400, "the story's end"));
        Lines played;
        for (const std::string& call : story.D.TakeSound())
            if (call.rfind("VL_Play", 0) == 0 || call.rfind("VL_Fade", 0) == 0) played.push_back(call);
        const std::string arc = Q(story.D.Player->DataArc->FileName);
        // Skipping keeps the music and its fade but leaves out the voice and the effect.
        if (skip)
            EXPECT_EQ(played, (Lines{"VL_PlayWSM(2)", "VL_FadeWSM(100, 0, -5)"}));
        else
            EXPECT_EQ(played, (Lines{"VL_PlayWSM(2)", "VL_PlayVoice(" + Q(VoicePath) + ", 500, 1000, 100)",
                                     "VL_PlayWav(" + arc + ", \"door.wav\", 32, 40, 80, 0)", "VL_FadeWSM(100, 0, -5)"}));
        EXPECT_EQ(story.D.Player->CurrentBGM, 0);
        // The frameless page ended its wait by itself, or at once while skipping.
        EXPECT_EQ(story.D.Player->Frameless, 1);
        EXPECT_EQ(story.D.Player->Speaker, "ミナ");
        EXPECT_EQ(story.D.Player->CurrentWindow->StoredCount, 0);
    }
}

} // namespace
