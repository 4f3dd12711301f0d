#pragma once

namespace platform {

// The file in the working folder, an INI file with these keys outside any group.
constexpr const char* kPreferencesFile = "vexa-radio.conf";
constexpr const char* kTimeshiftMinutesKey = "timeshift-minutes";
constexpr const char* kLevelStationsKey = "level-stations";
constexpr const char* kKeepTitlesKey = "keep-titles";

// The listener's preferences beyond the settings file. Each field starts at the value the
// program uses when the listener has said nothing of it.
struct Preferences {
    // How many minutes of a station's sound are kept, so that the listener can pause it and go
    // back in it; 0 keeps none and turns the time shift off. From 0 to 600.
    int timeshift_minutes = 60;
    // Brings the stations to a like loudness, so that changing station does not jump in volume.
    bool level_stations = true;
    // Keeps the titles the stations announce, so that the listener can look back at what played.
    bool keep_titles = true;
};

}  // namespace platform
