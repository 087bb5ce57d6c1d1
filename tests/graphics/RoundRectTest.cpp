/*
 * Checks the outline that TDIBBox::RoundRect draws into its back buffer, and the area it marks as
 * dirty. The first test turns the buffer into rows of text and compares them with drawn shapes,
 * the others read single pixels and the dirty bounds. Each test works through the same order:
 * create the buffer, set a pen and a brush, draw, then look at the buffer.
 */
#include "graphics/DibBox.h"

#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fixtures::GetPixel;
using fixtures::Pixel;

// The back buffer as rows of text: '#' the pen's colour (red 0x30, green
// 0x20, blue 0x10), '.' untouched.
std::vector<std::string> Picture(const TDIBUnit& unit, int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const Pixel p = GetPixel(unit, x, y);
            // The pen colour 0x102030 has red in its low byte, while a Pixel lists blue first. A
            // question mark stands for any third colour, so a wrong blend can't pass as drawn or
            // untouched.
            row += p == Pixel{0x10, 0x20, 0x30, 0} ? '#' : p == Pixel{} ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

struct ShapeCase {
    const char* Name;
    TRect Rect;
    std::int32_t EllipseW, EllipseH, PenWidth;
    // Its rows also set how much of the buffer is compared; most cases include a blank row below
    // the shape to catch drawing on the excluded bottom edge.
    std::vector<std::string> Expected;
};

TEST(RoundRect, RightAndBottomEdgesAreOutsideAndThePenLiesInside) {
    // Right and bottom are exclusive: {1, 1, 9, 5} covers columns 1 to 8 and rows 1 to 4. An
    // ellipse of height 4 on a shape six rows high curves two rows at each end and leaves rows 2
    // and 3 straight.
    const ShapeCase cases[] = {
        {"square corners",
         {1, 1, 9, 5},
         0,
         0,
         1,
         {"..........", ".########.", ".#......#.", ".#......#.", ".########.", ".........."}},
        {"zero width is one pixel",
         {0, 0, 4, 3},
         0,
         0,
         0,
         {"####..", "#..#..", "####..", "......"}},
        {"rounded",
         {0, 0, 12, 10},
         6,
         6,
         1,
         {".##########.", "##........##", "#..........#", "#..........#", "#..........#", "#..........#",
          "#..........#", "#..........#", "##........##", ".##########.", "............"}},
        {"two pixels wide",
         {0, 0, 12, 10},
         6,
         6,
         2,
         {".##########.", "############", "##........##", "##........##", "##........##", "##........##",
          "##........##", "##........##", "############", ".##########.", "............"}},
        {"ellipse wider than the shape",
         {0, 0, 14, 6},
         20,
         4,
         1,
         {"..##########..", "##..........##", "#............#", "#............#", "##..........##",
          "..##########..", ".............."}},
        {"pen wider than the inside", {0, 0, 5, 3}, 4, 4, 3, {".###.", "#####", ".###.", "....."}},
        {"empty", {4, 4, 4, 8}, 0, 0, 1, {"......", "......"}},
    };
    for (const ShapeCase& c : cases) {
        TDIBBox box;
        // Larger than every expected picture, so GetPixel stays inside the buffer.
        box.Create(16, 12);
        box.SetPen(0, c.PenWidth, 0x102030);
        box.SetHollowBrush();
        box.RoundRect(c.Rect, c.EllipseW, c.EllipseH);
        const int w = static_cast<int>(c.Expected[0].size()), h = static_cast<int>(c.Expected.size());
        EXPECT_EQ(Picture(*box.BackBuffer, w, h), c.Expected) << c.Name;
    }
}

TEST(RoundRect, NeedsPenBrushAndBackBuffer) {
    TDIBBox box;
    box.SetPen(0, 1, 0x102030);
    box.SetHollowBrush();
    box.RoundRect({0, 0, 4, 4}, 0, 0); // no back buffer: nothing, no crash
    box.Create(8, 8);
    // With the brush gone the call must neither draw nor mark anything, even though pen and buffer
    // are there.
    box.ShapeBrush.reset();
    box.RoundRect({0, 0, 4, 4}, 0, 0);
    EXPECT_EQ(GetPixel(*box.BackBuffer, 0, 0), Pixel{});
    EXPECT_FALSE(box.BackBuffer->IsDirty());
    box.SetHollowBrush();
    EXPECT_EQ(box.ShapeBrush->Style, TBrush::HollowStyle);
    // The null pen draws nothing and still marks the area.
    box.SetPen(TPen::NullStyle, 1, 0x102030);
    box.RoundRect({0, 0, 4, 4}, 0, 0);
    EXPECT_EQ(GetPixel(*box.BackBuffer, 0, 0), Pixel{});
    EXPECT_TRUE(box.BackBuffer->IsDirty());
}

TEST(RoundRect, MarksTheShapeWithAMarginAndClipsToTheBuffer) {
    TDIBBox box;
    box.Create(20, 10);
    // Clears earlier marks, so the bounds below come from this one shape.
    box.BackBuffer->ResetDirty();
    box.SetPen(0, 1, 0x102030);
    box.SetHollowBrush();
    box.RoundRect({5, 3, 9, 7}, 0, 0);
    // The mark reaches two pixels out at the left and top and one at the right and bottom: 5 - 2,
    // 3 - 2, 9 + 1 and 7 + 1.
    EXPECT_EQ(box.BackBuffer->DirtyLeft, 3);
    EXPECT_EQ(box.BackBuffer->DirtyTop, 1);
    EXPECT_EQ(box.BackBuffer->DirtyRight, 10);
    EXPECT_EQ(box.BackBuffer->DirtyBottom, 8);
    // A shape reaching far past the buffer draws only the part on it.
    box.RoundRect({-100000, 2, 100000, 4}, 8, 8);
    EXPECT_EQ(GetPixel(*box.BackBuffer, 0, 2), (Pixel{0x10, 0x20, 0x30, 0}));
    EXPECT_EQ(GetPixel(*box.BackBuffer, 19, 3), (Pixel{0x10, 0x20, 0x30, 0}));
}

} // namespace
