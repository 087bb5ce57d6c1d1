#pragma once

#include <string>

namespace platform {

// The folders the machine names for a program's files, as native (UTF-8)
// paths without a trailing slash. A variable that is unset, empty or not an
// absolute path is ignored, as the XDG base directory rules ask.

// $HOME, else the home folder of the user's account entry, else "/".
std::string HomeFolder();
// $XDG_CONFIG_HOME, else ~/.config.
std::string XdgConfigHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::string XdgDataHome();
// $XDG_RUNTIME_DIR, or "" when it is not set.
std::string XdgRuntimeDir();
// $TMPDIR, else "/tmp".
std::string TempFolder();
// The folder the running program's file lies in (from /proc/self/exe); ""
// when it cannot be read.
std::string ExecutableFolder();

} // namespace platform
