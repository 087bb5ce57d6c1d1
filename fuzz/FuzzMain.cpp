// The plain driver of a fuzz target: runs LLVMFuzzerTestOneInput over files.
// The fuzzer starts it once per input with that input's file; the test suite
// starts it over folders of regressions and seeds. A run over one input that
// takes longer than the time limit fails, since it is a hang in waiting.
//
//   <target> [--limit N] [--time-limit-ms M] file-or-folder...
//
// --limit takes at most N files of each folder that follows, spread evenly
// over its sorted list, so a large seed folder replays as a slice.

#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path, bool& ok) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ok = !f.bad() && f.is_open();
    return bytes;
}

std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder, std::size_t limit) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        // Dot files are the fuzzer's own bookkeeping, not inputs.
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    if (limit == 0 || files.size() <= limit) return files;
    std::vector<std::filesystem::path> slice;
    for (std::size_t i = 0; i < limit; ++i) slice.push_back(files[i * files.size() / limit]);
    return slice;
}

int Usage() {
    std::fprintf(stderr, "usage: fuzz target [--limit N] [--time-limit-ms M] file-or-folder...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t limit = 0;
    std::uint32_t timeLimit = 1000;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--limit" || arg == "--time-limit-ms") && i + 1 < argc) {
            const long value = std::strtol(argv[++i], nullptr, 10);
            if (value < 0) return Usage();
            if (arg == "--limit") limit = static_cast<std::size_t>(value);
            else timeLimit = static_cast<std::uint32_t>(value);
            continue;
        }
        if (arg.starts_with("--")) return Usage();
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            for (auto& f : FilesOf(arg, limit)) inputs.push_back(std::move(f));
        } else {
            inputs.emplace_back(arg);
        }
    }
    if (inputs.empty()) return Usage();

    platform::SystemClock clock;
    std::uint32_t slowest = 0;
    std::string slowestName;
    for (const auto& path : inputs) {
        bool ok = false;
        const std::vector<std::uint8_t> bytes = ReadWhole(path, ok);
        if (!ok) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        const std::uint32_t start = clock.Milliseconds();
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        const std::uint32_t took = clock.Milliseconds() - start;
        if (took > timeLimit) {
            std::fprintf(stderr, "%s took %u ms, more than %u ms\n", path.c_str(), took, timeLimit);
            return 1;
        }
        if (took >= slowest) {
            slowest = took;
            slowestName = path.string();
        }
    }
    if (inputs.size() > 1)
        std::printf("%zu inputs, the slowest %u ms (%s)\n", inputs.size(), slowest, slowestName.c_str());
    return 0;
}
