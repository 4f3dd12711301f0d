#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace common {

// Up to `most` bytes of an open file, from where it stands; nullopt on a read error. A caller
// that must know whether the file goes on past its limit asks for one byte more.
std::optional<std::string> ReadAtMost(int fd, std::size_t most);

}  // namespace common
