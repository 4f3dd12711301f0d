#pragma once

#include <string>

namespace common {

// A recording in progress lives in a hidden file named after the process that records it,
// ".recording-PID.wav" in the working folder, until Stop names it; one left by a process that
// ended without a Stop is recovered at the next start.
inline constexpr const char* kHiddenTakePrefix = ".recording-";
inline constexpr const char* kHiddenTakeSuffix = ".wav";

inline std::string HiddenTakeName(long pid) {
    return kHiddenTakePrefix + std::to_string(pid) + kHiddenTakeSuffix;
}

}  // namespace common
