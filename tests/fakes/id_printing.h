#pragma once

#include <ostream>

#include "common/ids.h"

// GoogleTest prints the ids by their numbers in failure messages, rather than as raw bytes.
namespace common {

inline void PrintTo(WindowId id, std::ostream* os) { *os << "window " << NumberOf(id); }
inline void PrintTo(ControlId id, std::ostream* os) { *os << "control " << NumberOf(id); }
inline void PrintTo(EventKind id, std::ostream* os) { *os << "event kind " << NumberOf(id); }
inline void PrintTo(TimerId id, std::ostream* os) { *os << "timer " << NumberOf(id); }
inline void PrintTo(ImageId id, std::ostream* os) { *os << "image " << NumberOf(id); }

}  // namespace common
