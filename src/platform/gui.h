#pragma once

#include <string>

#include "common/colour.h"
#include "common/ids.h"
#include "common/image.h"

namespace platform {

using common::ControlId;
using common::EventKind;
using common::TimerId;
using common::WindowId;

// One event as the loop sees it: its kind, the window it belongs to, and the control of a control
// event or the timer of a timer event (None otherwise).
struct Event {
    EventKind kind = EventKind::NoEvent;
    WindowId window = WindowId::None;
    ControlId control = ControlId::None;
    TimerId timer = TimerId::None;
    bool operator==(const Event&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
};

// A tool window has no task-bar or pager entry and stays above the program's other windows.
enum class WindowKind { kPlain, kTool };

// Windows and controls addressed by the program's fixed numbers, and the one event queue.
// Every call is made on the GUI thread. Calls naming a window or control that does not exist are
// harmless and do nothing (getters answer 0 / false).
class Gui {
 public:
    virtual ~Gui() = default;

    // Opens and shows a borderless top-level window of that kind whose outer top-left corner is
    // (x, y). The kind is settled before the window is first shown, so a window manager never
    // sees it change. New controls go into the window opened last. False when it could not be
    // opened.
    virtual bool OpenWindow(WindowId window, int x, int y, int width, int height,
                            const std::string& title, WindowKind kind) = 0;
    virtual void CloseWindow(WindowId window) = 0;
    virtual bool IsWindowOpen(WindowId window) const = 0;
    virtual Point WindowPosition(WindowId window) const = 0;
    virtual int WindowWidth(WindowId window) const = 0;
    virtual int WindowHeight(WindowId window) const = 0;
    // Moves without resizing, activating or restacking.
    virtual void MoveWindow(WindowId window, int x, int y) = 0;
    virtual void SetWindowTitle(WindowId window, const std::string& title) = 0;
    // Shown when the mouse rests on the window (or on a control of its own that has none); an
    // empty text shows nothing.
    virtual void SetWindowToolTip(WindowId window, const std::string& text) = 0;
    // Erases the window's background with this colour from now on and repaints it at once.
    virtual void SetWindowColour(WindowId window, common::Colour colour) = 0;
    // Gives the window the shape of the mask (pixels outside it are neither drawn nor clicked);
    // a mask that keeps no pixel leaves the window open but wholly cut away; an empty mask (no
    // pixels at all) makes it rectangular again.
    virtual void SetWindowShape(WindowId window, const common::Mask& mask) = 0;
    // From now on the window is painted from the image, its pixel (x, y) showing image pixel
    // (x - 1, y - 1); row 0 and column 0 keep the background colour. Null paints only the
    // background. The image must outlive its use; the window repaints at once.
    virtual void SetWindowSkin(WindowId window, const common::Image* image) = 0;
    // Makes the window the active one.
    virtual void ActivateWindow(WindowId window) = 0;
    // Brings the window back from being minimised or hidden, to the front, and activates it.
    virtual void RaiseWindow(WindowId window) = 0;
    // Makes the window a tool window or a plain one, then shows it on top of the others and
    // activates it. A window already of that kind is only raised and activated.
    virtual void SetToolWindow(WindowId window, bool on) = 0;
    // Moves the window with the pointer until the left button is released; returns at once when
    // the button is already up. Nothing else runs meanwhile but painting.
    virtual void DragWindow(WindowId window) = 0;

    // A clickable image takes the image's size; without an image it keeps width × height. A null
    // image shows nothing. Setting an image repaints the control before the call returns.
    virtual void CreateImageButton(ControlId control, int x, int y, int width, int height,
                                   const common::Image* image) = 0;
    virtual void SetButtonImage(ControlId control, const common::Image* image) = 0;
    virtual void CreateProgressBar(ControlId control, int x, int y, int width, int height,
                                   int minimum, int maximum) = 0;
    // A vertical slider with tick marks whose top end is the maximum.
    virtual void CreateTrackBar(ControlId control, int x, int y, int width, int height, int minimum,
                                int maximum) = 0;
    // A non-editable drop-down list, empty and without selection.
    virtual void CreateComboBox(ControlId control, int x, int y, int width, int height) = 0;
    // A list box with scroll bars in which several items can be selected (Shift, Ctrl); its
    // state is the lowest selected index, -1 when none. Setting the state clears the selection,
    // then selects that item when it exists. A change of selection, a double click and a click
    // on an item are control events.
    virtual void CreateListBox(ControlId control, int x, int y, int width, int height) = 0;
    // Removes every item of a list box.
    virtual void ClearItems(ControlId control) = 0;
    virtual int ItemCount(ControlId control) const = 0;
    virtual bool IsItemSelected(ControlId control, int index) const = 0;
    // Appends a text item to a combo box or a list box.
    virtual void AddItem(ControlId control, const std::string& text) = 0;
    // The text of item `index` of a combo box or list box; empty when there is no such item.
    virtual std::string ItemText(ControlId control, int index) const = 0;
    // The range of a progress bar or track bar.
    virtual void SetControlRange(ControlId control, int minimum, int maximum) = 0;
    virtual void SetControlColours(ControlId control, common::Colour text,
                                   common::Colour background) = 0;
    virtual void HideControl(ControlId control, bool hidden) = 0;
    // The position of a progress bar, the value of a track bar, the selected index of a combo box
    // (-1: none). Setting a state never raises a control event.
    virtual void SetControlState(ControlId control, int value) = 0;
    virtual int ControlState(ControlId control) const = 0;

    // From now on the window raises a timer event carrying `timer` every period.
    virtual void AddTimer(WindowId window, TimerId timer, int period_ms) = 0;
    // Waits at most timeout_ms for one event and takes it; kind 0 when none came.
    virtual Event WaitWindowEvent(int timeout_ms) = 0;
    // Queues an event behind those already waiting; a later wait returns it.
    virtual void PostEvent(const Event& event) = 0;
    // Takes in the input that came meanwhile, then drops every control event of that control
    // still waiting; other events keep their order.
    virtual void DiscardControlEvents(ControlId control) = 0;
};

}  // namespace platform
