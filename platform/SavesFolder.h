#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// The game keeps its system data file and its slots in "Saves" below the
// game folder. A game installed where its user cannot write (a system-wide
// folder) would lose every save, so the folder is chosen once at start:
// "Saves" in the game folder when that can be written (made when missing),
// else <XDG data directory>/pelmira/Saves. Every game name that begins with
// "Saves\" is then found below the chosen folder (ResolveGamePath), so that
// existence tests, reads, writes, folder creation and file dates agree.

struct SavesChoice {
    // The native path of the folder; "" when neither place could be had.
    std::string Folder;
    bool InGameFolder = false;
};

// Decides, makes the folder, and uses it from now on (SetSavesFolder). A
// choice outside the game folder, or no choice, is said once on the log.
// gameFolder and dataHome are native paths; dataHome "" means XdgDataHome().
SavesChoice ChooseSavesFolder(const std::string& gameFolder, const std::string& dataHome = {},
                              std::FILE* log = stderr);

// The folder that "Saves\" names stand for; "" (the default) leaves them to
// the ordinary rules, relative to the current directory.
void SetSavesFolder(std::string nativeFolder);
const std::string& SavesFolder();

// For the game-path rules: true when name begins with the part "Saves" (in
// any case) and a saves folder is set; path is then the machine path below it.
bool ResolveSavesPath(std::string_view name, std::string& path);

} // namespace platform
