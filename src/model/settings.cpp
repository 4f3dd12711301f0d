/*
 * Holds the global settings, which ResetSettings returns to their defaults.
 */
#include "model/settings.h"

namespace model {

SettingsState Settings;

void ResetSettings() { Settings = SettingsState{}; }

}  // namespace model
