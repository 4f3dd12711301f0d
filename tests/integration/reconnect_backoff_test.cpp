#include "platform/media/reconnect_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::media::ReconnectBackoff;
using namespace std::chrono_literals;

// Failures one after the other, each after the wait before it and a try of `tried`: the waits
// the station gets.
std::vector<std::chrono::seconds> Waits(int failures, std::chrono::seconds tried) {
    ReconnectBackoff backoff;
    ReconnectBackoff::Clock::time_point now{};
    std::vector<std::chrono::seconds> waits;
    backoff.Failed(now, 600s);  // the drop, after a long play
    for (int i = 0; i < failures; ++i) {
        waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(backoff.Wait()));
        now += backoff.Wait() + tried;
        backoff.Failed(now, tried);
    }
    return waits;
}

TEST(ReconnectBackoffTest, ASecondApartForAMinuteThenLongerUpToThirtySeconds) {
    const std::vector<std::chrono::seconds> waits = Waits(70, 0s);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(waits[static_cast<std::size_t>(i)], 1s) << i;
    EXPECT_EQ(waits[60], 2s);
    EXPECT_EQ(waits[61], 4s);
    EXPECT_EQ(waits[64], 30s);
    EXPECT_EQ(waits.back(), 30s);
}

TEST(ReconnectBackoffTest, TenSecondsOfPlayEndTheRunOfFailuresAndShortPlaysDoNot) {
    // A server that answers, plays a moment and drops again is still failing.
    EXPECT_EQ(Waits(70, 5s).back(), 30s);
    ReconnectBackoff backoff;
    ReconnectBackoff::Clock::time_point now{};
    for (int i = 0; i < 100; ++i) backoff.Failed(now += 2s, 0s);
    EXPECT_EQ(backoff.Wait(), 30s);
    backoff.Failed(now += 20s, 10s);
    EXPECT_EQ(backoff.Wait(), 1s);
}

}  // namespace
