#include "app/event_loop.h"

#include <iterator>

#include "app/desktop_media.h"
#include "app/exit_program.h"
#include "app/title_log.h"
#include "app/window_drag.h"
#include "audio/playback_controller.h"
#include "audio/recorder.h"
#include "common/ids.h"
#include "platform/platform.h"
#include "ui/playlist_window.h"
#include "visual/marquee.h"
#include "visual/screen.h"

namespace app {
namespace {

using common::ControlId;
using common::EventKind;
using common::TimerId;
using common::WindowId;

struct ControlRoute {
    ControlId control;
    void (*handler)();
};

// The position bar (6) is listed so that it is plainly routed nowhere.
constexpr ControlRoute kMainWindowRoutes[] = {
    {ControlId::VolumeSlider, audio::OnVolumeChanged},
    {ControlId::PlaylistButton, ui::TogglePlaylistWindow},
    {ControlId::StationCombo, audio::OnStationChanged},
    {ControlId::PlayButton, audio::OnPlayClicked},
    {ControlId::PauseButton, audio::OnPauseClicked},
    {ControlId::StopButton, audio::OnStopClicked},
    {ControlId::RecordButton, audio::OnRecordClicked},
    {ControlId::PositionBar, nullptr},
};

constexpr ControlRoute kPlaylistWindowRoutes[] = {
    {ControlId::PlaylistView, ui::SelectPlaylistEntry},
    {ControlId::AddButton, ui::AddPlaylistFiles},
    {ControlId::RemoveButton, ui::RemovePlaylistEntries},
};

template <std::size_t N>
void RouteToControl(const ControlRoute (&routes)[N], ControlId control) {
    for (const ControlRoute& route : routes) {
        if (route.control != control) continue;
        if (route.handler) route.handler();
        return;
    }
}

void ApplyMainWindowRules(const platform::Event& event) {
    switch (event.kind) {
        case EventKind::TimerEvent:
            if (event.timer == TimerId::ProbeTimer) visual::ProbeTick();
            break;
        case EventKind::LeftButtonPress:
            DragWithFollower(WindowId::MainWindow);
            break;
        case EventKind::RightButtonPress:
            ExitProgram();
        case EventKind::ControlEvent:
            RouteToControl(kMainWindowRoutes, event.control);
            break;
        case EventKind::CloseRequest:
            OrderlyExit();
        default:
            break;
    }
}

// The playlist window's own close request matches no control and is ignored: the window stays.
void ApplyPlaylistWindowRules(const platform::Event& event) {
    if (event.kind == EventKind::LeftButtonPress) {
        DragWithFollower(WindowId::PlaylistWindow);
    } else if (event.kind == EventKind::RightButtonPress) {
        platform::TheGui().PostEvent({EventKind::CloseRequest, WindowId::MainWindow});
    }
    RouteToControl(kPlaylistWindowRoutes, event.control);
}

}  // namespace

void DispatchEvent(const platform::Event& event) {
    if (event.window == WindowId::MainWindow) {
        ApplyMainWindowRules(event);
    } else if (event.window == WindowId::PlaylistWindow) {
        ApplyPlaylistWindowRules(event);
    }
}

void RunPerPassTail() {
    audio::PollPlayback();
    FollowDesktopMedia();
    KeepHeardTitle();
    visual::MarqueeStep(audio::Playback.IsPlaying);
    visual::PresentFrame();
}

// While frames are shown, the present's sleep until the frame is due is the one sleep of a pass:
// waiting for events until then would cost a timer's start, expiry and stop on every frame, more
// than drawing the frame. An event arriving meanwhile is taken on the next pass, within a
// refresh period.
int PassWaitMs() {
    return platform::TheSurface().MsUntilNextFrame() == platform::Surface::kNoFrame
               ? kIdlePassWaitMs
               : 0;
}

void RunPass() {
    DispatchEvent(platform::TheGui().WaitWindowEvent(PassWaitMs()));
    RunPerPassTail();
}

void RunEventLoop() {
    for (;;) RunPass();
}

}  // namespace app
