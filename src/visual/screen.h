#pragma once

#include "common/colour.h"
#include "common/ids.h"

namespace visual {

struct ScreenState {
    bool ScreenOpen = false;
    bool FirstProbeDone = false;
};
extern ScreenState Screen;

constexpr int kScreenWidth = 290;

void ResetScreen();
// Brings the drawing layer up; false when the display cannot carry it.
bool InitialiseDrawingLayer();
// Opens the visualisation screen at (4, 4) of the main window, 290 × 50; on success ScreenOpen
// becomes true and the bar sprites are made afresh.
bool OpenVisualScreen();
// Each tick of the probe timer: closes the screen when the desktop shows exactly black just
// below it, reopens it when it shows anything else.
void ProbeTick();
// Whether the desktop pixel at the window's corner plus (dx, dy) is exactly black. The first
// call makes the window the active one.
bool ProbeDesktopPixel(int dx, int dy, common::WindowId window);
// The colour shown at a desktop point; the invalid colour off the desktop.
common::Colour ReadDesktopPixel(int x, int y);
// Whether this pass's frame will be shown: the screen is open and its window can be seen. While
// it will not, nothing is drawn for it.
bool FrameWillShow();
// Last step of every pass: shows the frame drawn in this pass, then clears it to black.
void PresentFrame();
// Closes the screen and gives back the drawing layer; part of the program's exit.
void ReleaseDrawingLayer();

}  // namespace visual
