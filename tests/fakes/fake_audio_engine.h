#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fakes/call_log.h"
#include "platform/audio_engine.h"

namespace fakes {

// Records every call into the shared log and answers from what the test set up. Sources listed
// in `lengths` open (with that length). Any other file fails to open; any other station gets a
// sound whose open has failed, as the real engine's stations open after CreateStream returns.
class FakeAudioEngine final : public platform::AudioEngine {
 public:
    explicit FakeAudioEngine(CallLog& log) : log_(log) {}

    std::map<std::string, int> lengths;
    int position_ms = 0;
    std::vector<float> spectrum = std::vector<float>(platform::kSpectrumSize, 0.0f);
    // The last values set, for assertions.
    float volume = -1.0f;
    bool paused = false;
    // What would be heard now: the channel played last, until it is stopped. Playing a sound
    // that did not open changes nothing, as in the real engine.
    platform::ChannelHandle audible = 0;
    // What every station sends as its title.
    std::string stream_title;
    // What every station's time shift keeps; a seek moves heard_ms there.
    platform::TimeShiftPlace time_shift;

    void CreateSystem() override { log_.Add("audio.CreateSystem"); }
    void Init(int channels) override { log_.Add("audio.Init " + std::to_string(channels)); }
    platform::SoundHandle CreateStream(const std::string& source, int mode) override;
    int LengthMs(platform::SoundHandle sound) override;
    platform::ChannelHandle PlaySound(platform::SoundHandle sound, bool paused) override;
    void SetVolume(platform::ChannelHandle channel, float volume) override;
    void SetPaused(platform::ChannelHandle channel, bool paused) override;
    void Stop(platform::ChannelHandle channel) override;
    int PositionMs(platform::ChannelHandle channel) override;
    void Spectrum(platform::ChannelHandle channel, float* values) override;
    void SetOutput(int output) override { log_.Add("audio.SetOutput " + std::to_string(output)); }
    void ReleaseSound(platform::SoundHandle sound) override;
    std::string StreamTitle(platform::SoundHandle) override { return stream_title; }
    platform::TimeShiftPlace TimeShiftOf(platform::ChannelHandle channel) override {
        return channel != 0 && channel == audible ? time_shift : platform::TimeShiftPlace{};
    }
    void SeekTimeShift(platform::ChannelHandle channel, int ms) override;
    platform::OpenState StreamState(platform::SoundHandle sound) override;

 private:
    CallLog& log_;
    bool Failed(platform::SoundHandle sound) const;

    std::vector<std::string> opened_;  // sound handle n is opened_[n - 1]
    // Stopped, replaced on the channel or released: gone, as in the real engine.
    std::set<platform::SoundHandle> released_;
    platform::SoundHandle on_channel_ = 0;
};

}  // namespace fakes
