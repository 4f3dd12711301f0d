/*
 * Stands in for the audio engine in tests, logging each call except the read-only queries for
 * state, length and position. Sound handles are 1-based positions in opened_, and channel handles
 * are the sound's handle plus 100. PlaySound, Stop and ReleaseSound move sounds into released_,
 * after which StreamState answers none.
 */
#include "fakes/fake_audio_engine.h"

#include <algorithm>

namespace fakes {

platform::SoundHandle FakeAudioEngine::CreateStream(const std::string& source, int mode) {
    log_.Add("audio.CreateStream " + source + " " + std::to_string(mode));
    // Only a local file missing from lengths fails here, with handle 0; any other source gets a
    // handle even when it will fail, and opening the same source twice gives two handles.
    if (!lengths.count(source) && mode == platform::kOpenLocalFile) return 0;
    opened_.push_back(source);
    return static_cast<platform::SoundHandle>(opened_.size());
}

// Expects a handle from 1 to opened_.size(); its callers check that first.
bool FakeAudioEngine::Failed(platform::SoundHandle sound) const {
    return !lengths.count(opened_[sound - 1]);
}

platform::OpenState FakeAudioEngine::StreamState(platform::SoundHandle sound) {
    if (sound == 0 || sound > opened_.size() || released_.count(sound))
        return platform::OpenState::kNone;
    return Failed(sound) ? platform::OpenState::kFailed : platform::OpenState::kOpen;
}

int FakeAudioEngine::LengthMs(platform::SoundHandle sound) {
    if (sound == 0 || sound > opened_.size() || Failed(sound)) return 0;
    return lengths[opened_[sound - 1]];
}

// Channel handles are the sound's handle plus 100, so a test can tell them apart.
platform::ChannelHandle FakeAudioEngine::PlaySound(platform::SoundHandle sound, bool is_paused) {
    log_.Add("audio.PlaySound " + std::to_string(sound) + (is_paused ? " paused" : ""));
    if (sound == 0 || sound > opened_.size()) return 0;
    // The sound that held the channel is gone once another takes it; on_channel_ starts at 0,
    // which StreamState already treats as none.
    if (on_channel_ != sound) released_.insert(on_channel_);
    on_channel_ = sound;
    audible = Failed(sound) ? 0 : sound + 100;
    return sound + 100;
}

void FakeAudioEngine::SetVolume(platform::ChannelHandle channel, float value) {
    log_.Add("audio.SetVolume " + std::to_string(channel));
    volume = value;
}

void FakeAudioEngine::SetPaused(platform::ChannelHandle channel, bool value) {
    log_.Add("audio.SetPaused " + std::to_string(channel) + " " + std::to_string(value));
    paused = value;
}

void FakeAudioEngine::Stop(platform::ChannelHandle channel) {
    log_.Add("audio.Stop " + std::to_string(channel));
    if (channel == audible) audible = 0;
    if (channel == on_channel_ + 100) released_.insert(on_channel_);
}

int FakeAudioEngine::PositionMs(platform::ChannelHandle channel) {
    return channel == 0 ? 0 : position_ms;
}

void FakeAudioEngine::Spectrum(platform::ChannelHandle channel, float* values) {
    log_.Add("audio.Spectrum " + std::to_string(channel));
    // Writes spectrum.size() values, so the caller's buffer must hold that many.
    std::copy(spectrum.begin(), spectrum.end(), values);
}

void FakeAudioEngine::ReleaseSound(platform::SoundHandle sound) {
    log_.Add("audio.ReleaseSound " + std::to_string(sound));
    released_.insert(sound);
}

void FakeAudioEngine::SeekTimeShift(platform::ChannelHandle channel, int ms) {
    log_.Add("audio.SeekTimeShift " + std::to_string(channel) + " " + std::to_string(ms));
    // Example: with kept_ms 30000, a seek to 45000 leaves heard_ms at 30000 and one to -5 at 0.
    if (channel == 0 || channel != audible || time_shift.kept_ms == 0) return;
    time_shift.heard_ms = std::clamp(ms, 0, time_shift.kept_ms);
}

}  // namespace fakes
