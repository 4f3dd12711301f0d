#pragma once

#include <string>

#include "common/image.h"

namespace platform::jpeg {

// True when the file starts like a JPEG stream.
bool LooksLikeJpeg(const std::string& path);
// Decodes a JPEG file with libjpeg's default settings into 24-bit colour; false (and `image`
// untouched) when the file is missing, not a decodable JPEG, or its header claims a width or
// height over max_side. Any thread.
bool DecodeJpegFile(const std::string& path, int max_side, common::Image& image);

}  // namespace platform::jpeg
