// The two rings every frame of audio passes through hand back exactly what went in, in order,
// across the end of their storage.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/media/frame_ring.h"
#include "platform/media/playout_history.h"

namespace {

using platform::media::FrameRing;
using platform::media::PlayoutHistory;

// Frame n holds n on the left and -n on the right.
std::vector<float> Frames(std::uint64_t first, std::size_t count) {
    std::vector<float> frames;
    for (std::uint64_t n = first; n < first + count; ++n) {
        frames.push_back(static_cast<float>(n));
        frames.push_back(-static_cast<float>(n));
    }
    return frames;
}

TEST(SampleRingsTest, TheDecodersRingKeepsOrderAcrossItsEndWhateverTheChunks) {
    struct Case {
        std::size_t capacity, write_chunk, read_chunk;
    };
    for (const Case& c : {Case{5, 3, 2}, Case{5, 5, 5}, Case{7, 1, 4}, Case{8, 6, 7}}) {
        SCOPED_TRACE(testing::Message()
                     << c.capacity << " " << c.write_chunk << " " << c.read_chunk);
        FrameRing ring(c.capacity);
        std::uint64_t written = 0, read = 0;
        while (read < 40) {
            const std::vector<float> chunk = Frames(written, c.write_chunk);
            written += ring.Write(chunk.data(), c.write_chunk);
            EXPECT_LE(ring.Readable(), c.capacity);
            std::vector<float> out(c.read_chunk * 2);
            const std::size_t got = ring.Read(out.data(), c.read_chunk);
            out.resize(got * 2);
            ASSERT_EQ(out, Frames(read, got));
            read += got;
        }
    }
}

TEST(SampleRingsTest, TheHistoryKeepsItsLastSecondsAcrossTheRingsEnd) {
    PlayoutHistory history;
    constexpr std::size_t kBlock = 100000;  // three blocks pass the ring's end once
    for (std::uint64_t first = 0; first < 3 * kBlock; first += kBlock) {
        const std::vector<float> block = Frames(first, kBlock);
        history.Append(block.data(), static_cast<int>(kBlock), static_cast<int>(kBlock));
    }
    const std::uint64_t end = history.Rendered();
    ASSERT_EQ(end, 3 * kBlock);

    std::vector<float> left(2048);
    history.LeftBefore(end - 500, left.data(), static_cast<int>(left.size()));
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i], static_cast<float>(end - 500 - left.size() + i)) << i;

    const std::uint64_t from = history.Oldest() + 10;
    EXPECT_EQ(history.TakeChannelFramesFrom(from), Frames(from, end - from));

    // A block longer than the ring keeps its last part only.
    const std::vector<float> huge = Frames(end, PlayoutHistory::kFrames + 7);
    history.Append(huge.data(), static_cast<int>(PlayoutHistory::kFrames + 7), 0);
    std::vector<float> last(3);
    history.LeftBefore(history.Rendered(), last.data(), 3);
    const auto newest = static_cast<float>(history.Rendered() - 1);
    EXPECT_EQ(last, (std::vector<float>{newest - 2, newest - 1, newest}));
}

}  // namespace
