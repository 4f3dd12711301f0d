#include "platform/media/sdl_device.h"

#include "platform/debug_trace.h"

namespace platform::media {
namespace {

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

}  // namespace

SDL_AudioDeviceID OpenSdlDevice(const SDL_AudioSpec& wanted) {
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

void CloseSdlDevice(SDL_AudioDeviceID device) {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform::media
