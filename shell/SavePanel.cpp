#include "shell/SavePanel.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "platform/MessageBoxes.h"
#include "scenario/SavFile.h"
#include "scenario/ScnPlay.h"
#include "shell/MainForm.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view BaseSetName = "Data\\SaveMenu.mbf";
constexpr const char* PageSets[TSavePanel::PageCount] = {
    "ファイルP1.mbf", "ファイルP2.mbf", "ファイルP3.mbf",  "ファイルP4.mbf",
    "ファイルP5.mbf", "ファイルP6.mbf", "ファイルP7.mbf",  "ファイルP8.mbf",
    "ファイルP9.mbf", "ファイルP10.mbf", "ファイルP11.mbf", "ファイルP12.mbf",
};
constexpr std::string_view ExecKey = "EXEC";
constexpr std::string_view BackKey = "BACK";
constexpr std::string_view SaveKey = "SAVE";
constexpr std::string_view LoadKey = "LOAD";
constexpr int ThumbX = 59;
constexpr int ThumbY = 10;
// The slot's texts: the date and the title (or the label) in colour 6, the
// preview lines in colour 15.
constexpr int HeadColour = 6;
constexpr int PreviewColour = 15;
constexpr const char* EmptyLabel = "［セーブされていません］";
constexpr const char* LoadFailed = "ファイルが開けません:";
constexpr const char* SaveFailed = "ファイルに書き込めません:";

// The numeric pad's keys that the screen also takes.
constexpr int Numpad2 = 98;
constexpr int Numpad4 = 100;
constexpr int Numpad6 = 102;
constexpr int Numpad8 = 104;
constexpr int Numpad9 = 105;

int SlotNumber(int page, int position) { return page * TSavePanel::SlotsPerPage + position + 1; }

// "P1" to "P12": the tab's page (0 to 11), else -1.
int TabPage(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'P') return -1;
    int number = 0;
    for (const char c : key.substr(1)) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= TSavePanel::PageCount && key[1] != '0' ? number - 1 : -1;
}

} // namespace

TSavePanel::TSavePanel(TMainForm* owner)
    : scn(owner ? owner->ScnPlay.get() : nullptr), dib(owner ? owner->DibBox.get() : nullptr), Owner(owner) {}

TSavePanel::~TSavePanel() = default;

std::string TSavePanel::PageSetName(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= PageCount) return {};
    return std::string("Data\\") + PageSets[pageIndex];
}

bool TSavePanel::Open(bool mode) {
    if (isOpen || !scn || !dib || !dib->BackBuffer) return false;
    saveMode = mode;
    baseMenu = scn->LoadMenu(BaseSetName);
    // Without its image set the screen would show nothing to leave it by.
    if (!baseMenu) return false;
    baseMenu->OnSelect = TMenuMan::MenuHook::Bind<&TSavePanel::OnBaseMenuClick>(this);
    baseMenu->OnSound = TMenuMan::MenuHook::Bind<&TMainForm::MenuSound>(Owner);

    latest = FindLatestSlot();

    const int on = baseMenu->FindItem(saveMode ? SaveKey : LoadKey);
    baseMenu->SetItemEnabled(baseMenu->FindItem(saveMode ? LoadKey : SaveKey), false);
    baseMenu->SetItemToggle(on, true);
    baseMenu->SetItemChecked(on, true);
    SetExecEnabled(false);
    baseMenu->OnPaint = TMenuMan::MenuHook::Bind<&TSavePanel::OnMenuRedraw>(this);

    thumbnail = std::make_unique<TDIBUnit>();
    thumbnail->Create(static_cast<std::int32_t>(savfile::ThumbWidth), static_cast<std::int32_t>(savfile::ThumbHeight), 24);
    screenCopy = std::make_unique<TDIBUnit>();
    screenCopy->Create(dib->BackBuffer->Width, dib->BackBuffer->Height, 24);
    dib->DrawHalf(screenCopy.get(), nullptr, 0, 0);

    selected = -1;
    empty.fill(false);
    isOpen = true;
    if (latest > 0) {
        page = (latest - 1) / SlotsPerPage;
        ShowPage();
        Select((latest - 1) % SlotsPerPage);
    } else {
        page = 0;
        ShowPage();
    }
    return true;
}

std::int32_t TSavePanel::FindLatestSlot() {
    std::int32_t best = 0;
    std::uint32_t newest = 0;
    for (int n = 1; n <= LatestSearchLast; ++n) {
        TSlotHeader slot;
        if (!ReadSlotHeader(savfile::SlotPath(n), slot, header)) continue;
        if (!slot.Saved || n >= LatestCountsBelow) continue;
        // Packed dates compare as numbers; on equal dates the lower slot stays.
        const auto date = static_cast<std::uint32_t>(slot.FileDate);
        if (best == 0 || date > newest) {
            best = n;
            newest = date;
        }
    }
    return best;
}

void TSavePanel::ShowPage() {
    if (!baseMenu) return;
    pageMenu.reset();
    pageMenu = scn->LoadMenu(PageSetName(page));
    if (pageMenu) {
        pageMenu->HoverRedraw = false;
        pageMenu->OnSelect = TMenuMan::MenuHook::Bind<&TSavePanel::OnPageMenuClick>(this);
    }
    dib->Draw(nullptr, screenCopy.get(), 0, 0);
    baseMenu->SetItemSelected(page, true);
    for (int p = 0; p < SlotsPerPage; ++p) FillSlot(p, SlotNumber(page, p));
    selected = -1;
    SetExecEnabled(false);
    Redraw();
}

void TSavePanel::DrawSlotText(int position, const char* layoutName, int row, int colour, const std::string& text) {
    tagTXTLAYOUT* layout = dib->FindLayout(layoutName);
    if (!layout) return;
    TDIBUnit* normal = pageMenu->GetItemNormalImage(position);
    TDIBUnit* focus = pageMenu->GetItemFocusImage(position);
    for (TDIBUnit* image : {normal, focus}) {
        if (!image || (image == focus && focus == normal)) continue;
        dib->BeginText(layout, row, text.c_str());
        layout->TextColour = static_cast<std::int16_t>(colour);
        dib->DrawText(image, layout);
        // The text lives no longer than this call.
        layout->CurrentText = nullptr;
    }
}

void TSavePanel::FillSlot(int position, int slot) {
    if (position < 0 || position >= SlotsPerPage) return;
    TSlotHeader contents;
    const bool found = ReadSlotHeader(savfile::SlotPath(slot), contents, header);
    empty[static_cast<std::size_t>(position)] = !(found && contents.Saved);
    // A page without its image set shows no slots.
    if (!pageMenu) return;
    if (empty[static_cast<std::size_t>(position)]) {
        DrawSlotText(position, "FileT", 0, HeadColour, EmptyLabel);
        return;
    }
    // Every slot gets its own picture: one the file holds only in part is
    // black for the rest, never the previous slot's.
    for (std::int32_t r = 0; r < thumbnail->Height; ++r)
        std::memcpy(thumbnail->GetRow(thumbnail->Height - 1 - r), &contents.Thumbnail[static_cast<std::size_t>(r) * savfile::ThumbRowBytes],
                    savfile::ThumbRowBytes);
    TDIBUnit* normal = pageMenu->GetItemNormalImage(position);
    TDIBUnit* focus = pageMenu->GetItemFocusImage(position);
    if (normal) dib->Draw(normal, thumbnail.get(), ThumbX, ThumbY);
    if (focus && focus != normal) dib->Draw(focus, thumbnail.get(), ThumbX, ThumbY);

    DrawSlotText(position, "FileT", 0, HeadColour, FormatSlotDate(contents.FileDate));
    DrawSlotText(position, "FileT", 1, HeadColour, "    " + contents.Title);
    for (std::size_t i = 0; i < contents.Preview.size(); ++i)
        DrawSlotText(position, "FileM", static_cast<int>(i), PreviewColour, " " + contents.Preview[i]);
}

void TSavePanel::Select(int position) {
    // Without the page's image set there is no slot to choose.
    if (!pageMenu || position < 0 || position >= SlotsPerPage) return;
    if (selected >= 0) pageMenu->SetItemChecked(selected, false);
    selected = position;
    pageMenu->SetItemChecked(selected, true);
    SetExecEnabled(saveMode || !empty[static_cast<std::size_t>(selected)]);
    pageMenu->Draw();
    baseMenu->Draw();
    scn->RedrawRequest = 1;
}

void TSavePanel::OnPageMenuClick(TMenuMan*, int index) {
    if (!pageMenu || index < 0 || index >= SlotsPerPage) return;
    for (int i = 0; i < SlotsPerPage; ++i) pageMenu->SetItemChecked(i, i == index);
    Select(index);
}

void TSavePanel::OnBaseMenuClick(TMenuMan*, int index) {
    if (!baseMenu) return;
    const std::string key = baseMenu->GetItemName(index);
    if (key == ExecKey) {
        Execute();
    } else if (key == BackKey) {
        Leave();
    } else if (const int tab = TabPage(key); tab >= 0) {
        page = tab;
        ShowPage();
    }
}

void TSavePanel::OnMenuRedraw(TMenuMan*, int) {
    if (baseMenu) baseMenu->DrawPart(saveMode ? SaveKey : LoadKey);
}

void TSavePanel::Execute() {
    if (!Usable() || selected < 0) return;
    const std::string path = savfile::SlotPath(SlotNumber(page, selected));
    platform::MessageBoxes& messages = Owner->Services.Messages;
    if (saveMode) {
        // There is no question before a save goes over another.
        if (!scn->SaveGame(path)) messages.ShowMessage(std::string(SaveFailed).append(path));
        Owner->SaveSystemData();
        ShowPage();
        return;
    }
    if (empty[static_cast<std::size_t>(selected)]) return;
    // The player checks the whole file before it lets the game go; a file
    // it refuses leaves the game and this screen as they were.
    if (!scn->LoadGame(path)) {
        messages.ShowMessage(std::string(LoadFailed).append(path));
        return;
    }
    Close();
    Owner->AfterLoad();
}

void TSavePanel::Leave() {
    Close();
    Owner->CloseSavePanel();
}

bool TSavePanel::KeyDown(int key, std::uint8_t shift) {
    if (!Usable()) return false;
    switch (key) {
    case platform::vk::Up:
    case Numpad8:
        Select(selected <= 0 ? SlotsPerPage - 1 : selected - 1);
        return true;
    case platform::vk::Down:
    case Numpad2:
        Select(selected < 0 || selected >= SlotsPerPage - 1 ? 0 : selected + 1);
        return true;
    case platform::vk::Right:
    case Numpad6:
        page = page >= PageCount - 1 ? 0 : page + 1;
        ShowPage();
        return true;
    case platform::vk::Left:
    case Numpad4:
        page = page <= 0 ? PageCount - 1 : page - 1;
        ShowPage();
        return true;
    case platform::vk::Escape:
    case Numpad9:
        Leave();
        return true;
    case platform::vk::Return:
    case platform::vk::Numpad0:
        // Alt+Enter switches the display; it must never also save over a
        // slot or load one without a question.
        if (key == platform::vk::Return && (shift & platform::shift::Alt)) return false;
        if (!ExecEnabled()) return false;
        Execute();
        return true;
    default: return false;
    }
}

bool TSavePanel::MouseMove(std::uint8_t shift, int x, int y) {
    if (!Usable()) return false;
    if (baseMenu->MouseMove(nullptr, shift, x, y)) return true;
    return pageMenu && pageMenu->MouseMove(nullptr, shift, x, y);
}

bool TSavePanel::MouseDown(platform::MouseButton button, std::uint8_t shift, int x, int y) {
    if (!Usable()) return false;
    if (button == platform::MouseButton::Right) {
        Leave();
        return true;
    }
    // A hook may close the screen: nothing of a menu is touched after its call.
    if (baseMenu->MouseDown(nullptr, 0, shift, x, y)) return true;
    return isOpen && pageMenu && pageMenu->MouseDown(nullptr, 0, shift, x, y);
}

void TSavePanel::DblClick() {
    // A double click does what Enter does, under the same condition.
    if (Usable() && ExecEnabled()) Execute();
}

void TSavePanel::Close() {
    if (!isOpen) return;
    isOpen = false;
    baseMenu.reset();
    pageMenu.reset();
    thumbnail.reset();
    screenCopy.reset();
}

void TSavePanel::SetExecEnabled(bool flag) {
    if (baseMenu) baseMenu->SetItemEnabled(baseMenu->FindItem(ExecKey), flag);
}

bool TSavePanel::ExecEnabled() const {
    return baseMenu && baseMenu->GetItemEnabled(baseMenu->FindItem(ExecKey));
}

void TSavePanel::Redraw() {
    baseMenu->Draw();
    if (pageMenu) pageMenu->Draw();
    scn->RedrawRequest = 1;
}
