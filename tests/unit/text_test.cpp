#include "common/text.h"

#include <gtest/gtest.h>

namespace {

using namespace common;

// Names lose spaces only (a stored name keeps its tabs); playlist lines lose every white space.
TEST(TextTest, TheTwoTrimsDifferOnPurpose) {
    struct Case {
        const char* text;
        const char* spaces_trimmed;
        const char* white_space_trimmed;
    };
    const Case cases[] = {
        {"  Fip  ", "Fip", "Fip"},
        {"\tFip \r\n", "\tFip \r\n", "Fip"},
        {" \tFip\t ", "\tFip\t", "Fip"},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimSpaces(c.text), c.spaces_trimmed);
        EXPECT_EQ(TrimWhiteSpace(c.text), c.white_space_trimmed);
    }
}

// Only ASCII letters change: the bytes of a UTF-8 character never do, whatever the locale.
TEST(TextTest, LowerChangesAsciiLettersOnly) {
    EXPECT_EQ(Lower("HTTP://Radio.EXAMPLE/Stream.MP3"), "http://radio.example/stream.mp3");
    EXPECT_EQ(Lower("ÉTÉ\xC9"), "ÉtÉ\xC9");
}

TEST(TextTest, PathsSplitAtTheLastSeparatorOfEitherKind) {
    struct Case {
        const char* path;
        const char* file;
        const char* folder;
    };
    const Case cases[] = {
        {"/home/me/a.mp3", "a.mp3", "/home/me/"},
        {"C:\\music\\b.mp3", "b.mp3", "C:\\music\\"},
        {"/mixed\\dir/c.mp3", "c.mp3", "/mixed\\dir/"},
        {"plain.mp3", "plain.mp3", ""},
        {"/folder/", "", "/folder/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FilePart(c.path), c.file);
        EXPECT_EQ(FolderPart(c.path), c.folder);
    }
}

// A walk by Utf8SequenceLength never splits a character and counts as CharacterCount does.
TEST(TextTest, AWalkOverUtf8TakesWholeCharacters) {
    const std::string text = "aé€😀\x80z";  // a stray continuation byte after the emoji joins it
    int steps = 0;
    for (std::size_t at = 0; at < text.size(); at += Utf8SequenceLength(text, at)) ++steps;
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(CharacterCount(text), 5);
    EXPECT_EQ(Utf8SequenceLength("\xC3", 0), 1u);  // cut short: one byte
}

// The edges of each sequence length, and the forms that only look like UTF-8.
TEST(TextTest, OnlyWellFormedUtf8IsValid) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"Ça va, Zürich, €, 😀", true},
        {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         true},
        {"Caf\xE9", false},           // Latin-1
        {"\x80", false},              // a stray continuation byte
        {"\xC3", false},              // cut short at the end
        {"\xE2\x82", false},          // cut short at the end
        {"\xE2\x82z", false},         // cut short before another character
        {"\xC0\xAF", false},          // an overlong "/"
        {"\xC1\xBF", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong
        {"\xF0\x8F\xBF\xBF", false},  // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF5\x80\x80\x80", false},  // above U+10FFFF
        {"\xFF", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << text;
}

}  // namespace
