#include "fuzz/FuzzSupport.h"

#include "graphics/DibBox.h"
#include "platform/Files.h"
#include "scenario/ScnPlay.h"
#include "scenario/ScnRecord.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace fuzzsupport {

namespace {

// The fuzzing script hands each fuzzer a folder of its own on a memory file
// system and removes it afterwards (a child killed for a crash or a hang
// cannot clean up). Without it (the replay in the test suite) the process
// makes a folder of its own under the temporary directory.
const std::string& WorkFolder() {
    static std::unique_ptr<fixtures::TempDir> own;
    static const std::string path = [] {
        const char* given = std::getenv("PELMIRA_FUZZ_WORK");
        if (given && *given) return std::string(given);
        own = std::make_unique<fixtures::TempDir>();
        return own->Path();
    }();
    return path;
}

const std::string& InputPath() {
    static const std::string path = WorkFolder() + "/reader-input";
    return path;
}

} // namespace

std::string WriteInput(std::span<const std::uint8_t> data) {
    const std::string& path = InputPath();
    Require(fixtures::WriteFile(path, std::vector<std::uint8_t>(data.begin(), data.end())),
            "cannot write the input file");
    return path;
}

std::string SidePath(std::string_view name) { return WorkFolder() + "/" + std::string(name); }

HandleCheck::HandleCheck() : Before(platform::OpenFileHandleCount()) {}

HandleCheck::~HandleCheck() {
    Require(platform::OpenFileHandleCount() == Before, "a file handle was left open");
}

TDIBBox& Screen(std::int32_t width, std::int32_t height) {
    static TDIBBox box;
    box.Create(width, height);
    return box;
}

void RequireWholeUnit(const TDIBUnit* unit) {
    if (!unit || !unit->Pixels) return;
    Require(unit->Width >= 0 && unit->Height >= 0 && unit->Stride >= 0, "a negative picture size");
    Require(unit->PixelBytes >= static_cast<std::size_t>(unit->Stride) * static_cast<std::size_t>(unit->Height),
            "a picture smaller than its rows");
}

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

std::string WriteScenarioInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    fixtures::ArcgWriter archive;
    archive.Add("", "start", bytes);
    archive.Add("", "sub", std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(size / 2), bytes.end()));
    archive.Add("", "RegTbl", bytes);
    archive.Add("", "FlgTbl", bytes);
    return WriteInput(archive.Build());
}

void FinishScenarioRun(TScnPlay& player, const std::uint8_t* data, std::size_t size) {
    player.PeekOpcode();
    player.NextWindowIndex();
    for (const char* name : {"SYS.STAGE", "SYS.SEL2", ""}) player.FindVariable(name);
    if (size > 3) {
        if (std::int16_t* reg = player.FindVariable(scnrecord::BoundedText(data + 3, size - 3))) *reg += 1;
    }
    player.Stop();
}

} // namespace fuzzsupport
