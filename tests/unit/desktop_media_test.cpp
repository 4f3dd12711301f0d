#include "app/desktop_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "audio/playback_controller.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "model/playlist.h"

namespace {

using namespace common;
using audio::Playback;
using platform::MediaVerb;
using platform::NowPlaying;
using platform::PlaybackStatus;

constexpr const char* kBide = "http://relay1.bide-et-musique.com:9100/";
constexpr int kBideItem = 1;

// A running program whose station "Bide et musique" opens, and two files that open.
class DesktopMediaTest : public fakes::ProgramTest {
 protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartRunningAt(0, 0);
        audio.lengths = {{kBide, 0}, {"/m/a.mp3", 5000}, {"/m/b.mp3", 7000}};
        gui.SetControlState(ControlId::StationCombo, kBideItem);
    }

    void Pass() { ASSERT_EQ(PassResult(), std::nullopt); }
    void Click(ControlId control) {
        gui.queue.push_back({EventKind::ControlEvent, WindowId::MainWindow, control});
        Pass();
    }
    // The request is taken on the next pass; returns what it queued.
    std::deque<platform::Event> Ask(MediaVerb verb, double volume = 0.0,
                                    std::int64_t position_us = 0) {
        gui.queue.clear();
        media.requests.push_back({verb, volume, position_us});
        Pass();
        std::deque<platform::Event> queued;
        queued.swap(gui.queue);
        return queued;
    }
    // A quarter of a second later the desktop has been told of any change.
    void LaterPass() {
        system.steady_ms += 250;
        Pass();
    }
    const NowPlaying& Published() const { return media.published.back(); }
    std::string ToolTip() { return gui.windows[WindowId::MainWindow].tool_tip; }
};

enum class State { kNeverStarted, kPlaying, kPaused, kStoppedWhilePaused };

// The buttons toggle; the desktop's verbs do not, so each becomes the click that does what it
// asks in the state the player is in, or nothing.
TEST_F(DesktopMediaTest, EachVerbBecomesTheClickThatDoesWhatItAsks) {
    const auto enter = [this](State state) {
        Click(ControlId::StopButton);
        Playback.IsPaused = false;
        if (state == State::kNeverStarted) return;
        Click(ControlId::PlayButton);
        if (state == State::kPlaying) return;
        Click(ControlId::PauseButton);
        if (state == State::kPaused) return;
        Click(ControlId::StopButton);
    };
    const std::optional<ControlId> none;
    const struct {
        State state;
        PlaybackStatus status;
        MediaVerb verb;
        std::optional<ControlId> click;
    } cases[] = {
        {State::kPlaying, PlaybackStatus::kPlaying, MediaVerb::kPlay, none},
        {State::kPlaying, PlaybackStatus::kPlaying, MediaVerb::kPause, ControlId::PauseButton},
        {State::kPlaying, PlaybackStatus::kPlaying, MediaVerb::kPlayPause, ControlId::PauseButton},
        {State::kPlaying, PlaybackStatus::kPlaying, MediaVerb::kStop, ControlId::StopButton},
        {State::kPaused, PlaybackStatus::kPaused, MediaVerb::kPlay, ControlId::PauseButton},
        {State::kPaused, PlaybackStatus::kPaused, MediaVerb::kPause, none},
        {State::kPaused, PlaybackStatus::kPaused, MediaVerb::kPlayPause, ControlId::PauseButton},
        {State::kPaused, PlaybackStatus::kPaused, MediaVerb::kStop, ControlId::StopButton},
        {State::kNeverStarted, PlaybackStatus::kStopped, MediaVerb::kPlay, ControlId::PlayButton},
        {State::kNeverStarted, PlaybackStatus::kStopped, MediaVerb::kPause, none},
        {State::kNeverStarted, PlaybackStatus::kStopped, MediaVerb::kPlayPause,
         ControlId::PlayButton},
        {State::kNeverStarted, PlaybackStatus::kStopped, MediaVerb::kStop, none},
        // Stop leaves the pause flag up: the player is stopped all the same.
        {State::kStoppedWhilePaused, PlaybackStatus::kStopped, MediaVerb::kPlay,
         ControlId::PlayButton},
        {State::kStoppedWhilePaused, PlaybackStatus::kStopped, MediaVerb::kPause, none},
        {State::kStoppedWhilePaused, PlaybackStatus::kStopped, MediaVerb::kPlayPause,
         ControlId::PlayButton},
        {State::kStoppedWhilePaused, PlaybackStatus::kStopped, MediaVerb::kStop, none},
    };
    for (const auto& c : cases) {
        enter(c.state);
        const int verb = static_cast<int>(c.verb);
        EXPECT_EQ(app::CurrentNowPlaying().status, c.status) << "verb " << verb;

        const auto queued = Ask(c.verb);

        if (c.click) {
            ASSERT_EQ(queued.size(), 1u) << "verb " << verb;
            EXPECT_EQ(queued.front(),
                      (platform::Event{EventKind::ControlEvent, WindowId::MainWindow, *c.click}))
                << "verb " << verb;
        } else {
            EXPECT_TRUE(queued.empty()) << "verb " << verb;
        }
    }
}

// Group titles are skipped, both ways and round the ends of the list; then the station plays.
TEST_F(DesktopMediaTest, NextAndPreviousChooseTheNeighbouringStationAndPlayIt) {
    const struct {
        int from;
        MediaVerb verb;
        int to;
    } cases[] = {
        {1, MediaVerb::kNext, 2},       {4, MediaVerb::kNext, 6},   {6, MediaVerb::kPrevious, 4},
        {71, MediaVerb::kPrevious, 68}, {174, MediaVerb::kNext, 0}, {0, MediaVerb::kPrevious, 174},
        {-1, MediaVerb::kNext, 0},
    };
    std::deque<platform::Event> queued;
    for (const auto& c : cases) {
        gui.SetControlState(ControlId::StationCombo, c.from);

        queued = Ask(c.verb);

        EXPECT_EQ(gui.ControlState(ControlId::StationCombo), c.to) << c.from;
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued.front().control, ControlId::PlayButton);
    }
    gui.queue = queued;
    Pass();
    EXPECT_TRUE(log.Contains("audio.CreateStream http://audio.bfmtv.com/bfmbusiness_128.mp3 128"));
}

TEST_F(DesktopMediaTest, InFileModeNextAndPreviousMoveInThePlaylist) {
    model::Playlist.Insert() = {"a.mp3", "/m/a.mp3"};
    model::Playlist.Insert() = {"b.mp3", "/m/b.mp3"};
    model::PlaylistIndex = 0;
    Playback.FileMode = true;
    const struct {
        MediaVerb verb;
        int index;
    } steps[] = {{MediaVerb::kNext, 1}, {MediaVerb::kNext, 0}, {MediaVerb::kPrevious, 1}};
    std::deque<platform::Event> queued;
    for (const auto& step : steps) {
        queued = Ask(step.verb);
        EXPECT_EQ(model::PlaylistIndex, step.index);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued.front().control, ControlId::PlayButton);
    }
    gui.queue = queued;
    Pass();
    EXPECT_TRUE(log.Contains("audio.CreateStream /m/b.mp3 64"));
    EXPECT_EQ(gui.ControlState(ControlId::StationCombo), kBideItem);
}

// The desktop's volume is the slider's value / 100, which it moves; the sound follows.
TEST_F(DesktopMediaTest, TheVolumeMovesTheSlider) {
    Click(ControlId::PlayButton);
    const struct {
        double asked;
        int slider;
    } cases[] = {{0.42, 42}, {2.55, 255}, {9.0, 255}, {-1.0, 0}, {1.0, 100}, {NAN, 100}};
    for (const auto& c : cases) {
        Ask(MediaVerb::kVolume, c.asked);
        EXPECT_EQ(gui.ControlState(ControlId::VolumeSlider), c.slider) << c.asked;
        EXPECT_FLOAT_EQ(audio.volume, c.slider / 100.0f) << c.asked;
        LaterPass();
        EXPECT_DOUBLE_EQ(Published().volume, c.slider / 100.0) << c.asked;
    }
}

TEST_F(DesktopMediaTest, RaiseAndQuitReachTheWindow) {
    Ask(MediaVerb::kRaise);
    EXPECT_EQ(gui.windows[WindowId::MainWindow].raises, 1);
    const auto queued = Ask(MediaVerb::kQuit);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front(), (platform::Event{EventKind::CloseRequest, WindowId::MainWindow}));
}

// The desktop and the window's tooltip hear what plays: the station's title as it sends it, the
// artist when the title names one, or the file; and only what changed.
TEST_F(DesktopMediaTest, WhatPlaysIsPublishedWhenItChanges) {
    Click(ControlId::PlayButton);
    LaterPass();
    EXPECT_EQ(Published().status, PlaybackStatus::kPlaying);
    EXPECT_EQ(Published().title, "Bide et musique");
    EXPECT_EQ(Published().album, "Bide et musique");
    EXPECT_EQ(Published().url, kBide);
    EXPECT_EQ(ToolTip(), "Bide et musique");

    audio.stream_title = "Les Charlots - Merci patron";
    Pass();  // not a quarter of a second yet
    EXPECT_EQ(Published().title, "Bide et musique");
    LaterPass();
    EXPECT_EQ(Published().title, "Les Charlots - Merci patron");
    EXPECT_EQ(Published().artist, "Les Charlots");
    EXPECT_EQ(ToolTip(), "Bide et musique\nLes Charlots - Merci patron");
    const std::size_t published = media.published.size();
    LaterPass();
    EXPECT_EQ(media.published.size(), published);
    const std::uint32_t station_track = Published().track;

    model::Playlist.Insert() = {"a.mp3", "/m/a.mp3"};
    model::PlaylistIndex = 0;
    Playback.FileMode = true;
    Click(ControlId::PlayButton);
    LaterPass();
    EXPECT_EQ(Published().title, "a.mp3");
    EXPECT_EQ(Published().url, "/m/a.mp3");
    EXPECT_EQ(Published().album, "");
    EXPECT_NE(Published().track, station_track);
    EXPECT_EQ(ToolTip(), "a.mp3");

    Click(ControlId::StopButton);
    LaterPass();
    NowPlaying stopped;
    stopped.volume = Published().volume;
    EXPECT_EQ(Published(), stopped);
    EXPECT_EQ(ToolTip(), "");
}

// A station's time shift is a track the desktop can move in: its position and length are
// published, a seek moves by an offset and a new position goes there, each told as a seek;
// without a time shift (a file, a station without one) nothing moves.
TEST_F(DesktopMediaTest, ASeekMovesWithinTheStationsTimeShift) {
    Click(ControlId::PlayButton);
    audio.time_shift = {.heard_ms = 30'000, .kept_ms = 90'400};
    LaterPass();
    EXPECT_TRUE(Published().can_seek);
    EXPECT_EQ(Published().position_us, 30'000'000);
    EXPECT_EQ(Published().length_us, 91'000'000);
    const std::uint32_t seeks = Published().seeks;

    struct Case {
        MediaVerb verb;
        std::int64_t position_us;
        int heard_ms;
    };
    const Case cases[] = {
        {MediaVerb::kSeek, -10'000'000, 20'000}, {MediaVerb::kSeek, 5'500'000, 25'500},
        {MediaVerb::kSeek, -60'000'000, 0},      {MediaVerb::kSetPosition, 80'000'000, 80'000},
        {MediaVerb::kSeek, 600'000'000, 90'400},  // past live: live
    };
    for (const Case& c : cases) {
        Ask(c.verb, 0.0, c.position_us);
        EXPECT_EQ(audio.time_shift.heard_ms, c.heard_ms);
    }
    LaterPass();
    EXPECT_EQ(Published().seeks, seeks + 5);
    EXPECT_EQ(Published().position_us, 90'400'000);

    audio.time_shift = {};
    LaterPass();
    EXPECT_FALSE(Published().can_seek);
    Ask(MediaVerb::kSeek, 0.0, 1'000'000);
    EXPECT_EQ(std::count_if(
                  log.calls.begin(), log.calls.end(),
                  [](const std::string& call) { return call.starts_with("audio.SeekTimeShift"); }),
              5);
}

}  // namespace
