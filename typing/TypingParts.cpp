#include "typing/TypingParts.h"

#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "platform/Sound.h"
#include "scenario/ScnPlay.h"

#include <algorithm>
#include <string>

std::uint32_t TypingDelta = 0;

TAnimUnit::TAnimUnit(TTpState& shared) : dib(shared.dib), parts(shared.parts), state(shared) {}

TDIBUnit* TAnimUnit::Find(std::string_view name) const {
    return parts ? parts->GetPartImage(parts->FindPart(name)) : nullptr;
}

void TAnimUnit::Put(TDIBUnit* image) const {
    if (image) PutAt(image, image->X, image->Y);
}

void TAnimUnit::PutAt(TDIBUnit* image, std::int32_t x, std::int32_t y) const {
    // The compositor takes a missing unit for the back buffer.
    if (image && dib) dib->Draw(nullptr, image, x, y);
}

TTpResult::TTpResult(TTpState& shared) : TAnimUnit(shared), miss(Find("MISS")), gj(Find("GJ")) {}

void TTpResult::Draw() {
    if (shown == 1) Put(miss);
    else if (shown == 2) Put(gj);
    if (msLeft < TypingDelta) shown = 0;
    else msLeft -= TypingDelta;
}

TTpCursor::TTpCursor(TTpState& shared) : TAnimUnit(shared), cursor(Find("CURSOR")) {}

void TTpCursor::Draw() {
    // Under the pos-th character of the reading, which is drawn with a pitch
    // of 30 pixels from x = 110; a reading is at most a screen wide.
    if (state.pos >= 0 && state.pos < 1000) PutAt(cursor, 110 + 30 * state.pos, 240);
}

THpHeart::THpHeart(TTpState& shared, std::int32_t n)
    : TAnimUnit(shared), number(n), full(Find("HEART_" + std::to_string(n))),
      lost(Find("HEART_" + std::to_string(n) + "B")) {}

void THpHeart::Draw() { Put(state.hearts < number ? lost : full); }

TTpProblem::TTpProblem(TTpState& shared)
    : TAnimUnit(shared), frame(Find("problem")), left(Find("left" + std::to_string(shared.stage))) {
    for (int i = 0; i < 10; ++i) {
        const char name[3] = {static_cast<char>('0' + (i + 1) / 10), static_cast<char>('0' + (i + 1) % 10), 0};
        numbers[i] = Find(name);
    }
}

void TTpProblem::Draw() {
    Put(frame);
    Put(left);
    Put(numbers[std::clamp<int>(state.cleared, 0, 9)]);
}

TTpTimer::TTpTimer(TTpState& shared) : TAnimUnit(shared), base(Find("TimeBase")), bar(Find("TimeBar")) {}

void TTpTimer::Draw() {
    Put(base);
    if (!bar || !dib || state.totalTime == 0) return;
    const std::uint64_t rest = std::min(state.restTime, state.totalTime);
    const auto width = static_cast<std::int32_t>(static_cast<std::uint64_t>(bar->Width) * rest / state.totalTime);
    // A width of 0 draws nothing.
    dib->DrawClipped(nullptr, bar, bar->X, bar->Y, width, -1);
}

TTpKirel::TTpKirel(TTpState& shared)
    : TAnimUnit(shared),
      images{Find("Kirel_wait"), Find("Kirel_GJ"), Find("Kirel_MISS"), Find("Kirel_animA"), Find("Kirel_animB")} {}

void TTpKirel::SetState(std::int32_t s) {
    next = s;
    if (s == 1 || s == 2) {
        current = s;
        timer = ResultMs;
    } else if (timer == 0) {
        // A running timer is left alone: the key image follows when it ends.
        timer = KeyMs;
    }
}

void TTpKirel::Draw() {
    if (TypingDelta < timer) {
        timer -= TypingDelta;
    } else {
        timer = 0;
        current = next;
    }
    if (current >= 0 && current < 5) Put(images[current]);
}

TTpPhase::TTpPhase(TTpState& shared, platform::Sound& sound)
    : TAnimUnit(shared), Sound(sound), clear(Find("Clear")), over(Find("Gameover")),
      steps{Find("COUNT3"), Find("COUNT2"), Find("COUNT1"), Find("Start")} {}

void TTpPhase::Draw() {
    if (state.phase != seenPhase) {
        clock = 0;
        seenPhase = state.phase;
        switch (seenPhase) {
        case PhaseCountdown:
            lastIndex = -1;
            duration = CountdownMs;
            break;
        case PhaseClear:
            duration = ClearMs;
            if (state.scn) state.scn->PlaySystemSE("成功エフェクト１", 100);
            break;
        case PhaseOver:
            duration = OverMs;
            break;
        default:
            break;
        }
    }
    // Phases without a banner run for as long as they like; the clock only
    // has to stay at or beyond the duration.
    clock = TypingDelta > UINT32_MAX - clock ? UINT32_MAX : clock + TypingDelta;

    if (clock >= duration) {
        if (state.phase == PhaseCountdown) {
            state.phase = PhaseNext;
        } else if (state.phase == PhaseClear || state.phase == PhaseOver) {
            state.phase = PhaseIdle;
            // An ended script stays reported as such.
            if (state.done == 0) state.done = 1;
            if (state.scn) state.scn->SetSuspend(0);
        }
        return;
    }
    switch (state.phase) {
    case PhaseCountdown: {
        const std::int32_t index = static_cast<std::int32_t>(clock / StepMs);
        const std::uint32_t r = clock % StepMs;
        const std::int32_t opacity = r <= 495 ? 255 : static_cast<std::int32_t>(StepMs - r);
        TDIBUnit* image = steps[std::clamp(index, 0, 3)];
        if (image && dib) dib->DrawOpacity(nullptr, image, image->X, image->Y, opacity);
        if (index != lastIndex) {
            if (index == 3) Sound.VL_PlayStaticWav("start", 80);
            else Sound.VL_PlayStaticWav("count", 70);
            lastIndex = index;
        }
        break;
    }
    case PhaseClear:
        Put(clear);
        break;
    case PhaseOver:
        Put(over);
        break;
    default:
        break;
    }
}
