#include "typing/Typing.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/Sound.h"
#include "scenario/ScnPlay.h"

#include <utility>

namespace {

constexpr std::int32_t ScreenWidth = 800;
constexpr std::int32_t ScreenHeight = 600;
constexpr std::int32_t KeyBackspace = 8;
constexpr std::int32_t KeyMinus = 189;

// Hearts per problem by stage.
std::int32_t HeartsForStage(std::int16_t stage) {
    if (stage == 3) return 4;
    if (stage == 4 || stage == 5) return 3;
    return 5;
}

} // namespace

TTyping::TTyping(platform::Clock& clock, platform::Random& random, platform::Sound& sound)
    : Clock(clock), Rng(random), Sound(sound) {}

TTyping::~TTyping() {
    parts.clear();
    result = nullptr;
    kirel = nullptr;
    if (scn) {
        scn->Hooks.Voice.Clear();
        scn->Hooks.EndOfScript.Clear();
        scn->Hooks.HostCommand.Clear();
    }
    partsLayout.reset();
    backdrop.reset();
    keyboard.reset();
}

void TTyping::Start(TScnPlay* player, std::int32_t mode, std::int32_t flags) {
    scn = player;
    if (!scn) return;
    scn->Hooks.EndOfScript = decltype(scn->Hooks.EndOfScript)::Bind<&TTyping::OnScriptEnd>(this);
    scn->Hooks.HostCommand = decltype(scn->Hooks.HostCommand)::Bind<&TTyping::OnHostCommand>(this);
    scn->Hooks.Voice = decltype(scn->Hooks.Voice)::Bind<&TTyping::OnVoice>(this);

    state.phase = PhaseIdle;
    state.mode = mode;
    state.flags = flags;
    state.done = 0;
    lastTime = Clock.Milliseconds();
    // No delta of an earlier game reaches this one's parts.
    TypingDelta = 0;
    mascotIndex = 0;
    count = 0;
    const std::int16_t* stage = scn->FindVariable("SYS.STAGE");
    state.stage = stage ? *stage : 0;
    state.cleared = 0;
    // The draw below uses the player's compositor whatever step 5 does.
    state.dib = scn->DibBox;
    state.scn = scn;

    TDIBBox* box = scn->DibBox;
    backdrop = std::make_unique<TDIBUnit>();
    backdrop->Create(ScreenWidth, ScreenHeight, 24);
    backdrop->Name = "TypingBackdrop";
    if (box && box->BackBuffer) box->Draw(backdrop.get(), box->BackBuffer.get(), 0, 0);
    partsLayout = scn->LoadMenu("Data\\タイピングアタック.mbf");
    keyboard = scn->LoadMenu("Data\\Typing.mbf");
    if (keyboard) {
        keyboard->SetActive(true);
        keyboard->SetVisible(true);
        // Drawn only; the mouse never reaches it.
        keyboard->SetLocked(true);
    }
    state.parts = partsLayout.get();
    Draw();

    DrawPartOnto(backdrop.get(), "ANSWERWIN");

    state.dib = box;
    state.scn = scn;
    state.parts = partsLayout.get();
    state.pos = -1;

    state.maxHearts = mode < 0 ? -1 : HeartsForStage(state.stage);
    // Full from the start, so the countdown shows the first problem's hearts.
    state.hearts = state.maxHearts;
    state.totalTime = state.restTime = ProblemMs;

    auto pop = std::make_unique<TTpResult>(state);
    result = pop.get();
    parts.push_back(std::move(pop));
    parts.push_back(std::make_unique<TTpCursor>(state));
    if (mode >= 0) {
        for (std::int32_t n = 1; n <= 5; ++n)
            if (n <= 3 || state.maxHearts >= n) parts.push_back(std::make_unique<THpHeart>(state, n));
        parts.push_back(std::make_unique<TTpProblem>(state));
    }
    parts.push_back(std::make_unique<TTpTimer>(state));
    auto mascot = std::make_unique<TTpKirel>(state);
    kirel = mascot.get();
    mascotIndex = static_cast<std::int32_t>(parts.size());
    parts.push_back(std::move(mascot));
    parts.push_back(std::make_unique<TTpPhase>(state, Sound));
}

std::int32_t TTyping::Tick() {
    const std::uint32_t now = Clock.Milliseconds();
    // Unsigned, so a tick across the clock's wrap counts what passed.
    const std::uint32_t delta = now - lastTime;
    lastTime = now;
    TypingDelta = delta;

    if (state.phase == PhaseTyping) {
        if (delta >= state.restTime) {
            state.restTime = 0;
            if (scn) scn->Goto("TimeOver");
            Resume();
            if (state.done == 0) state.done = 1;
        } else if ((state.flags & 1) == 0) {
            state.restTime -= delta;
        }
    }
    if (state.phase == PhaseNext) {
        if (keyboard) keyboard->UncheckAll();
        // Problems received but no order yet: as with none received.
        if (count == 0 || (state.mode >= 0 && !orderSet)) Resume();
        else if (state.mode >= 0) NextProblem();
    }
    Draw();
    return state.done;
}

void TTyping::Draw() {
    TDIBBox* box = scn ? scn->DibBox : nullptr;
    if (!box || !box->BackBuffer) return;
    if (backdrop) {
        if (state.phase == PhaseCountdown) box->DrawHalf(nullptr, backdrop.get(), 0, 0);
        else box->Draw(nullptr, backdrop.get(), 0, 0);
    }
    if (keyboard) keyboard->Draw();
    DrawText(nullptr, "入力", kanaUnit, 0);
    if (state.pos >= 0) DrawText(nullptr, "アタックかな", kana, 12);
    for (const auto& part : parts) part->Draw();
    scn->RedrawRequest = 1;
}

void TTyping::DrawText(TDIBUnit* target, std::string_view layoutName, const std::string& text,
                       std::int16_t colour) {
    TDIBBox* box = scn ? scn->DibBox : nullptr;
    if (!box) return;
    tagTXTLAYOUT* layout = box->FindLayout(layoutName);
    if (!layout) return;
    box->BeginText(layout, 0, text.c_str());
    layout->TextColour = colour;
    box->DrawLayout(target, layout);
    // The layout must not keep a pointer into a text that may change.
    layout->CurrentText = nullptr;
}

void TTyping::DrawPartOnto(TDIBUnit* target, std::string_view name) {
    TDIBBox* box = scn ? scn->DibBox : nullptr;
    if (!box || !partsLayout || !target) return;
    // A part the set lacks is not drawn: a missing source would be the back buffer.
    TDIBUnit* image = partsLayout->GetPartImage(partsLayout->FindPart(name));
    if (image) box->Draw(target, image, image->X, image->Y);
}

void TTyping::Resume() {
    if (scn) scn->SetSuspend(0);
}

void TTyping::MascotState(std::int32_t s) {
    if (kirel) kirel->SetState(s);
}

void TTyping::ShowResult(std::int32_t shown) {
    if (!result) return;
    result->shown = shown;
    result->msLeft = TTpResult::ShowMs;
}

char TTyping::KeyChar(int key) {
    if (key == KeyMinus) return '-';
    return static_cast<char>(key & 0xFF);
}

void TTyping::KeyDown(int key, std::uint32_t) {
    if (state.phase != PhaseTyping) return;
    MascotState(3);
    Sound.VL_PlayStaticWav("keydown", 60);
    const char c = KeyChar(key);
    if (c == KeyBackspace) {
        ConvertKey(c);
        return;
    }
    const int item = keyboard ? keyboard->FindItem(std::string(1, c)) : -1;
    if (item < 0) return;
    keyboard->SetItemChecked(item, true);
    if (ConvertKey(c)) CheckAnswer();
}

void TTyping::KeyUp(int key, std::uint32_t) {
    if (state.phase != PhaseTyping) return;
    MascotState(4);
    if (keyboard) keyboard->UncheckItem(std::string(1, KeyChar(key)));
}

void TTyping::Refresh() {
    if (keyboard) keyboard->UncheckAll();
    if (scn) scn->RedrawRequest = 1;
}

void TTyping::CheckAnswer() {
    const std::size_t a = kanaUnit.size();
    const std::size_t start = state.pos > 0 ? 2 * static_cast<std::size_t>(state.pos) : 0;
    // Only what is left of the reading is compared.
    const bool hit = a > 0 && start <= kana.size() && a <= kana.size() - start &&
                     kana.compare(start, a, kanaUnit) == 0;
    if (!hit) {
        Sound.VL_PlayStaticWav("miss", 70);
        ShowResult(1);
        MascotState(2);
        if (state.hearts >= 0) {
            --state.hearts;
            if (state.hearts == 0) {
                if (scn) scn->Goto("GameOver");
                Resume();
                // No key and no time until the scenario's banner or its end.
                state.phase = PhaseIdle;
            }
            kanaUnit.clear();
        }
        return;
    }
    state.pos += static_cast<std::int32_t>(a / 2);
    pendingCount = 0;
    if (2 * static_cast<std::size_t>(state.pos) >= kana.size()) {
        ShowResult(2);
        MascotState(1);
        Sound.VL_PlayStaticWav("count", 80);
        if (state.mode < 0) {
            state.phase = PhaseClear;
        } else {
            ++state.cleared;
            state.phase = PhaseNext;
        }
        state.pos = -1;
        kanaUnit.clear();
    }
}

void TTyping::NextProblem() {
    if (count >= MaxProblems) {
        // The phase stays 5: the player is resumed every tick until the
        // scenario ends the game.
        Resume();
        return;
    }
    const std::int32_t k = order[count];
    ++count;
    const PROBLEM& p = problems[k];
    Sound.VL_PlayVoice(voicePath, p.voiceOffset, p.voiceSize, 100);
    ShowProblem(p.kanji, p.kana);
}

void TTyping::ShowProblem(std::string word, std::string reading) {
    kanji = std::move(word);
    kana = std::move(reading);
    state.pos = 0;
    state.hearts = state.maxHearts;
    if (scn) scn->SetSkip(false);
    if (state.mode >= 0) {
        DrawPartOnto(backdrop.get(), "PROBLEMWIN");
        DrawText(backdrop.get(), "アタック漢字", kanji, 12);
    } else {
        DrawPartOnto(backdrop.get(), "EVENT");
        DrawText(backdrop.get(), "イベント漢字", kanji, 12);
        DrawPartOnto(backdrop.get(), "ANSWERWIN");
    }
    Draw();
    state.totalTime = state.restTime = ProblemMs;
    state.phase = PhaseTyping;
}

void TTyping::Shuffle() {
    for (std::int32_t i = 0; i < MaxProblems; ++i) order[i] = i;
    for (std::int32_t i = 0; i < MaxProblems; ++i) {
        const std::int32_t j = Rng.Rand15() % MaxProblems;
        std::swap(order[i], order[j]);
    }
}
