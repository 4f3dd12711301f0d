#include "app/exit_program.h"

#include <cstdlib>

#include "app/settings.h"
#include "audio/playback_controller.h"
#include "audio/recorder.h"
#include "common/ids.h"
#include "platform/platform.h"
#include "visual/screen.h"

namespace app {
namespace {

constexpr int kCloseDelayMs = 500;

// A recording still running is saved and named as Stop would do it: ending the program must not
// lose it.
void FinishRecording() {
    if (!audio::Recorder.IsRecording) return;
    audio::StopRecording(audio::kRecordingFile);
    audio::Recorder.IsRecording = false;
}

}  // namespace

void ExitProgram() {
    FinishRecording();
    // The sound ends with the program; the engine keeps what it learnt of the station.
    platform::TheAudioEngine().Stop(audio::Playback.CurrentChannel);
    visual::ReleaseDrawingLayer();
    platform::TheGui().CloseWindow(common::WindowId::PlaylistWindow);
    platform::TheGui().CloseWindow(common::WindowId::MainWindow);
    platform::TheSystem().Exit(0);
    // Exit never returns; this only tells the compiler so.
    std::_Exit(0);
}

// The recording is named while the window still tells which station is chosen.
void OrderlyExit() {
    SaveSettings();
    FinishRecording();
    platform::TheSystem().Sleep(kCloseDelayMs);
    platform::TheGui().CloseWindow(common::WindowId::MainWindow);
    ExitProgram();
}

}  // namespace app
