#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/Mbf.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnButton.h"
#include "scenario/ScnRecord.h"

#include <algorithm>
#include <cstring>

// The restore steps of a load that the windows, layers, overlays, buttons,
// script menus and music own: each sets its state directly from the image,
// never through the script's record handlers, which would store records
// again. The layers, overlays and buttons restore in their own roles.

void TScnPlay::RestoreScriptMenu(const std::string& name, std::uint8_t active, std::int32_t x, std::int32_t y) {
    ScriptMenu1 = LoadMenu("data\\" + name);
    if (!ScriptMenu1) return;
    ScriptMenu1->Name = name;
    ScriptMenu1->HitTest(x, y);
    ScriptMenu1->Draw();
    // The windows drawn next restore from "Bg": the menu's base lies there.
    if (TDIBUnit* base = ScriptMenu1->GetBase(); base && DibBox && Bg) DibBox->Draw(Bg, base, 0, 0);
    if (active) ScriptMenu1->OnSelect = TMenuMan::MenuHook::Bind<&TScnPlay::MenuSelect>(this);
    else ScriptMenu1->SetActive(false);
}

void TScnPlay::RedrawWindowRecord(tagWINDOWREC& window) {
    if (!DibBox) return;
    tagTXTLAYOUT* layout = DibBox->GetLayout(window.LayoutNumber);
    if (!layout) return;
    DibBox->DrawColour = 15;
    if (layout->FrameUnit) DrawFrame(layout);
    else DibBox->DrawHalf(nullptr, Bg, 0, 0);
    FillWindowUnit(layout);
    layout->Row = 0;
    layout->LineChars = 0;
    layout->TextLength = 0;
    ForEachStoredRecord(window, [&](const std::uint8_t* r) {
        // The layout keeps a pointer to the text it draws: the line is drawn
        // from the message buffer, which outlives the redraw.
        std::string text(scnrecord::Text(r, 2));
        std::int16_t colour = 15;
        if (r[1] == '%') {
            text = "【" + text + "】";
            colour = 9;
        }
        text = std::string(platform::SjisFit(text, MessageBuffer.size() - 3));
        std::memset(MessageBuffer.data(), 0, MessageBuffer.size());
        std::memcpy(MessageBuffer.data() + 2, text.data(), text.size());
        const char* line = reinterpret_cast<const char*>(MessageBuffer.data() + 2);
        DibBox->BeginText(layout, layout->Row, line);
        layout->TextColour = colour;
        DrawTaggedText(layout, line);
        DibBox->NewLine(layout);
    });
    RedrawRequest = 1;
}

void TScnPlay::RestoreCurrentWindow() {
    if (CurrentLayout && CurrentLayout->FrameUnit) {
        Frameless = 0;
        SetWindowShown(1);
        if (CurrentWindow) {
            const std::string plate(CurrentWindow->NamePlate,
                                    ::strnlen(CurrentWindow->NamePlate, sizeof CurrentWindow->NamePlate));
            const std::string face(CurrentWindow->FaceName,
                                   ::strnlen(CurrentWindow->FaceName, sizeof CurrentWindow->FaceName));
            if (!face.empty()) LoadFace(CurrentLayout, face);
            // The plate and the face as the speaker's record drew them, so
            // the loaded screen is the one that was saved.
            Speaker = plate;
            CurrentLayout->SpeakerName = plate;
            TMBF* names = NamesSet();
            NamePicture = names && names->FindUnit(plate) ? plate : std::string();
            if (!plate.empty() || !face.empty()) DrawNameAndFace();
        }
        Hooks.FrameShown(this);
        MainWindowCheck();
    } else {
        Frameless = 1;
        SetWindowShown(0);
    }
}

void TScnPlay::RestartMusic(std::int32_t track) { PlayBGM(static_cast<std::int16_t>(track)); }
