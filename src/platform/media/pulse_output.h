#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>

#include "platform/media/output_device.h"

namespace platform::media {

// A stream on the sound server (PulseAudio, or PipeWire through its PulseAudio server) with a
// long buffer on the server's side, refilled in large chunks: the server asks for audio a few
// times a second. The gain is the stream's volume on the server, so a change is heard at once
// however much is queued; a flush drops the queue on the server.
class PulseOutput final : public OutputDevice {
 public:
    ~PulseOutput() override;

    // Starts connecting to the server without waiting for it. Harmless when done already.
    void BeginConnecting();
    // False when no server answered within a short time of BeginConnecting, or the stream
    // cannot be made; waits for what is still missing.
    bool Start(RenderCallback render) override;
    void Hold() override { pa_threaded_mainloop_lock(loop_); }
    void Release() override { pa_threaded_mainloop_unlock(loop_); }
    std::uint64_t QueuedFrames() override;
    void Flush() override;
    void SetGain(float gain) override;
    bool Failed() const override { return failed_.load(); }
    // After a failed Start: a server was there but did not answer in time.
    bool Unanswered() const { return gave_up_; }

 private:
    bool Connected();
    bool OpenStream();
    bool WaitUntil(bool (*ready)(const PulseOutput&), pa_usec_t deadline);
    void Refill();
    void AskAgainSoon();
    void ApplyGain();
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void OnRetry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void OnGiveUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    RenderCallback render_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
    float gain_ = 1.0f;
    // Frames written since the last flush: the queue, for as long as the server has not yet
    // told where it plays.
    std::uint64_t written_since_flush_ = 0;
    pa_usec_t answer_deadline_ = 0;
    bool gave_up_ = false;
    std::atomic<bool> failed_{false};
};

}  // namespace platform::media
