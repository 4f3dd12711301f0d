/*
 * Exercises the playlist window through the fake program. Each click is queued as a control event
 * and handled by one pass of the event loop. The test then reads the fake gui's windows and
 * controls, together with the global playlist model, settings and playback state. The fixture
 * starts the program at (100, 200) and builds entries A to D, so every test begins from the same
 * four-entry list. The tests cover opening and toggling, how chosen rows set the index and cursor,
 * adding and removing files, a name that is filtered from the view, saving across a restart and
 * the advance at the end of a file.
 */
#include "ui/playlist_window.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "audio/playback_controller.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "model/playlist.h"
#include "visual/skin_images.h"

namespace {

using namespace common;

// A running program at (100, 200) with entries A, B, C, D.
class PlaylistWindowTest : public fakes::ProgramTest {
 protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartRunningAt(100, 200);
        // Reset clears the cursor before each insert, and with none current Insert puts the entry
        // at the front. Inserting D, C, B, A in that order therefore leaves A, B, C, D.
        for (const char* name : {"D", "C", "B", "A"}) {
            model::Playlist.Reset();
            model::Playlist.Insert() = {name, std::string("/m/") + name + ".mp3"};
        }
    }
    void Click(WindowId window, ControlId control) {
        gui.queue.push_back({EventKind::ControlEvent, window, control});
        // nullopt from PassResult means the pass ended without the program exiting.
        ASSERT_EQ(PassResult(), std::nullopt);
    }
    void Toggle() { Click(WindowId::MainWindow, ControlId::PlaylistButton); }
    void Choose(std::vector<int> rows) {
        // The rows are stored on the view before the click, because the handler reads the
        // selection from the control.
        gui.controls[ControlId::PlaylistView].selected = std::move(rows);
        Click(WindowId::PlaylistWindow, ControlId::PlaylistView);
    }
    std::vector<std::string> Items() { return gui.controls[ControlId::PlaylistView].items; }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const model::PlaylistEntry& e : model::Playlist.Entries()) names.push_back(e.Name);
        return names;
    }
    int Openings() {
        // Only log lines exactly equal to "gui.OpenWindow 1" are counted.
        return static_cast<int>(std::count(log.calls.begin(), log.calls.end(), "gui.OpenWindow 1"));
    }
};

TEST_F(PlaylistWindowTest, TheFirstOpeningShapesOnceThenTheWindowToggles) {
    Toggle();
    // The first toggle opens the window twice, and the count of 3 after the later reopening shows
    // the extra opening happens only the first time.
    EXPECT_EQ(Openings(), 2);  // the shaped instant, then the window that stays
    ASSERT_TRUE(gui.IsWindowOpen(WindowId::PlaylistWindow));
    const fakes::FakeWindow& window = gui.windows[WindowId::PlaylistWindow];
    EXPECT_EQ(window.x, 100);
    // 340 is the main window's y of 200 plus the main skin height of 140 checked below, while x
    // matches the main window's 100.
    EXPECT_EQ(window.y, 340);
    EXPECT_EQ(window.width, 300);
    EXPECT_EQ(window.height, 180);
    EXPECT_EQ(window.title, "Mp3_list");
    EXPECT_TRUE(window.shape.kept.empty());
    EXPECT_TRUE(window.opened_as_tool);
    ASSERT_NE(window.skin, nullptr);
    EXPECT_EQ(window.skin->height, 180);
    ASSERT_NE(gui.windows[WindowId::MainWindow].skin, nullptr);
    EXPECT_EQ(gui.windows[WindowId::MainWindow].skin->height, 140);
    EXPECT_EQ(Items(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(gui.ControlState(ControlId::PlaylistView), 0);
    EXPECT_EQ(gui.controls[ControlId::PlaylistView].text, visual::Skin.TextColour);
    EXPECT_EQ(gui.controls[ControlId::AddButton].x, 30);
    EXPECT_EQ(gui.controls[ControlId::RemoveButton].x, 80);

    // The first toggle closes the window and the second opens it again, this time with a single
    // OpenWindow.
    Toggle();
    EXPECT_FALSE(gui.IsWindowOpen(WindowId::PlaylistWindow));
    Toggle();
    EXPECT_TRUE(gui.IsWindowOpen(WindowId::PlaylistWindow));
    EXPECT_EQ(Openings(), 3);
}

TEST_F(PlaylistWindowTest, AStationThatStartsClosesTheWindowAndTheToggleKeepsItsValue) {
    Toggle();
    // With FileMode false, Play starts a station rather than a file.
    audio::Playback.FileMode = false;
    Click(WindowId::MainWindow, ControlId::PlayButton);
    EXPECT_FALSE(gui.IsWindowOpen(WindowId::PlaylistWindow));

    // The toggle still holds "open" after the station closed the window, so this first toggle only
    // flips it to closed and the window stays shut. The second toggle opens it.
    Toggle();
    EXPECT_FALSE(gui.IsWindowOpen(WindowId::PlaylistWindow));
    Toggle();
    EXPECT_TRUE(gui.IsWindowOpen(WindowId::PlaylistWindow));
}

TEST_F(PlaylistWindowTest, ChoosingItemsSetsTheIndexTheCursorAndFileMode) {
    Toggle();
    // The rows come out of order. The index becomes the lowest chosen row, 2, and the cursor goes
    // to the entry before it, B at 1. That is why the added x.mp3 lands between B and C.
    Choose({4, 2});
    EXPECT_EQ(model::PlaylistIndex, 2);
    EXPECT_EQ(model::Playlist.CurrentIndex(), 1);
    EXPECT_TRUE(audio::Playback.FileMode);

    system.chosen_files = {"/music/x.mp3"};
    Click(WindowId::PlaylistWindow, ControlId::AddButton);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "x.mp3", "C", "D"}));

    Choose({0});
    EXPECT_EQ(model::PlaylistIndex, 0);
    // Row 0 has no entry before it, and the cursor ends on the last of the five entries.
    EXPECT_EQ(model::Playlist.CurrentIndex(), 4);  // the last, after the rebuild

    Choose({});
    // An empty selection gives an index of -1.
    EXPECT_EQ(model::PlaylistIndex, -1);
}

TEST_F(PlaylistWindowTest, RemoveDropsTheSelectedEntries) {
    const std::pair<std::vector<int>, std::vector<std::string>> cases[] = {
        {{0, 1}, {"C", "D"}}, {{0, 2}, {"B", "D"}}, {{}, {"A", "B", "C", "D"}}};
    Toggle();
    for (const auto& [rows, left] : cases) {
        // Assigning a default model drops what the previous case left, so each case starts from
        // the same four entries.
        model::Playlist = model::PlaylistModel{};
        for (const char* name : {"D", "C", "B", "A"}) {
            model::Playlist.Reset();
            model::Playlist.Insert() = {name, name};
        }
        // The view is rebuilt so that its rows match the freshly built model before the rows are
        // selected.
        ui::RebuildPlaylistView();
        gui.controls[ControlId::PlaylistView].selected = rows;

        Click(WindowId::PlaylistWindow, ControlId::RemoveButton);

        EXPECT_EQ(Names(), left);
        EXPECT_EQ(Items(), left);
    }
}

TEST_F(PlaylistWindowTest, FilesChosenTogetherGoInInTheirOrderAndSetTheFolder) {
    Toggle();
    // With A current, the three files go in after A, in the order they were chosen, ahead of B.
    model::Playlist.SelectIndex(0);
    system.chosen_files = {"/music/jazz/1.mp3", "/music/jazz/2.mp3", "/music/jazz/3.mp3"};

    Click(WindowId::PlaylistWindow, ControlId::AddButton);

    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "1.mp3", "2.mp3", "3.mp3", "B", "C", "D"}));
    EXPECT_EQ(model::Playlist.Entries()[1].Path, "/music/jazz/1.mp3");
    // The saved folder is the chosen files' folder, kept with its trailing slash.
    EXPECT_EQ(model::Settings.LastMp3Folder, "/music/jazz/");
    EXPECT_TRUE(log.Contains("system.OpenFiles charger MP3 in /home/listener/"));

    system.chosen_files = {};
    Click(WindowId::PlaylistWindow, ControlId::AddButton);
    // The second dialog opens in the folder saved by the first add. Choosing nothing clears the
    // saved folder and adds no entry, so the count stays at 7.
    EXPECT_TRUE(log.Contains("system.OpenFiles charger MP3 in /music/jazz/"));
    EXPECT_EQ(model::Settings.LastMp3Folder, "");
    EXPECT_EQ(model::Playlist.Count(), 7);
}

TEST_F(PlaylistWindowTest, AnEntryCalledLikeTheMarkerIsShownOnceThenDroppedButNotOneInOtherCase) {
    // D is made current, so the three inserts follow D, each after the one before.
    model::Playlist.SelectIndex(3);
    model::Playlist.Insert() = {"Tarvi", "/m/Tarvi"};
    model::Playlist.Insert() = {"tarvi", "/m/tarvi"};
    model::Playlist.Insert() = {"", "/m/x.mp3"};

    Toggle();
    EXPECT_EQ(Items(), (std::vector<std::string>{"A", "B", "C", "D", "Tarvi", "tarvi", ""}));

    gui.controls[ControlId::PlaylistView].selected.clear();
    Click(WindowId::PlaylistWindow,
          ControlId::RemoveButton);  // nothing selected: a rebuild all the same
    // After a rebuild, the item named exactly like the marker is gone. The lower-case one and the
    // nameless entry stay.
    EXPECT_EQ(Items(), (std::vector<std::string>{"A", "B", "C", "D", "tarvi", ""}));
}

TEST_F(PlaylistWindowTest, AddedFilesAndTheirFolderAreSavedAndComeBackAtTheNextStart) {
    Toggle();
    system.chosen_files = {"/music/new.mp3"};
    Click(WindowId::PlaylistWindow, ControlId::AddButton);
    // Closing the main window ends the program with 0, and StartUpResult then starts it again from
    // what was saved.
    gui.queue.push_back({EventKind::CloseRequest, WindowId::MainWindow});
    ASSERT_EQ(PassResult(), 0);

    ASSERT_EQ(StartUpResult(), std::nullopt);

    EXPECT_EQ(model::Settings.LastMp3Folder, "/music/");
    // Listing the entries left the cursor on the last one: the file went after it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "new.mp3"}));
    EXPECT_EQ(model::Playlist.Entries()[4].Path, "/music/new.mp3");
}

TEST_F(PlaylistWindowTest, TheEndOfAFileSelectsTheNextItemInTheOpenWindow) {
    // Both files are 3000 ms long. Setting the position to 3000 lets the next pass see the end of
    // the chosen file.
    audio.lengths = {{"/m/A.mp3", 3000}, {"/m/B.mp3", 3000}};
    Toggle();
    Choose({0});
    Click(WindowId::MainWindow, ControlId::PlayButton);
    audio.position_ms = 3000;

    ASSERT_EQ(PassResult(), std::nullopt);

    // The view's state moves from the 0 seen at first opening to 1, the row after the chosen one.
    EXPECT_EQ(gui.ControlState(ControlId::PlaylistView), 1);
}

}  // namespace
