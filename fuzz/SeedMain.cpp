// Writes the seeds of every fuzz target into <folder>/<Target>/, replacing
// what an earlier run left there.

#include "fuzz/SeedWriters.h"
#include "tests/fixtures/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace fuzzseeds {

std::vector<SeedSource>& Sources() {
    static std::vector<SeedSource> sources;
    return sources;
}

} // namespace fuzzseeds

namespace {

// Seeds stay small: the fuzzer's speed falls with the length of its inputs,
// and a few KB show every part of these formats. The exceptions are the
// files of a fixed size: the system data file (9,728 bytes) and the save
// slots (115,116 bytes and 132 more for each open call).
constexpr std::size_t MaxSeedBytes = 120 * 1024;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds folder\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::set<std::string> seen;
    for (const fuzzseeds::SeedSource& source : fuzzseeds::Sources()) {
        if (!seen.insert(source.Target).second) {
            std::fprintf(stderr, "two seed lists for %s\n", source.Target);
            return 1;
        }
        const std::filesystem::path folder = root / source.Target;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : source.Write()) {
            if (bytes.size() > MaxSeedBytes) {
                std::fprintf(stderr, "seed %s/%s has %zu bytes, more than %zu\n", source.Target, name.c_str(),
                             bytes.size(), MaxSeedBytes);
                return 1;
            }
            if (!fixtures::WriteFile((folder / name).string(), bytes)) {
                std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
