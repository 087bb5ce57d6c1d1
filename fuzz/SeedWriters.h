#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The seeds of a fuzz target are valid files made by the fixture writers, so
// they follow the formats as the writers do. A file seeds/<Name>Seeds.cpp
// gives the seeds of target <Name>:
//
//     PELMIRA_FUZZ_SEEDS(Picture) {
//         fuzzseeds::SeedList seeds;
//         seeds.push_back({"bm24", fixtures::WriteBM(...)});
//         return seeds;
//     }
//
// The seed program writes each list into a folder named after its target.
namespace fuzzseeds {

// A file name (without folder) and its bytes.
using SeedList = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
using SeedFunction = SeedList (*)();

struct SeedSource {
    const char* Target;
    SeedFunction Write;
};

std::vector<SeedSource>& Sources();

struct Registration {
    Registration(const char* target, SeedFunction write) { Sources().push_back({target, write}); }
};

} // namespace fuzzseeds

#define PELMIRA_FUZZ_SEEDS(Name)                                                                  \
    static fuzzseeds::SeedList Name##Seeds();                                                     \
    static const fuzzseeds::Registration Name##SeedRegistration(#Name, &Name##Seeds);             \
    static fuzzseeds::SeedList Name##Seeds()
