#include "fuzz/SeedWriters.h"
#include "tests/fixtures/ScenarioSeeds.h"

// Scripts that reach the jumps, calls, block skips, waits and variables, and
// a name table.
PELMIRA_FUZZ_SEEDS(Scenario) { return fixtures::ScenarioFuzzSeeds(); }
