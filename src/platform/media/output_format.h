#pragma once

namespace platform::media {

// The one format every source is decoded to, the output plays and the recorder writes: 32-bit
// float frames at this rate and channel count.
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

}  // namespace platform::media
