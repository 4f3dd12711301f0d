/*
 * Tests the program's event loop through the fakes of ProgramTest: a test fills the fake GUI's
 * queue, runs passes with PassResult and checks the fake log, clock, sleeps, window places and the
 * settings file. PassResult gives nullopt while the program goes on and the exit code once it
 * ends. SetUp runs the fixture's own SetUp before StartRunningAt, so every test begins from a
 * finished start-up with the main window at (100, 200). The playlist window is opened only where a
 * test needs a second window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "visual/marquee.h"
#include "visual/screen.h"

namespace {

using namespace common;
using platform::Event;

// A running program: start-up done, the main window open at (100, 200).
class EventLoopTest : public fakes::ProgramTest {
 protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartRunningAt(100, 200);
    }

    // The playlist window is a tool window of the playlist window's own size; the drag cases use
    // its place 140 pixels below the main window at (100, 340).
    void OpenPlaylistWindow(int x, int y) {
        gui.OpenWindow(WindowId::PlaylistWindow, x, y, kPlaylistWindowWidth, kPlaylistWindowHeight,
                       "Mp3_list", platform::WindowKind::kTool);
    }
};

// Of three queued events one is taken; the other two wait for later passes, and the fake was
// waited on once.
TEST_F(EventLoopTest, EachPassTakesExactlyOneEvent) {
    gui.queue = {{EventKind::ControlEvent, WindowId::MainWindow, ControlId::PlayButton},
                 {EventKind::ControlEvent, WindowId::MainWindow, ControlId::StopButton},
                 {EventKind::ControlEvent, WindowId::MainWindow, ControlId::PositionBar}};

    ASSERT_EQ(PassResult(), std::nullopt);

    EXPECT_EQ(gui.waits, 1);
    EXPECT_EQ(gui.queue.size(), 2u);
}

// While frames are shown the loop sleeps once per frame, in the present: a pass takes only the
// events already there.
TEST_F(EventLoopTest, WhileFramesAreShownThePresentAloneSleeps) {
    // Both fakes read the fake steady clock, so a sleep inside Present moves the time the loop
    // sees.
    gui.clock = surface.clock = &system.steady_ms;
    surface.frame_period_ms = 16;
    ASSERT_TRUE(visual::Screen.ScreenOpen);

    // The screen opened before the clock was set: the first two frames set the schedule.
    for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(PassResult(), std::nullopt);
    // Ten passes at a 16 ms frame period: 10 × 16 = 160 ms, all of it slept in Present.
    const std::int64_t idle_start = system.steady_ms;
    const std::int64_t slept_before = surface.slept_in_present_ms;
    log.calls.clear();
    for (int pass = 0; pass < 10; ++pass) ASSERT_EQ(PassResult(), std::nullopt);
    const auto waits = std::count_if(log.calls.begin(), log.calls.end(), [](const auto& call) {
        return call.starts_with("gui.WaitWindowEvent");
    });
    EXPECT_EQ(waits, 10);
    // Every wait asks for 0, so it never blocks while frames are due.
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "gui.WaitWindowEvent 0"), 10);
    const std::int64_t idle_end = system.steady_ms;
    EXPECT_EQ(idle_end - idle_start, 160);
    EXPECT_EQ(surface.slept_in_present_ms - slept_before, 160);

    // An event that is already there is taken within the pass, which still lasts one frame:
    // idle_end + 16.
    gui.queue = {{EventKind::ControlEvent, WindowId::MainWindow, ControlId::PositionBar}};
    ASSERT_EQ(PassResult(), std::nullopt);
    EXPECT_TRUE(gui.queue.empty());
    EXPECT_EQ(system.steady_ms, idle_end + 16);

    // A window that cannot be seen (minimised) and a closed screen show no frame: the passes
    // slow down to what playback needs, and nothing is presented.
    surface.can_be_seen = false;
    log.calls.clear();
    ASSERT_EQ(PassResult(), std::nullopt);
    // With no frame to show, the wait asks for 50 instead of 0.
    EXPECT_EQ(log.calls.front(), "gui.WaitWindowEvent 50");
    EXPECT_FALSE(log.Contains("surface.Present"));
    surface.can_be_seen = true;
    // Releasing the drawing layer closes the screen, which gives the same wait of 50.
    visual::ReleaseDrawingLayer();
    log.calls.clear();
    ASSERT_EQ(PassResult(), std::nullopt);
    EXPECT_EQ(log.calls.front(), "gui.WaitWindowEvent 50");
}

TEST_F(EventLoopTest, TheTailRunsOnEveryPassWithOrWithoutAnEvent) {
    gui.queue = {{EventKind::ControlEvent, WindowId::MainWindow, ControlId::PositionBar},
                 {.kind = EventKind::TimerEvent,
                  .window = WindowId::MainWindow,
                  .timer = TimerId::ProbeTimer}};

    // The marquee moves 2 to the left on each pass, so after pass n MarqueeX is -2n. This holds
    // for the position-bar event, the timer and the two passes with an empty queue.
    for (int pass = 1; pass <= 4; ++pass) {
        ASSERT_EQ(PassResult(), std::nullopt);
        EXPECT_EQ(visual::Marquee.MarqueeX, -2 * pass);
    }
    EXPECT_EQ(visual::Marquee.MarqueeText, "Vexa-Radio By Tarvi");
}

TEST_F(EventLoopTest, ARightPressInTheMainWindowEndsAtOnceWithoutSaving) {
    gui.queue = {{EventKind::RightButtonPress, WindowId::MainWindow}};

    // Exit code 0 comes on the same pass, with no pause and the main window closed.
    EXPECT_EQ(PassResult(), 0);

    EXPECT_TRUE(system.sleeps.empty());
    EXPECT_FALSE(gui.IsWindowOpen(WindowId::MainWindow));
}

TEST_F(EventLoopTest, ACloseRequestPausesHalfASecondThenClosesTheWindowAndEnds) {
    gui.queue = {{EventKind::CloseRequest, WindowId::MainWindow}};

    EXPECT_EQ(PassResult(), 0);

    // The half-second sleep comes before the window is closed, and the close before the exit.
    const int pause = log.IndexOf("system.Sleep 500");
    ASSERT_GE(pause, 0);
    EXPECT_LT(pause, log.IndexOf("gui.CloseWindow 0"));
    EXPECT_LT(log.IndexOf("gui.CloseWindow 0"), log.IndexOf("system.Exit 0"));
}

TEST_F(EventLoopTest, OnlyTheOrderlyExitRewritesTheSettingsAndTheNextStartRestoresThem) {
    gui.SetControlState(ControlId::StationCombo, 37);
    gui.queue = {{EventKind::RightButtonPress, WindowId::MainWindow}};
    ASSERT_EQ(PassResult(), 0);
    // After a right press config.txt must exist, since file_size would throw otherwise; it is
    // empty.
    EXPECT_EQ(std::filesystem::file_size("config.txt"), 0u);

    ASSERT_EQ(StartUpResult(), std::nullopt);
    gui.MoveWindow(WindowId::MainWindow, 100, 200);
    gui.SetControlState(ControlId::StationCombo, 37);
    gui.queue = {{EventKind::CloseRequest, WindowId::MainWindow}};
    ASSERT_EQ(PassResult(), 0);
    // The orderly close writes the settings: 22 bytes here.
    EXPECT_EQ(std::filesystem::file_size("config.txt"), 22u);

    ASSERT_EQ(StartUpResult(), std::nullopt);
    EXPECT_EQ(gui.WindowPosition(WindowId::MainWindow).x, 100);
    EXPECT_EQ(gui.WindowPosition(WindowId::MainWindow).y, 200);
    EXPECT_EQ(gui.ControlState(ControlId::StationCombo), 37);
}

TEST_F(EventLoopTest, ARightPressInThePlaylistWindowEndsInOrderOnTheNextPass) {
    OpenPlaylistWindow(100, 340);
    gui.queue = {{EventKind::RightButtonPress, WindowId::PlaylistWindow}};

    // In the playlist window a right press only queues a close request for the main window.
    ASSERT_EQ(PassResult(), std::nullopt);
    EXPECT_TRUE(system.sleeps.empty());
    ASSERT_EQ(gui.queue.size(), 1u);
    EXPECT_EQ(gui.queue.front().kind, EventKind::CloseRequest);
    EXPECT_EQ(gui.queue.front().window, WindowId::MainWindow);

    // That close request ends the program on the next pass, after the single 500 ms pause.
    EXPECT_EQ(PassResult(), 0);
    EXPECT_EQ(system.sleeps, std::vector<int>{500});
}

TEST_F(EventLoopTest, EventsThatNoRuleTakesChangeNothing) {
    OpenPlaylistWindow(100, 340);
    // Numbers the program has no name for come by a cast, as a toolkit could still deliver them.
    const Event ignored[] = {
        {EventKind::CloseRequest, WindowId::PlaylistWindow},  // the playlist window stays open
        {.kind = EventKind::TimerEvent, .window = WindowId::MainWindow, .timer = TimerId{3}},
        {EventKind::ControlEvent, WindowId::MainWindow, ControlId{10}},
        {EventKind::ControlEvent, WindowId::MainWindow, ControlId::PositionBar},
        {EventKind{515}, WindowId::MainWindow},  // a double click on the background
        {EventKind::RightButtonPress, WindowId{7}},
        {EventKind::ControlEvent, WindowId::PlaylistWindow, ControlId::PlayButton},
    };
    // Each event is alone in the queue, so the pass takes it. Neither window closes, and the queue
    // is left empty.
    for (const Event& event : ignored) {
        SCOPED_TRACE(NumberOf(event.kind));
        gui.queue = {event};
        ASSERT_EQ(PassResult(), std::nullopt);
        EXPECT_TRUE(gui.IsWindowOpen(WindowId::MainWindow));
        EXPECT_TRUE(gui.IsWindowOpen(WindowId::PlaylistWindow));
        EXPECT_TRUE(gui.queue.empty());
    }
    EXPECT_TRUE(system.sleeps.empty());
    // None of these events starts a drag of the main window.
    EXPECT_FALSE(log.Contains("gui.DragWindow 0"));
}

TEST_F(EventLoopTest, DraggingOneWindowBringsTheOtherAlongWhenTheButtonIsReleased) {
    struct Case {
        const char* what;
        bool playlist_open;
        WindowId dragged;
        platform::Point released_at;
        platform::Point main_after;
        platform::Point playlist_after;
    };
    const Case cases[] = {
        {"main dragged, playlist follows below",
         true,
         WindowId::MainWindow,
         {300, 50},
         {300, 50},
         {300, 190}},
        {"playlist dragged, main follows above",
         true,
         WindowId::PlaylistWindow,
         {10, 500},
         {10, 360},
         {10, 500}},
        {"main dragged alone", false, WindowId::MainWindow, {-20, 5}, {-20, 5}, {}},
    };
    // Each case starts afresh: the playlist is closed, the main window goes back to (100, 200) and
    // the playlist is reopened at (100, 340) when the case needs it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gui.CloseWindow(WindowId::PlaylistWindow);
        gui.MoveWindow(WindowId::MainWindow, 100, 200);
        if (c.playlist_open) OpenPlaylistWindow(100, 340);
        // drag_targets gives the place where the fake ends the drag of that window.
        gui.drag_targets = {{c.dragged, c.released_at}};
        gui.queue = {{EventKind::LeftButtonPress, c.dragged}};

        ASSERT_EQ(PassResult(), std::nullopt);

        // The dragged window stays where it was released, and the other keeps the 140-pixel gap. A
        // main window released at y 50 puts the playlist at 190; a playlist released at 500 puts
        // the main window at 360. A closed playlist reads back as the default point.
        EXPECT_EQ(gui.WindowPosition(WindowId::MainWindow).x, c.main_after.x);
        EXPECT_EQ(gui.WindowPosition(WindowId::MainWindow).y, c.main_after.y);
        EXPECT_EQ(gui.IsWindowOpen(WindowId::PlaylistWindow), c.playlist_open);
        EXPECT_EQ(gui.WindowPosition(WindowId::PlaylistWindow).x, c.playlist_after.x);
        EXPECT_EQ(gui.WindowPosition(WindowId::PlaylistWindow).y, c.playlist_after.y);
    }
}

}  // namespace
