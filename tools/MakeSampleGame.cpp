#include "tests/fixtures/SampleGame.h"

#include <cstdio>
#include <string>

// Builds the sample game folder from the same writers the tests use, so the
// game can be run without the original data.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample-game FOLDER\n");
        return 2;
    }
    std::string error;
    if (!fixtures::WriteSampleGame(argv[1], error)) {
        std::fprintf(stderr, "make-sample-game: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample game folder: %s\n", argv[1]);
    return 0;
}
