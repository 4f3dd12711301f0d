#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What the desktop's media controls (its panel, the keyboard's media keys, scripts) are shown of
// the player.
enum class PlaybackStatus { kStopped, kPlaying, kPaused };

struct NowPlaying {
    PlaybackStatus status = PlaybackStatus::kStopped;
    double volume = 0.0;  // 1.0 is the sound as it comes; up to 2.55 amplifies
    // Tells what has been played apart: a new station or file is a new track for the desktop.
    std::uint32_t track = 0;
    std::string title;
    std::string artist;  // empty when the title names none
    std::string album;
    std::string url;
    // A station played with a time shift can be moved in: from the oldest moment it keeps to
    // the moment heard, and to live, in microseconds.
    bool can_seek = false;
    std::int64_t position_us = 0;
    std::int64_t length_us = 0;
    // Counts the moves the desktop asked for, so that it hears of each.
    std::uint32_t seeks = 0;
    bool operator==(const NowPlaying&) const = default;
};

// What the desktop asks of the player. Requests wait until the program takes them: they never
// run inside another handler's wait or a message box.
enum class MediaVerb {
    kRaise,
    kQuit,
    kPlay,
    kPause,
    kPlayPause,
    kStop,
    kNext,
    kPrevious,
    kVolume,
    kSeek,         // by `position_us`, forward or back
    kSetPosition,  // to `position_us`
};

struct MediaRequest {
    MediaVerb verb = MediaVerb::kPlay;
    double volume = 0.0;  // for kVolume
    std::int64_t position_us = 0;
};

class DesktopMedia {
 public:
    virtual ~DesktopMedia() = default;
    // The desktop hears of what changed since the last call.
    virtual void Publish(const NowPlaying& now) = 0;
    // The oldest request not yet taken; false when none waits.
    virtual bool TakeRequest(MediaRequest& request) = 0;
};

}  // namespace platform
