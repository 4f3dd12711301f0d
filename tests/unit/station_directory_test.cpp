/*
 * Tests the station directory with the main window opened by the fixture. FillStationDirectory and
 * FillStationDirectoryFrom fill both the StationCombo items and model::StationTable, one entry per
 * input line up to "fin". Items and table rows line up by index. Stations are numbered from 1 as
 * "N-" plus their untrimmed name, while lines whose name starts with '-' after spaces become "-"
 * plus the name with no number. AddOwnStations appends to that result, and SelectSavedStation
 * selects in it.
 */
#include "model/station_directory.h"

#include <gtest/gtest.h>

#include <cctype>

#include "app/settings.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "ui/main_window.h"

namespace {

using common::ControlId;

class StationDirectoryTest : public fakes::ProgramTest {
 protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Opening the main window first makes the StationCombo control exist before any test fills
        // it.
        ui::OpenMainWindow();
    }
    const std::vector<std::string>& Items() { return gui.controls[ControlId::StationCombo].items; }
};

// Of 175 lines, 19 are separators, so the last item, at index 174, is station 156. Item 38 is
// numbered 37 because one separator, item 5, comes before it. The combo starts with no selection,
// -1.
TEST_F(StationDirectoryTest, TheBuiltInDirectoryGivesOneItemPerLineWithNumberedStations) {
    model::FillStationDirectory();

    ASSERT_EQ(Items().size(), 175u);
    ASSERT_EQ(model::StationTable.size(), 175u);
    const std::pair<int, const char*> items[] = {
        {0, "1-Bfm"},
        {5, "- -----------------Bretagne----------------"},
        {6, "6-Bretagne  Hit West"},
        {7, "7-Bretagne Radio Bonheur (Côtes d'Armor) "},
        {38, "37- Radio FG "},
        {69, "- -----------------------------------------------"},
        {70, "- -----------------the islands----------------"},
        {85, "- -----------------------------------------------"},
        {86, "- -------------Bossa nova---------------------"},
        {174, "156-Enchanted Radio"},
    };
    for (const auto& [index, text] : items) EXPECT_EQ(Items()[index], text) << "item " << index;
    EXPECT_EQ(model::StationTable[5].Url, "");
    EXPECT_EQ(model::StationTable[38].Name, " Radio FG ");
    EXPECT_EQ(model::StationTable[0].Url, "http://audio.bfmtv.com/bfmbusiness_128.mp3");
    EXPECT_EQ(gui.ControlState(ControlId::StationCombo), -1);
}

// Checked for every index: an item starts with '-' exactly when its table URL is empty, and it
// starts with a digit exactly when it is not a separator.
TEST_F(StationDirectoryTest, SeparatorsTakeNoNumberAndEveryStationHasAnAddress) {
    model::FillStationDirectory();

    int separators = 0;
    for (std::size_t i = 0; i < Items().size(); ++i) {
        const bool separator = Items()[i].starts_with('-');
        separators += separator;
        EXPECT_EQ(model::StationTable[i].Url.empty(), separator) << "entry " << i;
        EXPECT_NE(separator, std::isdigit(static_cast<unsigned char>(Items()[i][0])) != 0);
    }
    EXPECT_EQ(separators, 19);
}

// A line with no comma becomes a station with an empty URL. Text after a second comma is dropped,
// and the name keeps its spaces. "fin" stops reading, so the line after it adds nothing.
TEST_F(StationDirectoryTest, LinesAreSplitAtTheCommaAndNothingAfterFinIsRead) {
    const char* const lines[] = {
        "no comma at all",
        " -not a station,http://a/",
        "Name ,http://x,extra",
        "  spaced  ,http://y",
        "fin",
        "never read,http://z",
    };

    model::FillStationDirectoryFrom(lines);

    EXPECT_EQ(Items(), (std::vector<std::string>{"1-no comma at all", "- -not a station", "2-Name ",
                                                 "3-  spaced  "}));
    ASSERT_EQ(model::StationTable.size(), 4u);
    EXPECT_EQ(model::StationTable[0].Url, "");
    EXPECT_EQ(model::StationTable[1].Url, "http://a/");
    EXPECT_EQ(model::StationTable[2].Url, "http://x");
}

// Own stations number on from the directory's stations, not its items; a name that starts with
// "-" is still a station of one's own, never a title.
TEST_F(StationDirectoryTest, OwnStationsComeUnderTheirTitleNumberedOnFromTheLastStation) {
    const char* const lines[] = {"One,http://1/", " -Group,", "Two,http://2/", "fin"};
    model::FillStationDirectoryFrom(lines);

    model::AddOwnStations({{"Mine", "http://mine/"}, {"-Dashed", "http://dashed/"}});

    // The own-stations title is inserted once, after the directory. Own stations go on from 3
    // because the directory held two stations, and "-Dashed" still gets a number.
    EXPECT_EQ(Items(), (std::vector<std::string>{"1-One", "- -Group", "2-Two",
                                                 "- ---------------Mes stations---------------",
                                                 "3-Mine", "4--Dashed"}));
    ASSERT_EQ(model::StationTable.size(), 6u);
    EXPECT_EQ(model::StationTable[3].Url, "");
    EXPECT_EQ(model::StationTable[5].Name, "-Dashed");
    EXPECT_EQ(model::StationTable[5].Url, "http://dashed/");

    // An empty list adds neither the title nor any item.
    model::AddOwnStations({});
    EXPECT_EQ(Items().size(), 6u);
}

// Only stored indices 0 to 174 select an item; 175, -1 and the lowest int all give -1, and
// selecting queues no gui event.
TEST_F(StationDirectoryTest, TheStoredStationIsSelectedOnlyWhenItIsInTheDirectory) {
    model::FillStationDirectory();
    const std::pair<int, int> cases[] = {{0, 0},    {37, 37}, {174, 174},
                                         {175, -1}, {-1, -1}, {-2147483647 - 1, -1}};
    for (const auto& [stored, selected] : cases) {
        model::Settings.SavedStationIndex = stored;
        model::SelectSavedStation();
        EXPECT_EQ(gui.ControlState(ControlId::StationCombo), selected) << "stored " << stored;
    }
    EXPECT_TRUE(gui.queue.empty());
}

}  // namespace
