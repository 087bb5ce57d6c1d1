/*
 * Builds one bundle for each animation version from 0 to 4, with the same patterns, animations and
 * images every time, then one from an empty description.
 */
#include "fuzz/SeedWriters.h"
#include "tests/fixtures/BalWriter.h"

#include <string>

// Bundles in each section version the reader knows, whose animations use
// every op: images, patterns, waits, random waits, jumps, erasing, holding.
PELMIRA_FUZZ_SEEDS(Bundle) {
    fuzzseeds::SeedList seeds;
    for (const int version : {0, 1, 2, 3, 4}) {
        fixtures::BalBundle b;
        b.AnmVersion = version;
        // Only animation version 0 is paired with bank version 0; versions 1 to 4 all go with bank
        // version 1.
        b.BankVersion = version == 0 ? 0 : 1;
        b.Patterns = {{"p", {{0, 1, 2}, {1, -1, 0}}}, {"q", {{1, 0, 0}}}};
        // Between them, the three animations have steps that begin with each number from 0 to 7,
        // so no op is left out.
        b.Animations = {
            {"walk", {{1, 0, 2, {}}, {2, 0, 1, {}}, {6, 3, 0, {}}, {5, 0, 1, {}}, {3, 0, 0, {}}}},
            {"once", {{2, 1, 3, {}}, {7, 0, 0, {}}, {0, 0, 0, {}}}},
            {"hold", {{1, 1, 1, {}}, {4, 0, 0, {}}}},
        };
        b.Images.push_back({true, 0, 0, 0, fixtures::MakeBankImage8(3, 2, {0, 1, 2, 3, 4, 5}, {0x112233, 0x445566})});
        b.Images.push_back(
            {true, 1, 1, 0x30, fixtures::MakeBankImage8(2, 2, {0, 1, 1, 0}, {0xFF0000, 0x00FF00})});
        b.Images.push_back({false, 0, 0, 0, {}});
        b.Images.push_back(
            {true, -2, 3, 0, fixtures::MakeBankImage32(2, 2, {0x80FFFFFF, 0, 0xFF000000, 0x01010101})});
        seeds.push_back({"v" + std::to_string(version) + ".bal", fixtures::WriteBal(b)});
    }
    seeds.push_back({"empty.bal", fixtures::WriteBal({})});
    return seeds;
}
