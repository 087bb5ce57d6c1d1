#pragma once

#include "platform/DeviceContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace platform {

struct ViewRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// Where the client area's picture lands in an output of another size: scaled
// by the largest factor that fits, keeping its shape, centred; the bars
// around it are black.
ViewRect LetterboxRect(int outputWidth, int outputHeight, int clientWidth, int clientHeight);
// A point of the output mapped back to the client area; false when it lies
// on a bar (the point is then moved to the nearest client pixel).
bool OutputToClient(const ViewRect& view, int clientWidth, int clientHeight, int& x, int& y);

enum class PointerShape { Arrow, Busy };

// The game's one window. Drawing into it through the device-context calls
// updates the part drawn and shows the frame at once; pictures are the back
// buffer's 24-bit bottom-up rows (8, 16 and 32 bits are taken as well).
class MainWindow : public DeviceContext {
public:
    // Opens the window with a client area of the given size and a caption in
    // Shift-JIS. False when no window can be had.
    virtual bool Open(std::string_view caption, int clientWidth, int clientHeight) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void SetCaption(std::string_view caption) = 0;
    // Desktop full screen with the picture scaled and letterboxed, or back to
    // the window. False when the switch did not happen.
    virtual bool SetFullScreen(bool on) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;

    // As Open, but the window stays hidden until Show: the game builds
    // itself before the reader sees anything.
    virtual bool OpenHidden(std::string_view caption, int clientWidth, int clientHeight) = 0;
    virtual void Show() = 0;
    virtual bool IsShown() const = 0;
    // The desktop's size in pixels, also before the window exists. False
    // (and 0 x 0) when no display can be reached.
    virtual bool DesktopSize(int& width, int& height) = 0;
    // The screen as the game sees it: the client area's size while full
    // screen, as a real mode switch would make it, else the desktop's.
    bool ScreenSize(int& width, int& height);
    virtual void SetCursor(PointerShape shape) = 0;
    // After SetFullScreen: false until the focus and size events the switch
    // caused have all been delivered by the application loop, which then
    // reports the switch settled (AppEvents::DisplaySwitchSettled).
    virtual bool SwitchSettled() const = 0;
    // The window system's text input and its input method. The game types
    // romaji itself and wants every key raw, so the loop keeps it off for
    // the whole run; SDL turns it on when its video starts.
    virtual void SetTextInput(bool on) = 0;
    virtual bool TextInputOn() const = 0;
};

// The real window: SDL2, one renderer and one streaming texture of the client
// area's size. A rectangle drawn uploads only its own rows.
class SdlMainWindow final : public MainWindow {
public:
    SdlMainWindow();
    ~SdlMainWindow() override;
    SdlMainWindow(const SdlMainWindow&) = delete;
    SdlMainWindow& operator=(const SdlMainWindow&) = delete;

    bool Open(std::string_view caption, int clientWidth, int clientHeight) override;
    void Close() override;
    bool IsOpen() const override;
    void SetCaption(std::string_view caption) override;
    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    bool OpenHidden(std::string_view caption, int clientWidth, int clientHeight) override;
    void Show() override;
    bool IsShown() const override;
    bool DesktopSize(int& width, int& height) override;
    void SetCursor(PointerShape shape) override;
    bool SwitchSettled() const override;
    void SetTextInput(bool on) override;
    bool TextInputOn() const override;

    void DrawDib(int x, int y, const DibView& picture) override;
    void DrawDibRect(int x, int y, int width, int height, const DibView& picture, int sourceX,
                     int sourceY) override;

    // Handles the window system's pending events (mapping, exposure).
    void PumpEvents();
    // Shows the texture again, scaled to the current output.
    void Redraw();
    // For tests and diagnostics: the video driver in use ("" when closed),
    // the X11 window id (0 when not on X11) and the output size in pixels.
    std::string VideoDriver() const;
    unsigned long X11Window() const;
    ViewRect OutputView() const;
    // The window system's window, for what must be parented to it (message
    // boxes); none while closed.
    SDL_Window* NativeWindow() const;

    // For the application loop: where the client area lies in the window's
    // own coordinates (those of mouse events), the event type that marks the
    // end of a display switch, its acknowledgement with the marker's code
    // (true when it ends the last switch), and the X server's key repeat
    // (false when it cannot be read).
    ViewRect MouseView() const;
    std::uint32_t SettleEventType() const;
    bool MarkSwitchSettled(std::int32_t marker);
    bool SystemKeyRepeat(std::uint32_t& delayMs, std::uint32_t& intervalMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> Self;
};

// The headless window for tests: it keeps what a window would show (its
// client area as 24-bit bottom-up rows) and records every rectangle drawn.
class HeadlessMainWindow final : public MainWindow {
public:
    struct Drawn {
        int X, Y, Width, Height;
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };

    bool Open(std::string_view caption, int clientWidth, int clientHeight) override;
    void Close() override;
    bool IsOpen() const override { return Opened; }
    void SetCaption(std::string_view caption) override { Caption = caption; }
    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return FullScreen; }
    int ClientWidth() const override { return Width; }
    int ClientHeight() const override { return Height; }
    bool OpenHidden(std::string_view caption, int clientWidth, int clientHeight) override;
    void Show() override { Shown = Opened; }
    bool IsShown() const override { return Shown; }
    bool DesktopSize(int& width, int& height) override;
    void SetCursor(PointerShape shape) override { Cursors.push_back(shape); }
    bool SwitchSettled() const override { return !SwitchPending; }
    // The test's side of a switch: the loop has delivered what it caused.
    void SettleSwitch() { SwitchPending = false; }
    void SetTextInput(bool on) override { TextInput = on && Opened; }
    bool TextInputOn() const override { return TextInput; }

    void DrawDib(int x, int y, const DibView& picture) override;
    void DrawDibRect(int x, int y, int width, int height, const DibView& picture, int sourceX,
                     int sourceY) override;

    // The client area as last shown.
    DibView ClientView() const;
    // The colour bytes of client pixel (x, y): blue, green, red.
    const std::uint8_t* ClientPixel(int x, int y) const;

    std::string Caption;
    // Every rectangle drawn, cut to the client area, in order; a call that
    // drew nothing is not recorded.
    std::vector<Drawn> Presents;
    // Answer of SetFullScreen(true): a test plays a machine that refuses.
    bool FullScreenAllowed = true;
    // The desktop a test plays; 0 x 0: no display.
    int DesktopWidth = 1920;
    int DesktopHeight = 1080;
    std::vector<PointerShape> Cursors;

private:
    bool Opened = false;
    bool Shown = false;
    bool SwitchPending = false;
    bool FullScreen = false;
    // On from the open, as SDL's start of video leaves it.
    bool TextInput = false;
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    std::vector<std::uint8_t> Pixels;
};

} // namespace platform
