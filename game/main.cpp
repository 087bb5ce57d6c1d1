// The program's entry: one instance per user, the real services, the main
// window and its loop.
#include "platform/AppLoop.h"
#include "platform/Clock.h"
#include "platform/CloseSignals.h"
#include "platform/FfmpegMovie.h"
#include "platform/FreeTypeGlyphs.h"
#include "platform/GtkDialogs.h"
#include "platform/InstallFolder.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Random.h"
#include "platform/SavesFolder.h"
#include "platform/SdlAppLoop.h"
#include "platform/SdlSound.h"
#include "platform/SingleInstance.h"
#include "platform/XdgFolders.h"
#include "shell/BonusVoiceForm.h"
#include "shell/BonusWallForm.h"
#include "shell/MainForm.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

namespace {

int RunGame(int argc, char** argv) {
    platform::SystemClock clock;
    platform::Random random(static_cast<std::uint32_t>(std::time(nullptr)));
    platform::SdlMainWindow window;
    platform::SdlAppLoop loop(window, clock);
    // No parent until the window is shown: the boxes of the start-up stand alone.
    platform::SdlMessageBoxes messages;
    messages.SetTitle(std::string(TMainForm::ApplicationTitle));
    platform::SdlSound sound;
    platform::FfmpegMovie movie(window, sound);
    platform::FreeTypeRasteriser glyphs;
    // The bonus dialogs start GTK only when one is first opened.
    platform::GtkDialogService dialogs(&window, &glyphs);
    TBonusVoiceForm bonusVoice(dialogs, sound, messages);
    TBonusWallForm bonusWall(dialogs, messages);

    ShellMachine machine;
    machine.ExecutableFolder = platform::ExecutableFolder();
    if (!machine.ExecutableFolder.empty() && machine.ExecutableFolder.back() != '/')
        machine.ExecutableFolder.push_back('/');
    for (int i = 1; i < argc; ++i) machine.Arguments.emplace_back(argv[i]);
    machine.InstallFolder = platform::ReadInstallFolder();

    TMainForm form(ShellServices{clock, random, window, loop, messages, sound, movie, glyphs, &bonusVoice, &bonusWall,
                                 std::move(machine)});
    try {
        if (form.Constructed()) {
            // The saves go where they can be written, decided before the
            // system data file is read.
            platform::ChooseSavesFolder(form.GameFolder);
            if (form.FormCreate()) {
                form.FormShow();
                messages.SetParent(&window);
            }
        }
        loop.Run(form);
    } catch (const std::exception& error) {
        messages.SetParent(nullptr);
        messages.ShowMessage(error.what());
    }
    form.FormDestroy();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    platform::SingleInstance lock;
    switch (lock.Acquire()) {
    case platform::SingleInstance::Result::Taken:
        break;
    case platform::SingleInstance::Result::HeldByAnother:
        // The game already runs: this start ends without a word.
        return 1;
    case platform::SingleInstance::Result::Failed:
        std::fprintf(stderr, "pelmira: cannot take the single-instance lock: %s\n", lock.Reason().c_str());
        return 2;
    }
    platform::InstallCloseSignals();
    return RunGame(argc, argv);
}
