#include "fuzz/SeedWriters.h"
#include "tests/fixtures/SlotFileWriter.h"

// A plain slot, one inside two calls, one waiting on a page with a choice,
// and one with a script menu open.
PELMIRA_FUZZ_SEEDS(SaveImage) { return fixtures::SaveImageFuzzSeeds(); }
