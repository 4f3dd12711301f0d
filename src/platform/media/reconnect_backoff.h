#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace platform::media {

// How long a station that dropped waits before each new try: a second while its failures are
// fresh, then twice as long after each further failure once they have gone on for a minute, up
// to 30 s. Ten seconds of play end the run of failures. A server is thus never asked more than
// once a second, and one that comes back after a short outage is heard again at once.
class ReconnectBackoff {
 public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFirstWait = std::chrono::seconds(1);
    static constexpr Clock::duration kLongestWait = std::chrono::seconds(30);
    static constexpr Clock::duration kPatience = std::chrono::minutes(1);
    static constexpr Clock::duration kRecovered = std::chrono::seconds(10);

    // The station stopped giving sound at `now`, having played for `played` since its last
    // (re)open: a drop, or a try that failed (played nothing).
    void Failed(Clock::time_point now, Clock::duration played) {
        if (!failing_since_ || played >= kRecovered) {
            failing_since_ = now;
            wait_ = kFirstWait;
        } else if (now - *failing_since_ >= kPatience) {
            wait_ = std::min<Clock::duration>(wait_ * 2, kLongestWait);
        }
    }
    // The wait before the next try.
    Clock::duration Wait() const { return wait_; }

 private:
    std::optional<Clock::time_point> failing_since_;
    Clock::duration wait_ = kFirstWait;
};

}  // namespace platform::media
