#include "visual/screen.h"

#include "common/ids.h"
#include "platform/platform.h"
#include "visual/bars.h"

namespace visual {
namespace {

constexpr int kScreenX = 4;
constexpr int kScreenY = 4;
constexpr int kScreenHeight = 50;
// Just below the screen: covered by another window with black there, the screen closes.
constexpr int kProbeX = 50;
constexpr int kProbeY = 58;

void CloseVisualScreen() {
    platform::TheSurface().CloseScreen();
    Screen.ScreenOpen = false;
}

}  // namespace

ScreenState Screen;

void ResetScreen() { Screen = ScreenState{}; }

bool InitialiseDrawingLayer() { return platform::TheSurface().Initialise(); }

bool OpenVisualScreen() {
    if (!platform::TheSurface().OpenScreen(common::WindowId::MainWindow, kScreenX, kScreenY,
                                           kScreenWidth, kScreenHeight))
        return false;
    Screen.ScreenOpen = true;
    CreateBarSprites();
    return true;
}

// While the window cannot be seen (minimised, or buried under other windows) the probe reads
// whatever lies over it: the screen is left open, so that it draws the moment the window shows
// again instead of staying blank until the next tick.
void ProbeTick() {
    if (Screen.ScreenOpen && !FrameWillShow()) return;
    if (ProbeDesktopPixel(kProbeX, kProbeY, common::WindowId::MainWindow)) {
        if (Screen.ScreenOpen) CloseVisualScreen();
    } else if (!Screen.ScreenOpen) {
        OpenVisualScreen();
    }
}

bool ProbeDesktopPixel(int dx, int dy, common::WindowId window) {
    const platform::Point corner = platform::TheGui().WindowPosition(window);
    if (!Screen.FirstProbeDone) {
        platform::TheGui().ActivateWindow(window);
        Screen.FirstProbeDone = true;
    }
    // Only exact black counts: off the desktop the colour is invalid, which is not black.
    return ReadDesktopPixel(corner.x + dx, corner.y + dy) == common::kBlack;
}

common::Colour ReadDesktopPixel(int x, int y) { return platform::TheSystem().DesktopPixel(x, y); }

bool FrameWillShow() {
    return Screen.ScreenOpen &&
           platform::TheSurface().MsUntilNextFrame() != platform::Surface::kNoFrame;
}

void PresentFrame() {
    if (!Screen.ScreenOpen) return;
    platform::TheSurface().Present();
    platform::TheSurface().Clear(common::kBlack);
}

void ReleaseDrawingLayer() {
    if (Screen.ScreenOpen) CloseVisualScreen();
    platform::TheSurface().Release();
}

}  // namespace visual
