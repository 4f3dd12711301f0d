#pragma once

namespace app {

// The songs heard, one line each in this file of the working folder: the local date and time,
// a tab, the station's name, a tab, the title.
constexpr const char* kTitlesFile = "titles.txt";

// The listener's choice; it outlives ResetTitleLog. Kept unless told otherwise.
void KeepTitles(bool keep);
void ResetTitleLog();
// Runs on every pass of the event loop: a title a playing station sends is written once it is
// heard, when it differs from the last one written for that station, also in an earlier run.
// An empty title is never written and changes nothing.
void KeepHeardTitle();

}  // namespace app
