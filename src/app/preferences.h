#pragma once

namespace app {

// A first run leaves vexa-radio.conf with every key at its default, for the listener to find
// and edit; a file already there, whatever it holds, is never touched.
void WriteDefaultPreferences();

}  // namespace app
