#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_engine.h"
#include "platform/media/audio_output.h"
#include "platform/media/frequency_bands.h"
#include "platform/media/loudness_leveller.h"
#include "platform/media/loudness_memory.h"
#include "platform/media/media_source.h"
#include "platform/media/playout_history.h"
#include "platform/media/wav_recording.h"

namespace platform::media {

// The program's audio engine over FFmpeg and the sound server. Public calls come from the GUI
// thread; the output's thread only renders. Sounds decode on their own worker threads. What
// the program asks (position, spectrum, the end of a file) is answered for the frame being
// heard, however long the output's queue.
class MediaEngine final : public AudioEngine {
 public:
    // `while_opening`, when given, runs on the calling thread again and again while a stream
    // opens (which may take seconds), so the windows can stay painted meanwhile.
    explicit MediaEngine(OutputChoice output = OutputChoice::kSystem,
                         std::function<void()> while_opening = {});
    // Plays into a device of the caller's (tests).
    explicit MediaEngine(std::unique_ptr<OutputDevice> device);
    ~MediaEngine() override;

    void CreateSystem() override;
    void Init(int channels) override;
    SoundHandle CreateStream(const std::string& source, int mode) override;
    OpenState StreamState(SoundHandle sound) override;
    int LengthMs(SoundHandle sound) override;
    ChannelHandle PlaySound(SoundHandle sound, bool paused) override;
    void SetVolume(ChannelHandle channel, float volume) override;
    void SetPaused(ChannelHandle channel, bool paused) override;
    void Stop(ChannelHandle channel) override;
    int PositionMs(ChannelHandle channel) override;
    void Spectrum(ChannelHandle channel, float* values) override;
    void SetOutput(int output) override;
    void ReleaseSound(SoundHandle sound) override;
    std::string StreamTitle(SoundHandle sound) override;
    TimeShiftPlace TimeShiftOf(ChannelHandle channel) override;
    void SeekTimeShift(ChannelHandle channel, int ms) override;

    // Where and for how long the stations played from now on keep what arrives while they are
    // paused or played behind live; 0 minutes plays them live only. GUI thread.
    void SetTimeShift(TimeShiftRules rules) { time_shift_ = std::move(rules); }

    // Stations played from now on are brought to one loudness, each starting at the gain
    // remembered for its address in the file at `memory_path`, where it is remembered again
    // once it has played long enough to know. Files are never levelled. GUI thread.
    void SetLevelling(bool on, const std::string& memory_path);

    // Whether audio goes to a real device; for tests and benchmarks.
    bool SilentOutput() const { return output_.Silent(); }

    // What the channel plays, taken before the volume, for the recording device: a recording
    // holds the sound of the station or file at its own level, whatever the slider says and
    // whatever else the desktop plays. Silence while nothing plays (stopped, paused, a station
    // still connecting), so a recording lasts as long as it ran. Its frames come on the
    // output's thread, at the output's pace, with or without a sound device; starting it starts
    // the output. GUI thread.
    std::unique_ptr<CaptureSource> PlaybackCapture();

 private:
    // A station opening on a thread of its own; `done` and `source` are guarded by the
    // channel's mutex.
    struct Opening {
        std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
        bool done = false;
        std::shared_ptr<MediaSource> source;  // null when the open failed
    };

    struct SoundSlot {
        std::uint32_t generation = 0;
        std::string station;  // a station's address as the listener gave it
        std::shared_ptr<MediaSource> source;
        std::shared_ptr<Opening> opening;  // a station's, until its source is taken over
    };

    // Channel 0: what the output plays, shared with the threads that open stations. `source`
    // and `opening` are guarded by `mutex`; `handle` is atomic so that any thread may ask it;
    // the rest is guarded by the output's hold.
    struct Channel {
        std::mutex mutex;
        std::shared_ptr<MediaSource> source;
        std::shared_ptr<Opening> opening;  // what the channel waits for, if anything
        SoundHandle sound = 0;
        std::atomic<ChannelHandle> handle{0};
        bool paused = false;
        bool drained = false;         // a file's last frame went to the output...
        std::uint64_t end_frame = 0;  // ...and is heard once this frame is
        // The channel's frames handed to the output, those taken back excepted.
        std::uint64_t consumed_frames = 0;
        // Frames the output did not play before a pause, played again before the source.
        std::vector<float> taken_back;
        std::size_t taken_back_read = 0;  // in frames
    };
    // What one render took from the channel.
    struct ChannelRead {
        int frames = 0;
        bool waiting = false;  // the channel has less than was asked, and more is to come
    };

    SoundSlot* SlotOf(SoundHandle sound);
    SoundSlot* FindSlot(SoundHandle sound);
    MediaSource* Find(SoundHandle sound);
    SoundHandle Store(SoundSlot slot);
    std::shared_ptr<Opening> StartOpening(const std::string& address);
    bool IsCurrent(ChannelHandle channel) const;
    std::shared_ptr<MediaSource> DetachChannel();
    void ResetPlayback(bool paused);
    int Render(float* out, int frames);
    ChannelRead ReadChannel(float* out, int frames);
    int ReadTakenBack(float* out, int frames);
    void SkipDiscarded(MediaSource& source);
    // With the channel locked: the frame of the source's ring heard now.
    std::uint64_t HeardSourceFrame();
    int SilenceAhead(std::uint64_t heard, int frames) const;
    // The following run with the output held, or inside Render.
    std::uint64_t HeardFrame();
    // A file is finished once its last frame is heard.
    bool Finished(std::uint64_t heard) const;
    // Drops what the output has queued beyond the frame heard.
    void DropQueued(std::uint64_t heard);
    void TakeBackQueued();
    void TapUpTo(std::uint64_t heard);
    void StartLevelling(const std::string& station);
    void Level(const float* frames, int count);
    void ApplyGain();
    // Off the output's hold: the station that played keeps the gain it came to.
    void RememberLevel();
    void SetTap(CaptureSource::Deliver deliver);
    class Capture;

    std::shared_ptr<MediaSource> OpenSource(const std::string& source, bool station);

    std::function<void()> while_opening_;
    TimeShiftRules time_shift_;

    // Levelling. The memory is the GUI thread's; the rest is guarded by the output's hold.
    struct Levelling {
        bool on = false;
        std::string memory_path;
        LoudnessMemory memory;
        std::string station;   // what the leveller measures, empty for none
        float volume = 1.0f;   // the listener's
        float applied_db = 0;  // the leveller's, as the output has it
        LoudnessLeveller leveller;
    } levelling_;
    std::vector<SoundSlot> sounds_;
    std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
    std::uint32_t next_play_ = 0;

    // Guarded by the output's hold.
    PlayoutHistory history_;
    std::uint64_t heard_ = 0;   // never goes back, though the server's estimate may
    std::uint64_t tapped_ = 0;  // the recording has every frame before this one
    CaptureSource::Deliver tap_;
    std::array<float, SpectrumAnalyzer::kPoints> moment_{};  // GUI thread
    SpectrumAnalyzer analyzer_;

    AudioOutput output_;  // last: stops rendering before the rest goes
};

}  // namespace platform::media
