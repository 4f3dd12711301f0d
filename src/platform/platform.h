#pragma once

#include <string>

#include "platform/audio_engine.h"
#include "platform/desktop_media.h"
#include "platform/gui.h"
#include "platform/mci.h"
#include "platform/surface.h"
#include "platform/system.h"

namespace platform {

// The facilities the program runs on. Until something is bound, each is a null object that does
// nothing and answers zero, so core code never checks for absence.
Gui& TheGui();
System& TheSystem();
Surface& TheSurface();
AudioEngine& TheAudioEngine();
Mci& TheMci();
DesktopMedia& TheDesktopMedia();

struct Bindings {
    Gui* gui = nullptr;
    System* system = nullptr;
    Surface* surface = nullptr;
    AudioEngine* audio = nullptr;
    Mci* mci = nullptr;
    DesktopMedia* media = nullptr;
};

// Binds the given facilities; a null pointer puts the null object back.
void Bind(const Bindings& bindings);

// Every message the user sees goes through here: a modal box with one OK button and no icon.
void ShowError(const std::string& title, const std::string& text);

}  // namespace platform
