// The engine answers for the frame being heard, however much the output has queued: an output
// driven by the test renders only when pulled and is told which frame is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "manual_output.h"
#include "media_fixtures.h"
#include "platform/media/media_engine.h"

namespace {

using platform::ChannelHandle;
using platform::SoundHandle;
using platform::media::MediaEngine;
using platform::media::OutputDevice;

constexpr int kRate = 44100;
constexpr int kDisplayFrame = kRate / 60;  // what is heard between two frames on the screen
constexpr int kToneBand = 20;
constexpr int kNextBand = 60;
constexpr int kChange = kRate;  // the left channel's tone changes after a second
constexpr int kFileFrames = kRate * 3 / 2;

float ToneOnBand(int band, int frame) {
    return 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * band * frame / 1024.0));
}

float Left(int frame) { return ToneOnBand(frame < kChange ? kToneBand : kNextBand, frame); }

struct Rig {
    explicit Rig(std::string path) : file(std::move(path)) {}

    // Plays the file once all of it is decoded ahead (it fits in the decoder's ring), so that
    // no pull finds the channel waiting for sound.
    ChannelHandle Play() {
        const SoundHandle sound = engine.CreateStream(file, platform::kOpenLocalFile);
        const ChannelHandle channel = engine.PlaySound(sound, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return channel;
    }

    int PeakBand(ChannelHandle channel) {
        std::vector<float> bands(platform::kSpectrumSize);
        engine.Spectrum(channel, bands.data());
        return static_cast<int>(std::max_element(bands.begin(), bands.end()) - bands.begin());
    }

    std::string file;
    fixtures::ManualOutput* output = new fixtures::ManualOutput;  // the engine's
    MediaEngine engine{std::unique_ptr<OutputDevice>(output)};
};

class HeardFrameTest : public ::testing::Test {
 protected:
    fixtures::MediaFolder media;
    const std::string file =
        fixtures::MakeFloatWav(media, "tones.wav", kFileFrames, Left, [](int) { return 0.0f; });
};

// Stepped a screen frame at a time; heard frames are counted in samples, never on the clock.
TEST_F(HeardFrameTest, TheSpectrumFollowsTheFrameHeardWhateverTheQueue) {
    for (const int queued : {0, kRate / 4, kRate}) {
        SCOPED_TRACE(queued);
        Rig rig(file);
        const ChannelHandle channel = rig.Play();
        if (queued > 0) {
            ASSERT_EQ(rig.output->Pull(queued), queued);
        }
        std::optional<int> first_change;
        for (int heard = 0; heard < kFileFrames - kDisplayFrame; heard += kDisplayFrame) {
            ASSERT_EQ(rig.output->Pull(kDisplayFrame), kDisplayFrame);
            rig.output->SetHeard(static_cast<std::uint64_t>(heard));
            const int band = rig.PeakBand(channel);
            if (heard >= 1024 && heard <= kChange) {
                EXPECT_EQ(band, kToneBand) << "heard " << heard;
            }
            if (band == kNextBand && !first_change) first_change = heard;
        }
        ASSERT_TRUE(first_change.has_value());
        EXPECT_LE(*first_change, kChange + 2 * kDisplayFrame);
    }
}

// The volume is the output's: what the engine renders is the file as it is.
TEST_F(HeardFrameTest, APauseTakesBackWhatWasNotHeardAndResumesThere) {
    Rig rig(file);
    const ChannelHandle channel = rig.Play();
    ASSERT_EQ(rig.output->Pull(kRate), kRate);
    constexpr int kHeard = kRate * 3 / 10;
    rig.output->SetHeard(kHeard);

    rig.engine.SetPaused(channel, true);
    EXPECT_EQ(rig.engine.PositionMs(channel), 300);
    rig.engine.SetVolume(channel, 0.3f);
    EXPECT_FLOAT_EQ(rig.output->Gain(), 0.3f);
    rig.output->TakePulled();
    rig.output->Pull(kRate / 2);
    const std::vector<float> while_paused = rig.output->TakePulled();
    EXPECT_EQ(std::count(while_paused.begin(), while_paused.end(), 0.0f),
              static_cast<long>(while_paused.size()));
    rig.output->SetHeard(rig.output->Handed());

    rig.engine.SetPaused(channel, false);
    ASSERT_EQ(rig.output->Pull(kRate / 2), kRate / 2);
    const std::vector<float> resumed = rig.output->TakePulled();
    int differing = 0;
    for (int i = 0; i < kRate / 2; ++i) differing += resumed[2 * i] != Left(kHeard + i);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(rig.engine.PositionMs(channel), 300);
}

// The next entry of a playlist must not cut the last second of this one.
TEST_F(HeardFrameTest, AFileEndsWhenItsLastFrameIsHeardNotWhenItIsRendered) {
    Rig rig(file);
    const ChannelHandle channel = rig.Play();
    ASSERT_EQ(rig.output->Pull(kFileFrames + kRate), kFileFrames + kRate);
    const int length = rig.engine.LengthMs(rig.engine.CreateStream(file, platform::kOpenLocalFile));
    ASSERT_EQ(length, 1500);

    rig.output->SetHeard(kFileFrames - kRate / 10);
    EXPECT_EQ(rig.engine.PositionMs(channel), 1400);
    EXPECT_EQ(rig.PeakBand(channel), kNextBand);

    rig.output->SetHeard(kFileFrames);
    EXPECT_EQ(rig.engine.PositionMs(channel), 1500);
    EXPECT_EQ(rig.PeakBand(channel), 0);
}

}  // namespace
