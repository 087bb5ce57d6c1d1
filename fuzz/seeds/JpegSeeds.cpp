#include "fuzz/SeedWriters.h"
#include "tests/fixtures/JpegWriter.h"

// JFIF files of sizes that are and are not whole blocks, at two qualities.
PELMIRA_FUZZ_SEEDS(Jpeg) {
    fuzzseeds::SeedList seeds;
    seeds.push_back({"8x8.jpg", fixtures::MakeTestJpeg(8, 8)});
    seeds.push_back({"17x5.jpg", fixtures::MakeTestJpeg(17, 5)});
    seeds.push_back({"1x1.jpg", fixtures::MakeTestJpeg(1, 1)});
    std::vector<std::uint8_t> rgb(24 * 16 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
    seeds.push_back({"24x16-q40.jpg", fixtures::WriteJpeg(24, 16, rgb, 40)});
    return seeds;
}
