/*
 * Tests the Shift-JIS helpers: conversion to and from UTF-8, finding second bytes, cutting text to
 * a byte limit and folding case. The plain literals must be compiled to Shift-JIS, which the first
 * test checks; if that one fails, the later failures say little about the helpers.
 */
#include "platform/ShiftJis.h"

#include <gtest/gtest.h>

namespace {

TEST(ShiftJis, LiteralsAreCompiledToShiftJisBytes) {
    const std::string text = "イベント";
    EXPECT_EQ(text, std::string("\x83\x43\x83\x78\x83\x93\x83\x67"));
}

TEST(ShiftJis, ConvertsBothWaysAndKeepsBackslash) {
    // 表 is 95 5C, so its second byte equals the backslash before it; only the real backslash may
    // come out as one.
    const std::string sjis = "EV\\" "表示.bmp";
    const std::string utf8 = platform::SjisToUtf8(sjis);
    EXPECT_EQ(utf8, reinterpret_cast<const char*>(u8"EV\\表示.bmp"));
    EXPECT_EQ(platform::Utf8ToSjis(utf8), sjis);
}

TEST(ShiftJis, HalfWidthKatakanaAreSingleBytes) {
    std::string utf8;
    ASSERT_TRUE(platform::TrySjisToUtf8("\xB1", utf8));
    EXPECT_EQ(utf8, "\xEF\xBD\xB1"); // U+FF71
}

TEST(ShiftJis, BrokenBytesAreReplacedOrRefused) {
    std::string out;
    EXPECT_FALSE(platform::TrySjisToUtf8("ab\x81", out));
    // 81 is a lead byte with nothing after it, so it is the one byte replaced.
    EXPECT_EQ(platform::SjisToUtf8("ab\x81"), "ab?");
}

TEST(ShiftJis, TrailByteDetection) {
    const std::string name = "a\x95\\b\\c"; // 0x95 0x5C is one character
    EXPECT_FALSE(platform::IsSjisTrailByte(name, 0));
    EXPECT_FALSE(platform::IsSjisTrailByte(name, 1));
    EXPECT_TRUE(platform::IsSjisTrailByte(name, 2));
    // The bytes are a, 95, 5C, b, 5C, c: indexes 2 and 4 hold the same value, but only the first
    // follows a lead byte.
    EXPECT_FALSE(platform::IsSjisTrailByte(name, 4));
}

TEST(ShiftJis, FitNeverKeepsHalfACharacter) {
    const std::string text = "aア\\b"; // a, 83 41, 5C, 5C, b
    EXPECT_EQ(platform::SjisFit(text, 99), text);
    EXPECT_EQ(platform::SjisFit(text, 3), "aア");
    EXPECT_EQ(platform::SjisFit(text, 2), "a"); // 0x83 alone would swallow the next byte
    EXPECT_EQ(platform::SjisFit(text, 4), "aア\\");
    EXPECT_EQ(platform::SjisFit("ア", 1), "");
    EXPECT_EQ(platform::SjisFit(text, 0), "");
}

} // namespace

namespace {

TEST(ShiftJis, SameTextFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(platform::SjisSameText("Cursor.BAL", "CURSOR.bal"));
    // Folding byte by byte would turn the second 61 into 41 and make the two equal.
    EXPECT_FALSE(platform::SjisSameText("ア", "ヂ")); // 0x83 0x41 against 0x83 0x61
    EXPECT_FALSE(platform::SjisSameText("ab", "abc"));
    EXPECT_EQ(platform::SjisUpperCase("frame_ア.bmp"), "FRAME_ア.BMP");
    EXPECT_EQ(platform::SjisUpperCase("ヂ"), "ヂ"); // its 0x61 is no letter
}

} // namespace
