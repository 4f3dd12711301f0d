#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <deque>
#include <map>
#include <set>
#include <utility>

#include "platform/gui.h"

class QWidget;
class QMouseEvent;

namespace platform::qt {

class TopWindow;

// The toolkit layer over Qt Widgets: the program's window and control numbers, one event queue
// fed by Qt's signals and events, and the 2 ms wait. A QApplication must exist.
class QtGui final : public QObject, public Gui {
 public:
    QtGui();
    ~QtGui() override;

    bool OpenWindow(WindowId window, int x, int y, int width, int height, const std::string& title,
                    WindowKind kind) override;
    void CloseWindow(WindowId window) override;
    bool IsWindowOpen(WindowId window) const override;
    Point WindowPosition(WindowId window) const override;
    int WindowWidth(WindowId window) const override;
    int WindowHeight(WindowId window) const override;
    void MoveWindow(WindowId window, int x, int y) override;
    void SetWindowTitle(WindowId window, const std::string& title) override;
    void SetWindowToolTip(WindowId window, const std::string& text) override;
    void RaiseWindow(WindowId window) override;
    void SetWindowColour(WindowId window, common::Colour colour) override;
    void DragWindow(WindowId window) override;
    void SetWindowShape(WindowId window, const common::Mask& mask) override;
    void SetWindowSkin(WindowId window, const common::Image* image) override;
    void SetToolWindow(WindowId window, bool on) override;
    void ActivateWindow(WindowId window) override;

    void CreateImageButton(ControlId control, int x, int y, int width, int height,
                           const common::Image* image) override;
    void SetButtonImage(ControlId control, const common::Image* image) override;
    void CreateProgressBar(ControlId control, int x, int y, int width, int height, int minimum,
                           int maximum) override;
    void CreateTrackBar(ControlId control, int x, int y, int width, int height, int minimum,
                        int maximum) override;
    void CreateComboBox(ControlId control, int x, int y, int width, int height) override;
    void CreateListBox(ControlId control, int x, int y, int width, int height) override;
    void ClearItems(ControlId control) override;
    int ItemCount(ControlId control) const override;
    bool IsItemSelected(ControlId control, int index) const override;
    void AddItem(ControlId control, const std::string& text) override;
    std::string ItemText(ControlId control, int index) const override;
    void SetControlRange(ControlId control, int minimum, int maximum) override;
    void SetControlColours(ControlId control, common::Colour text,
                           common::Colour background) override;
    void HideControl(ControlId control, bool hidden) override;
    void SetControlState(ControlId control, int value) override;
    int ControlState(ControlId control) const override;

    void AddTimer(WindowId window, TimerId timer, int period_ms) override;
    Event WaitWindowEvent(int timeout_ms) override;
    void PostEvent(const Event& event) override;
    void DiscardControlEvents(ControlId control) override;

    // For tests and the other Qt services: the widget behind a number, or null.
    QWidget* WindowWidget(WindowId window) const;
    QWidget* ControlWidget(ControlId control) const;

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

 private:
    struct Control {
        QWidget* widget = nullptr;
        WindowId window = WindowId::None;
    };

    static void MakeToolWindow(QWidget* top, bool on);
    WindowId WindowNumberOf(const QObject* object) const;
    bool CountsAsWindowPress(const QWidget* top, const QPoint& pos) const;
    void Register(ControlId control, QWidget* widget);
    void QueueControlEvent(WindowId window, ControlId control);
    void QueueTimerEvent(WindowId window, TimerId timer);
    void OnWindowCloseRequested(WindowId window);
    void RepaintWindows();
    void ForgetControlsOf(WindowId window);
    void ProcessUntilEventOrTimeout(int timeout_ms);
    void OnPress(QObject* watched, const QMouseEvent& press);
    void FollowPointer(const QMouseEvent& event);
    void MoveWithPointer(QWidget* top) const;

    std::map<WindowId, TopWindow*> windows_;
    std::map<ControlId, Control> controls_;
    std::map<std::pair<WindowId, TimerId>, QTimer*> timers_;
    std::set<std::pair<WindowId, TimerId>> pending_timers_;
    std::deque<Event> queue_;
    // The pointer since the last left press on a window's background. The loop may take the
    // press after the button already came up; the drag must still end where the pointer did.
    struct PointerTrack {
        WindowId window = WindowId::None;
        QPoint pressed_at;
        QPoint window_at_press;
        QPoint pointer;
        bool released = true;
    };
    PointerTrack track_;
    WindowId current_window_ = WindowId::None;
    bool dragging_ = false;
    // Ends a wait; started afresh on every pass, so it goes straight to this object rather than
    // through a QTimer's signal.
    QBasicTimer wait_timer_;
    bool wait_expired_ = false;
};

}  // namespace platform::qt
