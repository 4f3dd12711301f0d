#pragma once

#include <cstdint>
#include <string>

#include "platform/audio_engine.h"

namespace audio {

struct PlaybackState {
    bool FileMode = false;
    bool IsPlaying = false;
    bool IsPaused = false;
    float Volume = 0.0f;
    platform::SoundHandle CurrentSound = 0;
    platform::ChannelHandle CurrentChannel = 0;
    int TrackLengthMs = 0;
    int PositionMs = 0;
    std::string CurrentFile;
    // The station played last, and since when (system clock, ms) it is known not to answer; -1
    // while that is not known.
    std::string StationName;
    std::string StationUrl;  // as the directory gives it
    std::int64_t NotAnsweringSinceMs = -1;
};
extern PlaybackState Playback;

void ResetPlayback();

// Control handlers of the main window; each runs on any event of its control.
void OnPlayClicked();
void OnPauseClicked();
void OnStopClicked();
void OnStationChanged();
void OnVolumeChanged();

// Volume takes the slider's value; the channel gets Volume / 100, so values above 100 amplify.
void ApplyVolume();
// Queues a click of the play button; a later pass of the event loop handles it like a real one.
void PostPlayClick();
// Runs on every pass of the event loop: position, spectrum, end of a local file.
void PollPlayback();

// "++++++++" + the trimmed name + "++++++++".
std::string PlayingText(const std::string& name);
// The marquee of a station whose open failed: its name and "ne répond pas".
std::string NotAnsweringText(const std::string& name);

}  // namespace audio
