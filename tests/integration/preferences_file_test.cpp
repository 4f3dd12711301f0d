/*
 * Checks ReadPreferences against good, bad and unusable preferences files. Each test builds a file
 * in a fresh MediaFolder, takes a Snapshot of the folder, and calls Read, which hands
 * ReadPreferences a temporary stream and collects each line written there. The returned fields are
 * then compared with ExpectPreferences, and the folder with its earlier Snapshot. A good file must
 * give its values and no line; a bad value gives its default and one line; a file that cannot
 * serve gives all defaults and one line. No case may change anything under the folder.
 */
#include "platform/qt/preferences_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "media_fixtures.h"

namespace {

using platform::Preferences;
using platform::qt::kLargestPreferencesFile;
using platform::qt::ReadPreferences;
using namespace std::string_literals;

// What one read gives back and what it says.
struct Reading {
    Preferences preferences;
    // Each line the read wrote to its error stream, newline kept; empty when the read said
    // nothing.
    std::vector<std::string> lines;
};

Reading Read(const std::string& path) {
    // The complaints go to an anonymous temporary file so they can be read back once the call has
    // returned.
    std::FILE* errors = std::tmpfile();
    Reading reading{ReadPreferences(path, errors), {}};
    // The read left the position at the end of what it wrote, so it must go back to the start
    // before reading.
    std::rewind(errors);
    char* line = nullptr;
    std::size_t capacity = 0;
    // POSIX getline grows the buffer as needed and keeps it between calls; it returns -1 at end of
    // file, which ends the loop, and the returned length keeps any byte after an embedded NUL.
    for (ssize_t length; (length = getline(&line, &capacity, errors)) > 0;)
        reading.lines.emplace_back(line, static_cast<std::size_t>(length));
    // getline allocated the buffer with malloc, so it is released with free, once, after the loop.
    std::free(line);
    std::fclose(errors);
    return reading;
}

void Write(const std::string& path, const std::string& bytes) {
    // Binary mode and a std::string keep CR, NUL and every other byte as given, so the byte-level
    // cases reach the reader unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry under the folder: for a regular file its bytes. FIFOs are not opened, which
// would wait for a writer.
std::map<std::string, std::string> Snapshot(const fixtures::MediaFolder& folder) {
    std::map<std::string, std::string> entries;
    // The iterator lists what lies under the folder but not the folder itself, so an untouched
    // empty folder gives an empty map.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path("."))) {
        // operator[] records the entry before its type is checked, so folders and FIFOs still
        // count as present even though their bytes are not read.
        std::string& seen = entries[entry.path().string()];
        if (!entry.is_regular_file()) {
            seen = "not a regular file";
            continue;
        }
        std::ostringstream bytes;
        // Streaming rdbuf copies the whole file, NULs included, so a change to any byte shows up
        // as a difference.
        bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        seen = bytes.str();
    }
    return entries;
}

// `text` made up to `size` bytes with a comment line at its end.
std::string Padded(const std::string& text, long size) {
    // The result is text, a '#', filler and a newline: text.size() + 1 + (size - text.size() - 2)
    // + 1 = size bytes; text of 20 bytes and size 100 gives 78 'x'. size must be at least
    // text.size() + 2.
    return text + "#" + std::string(static_cast<std::size_t>(size) - text.size() - 2, 'x') + "\n";
}

// Compares field by field so a failure names the field that differs.
void ExpectPreferences(const Preferences& read, const Preferences& expected) {
    EXPECT_EQ(read.timeshift_minutes, expected.timeshift_minutes);
    EXPECT_EQ(read.level_stations, expected.level_stations);
    EXPECT_EQ(read.keep_titles, expected.keep_titles);
}

// The program writes the defaults for the listener itself, once it has started: reading a
// missing file creates nothing, not even under a missing folder.
TEST(PreferencesFileTest, AMissingFileGivesTheDefaultsWithoutAWordAndCreatesNothing) {
    fixtures::MediaFolder folder;
    // The second path names a subfolder that does not exist.
    for (const std::string& path :
         {folder.Path("vexa-radio.conf"), folder.Path("gone/vexa-radio.conf")}) {
        SCOPED_TRACE(path);
        const Reading reading = Read(path);
        ExpectPreferences(reading.preferences, Preferences{});
        EXPECT_TRUE(reading.lines.empty());
    }
    // Neither the file nor the missing subfolder may have been created.
    EXPECT_TRUE(Snapshot(folder).empty());
}

TEST(PreferencesFileTest, GoodValuesAreReadAndTheFileIsLeftAsItWas) {
    // {} is the defaults, which the fifth case shows as 60, true and true. The cases cover spaces
    // around '=', quoted values with whitespace inside, mixed-case booleans, leading zeros,
    // leading bytes before the first key, CRLF ends, keys under [General] counting as top level,
    // and a file of exactly kLargestPreferencesFile bytes, the largest that is still read.
    const std::pair<std::string, Preferences> cases[] = {
        {"timeshift-minutes=0\nlevel-stations=false\nkeep-titles=no\n", {0, false, false}},
        {"[General]\ntimeshift-minutes = 600\nlevel-stations = OFF\nkeep-titles = Yes\n",
         {600, false, true}},
        {"timeshift-minutes=\" 15 \"\nlevel-stations=\"\t0 \"\nkeep-titles=\" On\"\n",
         {15, false, true}},
        {"\xEF\xBB\xBFtimeshift-minutes=007\r\nlevel-stations=1\r\nkeep-titles=TRUE\r\n",
         {7, true, true}},
        // Keys left out, or outside the top level, keep their defaults without a word.
        {"level-stations=no\n", {60, false, true}},
        {"[player]\ntimeshift-minutes=5\nkeep-titles=off\n", {}},
        {"; nothing here\n", {}},
        {"", {}},
        {Padded("timeshift-minutes=5\n", kLargestPreferencesFile), {5, true, true}},
    };
    for (const auto& [text, expected] : cases) {
        // Only the first 80 bytes go into the trace, so the padded case does not print its whole
        // length.
        SCOPED_TRACE(text.substr(0, 80));
        fixtures::MediaFolder folder;
        const std::string path = folder.Path("vexa-radio.conf");
        Write(path, text);
        // Taken after writing, so the comparison sees only changes made by the read.
        const auto before = Snapshot(folder);

        const Reading reading = Read(path);
        ExpectPreferences(reading.preferences, expected);
        // gtest evaluates the streamed front() only when the expectation fails, that is when lines
        // is not empty.
        EXPECT_TRUE(reading.lines.empty()) << reading.lines.front();
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(PreferencesFileTest, ABadValueTakesItsDefaultAndIsToldOnceOnOneLine) {
    struct Case {
        const char* key;
        std::string written;  // as in the file
        std::string shown;    // as in the complaint
        // The default the complaint says it uses, as text.
        const char* fallback;
    };
    // 60000 digits: the complaint shows only the first 64, followed by "...".
    const std::string long_value(60000, '7');
    const Case cases[] = {
        {"timeshift-minutes", "abc", "abc", "60"},
        {"timeshift-minutes", "-5", "-5", "60"},
        {"timeshift-minutes", "601", "601", "60"},
        {"timeshift-minutes", "99999999999999999999", "99999999999999999999", "60"},
        {"timeshift-minutes", "", "", "60"},
        {"timeshift-minutes", "1.5", "1.5", "60"},
        {"timeshift-minutes", "+5", "+5", "60"},
        {"timeshift-minutes", "0x10", "0x10", "60"},
        {"timeshift-minutes", "30 minutes", "30 minutes", "60"},
        {"timeshift-minutes", "1,2", "1,2", "60"},  // a list to QSettings
        {"timeshift-minutes", long_value, std::string(64, '7') + "...", "60"},
        {"level-stations", "maybe", "maybe", "true"},
        {"level-stations", "2", "2", "true"},
        {"level-stations", "truee", "truee", "true"},
        {"level-stations", "\"\"", "", "true"},
        // Escapes reach the value as a NUL and an ESC, which the line must not carry.
        {"keep-titles", "yes\\0", "yes?", "true"},
        {"keep-titles", "\\x1b[2J", "?[2J", "true"},
        {"keep-titles", "ye\u017f", "ye\u017f", "true"},  // folds to "yes" in Unicode only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " = "s + c.written.substr(0, 80));
        fixtures::MediaFolder folder;
        const std::string path = folder.Path("vexa-radio.conf");
        // The file holds one key only, so the other two keep their defaults and the whole result
        // must equal Preferences{}.
        Write(path, c.key + "="s + c.written + "\n");
        const auto before = Snapshot(folder);

        const Reading reading = Read(path);
        ExpectPreferences(reading.preferences, Preferences{});
        // ASSERT ends the case before front() is taken from an empty list.
        ASSERT_EQ(reading.lines.size(), 1u);
        const std::string& line = reading.lines.front();
        // Only the start and the end of the line are fixed; what lies between them is not checked.
        const std::string start = "vexa-radio: " + path + ": " + c.key + " is \"" + c.shown + "\"";
        const std::string end = "; using "s + c.fallback + "\n";
        // rfind with position 0 only tries a match at the start, so a result of 0 means the line
        // begins with start.
        EXPECT_EQ(line.rfind(start, 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(end)) << line;
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(PreferencesFileTest, EachBadValueIsToldAndTheGoodOnesStillCount) {
    fixtures::MediaFolder folder;
    const std::string path = folder.Path("vexa-radio.conf");
    // Two bad values and one good: keep-titles=no must still apply while the other two fall back
    // to 60 and true.
    Write(path, "timeshift-minutes=-1\nlevel-stations=sometimes\nkeep-titles=no\n");

    // Reading twice shows the complaints are repeated on each read, in the file's order.
    for (int call = 0; call < 2; ++call) {
        const Reading reading = Read(path);
        ExpectPreferences(reading.preferences, {60, true, false});
        ASSERT_EQ(reading.lines.size(), 2u);
        EXPECT_NE(reading.lines[0].find(": timeshift-minutes is \"-1\""), std::string::npos);
        EXPECT_NE(reading.lines[1].find(": level-stations is \"sometimes\""), std::string::npos);
    }
}

TEST(PreferencesFileTest, AFileThatIsNoPreferencesFileGivesTheDefaultsAndOneLine) {
    struct Case {
        const char* what;
        // Makes the file in the folder; the path to read.
        std::function<std::string(const fixtures::MediaFolder&)> make;
        const char* says;
    };
    // file turns bytes into a maker; the inner lambda captures them by value, so it outlives the
    // call that made it.
    const auto file = [](const std::string& bytes) {
        return [bytes](const fixtures::MediaFolder& folder) {
            Write(folder.Path("vexa-radio.conf"), bytes);
            return folder.Path("vexa-radio.conf");
        };
    };
    // Each maker leaves something other than a readable preferences file at the returned path. The
    // s suffix keeps the embedded NULs, which a plain literal would cut at the first one.
    const Case cases[] = {
        {"too large", file(Padded("timeshift-minutes=5\n", kLargestPreferencesFile + 1)),
         "is larger than 64 KiB"},
        {"binary", file("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\ntimeshift-minutes=5\n"s),
         "holds control bytes"},
        {"UTF-16", file("\xFF\xFEk\0=\0x\0\n\0"s), "holds control bytes"},
        {"a section never closed", file("[General\ntimeshift-minutes=5\n"), "is not an INI file"},
        {"a folder",
         [](const fixtures::MediaFolder& folder) {
             std::filesystem::create_directory(folder.Path("vexa-radio.conf"));
             return folder.Path("vexa-radio.conf");
         },
         "is a folder"},
        {"a FIFO",
         [](const fixtures::MediaFolder& folder) {
             // Opening a FIFO for reading would wait for a writer; the read must refuse it by its
             // type instead.
             mkfifo(folder.Path("vexa-radio.conf").c_str(), 0644);
             return folder.Path("vexa-radio.conf");
         },
         "is not a regular file"},
        {"under a file",
         [](const fixtures::MediaFolder& folder) {
             // An empty regular file named plain makes any path under it fail with ENOTDIR, whose
             // system text the complaint carries.
             Write(folder.Path("plain"), "");
             return folder.Path("plain/vexa-radio.conf");
         },
         "cannot be read (Not a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::MediaFolder folder;
        const std::string path = c.make(folder);
        // Taken after the maker ran, so only what the read changes counts.
        const auto before = Snapshot(folder);

        const Reading reading = Read(path);
        ExpectPreferences(reading.preferences, Preferences{});
        ASSERT_EQ(reading.lines.size(), 1u);
        const std::string& line = reading.lines.front();
        EXPECT_EQ(line.rfind("vexa-radio: " + path + ": " + c.says, 0), 0u) << line;
        // The shared ending for a whole-file failure, unlike the single-key ending in the test
        // above.
        EXPECT_TRUE(line.ends_with("; using the defaults\n")) << line;
        EXPECT_EQ(Snapshot(folder), before);
    }
}

}  // namespace
