#include "tests/typing/TypingDriver.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "platform/Files.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnPlay.h"
#include "shell/BuiltinLayouts.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TypingSets.h"

#include <gtest/gtest.h>

namespace typingtest {

TypingDriver::TypingDriver(const TypingData& data) {
    TDIBBox& box = Scn.Box;
    box.Glyphs = &Glyphs;
    box.Rng = &Random;
    Scn.Player->Rng = &Random;
    SetCompositorFont(box, OfferedFaces[0]);

    fixtures::ArcgWriter arc;
    arc.Add("DATA", "TYPEWIN.BMP", fixtures::TypingFramePicture());
    if (data.Keyboard) arc.Add("DATA", "Typing.mbf", fixtures::TypingKeyboardSet());
    if (data.Parts) arc.Add("DATA", "タイピングアタック.mbf", fixtures::TypingPartsSet(data.LeftOut));
    arc.Add("SE", "成功エフェクト１", std::vector<std::uint8_t>(44, 0));
    Scn.UseData(arc);
    if (data.Layouts) BuildBuiltinLayouts(box, Scn.Player->DataArc.get(), OfferedFaces[0]);

    // The sample's voice archive, where the scenarios' voice records point.
    VoiceArchive = Scn.Dir / "Pelmira.VPK";
    platform::WriteFileAtomic(VoiceArchive, fixtures::SampleVoiceArchive().Build());
    Scn.Player->SetVoiceArchive(VoiceArchive);

    Presented = std::make_unique<TDIBUnit>();
    Presented->Create(800, 600, 24);
    auto& hooks = Scn.Player->Hooks;
    hooks.Repaint = decltype(hooks.Repaint)::Function(this, [](void* c, TScnPlay*) {
        auto* d = static_cast<TypingDriver*>(c);
        ++d->Presents;
        d->Scn.Box.CopyUnit(d->Presented.get(), nullptr);
    });
    Scn.HostAnswer = [this](std::string_view text) {
        if (text == "アタックモード") StartTyping(0);
        else if (text == "イベントモード") StartTyping(-1);
        return 0;
    };
    Scn.Sound.Calls.clear();
}

void TypingDriver::Play(const std::u8string& source, std::string_view file) {
    Scn.UseScenario(source);
    Scn.Start(file);
}

void TypingDriver::StartWaiting(std::int32_t mode) {
    Play(u8"file T\ntimerwait 100000\nend\n", "T");
    Frame();
    StartTyping(mode);
}

void TypingDriver::StartTyping(std::int32_t mode) {
    if (!Typing) {
        ReturnState = GameState;
        SavedEnd = Scn.Player->Hooks.EndOfScript;
        SavedHost = Scn.Player->Hooks.HostCommand;
        Typing = std::make_unique<TTyping>(Scn.Clock, Random, Scn.Sound);
        Typing->Start(Scn.Player.get(), mode < 0 ? -1 : 3, BonusFlags);
        ++GamesStarted;
    }
    GameState = InTyping;
}

void TypingDriver::Frame() {
    Scn.Clock.Advance(testsupport::ScnDriver::FrameMs);
    Random.Rand15();
    if (GameState == InTyping && Typing) {
        const std::int32_t r = Typing->Tick();
        if (r != 0) {
            Ended.push_back(r);
            Typing.reset();
            Scn.Player->Hooks.EndOfScript = SavedEnd;
            Scn.Player->Hooks.HostCommand = SavedHost;
            if (r < 0) {
                GameState = InTitle;
                SavedEnd(0);
            } else {
                Scn.Player->SetSuspend(0);
                GameState = ReturnState;
            }
        }
    }
    Scn.Player->Update(1);
}

void TypingDriver::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

bool TypingDriver::RunUntil(const std::function<bool()>& done, int maxFrames, const std::string& what) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Frame();
    }
    if (done()) return true;
    ADD_FAILURE() << "no " << what << " after " << maxFrames << " frames: phase " << Phase() << ", mode "
                  << Scn.Player->Mode << ", suspended " << int(Scn.Player->Suspended) << ", at " << Scn.Where();
    return false;
}

bool TypingDriver::RunToTyping(int maxFrames) {
    return RunUntil([this] { return Phase() == PhaseTyping; }, maxFrames, "problem shown");
}

void TypingDriver::KeyDown(int key) {
    if (Typing) Typing->KeyDown(key, 0);
    else Scn.Player->KeyDown(static_cast<std::uint16_t>(key), 0);
}

void TypingDriver::KeyUp(int key) {
    if (Typing) Typing->KeyUp(key, 0);
    else Scn.Player->KeyUp(static_cast<std::uint16_t>(key), 0);
}

void TypingDriver::Type(std::string_view keys) {
    for (const char c : keys) {
        KeyDown(static_cast<unsigned char>(c));
        KeyUp(static_cast<unsigned char>(c));
        Frame();
    }
}

std::string Sjis(std::u8string_view utf8) {
    return platform::Utf8ToSjis(std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

} // namespace typingtest
