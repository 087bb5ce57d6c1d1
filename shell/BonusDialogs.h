#pragma once

#include "platform/Dialogs.h"

#include <cstdint>
#include <string>
#include <string_view>

class TArcLoad;

// What the two bonus dialogs share: the settings of their forms and the export that hands the player an archive entry as a file of
// their own.

// A form of the client size with the common settings: its caption, its font,
// and the caption of its message boxes (the game's title).
platform::DialogLayout BonusFormLayout(int clientWidth, int clientHeight, std::string_view messageCaption);
// A control at its place (0 x 0: sized by its text); a label; a button of
// the forms' height.
platform::DialogControl BonusControl(platform::ControlKind kind, std::string name, int left, int top, int width,
                                     int height, std::string caption = {});
platform::DialogControl BonusLabel(std::string name, int left, int top, std::string caption);
platform::DialogControl BonusButton(std::string name, int left, int top, int width, std::string caption);

// Copies size bytes at offset of the archive file (a game name) into the file
// at path (native), byte for byte. The entry must lie inside the archive; the
// bytes are streamed into a temporary file beside the target, which replaces
// it only when every byte was read and written and the file was flushed. A
// short read, a failed write or a full disk leave the target as it was.
bool ExportArchiveRange(const std::string& archiveFile, std::uint32_t offset, std::uint32_t size,
                        const std::string& path);

// Locates the entry (the archive reports a missing one itself: nothing more is
// done), copies it to the path and says in the dialog whether that worked:
// savedText, or the failure message.
void SaveBonusEntry(platform::ModalDialog& dialog, TArcLoad* archive, std::string_view entry,
                    const std::string& path, std::string_view savedText);

// Shown when an export did not reach the file.
inline constexpr std::string_view BonusSaveFailedText = "ファイルを保存できませんでした。";
