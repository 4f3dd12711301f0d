#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Handles are small numbers with a generation count, never pointers. 0 is "none". Every call
// accepts any handle (0, stopped, finished, released, from an earlier play) and is then harmless:
// it does nothing and answers 0.
using SoundHandle = std::uint32_t;
using ChannelHandle = std::uint32_t;

enum OpenMode : int {
    kOpenLocalFile = 64,
    kOpenStationAddress = 128,
};

constexpr int kSpectrumSize = 512;

// Where the open of a sound stands. A station opens on the engine's side after CreateStream has
// returned; a local file is open (or refused) by then.
enum class OpenState { kNone, kOpening, kOpen, kFailed };

// Where the moment heard lies in what a station's time shift keeps: from the oldest moment kept
// to it, and from there to live, in ms. Both 0 when the channel plays no station with a time
// shift.
struct TimeShiftPlace {
    int heard_ms = 0;
    int kept_ms = 0;
    bool operator==(const TimeShiftPlace&) const = default;
};

// The sound engine: streams from files and addresses, one channel (0) on which a sound plays,
// and what the program reads back from it. Unless a function says otherwise it is called on the
// GUI thread only; the engine's own threads never call back into the program.
class AudioEngine {
 public:
    virtual ~AudioEngine() = default;

    // Creates the system object; then Init readies it. Nothing is opened until a stream is made.
    virtual void CreateSystem() = 0;
    virtual void Init(int channels) = 0;
    // A local file (mode kOpenLocalFile): blocks until it is open and returns a sound ready to
    // play, 0 when it could not be opened; only regular files open, so this is quick.
    // A station (mode kOpenStationAddress): returns at once with a sound whose open goes on on
    // the engine's side and ends within 10 s, 0 only for an address that is not http or https;
    // StreamState tells how the open went. Both modes stream: decoding runs ahead on a worker.
    virtual SoundHandle CreateStream(const std::string& source, int mode) = 0;
    virtual OpenState StreamState(SoundHandle sound) = 0;
    // The exact length of a local file in ms; 0 for a station, open or not.
    virtual int LengthMs(SoundHandle sound) = 0;
    // Plays the sound on channel 0 at once, replacing (and releasing) what channel 0 played. A
    // station still opening gets the channel now and is heard once its open completes, unless
    // the channel was stopped or given to another sound first; one whose open failed leaves the
    // channel silent.
    virtual ChannelHandle PlaySound(SoundHandle sound, bool paused) = 0;
    // A gain from 0.0 to 2.55; samples are clipped to full scale after it. Also on a channel
    // whose station is still opening: it is heard at that volume.
    virtual void SetVolume(ChannelHandle channel, float volume) = 0;
    // Pause holds the position and the output; resume continues from there. A station still
    // opening is held paused at its start.
    virtual void SetPaused(ChannelHandle channel, bool paused) = 0;
    // Stops for good; the sound is released. A station still opening is given up at once: its
    // open ends and nothing of it is ever heard.
    virtual void Stop(ChannelHandle channel) = 0;
    // The time of the audio the output has consumed, in ms. At the end of a local file the
    // channel stays finished with the position equal to the length, until stopped or replaced.
    virtual int PositionMs(ChannelHandle channel) = 0;
    // kSpectrumSize magnitudes of the last 1024 frames the channel delivered (left channel,
    // before the volume): a full-scale sine centred on a band gives 1.0. Zeros when the channel
    // does not play.
    virtual void Spectrum(ChannelHandle channel, float* values) = 0;
    // Output selection: accepted and ignored once the engine runs.
    virtual void SetOutput(int output) = 0;
    // Releases a sound that is not needed any more; a playing sound stops, an open is given up.
    virtual void ReleaseSound(SoundHandle sound) = 0;
    // The station's title (ICY StreamTitle) in UTF-8 as it is heard now: one sent ahead of the
    // sound, or while the channel was paused, waits for its moment. Empty when none was sent.
    virtual std::string StreamTitle(SoundHandle sound) = 0;
    // A station played with a time shift: where its sound heard now lies in what it keeps.
    virtual TimeShiftPlace TimeShiftOf(ChannelHandle channel) = 0;
    // Moves what is heard to `ms` from the oldest moment kept, at once; past live it plays
    // live. Harmless on a channel without a time shift.
    virtual void SeekTimeShift(ChannelHandle channel, int ms) = 0;
};

}  // namespace platform
