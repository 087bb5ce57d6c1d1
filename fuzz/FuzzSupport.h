#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What every fuzz target shares: the readers take files, not bytes, so each
// input is written to a file first; and a reader must give back every handle
// it opened, whatever the input.
class TDIBBox;
class TDIBUnit;
class TScnPlay;

namespace fuzzsupport {

// Writes the input to this process's input file and returns its path: in
// the folder PELMIRA_FUZZ_WORK names (scripts/fuzz.sh puts it on a memory
// file system, since a disk file makes fuzzing several times slower), or in
// a temporary folder of the process's own. The file is rewritten for every
// input.
std::string WriteInput(std::span<const std::uint8_t> data);

// The path of another file of this process beside the input file: the
// archives a target writes once and the files the reader itself writes.
std::string SidePath(std::string_view name);

// Notes the open handles when made and aborts, so that the fuzzer records a
// crash, when a run leaves one more or fewer behind.
class HandleCheck {
public:
    HandleCheck();
    ~HandleCheck();
    HandleCheck(const HandleCheck&) = delete;
    HandleCheck& operator=(const HandleCheck&) = delete;

private:
    int Before;
};

// A compositor whose back buffer is made anew at this size for each input;
// the compositor itself lives as long as the process, since making one (its
// blend table) would cost more than many a run.
TDIBBox& Screen(std::int32_t width, std::int32_t height);

// A unit that holds a picture holds all of its rows; none, or one without
// pixels, passes.
void RequireWholeUnit(const TDIBUnit* unit);

// Aborts with the message when the condition fails: a broken promise of a
// reader counts as a crash, as an overrun does.
void Require(bool condition, const char* what);

// A script archive made from a scenario target's input, written as the
// input file: the input is the script "start", its second half the script
// "sub", and the whole input each name table. Returns its path.
std::string WriteScenarioInput(const std::uint8_t* data, std::size_t size);

// After a scenario run: the player's lookups on whatever state the input
// left (the next opcode, the next window, variables by name, one named by
// the input itself), then the stop.
void FinishScenarioRun(TScnPlay& player, const std::uint8_t* data, std::size_t size);

} // namespace fuzzsupport
