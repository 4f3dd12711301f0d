#pragma once

#include "platform/desktop_media.h"

namespace app {

void ResetDesktopMedia();
// Runs on every pass of the event loop: takes the desktop's waiting requests, each answered as
// the buttons would answer it now, and tells the desktop and the main window's tooltip what
// plays when that changed.
void FollowDesktopMedia();
// What plays, as the desktop is told.
platform::NowPlaying CurrentNowPlaying();

}  // namespace app
