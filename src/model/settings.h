#pragma once

#include <string>

namespace model {

// What the settings file restores at start-up, besides the volume and the playlist.
struct SettingsState {
    int SavedStationIndex = 0;
    int SavedWindowX = 0;
    int SavedWindowY = 0;
    std::string LastMp3Folder;
};
extern SettingsState Settings;

void ResetSettings();

}  // namespace model
