#include "shell/BonusDialogs.h"

#include "graphics/Arcload.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <algorithm>
#include <vector>

platform::DialogLayout BonusFormLayout(int clientWidth, int clientHeight, std::string_view messageCaption) {
    platform::DialogLayout form;
    form.Caption = "ボーナスアイテム";
    form.ClientWidth = clientWidth;
    form.ClientHeight = clientHeight;
    form.FontFace = "ＭＳ Ｐゴシック";
    form.FontHeight = -12;
    form.MessageCaption = messageCaption;
    return form;
}

platform::DialogControl BonusControl(platform::ControlKind kind, std::string name, int left, int top, int width,
                                     int height, std::string caption) {
    platform::DialogControl c;
    c.Kind = kind;
    c.Name = std::move(name);
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
    c.Caption = std::move(caption);
    return c;
}

platform::DialogControl BonusLabel(std::string name, int left, int top, std::string caption) {
    return BonusControl(platform::ControlKind::Label, std::move(name), left, top, 0, 0, std::move(caption));
}

platform::DialogControl BonusButton(std::string name, int left, int top, int width, std::string caption) {
    return BonusControl(platform::ControlKind::Button, std::move(name), left, top, width, 25, std::move(caption));
}

bool ExportArchiveRange(const std::string& archiveFile, std::uint32_t offset, std::uint32_t size,
                        const std::string& path) {
    const platform::FileHandle file = platform::FileOpenRead(archiveFile);
    if (file == platform::NoFileHandle) return false;
    const platform::FileCloser closer(file);
    // An index that claims more than the file holds is damaged: copying what
    // there is would hand the player a cut file as if it were whole.
    const std::int64_t length = platform::FileLength(file);
    if (length < 0 || std::int64_t{offset} + std::int64_t{size} > length) return false;
    if (platform::FileSeek(file, offset, platform::SeekFrom::Begin) != std::int64_t{offset}) return false;

    platform::AtomicFileWriter out(path);
    constexpr std::uint32_t Piece = 64 * 1024;
    std::vector<std::uint8_t> buffer(std::min(Piece, std::max<std::uint32_t>(size, 1)));
    for (std::uint32_t left = size; left > 0 && out.Ok();) {
        const std::uint32_t n = std::min(left, static_cast<std::uint32_t>(buffer.size()));
        if (!platform::FileReadExact(file, buffer.data(), n)) return false;
        out.Write({buffer.data(), n});
        left -= n;
    }
    return out.Commit();
}

void SaveBonusEntry(platform::ModalDialog& dialog, TArcLoad* archive, std::string_view entry,
                    const std::string& path, std::string_view savedText) {
    if (!archive || !archive->Locate(entry)) return;
    // The copy reads the archive file itself.
    archive->Close();
    dialog.ShowMessage(ExportArchiveRange(archive->FileName, archive->Offset, archive->Size, path) ? savedText
                                                                                                    : BonusSaveFailedText);
}
