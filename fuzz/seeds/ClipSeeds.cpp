#include "fuzz/SeedWriters.h"
#include "tests/fixtures/ClipWriter.h"

// A clip of one frame, one of three with a zero wait, and one whose frames
// have their own palette entries and a transparent corner.
PELMIRA_FUZZ_SEEDS(Clip) {
    fuzzseeds::SeedList seeds;
    seeds.push_back({"one-frame.anm", fixtures::WriteClip(fixtures::SimpleClip(6, 4, {2}))});
    seeds.push_back({"three-frames.anm", fixtures::WriteClip(fixtures::SimpleClip(8, 6, {0, 2, 1}))});
    fixtures::Clip transparent = fixtures::SimpleClip(5, 3, {1, 1});
    transparent.Frames[1].Indices[0] = 255;
    seeds.push_back({"transparent.anm", fixtures::WriteClip(transparent)});
    return seeds;
}
