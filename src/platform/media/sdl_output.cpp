#include "platform/media/sdl_output.h"

#include <algorithm>
#include <cstring>

#include "platform/debug_trace.h"
#include "platform/media/output_format.h"

namespace platform::media {
namespace {

// 46 ms a buffer: few wake-ups, still well below what a listener notices on Play or Pause.
constexpr int kBufferFrames = 2048;
// Tried in this order. Left to itself SDL may settle on ALSA while a sound server runs, which
// can spin a core; the driver is therefore always named.
constexpr const char* kDrivers[] = {"pulseaudio", "pipewire", "alsa"};

// "f", "s" or "u", as in f32 or s16.
const char* SampleKind(SDL_AudioFormat format) {
    if (SDL_AUDIO_ISFLOAT(format)) return "f";
    return SDL_AUDIO_ISSIGNED(format) ? "s" : "u";
}

// The default device's name costs a question to the sound server: asked for the trace only.
void TraceOpened(const char* driver, const SDL_AudioSpec& obtained) {
    if (!DebugTraceOn()) return;
    char* name = nullptr;
    SDL_AudioSpec default_spec{};
    const bool named = SDL_GetDefaultAudioInfo(&name, &default_spec, 0) == 0;
    DebugTrace("audio output: \"%s\" through %s, %d Hz, %d channels, %s%d, %d frames a buffer",
               named && name ? name : "default device", driver, obtained.freq, obtained.channels,
               SampleKind(obtained.format), SDL_AUDIO_BITSIZE(obtained.format), obtained.samples);
    SDL_free(name);
}

SDL_AudioDeviceID OpenDevice(const SDL_AudioSpec& wanted) {
    // The program's own signal handling stays as it is: SIGTERM must still end it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (const char* driver : kDrivers) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            DebugTrace("audio driver %s did not start: %s", driver, SDL_GetError());
            continue;
        }
        SDL_AudioSpec obtained{};
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device != 0) {
            TraceOpened(driver, obtained);
            return device;
        }
        DebugTrace("audio driver %s opened no device: %s", driver, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return 0;
}

}  // namespace

SdlOutput::~SdlOutput() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlOutput::Start(RenderCallback render) {
    render_ = std::move(render);
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlOutput::Fill;
    wanted.userdata = this;
    device_ = OpenDevice(wanted);
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
    return device_ != 0;
}

std::uint64_t SdlOutput::QueuedFrames() { return queue_.Queued(RealTimeQueue::Clock::now()); }

// What SDL already took plays on; it is a single short buffer.
void SdlOutput::Flush() { queue_.Flush(RealTimeQueue::Clock::now()); }

void SdlOutput::Fill(void* self, Uint8* stream, int bytes) {
    static_cast<SdlOutput*>(self)->Fill(reinterpret_cast<float*>(stream),
                                        bytes / static_cast<int>(sizeof(float) * kOutputChannels));
}

// SDL wants every buffer full: what the channel did not give is silence, which is not counted
// as handed over, so that the engine's numbering of what it rendered stays its own.
void SdlOutput::Fill(float* out, int frames) {
    const int filled = render_(out, frames);
    const float gain = gain_.load();
    const auto samples = static_cast<std::size_t>(filled) * kOutputChannels;
    for (std::size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
    std::memset(out + samples, 0,
                static_cast<std::size_t>(frames - filled) * kOutputChannels * sizeof(float));
    queue_.Handed(static_cast<std::uint64_t>(filled), RealTimeQueue::Clock::now());
}

}  // namespace platform::media
