#pragma once

#include "platform/AppLoop.h"

#include <memory>

namespace platform {

class SdlMainWindow;

// The real loop, on SDL's event queue and the game's window. The input
// method is kept off (the typing game reads keys, not composed text), and
// SIGTERM/SIGINT become a close request (CloseSignals.h must be installed).
class SdlAppLoop final : public AppLoop {
public:
    SdlAppLoop(SdlMainWindow& window, Clock& clock);
    ~SdlAppLoop() override;

    LoopEnd Run(AppEvents& owner) override;
    void ModalClosed() override;

private:
    struct Impl;
    std::unique_ptr<Impl> Self;
};

} // namespace platform
