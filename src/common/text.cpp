#include "common/text.h"

#include <algorithm>

namespace common {
namespace {

constexpr const char* kPathSeparators = "\\/";

std::string TrimOf(const std::string& text, const char* trimmed) {
    const std::size_t first = text.find_first_not_of(trimmed);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(trimmed) - first + 1);
}

}  // namespace

int CharacterCount(const std::string& text) {
    int count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
    std::size_t length = 1;
    while (at + length < text.size() &&
           (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

std::string TrimSpaces(const std::string& text) { return TrimOf(text, " "); }

std::string TrimWhiteSpace(const std::string& text) { return TrimOf(text, " \t\r\n\v\f"); }

// Byte by byte and by hand: std::tolower would follow the locale.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

std::string FilePart(const std::string& path) {
    const std::size_t separator = path.find_last_of(kPathSeparators);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FolderPart(const std::string& path) {
    const std::size_t separator = path.find_last_of(kPathSeparators);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace common
