#include "audio/playback_controller.h"

#include <algorithm>
#include <cctype>

#include "audio/recorder.h"
#include "common/ids.h"
#include "common/text.h"
#include "model/playlist.h"
#include "model/station_directory.h"
#include "platform/platform.h"
#include "visual/bars.h"
#include "visual/marquee.h"
#include "visual/screen.h"
#include "visual/skin_images.h"

namespace audio {
namespace {

using common::ControlId;
using common::EventKind;
using common::FilePart;
using common::ImageId;
using common::Lower;
using common::TrimSpaces;
using common::WindowId;

constexpr int kHandlerPauseMs = 500;
constexpr const char* kPlayingMark = "++++++++";
constexpr const char* kNotAnswering = " ne répond pas";
// How long a station that does not answer says so before the idle text comes back.
constexpr std::int64_t kNotAnsweringShownMs = 4000;

platform::Gui& Gui() { return platform::TheGui(); }
platform::AudioEngine& Engine() { return platform::TheAudioEngine(); }

void OpenAndPlay(const std::string& source, int mode) {
    Playback.CurrentSound = Engine().CreateStream(source, mode);
    Playback.TrackLengthMs = Engine().LengthMs(Playback.CurrentSound);
}

// A source that did not open replaces what played with silence: the old sound must not go on
// under the new title, out of reach of Stop and Pause, whose channel is now none.
void StartChannel() {
    if (Playback.CurrentSound == 0) Engine().Stop(Playback.CurrentChannel);
    Playback.CurrentChannel = Engine().PlaySound(Playback.CurrentSound, false);
}

void PlayStation() {
    const model::StationEntry* station = model::SelectedStation();
    if (!station) return;
    // The built-in addresses are opened in lower case, as they always have been; the listener's
    // own as written, since a server's paths may depend on case.
    const std::string trimmed = TrimSpaces(station->Url);
    const std::string address = station->Own ? trimmed : Lower(trimmed);
    Playback.StationName = station->Name;
    Playback.StationUrl = trimmed;
    Gui().SetWindowTitle(WindowId::MainWindow, TrimSpaces(station->Name));
    OpenAndPlay(address, platform::kOpenStationAddress);
    StartChannel();
    ApplyVolume();
    visual::Marquee.MarqueeText = PlayingText(station->Name);
    Gui().HideControl(ControlId::PositionBar, true);
    // The playlist toggle keeps its value: the next click on its button finds it unchanged.
    if (Gui().IsWindowOpen(WindowId::PlaylistWindow)) Gui().CloseWindow(WindowId::PlaylistWindow);
}

// An entry with an empty path plays the file that was opened last.
void PlayPlaylistEntry() {
    if (model::Playlist.Count() < 1) return;
    model::Playlist.SelectIndex(model::PlaylistIndex);
    const model::PlaylistEntry* entry = model::Playlist.Current();
    if (!entry) return;
    if (!entry->Path.empty()) Playback.CurrentFile = entry->Path;
    if (Playback.CurrentFile.empty()) return;
    OpenAndPlay(Playback.CurrentFile, platform::kOpenLocalFile);
    Gui().SetControlRange(ControlId::PositionBar, 0, Playback.TrackLengthMs);
    Gui().SetWindowTitle(WindowId::MainWindow, FilePart(Playback.CurrentFile));
    Gui().HideControl(ControlId::PositionBar, false);
    StartChannel();
    visual::Marquee.MarqueeText = PlayingText(FilePart(Playback.CurrentFile));
    ApplyVolume();
}

// A station whose open failed is not shown as playing: the marquee says so for a few seconds,
// then playback counts as ended and the idle text comes back.
void WatchStationOpen() {
    if (Engine().StreamState(Playback.CurrentSound) != platform::OpenState::kFailed) return;
    const std::int64_t now = platform::TheSystem().SteadyMs();
    if (Playback.NotAnsweringSinceMs < 0) {
        Playback.NotAnsweringSinceMs = now;
        visual::Marquee.MarqueeText = NotAnsweringText(Playback.StationName);
    } else if (now - Playback.NotAnsweringSinceMs >= kNotAnsweringShownMs) {
        Playback.IsPlaying = false;
        Playback.NotAnsweringSinceMs = -1;
    }
}

// Pause and Stop each wait half a second; clicks on them meanwhile are dropped, so that a burst
// of clicks cannot hold Play, the close request or the right press for many such waits.
void WaitWithoutPilingUp() {
    platform::TheSystem().Sleep(kHandlerPauseMs);
    Gui().DiscardControlEvents(ControlId::PauseButton);
    Gui().DiscardControlEvents(ControlId::StopButton);
}

// The spectrum is only wanted for a frame that will be shown: a hidden window saves the analysis.
void FollowSpectrum() {
    if (!visual::FrameWillShow()) return;
    Engine().Spectrum(Playback.CurrentChannel, visual::Bars.SpectrumBuffer.data());
    visual::UpdateSpectrumBars();
}

// The next entry starts through a queued click, on a later pass, like a click of the user.
void EndOfFile() {
    Engine().Stop(Playback.CurrentChannel);
    Playback.PositionMs = 0;
    Gui().SetControlState(ControlId::PositionBar, 0);
    if (model::PlaylistIndex < model::Playlist.Count() - 1) {
        ++model::PlaylistIndex;
        if (Gui().IsWindowOpen(WindowId::PlaylistWindow))
            Gui().SetControlState(ControlId::PlaylistView, model::PlaylistIndex);
        PostPlayClick();
    } else {
        Playback.IsPlaying = false;
    }
}

void PollFile() {
    Playback.PositionMs = Engine().PositionMs(Playback.CurrentChannel);
    if (Playback.PositionMs > 0 && Playback.IsPlaying) {
        Gui().SetControlState(ControlId::PositionBar, Playback.PositionMs);
        FollowSpectrum();
    }
    if (Playback.PositionMs == Playback.TrackLengthMs && Playback.PositionMs > 0) EndOfFile();
}

}  // namespace

PlaybackState Playback;

void ResetPlayback() { Playback = PlaybackState{}; }

std::string PlayingText(const std::string& name) {
    return kPlayingMark + TrimSpaces(name) + kPlayingMark;
}

std::string NotAnsweringText(const std::string& name) {
    return kPlayingMark + TrimSpaces(name) + kNotAnswering + kPlayingMark;
}

void OnPlayClicked() {
    Gui().SetButtonImage(ControlId::PlayButton, visual::ImageOf(ImageId::PlayPressedImage));
    visual::Marquee.MarqueeText.clear();
    Playback.IsPlaying = true;
    Playback.NotAnsweringSinceMs = -1;
    if (!Playback.FileMode) {
        PlayStation();
    } else {
        PlayPlaylistEntry();
    }
    Gui().SetButtonImage(ControlId::PlayButton, visual::ImageOf(ImageId::PlayImage));
}

// Resuming shows the selected station's name, in file mode too: that is how it has always been.
void OnPauseClicked() {
    Gui().SetButtonImage(ControlId::PauseButton, visual::ImageOf(ImageId::PausePressedImage));
    if (!Playback.IsPaused) {
        Playback.IsPaused = true;
        Playback.IsPlaying = false;
        visual::Marquee.MarqueeText.clear();
    } else {
        Playback.IsPaused = false;
        Playback.IsPlaying = true;
        const model::StationEntry* station = model::SelectedStation();
        visual::Marquee.MarqueeText = PlayingText(station ? station->Name : std::string());
    }
    Engine().SetPaused(Playback.CurrentChannel, Playback.IsPaused);
    WaitWithoutPilingUp();
    Gui().SetButtonImage(ControlId::PauseButton, visual::ImageOf(ImageId::PauseImage));
}

void OnStopClicked() {
    Gui().SetButtonImage(ControlId::StopButton, visual::ImageOf(ImageId::StopPressedImage));
    Gui().SetButtonImage(ControlId::RecordButton, visual::ImageOf(ImageId::RecordImage));
    Engine().Stop(Playback.CurrentChannel);
    Playback.PositionMs = 0;
    Playback.IsPlaying = false;
    visual::Marquee.MarqueeText.clear();
    Gui().HideControl(ControlId::PositionBar, true);
    if (Recorder.IsRecording) {
        StopRecording(kRecordingFile);
        Recorder.IsRecording = false;
    }
    WaitWithoutPilingUp();
    Gui().SetButtonImage(ControlId::StopButton, visual::ImageOf(ImageId::StopImage));
}

// A separator cannot be played: the item below it is selected instead, once, silently.
void OnStationChanged() {
    const int selected = Gui().ControlState(ControlId::StationCombo);
    if (Gui().ItemText(ControlId::StationCombo, selected).starts_with('-'))
        Gui().SetControlState(ControlId::StationCombo, selected + 1);
    Playback.FileMode = false;
}

void OnVolumeChanged() { ApplyVolume(); }

// The divisor is 100 on purpose: the slider's upper range amplifies up to 2.55.
void ApplyVolume() {
    Playback.Volume = static_cast<float>(Gui().ControlState(ControlId::VolumeSlider));
    Engine().SetVolume(Playback.CurrentChannel, static_cast<float>(Playback.Volume / 100.0));
}

void PostPlayClick() {
    Gui().PostEvent({EventKind::ControlEvent, WindowId::MainWindow, ControlId::PlayButton});
}

void PollPlayback() {
    if (Playback.FileMode) {
        PollFile();
    } else if (Playback.IsPlaying) {
        WatchStationOpen();
        FollowSpectrum();
    }
}

}  // namespace audio
