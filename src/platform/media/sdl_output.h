#pragma once

#include <SDL2/SDL.h>

#include <atomic>

#include "platform/media/output_device.h"
#include "platform/media/real_time_queue.h"

namespace platform::media {

// An SDL audio device, for systems with ALSA and no sound server. Its buffers are short, so
// the gain is applied as they are filled.
class SdlOutput final : public OutputDevice {
 public:
    ~SdlOutput() override;

    bool Start(RenderCallback render) override;
    void Hold() override { SDL_LockAudioDevice(device_); }
    void Release() override { SDL_UnlockAudioDevice(device_); }
    std::uint64_t QueuedFrames() override;
    void Flush() override;
    void SetGain(float gain) override { gain_.store(gain); }

 private:
    static void Fill(void* self, Uint8* stream, int bytes);
    void Fill(float* out, int frames);

    RenderCallback render_;
    SDL_AudioDeviceID device_ = 0;
    std::atomic<float> gain_{1.0f};
    RealTimeQueue queue_;  // guarded by the device's lock
};

}  // namespace platform::media
