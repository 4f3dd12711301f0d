#pragma once

#include <cstddef>
#include <vector>

namespace platform::qt {

// One PNG picture of the program's icon, made at build time from its SVG.
struct IconPicture {
    const unsigned char* png;
    std::size_t bytes;
};
// From the smallest to the largest.
extern const std::vector<IconPicture> kIconPictures;

}  // namespace platform::qt
