/*
 * Builds the main window: it is opened at the saved position with the fixed main size, and only
 * when that succeeds are the transport buttons, the controls placed from the window's own size,
 * the station combo, a black background and a repeating probe timer added. The visualisation
 * screen is opened afterwards whether or not the window opened.
 */
#include "ui/main_window.h"

#include "audio/playback_controller.h"
#include "common/ids.h"
#include "common/rounding.h"
#include "model/settings.h"
#include "platform/platform.h"
#include "visual/screen.h"
#include "visual/skin_images.h"

namespace ui {
namespace {

using common::Colour;
using common::ControlId;
using common::ImageId;
using common::kBlack;
using common::kMainWindowHeight;
using common::kMainWindowWidth;
using common::Rgb;
using common::RoundHalfEven;
using common::TimerId;
using common::WindowId;

constexpr Colour kSliderText = Rgb(17, 153, 2);
constexpr Colour kSliderBackground = Rgb(30, 55, 22);
constexpr int kProbePeriodMs = 2000;

void CreateTransportButtons() {
    platform::Gui& gui = platform::TheGui();
    // Four 40 x 25 buttons on row 60: play, pause and stop stand 5 pixels apart, and record
    // follows after a 25-pixel gap.
    gui.CreateImageButton(ControlId::PlayButton, 15, 60, 40, 25,
                          visual::ImageOf(ImageId::PlayImage));
    gui.CreateImageButton(ControlId::PauseButton, 60, 60, 40, 25,
                          visual::ImageOf(ImageId::PauseImage));
    gui.CreateImageButton(ControlId::StopButton, 105, 60, 40, 25,
                          visual::ImageOf(ImageId::StopImage));
    gui.CreateImageButton(ControlId::RecordButton, 170, 60, 40, 25,
                          visual::ImageOf(ImageId::RecordImage));
}

// Positions that depend on the window's size are read from the window itself.
void CreateSizedControls(int width, int height) {
    platform::Gui& gui = platform::TheGui();
    // A 20 x 20 button at (width - 20, height - 20) sits flush in the window's bottom-right
    // corner.
    gui.CreateImageButton(ControlId::PlaylistButton, width - 20, height - 20, 20, 20,
                          visual::ImageOf(ImageId::ListButtonImage));
    // Spans 0 to 100 and starts hidden.
    gui.CreateProgressBar(ControlId::PositionBar, 5, 110, width - 25, 8, 0, 100);
    gui.HideControl(ControlId::PositionBar, true);
    gui.CreateTrackBar(ControlId::VolumeSlider, width - 15, 60, 8, 60, 0, 255);
    gui.SetControlColours(ControlId::VolumeSlider, kSliderText, kSliderBackground);
    // The slider runs 0 to 255 and takes the volume rounded half to even: 127.5 gives 128, 126.5
    // gives 126.
    gui.SetControlState(ControlId::VolumeSlider, RoundHalfEven(audio::Playback.Volume));
}

void CreateStationCombo() {
    platform::Gui& gui = platform::TheGui();
    gui.CreateComboBox(ControlId::StationCombo, 5, 120, 275, 20);
    gui.SetControlColours(ControlId::StationCombo, visual::Skin.TextColour, kBlack);
}

void CreateControls() {
    platform::Gui& gui = platform::TheGui();
    CreateTransportButtons();
    CreateSizedControls(gui.WindowWidth(WindowId::MainWindow),
                        gui.WindowHeight(WindowId::MainWindow));
    CreateStationCombo();
    // The skin is painted from pixel (1, 1) on, so the top row and left column show this black.
    gui.SetWindowColour(WindowId::MainWindow, kBlack);
    // Fires every kProbePeriodMs, that is every 2000 ms, on the main window.
    gui.AddTimer(WindowId::MainWindow, TimerId::ProbeTimer, kProbePeriodMs);
}

}  // namespace

void OpenMainWindow() {
    const bool opened = platform::TheGui().OpenWindow(
        WindowId::MainWindow, model::Settings.SavedWindowX, model::Settings.SavedWindowY,
        kMainWindowWidth, kMainWindowHeight, "Vexa Radio", platform::WindowKind::kPlain);
    // The controls need the window, so a failed open skips them all.
    if (opened) CreateControls();
    visual::OpenVisualScreen();
}

}  // namespace ui
