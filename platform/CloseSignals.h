#pragma once

namespace platform {

// SIGTERM and SIGINT (a logout, a kill, Control+C in the terminal) close the
// game as the window's close would, without the quit question, so that the
// system data is still written. The handler only sets a flag; the
// application loop turns it into a close request.
bool InstallCloseSignals();
// True once for every signal received since the last call.
bool TakeCloseSignal();
// Whether a signal waits to be taken, leaving it for the loop: a modal window
// that runs a loop of its own closes itself on it.
bool CloseSignalPending();

} // namespace platform
