#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/output_device.h"

namespace platform::media {

enum class OutputChoice {
    kSystem,  // the sound server, else SDL on ALSA, else silent
    kSilent,  // no device: audio is taken in real time and discarded
};

// Where the mixed audio goes: the sound server, SDL, or a silent clock that takes audio at the
// same pace, so positions, spectrum and the end of a file behave exactly as with sound. When
// the sound server goes away while we play, the silent clock takes over. GUI thread, except
// where noted.
class PulseOutput;

class AudioOutput {
 public:
    AudioOutput(OutputChoice choice, RenderCallback render);
    // With a device of the caller's (tests).
    AudioOutput(std::unique_ptr<OutputDevice> device, RenderCallback render);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Starts pulling audio; harmless when already started.
    void Start();
    bool Silent() const { return silent_; }

    // Holds off rendering while it lives: the queue and the gain are then the caller's.
    class Held {
     public:
        explicit Held(AudioOutput& output);
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

     private:
        OutputDevice* device_;
    };
    // Frames rendered and not yet heard. Held, or from inside the render callback.
    std::uint64_t QueuedFrames() { return device_ ? device_->QueuedFrames() : 0; }
    // Drops what is queued and not yet heard. Held.
    void Flush() {
        if (device_) device_->Flush();
    }
    // The gain of all that is heard from now on. Held.
    void SetGain(float gain);

 private:
    void StartDevice();
    bool StartSystemDevice();
    bool Begin(std::unique_ptr<OutputDevice>& device);
    void ReplaceFailedDevice();

    OutputChoice choice_;
    RenderCallback render_;
    std::unique_ptr<PulseOutput> server_;  // the sound server, connecting until Start
    std::unique_ptr<OutputDevice> device_;
    bool started_ = false;
    bool silent_ = true;
    float gain_ = 1.0f;
};

}  // namespace platform::media
