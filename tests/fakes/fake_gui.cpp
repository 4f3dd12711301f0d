/*
 * Records what the program asks of the toolkit in plain maps that tests read and set: windows and
 * controls by id, timers in order, and a queue of events handed out one per wait. Controls attach
 * to the window opened last, creation calls do nothing while that window is closed, and closing a
 * window drops its controls. Ids given to the calls that open, create, add or post are checked
 * against the ones the program has, failing the test without stopping it. A few calls add a line
 * to the shared call log, which the CallLog lookups search.
 */
#include "fakes/fake_gui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "common/ids.h"

namespace fakes {
namespace {

using common::ControlId;
using common::EventKind;
using common::TimerId;
using common::WindowId;

// The ids are types of their own, so only a cast can make one the program does not have: the
// fake takes none.
template <typename Id>
void ExpectOneOf(Id id, std::initializer_list<Id> known, const char* what) {
    // ADD_FAILURE marks the test failed but returns, so the call goes on as if the id were known.
    if (std::find(known.begin(), known.end(), id) == known.end())
        ADD_FAILURE() << "the program used " << what << " " << common::NumberOf(id)
                      << ", which it does not have";
}

void ExpectKnown(WindowId window) {
    ExpectOneOf(window, {WindowId::MainWindow, WindowId::PlaylistWindow}, "window");
}

void ExpectKnown(ControlId control) {
    ExpectOneOf(control,
                {ControlId::PlayButton, ControlId::PauseButton, ControlId::StopButton,
                 ControlId::RecordButton, ControlId::PlaylistButton, ControlId::PositionBar,
                 ControlId::AddButton, ControlId::RemoveButton, ControlId::StationCombo,
                 ControlId::PlaylistView, ControlId::VolumeSlider},
                "control");
}

void ExpectKnown(TimerId timer) { ExpectOneOf(timer, {TimerId::ProbeTimer}, "timer"); }

// A posted event is one the toolkit could have raised: a control event names a control, a timer
// event a timer, and no other kind carries either.
void ExpectKnown(const platform::Event& event) {
    // The window is checked for every kind, so an event naming no window (None) fails too.
    ExpectKnown(event.window);
    if (event.kind == EventKind::ControlEvent) {
        ExpectKnown(event.control);
    } else if (event.control != ControlId::None) {
        ADD_FAILURE() << "an event of kind " << common::NumberOf(event.kind) << " names a control";
    }
    if (event.kind == EventKind::TimerEvent) {
        ExpectKnown(event.timer);
    } else if (event.timer != TimerId::None) {
        ADD_FAILURE() << "an event of kind " << common::NumberOf(event.kind) << " names a timer";
    }
}

}  // namespace

bool CallLog::Contains(const std::string& call) const { return IndexOf(call) >= 0; }

int CallLog::IndexOf(const std::string& call) const {
    // The first matching call's index, -1 when there is none; Contains rests on this.
    auto found = std::find(calls.begin(), calls.end(), call);
    return found == calls.end() ? -1 : static_cast<int>(found - calls.begin());
}

bool FakeGui::OpenWindow(common::WindowId window, int x, int y, int width, int height,
                         const std::string& title, platform::WindowKind kind) {
    // Logged even when open_fails makes the open fail, so a test sees the attempt.
    log_.Add("gui.OpenWindow " + std::to_string(common::NumberOf(window)));
    ExpectKnown(window);
    if (open_fails) return false;
    // Opening a window that is already open starts its record afresh, losing its title, tool tip,
    // counts and skin; its controls stay.
    FakeWindow& opened = windows[window];
    opened = FakeWindow{};
    opened.x = x;
    opened.y = y;
    opened.width = width;
    opened.height = height;
    opened.title = title;
    // tool follows SetToolWindow later; opened_as_tool keeps what the window was opened as.
    opened.tool = opened.opened_as_tool = kind == platform::WindowKind::kTool;
    // Controls created from now on belong to this window; a failed open leaves the previous one
    // current.
    current_window_ = window;
    return true;
}

void FakeGui::CloseWindow(common::WindowId window) {
    // A window that is not open is ignored without a log line; otherwise every control made in it
    // goes too.
    if (!windows.erase(window)) return;
    log_.Add("gui.CloseWindow " + std::to_string(common::NumberOf(window)));
    std::erase_if(controls, [window](const auto& entry) { return entry.second.window == window; });
}

platform::Point FakeGui::WindowPosition(common::WindowId window) const {
    auto found = windows.find(window);
    // An unknown window answers a default Point.
    if (found == windows.end()) return {};
    return {found->second.x, found->second.y};
}

int FakeGui::WindowWidth(common::WindowId window) const {
    auto found = windows.find(window);
    return found == windows.end() ? 0 : found->second.width;
}

int FakeGui::WindowHeight(common::WindowId window) const {
    auto found = windows.find(window);
    return found == windows.end() ? 0 : found->second.height;
}

void FakeGui::MoveWindow(common::WindowId window, int x, int y) {
    auto found = windows.find(window);
    if (found == windows.end()) return;
    found->second.x = x;
    found->second.y = y;
}

void FakeGui::SetWindowTitle(common::WindowId window, const std::string& title) {
    if (windows.count(window)) windows[window].title = title;
}

void FakeGui::SetWindowToolTip(common::WindowId window, const std::string& text) {
    if (windows.count(window)) windows[window].tool_tip = text;
}

void FakeGui::RaiseWindow(common::WindowId window) {
    if (windows.count(window)) ++windows[window].raises;
}

void FakeGui::SetWindowColour(common::WindowId window, common::Colour colour) {
    if (!windows.count(window)) return;
    windows[window].has_colour = true;
    windows[window].colour = colour;
}

void FakeGui::DragWindow(common::WindowId window) {
    log_.Add("gui.DragWindow " + std::to_string(common::NumberOf(window)));
    // Without a target set by the test the window stays where it is; with one it moves only if
    // open, through MoveWindow.
    auto target = drag_targets.find(window);
    if (target != drag_targets.end()) MoveWindow(window, target->second.x, target->second.y);
}

void FakeGui::SetWindowShape(common::WindowId window, const common::Mask& mask) {
    if (windows.count(window)) windows[window].shape = mask;
}

void FakeGui::SetWindowSkin(common::WindowId window, const common::Image* image) {
    if (!windows.count(window)) return;
    windows[window].skin = image;
    // Counted on every call, the same image again included.
    ++windows[window].skin_paints;
}

void FakeGui::SetToolWindow(common::WindowId window, bool on) {
    if (!windows.count(window)) return;
    // Logged only for an open window.
    log_.Add("gui.SetToolWindow " + std::to_string(common::NumberOf(window)));
    windows[window].tool = on;
}

FakeControl* FakeGui::Find(common::ControlId control) {
    auto found = controls.find(control);
    return found == controls.end() ? nullptr : &found->second;
}

FakeControl& FakeGui::Create(common::ControlId control, ControlKind kind, int x, int y, int width,
                             int height) {
    ExpectKnown(control);
    // One control per id: creating an id again replaces the old control, items and selection
    // included.
    FakeControl& created = controls[control];
    created = FakeControl{};
    created.kind = kind;
    // Create itself does not check that this window is open; each public creator checks first.
    created.window = current_window_;
    created.x = x;
    created.y = y;
    created.width = width;
    created.height = height;
    return created;
}

void FakeGui::CreateImageButton(common::ControlId control, int x, int y, int width, int height,
                                const common::Image* image) {
    // Nothing is made while the window opened last is closed or was never opened.
    if (!windows.count(current_window_)) return;
    Create(control, ControlKind::ImageButton, x, y, width, height).image = image;
}

void FakeGui::SetButtonImage(common::ControlId control, const common::Image* image) {
    FakeControl* found = Find(control);
    if (!found) return;
    found->image = image;
    // Only changes to an existing control are recorded.
    image_changes.push_back({control, image});
}

void FakeGui::CreateProgressBar(common::ControlId control, int x, int y, int width, int height,
                                int minimum, int maximum) {
    CreateRanged(control, ControlKind::ProgressBar, x, y, width, height, minimum, maximum);
}

void FakeGui::CreateTrackBar(common::ControlId control, int x, int y, int width, int height,
                             int minimum, int maximum) {
    CreateRanged(control, ControlKind::TrackBar, x, y, width, height, minimum, maximum);
}

void FakeGui::CreateRanged(common::ControlId control, ControlKind kind, int x, int y, int width,
                           int height, int minimum, int maximum) {
    if (!windows.count(current_window_)) return;
    FakeControl& created = Create(control, kind, x, y, width, height);
    created.minimum = minimum;
    created.maximum = maximum;
}

void FakeGui::CreateComboBox(common::ControlId control, int x, int y, int width, int height) {
    if (!windows.count(current_window_)) return;
    // -1 is what ControlState reads for a combo box until a state is set; a list box's answer
    // comes from its selection instead.
    Create(control, ControlKind::ComboBox, x, y, width, height).state = -1;
}

void FakeGui::CreateListBox(common::ControlId control, int x, int y, int width, int height) {
    if (!windows.count(current_window_)) return;
    Create(control, ControlKind::ListBox, x, y, width, height).state = -1;
}

void FakeGui::ClearItems(common::ControlId control) {
    if (FakeControl* found = Find(control)) {
        found->items.clear();
        // The selection goes with the rows it pointed at.
        found->selected.clear();
    }
}

int FakeGui::ItemCount(common::ControlId control) const {
    auto found = controls.find(control);
    return found == controls.end() ? 0 : static_cast<int>(found->second.items.size());
}

bool FakeGui::IsItemSelected(common::ControlId control, int index) const {
    auto found = controls.find(control);
    if (found == controls.end()) return false;
    const std::vector<int>& rows = found->second.selected;
    return std::find(rows.begin(), rows.end(), index) != rows.end();
}

void FakeGui::AddItem(common::ControlId control, const std::string& text) {
    if (FakeControl* found = Find(control)) found->items.push_back(text);
}

std::string FakeGui::ItemText(common::ControlId control, int index) const {
    auto found = controls.find(control);
    // An unknown control or an index outside the rows gives an empty string.
    if (found == controls.end() || index < 0) return {};
    const std::vector<std::string>& items = found->second.items;
    return index < static_cast<int>(items.size()) ? items[index] : std::string();
}

void FakeGui::SetControlRange(common::ControlId control, int minimum, int maximum) {
    if (FakeControl* found = Find(control)) {
        found->minimum = minimum;
        found->maximum = maximum;
    }
}

void FakeGui::SetControlColours(common::ControlId control, common::Colour text,
                                common::Colour background) {
    FakeControl* found = Find(control);
    if (!found) return;
    found->has_colours = true;
    found->text = text;
    found->background = background;
}

void FakeGui::HideControl(common::ControlId control, bool hidden) {
    if (FakeControl* found = Find(control)) found->hidden = hidden;
}

void FakeGui::SetControlState(common::ControlId control, int value) {
    FakeControl* found = Find(control);
    if (!found) return;
    // Every kind but a list box just keeps the value as given.
    if (found->kind != ControlKind::ListBox) {
        found->state = value;
        return;
    }
    found->selected.clear();
    // A list box selects that one row only; a value outside its rows, -1 included, leaves none
    // selected, e.g. 5 with three rows reads back -1.
    if (value >= 0 && value < static_cast<int>(found->items.size())) found->selected = {value};
}

int FakeGui::ControlState(common::ControlId control) const {
    auto found = controls.find(control);
    if (found == controls.end()) return 0;
    // An unknown control reads 0; a list box reads its lowest selected row, so rows 4 and 2 set by
    // a test give 2, and no selection gives -1.
    if (found->second.kind != ControlKind::ListBox) return found->second.state;
    const std::vector<int>& rows = found->second.selected;
    return rows.empty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

void FakeGui::AddTimer(common::WindowId window, common::TimerId timer, int period_ms) {
    ExpectKnown(timer);
    // Timers of closed windows are dropped; adding the same timer twice records it twice. The fake
    // never raises timer events itself: a test posts them.
    if (windows.count(window)) timers.push_back({window, timer, period_ms});
}

platform::Event FakeGui::WaitWindowEvent(int timeout_ms) {
    ++waits;
    log_.Add("gui.WaitWindowEvent " + std::to_string(timeout_ms));
    // An empty queue answers a default Event at once, moving the shared clock on by the whole
    // timeout when there is one.
    if (queue.empty()) {
        if (clock) *clock += timeout_ms;
        return {};
    }
    const platform::Event event = queue.front();
    queue.pop_front();
    return event;
}

void FakeGui::PostEvent(const platform::Event& event) {
    // Events pushed straight into queue skip this check.
    ExpectKnown(event);
    queue.push_back(event);
}

void FakeGui::DiscardControlEvents(common::ControlId control) {
    // Only this control's control events go; the rest keep their order.
    std::erase_if(queue, [control](const platform::Event& event) {
        return event.kind == EventKind::ControlEvent && event.control == control;
    });
}

}  // namespace fakes
