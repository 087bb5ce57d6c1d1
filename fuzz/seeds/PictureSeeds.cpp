#include "fuzz/SeedWriters.h"
#include "tests/fixtures/PictureWriter.h"

#include <string>
#include <utility>

// BM and BC pictures of every bit count, in sizes whose rows need fill bytes
// and whose packed streams use every kind of TX04 token.
PELMIRA_FUZZ_SEEDS(Picture) {
    fuzzseeds::SeedList seeds;
    std::uint32_t seed = 1;
    for (const int bits : {8, 16, 24, 32}) {
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{9, 5}, std::pair{13, 7}}) {
            const fixtures::Picture p = fixtures::MakeTestPicture(w, h, bits, seed++);
            const std::string name = std::to_string(bits) + "-" + std::to_string(w) + "x" + std::to_string(h);
            seeds.push_back({name + ".bm", fixtures::WriteBM(p)});
            seeds.push_back({name + ".bc", fixtures::WriteBC(p)});
        }
        const fixtures::Picture p = fixtures::MakeTestPicture(6, 3, bits, seed++);
        seeds.push_back({std::to_string(bits) + "-literals.bc", fixtures::WriteBC(p, fixtures::TX04Mode::LiteralsOnly)});
    }
    return seeds;
}
