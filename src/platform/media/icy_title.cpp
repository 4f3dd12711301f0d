#include "platform/media/icy_title.h"

#include <cctype>
#include <cstdint>

#include "common/text.h"

namespace platform::media {
namespace {

constexpr const char* kTitleKey = "StreamTitle='";

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned ones map to U+FFFD.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// After the closing "';" comes the end of the block (NUL padding) or the next "Key='".
bool ClosesField(const std::string& metadata, std::size_t after) {
    std::size_t i = after;
    while (i < metadata.size() && metadata[i] == '\0') ++i;
    if (i == metadata.size()) return true;
    std::size_t key_end = i;
    while (key_end < metadata.size() && std::isalpha(static_cast<unsigned char>(metadata[key_end])))
        ++key_end;
    return key_end > i && metadata.compare(key_end, 2, "='") == 0;
}

}  // namespace

std::string TextToUtf8(const std::string& text) {
    // A title that is not well-formed UTF-8 is read as Windows-1252.
    if (common::IsValidUtf8(text)) return text;
    std::string out;
    for (unsigned char byte : text) {
        if (byte >= 0x80 && byte < 0xA0) {
            AppendUtf8(out, kWindows1252High[byte - 0x80]);
        } else {
            AppendUtf8(out, byte);
        }
    }
    return out;
}

std::string IcyStreamTitle(const std::string& metadata) {
    const std::size_t key = metadata.find(kTitleKey);
    if (key == std::string::npos) return {};
    const std::size_t start = key + std::char_traits<char>::length(kTitleKey);
    std::size_t end = metadata.find("';", start);
    while (end != std::string::npos && !ClosesField(metadata, end + 2))
        end = metadata.find("';", end + 1);
    // A block cut short: the title runs to the last quote, or to the end.
    if (end == std::string::npos) {
        end = metadata.rfind('\'');
        if (end == std::string::npos || end < start) end = metadata.find('\0', start);
    }
    return TextToUtf8(metadata.substr(start, end == std::string::npos ? end : end - start));
}

}  // namespace platform::media
