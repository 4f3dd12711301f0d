/*
 * Reads an open descriptor in chunks of at most 16 KiB until `most` bytes, end of file or a read
 * error.
 */
#include "common/bounded_read.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace common {

std::optional<std::string> ReadAtMost(int fd, std::size_t most) {
    std::string text;
    char buffer[16384];
    while (text.size() < most) {
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, most - text.size()));
        // A signal interrupted the read; retry it.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace common
