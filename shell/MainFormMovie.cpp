// The opening movie, played through the movie service. The message-window
// menu is switched off while it plays, since the movie covers the screen.
#include "shell/MainForm.h"

#include "graphics/MenuMan.h"
#include "platform/Movie.h"

bool TMainForm::PlayMovie(const std::string& path) {
    Services.Movie.Play(path);
    if (WinMenu) WinMenu->SetActive(false);
    // A movie that did not start is seen as ended at the next poll, so the
    // caller goes on the same way whether it started or not.
    return true;
}

bool TMainForm::IsMoviePlaying() { return Services.Movie.IsPlaying(); }

void TMainForm::StopMovie() {
    Services.Movie.Stop();
    if (WinMenu) WinMenu->SetActive(true);
}
