/*
 * Drives QtGui through Qt's test tools and checks both what it builds and what it reports. SetUp
 * opens the main window at a fixed place, waits until it is shown and drains the queue, so each
 * test starts with no pending event. Tests then create controls through QtGui, act on the
 * underlying widgets with QTest or direct calls, and read back widget properties and the Events
 * that TakeEvents drains. The checks fix which actions become events, such as user presses, key
 * steps, close requests and timers, and which stay silent, such as states set by the program and
 * presses on controls that are not buttons.
 */
#include "platform/qt/qt_gui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <thread>

#include "common/ids.h"

namespace {

using namespace common;
using platform::Event;
using platform::qt::QtGui;

// Drains what Qt has delivered so far into a list of events, without waiting.
std::vector<Event> TakeEvents(QtGui& gui) {
    std::vector<Event> events;
    // A wait of 0 returns at once, with NoEvent when the queue is empty, so only events already
    // queued are taken.
    for (Event e = gui.WaitWindowEvent(0); e.kind != EventKind::NoEvent; e = gui.WaitWindowEvent(0))
        events.push_back(e);
    return events;
}

class QtGuiTest : public ::testing::Test {
 protected:
    void SetUp() override {
        // Position 30,40 and size 300 by 140 are the values the first test reads back.
        ASSERT_TRUE(gui.OpenWindow(WindowId::MainWindow, 30, 40, 300, 140, "Vexa Radio",
                                   platform::WindowKind::kPlain));
        // Waiting for the expose lets the events from showing the window arrive before the test
        // starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gui.WindowWidget(WindowId::MainWindow)));
        // Drops the events the opening produced, so later comparisons see only what the test
        // caused.
        TakeEvents(gui);
    }

    // Each test gets its own QtGui, built with the fixture and destroyed after the test.
    QtGui gui;
};

TEST_F(QtGuiTest, OpensABorderlessWindowWhereAsked) {
    QWidget* window = gui.WindowWidget(WindowId::MainWindow);
    // The plain kind must give a window without a frame.
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowTitle(), "Vexa Radio");
    EXPECT_EQ(gui.WindowPosition(WindowId::MainWindow).x, 30);
    EXPECT_EQ(gui.WindowPosition(WindowId::MainWindow).y, 40);
    EXPECT_EQ(gui.WindowWidth(WindowId::MainWindow), 300);
    EXPECT_EQ(gui.WindowHeight(WindowId::MainWindow), 140);

    // -5 and 600 come back unchanged: the move is not clamped to the screen.
    gui.MoveWindow(WindowId::MainWindow, -5, 600);
    EXPECT_EQ(gui.WindowPosition(WindowId::MainWindow).x, -5);
    EXPECT_EQ(gui.WindowPosition(WindowId::MainWindow).y, 600);

    gui.SetWindowColour(WindowId::MainWindow, Rgb(0, 0, 0));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0, 0, 0));
}

TEST_F(QtGuiTest, ImageButtonsTakeTheirImageSizeAndReportEveryPressAsAControlEvent) {
    // A 50 by 30 image against a 40 by 25 request: the button takes the image's size, and goes
    // back to the requested size when its image is removed.
    const Image wide(50, 30, Rgb(255, 0, 0));
    gui.CreateImageButton(ControlId::PlayButton, 15, 60, 40, 25, &wide);
    gui.CreateImageButton(ControlId::StopButton, 105, 60, 40, 25, nullptr);
    QWidget* play = gui.ControlWidget(ControlId::PlayButton);
    QWidget* stop = gui.ControlWidget(ControlId::StopButton);
    EXPECT_EQ(play->geometry(), QRect(15, 60, 50, 30));
    EXPECT_EQ(stop->geometry(), QRect(105, 60, 40, 25));
    gui.SetButtonImage(ControlId::StopButton, &wide);
    EXPECT_EQ(stop->size(), QSize(50, 30));
    gui.SetButtonImage(ControlId::StopButton, nullptr);
    EXPECT_EQ(stop->size(), QSize(40, 25));

    // Left and right clicks each count as one use of the button.
    QTest::mouseClick(stop, Qt::LeftButton);
    QTest::mouseClick(stop, Qt::RightButton);
    // A double click arrives as a press, then a double-click event in place of the second press.
    QTest::mouseClick(play, Qt::LeftButton);
    QMouseEvent double_click(QEvent::MouseButtonDblClick, QPointF(5, 5),
                             play->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
    // Sent straight to the widget, so no press or release comes with it; the expected list counts
    // it as the fourth event.
    QApplication::sendEvent(play, &double_click);

    const Event stop_used{EventKind::ControlEvent, WindowId::MainWindow, ControlId::StopButton};
    const Event play_used{EventKind::ControlEvent, WindowId::MainWindow, ControlId::PlayButton};
    // No press on a control counts as a press on the window.
    EXPECT_EQ(TakeEvents(gui), (std::vector<Event>{stop_used, stop_used, play_used, play_used}));
}

TEST_F(QtGuiTest, PressesOnTheBackgroundAndOnMouseTransparentChildrenBelongToTheWindow) {
    QWidget* window = gui.WindowWidget(WindowId::MainWindow);
    // A child over the top of the window that lets presses through; Qt deletes it with its parent
    // window.
    auto* screen = new QWidget(window);
    screen->setAttribute(Qt::WA_TransparentForMouseEvents);
    screen->setGeometry(4, 4, 290, 50);
    screen->show();
    gui.CreateProgressBar(ControlId::PositionBar, 5, 110, 275, 8, 0, 100);

    // 150,100 lies outside the transparent child (y 4 to 54) and above the bar (y 110 to 118), on
    // the bare background.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(150, 100));
    // 20,20 is inside the transparent child, so the press reaches the window beneath it.
    QTest::mousePress(window, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(window, Qt::RightButton, {}, QPoint(20, 20));
    // A press on the bar is a press on a control, so it produces no event at all.
    QTest::mouseClick(gui.ControlWidget(ControlId::PositionBar), Qt::RightButton);

    EXPECT_EQ(TakeEvents(gui),
              (std::vector<Event>{{EventKind::LeftButtonPress, WindowId::MainWindow},
                                  {EventKind::RightButtonPress, WindowId::MainWindow}}));
}

TEST_F(QtGuiTest, TheVerticalSliderHasItsMaximumOnTopAndOnlyTheUserRaisesEvents) {
    gui.CreateTrackBar(ControlId::VolumeSlider, 285, 60, 8, 60, 0, 255);
    auto* slider = qobject_cast<QSlider*>(gui.ControlWidget(ControlId::VolumeSlider));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    // Not inverted, since Qt's vertical slider already puts its maximum at the top.
    EXPECT_FALSE(slider->invertedAppearance());
    EXPECT_NE(slider->tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(slider->maximum(), 255);

    // A value set by the program must raise no event.
    gui.SetControlState(ControlId::VolumeSlider, 200);
    EXPECT_EQ(gui.ControlState(ControlId::VolumeSlider), 200);
    EXPECT_TRUE(TakeEvents(gui).empty());

    slider->setFocus();
    // A key press is a user action: one ControlEvent, and Up raises the value by one step, from
    // 200 to 201.
    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(TakeEvents(gui), (std::vector<Event>{{EventKind::ControlEvent, WindowId::MainWindow,
                                                    ControlId::VolumeSlider}}));
    EXPECT_EQ(gui.ControlState(ControlId::VolumeSlider), 201);
}

TEST_F(QtGuiTest, TheComboIsANonEditableListThatOpensBelowAndReportsOnlyUserChoices) {
    gui.CreateComboBox(ControlId::StationCombo, 5, 120, 275, 20);
    auto* combo = qobject_cast<QComboBox*>(gui.ControlWidget(ControlId::StationCombo));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    // -1 means nothing is chosen; adding items below leaves it so.
    EXPECT_EQ(gui.ControlState(ControlId::StationCombo), -1);
    EXPECT_EQ(combo->geometry(), QRect(5, 120, 275, 20));

    gui.AddItem(ControlId::StationCombo, "1-Bfm");
    gui.AddItem(ControlId::StationCombo, "2-Bide et musique");
    EXPECT_EQ(gui.ControlState(ControlId::StationCombo), -1);
    EXPECT_EQ(combo->itemText(1), "2-Bide et musique");
    gui.SetControlState(ControlId::StationCombo, 1);
    gui.SetControlColours(ControlId::StationCombo, Rgb(0, 255, 0), kBlack);
    EXPECT_EQ(gui.ControlState(ControlId::StationCombo), 1);
    // combobox-popup: 0 is what the sheet must hold for a list that opens below the box; #00ff00
    // is Rgb(0, 255, 0) in the sheet's notation.
    EXPECT_TRUE(combo->styleSheet().contains("combobox-popup: 0"));
    EXPECT_TRUE(combo->styleSheet().contains("#00ff00"));
    EXPECT_TRUE(TakeEvents(gui).empty());

    combo->setFocus();
    // Up from index 1 moves to 0 and, being a user choice, gives one event.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(gui.ControlState(ControlId::StationCombo), 0);
    EXPECT_EQ(TakeEvents(gui), (std::vector<Event>{{EventKind::ControlEvent, WindowId::MainWindow,
                                                    ControlId::StationCombo}}));
}

TEST_F(QtGuiTest, TheListBoxSelectsSeveralItemsAndItsStateIsTheLowest) {
    gui.CreateListBox(ControlId::PlaylistView, 10, 10, 280, 130);
    auto* list = qobject_cast<QListWidget*>(gui.ControlWidget(ControlId::PlaylistView));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
        gui.AddItem(ControlId::PlaylistView, name);
    EXPECT_EQ(gui.ItemCount(ControlId::PlaylistView), 4);
    EXPECT_EQ(gui.ControlState(ControlId::PlaylistView), -1);

    // Selecting item 2 from the program raises no event.
    gui.SetControlState(ControlId::PlaylistView, 2);
    EXPECT_EQ(gui.ControlState(ControlId::PlaylistView), 2);
    EXPECT_TRUE(TakeEvents(gui).empty());

    list->item(3)->setSelected(true);
    list->item(1)->setSelected(true);
    // Items 1, 2 and 3 are now selected; ControlState reports the lowest, 1.
    EXPECT_EQ(gui.ControlState(ControlId::PlaylistView), 1);
    EXPECT_TRUE(gui.IsItemSelected(ControlId::PlaylistView, 3));
    EXPECT_FALSE(gui.IsItemSelected(ControlId::PlaylistView, 0));
    EXPECT_FALSE(TakeEvents(gui).empty());  // a change of selection is an event

    // With 4 items, index 9 selects nothing, so the state reads -1.
    gui.SetControlState(ControlId::PlaylistView, 9);
    EXPECT_EQ(gui.ControlState(ControlId::PlaylistView), -1);
    gui.ClearItems(ControlId::PlaylistView);
    EXPECT_EQ(gui.ItemCount(ControlId::PlaylistView), 0);
}

TEST_F(QtGuiTest, ProgressBarAndHiding) {
    gui.CreateProgressBar(ControlId::PositionBar, 5, 110, 275, 8, 0, 100);
    auto* bar = qobject_cast<QProgressBar*>(gui.ControlWidget(ControlId::PositionBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(5, 110, 275, 8));
    gui.HideControl(ControlId::PositionBar, true);
    EXPECT_FALSE(bar->isVisible());
    // A hidden bar still stores the value it is given.
    gui.SetControlState(ControlId::PositionBar, 40);
    EXPECT_EQ(gui.ControlState(ControlId::PositionBar), 40);
    gui.HideControl(ControlId::PositionBar, false);
    EXPECT_TRUE(bar->isVisible());
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
    // Qt removes the filter when the counter is destroyed, so it can live on the test's stack.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

 protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the paint go on to the widget; the filter only counts.
        return false;
    }
};

// A playing file sets the position on every pass: the bar is drawn at once when it moves by a
// visible step, and not at all when it would look the same.
TEST_F(QtGuiTest, TheProgressBarRepaintsAtOnceOnlyWhenItsLookChanges) {
    // A range of 100000 over a bar under 275 pixels wide: one pixel is worth more than 360 units,
    // so a one-unit step changes nothing visible.
    gui.CreateProgressBar(ControlId::PositionBar, 5, 110, 275, 8, 0, 100000);
    QWidget* bar = gui.ControlWidget(ControlId::PositionBar);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar->window()));
    // Flushes pending paints so the counter starts from an already drawn bar.
    QCoreApplication::processEvents();
    PaintCounter counter(bar);

    gui.SetControlState(ControlId::PositionBar, 50000);
    // The count is read without running the event loop, so a visible jump must be painted inside
    // the call itself.
    EXPECT_EQ(counter.paints, 1);
    gui.SetControlState(ControlId::PositionBar, 50000);
    gui.SetControlState(ControlId::PositionBar, 50001);
    // The same value and a one-unit step draw nothing, yet the stored state still follows.
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(gui.ControlState(ControlId::PositionBar), 50001);
    // Steps each smaller than a pixel still move the bar once they add up to one.
    for (int value = 50100; value <= 60000; value += 100)
        gui.SetControlState(ControlId::PositionBar, value);
    EXPECT_GT(counter.paints, 1);
    EXPECT_EQ(gui.ControlState(ControlId::PositionBar), 60000);
    const int paints = counter.paints;
    gui.SetControlState(ControlId::PositionBar, 0);
    // Back to 0 is a visible change: exactly one more paint.
    EXPECT_EQ(counter.paints, paints + 1);
    EXPECT_EQ(gui.ControlState(ControlId::PositionBar), 0);
}

// Qt shows an empty range as moving "busy" stripes; a file of length 0 must show an empty bar.
TEST_F(QtGuiTest, AProgressBarWithAnEmptyRangeIsDrawnEmpty) {
    gui.CreateProgressBar(ControlId::PositionBar, 5, 110, 275, 8, 0, 100);
    // A second bar, under another control's id, whose range is empty from the start.
    gui.CreateProgressBar(ControlId::StationCombo, 5, 120, 275, 8, 0, 0);
    // The reference image: a bar at 0 in range 0 to 100, which is an empty bar.
    const QImage empty = gui.ControlWidget(ControlId::PositionBar)->grab().toImage();

    EXPECT_EQ(gui.ControlWidget(ControlId::StationCombo)->grab().toImage(), empty);
    // A range emptied later must also draw the empty bar.
    gui.SetControlRange(ControlId::PositionBar, 0, 0);
    gui.SetControlState(ControlId::PositionBar, 0);
    EXPECT_EQ(gui.ControlWidget(ControlId::PositionBar)->grab().toImage(), empty);
}

TEST_F(QtGuiTest, ACloseRequestIsReportedAndTheWindowStays) {
    // close() delivers a close request, which QtGui must turn into an event while keeping the
    // window shown.
    gui.WindowWidget(WindowId::MainWindow)->close();

    EXPECT_TRUE(gui.WindowWidget(WindowId::MainWindow)->isVisible());
    EXPECT_EQ(TakeEvents(gui),
              (std::vector<Event>{{EventKind::CloseRequest, WindowId::MainWindow}}));
}

TEST_F(QtGuiTest, PostedEventsComeBackInOrderOnePerWait) {
    gui.PostEvent({EventKind::CloseRequest, WindowId::MainWindow});
    gui.PostEvent({EventKind::ControlEvent, WindowId::MainWindow, ControlId::PlayButton});

    EXPECT_EQ(gui.WaitWindowEvent(2), (Event{EventKind::CloseRequest, WindowId::MainWindow}));
    EXPECT_EQ(gui.WaitWindowEvent(2),
              (Event{EventKind::ControlEvent, WindowId::MainWindow, ControlId::PlayButton}));
    // After the two posted events the queue is empty, so a 2 ms wait ends with NoEvent.
    EXPECT_EQ(gui.WaitWindowEvent(2).kind, EventKind::NoEvent);
}

// A window that shows has a frame due at once: its expose ends a long wait that has no event for
// the program. Were it not so, this wait would last its whole minute.
TEST_F(QtGuiTest, AWindowThatShowsEndsTheWait) {
    QWidget* window = gui.WindowWidget(WindowId::MainWindow);
    window->hide();
    // singleShot(0) runs the show from inside the wait's event loop, after the wait has begun.
    QTimer::singleShot(0, window, [window] { window->show(); });
    const auto before = std::chrono::steady_clock::now();

    // The expose gives no event for the program, yet it must end the wait.
    EXPECT_EQ(gui.WaitWindowEvent(60000).kind, EventKind::NoEvent);

    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_TRUE(window->windowHandle()->isExposed());
}

TEST_F(QtGuiTest, TimersReportTheirNumberAndNeverPileUp) {
    // A 5 ms period against the ten passes below of at least 6 ms each: the timer fires about ten
    // times, yet only one TimerEvent may be queued.
    gui.AddTimer(WindowId::MainWindow, TimerId::ProbeTimer, 5);
    // Let the timer fire many times while nobody takes its event.
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(TakeEvents(gui), (std::vector<Event>{{.kind = EventKind::TimerEvent,
                                                    .window = WindowId::MainWindow,
                                                    .timer = TimerId::ProbeTimer}}));

    Event next = gui.WaitWindowEvent(2);
    // Once that event is taken the timer must fire again: up to 5000 waits of 2 ms each, about 10
    // s, for the next TimerEvent.
    for (int waits = 0; next.kind == EventKind::NoEvent && waits < 5000; ++waits)
        next = gui.WaitWindowEvent(2);
    EXPECT_EQ(next, (Event{.kind = EventKind::TimerEvent,
                           .window = WindowId::MainWindow,
                           .timer = TimerId::ProbeTimer}));
}

TEST_F(QtGuiTest, ClosingAWindowForgetsItsControlsAndTimers) {
    ASSERT_TRUE(gui.OpenWindow(WindowId::PlaylistWindow, 30, 180, 300, 180, "Mp3_list",
                               platform::WindowKind::kTool));
    gui.CreateImageButton(ControlId::AddButton, 5, 150, 20, 20, nullptr);
    gui.AddTimer(WindowId::PlaylistWindow, TimerId{4}, 1);
    ASSERT_NE(gui.ControlWidget(ControlId::AddButton), nullptr);

    gui.CloseWindow(WindowId::PlaylistWindow);

    EXPECT_FALSE(gui.IsWindowOpen(WindowId::PlaylistWindow));
    EXPECT_EQ(gui.ControlWidget(ControlId::AddButton), nullptr);
    // 5 ms is time enough for the 1 ms timer to have fired, had it outlived the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const Event& e : TakeEvents(gui)) EXPECT_NE(e.window, WindowId::PlaylistWindow);
    // Harmless on what is gone.
    gui.SetControlState(ControlId::AddButton, 3);
    gui.MoveWindow(WindowId::PlaylistWindow, 1, 1);
    // A closed window reports a width of 0.
    EXPECT_EQ(gui.WindowWidth(WindowId::PlaylistWindow), 0);
}

}  // namespace
