#pragma once

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/TextLayout.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/MainWindow.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/BalWriter.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/fixtures/TestLayouts.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/UnitCompare.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A player with the windows of a small game on a 160 x 120 screen, the
// headless glyphs and a headless window that receives every present:
//   layout 0 "イベント"      framed: a 100 x 44 frame at (16, 70), 10 columns, 3 rows
//   layout 1 "イベント名前"  its name plate, frameless, at (20, 58)
//   layout 2 "全画面"        a frameless page at (8, 8), 12 columns, 6 rows
// Glyphs are 8 pixels high (descent 2); every double-byte character the
// tests use is a solid 6 x 6 block, 'A' a 3 x 6 block. "Bg" holds a pattern,
// so that half brightness and restores show.
class Reading {
public:
    static constexpr int Width = 160;
    static constexpr int Height = 120;
    static constexpr std::uint16_t Chars[] = {0x82A0, 0x82A2, 0x82A4, 0x8179, 0x817A, 0x8260, 0x8261, 0x8341, 0x837E, 0x8369};

    explicit Reading(bool withCursor = true) : D(Width, Height) {
        for (std::uint16_t code : Chars) Glyphs.SetGlyph(code, fixtures::SolidShape(6, 6, 64, 1, 6, 8));
        Glyphs.SetGlyph('A', fixtures::SolidShape(3, 6, 64, 0, 6, 4));
        TDIBBox& box = D.Box;
        box.Glyphs = &Glyphs;
        box.Font->Name = "ＭＳ ゴシック";
        box.Font->Height = -8;
        box.SetDefaultFont(64);
        box.GlyphMode = true;
        box.Shadow = false;

        Frame = fixtures::MakeUnit(100, 44, 32);
        // A frame whose left column is fully transparent and the rest half
        // covering, so the masked restore and the blend both show.
        fixtures::FillUnit(*Frame, [](int x, int y) {
            fixtures::Pixel p = fixtures::PatternPixel(x, y, 7);
            p.A = x == 0 ? 0 : 160;
            return p;
        });
        Event = AddLayout("イベント", 4, 4, 10, 3, Frame.get(), 16, 70);
        Plate = AddLayout("イベント名前", 20, 58, 6, 1, nullptr, 0, 0);
        Full = AddLayout("全画面", 8, 8, 12, 6, nullptr, 0, 0);

        EXPECT_TRUE(Window.Open("test", Width, Height));
        D.Player->Hooks.Repaint = decltype(D.Player->Hooks.Repaint)::Function(this, [](void* c, TScnPlay*) {
            auto* r = static_cast<Reading*>(c);
            ++r->D.Repaints;
            r->D.Box.PresentDirty(r->Window);
        });
        if (withCursor) AddCursor();
        D.Player->SetMessageSpeed(0);
    }

    ~Reading() { D.Player.reset(); }

    tagTXTLAYOUT* AddLayout(const char* name, int x, int y, int columns, int rows, TDIBUnit* frame, int fx, int fy) {
        return fixtures::AddTestLayout(D.Box, {name, x, y, columns, rows, 2, frame, fx, fy, 2});
    }

    // The wait icons' bundle: "クリック" shows a 4 x 4 picture for three
    // frames, takes it down for one and starts again.
    void AddCursor() {
        fixtures::BalBundle bundle;
        std::vector<std::uint32_t> argb(16, 0xFF20E040);
        bundle.Images.push_back(fixtures::BalImage{true, 0, 0, 0, fixtures::MakeBankImage32(4, 4, argb)});
        fixtures::BalAnimation anim;
        anim.Name = "クリック";
        anim.Ops = {fixtures::BalOp{1, 0, 3, {}}, fixtures::BalOp{5, 0, 1, {}}, fixtures::BalOp{3, 0, 0, {}}};
        bundle.Animations.push_back(anim);
        Data.Add("DATA", "Cursor.bal", fixtures::WriteBal(bundle));
    }

    // Writes the data archive and hands it to the player.
    void UseData() {
        const std::string path = D.Dir / "Pelmira.arc";
        ASSERT_TRUE(Data.WriteTo(path));
        auto arc = std::make_unique<TArcLoad>(D.Messages);
        ASSERT_TRUE(arc->Open(path));
        D.Player->DataArc = std::move(arc);
    }

    // The source of one script file "start" and a start of the game on it.
    void Play(std::u8string_view lines) {
        UseData();
        D.UseScenario(std::u8string(u8"file start\n") + std::u8string(lines), false);
        D.Start("start");
        // The new game cleared "Bg"; a background picture comes up.
        fixtures::FillUnit(*D.Player->Bg, [](int x, int y) { return fixtures::PatternPixel(x, y, 3); });
        D.Player->CopyScreen(nullptr, D.Player->Bg);
    }

    TDIBUnit& Back() { return *D.Box.BackBuffer; }

    // The window got every pixel the back buffer holds.
    ::testing::AssertionResult WindowShowsBackBuffer() {
        auto shown = fixtures::MakeUnit(Width, Height, 24);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const std::uint8_t* p = Window.ClientPixel(x, y);
                fixtures::SetPixel(*shown, x, y, fixtures::Pixel{p[0], p[1], p[2], 0});
            }
        return SamePixels(*shown, Back());
    }

    static std::unique_ptr<TDIBUnit> Copy(const TDIBUnit& unit) {
        auto copy = fixtures::MakeUnit(unit.Width, unit.Height, unit.BytesPerPixel * 8);
        fixtures::FillUnit(*copy, [&](int x, int y) { return fixtures::GetPixel(unit, x, y); });
        return copy;
    }

    // A line of text as the layout draws it whole, into a unit: the picture
    // the typewriter must leave on the screen. The layout is a twin made for
    // the drawing, so the player's own keeps its state.
    void DrawLine(TDIBUnit& into, tagTXTLAYOUT* like, int row, const char* text, std::int16_t colour = 15) {
        tagTXTLAYOUT* twin = AddLayout("twin", like->OriginX, like->OriginY, like->Columns, like->Rows,
                                       like->FrameUnit, like->FrameX, like->FrameY);
        D.Box.BeginText(twin, row, text);
        twin->TextColour = colour;
        D.Box.DrawText(&into, twin);
    }

    platform::HeadlessRasteriser Glyphs;
    ScnDriver D;
    platform::HeadlessMainWindow Window;
    fixtures::ArcgWriter Data;
    std::unique_ptr<TDIBUnit> Frame;
    tagTXTLAYOUT* Event = nullptr;
    tagTXTLAYOUT* Plate = nullptr;
    tagTXTLAYOUT* Full = nullptr;
};

} // namespace testsupport
