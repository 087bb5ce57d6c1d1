#include "fuzz/SeedWriters.h"
#include "tests/fixtures/SlotHeaderWriter.h"

// A slot with three preview lines and a thumbnail, one with a damaged walk,
// an unterminated title, and short files.
PELMIRA_FUZZ_SEEDS(SlotHeader) {
    fuzzseeds::SeedList seeds;
    fixtures::SlotHeaderFile plain;
    plain.Title = "第一章　出会い";
    plain.Count = 3;
    plain.Lines = {"「おはよう」", "second line", "三行目"};
    plain.Pixel = fixtures::GradientPixel;
    seeds.push_back({"plain.sav", fixtures::WriteSlotHeader(plain)});

    fixtures::SlotHeaderFile damaged;
    damaged.Count = 127;
    damaged.RawRecords = {5, 9, 'a', 'b', 0, 0xFD, 9, 'c', 0, 127, 9, 'd'};
    damaged.Size = 392;
    seeds.push_back({"damaged-walk.sav", fixtures::WriteSlotHeader(damaged)});

    fixtures::SlotHeaderFile unended;
    unended.Title = std::string(63, 'T') + "\x88";
    unended.Count = -1;
    unended.Size = 392 + 480;
    seeds.push_back({"unended-title.sav", fixtures::WriteSlotHeader(unended)});

    fixtures::SlotHeaderFile cut;
    cut.Size = 40;
    seeds.push_back({"cut.sav", fixtures::WriteSlotHeader(cut)});
    return seeds;
}
