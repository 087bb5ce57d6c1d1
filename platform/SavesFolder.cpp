/*
 * Picks a writable folder for saves and redirects game names to it. ChooseSavesFolder tries the
 * game folder, then the data directory, and stores the result through SetSavesFolder;
 * ResolveSavesPath reads that same shared string for later lookups, so the choice has to come
 * first.
 */
#include "platform/SavesFolder.h"

#include "platform/Files.h"
#include "platform/NativeFiles.h"
#include "platform/ShiftJis.h"
#include "platform/XdgFolders.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

// A static inside the function is built on first use, so the order in which source files
// initialise does not matter.
std::string& ChosenFolder() {
    static std::string folder;
    return folder;
}

// Permission bits say nothing on a read-only mount, nor for an administrator;
// the only sure test is to write a file.
bool CanWriteIn(const std::string& folder) {
    // mkstemp replaces the X's in this string, so probe then holds the real name that unlink
    // needs.
    std::string probe = folder + "/.pelmira-write-test-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool UsableFolder(const std::string& folder) {
    if (!NativeDirectoryExists(folder) && !NativeMakeDirectories(folder)) return false;
    return CanWriteIn(folder);
}

} // namespace

SavesChoice ChooseSavesFolder(const std::string& gameFolder, const std::string& dataHome, std::FILE* log) {
    SavesChoice choice;
    // A folder "SAVES" copied from a disc is the game's "Saves".
    const std::string inGame = ResolveGamePathBelow(gameFolder.empty() ? "." : gameFolder, "Saves");
    if (UsableFolder(inGame)) {
        choice.Folder = inGame;
        choice.InGameFolder = true;
    } else {
        const std::string elsewhere = (dataHome.empty() ? XdgDataHome() : dataHome) + "/pelmira/Saves";
        // When this fails too, Folder stays empty, which is how the caller learns that there is no
        // place to save.
        if (UsableFolder(elsewhere)) choice.Folder = elsewhere;
        if (log) {
            if (!choice.Folder.empty())
                std::fprintf(log, "pelmira: the game folder cannot be written; saves go to %s\n",
                             choice.Folder.c_str());
            else
                std::fprintf(log, "pelmira: neither %s nor %s can be written; the game cannot save\n",
                             inGame.c_str(), elsewhere.c_str());
        }
    }
    SetSavesFolder(choice.Folder);
    return choice;
}

void SetSavesFolder(std::string nativeFolder) { ChosenFolder() = std::move(nativeFolder); }

const std::string& SavesFolder() { return ChosenFolder(); }

bool ResolveSavesPath(std::string_view name, std::string& path) {
    const std::string& folder = ChosenFolder();
    if (folder.empty()) return false;
    // Only a name relative to the game folder means the game's saves.
    std::size_t at = 0;
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return false;
    while (at < name.size() && name[at] != '\\' && name[at] != '/') ++at;
    // The whole first part must match: "saves\a.dat" leaves "a.dat" to look up, "SavesOld\a.dat"
    // is refused, and "Saves" alone stands for the folder itself.
    if (!SjisSameText(name.substr(0, at), "Saves")) return false;
    path = ResolveGamePathBelow(folder, at < name.size() ? name.substr(at + 1) : std::string_view{});
    return true;
}

} // namespace platform
