#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/media/output_format.h"

namespace platform::media {

// Brings a station to kTargetLufs with a gain that moves slowly: it measures what the station
// delivers (EBU R128 gated integrated loudness, since Start) and walks the gain toward
// kTargetLufs minus that loudness, at most kMostDbPerSecond per second of sound measured, and
// only once kWarmUpSeconds of sound have been measured. The gain stays within ±kMostGainDb.
//
// The integrated loudness, not the momentary or short-term one, steers the gain: it is the
// station's level over all it has played, so a quiet verse or a loud chorus does not pull the
// gain after it, and its gates leave silence and pauses out. Only a change of station (Start)
// forgets it. Sound means audio whose momentary loudness passes the measure's absolute gate
// (-70 LUFS): from half a second into a silence (the measure's window and one check) the gain
// stands still, so a station that falls silent and comes back is heard at the gain it had.
//
// Frames are kOutputChannels interleaved floats. Start and Measure are called from one thread
// at a time (the output's); GainDb and Settled may be read from any thread at any time.
class LoudnessLeveller {
 public:
    static constexpr float kTargetLufs = -18.0f;
    static constexpr float kMostGainDb = 12.0f;
    static constexpr float kMostDbPerSecond = 1.0f;
    static constexpr int kWarmUpSeconds = 3;
    // Sound measured before a gain is worth remembering for the station's next play.
    static constexpr int kSettleSeconds = 10;

    // A rate the measure cannot take leaves the gain where each Start puts it.
    explicit LoudnessLeveller(int rate = kOutputRate);
    ~LoudnessLeveller();
    LoudnessLeveller(const LoudnessLeveller&) = delete;
    LoudnessLeveller& operator=(const LoudnessLeveller&) = delete;

    // A station begins at `gain_db` (clamped; 0 for one never measured, and for NaN) and is
    // measured afresh. Allocates the measure; Measure then allocates nothing.
    void Start(float gain_db);
    // The station's next `count` frames, as it delivers them, before any gain. A stretch of up
    // to 100 ms that holds NaN or infinity is left out, as if it had not played.
    void Measure(const float* frames, int count);
    // The gain to apply now, in dB.
    float GainDb() const { return gain_db_.load(std::memory_order_relaxed); }
    // At least kSettleSeconds of sound measured since Start. The gain may still be on its way.
    bool Settled() const { return settled_.load(std::memory_order_relaxed); }

 private:
    struct Meter;

    // At most until the next check; measured unless it holds NaN or infinity.
    void MeasurePiece(const float* frames, int count);
    // Asks the measure whether it hears sound and how loud the station is.
    void Check();
    // `sound` more frames of sound were measured.
    void Advance(int sound);
    std::int64_t FramesOf(int seconds) const { return std::int64_t{rate_} * seconds; }
    // The measure finishes a gating block every 100 ms of audio: asking it more often tells
    // nothing new, and each question sums its whole 400 ms window.
    std::int64_t CheckFrames() const { return std::max(rate_ / 10, 1); }

    const int rate_;
    std::unique_ptr<Meter> meter_;
    // Measure's own state, on the measuring thread only.
    double gain_ = 0.0;
    double wanted_gain_ = 0.0;
    bool sounding_ = false;      // as of the last check
    bool wanted_known_ = false;  // the integrated loudness is a number
    std::int64_t sound_frames_ = 0;
    std::int64_t unchecked_frames_ = 0;
    // What other threads read.
    std::atomic<float> gain_db_{0.0f};
    std::atomic<bool> settled_{false};
    static_assert(std::atomic<float>::is_always_lock_free);
};

}  // namespace platform::media
