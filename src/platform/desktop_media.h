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
    bool operator==(const NowPlaying&) const = default;
};

// What the desktop asks of the player. Requests wait until the program takes them: they never
// run inside another handler's wait or a message box.
enum class MediaVerb { kRaise, kQuit, kPlay, kPause, kPlayPause, kStop, kNext, kPrevious, kVolume };

struct MediaRequest {
    MediaVerb verb = MediaVerb::kPlay;
    double volume = 0.0;  // for kVolume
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
