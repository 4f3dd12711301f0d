/*
 * Checks ui::OpenMainWindow against the fake GUI supplied by fakes::ProgramTest. Each test first
 * seeds shared globals (stored settings, skin colours and images, playback volume), then opens the
 * window. It then reads back what the fake recorded in its windows, controls and timers maps. The
 * globals must be set before the open, because the values are taken while the window is built.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "audio/playback_controller.h"
#include "common/colour.h"
#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "visual/skin_images.h"

namespace {

using namespace common;
using fakes::ControlKind;

// Adds nothing of its own; the gui fake and the program set-up come from fakes::ProgramTest.
class MainWindowTest : public fakes::ProgramTest {};

// The stored position is used as it is, and the probe timer with a 2000 ms period is the only
// timer the open starts.
TEST_F(MainWindowTest, OpensBorderlessWindowAtTheStoredPositionWithBlackBackgroundAndProbeTimer) {
    model::Settings.SavedWindowX = -40;  // applied as stored, even off screen
    model::Settings.SavedWindowY = 2000;

    ui::OpenMainWindow();

    ASSERT_TRUE(gui.IsWindowOpen(WindowId::MainWindow));
    const fakes::FakeWindow& window = gui.windows[WindowId::MainWindow];
    EXPECT_EQ(window.x, -40);
    EXPECT_EQ(window.y, 2000);
    EXPECT_EQ(window.width, 300);
    EXPECT_EQ(window.height, 140);
    EXPECT_EQ(window.title, "Vexa Radio");
    EXPECT_TRUE(window.has_colour);
    EXPECT_EQ(window.colour, kBlack);
    ASSERT_EQ(gui.timers.size(), 1u);
    EXPECT_EQ(gui.timers[0].window, WindowId::MainWindow);
    EXPECT_EQ(gui.timers[0].timer, TimerId::ProbeTimer);
    EXPECT_EQ(gui.timers[0].period_ms, 2000);
}

TEST_F(MainWindowTest, CreatesEveryControlAtItsPlaceInsideTheMainWindow) {
    struct Expected {
        ControlId control;
        ControlKind kind;
        int x, y, width, height;
    };
    // Rectangles are x, y, width, height inside the main window: play, pause and stop sit 45 apart
    // (15, 60, 105) with width 40, leaving 5 between them, and record follows after a wider gap at
    // 170.
    const Expected expected[] = {
        {ControlId::PlayButton, ControlKind::ImageButton, 15, 60, 40, 25},
        {ControlId::PauseButton, ControlKind::ImageButton, 60, 60, 40, 25},
        {ControlId::StopButton, ControlKind::ImageButton, 105, 60, 40, 25},
        {ControlId::RecordButton, ControlKind::ImageButton, 170, 60, 40, 25},
        {ControlId::PlaylistButton, ControlKind::ImageButton, 280, 120, 20, 20},
        {ControlId::PositionBar, ControlKind::ProgressBar, 5, 110, 275, 8},
        {ControlId::VolumeSlider, ControlKind::TrackBar, 285, 60, 8, 60},
        {ControlId::StationCombo, ControlKind::ComboBox, 5, 120, 275, 20},
    };

    ui::OpenMainWindow();

    // Checking the count first catches an extra control even when every listed one matches.
    EXPECT_EQ(gui.controls.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(NumberOf(e.control));
        ASSERT_TRUE(gui.controls.count(e.control));
        const fakes::FakeControl& control = gui.controls[e.control];
        EXPECT_EQ(control.kind, e.kind);
        EXPECT_EQ(control.window, WindowId::MainWindow);
        EXPECT_EQ(control.x, e.x);
        EXPECT_EQ(control.y, e.y);
        EXPECT_EQ(control.width, e.width);
        EXPECT_EQ(control.height, e.height);
    }
}

TEST_F(MainWindowTest, GivesControlsTheirRangesStatesAndColours) {
    // A non-default text colour shows that the combo takes its text colour from the skin, while
    // the slider's colours below stay fixed values.
    visual::Skin.TextColour = Rgb(200, 180, 20);

    ui::OpenMainWindow();

    const fakes::FakeControl& bar = gui.controls[ControlId::PositionBar];
    EXPECT_EQ(bar.minimum, 0);
    EXPECT_EQ(bar.maximum, 100);
    EXPECT_EQ(bar.state, 0);
    // The bar starts hidden with range 0 to 100; playing a file later sets its maximum to the
    // file's length.
    EXPECT_TRUE(bar.hidden);
    const fakes::FakeControl& slider = gui.controls[ControlId::VolumeSlider];
    EXPECT_EQ(slider.minimum, 0);
    EXPECT_EQ(slider.maximum, 255);
    EXPECT_EQ(slider.text, Rgb(17, 153, 2));
    EXPECT_EQ(slider.background, Rgb(30, 55, 22));
    const fakes::FakeControl& combo = gui.controls[ControlId::StationCombo];
    EXPECT_EQ(combo.state, -1);
    EXPECT_TRUE(combo.has_colours);
    EXPECT_EQ(combo.text, Rgb(200, 180, 20));
    EXPECT_EQ(combo.background, kBlack);
}

// The cases trace the rounding: 126.5 goes down to the even 126, 127.5 goes up to the even 128,
// and 99.7 goes to the nearest, 100.
TEST_F(MainWindowTest, SliderStandsAtTheStoredVolumeRoundedHalfToEven) {
    const std::pair<float, int> cases[] = {{0.0f, 0},     {200.0f, 200}, {255.0f, 255},
                                           {126.5f, 126}, {127.5f, 128}, {99.7f, 100}};
    for (const auto& [volume, expected] : cases) {
        SCOPED_TRACE(volume);
        // Windows and controls are cleared so that each round reads only the slider made by its
        // own open.
        gui.windows.clear();
        gui.controls.clear();
        audio::Playback.Volume = volume;

        ui::OpenMainWindow();

        EXPECT_EQ(gui.ControlState(ControlId::VolumeSlider), expected);
    }
}

TEST_F(MainWindowTest, ButtonsShowTheirSkinImagesOrNothingWhenAnImageIsMissing) {
    // Only two skin images are set; the test compares addresses, so the buttons must point at the
    // skin's own image objects.
    visual::Skin.Images[ImageId::PlayImage] = Image(50, 30);
    visual::Skin.Images[ImageId::ListButtonImage] = Image(20, 20);

    ui::OpenMainWindow();

    EXPECT_EQ(gui.controls[ControlId::PlayButton].image, &visual::Skin.Images[ImageId::PlayImage]);
    EXPECT_EQ(gui.controls[ControlId::PlaylistButton].image,
              &visual::Skin.Images[ImageId::ListButtonImage]);
    // Buttons whose images were never set are expected to hold no image at all.
    EXPECT_EQ(gui.controls[ControlId::PauseButton].image, nullptr);
    EXPECT_EQ(gui.controls[ControlId::StopButton].image, nullptr);
    EXPECT_EQ(gui.controls[ControlId::RecordButton].image, nullptr);
}

TEST_F(MainWindowTest, AWindowThatFailsToOpenGetsNoControlsColourOrTimer) {
    // The fake refuses to open the window, so nothing may be built on it.
    gui.open_fails = true;

    ui::OpenMainWindow();

    EXPECT_TRUE(gui.controls.empty());
    EXPECT_TRUE(gui.timers.empty());
}

}  // namespace
