#include <cstdio>

// The game shell is not part of the engine yet: say so plainly instead of
// opening a window that would do nothing.
int main(int argc, char** argv) {
    const char* folder = argc > 1 ? argv[1] : ".";
    std::fprintf(stderr,
                 "pelmira: the game cannot start yet: this build has the graphics layer, the "
                 "sound and movie services and the scenario player, but not the game shell "
                 "that opens the window and runs them (game folder: %s)\n",
                 folder);
    return 1;
}
