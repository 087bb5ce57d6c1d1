// A menu screen built from an image set, drawn and then worked with the
// mouse as a player would: every item hovered, clicked, dragged (sliders
// move), disabled and checked, the right button cancelling, the pointer swept
// over the whole screen, every part drawn.

#include "fuzz/FuzzSupport.h"
#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::int32_t ScreenWidth = 64;
constexpr std::int32_t ScreenHeight = 48;

TDIBUnit* AnyImage(const TMenuMan& menu, int index) {
    const tagMENUITEM& item = *menu.Items[static_cast<std::size_t>(index)];
    for (TDIBUnit* u : {item.NormalImage, item.FocusImage, item.SelectedImage, item.DisabledImage})
        if (u) return u;
    return nullptr;
}

void Click(TMenuMan& menu, int button, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
    menu.MouseMove(nullptr, 0, x, y);
    menu.MouseDown(nullptr, button, 0, x, y);
    menu.MouseMove(nullptr, 0, x + dx, y + dy);
    menu.MouseMove(nullptr, 0, x - 2 * dx, y - 2 * dy);
    menu.MouseUp(nullptr, button, 0, x + dx, y + dy);
}

void Work(TMenuMan& menu) {
    menu.SetVisible(true);
    menu.SetActive(true);
    menu.RightCancels = true;
    menu.Draw();
    const int count = menu.GetItemCount();
    for (int i = 0; i < count; ++i) {
        if (menu.Items[static_cast<std::size_t>(i)]->IsSlider()) {
            menu.SetSliderMin(i, -5);
            menu.SetSliderMax(i, 20);
            menu.SetSliderValue(i, 7);
            menu.SetSliderValue(i, 1000);
            menu.GetSliderValue(i);
        }
        const TDIBUnit* image = AnyImage(menu, i);
        const std::int32_t x = image ? image->X + image->Width / 2 : 0;
        const std::int32_t y = image ? image->Y + image->Height / 2 : 0;
        Click(menu, 0, x, y, 3, 5);
        menu.SetItemToggle(i, true);
        Click(menu, 0, x, y, -7, 2);
        menu.SetItemChecked(i, true);
        menu.SetItemEnabled(i, false);
        menu.Draw();
        Click(menu, 0, x, y, 1, 1);
        menu.SetItemEnabled(i, true);
        menu.SetItemSelected(i, true);
        menu.Draw();
        Click(menu, 1, x, y, 0, 0);
        menu.CheckItem(menu.GetItemName(i));
    }
    menu.UncheckAll();
    for (std::int32_t y = -4; y < ScreenHeight + 4; y += 3)
        for (std::int32_t x = -4; x < ScreenWidth + 4; x += 5) menu.MouseMove(nullptr, 0, x, y);
    for (const auto& part : menu.Parts) {
        const std::string key = part->Key;
        menu.DrawPart(key);
        menu.DrawPartToBase(key);
    }
    menu.DrawBase();
    menu.Draw();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput({data, size});
    fuzzsupport::HandleCheck handles;
    TDIBBox& box = fuzzsupport::Screen(ScreenWidth, ScreenHeight);
    {
        TMenuMan menu(&box);
        menu.Load(path, platform::FileOpenRead(path));
        Work(menu);
    }
    {
        // Translucent pictures composed over a surface of the owner's, and
        // locked: drawn, but deaf to the mouse.
        TDIBUnit mask;
        mask.Create(ScreenWidth, ScreenHeight, 24);
        TMenuMan menu(&box);
        menu.Load(path, platform::FileOpenRead(path));
        menu.MaskTarget = &mask;
        Work(menu);
        menu.SetLocked(true);
        Work(menu);
    }
    return 0;
}
