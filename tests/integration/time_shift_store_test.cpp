#include "platform/media/time_shift_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "media_fixtures.h"

namespace {

using platform::media::TimeShiftStore;

constexpr int kPacketFrames = 1152;

// The stream of a connection: packets of 1152 frames at 44.1 kHz whose bytes tell their number,
// so that a packet read back from the wrong place shows.
class Connection {
 public:
    Connection() : parameters_(avcodec_parameters_alloc()) {
        parameters_->codec_type = AVMEDIA_TYPE_AUDIO;
        parameters_->codec_id = AV_CODEC_ID_MP3;
    }
    ~Connection() { avcodec_parameters_free(&parameters_); }

    void Begin(TimeShiftStore& store) { store.BeginConnection(parameters_, {1, 44100}); }
    static void Send(TimeShiftStore& store, std::uint32_t number, std::size_t size) {
        std::vector<std::uint8_t> bytes = BytesOf(number, size);
        AVPacket packet{};
        packet.data = bytes.data();
        packet.size = static_cast<int>(bytes.size());
        packet.duration = kPacketFrames;
        store.Append(packet);
    }
    static std::vector<std::uint8_t> BytesOf(std::uint32_t number, std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>((number * 7919 + i) % 251);
        return bytes;
    }

 private:
    AVCodecParameters* parameters_;
};

class TimeShiftStoreTest : public ::testing::Test {
 protected:
    std::unique_ptr<TimeShiftStore> Make(int minutes) {
        auto store = TimeShiftStore::Create(media.Path("cache/vexa-radio"), minutes);
        EXPECT_NE(store, nullptr);
        return store;
    }
    // The next packet, which must be there already.
    TimeShiftStore::Packet Take(TimeShiftStore& store) {
        TimeShiftStore::Packet packet;
        EXPECT_TRUE(store.Take(&packet, stop));
        return packet;
    }
    // The packet is number `number` of `size` bytes, whole.
    static void ExpectPacket(const TimeShiftStore::Packet& packet, std::uint32_t number,
                             std::size_t size) {
        ASSERT_EQ(packet.size, size);
        const std::vector<std::uint8_t> sent = Connection::BytesOf(number, size);
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), packet.data.begin()))
            << "packet " << number;
        EXPECT_EQ(packet.start_frame, std::uint64_t{number} * kPacketFrames);
    }

    fixtures::MediaFolder media;
    Connection connection;
    std::atomic<bool> stop{false};
};

// Packets of many sizes cross the blocks, go to the file and come back whole, in order, also
// after the file has wrapped round several times.
TEST_F(TimeShiftStoreTest, PacketsComeBackWholeAndInOrderAcrossBlocksAndTheFilesEnd) {
    auto store = Make(1);  // 2.4 MB
    connection.Begin(*store);
    const std::size_t sizes[] = {417, 1, 65536, 40000, 104, 70001};
    std::uint32_t taken = 0;
    for (std::uint32_t sent = 0; sent < 600; ++sent) {
        Connection::Send(*store, sent, sizes[sent % 6]);
        // The player keeps about twenty packets behind.
        if (sent >= 20) ExpectPacket(Take(*store), taken, sizes[taken % 6]), ++taken;
    }
    EXPECT_EQ(taken, 580u);
}

// Past either bound the oldest packets go, and a player left behind them goes on from the
// oldest one kept, told that it jumped.
TEST_F(TimeShiftStoreTest, ThePastBeyondTheBoundsIsDroppedAndThePlayerJumpsToTheOldestKept) {
    struct Case {
        const char* bound;
        std::size_t size;
        std::uint32_t packets;
    };
    const Case cases[] = {
        {"a minute of sound", 200, 3000},  // 78 s of small packets
        {"2.4 MB of bytes", 60000, 100},   // 6 MB in 2.6 s of sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        auto store = Make(1);
        connection.Begin(*store);
        for (std::uint32_t sent = 0; sent < c.packets; ++sent)
            Connection::Send(*store, sent, c.size);

        const TimeShiftStore::Span kept = store->Kept();
        EXPECT_EQ(kept.live, std::uint64_t{c.packets} * kPacketFrames);
        EXPECT_LE(kept.live - kept.oldest, 60u * 44100);
        EXPECT_GT(kept.oldest, 0u);
        const TimeShiftStore::Packet first = Take(*store);
        EXPECT_TRUE(first.jump);
        const auto oldest = static_cast<std::uint32_t>(kept.oldest / kPacketFrames);
        ExpectPacket(first, oldest, c.size);
        ExpectPacket(Take(*store), oldest + 1, c.size);
    }
}

// A title is the player's from the packet that followed it, and again after a move back to
// where it was in force; a new connection's first packet follows a jump.
TEST_F(TimeShiftStoreTest, TitlesAndConnectionsArriveWithTheirPackets) {
    auto store = Make(1);
    connection.Begin(*store);
    store->MarkTitle("A");
    for (std::uint32_t sent = 0; sent < 3; ++sent) Connection::Send(*store, sent, 100);
    store->MarkTitle("B");
    store->MarkTitle("B");
    Connection::Send(*store, 3, 100);
    connection.Begin(*store);
    Connection::Send(*store, 4, 100);

    std::vector<std::string> titles;
    std::vector<bool> jumps;
    for (int i = 0; i < 5; ++i) {
        const TimeShiftStore::Packet packet = Take(*store);
        titles.push_back(packet.title_changed ? packet.title : "-");
        jumps.push_back(packet.jump);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "-", "-", "B", "-"}));
    EXPECT_EQ(jumps, (std::vector<bool>{false, false, false, false, true}));

    store->MoveTo(2 * kPacketFrames + 10);
    const TimeShiftStore::Packet moved = Take(*store);
    ExpectPacket(moved, 2, 100);
    EXPECT_TRUE(moved.jump);
    EXPECT_EQ(moved.title, "A");
}

// A player waiting for the next packet is woken by a new one, and by a stop.
TEST_F(TimeShiftStoreTest, AWaitingPlayerWakesForAPacketOrAStop) {
    auto store = Make(1);
    connection.Begin(*store);
    std::thread receiver([&] { Connection::Send(*store, 0, 100); });
    ExpectPacket(Take(*store), 0, 100);
    receiver.join();

    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // to find Take waiting
        stop = true;
        store->Wake();
    });
    TimeShiftStore::Packet none;
    EXPECT_FALSE(store->Take(&none, stop));
    stopper.join();
}

}  // namespace
