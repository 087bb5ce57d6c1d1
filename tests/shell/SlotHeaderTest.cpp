#include "shell/SlotHeader.h"

#include "scenario/SavFile.h"
#include "tests/fixtures/SlotHeaderWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fixtures::SlotHeaderFile;

TSlotHeader Parse(const std::vector<std::uint8_t>& bytes) {
    std::array<std::uint8_t, TSlotHeader::HeaderSize> header{};
    return ParseSlotHeader(bytes, header);
}

TEST(SlotHeader, ReadsTitlePreviewAndThumbnail) {
    SlotHeaderFile file;
    file.Title = "第一章";
    file.Count = 2;
    file.Lines = {"こんにちは", "second"};
    file.Pixel = fixtures::GradientPixel;
    const auto bytes = fixtures::WriteSlotHeader(file);
    const TSlotHeader slot = Parse(bytes);
    EXPECT_TRUE(slot.Saved);
    EXPECT_EQ(slot.Title, "第一章");
    EXPECT_EQ(slot.Preview, (std::vector<std::string>{"こんにちは", "second"}));
    ASSERT_EQ(slot.Thumbnail.size(), savfile::ThumbSize);
    EXPECT_TRUE(std::equal(slot.Thumbnail.begin(), slot.Thumbnail.end(), bytes.begin() + 392));
}

TEST(SlotHeader, PreviewCountsAreBoundedByThreeAndByZero) {
    struct Case {
        std::int8_t Count;
        std::size_t Lines;
    };
    for (const Case c : {Case{5, 3}, Case{3, 3}, Case{1, 1}, Case{0, 0}, Case{-1, 0}, Case{127, 3}, Case{-128, 0}}) {
        SlotHeaderFile file;
        file.Count = c.Count;
        file.Lines = {"a", "b", "c", "d", "e"};
        EXPECT_EQ(Parse(fixtures::WriteSlotHeader(file)).Preview.size(), c.Lines) << int{c.Count};
    }
}

// Damaged headers: each text ends at its field's end and the walk never
// leaves the header, whatever the bytes say.
TEST(SlotHeader, DamagedHeadersStayInsideTheirFields) {
    {
        SlotHeaderFile file;
        file.Title = std::string(64, 'T');  // no zero in the field
        file.Count = 1;
        file.Lines = {"line"};
        const TSlotHeader slot = Parse(fixtures::WriteSlotHeader(file));
        EXPECT_EQ(slot.Title, std::string(64, 'T'));
        EXPECT_EQ(slot.Preview, std::vector<std::string>{"line"});
    }
    {
        // 63 bytes and a lead byte whose second byte would be the count.
        SlotHeaderFile file;
        file.Title = std::string(63, 'T') + "\x88";
        EXPECT_EQ(Parse(fixtures::WriteSlotHeader(file)).Title, std::string(63, 'T'));
    }
    {
        // A size byte of -3 after one good record: the walk must not step back.
        SlotHeaderFile file;
        file.Count = 3;
        file.RawRecords = {5, 9, 'a', 'b', 0, static_cast<std::uint8_t>(-3), 9, 'x', 0};
        EXPECT_EQ(Parse(fixtures::WriteSlotHeader(file)).Preview, std::vector<std::string>{"ab"});
    }
    {
        // A record of 0 size ends the walk at once.
        SlotHeaderFile file;
        file.Count = 2;
        file.RawRecords = {0, 9, 'a', 0};
        EXPECT_TRUE(Parse(fixtures::WriteSlotHeader(file)).Preview.empty());
    }
    {
        // The third record claims 127 bytes from 273: past byte 392.
        SlotHeaderFile file;
        file.Count = 3;
        std::vector<std::uint8_t> raw(392 - 73, 'x');
        for (const std::size_t at : {0u, 100u}) {
            raw[at] = 100;
            raw[at + 1] = 9;
            raw[at + 99] = 0;
        }
        raw[200] = 127;
        file.RawRecords = raw;
        const TSlotHeader slot = Parse(fixtures::WriteSlotHeader(file));
        EXPECT_EQ(slot.Preview, (std::vector<std::string>{std::string(97, 'x'), std::string(97, 'x')}));
    }
    {
        // Texts without their zero end at their record's end; the last
        // record ends exactly at byte 392.
        SlotHeaderFile file;
        file.Count = 3;
        std::vector<std::uint8_t> raw(392 - 73, 'z');
        raw[0] = 119;
        raw[119] = 100;
        raw[219] = 100;
        file.RawRecords = raw;
        const TSlotHeader slot = Parse(fixtures::WriteSlotHeader(file));
        ASSERT_EQ(slot.Preview.size(), 3u);
        EXPECT_EQ(slot.Preview[0].size(), 117u);
        EXPECT_EQ(slot.Preview[2], std::string(98, 'z'));
    }
}

TEST(SlotHeader, ShortFilesGiveWhatTheyHoldAndBlackForTheRest) {
    SlotHeaderFile file;
    file.Title = "cut";
    file.Pixel = fixtures::GradientPixel;
    file.Size = 392 + 1000;
    const auto bytes = fixtures::WriteSlotHeader(file);
    const TSlotHeader slot = Parse(bytes);
    EXPECT_TRUE(slot.Saved);
    EXPECT_EQ(slot.Title, "cut");
    ASSERT_EQ(slot.Thumbnail.size(), savfile::ThumbSize);
    EXPECT_TRUE(std::equal(bytes.begin() + 392, bytes.end(), slot.Thumbnail.begin()));
    EXPECT_TRUE(std::all_of(slot.Thumbnail.begin() + 1000, slot.Thumbnail.end(), [](std::uint8_t b) { return b == 0; }));

    // Cut inside the title: the text read so far, no thumbnail at all.
    file.Title = "abcdefgh";
    file.Size = 12;
    const TSlotHeader cut = Parse(fixtures::WriteSlotHeader(file));
    EXPECT_TRUE(cut.Saved);
    EXPECT_EQ(cut.Title, "abcd");
    EXPECT_TRUE(std::all_of(cut.Thumbnail.begin(), cut.Thumbnail.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(SlotHeader, AnotherMagicIsNotSaved) {
    for (const std::string magic : {"PLM1", "plm0", "PLM"}) {
        SlotHeaderFile file;
        file.Magic = magic;
        if (magic.size() < 4) file.Size = 3;
        EXPECT_FALSE(Parse(fixtures::WriteSlotHeader(file)).Saved) << magic;
    }
    EXPECT_FALSE(Parse({}).Saved);
}

TEST(SlotHeader, DatesAreShownToTheMinute) {
    // 2026-12-19 09:05:58 packed: date high word, time low word.
    const std::int32_t packed =
        static_cast<std::int32_t>(((2026u - 1980) << 25) | (12u << 21) | (19u << 16) | (9u << 11) | (5u << 5) | 29u);
    EXPECT_EQ(FormatSlotDate(packed), "2026/12/19 09:05");
    EXPECT_EQ(FormatSlotDate(0), "1980/00/00 00:00");
}

} // namespace
