#pragma once

#include <cstdio>
#include <string>

#include "platform/preferences.h"

namespace platform::qt {

// The largest preferences file read; the listener's three lines take well under a hundred bytes.
constexpr long kLargestPreferencesFile = 64 * 1024;

// Reads the listener's preferences from the INI file at `path` (vexa-radio.conf in the working
// folder), keys outside any group:
//   timeshift-minutes  a whole number from 0 to 600, surrounding spaces allowed
//   level-stations     true/false, yes/no, on/off or 1/0 in any case, surrounding spaces allowed
//   keep-titles        the same
// A key the file leaves out takes its default without a word. A bad value takes its default,
// with one line on `errors` naming the file, the key, the value seen (cut short when long, its
// control characters shown as '?') and the default used.
// A file that is no regular file, cannot be read, is larger than kLargestPreferencesFile, holds
// control bytes (binary, not text) or is no INI file gives all the defaults, with one line on
// `errors`; a missing file gives them without a word. Nothing is ever created or changed: the
// program writes the defaults for the listener itself, once it has started.
Preferences ReadPreferences(const std::string& path, std::FILE* errors);

}  // namespace platform::qt
