#include "platform/MainWindow.h"


#include <algorithm>
#include <cstdint>

namespace platform {

ViewRect LetterboxRect(int outputWidth, int outputHeight, int clientWidth, int clientHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return {};
    // The smaller of the two scales, compared without rounding.
    const std::int64_t ow = outputWidth, oh = outputHeight, cw = clientWidth, ch = clientHeight;
    ViewRect r;
    // Cross products avoid fractions, in 64 bits so that they cannot overflow. For 800 x 600 in
    // 1920 x 1080, 1152000 exceeds 864000, so the height fills the output, the width becomes 1440
    // and X is 240.
    if (ow * ch <= oh * cw) {
        r.Width = outputWidth;
        r.Height = static_cast<int>(ch * ow / cw);
    } else {
        r.Height = outputHeight;
        r.Width = static_cast<int>(cw * oh / ch);
    }
    r.X = (outputWidth - r.Width) / 2;
    r.Y = (outputHeight - r.Height) / 2;
    return r;
}

bool OutputToClient(const ViewRect& view, int clientWidth, int clientHeight, int& x, int& y) {
    if (view.Width <= 0 || view.Height <= 0 || clientWidth <= 0 || clientHeight <= 0) return false;
    // Decided before x and y are overwritten. With a view 1440 wide at X 240 and a client width of
    // 800, x 960 maps to 400, while x 100 gives -77, is moved to 0 and returns false.
    const bool inside = x >= view.X && x < view.X + view.Width && y >= view.Y && y < view.Y + view.Height;
    const std::int64_t cx = (std::int64_t{x} - view.X) * clientWidth / view.Width;
    const std::int64_t cy = (std::int64_t{y} - view.Y) * clientHeight / view.Height;
    x = static_cast<int>(std::clamp<std::int64_t>(cx, 0, clientWidth - 1));
    y = static_cast<int>(std::clamp<std::int64_t>(cy, 0, clientHeight - 1));
    return inside;
}

bool MainWindow::ScreenSize(int& width, int& height) {
    if (IsFullScreen()) {
        width = ClientWidth();
        height = ClientHeight();
        return true;
    }
    return DesktopSize(width, height);
}

bool HeadlessMainWindow::OpenHidden(std::string_view caption, int clientWidth, int clientHeight) {
    if (!Open(caption, clientWidth, clientHeight)) return false;
    Shown = false;
    return true;
}

bool HeadlessMainWindow::DesktopSize(int& width, int& height) {
    width = DesktopWidth;
    height = DesktopHeight;
    return width > 0 && height > 0;
}

bool HeadlessMainWindow::Open(std::string_view caption, int clientWidth, int clientHeight) {
    if (clientWidth <= 0 || clientHeight <= 0) return false;
    Shown = true;
    Caption = caption;
    Width = clientWidth;
    Height = clientHeight;
    Stride = (Width * 3 + 3) & ~3;
    Pixels.assign(static_cast<std::size_t>(Stride) * static_cast<std::size_t>(Height), 0);
    Opened = true;
    FullScreen = false;
    TextInput = true;
    return true;
}

void HeadlessMainWindow::Close() {
    Opened = false;
    TextInput = false;
    Shown = false;
    FullScreen = false;
}

bool HeadlessMainWindow::SetFullScreen(bool on) {
    if (!Opened || (on && !FullScreenAllowed)) return false;
    FullScreen = on;
    // Set even if the mode was already the one asked for; it stays until SettleSwitch.
    SwitchPending = true;
    return true;
}

void HeadlessMainWindow::DrawDib(int x, int y, const DibView& picture) {
    DrawDibRect(x, y, picture.Width, picture.Height, picture, 0, 0);
}

void HeadlessMainWindow::DrawDibRect(int x, int y, int width, int height, const DibView& picture, int sourceX,
                                     int sourceY) {
    if (!Opened) return;
    // The same cut as the real window's, so that what is recorded is what a
    // window would have been given.
    DibCopy c;
    if (!CutDibCopy(x, y, width, height, sourceX, sourceY, picture.Width, picture.Height, Width, Height, c)) return;
    MemoryDC dc(Pixels.data(), Width, Height, Stride);
    dc.DrawDibRect(c.X, c.Y, c.Width, c.Height, picture, c.SourceX, c.SourceY);
    Presents.push_back({c.X, c.Y, c.Width, c.Height});
}

// The view borrows the buffer, so a later Open can leave it dangling.
DibView HeadlessMainWindow::ClientView() const {
    DibView v;
    v.Width = Width;
    v.Height = Height;
    v.BitCount = 24;
    v.Stride = Stride;
    v.Pixels = Pixels.empty() ? nullptr : Pixels.data();
    return v;
}

const std::uint8_t* HeadlessMainWindow::ClientPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return nullptr;
    // Rows lie bottom first: with a height of 600, y 0 is stored row 599.
    return Pixels.data() + static_cast<std::ptrdiff_t>(Height - 1 - y) * Stride + x * 3;
}

} // namespace platform
