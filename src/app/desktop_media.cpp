#include "app/desktop_media.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "audio/playback_controller.h"
#include "common/ids.h"
#include "common/text.h"
#include "model/playlist.h"
#include "platform/platform.h"

namespace app {
namespace {

using common::ControlId;
using common::EventKind;
using common::WindowId;
using platform::MediaRequest;
using platform::MediaVerb;
using platform::NowPlaying;
using platform::PlaybackStatus;

// The title a station sends changes a few times an hour; looking for it on every frame would
// cost more than it is worth, and a quarter of a second is quick enough for a panel.
constexpr std::int64_t kLookEveryMs = 250;
constexpr double kMostVolume = 2.55;
constexpr const char* kArtistEnd = " - ";

struct DesktopFollow {
    std::int64_t next_look_ms = 0;
    std::uint32_t seeks = 0;
    // What the desktop was last told; the service starts from the same empty state.
    NowPlaying published;
    std::string tool_tip;
};
DesktopFollow Follow;

platform::Gui& Gui() { return platform::TheGui(); }
platform::AudioEngine& Engine() { return platform::TheAudioEngine(); }

// Paused only while the channel still holds its sound: Stop leaves the pause flag as it was.
PlaybackStatus StatusNow() {
    const audio::PlaybackState& playback = audio::Playback;
    if (playback.IsPlaying) return PlaybackStatus::kPlaying;
    if (playback.IsPaused &&
        Engine().StreamState(playback.CurrentSound) != platform::OpenState::kNone)
        return PlaybackStatus::kPaused;
    return PlaybackStatus::kStopped;
}

// A request becomes a click, handled on a later pass like one of the listener's.
void Click(ControlId button) {
    Gui().PostEvent({EventKind::ControlEvent, WindowId::MainWindow, button});
}

// The buttons toggle; the desktop's verbs say what they want, so some of them ask for nothing.
void AnswerPlayingVerb(MediaVerb verb) {
    const PlaybackStatus status = StatusNow();
    switch (verb) {
        case MediaVerb::kPlay:
            if (status == PlaybackStatus::kPaused) Click(ControlId::PauseButton);
            if (status == PlaybackStatus::kStopped) Click(ControlId::PlayButton);
            break;
        case MediaVerb::kPause:
            if (status == PlaybackStatus::kPlaying) Click(ControlId::PauseButton);
            break;
        case MediaVerb::kPlayPause:
            Click(status == PlaybackStatus::kStopped ? ControlId::PlayButton
                                                     : ControlId::PauseButton);
            break;
        case MediaVerb::kStop:
            if (status != PlaybackStatus::kStopped) Click(ControlId::StopButton);
            break;
        default:
            break;
    }
}

// The station `step` items away in the list, group titles skipped, round the end.
int StationItemAfter(int from, int step) {
    const int items = Gui().ItemCount(ControlId::StationCombo);
    for (int i = 1; i <= items; ++i) {
        const int item = ((from + step * i) % items + items) % items;
        if (!Gui().ItemText(ControlId::StationCombo, item).starts_with('-')) return item;
    }
    return -1;
}

// The next or previous playlist entry in file mode, else station; then it plays.
void Step(int step) {
    if (audio::Playback.FileMode) {
        const int count = model::Playlist.Count();
        if (count < 1) return;
        model::PlaylistIndex = ((model::PlaylistIndex + step) % count + count) % count;
        if (Gui().IsWindowOpen(WindowId::PlaylistWindow))
            Gui().SetControlState(ControlId::PlaylistView, model::PlaylistIndex);
    } else {
        const int item = StationItemAfter(Gui().ControlState(ControlId::StationCombo), step);
        if (item < 0) return;
        Gui().SetControlState(ControlId::StationCombo, item);
    }
    audio::PostPlayClick();
}

// The slider moves, and the sound follows it as when the listener moves it.
void SetVolume(double volume) {
    if (!std::isfinite(volume)) return;
    const double kept = std::clamp(volume, 0.0, kMostVolume);
    Gui().SetControlState(ControlId::VolumeSlider, static_cast<int>(std::lround(kept * 100)));
    audio::OnVolumeChanged();
}

// Within what the station's time shift keeps; past live it plays live.
void SeekTo(std::int64_t position_us) {
    const platform::ChannelHandle channel = audio::Playback.CurrentChannel;
    if (audio::Playback.FileMode || Engine().TimeShiftOf(channel).kept_ms == 0) return;
    const std::int64_t ms = std::clamp<std::int64_t>(position_us / 1000, 0, INT32_MAX);
    Engine().SeekTimeShift(channel, static_cast<int>(ms));
    ++Follow.seeks;
}

void SeekBy(std::int64_t offset_us) {
    const platform::TimeShiftPlace place = Engine().TimeShiftOf(audio::Playback.CurrentChannel);
    SeekTo(std::int64_t{place.heard_ms} * 1000 + offset_us);
}

void Answer(const MediaRequest& request) {
    switch (request.verb) {
        case MediaVerb::kRaise:
            Gui().RaiseWindow(WindowId::MainWindow);
            break;
        case MediaVerb::kQuit:
            Gui().PostEvent({EventKind::CloseRequest, WindowId::MainWindow});
            break;
        case MediaVerb::kNext:
            Step(1);
            break;
        case MediaVerb::kPrevious:
            Step(-1);
            break;
        case MediaVerb::kVolume:
            SetVolume(request.volume);
            break;
        case MediaVerb::kSeek:
            SeekBy(request.position_us);
            break;
        case MediaVerb::kSetPosition:
            SeekTo(request.position_us);
            break;
        default:
            AnswerPlayingVerb(request.verb);
    }
}

// "Artist - Title", as most stations send it.
std::string ArtistOf(const std::string& title) {
    const std::size_t end = title.find(kArtistEnd);
    return end == std::string::npos ? std::string() : title.substr(0, end);
}

void DescribeStation(NowPlaying& now) {
    const audio::PlaybackState& playback = audio::Playback;
    const std::string sent = Engine().StreamTitle(playback.CurrentSound);
    const std::string name = common::TrimSpaces(playback.StationName);
    now.title = sent.empty() ? name : sent;
    now.artist = ArtistOf(sent);
    now.album = name;
    now.url = playback.StationUrl;
    const platform::TimeShiftPlace place = Engine().TimeShiftOf(playback.CurrentChannel);
    now.can_seek = place.kept_ms > 0;
    now.position_us = std::int64_t{place.heard_ms} * 1000;
    // Live moves on all the time: in whole seconds, never short of the position, the desktop
    // hears of it once a second.
    now.length_us = std::int64_t{(place.kept_ms + 999) / 1000} * 1'000'000;
}

void DescribeFile(NowPlaying& now) {
    now.title = common::FilePart(audio::Playback.CurrentFile);
    now.url = audio::Playback.CurrentFile;
}

// The station's name and what it plays now, or the file's name; nothing while stopped.
std::string ToolTipOf(const NowPlaying& now) {
    if (now.status == PlaybackStatus::kStopped) return {};
    if (now.album.empty() || now.title == now.album) return now.title;
    return now.album + "\n" + now.title;
}

void TellWhatPlays() {
    const NowPlaying now = CurrentNowPlaying();
    if (now != Follow.published) {
        platform::TheDesktopMedia().Publish(now);
        Follow.published = now;
    }
    const std::string tool_tip = ToolTipOf(now);
    if (tool_tip != Follow.tool_tip) {
        Gui().SetWindowToolTip(WindowId::MainWindow, tool_tip);
        Follow.tool_tip = tool_tip;
    }
}

}  // namespace

void ResetDesktopMedia() { Follow = DesktopFollow{}; }

NowPlaying CurrentNowPlaying() {
    NowPlaying now;
    now.status = StatusNow();
    now.volume = Gui().ControlState(ControlId::VolumeSlider) / 100.0;
    if (now.status == PlaybackStatus::kStopped) return now;
    now.track = audio::Playback.CurrentSound;
    now.seeks = Follow.seeks;
    if (audio::Playback.FileMode) {
        DescribeFile(now);
    } else {
        DescribeStation(now);
    }
    return now;
}

void FollowDesktopMedia() {
    MediaRequest request;
    while (platform::TheDesktopMedia().TakeRequest(request)) {
        Answer(request);
        // What it changed shows once its click has been handled, on a later pass.
        Follow.next_look_ms = 0;
    }
    const std::int64_t now = platform::TheSystem().SteadyMs();
    if (now < Follow.next_look_ms) return;
    Follow.next_look_ms = now + kLookEveryMs;
    TellWhatPlays();
}

}  // namespace app
