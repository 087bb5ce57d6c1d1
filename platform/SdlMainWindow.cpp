#include "platform/MainWindow.h"

#include "platform/DibPixels.h"
#include "platform/ShiftJis.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PELMIRA_HAVE_X11)
#include <X11/XKBlib.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Whether a GL renderer draws through a GL that the processor emulates
// (Mesa's llvmpipe and its kin: a machine without a graphics driver, a
// virtual display). Each present then costs a whole frame spread over a
// pool of threads, where SDL's own software path copies only the picture.
bool OnSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int GlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(getString(GlRenderer));
    if (!name) return false;
    for (const char* emulated : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, emulated)) return true;
    return false;
}

} // namespace

// Between calls Window, Renderer and Texture are all set or all null, because Open releases the
// lot when one of them cannot be made.
struct SdlMainWindow::Impl {
    bool VideoUp = false;
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    int Width = 0;
    int Height = 0;
    bool FullScreen = false;
    bool StartHidden = false;
    bool Settled = true;
    std::uint32_t SettleEvent = 0;
    // Number of the latest switch. Release does not reset it, so a marker from before a reopening
    // does not match a later switch.
    std::int32_t Switches = 0;
    SDL_Cursor* Cursors[2] = {nullptr, nullptr};
    // One row of 3-byte pixels, kept between draws so that its memory is reused.
    std::vector<std::uint8_t> Row;

    // Starts SDL video on first need, which may be before a window exists. A failed start is tried
    // again on the next call.
    bool VideoReady() {
        if (!VideoUp) VideoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        return VideoUp;
    }

    // The switch is over when the window has its new size and no window
    // event has come for a while: a window manager's focus and configure
    // events follow the size change by some milliseconds. The marker pushed
    // behind them tells the loop when they have all been delivered.
    void AwaitSwitch(bool on) {
        // The size to wait for: the desktop's in full screen, else the client's.
        int wantW = Width, wantH = Height;
        SDL_DisplayMode mode;
        if (on && SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(Window), &mode) == 0) {
            wantW = mode.w;
            wantH = mode.h;
        }
        const Uint32 start = SDL_GetTicks();
        Uint32 quietSince = start;
        // No count equals -1, so the first pass starts the quiet period.
        int seen = -1;
        // The limit of one second covers a window that never gets the wanted size.
        while (SDL_GetTicks() - start < 1000) {
            SDL_PumpEvents();
            // With no buffer given, SDL only counts the waiting window events; they stay queued
            // for the loop.
            const int pending = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
            if (pending != seen) {
                seen = pending;
                quietSince = SDL_GetTicks();
            }
            int w = 0, h = 0;
            SDL_GetWindowSize(Window, &w, &h);
            // Both are needed: the right size, and 100 ms in which the count of window events did
            // not change.
            if (w == wantW && h == wantH && SDL_GetTicks() - quietSince >= 100) break;
            SDL_Delay(5);
        }
        // Zero means not yet registered, so one event type serves every switch until Release. SDL
        // returns all ones when it has no type left.
        if (SettleEvent == 0) SettleEvent = SDL_RegisterEvents(1);
        Settled = false;
        if (SettleEvent != static_cast<std::uint32_t>(-1)) {
            SDL_Event marker{};
            marker.type = SettleEvent;
            marker.user.code = ++Switches;
            if (SDL_PushEvent(&marker) == 1) return;
        }
        // Without a marker in the queue nothing would ever settle this switch, so it counts as
        // over at once.
        Settled = true;
    }

    // Goes in reverse order of creation, and the cursors go before video is shut down. Every
    // handle is tested and then nulled, so it can follow a half-finished Open or an earlier
    // Release.
    void Release() {
        if (Texture) SDL_DestroyTexture(Texture);
        if (Renderer) SDL_DestroyRenderer(Renderer);
        if (Window) SDL_DestroyWindow(Window);
        Texture = nullptr;
        Renderer = nullptr;
        Window = nullptr;
        for (SDL_Cursor*& c : Cursors) {
            if (c) SDL_FreeCursor(c);
            c = nullptr;
        }
        Settled = true;
        SettleEvent = 0;
        if (VideoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        VideoUp = false;
        FullScreen = false;
        Width = Height = 0;
    }

    ViewRect View() const {
        int w = 0, h = 0;
        if (!Renderer || SDL_GetRendererOutputSize(Renderer, &w, &h) != 0) return {};
        return LetterboxRect(w, h, Width, Height);
    }

    // Clears and copies the full texture each time, as SDL does not keep the back buffer's
    // contents after a present. The clear also paints the bars beside the picture black.
    void Show() {
        if (!Renderer || !Texture) return;
        const ViewRect v = View();
        const SDL_Rect to{v.X, v.Y, v.Width, v.Height};
        SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
        SDL_RenderClear(Renderer);
        SDL_RenderCopy(Renderer, Texture, nullptr, &to);
        SDL_RenderPresent(Renderer);
    }
};

SdlMainWindow::SdlMainWindow() : Self(std::make_unique<Impl>()) {}

// Also shuts down video that DesktopSize or SetCursor started without a window.
SdlMainWindow::~SdlMainWindow() { Self->Release(); }

bool SdlMainWindow::Open(std::string_view caption, int clientWidth, int clientHeight) {
    if (Self->Window || clientWidth <= 0 || clientHeight <= 0) return false;
    if (!Self->VideoReady()) return false;
    const std::string title = SjisToUtf8(caption);
    Self->Window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                    clientHeight, Self->StartHidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    Self->StartHidden = false;
    if (Self->Window) Self->Renderer = SDL_CreateRenderer(Self->Window, -1, 0);
    // A renderer the user chose is kept; an emulated GL gives way to SDL's
    // software renderer on the window system's own framebuffer.
    if (Self->Renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && OnSoftwareGl(Self->Renderer)) {
        SDL_DestroyRenderer(Self->Renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Self->Renderer = SDL_CreateRenderer(Self->Window, -1, SDL_RENDERER_SOFTWARE);
    }
    // The picture is scaled only in full screen; smoothing keeps text readable there.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (Self->Renderer)
        Self->Texture = SDL_CreateTexture(Self->Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          clientWidth, clientHeight);
    if (!Self->Texture) {
        Self->Release();
        return false;
    }
    Self->Width = clientWidth;
    Self->Height = clientHeight;
    // Black until the first frame arrives, not whatever the texture held.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Self->Texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < clientHeight; ++y)
            std::memset(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch, 0,
                        static_cast<std::size_t>(clientWidth) * 4);
        SDL_UnlockTexture(Self->Texture);
    }
    Self->Show();
    PumpEvents();
    return true;
}

void SdlMainWindow::Close() { Self->Release(); }

bool SdlMainWindow::IsOpen() const { return Self->Window != nullptr; }

void SdlMainWindow::SetCaption(std::string_view caption) {
    if (Self->Window) SDL_SetWindowTitle(Self->Window, SjisToUtf8(caption).c_str());
}

// Can block for up to about a second in AwaitSwitch. When SDL refuses the change, the state stays
// as it was.
bool SdlMainWindow::SetFullScreen(bool on) {
    if (!Self->Window) return false;
    if (SDL_SetWindowFullscreen(Self->Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    if (!on) {
        // Without a window manager nothing gives the window its size back;
        // back in a window it is centred, as the game's own switch does.
        SDL_SetWindowSize(Self->Window, Self->Width, Self->Height);
        SDL_SetWindowPosition(Self->Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    Self->FullScreen = on;
    Self->AwaitSwitch(on);
    // Drawn after the wait, so that the picture is placed by the new output size.
    Self->Show();
    return true;
}

bool SdlMainWindow::IsFullScreen() const { return Self->FullScreen; }
int SdlMainWindow::ClientWidth() const { return Self->Width; }
int SdlMainWindow::ClientHeight() const { return Self->Height; }

void SdlMainWindow::DrawDib(int x, int y, const DibView& picture) {
    DrawDibRect(x, y, picture.Width, picture.Height, picture, 0, 0);
}

void SdlMainWindow::DrawDibRect(int x, int y, int width, int height, const DibView& picture, int sourceX,
                                int sourceY) {
    if (!Self->Texture || !IsReadableDib(picture) || width <= 0 || height <= 0) return;
    DibCopy c;
    if (!CutDibCopy(x, y, width, height, sourceX, sourceY, picture.Width, picture.Height, Self->Width,
                    Self->Height, c))
        return;

    // Only the rows and columns of the rectangle go to the texture; the rest
    // of it keeps the frames drawn before.
    const SDL_Rect area{c.X, c.Y, c.Width, c.Height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Self->Texture, &area, &pixels, &pitch) != 0) return;
    Self->Row.resize(static_cast<std::size_t>(area.w) * 3);
    for (int row = 0; row < area.h; ++row) {
        ReadDibPixels(picture, c.SourceX, c.SourceY + row, area.w, Self->Row.data());
        // The texture's pixels are 32-bit words 0x00RRGGBB, stored little-endian.
        std::uint8_t* out = static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(row) * pitch;
        const std::uint8_t* in = Self->Row.data();
        for (int i = 0; i < area.w; ++i, out += 4, in += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0xFF;
        }
    }
    SDL_UnlockTexture(Self->Texture);
    Self->Show();
}

void SdlMainWindow::PumpEvents() {
    if (Self->VideoUp) SDL_PumpEvents();
}

void SdlMainWindow::Redraw() { Self->Show(); }

std::string SdlMainWindow::VideoDriver() const {
    if (!Self->VideoUp) return {};
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

unsigned long SdlMainWindow::X11Window() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!Self->Window) return 0;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(Self->Window, &info) && info.subsystem == SDL_SYSWM_X11)
        return static_cast<unsigned long>(info.info.x11.window);
#endif
    return 0;
}

ViewRect SdlMainWindow::OutputView() const { return Self->View(); }

SDL_Window* SdlMainWindow::NativeWindow() const { return Self->Window; }

// Passes the wish to Open through StartHidden and clears it afterwards, since Open can return
// before it does so itself.
bool SdlMainWindow::OpenHidden(std::string_view caption, int clientWidth, int clientHeight) {
    Self->StartHidden = true;
    const bool opened = Open(caption, clientWidth, clientHeight);
    Self->StartHidden = false;
    return opened;
}

// Frames drawn while the window was hidden are in the texture, so the latest picture appears at
// once.
void SdlMainWindow::Show() {
    if (!Self->Window) return;
    SDL_ShowWindow(Self->Window);
    PumpEvents();
    Self->Show();
}

bool SdlMainWindow::IsShown() const {
    return Self->Window && (SDL_GetWindowFlags(Self->Window) & SDL_WINDOW_SHOWN) != 0;
}

// Leaves both sizes 0 when video or the display mode is unavailable.
bool SdlMainWindow::DesktopSize(int& width, int& height) {
    width = height = 0;
    // Asked before the window is made, to refuse a small desktop first.
    if (!Self->VideoReady()) return false;
    SDL_DisplayMode mode;
    // SDL gives a negative index on error; the first display is used then.
    const int display = Self->Window ? std::max(SDL_GetWindowDisplayIndex(Self->Window), 0) : 0;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return width > 0 && height > 0;
}

// Any shape but Busy gives the arrow. Each cursor is made on first use and kept until Release.
void SdlMainWindow::SetCursor(PointerShape shape) {
    if (!Self->VideoReady()) return;
    const int index = shape == PointerShape::Busy ? 1 : 0;
    SDL_Cursor*& cursor = Self->Cursors[index];
    if (!cursor) cursor = SDL_CreateSystemCursor(index == 1 ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
    if (cursor) SDL_SetCursor(cursor);
}

bool SdlMainWindow::SwitchSettled() const { return Self->Settled; }

void SdlMainWindow::SetTextInput(bool on) {
    if (!Self->VideoUp) return;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

bool SdlMainWindow::TextInputOn() const { return Self->VideoUp && SDL_IsTextInputActive() == SDL_TRUE; }

// Mouse events come in window units, so this measures the window, where OutputView measures the
// renderer's output.
ViewRect SdlMainWindow::MouseView() const {
    int w = 0, h = 0;
    if (!Self->Window) return {};
    SDL_GetWindowSize(Self->Window, &w, &h);
    return LetterboxRect(w, h, Self->Width, Self->Height);
}

// 0 until the first switch after opening.
std::uint32_t SdlMainWindow::SettleEventType() const { return Self->SettleEvent; }

// True once for each switch: after two quick switches marker 1 is refused, marker 2 is accepted,
// and a repeated 2 is refused.
bool SdlMainWindow::MarkSwitchSettled(std::int32_t marker) {
    // A marker of an earlier switch says nothing of the last one.
    if (marker != Self->Switches || Self->Settled) return false;
    Self->Settled = true;
    return true;
}

// The outputs are written only on success; an interval of 0 counts as failure.
bool SdlMainWindow::SystemKeyRepeat(std::uint32_t& delayMs, std::uint32_t& intervalMs) const {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PELMIRA_HAVE_X11)
    if (!Self->Window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(Self->Window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    unsigned int delay = 0, interval = 0;
    if (!XkbGetAutoRepeatRate(info.info.x11.display, XkbUseCoreKbd, &delay, &interval) || interval == 0) return false;
    delayMs = delay;
    intervalMs = interval;
    return true;
#else
    (void)delayMs;
    (void)intervalMs;
    return false;
#endif
}

} // namespace platform
