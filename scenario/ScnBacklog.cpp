#include "scenario/ScnPlay.h"

// The backlog; only its emptying exists yet.

void TScnPlay::AddBacklogLine(std::string_view) {}

void TScnPlay::ClearBacklog() {
    BacklogNext = 0;
    BacklogCount = 0;
}

void TScnPlay::CloseHistory() {}
