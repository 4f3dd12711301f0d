/*
 * Tests the own-station list at two levels. The first is model::ParseOwnStations alone, which
 * turns a file's text into stations plus numbered bad lines with reasons while keeping to
 * OwnStationLimits. The second is the real start-up reading stations.tsv from the working folder.
 * These start-up tests capture stderr for the messages about bad lines and read the station
 * combo's items, where own stations follow the built-in ones under a title item. Items and Choose
 * read the combo that start-up fills, so StartUpTelling must run before them.
 */
#include "model/own_stations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/own_stations.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using common::ControlId;
using common::EventKind;
using common::WindowId;
using model::BadLine;
using model::OwnStationLimits;
using model::ParseOwnStations;

// These reasons are shared by several cases; each bad line pairs its 1-based number with one of
// these texts.
constexpr const char* kNoTab = "no tab between the name and the address";
constexpr const char* kNoName = "no name before the tab";
constexpr const char* kNoAddress = "no address after the tab";
constexpr const char* kNotWeb = "not an http or https address";
constexpr const char* kSpaceInAddress = "a space or a control character in the address";

// One line alone: the station it makes, or why it is skipped.
TEST(OwnStationsParseTest, EachLineIsAStationOrSkippedWithItsReason) {
    struct Case {
        std::string line;
        std::optional<model::StationEntry> station;
        const char* reason;
    };
    const std::string longest_name(OwnStationLimits::kLongestName, 'n');
    // Two bytes for the name and tab and seven for the scheme make the line exactly kLongestLine
    // bytes long; the case with one more byte is rejected.
    const std::string url_filling_the_line(OwnStationLimits::kLongestLine - 2 - 7, 'u');
    // Names keep their spaces and case as written, and runs of tabs between the columns count as
    // one. Trailing spaces or tabs after the address are dropped, and the scheme may be upper
    // case. The s suffix on one line keeps its NUL byte inside the std::string.
    const Case cases[] = {
        {"Fip\thttp://icecast.radiofrance.fr/fip-midfi.mp3",
         {{"Fip", "http://icecast.radiofrance.fr/fip-midfi.mp3"}},
         ""},
        {" Radio  Ça va \thttps://radio.example/live.pls",
         {{" Radio  Ça va ", "https://radio.example/live.pls"}},
         ""},
        {"Aligned\t\t\tHTTP://Radio.example:8000/A \t",
         {{"Aligned", "HTTP://Radio.example:8000/A"}},
         ""},
        {"AC/DC\thttp://radio.example/list.m3u", {{"AC/DC", "http://radio.example/list.m3u"}}, ""},
        {longest_name + "\thttp://x/", {{longest_name, "http://x/"}}, ""},
        {"N\thttp://" + url_filling_the_line, {{"N", "http://" + url_filling_the_line}}, ""},
        {"N\thttp://" + url_filling_the_line + "u", std::nullopt, "longer than 4096 bytes"},
        {longest_name + "n\thttp://x/", std::nullopt, "a name longer than 200 bytes"},
        {"Fip http://radio.example/", std::nullopt, kNoTab},
        {"\thttp://radio.example/", std::nullopt, kNoName},
        {"   \thttp://radio.example/", std::nullopt, kNoName},
        {"Fip\t", std::nullopt, kNoAddress},
        {"Fip\t \t ", std::nullopt, kNoAddress},
        {"Fip\tftp://radio.example/", std::nullopt, kNotWeb},
        {"Fip\tfile:///etc/passwd", std::nullopt, kNotWeb},
        {"Fip\thttp://", std::nullopt, kNotWeb},
        {"Fip\tradio.example/live", std::nullopt, kNotWeb},
        {"Fip\thttp://radio.example/a b", std::nullopt, kSpaceInAddress},
        {"Fip\thttp://radio.example/\tthird column", std::nullopt, kSpaceInAddress},
        {"Fip\thttp://radio.example/\0"s, std::nullopt, kSpaceInAddress},
        {"F\x1B[2Jip\thttp://radio.example/", std::nullopt, "a control character in the name"},
        {"Caf\xE9\thttp://radio.example/", std::nullopt, "not UTF-8"},
        {"Fip\thttp://radio.example/\xC0\xAF", std::nullopt, "not UTF-8"},
    };
    for (const Case& c : cases) {
        // The trace is cut to 60 bytes because some lines run past 4000.
        SCOPED_TRACE(c.line.substr(0, 60));
        const model::OwnStationList list = ParseOwnStations(c.line);
        if (c.station) {
            ASSERT_EQ(list.stations.size(), 1u);
            EXPECT_EQ(list.stations[0].Name, c.station->Name);
            EXPECT_EQ(list.stations[0].Url, c.station->Url);
            EXPECT_TRUE(list.bad_lines.empty());
        } else {
            EXPECT_TRUE(list.stations.empty());
            EXPECT_EQ(list.bad_lines, (std::vector<BadLine>{{1, c.reason}}));
        }
    }
}

// Numbering counts every line: the byte order mark note is 1, First is 2, the empty line is 3 and
// the whitespace-only line is 4, whose tab does not make it bad. The commented station is 5. The
// indented hash is 6, and it is bad because only a leading # starts a note. Last, with no final
// line end, is 7.
TEST(OwnStationsParseTest, NotesBlankLinesLineEndsAndAByteOrderMarkAreNoStations) {
    const std::string text =
        "\xEF\xBB\xBF# name<TAB>address\r\n"
        "First\thttp://first.example/\r\n"
        "\r\n"
        "  \t \n"
        "#Commented\thttp://commented.example/\n"
        "  # not a note\n"
        "Last\thttp://last.example/";

    const model::OwnStationList list = ParseOwnStations(text);

    ASSERT_EQ(list.stations.size(), 2u);
    EXPECT_EQ(list.stations[0].Name, "First");
    EXPECT_EQ(list.stations[0].Url, "http://first.example/");
    EXPECT_EQ(list.stations[1].Name, "Last");
    EXPECT_EQ(list.stations[1].Url, "http://last.example/");
    EXPECT_EQ(list.bad_lines, (std::vector<BadLine>{{6, kNoTab}}));
    EXPECT_EQ(list.unreported_bad_lines, 0);
}

// Each copy gets its own line end, so the lines come out numbered 1 to count.
std::string Lines(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\n";
    return text;
}

// A hostile file costs at most its first MiB, a bounded list and a bounded report.
TEST(OwnStationsParseTest, TheBoundsStopReadingAndSaySoOnce) {
    const std::string station = "S\thttp://s.example/";
    const std::string more_than_allowed = Lines(OwnStationLimits::kMostStations + 1, station);
    model::OwnStationList list = ParseOwnStations(more_than_allowed + "bad\n");
    EXPECT_EQ(list.stations.size(), static_cast<std::size_t>(OwnStationLimits::kMostStations));
    EXPECT_EQ(list.bad_lines,
              (std::vector<BadLine>{
                  {2001, "more than 2000 stations; the lines after it are skipped too"}}));

    list = ParseOwnStations(Lines(OwnStationLimits::kMostReportedBadLines + 7, "bad"));
    ASSERT_EQ(list.bad_lines.size(),
              static_cast<std::size_t>(OwnStationLimits::kMostReportedBadLines));
    EXPECT_EQ(list.bad_lines.back().number, OwnStationLimits::kMostReportedBadLines);
    EXPECT_EQ(list.unreported_bad_lines, 7);

    // The first 1023 lines end 2 KiB before the bound, the station after them past it.
    const std::string past_the_bound = "Late\thttp://late.example/" + std::string(3000, 'x');
    // The 19-byte station with its line end takes 20 bytes, and 1022 note lines of 1024 bytes
    // follow, ending at byte 1046548. That is 2028 short of a MiB (1048576). The late line of 3026
    // bytes crosses it, so that station and the one after it are left out.
    list = ParseOwnStations(station + "\n" + Lines(1022, std::string(1023, '#')) + past_the_bound +
                            "\n" + station + "\n");
    ASSERT_EQ(list.stations.size(), 1u);
    EXPECT_EQ(list.bad_lines,
              (std::vector<BadLine>{
                  {1024, "past the first MiB of the file; the lines after it are skipped too"}}));

    // As the reader hands a longer file over: one byte past the bound, a byte order mark first.
    const std::string start = "\xEF\xBB\xBF" + station + "\n";
    list =
        ParseOwnStations(start + std::string(OwnStationLimits::kMostBytes + 1 - start.size(), 'x'));
    ASSERT_EQ(list.stations.size(), 1u);
    EXPECT_EQ(list.bad_lines,
              (std::vector<BadLine>{
                  {2, "past the first MiB of the file; the lines after it are skipped too"}}));

    list = ParseOwnStations(std::string(2 * OwnStationLimits::kMostBytes, 'x'));
    EXPECT_TRUE(list.stations.empty());
    ASSERT_EQ(list.bad_lines.size(), 1u);
    EXPECT_EQ(list.bad_lines[0].number, 1);
}

// Binary mode writes \r\n and every other byte unchanged.
void WriteStations(const std::string& text) {
    std::ofstream(model::kOwnStationsFileName, std::ios::binary) << text;
}

// The real start-up, with stations.tsv in the working folder and the stderr it prints.
class OwnStationsTest : public fakes::ProgramTest {
 protected:
    // Start-up's stderr.
    std::string StartUpTelling() {
        // The skin folder must exist before start-up; a nullopt exit code means start-up did not
        // end the program.
        MakeSkinFolder();
        testing::internal::CaptureStderr();
        const std::optional<int> exit_code = StartUpResult();
        std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit_code, std::nullopt);
        return told;
    }
    std::string Path() { return (fs::current_path() / "stations.tsv").string(); }
    const std::vector<std::string>& Items() { return gui.controls[ControlId::StationCombo].items; }
    // Sets the combo's state before queueing its event, as a user's pick does, then runs one pass.
    void Choose(int item) {
        gui.SetControlState(ControlId::StationCombo, item);
        gui.queue.push_back(
            {EventKind::ControlEvent, WindowId::MainWindow, ControlId::StationCombo});
        ASSERT_EQ(PassResult(), std::nullopt);
    }
};

TEST_F(OwnStationsTest, StationsFollowTheBuiltInOnesAndEachBadLineIsToldWithTheFileAndLine) {
    WriteStations(
        "Ma radio\thttp://127.0.0.1:8000/Ma.mp3\r\nno tab\r\nAutre\thttps://b.example/\r\n");

    const std::string told = StartUpTelling();

    EXPECT_EQ(told, "vexa-radio: " + Path() + ", line 2 skipped: " + kNoTab + "\n");
    // The 175 built-in items plus the title and two stations give 178; own numbers continue after
    // the built-in 156.
    ASSERT_EQ(Items().size(), 178u);
    EXPECT_EQ(Items()[174], "156-Enchanted Radio");
    EXPECT_EQ(Items()[175], "- ---------------Mes stations---------------");
    EXPECT_EQ(Items()[176], "157-Ma radio");
    EXPECT_EQ(Items()[177], "158-Autre");
    EXPECT_TRUE(system.messages.empty());

    // The title is skipped like the built-in ones; the station below it plays its address, as
    // written: a server's paths may depend on case.
    Choose(175);
    // Picking the title moves the selection to the first own station, 176.
    EXPECT_EQ(gui.ControlState(ControlId::StationCombo), 176);
    gui.queue.push_back({EventKind::ControlEvent, WindowId::MainWindow, ControlId::PlayButton});
    ASSERT_EQ(PassResult(), std::nullopt);
    // An own address is opened with its case kept, unlike the built-in address in the playback
    // tests, which is lower-cased.
    EXPECT_TRUE(log.Contains("audio.CreateStream http://127.0.0.1:8000/Ma.mp3 128"));
    EXPECT_EQ(gui.windows[WindowId::MainWindow].title, "Ma radio");
}

TEST_F(OwnStationsTest, AFileWithoutStationsAddsNoTitle) {
    struct Case {
        const char* what;
        void (*prepare)();
        const char* told;  // after the path
    };
    // A missing file or one with only notes stays silent, while a path that is not a regular file
    // is told once.
    const Case cases[] = {
        {"no file", [] {}, nullptr},
        {"only notes", [] { WriteStations("# none yet\n\n"); }, nullptr},
        {"a folder", [] { fs::create_directory("stations.tsv"); },
         ": no regular file; its stations are left out\n"},
        // Opened for reading without a writer, a FIFO would hold the start up for good.
        {"a FIFO", [] { ASSERT_EQ(mkfifo("stations.tsv", 0600), 0); },
         ": no regular file; its stations are left out\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's file or folder so that each case starts without
        // stations.tsv.
        fs::remove("stations.tsv");
        c.prepare();

        const std::string told = StartUpTelling();

        EXPECT_EQ(told, c.told ? "vexa-radio: " + Path() + c.told : "");
        EXPECT_EQ(Items().size(), 175u);
    }
}

TEST_F(OwnStationsTest, BadLinesPastTheReportedOnesAreCountedInOneLine) {
    WriteStations(Lines(OwnStationLimits::kMostReportedBadLines + 3, "Fip\tftp://x/"));

    const std::string told = StartUpTelling();

    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'),
              OwnStationLimits::kMostReportedBadLines + 1);
    EXPECT_TRUE(told.ends_with("vexa-radio: " + Path() + ", line 50 skipped: " + kNotWeb +
                               "\nvexa-radio: " + Path() + ": 3 more bad lines skipped\n"));
}

// config.txt keeps the selected item's index: an own station's stays its own while the file
// keeps its stations, and selects nothing once the file holds fewer.
TEST_F(OwnStationsTest, AStoredOwnStationIsSelectedAgainWhileTheFileStillHoldsIt) {
    // The stored index 177 is the second own station when the file has two; with one station or
    // none that item does not exist, and nothing is selected.
    const std::pair<const char*, int> cases[] = {
        {"A\thttp://a.example/\nB\thttp://b.example/\n", 177},
        {"A\thttp://a.example/\n", -1},
        {"", -1},
    };
    for (const auto& [stations, selected] : cases) {
        SCOPED_TRACE(stations);
        // The s suffix keeps the zero bytes in the written string.
        std::ofstream("config.txt", std::ios::binary) << "\xB1\0\0\0"s;  // item 177
        WriteStations(stations);

        StartUpTelling();

        EXPECT_EQ(gui.ControlState(ControlId::StationCombo), selected);
    }
}

}  // namespace
