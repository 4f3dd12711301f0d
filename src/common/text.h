#pragma once

#include <string>
#include <string_view>

// Texts and paths as the program handles them: UTF-8 bytes, paths exactly as the file requester
// returned them, with "/" or "\" as separators.
namespace common {

// The number of characters (code points) of a UTF-8 text: continuation bytes do not count.
int CharacterCount(const std::string& text);
// The number of bytes of the UTF-8 character starting at text[at] (1 for a stray byte), so that
// a walk over the text never splits a character.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at);
// Whether the bytes are well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The text without its leading and trailing space characters; only " " counts as a space, so
// stored names keep their tabs.
std::string TrimSpaces(const std::string& text);
// The text without its leading and trailing white space of every kind (tabs, line ends...), as
// lines of a playlist file are read.
std::string TrimWhiteSpace(const std::string& text);
// The text with its ASCII letters in lower case; other bytes stay as they are.
std::string Lower(std::string text);

// The text after the last "\" or "/", extension included; the whole path when there is none.
std::string FilePart(const std::string& path);
// The text up to and including the last "\" or "/", empty when there is none.
std::string FolderPart(const std::string& path);

}  // namespace common
