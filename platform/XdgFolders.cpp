/*
 * Works out folders from environment variables, the account entry and /proc, afresh at each call.
 * Variables pass through AbsoluteVariable, whose empty answer makes the callers that have a
 * fallback use it.
 */
#include "platform/XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    // "/home/a//" becomes "/home/a", while "/" alone stays, so callers can append "/name".
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

} // namespace

std::string HomeFolder() {
    std::string home = AbsoluteVariable("HOME");
    if (!home.empty()) return home;
    // Services started without a login environment have no $HOME.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it knows no limit; 16384 bytes serve then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with found still null means that the user has no account entry.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

namespace {

std::string BelowHome(const char* variable, const char* fallback) {
    std::string path = AbsoluteVariable(variable);
    if (!path.empty()) return path;
    std::string home = HomeFolder();
    // Otherwise the fallback would give "//.config" instead of "/.config".
    if (home == "/") home.clear();
    return home + fallback;
}

} // namespace

std::string XdgConfigHome() { return BelowHome("XDG_CONFIG_HOME", "/.config"); }

std::string XdgDataHome() { return BelowHome("XDG_DATA_HOME", "/.local/share"); }

std::string XdgRuntimeDir() { return AbsoluteVariable("XDG_RUNTIME_DIR"); }

std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no closing zero and cuts silently, so a completely filled buffer may hold a
    // shortened path and is refused.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TempFolder() {
    std::string path = AbsoluteVariable("TMPDIR");
    return path.empty() ? "/tmp" : path;
}

} // namespace platform
