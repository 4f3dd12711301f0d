#include "platform/media/audio_output.h"

#include <cstdlib>

#include "platform/debug_trace.h"
#include "platform/media/pulse_output.h"
#include "platform/media/sdl_output.h"
#include "platform/media/silent_output.h"

namespace platform::media {

// The sound server is asked for at once, so that the first Play does not wait for it.
AudioOutput::AudioOutput(OutputChoice choice, RenderCallback render)
    : choice_(choice), render_(std::move(render)) {
    if (choice_ != OutputChoice::kSystem || std::getenv("SDL_AUDIODRIVER")) return;
    server_ = std::make_unique<PulseOutput>();
    server_->BeginConnecting();
}

AudioOutput::AudioOutput(std::unique_ptr<OutputDevice> device, RenderCallback render)
    : choice_(OutputChoice::kSilent), render_(std::move(render)), device_(std::move(device)) {}

// The device stops rendering before the rest of the engine goes.
AudioOutput::~AudioOutput() { device_.reset(); }

void AudioOutput::Start() {
    if (started_) return;
    started_ = true;
    if (device_) {
        auto given = std::move(device_);
        Begin(given);
        return;
    }
    StartDevice();
}

// The sound server first; SDL where only ALSA is; silence where there is nothing.
void AudioOutput::StartDevice() {
    if (choice_ == OutputChoice::kSystem) {
        if (StartSystemDevice()) {
            silent_ = false;
            return;
        }
        DebugTrace("audio output: no device opened, playing silently");
    } else {
        DebugTrace("audio output: silent, as chosen");
    }
    auto silent = std::unique_ptr<OutputDevice>(std::make_unique<SilentOutput>());
    Begin(silent);
}

// A listener who names SDL's driver wants that driver, not the sound server. A server that
// accepts the connection and then says nothing would hold SDL's own connection to it for good:
// SDL is tried only when no server was there at all.
bool AudioOutput::StartSystemDevice() {
    if (server_) {
        const PulseOutput& server = *server_;
        std::unique_ptr<OutputDevice> device = std::move(server_);
        if (Begin(device)) return true;
        if (server.Unanswered()) return false;  // `device` still holds it: Begin did not take it
    }
    auto sdl = std::unique_ptr<OutputDevice>(std::make_unique<SdlOutput>());
    return Begin(sdl);
}

// Takes the device when it starts; leaves it to the caller otherwise.
bool AudioOutput::Begin(std::unique_ptr<OutputDevice>& device) {
    device->SetGain(gain_);  // not started yet: nothing to hold
    if (!device->Start(render_)) return false;
    device_ = std::move(device);
    return true;
}

// Playback goes on in time, unheard, rather than standing still where the server left it.
void AudioOutput::ReplaceFailedDevice() {
    if (!device_ || !device_->Failed()) return;
    DebugTrace("audio output: the sound server went away, playing silently");
    device_.reset();
    auto silent = std::unique_ptr<OutputDevice>(std::make_unique<SilentOutput>());
    Begin(silent);
    silent_ = true;
}

void AudioOutput::SetGain(float gain) {
    gain_ = gain;
    if (device_) device_->SetGain(gain);
}

AudioOutput::Held::Held(AudioOutput& output) {
    output.ReplaceFailedDevice();
    device_ = output.device_.get();
    if (device_) device_->Hold();
}

AudioOutput::Held::~Held() {
    if (device_) device_->Release();
}

}  // namespace platform::media
