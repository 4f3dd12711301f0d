#include "app/preferences.h"

#include <cstdio>

#include "platform/preferences.h"

namespace app {
namespace {

const char* Switch(bool on) { return on ? "true" : "false"; }

}  // namespace

// The layout the program's reader expects, keys outside any group. Opened only if it does not
// exist, so that neither a listener's file nor a link in its place is ever written through.
void WriteDefaultPreferences() {
    std::FILE* file = std::fopen(platform::kPreferencesFile, "wx");
    if (!file) return;
    const platform::Preferences defaults;
    std::fprintf(file, "[General]\n%s=%s\n%s=%s\n%s=%d\n", platform::kKeepTitlesKey,
                 Switch(defaults.keep_titles), platform::kLevelStationsKey,
                 Switch(defaults.level_stations), platform::kTimeshiftMinutesKey,
                 defaults.timeshift_minutes);
    std::fclose(file);
}

}  // namespace app
