#include "fuzz/SeedWriters.h"
#include "tests/fixtures/SystemDataWriter.h"

// The file of a first start, one with settings and a font face, one of
// noise under the magic, and short ones.
PELMIRA_FUZZ_SEEDS(SystemData) {
    fuzzseeds::SeedList seeds;
    seeds.push_back({"first-start.dat", fixtures::SystemDataWriter().Bytes()});
    seeds.push_back({"settings.dat", fixtures::SystemDataWriter()
                                         .U16(0x050, 55)
                                         .U16(0x052, 0x0144)
                                         .U8(0x04E, 1)
                                         .U8(0x04F, 5)
                                         .Text(0x00E, "ＭＳ 明朝")
                                         .Bytes()});
    seeds.push_back({"noise.dat", fixtures::SystemDataWriter().Noise(3).Text(0, "PLM1").Bytes()});
    seeds.push_back({"short.dat", fixtures::SystemDataWriter().U16(0x050, 33).Truncate(0x60).Bytes()});
    seeds.push_back({"slot-magic.dat", fixtures::SystemDataWriter().Text(0, "PLM0").Truncate(16).Bytes()});
    return seeds;
}
