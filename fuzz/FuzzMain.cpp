// The plain driver of a fuzz target: runs LLVMFuzzerTestOneInput over files.
// The fuzzer starts it once per input with that input's file; the test suite
// starts it over folders of regressions and seeds. A run over one input that
// takes longer than the time limit fails, since it is a hang in waiting.
//
//   <target> [--limit N] [--time-limit-ms M] file-or-folder...
//
// --limit takes at most N files of each folder that follows, spread evenly
// over its sorted list, so a large seed folder replays as a slice.
//
// Under AFL++ the driver is its own fork server and runs many inputs in each
// child (persistent mode): the fuzzer's classic GCC mode has no persistent
// mode of its own, and on this kind of machine a fork per input caps a
// target at a few hundred inputs a second. The classic instrumentation looks
// for the coverage map in one shared pointer before it starts a fork server
// of its own; the driver fills it before any instrumented code runs, from
// code in a section of its own that the instrumentation leaves alone.

#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <cstring>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#if PELMIRA_FUZZ_AFL
// The instrumentation's shared pointer to the coverage map.
extern "C" unsigned char* __afl_global_area_ptr;
#endif

#define PELMIRA_UNINSTRUMENTED \
    __attribute__((section("pelmira_fuzz_server"), noinline, used, no_sanitize("address", "undefined")))

namespace {

// Inputs one child runs before a fresh one is forked: enough to amortise the
// fork, few enough that whatever a reader leaks stays small.
constexpr int RunsPerChild = 5000;

#if PELMIRA_FUZZ_AFL
// Tells afl-fuzz that the driver stops itself after each input.
__attribute__((used)) const char PersistentSignature[] = "##SIG_AFL_PERSISTENT##";

constexpr int ControlFd = 198;
constexpr std::uint32_t OptionsEnabled = 0x80000001;
constexpr std::uint32_t OptionMapSize = 0x40000000;
// The classic instrumentation's map: its locations are numbers below this.
constexpr std::uint32_t ClassicMapSize = 65536;
constexpr int StatusFd = 199;

// Runs before every initialiser, instrumented or not, when the C library's
// own environment is not yet there: the one handed in is searched.
PELMIRA_UNINSTRUMENTED void AttachFuzzerMap(int, char**, char** environment) {
    static const char key[] = "__AFL_SHM_ID=";
    for (char** e = environment; e && *e; ++e) {
        if (std::strncmp(*e, key, sizeof key - 1) != 0) continue;
        void* map = ::shmat(static_cast<int>(std::strtol(*e + sizeof key - 1, nullptr, 10)), nullptr, 0);
        if (map != reinterpret_cast<void*>(-1)) __afl_global_area_ptr = static_cast<unsigned char*>(map);
        return;
    }
}

__attribute__((section(".preinit_array"), used)) void (*const AttachAtStart)(int, char**, char**) = AttachFuzzerMap;

// The fork server: returns true in a child that is to run inputs, false when
// no fuzzer started the driver. A child stops itself after each input and
// is continued for the next; one that ended, crashed or was killed for a
// hang is replaced by a new fork.
PELMIRA_UNINSTRUMENTED bool ServeFuzzer() {
    if (__afl_global_area_ptr == nullptr) return false;
    // The extended greeting with the map size: told nothing, afl-fuzz
    // clears and scans a map of several MB after every input.
    const std::uint32_t hello = OptionsEnabled | OptionMapSize | ((ClassicMapSize - 1) << 1);
    if (::write(StatusFd, &hello, 4) != 4) return false;
    pid_t child = -1;
    bool stopped = false;
    for (;;) {
        std::int32_t killed = 0;
        if (::read(ControlFd, &killed, 4) != 4) ::_exit(1);
        int status = 0;
        if (stopped && killed) {
            ::waitpid(child, &status, 0);
            stopped = false;
        }
        if (stopped) {
            ::kill(child, SIGCONT);
            stopped = false;
        } else {
            child = ::fork();
            if (child < 0) ::_exit(1);
            if (child == 0) {
                ::close(ControlFd);
                ::close(StatusFd);
                return true;
            }
        }
        const std::int32_t pid = child;
        if (::write(StatusFd, &pid, 4) != 4) ::_exit(1);
        if (::waitpid(child, &status, WUNTRACED) < 0) ::_exit(1);
        stopped = WIFSTOPPED(status);
        if (::write(StatusFd, &status, 4) != 4) ::_exit(1);
    }
}
#else
bool ServeFuzzer() { return false; }
#endif

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path, bool& ok) {
    std::vector<std::uint8_t> bytes;
    ok = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    std::uint8_t chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    ok = !std::ferror(f);
    std::fclose(f);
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
    if (ServeFuzzer()) {
        // The fuzzer rewrites the one input file before each continue.
        if (argc != 2) return Usage();
        for (int run = 0; run < RunsPerChild; ++run) {
            if (run > 0) std::raise(SIGSTOP);
            bool ok = false;
            const std::vector<std::uint8_t> bytes = ReadWhole(argv[1], ok);
            if (!ok) return 1;
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
        return 0;
    }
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
