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

// The bounds of a sequence's second byte, by its lead byte: they rule out overlong forms,
// surrogates (U+D800..U+DFFF) and code points above U+10FFFF in one test.
struct SecondByteRange {
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

SecondByteRange SecondByteAfter(unsigned char lead) {
    if (lead == 0xE0) return {0xA0, 0xBF};
    if (lead == 0xED) return {0x80, 0x9F};
    if (lead == 0xF0) return {0x90, 0xBF};
    if (lead == 0xF4) return {0x80, 0x8F};
    return {};
}

// How many bytes follow a lead byte; -1 for a byte that cannot start a sequence.
int ContinuationCount(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether the sequence led by text[at] is complete and well-formed; `following` bytes follow
// its lead byte.
bool IsWellFormedSequence(std::string_view text, std::size_t at, int following) {
    if (text.size() - at <= static_cast<std::size_t>(following)) return false;
    if (following == 0) return true;
    const SecondByteRange range = SecondByteAfter(static_cast<unsigned char>(text[at]));
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < range.low || second > range.high) return false;
    for (int i = 2; i <= following; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)])))
            return false;
    return true;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const int following = ContinuationCount(static_cast<unsigned char>(text[at]));
        if (following < 0 || !IsWellFormedSequence(text, at, following)) return false;
        at += static_cast<std::size_t>(following) + 1;
    }
    return true;
}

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
