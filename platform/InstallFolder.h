#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The folder the game's installer recorded, read from the key file
// $XDG_CONFIG_HOME/Sorvanek/Install.ini (docs/install-folder.md): the value
// "ぽるかむ" of the section [Folder]. A native path, returned exactly as
// written (a trailing slash is kept, and none is added: the game appends
// file names to it directly). "" when the file, the section or the value is
// missing. The file is only read, never made.
std::string ReadInstallFolder();
// The same from a given key file.
std::string ReadInstallFolderFrom(const std::string& keyFilePath);
// The value out of a key file's bytes.
std::string ParseInstallFolder(std::span<const std::uint8_t> keyFile);
// Where ReadInstallFolder looks.
std::string InstallKeyFilePath();

} // namespace platform
