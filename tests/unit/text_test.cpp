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

}  // namespace
