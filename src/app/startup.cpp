/*
 * Brings the program up in a fixed order, then hands control to the event loop. StartUp resets
 * shared state, checks for the skin folder, binds the audio engine and the drawing layer, loads
 * skin images and settings, writes default preferences when none exist, recovers leftover
 * recordings, opens the main window, fills the station list and shapes the window. Each Require
 * step shows an error and calls ExitProgram when its check fails.
 */
#include "app/startup.h"

#include <filesystem>
#include <system_error>

#include "app/event_loop.h"
#include "app/exit_program.h"
#include "app/own_stations.h"
#include "app/preferences.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "audio/engine_binding.h"
#include "audio/playback_controller.h"
#include "audio/recorder.h"
#include "common/messages.h"
#include "model/playlist.h"
#include "model/station_directory.h"
#include "platform/platform.h"
#include "ui/main_window.h"
#include "ui/window_shape.h"
#include "visual/bars.h"
#include "visual/marquee.h"
#include "visual/screen.h"
#include "visual/skin_images.h"

namespace app {
namespace {

constexpr const char* kSkinFolderName = "Graph";
// The recorder's reply buffer is set to this many spaces before the audio engine is bound.
constexpr int kMciReplyLength = 256;

void RequireSkinFolder() {
    std::error_code error;
    // The error_code overload does not throw: a folder that cannot be examined counts as missing.
    if (std::filesystem::is_directory(kSkinFolderName, error)) return;
    platform::ShowError(common::kErrorTitleLower, common::kMissingSkinFolderText);
    ExitProgram();
}

void RequireDrawingLayer() {
    if (visual::InitialiseDrawingLayer()) return;
    platform::ShowError(common::kErrorTitle, common::kNoDrawingLayerText);
    ExitProgram();
}

// A program without its window could only be ended from outside: say so and end instead.
void RequireMainWindow() {
    if (platform::TheGui().IsWindowOpen(common::WindowId::MainWindow)) return;
    platform::ShowError(common::kErrorTitle, common::kNoMainWindowText);
    ExitProgram();
}

void SetUpSharedState() {
    visual::Marquee.WrapPosition = visual::kMarqueeWrapPosition;
    visual::Screen.ScreenOpen = false;
    model::Playlist = model::PlaylistModel{};
    model::StationTable.clear();
    visual::AllocateBarTables();
    visual::LoadMarqueeFont();
    audio::Recorder.IsRecording = false;
    audio::Playback.IsPlaying = false;
}

}  // namespace

void StartUp() {
    ResetProgramState();
    RequireSkinFolder();
    visual::Skin.SkinFolder = std::string(kSkinFolderName) + "/";
    audio::Recorder.MciReplyBuffer.assign(kMciReplyLength, ' ');
    audio::BindAudioEngine();
    RequireDrawingLayer();
    SetUpSharedState();
    visual::LoadSkinImages();
    LoadSettings();
    WriteDefaultPreferences();
    audio::RecoverLeftoverRecordings();
    ui::OpenMainWindow();
    // Checked right after opening, before any step that fills or shapes the main window.
    RequireMainWindow();
    model::FillStationDirectory();
    LoadOwnStations();
    model::SelectSavedStation();
    ui::ShapeWindow(common::WindowId::MainWindow, common::ImageId::SkinImage, common::kWhite);
}

void Run() {
    StartUp();
    RunEventLoop();
}

}  // namespace app
