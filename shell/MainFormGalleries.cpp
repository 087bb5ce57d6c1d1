// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::OpenCgGallery() {}
void TMainForm::OpenMusicRoom() {}
void TMainForm::OpenReplayGallery() {}
void TMainForm::OpenMoviePage() {}
void TMainForm::ShowCgPage() {}
void TMainForm::ShowReplayPage() {}
void TMainForm::ReplayLocks(TMenuMan*) {}
void TMainForm::GalleryFrameSelect(TMenuMan*, int) {}
void TMainForm::GalleryPageSelect(TMenuMan*, int) {}
bool TMainForm::GalleryMouseDown(platform::MouseButton, std::uint8_t, int, int) { return false; }
bool TMainForm::GalleryMouseMove(std::uint8_t, int, int) { return false; }
void TMainForm::CgViewerNext() {}
void TMainForm::ReplayEnded(std::int32_t) {}
void TMainForm::GalleryToTitle() {}
