/*
 * Sets up a player on a manual clock, a recording sound service and an off-screen box, and steers
 * it update by update. Scripts and data are written as archives into a temporary folder and opened
 * again through TArcLoad. A test supplies a script, starts it and then advances frames, while the
 * hooks append lines to one shared log. Waiting for the end of a script searches that log, so
 * emptying it also forgets an end already reported.
 */
#include "tests/scenario/ScnDriver.h"

#include "platform/Files.h"
#include "tests/fixtures/ScenarioDisassembler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {

namespace {

void Line(ScnDriver* d, std::string text) {
    d->Log.push_back(std::move(text));
}

} // namespace

ScnDriver::ScnDriver(int width, int height) {
    Box.Create(width, height);
    Sound.VL_Init(nullptr);
    // Calls recorded during setup are dropped here, so the first TakeSound holds none of them.
    Sound.Calls.clear();
    Player = std::make_unique<TScnPlay>(Clock, Sound);
    Player->SetDIBBox(&Box);
    Player->Messages = &Messages;
    AttachHooks();
    Player->ReadOnlySkipSwitch = 1;
}

// Members die in reverse order of declaration, so Log, the answer functions and OnEnd would go
// before Player. Resetting it here destroys the player while everything its hooks refer to still
// exists.
ScnDriver::~ScnDriver() { Player.reset(); }

// Each slot is given this as its context, which ties the player to the driver's address; decltype
// picks the slot's own function type because the signatures differ.
void ScnDriver::AttachHooks() {
    TScnHooks& h = Player->Hooks;
    using P = TScnPlay*;
    h.Repaint = decltype(h.Repaint)::Function(this, [](void* c, P) { ++static_cast<ScnDriver*>(c)->Repaints; });
    h.Wait = decltype(h.Wait)::Function(this, [](void* c, P) { Line(static_cast<ScnDriver*>(c), "wait"); });
    h.Number = decltype(h.Number)::Function(
        this, [](void* c, std::int16_t v) { Line(static_cast<ScnDriver*>(c), "number " + std::to_string(v)); });
    h.BacklogClosed =
        decltype(h.BacklogClosed)::Function(this, [](void* c, P) { Line(static_cast<ScnDriver*>(c), "backlog"); });
    h.MainWindow =
        decltype(h.MainWindow)::Function(this, [](void* c, P) { Line(static_cast<ScnDriver*>(c), "mainwindow"); });
    h.AfterTransition = decltype(h.AfterTransition)::Function(
        this, [](void* c, P) { Line(static_cast<ScnDriver*>(c), "aftertransition"); });
    h.FrameShown =
        decltype(h.FrameShown)::Function(this, [](void* c, P) { Line(static_cast<ScnDriver*>(c), "frameshown"); });
    h.EndOfScript = decltype(h.EndOfScript)::Function(this, [](void* c, std::int32_t v) {
        auto* d = static_cast<ScnDriver*>(c);
        Line(d, "end " + std::to_string(v));
        // The line is already in Log here, so Ended() is true inside OnEnd when v is 0.
        if (d->OnEnd) d->OnEnd();
    });
    h.ReturnToOwner = decltype(h.ReturnToOwner)::Function(
        this, [](void* c, std::int32_t v) { Line(static_cast<ScnDriver*>(c), "owner " + std::to_string(v)); });
    h.HostCommand = decltype(h.HostCommand)::Function(this, [](void* c, std::string_view t) {
        auto* d = static_cast<ScnDriver*>(c);
        Line(d, "host " + std::string(t));
        // HostAnswer is looked up at each call, so a test may replace it after the hooks are
        // attached. It must not be left empty, as calling an empty std::function throws.
        return d->HostAnswer(t);
    });
    h.ScriptCommand = decltype(h.ScriptCommand)::Function(this, [](void* c, std::string_view t) {
        auto* d = static_cast<ScnDriver*>(c);
        Line(d, "script " + std::string(t));
        return d->ScriptAnswer(t);
    });
    h.Link = decltype(h.Link)::Function(
        this, [](void* c, std::string_view t) { Line(static_cast<ScnDriver*>(c), "link " + std::string(t)); });
    h.FlagChanged = decltype(h.FlagChanged)::Function(
        this, [](void* c, std::int16_t v) { Line(static_cast<ScnDriver*>(c), "flag " + std::to_string(v)); });
    h.RegisterChanged = decltype(h.RegisterChanged)::Function(
        this, [](void* c, std::int16_t v) { Line(static_cast<ScnDriver*>(c), "register " + std::to_string(v)); });
    h.ScriptFile = decltype(h.ScriptFile)::Function(this, [](void* c, std::string_view t) {
        Line(static_cast<ScnDriver*>(c), "file " + std::string(t));
        return 0;
    });
    h.Label = decltype(h.Label)::Function(this, [](void* c, std::string_view t) {
        Line(static_cast<ScnDriver*>(c), "label " + std::string(t));
        return 0;
    });
    h.Option = decltype(h.Option)::Function(
        this, [](void* c, std::int32_t v) { Line(static_cast<ScnDriver*>(c), "option " + std::to_string(v)); });
    // to_string promotes the byte to int, so the line ends in digits, as in "shown 1", not in a
    // raw character.
    h.WindowShown = decltype(h.WindowShown)::Function(
        this, [](void* c, std::uint8_t v) { Line(static_cast<ScnDriver*>(c), "shown " + std::to_string(v)); });
    h.WindowToggled = decltype(h.WindowToggled)::Function(
        this, [](void* c, std::uint8_t v) { Line(static_cast<ScnDriver*>(c), "toggled " + std::to_string(v)); });
    h.MenuValue = decltype(h.MenuValue)::Function(
        this, [](void* c, std::int32_t v) { Line(static_cast<ScnDriver*>(c), "menuvalue " + std::to_string(v)); });
    h.Voice = decltype(h.Voice)::Function(this, [](void* c, std::string_view p, std::uint32_t o, std::uint32_t s) {
        Line(static_cast<ScnDriver*>(c), "voice " + std::string(p) + " " + std::to_string(o) + " " + std::to_string(s));
        return 0;
    });
}

// A failed ASSERT_TRUE leaves only this function: the player keeps its previous archive and the
// calling test runs on.
void ScnDriver::UseScripts(const fixtures::ScriptArchiveWriter& archive, bool loadNameTables) {
    const std::string path = Dir / "Pelmira.scb";
    ASSERT_TRUE(archive.WriteTo(path));
    auto arc = std::make_unique<TArcLoad>(Messages);
    ASSERT_TRUE(arc->Open(path));
    Player->ScriptArc = std::move(arc);
    if (loadNameTables) Player->LoadNameTables();
}

void ScnDriver::UseData(const fixtures::ArcgWriter& archive) {
    const std::string path = Dir / "Pelmira.arc";
    ASSERT_TRUE(archive.WriteTo(path));
    auto arc = std::make_unique<TArcLoad>(Messages);
    ASSERT_TRUE(arc->Open(path));
    Player->DataArc = std::move(arc);
    // The owner has the message window's wait icons loaded before any game
    // starts; without them every new game would ask the archive for them.
    if (!Box.FindBal("CURSOR")) Box.LoadBal(platform::NoFileHandle, "CURSOR");
}

void ScnDriver::UseScenario(std::u8string_view source, bool loadNameTables) {
    Scenario = fixtures::AssembleScenario(source);
    UseScripts(fixtures::ScriptArchiveWriter(Scenario), loadNameTables);
}

void ScnDriver::UseScenario(const std::string& utf8Source, bool loadNameTables) {
    UseScenario(std::u8string_view(reinterpret_cast<const char8_t*>(utf8Source.data()), utf8Source.size()),
                loadNameTables);
}

// The bytes come from the player's live buffer, so the listing is of the file loaded at this
// moment, which after a jump may not be the one the test started.
std::string ScnDriver::Where() const {
    const std::span<const std::uint8_t> script(Player->ScriptData(), Player->ScriptSize());
    return Player->FileName + " " + fixtures::DescribePosition(script, Player->Pc) + "\n" +
           fixtures::DisassembleScript(script, true);
}

void ScnDriver::Frame(std::uint8_t draw) {
    Clock.Advance(FrameMs);
    Player->Update(draw);
}

void ScnDriver::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

// done() is tested before each frame, so a condition that already holds costs no frame, and once
// more after the loop for one met by the last frame: maxFrames 10 allows 10 frames and 11 tests.
// The failure is not fatal; callers that cannot go on wrap the call in ASSERT_TRUE.
bool ScnDriver::RunUntil(const std::function<bool()>& done, int maxFrames, const std::string& what) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Frame();
    }
    if (done()) return true;
    ADD_FAILURE() << "no " << what << " after " << maxFrames << " frames: mode " << Player->Mode << ", running "
                  << int(Player->Running) << ", suspended " << int(Player->Suspended) << ", at " << Where();
    return false;
}

bool ScnDriver::Ended() const { return std::find(Log.begin(), Log.end(), "end 0") != Log.end(); }

bool ScnDriver::RunToEnd(int maxFrames) {
    return RunUntil([this] { return Ended(); }, maxFrames, "end of the script");
}

void ScnDriver::Click(int button, std::int32_t x, std::int32_t y) { Player->MouseDown(button, 0, x, y); }

void ScnDriver::PlayVoice() {
    // The length is set before the voice starts; the largest 32-bit value keeps it from running
    // out during a test.
    Sound.SetVoiceLength(0xFFFFFFFFu);
    Sound.VL_PlayVoice("Voice.arc", 0, 100, 100);
}

// rfind with position 0 is a prefix test. Calls starting with VL_Is or VL_Get are left out, but
// clear() drops them as well, so a later TakeSound cannot return them.
std::vector<std::string> ScnDriver::TakeSound() {
    std::vector<std::string> out;
    for (const auto& call : Sound.Calls)
        if (call.Op.rfind("VL_Is", 0) != 0 && call.Op.rfind("VL_Get", 0) != 0) out.push_back(call.Text());
    Sound.Calls.clear();
    return out;
}

void ScnDriver::Key(std::uint16_t key) { Player->KeyDown(key, 0); }

std::vector<std::string> ScnDriver::Take() {
    std::vector<std::string> out;
    out.swap(Log);
    return out;
}

} // namespace testsupport
