#include "platform/SdlAppLoop.h"

#include "platform/CloseSignals.h"
#include "platform/SdlEvents.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// A signal that lands between the test of the flag and the wait is seen
// after at most this long.
constexpr std::int64_t LongestWaitMs = 100;

bool IsInput(Uint32 type) {
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT || type == SDL_TEXTEDITING ||
           type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
           type == SDL_MOUSEWHEEL;
}

} // namespace

struct SdlAppLoop::Impl {
    explicit Impl(SdlMainWindow& window) : Window(window) {}
    SdlMainWindow& Window;
    SdlEventTranslator Translator;
    std::vector<AppEvent> Batch;
};

SdlAppLoop::SdlAppLoop(SdlMainWindow& window, Clock& clock) : AppLoop(clock), Self(std::make_unique<Impl>(window)) {
    // The window's close is reported once, as a close of the window.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

SdlAppLoop::~SdlAppLoop() = default;

void SdlAppLoop::ModalClosed() {
    AppLoop::ModalClosed();
    if (InModal() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // What the reader typed or clicked into the box never reaches the game;
    // the focus changes the box caused are marked as its own.
    SDL_PumpEvents();
    std::vector<SDL_Event> kept;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (IsInput(e.type)) continue;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
            e.window.data1 = ModalFocusMark;
        kept.push_back(e);
    }
    if (!kept.empty()) SDL_PeepEvents(kept.data(), static_cast<int>(kept.size()), SDL_ADDEVENT, 0, 0);
    Self->Translator.Forget();
    Repeater.Released();
}

LoopEnd SdlAppLoop::Run(AppEvents& owner) {
    const RunScope run(*this);
    std::uint32_t delay = 0, interval = 0;
    if (Self->Window.SystemKeyRepeat(delay, interval)) Repeater.SetRate(delay, interval);
    Self->Window.SetTextInput(false);

    // True when the owner asked to end.
    auto handle = [&](const SDL_Event& e) {
        if (e.type == Self->Window.SettleEventType() && e.type != 0) {
            if (Self->Window.MarkSwitchSettled(e.user.code)) Dispatch(AppEvent::SwitchSettled(), owner);
            return QuitAsked;
        }
        Self->Translator.SetView(Self->Window.MouseView(), Self->Window.ClientWidth(), Self->Window.ClientHeight());
        Self->Batch.clear();
        Self->Translator.Translate(e, Self->Batch);
        // The batch is a copy: a handler may open a modal window, which
        // translates nothing but resets the translator.
        const std::vector<AppEvent> batch = Self->Batch;
        for (const AppEvent& event : batch) {
            Dispatch(event, owner);
            if (QuitAsked) return true;
        }
        return false;
    };

    while (true) {
        if (TakeCloseSignal()) Dispatch(AppEvent::Close(CloseCause::Signal), owner);
        if (QuitAsked) return LoopEnd::Quit;
        SDL_Event e;
        if (SDL_PollEvent(&e)) {
            if (handle(e)) return LoopEnd::Quit;
            continue;
        }
        DeliverRepeats(owner);
        if (QuitAsked) return LoopEnd::Quit;
        if (!owner.Idle()) continue;
        if (QuitAsked) return LoopEnd::Quit;

        // Busy: nothing runs until an event comes, a signal arrives or a
        // repeat of the held Control key falls due.
        while (true) {
            std::int64_t wait = Repeater.Wait(Time.Milliseconds());
            if (wait == 0) break;
            wait = wait < 0 ? LongestWaitMs : std::min(wait, LongestWaitMs);
            if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) {
                if (handle(e)) return LoopEnd::Quit;
                break;
            }
            if (TakeCloseSignal()) {
                Dispatch(AppEvent::Close(CloseCause::Signal), owner);
                break;
            }
        }
    }
}

} // namespace platform
