// Any bytes as an ICY metadata block: the title is valid UTF-8, whatever came in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/media/icy_title.h"

namespace {

// Lead byte decides the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three, 11110xxx four,
// and anything else fails. For 0xC3 0xA9, 0xC3 >> 5 is 6, so the length is 2, and 0xA9 & 0xC0 is
// 0x80, so it passes.
bool ValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80       ? 1
                                   : lead >> 5 == 6  ? 2
                                   : lead >> 4 == 14 ? 3
                                   : lead >> 3 == 30 ? 4
                                                     : 0;
        // A sequence cut short by the end of the text fails here, before any byte past the end is
        // read.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string metadata(reinterpret_cast<const char*>(data), size);
    // Both conversions get the same bytes, and either one failing aborts, which the fuzzer reports
    // as a crash for that input.
    if (!ValidUtf8(platform::media::IcyStreamTitle(metadata))) std::abort();
    if (!ValidUtf8(platform::media::TextToUtf8(metadata))) std::abort();
    return 0;
}
