#pragma once

#include <QIcon>

namespace platform::qt {

// The program's icon at every size it was drawn at; task bars and window switchers show it.
QIcon ProgramIcon();

}  // namespace platform::qt
