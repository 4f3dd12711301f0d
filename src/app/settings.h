#pragma once

#include "model/settings.h"

namespace app {

inline constexpr const char* kSettingsFileName = "config.txt";

// Reads "config.txt" in the working directory, creating it empty when it is missing. A file that
// cannot be opened for reading and writing, or is no regular file (a FIFO, a device, a folder),
// leaves every value at its start value. A window position outside -32768..32767 reads as 0.
void LoadSettings();
// Writes the station choice, the window position, the MP3 folder, the playlist and the volume
// over the start of "config.txt", which is never shortened: the bytes it held past them stay.
// The file is replaced whole (a new file in its folder, on the disk before it takes the name,
// keeping the old one's mode), so a crash leaves the old file or the new one; a link is followed
// and its target replaced. A file the program may not write is left alone; a save that fails
// says so on stderr. Called by the orderly exit only.
void SaveSettings();

}  // namespace app
