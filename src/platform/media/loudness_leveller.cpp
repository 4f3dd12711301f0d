#include "platform/media/loudness_leveller.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace platform::media {

namespace {

// Blocks quieter than this never count as sound; the measure's own absolute gate.
constexpr double kSilenceLufs = -70.0;

// The histogram keeps the integrated measure's memory the same size however long a station
// plays, and adding frames then allocates nothing.
constexpr int kMeterMode = EBUR128_MODE_I | EBUR128_MODE_HISTOGRAM;

}  // namespace

// The library's state is an unnamed struct, which the header cannot name.
struct LoudnessLeveller::Meter {
    explicit Meter(int rate)
        : state(rate > 0
                    ? ebur128_init(kOutputChannels, static_cast<unsigned long>(rate), kMeterMode)
                    : nullptr) {}
    ~Meter() {
        if (state) ebur128_destroy(&state);
    }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    ebur128_state* state;
};

LoudnessLeveller::LoudnessLeveller(int rate) : rate_(rate) { Start(0.0f); }

LoudnessLeveller::~LoudnessLeveller() = default;

void LoudnessLeveller::Start(float gain_db) {
    gain_ = std::isnan(gain_db) ? 0.0 : std::clamp<double>(gain_db, -kMostGainDb, kMostGainDb);
    wanted_gain_ = gain_;
    sounding_ = false;
    wanted_known_ = false;
    sound_frames_ = 0;
    unchecked_frames_ = 0;
    // The old measure goes first: two at once would only hold memory longer.
    meter_.reset();
    meter_ = std::make_unique<Meter>(rate_);
    gain_db_.store(static_cast<float>(gain_), std::memory_order_relaxed);
    settled_.store(false, std::memory_order_relaxed);
}

// In pieces that end where a check is due, so that the measure is asked every 100 ms of audio
// exactly, whatever the blocks: the gain then stops within half a second of silence.
void LoudnessLeveller::Measure(const float* frames, int count) {
    if (!meter_->state) return;
    while (count > 0) {
        const int piece =
            static_cast<int>(std::min<std::int64_t>(count, CheckFrames() - unchecked_frames_));
        MeasurePiece(frames, piece);
        frames += static_cast<std::ptrdiff_t>(piece) * kOutputChannels;
        count -= piece;
    }
}

// One NaN or infinity would poison the measure's filters for the rest of the station: a
// corrupt piece is left out instead, as if it had not played.
void LoudnessLeveller::MeasurePiece(const float* frames, int count) {
    const float* end = frames + static_cast<std::ptrdiff_t>(count) * kOutputChannels;
    if (!std::all_of(frames, end, [](float sample) { return std::isfinite(sample); })) return;
    ebur128_add_frames_float(meter_->state, frames, static_cast<std::size_t>(count));
    unchecked_frames_ += count;
    if (unchecked_frames_ == CheckFrames()) {
        unchecked_frames_ = 0;
        Check();
    }
    if (sounding_) Advance(count);
}

void LoudnessLeveller::Advance(int sound) {
    const std::int64_t before = sound_frames_;
    sound_frames_ += sound;
    // Only the frames past the warm-up move the gain, however the blocks fall around it.
    const std::int64_t moving = sound_frames_ - std::max(before, FramesOf(kWarmUpSeconds));
    if (moving > 0 && wanted_known_) {
        const double step = kMostDbPerSecond * static_cast<double>(moving) / rate_;
        gain_ = wanted_gain_ > gain_ ? std::min(gain_ + step, wanted_gain_)
                                     : std::max(gain_ - step, wanted_gain_);
        gain_db_.store(static_cast<float>(gain_), std::memory_order_relaxed);
    }
    if (sound_frames_ >= FramesOf(kSettleSeconds)) settled_.store(true, std::memory_order_relaxed);
}

void LoudnessLeveller::Check() {
    double momentary = -HUGE_VAL;
    sounding_ = ebur128_loudness_momentary(meter_->state, &momentary) == EBUR128_SUCCESS &&
                momentary >= kSilenceLufs;
    double integrated = -HUGE_VAL;
    if (ebur128_loudness_global(meter_->state, &integrated) == EBUR128_SUCCESS &&
        std::isfinite(integrated)) {
        wanted_gain_ = std::clamp<double>(kTargetLufs - integrated, -kMostGainDb, kMostGainDb);
        wanted_known_ = true;
    }
}

}  // namespace platform::media
