#include "fuzz/SeedWriters.h"
#include "tests/fixtures/MusicBankWriter.h"
#include "tests/fixtures/WaveWriter.h"

// Banks of the sample's shape (tracks 1 and 20 looping over their second
// half, empty entries between) with short tones, since only the table is
// read; a bank of one track without a loop; and one of the last track number
// the table can hold apart.
PELMIRA_FUZZ_SEEDS(MusicBank) {
    fuzzseeds::SeedList seeds;
    fixtures::MusicBankWriter sample;
    sample.Add(1, fixtures::ToneWav(22050, 1, 64, 220, 2000), 32, 64);
    sample.Add(20, fixtures::ToneWav(22050, 1, 64, 330, 2000), 32, 64);
    seeds.push_back({"sample.bank", sample.Build()});
    fixtures::MusicBankWriter one;
    one.Add(1, fixtures::ToneWav(11025, 2, 16, 440));
    seeds.push_back({"one.bank", one.Build()});
    fixtures::MusicBankWriter gap;
    gap.Add(3, {'R', 'I', 'F', 'F'}, 0, 4);
    gap.Add(7, {}, 0, 0);
    seeds.push_back({"gap.bank", gap.Build()});
    return seeds;
}
