/*
 * Drives the playback controller through a started program. The fixture starts up with the
 * built-in station directory, gives the play, pause, stop and record buttons rest and pressed
 * images, and tells the fake audio which addresses open and how long they last. Each test queues
 * GUI events and runs passes with PassResult. It then reads Playback's fields, the fake audio's
 * logged calls, the main window's title, the marquee, the position bar and the recorded sleeps.
 * Playback, model::Playlist and model::PlaylistIndex are globals shared by the controller and the
 * tests, so tests set them directly before a click.
 */
#include "audio/playback_controller.h"

#include <gtest/gtest.h>

#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "model/playlist.h"
#include "model/station_directory.h"
#include "visual/marquee.h"
#include "visual/skin_images.h"

namespace {

using namespace common;
using audio::Playback;
using visual::Marquee;

// The address of built-in item 0, which is selected after start-up.
constexpr const char* kBfm = "http://audio.bfmtv.com/bfmbusiness_128.mp3";

// A running program with the built-in directory, "Bfm" (item 0) selected, and button images,
// so that pressed and rest images can be told apart.
class PlaybackTest : public fakes::ProgramTest {
 protected:
    void SetUp() override {
        ProgramTest::SetUp();
        MakeSkinFolder();
        ASSERT_EQ(StartUpResult(), std::nullopt);
        for (ImageId id :
             {ImageId::PlayImage, ImageId::PlayPressedImage, ImageId::PauseImage,
              ImageId::PausePressedImage, ImageId::StopImage, ImageId::StopPressedImage,
              ImageId::RecordImage, ImageId::RecordPressedImage})
            visual::Skin.Images[id] = Image(40, 25);
        // Lengths are in ms and the station's is 0; an address missing here fails to open, which
        // the tests that erase entries rely on.
        audio.lengths = {{kBfm, 0}, {"/m/a.mp3", 5000}, {"/m/b.mp3", 7000}};
        // Start-up's calls are dropped so that each test's log holds only its own.
        log.calls.clear();
    }

    void Click(ControlId control) {
        gui.queue.push_back({EventKind::ControlEvent, WindowId::MainWindow, control});
        // nullopt means the pass did not end the program.
        ASSERT_EQ(PassResult(), std::nullopt);
    }
    void Select(int item) {
        // The state is set before the event, so the handler finds the new item when it reads the
        // combo.
        gui.SetControlState(ControlId::StationCombo, item);
        Click(ControlId::StationCombo);
    }
    void SetSlider(int value) {
        gui.SetControlState(ControlId::VolumeSlider, value);
        Click(ControlId::VolumeSlider);
    }
    // Two files in the playlist, file mode, entry `index` chosen.
    void UseFiles(int index) {
        model::Playlist.Insert() = {"a.mp3", "/m/a.mp3"};
        model::Playlist.Insert() = {"b.mp3", "/m/b.mp3"};
        model::PlaylistIndex = index;
        Playback.FileMode = true;
    }
    std::string Title() { return gui.windows[WindowId::MainWindow].title; }
    bool BarHidden() { return gui.controls[ControlId::PositionBar].hidden; }
    const Image* ImageOf(ImageId id) { return &visual::Skin.Images[id]; }
};

TEST_F(PlaybackTest, PlayingAStationOpensItsAddressAndShowsItsName) {
    // A shown bar and an open playlist window set up the state that playing a station must undo:
    // the bar is hidden and the playlist window is closed.
    gui.HideControl(ControlId::PositionBar, false);
    gui.OpenWindow(WindowId::PlaylistWindow, 0, 140, 300, 180, "Mp3_list",
                   platform::WindowKind::kTool);
    gui.OpenWindow(WindowId::MainWindow, 0, 0, 300, 140, gui.windows[WindowId::MainWindow].title,
                   platform::WindowKind::kPlain);

    Click(ControlId::PlayButton);

    EXPECT_TRUE(log.Contains(std::string("audio.CreateStream ") + kBfm + " 128"));
    EXPECT_TRUE(log.Contains("audio.PlaySound 1"));
    // The volume goes to the new channel only after the channel has started.
    EXPECT_LT(log.IndexOf("audio.PlaySound 1"), log.IndexOf("audio.SetVolume 101"));
    EXPECT_TRUE(Playback.IsPlaying);
    EXPECT_EQ(Title(), "Bfm");
    EXPECT_EQ(Marquee.MarqueeText, "++++++++Bfm++++++++");
    EXPECT_TRUE(BarHidden());
    EXPECT_FALSE(gui.IsWindowOpen(WindowId::PlaylistWindow));
    // Play shows its pressed image, then its rest image again.
    EXPECT_EQ(gui.image_changes, (std::vector<std::pair<ControlId, const Image*>>{
                                     {ControlId::PlayButton, ImageOf(ImageId::PlayPressedImage)},
                                     {ControlId::PlayButton, ImageOf(ImageId::PlayImage)}}));
}

TEST_F(PlaybackTest, TheAddressIsTrimmedAndLowerCasedAndTheNameTrimmed) {
    // Item 0 is replaced with padded, mixed-case text; the length is keyed by the cleaned address
    // so that the stream opens.
    model::StationTable[0] = {" Radio FG ", " HTTP://Example.COM:8000/Live.MP3?Key=A "};
    audio.lengths["http://example.com:8000/live.mp3?key=a"] = 0;

    Click(ControlId::PlayButton);

    // The address loses its surrounding spaces and is lower-cased throughout, path and query
    // included, while the name only loses its spaces.
    EXPECT_TRUE(log.Contains("audio.CreateStream http://example.com:8000/live.mp3?key=a 128"));
    EXPECT_EQ(Title(), "Radio FG");
    EXPECT_EQ(Marquee.MarqueeText, "++++++++Radio FG++++++++");
}

TEST_F(PlaybackTest, PlayDuringPlayOpensASecondSoundWithoutStoppingTheFirst) {
    Click(ControlId::PlayButton);
    Click(ControlId::PlayButton);

    EXPECT_TRUE(log.Contains("audio.PlaySound 2"));
    EXPECT_FALSE(log.Contains("audio.Stop 101"));
    // The second sound gets the next channel, 102, and the first is never stopped.
    EXPECT_EQ(Playback.CurrentChannel, 102u);
}

// Each Stop or Pause waits half a second: clicks on them meanwhile are dropped, whatever else
// waits keeps its turn.
TEST_F(PlaybackTest, ClicksOnStopAndPauseDuringTheirWaitAreDropped) {
    for (ControlId control : {ControlId::StopButton, ControlId::PauseButton}) {
        SCOPED_TRACE(NumberOf(control));
        system.sleeps.clear();
        // The first click waits, and the Stop and Pause clicks behind it are dropped. The close
        // request stays, the later Stop is dropped as well, and Play keeps its place behind the
        // close. Only one 500 ms sleep happens.
        gui.queue = {{EventKind::ControlEvent, WindowId::MainWindow, control},
                     {EventKind::ControlEvent, WindowId::MainWindow, ControlId::StopButton},
                     {EventKind::ControlEvent, WindowId::MainWindow, ControlId::PauseButton},
                     {EventKind::CloseRequest, WindowId::MainWindow},
                     {EventKind::ControlEvent, WindowId::MainWindow, ControlId::StopButton},
                     {EventKind::ControlEvent, WindowId::MainWindow, ControlId::PlayButton}};

        ASSERT_EQ(PassResult(), std::nullopt);

        EXPECT_EQ(system.sleeps, std::vector<int>{500});
        EXPECT_EQ(gui.queue,
                  (std::deque<platform::Event>{
                      {EventKind::CloseRequest, WindowId::MainWindow},
                      {EventKind::ControlEvent, WindowId::MainWindow, ControlId::PlayButton}}));
    }
}

// A failure is not shown as success: the marquee says the station does not answer, then the
// idle text and empty bars come back.
TEST_F(PlaybackTest, AStationThatDoesNotAnswerSaysSoThenPlaybackEnds) {
    // With no known lengths the station cannot open.
    audio.lengths.clear();

    Click(ControlId::PlayButton);

    EXPECT_TRUE(Playback.IsPlaying);
    EXPECT_EQ(Title(), "Bfm");
    EXPECT_EQ(Marquee.MarqueeText, "++++++++Bfm ne répond pas++++++++");
    EXPECT_TRUE(system.messages.empty());
    // 3999 ms after the click the playback still counts as playing; one more ms, 4000 in all, ends
    // it.
    system.steady_ms += 3999;
    ASSERT_EQ(PassResult(), std::nullopt);
    EXPECT_TRUE(Playback.IsPlaying);

    system.steady_ms += 1;
    ASSERT_EQ(PassResult(), std::nullopt);
    EXPECT_FALSE(Playback.IsPlaying);
    EXPECT_EQ(Marquee.MarqueeText, "Vexa-Radio By Tarvi");
    EXPECT_EQ(Title(), "Bfm");
}

// What played before must not go on under the new title, out of reach of Stop and Pause.
TEST_F(PlaybackTest, ASourceThatFailsToOpenWhileAnotherPlaysLeavesSilence) {
    struct Case {
        const char* what;
        int first_file;    // -1: the station first
        int failing_file;  // -1: the station fails
    };
    // Each case first plays one source, then tries one that fails to open; the failing file is
    // b.mp3 and the failing station is item 0.
    for (const Case& c : {Case{"station after station", -1, -1}, Case{"file after file", 0, 1},
                          Case{"file after station", -1, 1}, Case{"station after file", 0, -1}}) {
        SCOPED_TRACE(c.what);
        model::Playlist = {};
        model::Playlist.Insert() = {"a.mp3", "/m/a.mp3"};
        model::Playlist.Insert() = {"b.mp3", "/m/b.mp3"};
        audio.lengths = {{kBfm, 0}, {"/m/a.mp3", 5000}, {"/m/b.mp3", 7000}};
        Playback.FileMode = c.first_file >= 0 ? 1 : 0;
        model::PlaylistIndex = c.first_file;
        Click(ControlId::PlayButton);
        // The first source must be audible, or the silence checked below would show nothing.
        ASSERT_NE(audio.audible, 0u);

        audio.lengths.erase(c.failing_file >= 0 ? "/m/b.mp3" : kBfm);
        Playback.FileMode = c.failing_file >= 0 ? 1 : 0;
        model::PlaylistIndex = c.failing_file;
        Click(ControlId::PlayButton);

        EXPECT_EQ(audio.audible, 0u);
        // IsPlaying stays set even though nothing can be heard.
        EXPECT_TRUE(Playback.IsPlaying);
    }
}

TEST_F(PlaybackTest, PlayWithoutASelectedStationOpensNothing) {
    gui.SetControlState(ControlId::StationCombo, -1);

    Click(ControlId::PlayButton);

    EXPECT_FALSE(log.Contains("audio.CreateStream"));
    // Playing is flagged though nothing opened, the marquee is empty, and the title keeps its
    // start-up value.
    EXPECT_TRUE(Playback.IsPlaying);
    EXPECT_EQ(Marquee.MarqueeText, "");
    EXPECT_EQ(Title(), "Vexa Radio");
}

TEST_F(PlaybackTest, ChoosingASeparatorSelectsTheItemBelowItOnce) {
    // Pairs of chosen and selected items: the separators at 5 and 69 move down one, while the
    // stations at 0 and 174 stay, and every pick also leaves file mode.
    const std::pair<int, int> cases[] = {{5, 6}, {69, 70}, {0, 0}, {174, 174}};
    for (const auto& [chosen, selected] : cases) {
        Playback.FileMode = true;
        Select(chosen);
        EXPECT_EQ(gui.ControlState(ControlId::StationCombo), selected) << "chosen " << chosen;
        EXPECT_FALSE(Playback.FileMode);
    }
    // Moving past a separator queues no further combo event.
    EXPECT_TRUE(gui.queue.empty());
}

TEST_F(PlaybackTest, TheVolumeIsTheSliderValueOverAHundred) {
    // Playback.Volume holds the raw slider value, and the audio gain is that value over 100, so
    // 255 gives 2.55.
    const std::pair<int, float> cases[] = {{0, 0.0f}, {100, 1.0f}, {255, 2.55f}};
    for (const auto& [slider, gain] : cases) {
        SetSlider(slider);
        EXPECT_EQ(Playback.Volume, static_cast<float>(slider));
        EXPECT_FLOAT_EQ(audio.volume, gain);
    }
    // The volume applied at play is the slider's at that moment.
    gui.SetControlState(ControlId::VolumeSlider, 50);
    Click(ControlId::PlayButton);
    EXPECT_FLOAT_EQ(audio.volume, 0.5f);
}

TEST_F(PlaybackTest, PauseTogglesAndTheResumeShowsTheSelectedStationEvenInFileMode) {
    UseFiles(0);
    Click(ControlId::PlayButton);
    Click(ControlId::PauseButton);
    EXPECT_TRUE(Playback.IsPaused);
    EXPECT_FALSE(Playback.IsPlaying);
    EXPECT_TRUE(audio.paused);
    EXPECT_EQ(Marquee.MarqueeText, "Vexa-Radio By Tarvi");  // the idle text, after the tail

    Click(ControlId::PauseButton);

    EXPECT_FALSE(Playback.IsPaused);
    EXPECT_TRUE(Playback.IsPlaying);
    EXPECT_FALSE(audio.paused);
    // Resuming shows the selected station's name, not the playing file's, and each Pause press
    // waits 500 ms.
    EXPECT_EQ(Marquee.MarqueeText, "++++++++Bfm++++++++");
    EXPECT_EQ(system.sleeps, (std::vector<int>{500, 500}));
}

TEST_F(PlaybackTest, PauseBeforeAnyPlayGoesToTheEmptyChannel) {
    Click(ControlId::PauseButton);

    // With no play yet, the pause goes to channel 0.
    EXPECT_TRUE(log.Contains("audio.SetPaused 0 1"));
    EXPECT_TRUE(Playback.IsPaused);
}

TEST_F(PlaybackTest, PlayWhilePausedPlaysUnpausedAndLeavesThePauseFlag) {
    Click(ControlId::PauseButton);
    Click(ControlId::PlayButton);

    EXPECT_TRUE(log.Contains("audio.PlaySound 1"));
    EXPECT_FALSE(log.Contains("audio.PlaySound 1 paused"));
    EXPECT_TRUE(Playback.IsPaused);
    Click(ControlId::PauseButton);
    EXPECT_FALSE(Playback.IsPaused);
}

TEST_F(PlaybackTest, StopEndsPlaybackButKeepsModePauseAndTitle) {
    UseFiles(0);
    Click(ControlId::PlayButton);
    Playback.IsPaused = true;
    gui.image_changes.clear();

    Click(ControlId::StopButton);

    EXPECT_TRUE(log.Contains("audio.Stop 101"));
    EXPECT_FALSE(Playback.IsPlaying);
    EXPECT_EQ(Playback.PositionMs, 0);
    EXPECT_TRUE(BarHidden());
    EXPECT_TRUE(Playback.FileMode);
    EXPECT_TRUE(Playback.IsPaused);
    EXPECT_EQ(Title(), "a.mp3");
    EXPECT_EQ(system.sleeps, std::vector<int>{500});
    // Stop's pressed image comes first, then record's rest image, then Stop's rest image.
    EXPECT_EQ(gui.image_changes, (std::vector<std::pair<ControlId, const Image*>>{
                                     {ControlId::StopButton, ImageOf(ImageId::StopPressedImage)},
                                     {ControlId::RecordButton, ImageOf(ImageId::RecordImage)},
                                     {ControlId::StopButton, ImageOf(ImageId::StopImage)}}));
}

TEST_F(PlaybackTest, PlayingAFileShowsItsNameLengthAndPosition) {
    UseFiles(1);

    Click(ControlId::PlayButton);

    // A file opens with 64 where a station opens with 128, and the bar's maximum becomes the
    // file's length in ms.
    EXPECT_TRUE(log.Contains("audio.CreateStream /m/b.mp3 64"));
    EXPECT_EQ(Playback.TrackLengthMs, 7000);
    EXPECT_EQ(gui.controls[ControlId::PositionBar].maximum, 7000);
    EXPECT_FALSE(BarHidden());
    EXPECT_EQ(Title(), "b.mp3");
    EXPECT_EQ(Marquee.MarqueeText, "++++++++b.mp3++++++++");
    EXPECT_EQ(model::Playlist.CurrentIndex(), 1);

    // The next pass copies the fake's position into Playback and the bar and takes the spectrum of
    // channel 101.
    audio.position_ms = 1234;
    ASSERT_EQ(PassResult(), std::nullopt);
    EXPECT_EQ(Playback.PositionMs, 1234);
    EXPECT_EQ(gui.ControlState(ControlId::PositionBar), 1234);
    EXPECT_TRUE(log.Contains("audio.Spectrum 101"));
}

// Nothing shows the spectrum of a window that cannot be seen; the file goes on all the same.
TEST_F(PlaybackTest, AHiddenWindowFollowsThePositionWithoutTakingTheSpectrum) {
    UseFiles(1);
    Click(ControlId::PlayButton);
    // With the window unseen, the pass still follows the position but skips the spectrum, and it
    // takes the spectrum again once the window can be seen.
    surface.can_be_seen = false;
    log.calls.clear();

    audio.position_ms = 1234;
    ASSERT_EQ(PassResult(), std::nullopt);

    EXPECT_EQ(gui.ControlState(ControlId::PositionBar), 1234);
    EXPECT_FALSE(log.Contains("audio.Spectrum 101"));
    surface.can_be_seen = true;
    ASSERT_EQ(PassResult(), std::nullopt);
    EXPECT_TRUE(log.Contains("audio.Spectrum 101"));
}

TEST_F(PlaybackTest, FileModeWithoutAnythingToPlayOpensNothing) {
    struct Case {
        const char* what;
        void (*prepare)();
    };
    // In each case nothing opens, yet IsPlaying is set and the marquee is empty.
    const Case cases[] = {
        {"an empty playlist", [] {}},
        {"an index before the list",
         [] {
             model::Playlist.Insert() = {"a.mp3", "/m/a.mp3"};
             model::PlaylistIndex = -1;
         }},
        {"an index past the list",
         [] {
             model::Playlist.Insert() = {"a.mp3", "/m/a.mp3"};
             model::PlaylistIndex = 1;
         }},
        {"an empty path and no earlier file",
         [] {
             // The only entry has an empty path and no file was played before it, so there is
             // nothing to repeat.
             model::Playlist.Insert() = {"x", ""};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Playlist and index are reset so that each case starts from an empty list at index 0.
        model::Playlist = model::PlaylistModel{};
        model::PlaylistIndex = 0;
        c.prepare();
        Playback.FileMode = true;
        log.calls.clear();

        Click(ControlId::PlayButton);

        EXPECT_FALSE(log.Contains("audio.CreateStream /m/a.mp3 64"));
        EXPECT_TRUE(Playback.IsPlaying);
        EXPECT_EQ(Marquee.MarqueeText, "");
    }
}

TEST_F(PlaybackTest, AnEntryWithAnEmptyPathPlaysTheLastFileAgain) {
    UseFiles(0);
    Click(ControlId::PlayButton);
    model::Playlist.Insert() = {"no path", ""};  // after the current entry, a.mp3
    // Index 1 now names the empty-path entry, and the file opened last, a.mp3, is opened again.
    model::PlaylistIndex = 1;
    log.calls.clear();

    Click(ControlId::PlayButton);

    EXPECT_TRUE(log.Contains("audio.CreateStream /m/a.mp3 64"));
}

TEST_F(PlaybackTest, AtTheEndOfAFileTheNextOneStartsOnALaterPass) {
    UseFiles(0);
    Click(ControlId::PlayButton);
    // A position equal to a.mp3's 5000 ms length marks its end.
    audio.position_ms = 5000;
    log.calls.clear();

    ASSERT_EQ(PassResult(), std::nullopt);  // the end is seen

    EXPECT_TRUE(log.Contains("audio.Stop 101"));
    EXPECT_EQ(Playback.PositionMs, 0);
    EXPECT_EQ(gui.ControlState(ControlId::PositionBar), 0);
    EXPECT_EQ(model::PlaylistIndex, 1);
    EXPECT_FALSE(log.Contains("audio.CreateStream /m/b.mp3 64"));
    // The pass that sees the end stops channel 101, moves the index to 1 and only queues a Play
    // click; b.mp3 opens when a later pass handles that click.
    ASSERT_EQ(gui.queue.size(), 1u);
    EXPECT_EQ(gui.queue.front(), (platform::Event{EventKind::ControlEvent, WindowId::MainWindow,
                                                  ControlId::PlayButton}));

    audio.position_ms = 0;
    ASSERT_EQ(PassResult(), std::nullopt);  // the queued click

    EXPECT_TRUE(log.Contains("audio.CreateStream /m/b.mp3 64"));
    EXPECT_EQ(Title(), "b.mp3");
}

TEST_F(PlaybackTest, AtTheEndOfTheLastFilePlaybackStops) {
    UseFiles(1);
    Click(ControlId::PlayButton);
    // 7000 ms is b.mp3's full length, and no entry follows it.
    audio.position_ms = 7000;

    ASSERT_EQ(PassResult(), std::nullopt);

    EXPECT_FALSE(Playback.IsPlaying);
    // The index stays on the last entry and no Play click is queued; the bar returns to 0 and the
    // title keeps the file's name.
    EXPECT_EQ(model::PlaylistIndex, 1);
    EXPECT_TRUE(gui.queue.empty());
    EXPECT_EQ(gui.ControlState(ControlId::PositionBar), 0);
    EXPECT_EQ(Marquee.MarqueeText, "Vexa-Radio By Tarvi");
    EXPECT_EQ(Title(), "b.mp3");
}

}  // namespace
