/*
 * Declares the scripted toolkit used by tests: FakeControl, FakeWindow and FakeTimer are the
 * records FakeGui keeps, in public members a test reads after the program runs and sets beforehand
 * to steer it, such as queued events, drag targets and open_fails. FakeGui's private helpers build
 * controls on the window opened last and look them up by id.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "fakes/call_log.h"
#include "fakes/id_printing.h"
#include "platform/gui.h"

namespace fakes {

// Which creator made a control; ControlState and SetControlState treat ListBox apart from the
// rest.
enum class ControlKind { ImageButton, ProgressBar, TrackBar, ComboBox, ListBox };

struct FakeControl {
    ControlKind kind{};
    // The window that was current when the control was made, not one passed by the program.
    common::WindowId window = common::WindowId::None;
    int x = 0, y = 0, width = 0, height = 0;
    // Range given at creation for progress and track bars, or by SetControlRange later.
    int minimum = 0, maximum = 0;
    const common::Image* image = nullptr;
    bool has_colours = false;
    common::Colour text = 0, background = 0;
    bool hidden = false;
    // The value SetControlState keeps for every kind but list boxes; those answer from selected.
    int state = 0;
    std::vector<std::string> items;
    std::vector<int> selected;  // list boxes: the selected rows, in any order
};

struct FakeWindow {
    int x = 0, y = 0, width = 0, height = 0;
    std::string title;
    std::string tool_tip;
    // How many times RaiseWindow reached this window while open.
    int raises = 0;
    bool has_colour = false;
    common::Colour colour = 0;
    common::Mask shape;  // empty: rectangular
    const common::Image* skin = nullptr;
    int skin_paints = 0;
    bool tool = false;
    bool opened_as_tool = false;
};

// One AddTimer call on an open window, kept in call order within timers.
struct FakeTimer {
    common::WindowId window = common::WindowId::None;
    common::TimerId timer = common::TimerId::None;
    int period_ms = 0;
};

// Records what the program asks of the toolkit and hands out scripted events, one per wait.
class FakeGui final : public platform::Gui {
 public:
    explicit FakeGui(CallLog& log) : log_(log) {}

    // Open windows only: CloseWindow erases the entry, and IsWindowOpen is a look-up here.
    std::map<common::WindowId, FakeWindow> windows;
    // Every control by id, each tagged with its window so that closing that window removes it.
    std::map<common::ControlId, FakeControl> controls;
    std::vector<FakeTimer> timers;
    // Handed out front first, one per WaitWindowEvent; DiscardControlEvents removes from it.
    std::deque<platform::Event> queue;
    // Counts every WaitWindowEvent call, with or without an event.
    int waits = 0;
    // With a clock (milliseconds, shared with the other fakes; none by default), a wait that
    // finds no event lasts its whole timeout; an event waiting is taken at once.
    std::int64_t* clock = nullptr;
    // While true every OpenWindow call fails and records nothing, though it is still logged.
    bool open_fails = false;
    // Every image set on a button after its creation, in order.
    std::vector<std::pair<common::ControlId, const common::Image*>> image_changes;
    // Where DragWindow leaves the dragged window, as if the user had moved it there.
    std::map<common::WindowId, platform::Point> drag_targets;

    bool OpenWindow(common::WindowId window, int x, int y, int width, int height,
                    const std::string& title, platform::WindowKind kind) override;
    void CloseWindow(common::WindowId window) override;
    bool IsWindowOpen(common::WindowId window) const override { return windows.count(window) != 0; }
    platform::Point WindowPosition(common::WindowId window) const override;
    int WindowWidth(common::WindowId window) const override;
    int WindowHeight(common::WindowId window) const override;
    void MoveWindow(common::WindowId window, int x, int y) override;
    void SetWindowTitle(common::WindowId window, const std::string& title) override;
    void SetWindowToolTip(common::WindowId window, const std::string& text) override;
    void RaiseWindow(common::WindowId window) override;
    void SetWindowColour(common::WindowId window, common::Colour colour) override;
    void DragWindow(common::WindowId window) override;
    void SetWindowShape(common::WindowId window, const common::Mask& mask) override;
    void SetWindowSkin(common::WindowId window, const common::Image* image) override;
    void SetToolWindow(common::WindowId window, bool on) override;
    // Only logged: no window record changes, so a test checks the log for it.
    void ActivateWindow(common::WindowId window) override {
        log_.Add("gui.ActivateWindow " + std::to_string(common::NumberOf(window)));
    }
    void CreateImageButton(common::ControlId control, int x, int y, int width, int height,
                           const common::Image* image) override;
    void SetButtonImage(common::ControlId control, const common::Image* image) override;
    void CreateProgressBar(common::ControlId control, int x, int y, int width, int height,
                           int minimum, int maximum) override;
    void CreateTrackBar(common::ControlId control, int x, int y, int width, int height, int minimum,
                        int maximum) override;
    void CreateComboBox(common::ControlId control, int x, int y, int width, int height) override;
    void CreateListBox(common::ControlId control, int x, int y, int width, int height) override;
    void ClearItems(common::ControlId control) override;
    int ItemCount(common::ControlId control) const override;
    bool IsItemSelected(common::ControlId control, int index) const override;
    void AddItem(common::ControlId control, const std::string& text) override;
    std::string ItemText(common::ControlId control, int index) const override;
    void SetControlRange(common::ControlId control, int minimum, int maximum) override;
    void SetControlColours(common::ControlId control, common::Colour text,
                           common::Colour background) override;
    void HideControl(common::ControlId control, bool hidden) override;
    void SetControlState(common::ControlId control, int value) override;
    int ControlState(common::ControlId control) const override;
    void AddTimer(common::WindowId window, common::TimerId timer, int period_ms) override;
    platform::Event WaitWindowEvent(int timeout_ms) override;
    void PostEvent(const platform::Event& event) override;
    void DiscardControlEvents(common::ControlId control) override;

 private:
    // Null for an id with no control; the control setters use it and do nothing then.
    FakeControl* Find(common::ControlId control);
    FakeControl& Create(common::ControlId control, ControlKind kind, int x, int y, int width,
                        int height);
    // Shared by the progress and track bar creators, which differ only in kind.
    void CreateRanged(common::ControlId control, ControlKind kind, int x, int y, int width,
                      int height, int minimum, int maximum);

    CallLog& log_;
    // The window opened last; closing it does not reset this, so creators check it is still open.
    common::WindowId current_window_ = common::WindowId::None;
};

}  // namespace fakes
