#include "platform/CloseSignals.h"

#include <SDL.h>

#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t CloseSignalled = 0;

extern "C" void OnCloseSignal(int) { CloseSignalled = 1; }

} // namespace

bool InstallCloseSignals() {
    // SDL would otherwise put in handlers of its own that post a plain quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action{};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a loop blocked in a wait for events wakes at once.
    action.sa_flags = 0;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

bool TakeCloseSignal() {
    if (!CloseSignalled) return false;
    CloseSignalled = 0;
    return true;
}

bool CloseSignalPending() { return CloseSignalled != 0; }

} // namespace platform
