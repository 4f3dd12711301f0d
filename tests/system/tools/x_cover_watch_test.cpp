// The drawing layer on a real X server stops its frames while other windows cover its window
// whole, and takes them up again as soon as any of it shows.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "platform/qt/qt_surface.h"

namespace {

using platform::Surface;
using platform::qt::QtSurface;

constexpr int kWaitMs = 5000;

// Another client's window over part of the screen, like a window of another program.
class Cover {
 public:
    Cover(int x, int y, int width, int height) : connection_(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root,
                          static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, window_);
        RoundTrip();
    }
    ~Cover() { xcb_disconnect(connection_); }
    void Remove() {
        xcb_unmap_window(connection_, window_);
        RoundTrip();
    }

 private:
    void RoundTrip() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
};

class CoverWatchTest : public ::testing::Test {
 protected:
    void SetUp() override {
        window.setGeometry(100, 100, 300, 140);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(surface.OpenScreen(common::WindowId::MainWindow, 4, 4, 290, 50));
        ASSERT_TRUE(ShowsFrames());
    }

    bool ShowsFrames() {
        return QTest::qWaitFor([this] { return surface.MsUntilNextFrame() != Surface::kNoFrame; },
                               kWaitMs);
    }
    bool ShowsNoFrames() {
        return QTest::qWaitFor([this] { return surface.MsUntilNextFrame() == Surface::kNoFrame; },
                               kWaitMs);
    }

    QWidget window;
    QtSurface surface{[this](common::WindowId) { return &window; }};
};

TEST_F(CoverWatchTest, NoFramesWhileTheWindowIsCoveredWholeAndFramesOnceAnyOfItShows) {
    Cover part(50, 50, 100, 100);
    Cover whole(90, 90, 320, 160);
    EXPECT_TRUE(ShowsNoFrames());
    surface.Present();  // harmless meanwhile

    // Only partly covered again: the frames come back.
    whole.Remove();
    EXPECT_TRUE(ShowsFrames());
    part.Remove();
    EXPECT_TRUE(ShowsFrames());
}

// Should the window's events be selected afresh without the visibility notices, the exposure of
// the window when it is uncovered still brings the frames back.
TEST_F(CoverWatchTest, AnExposureBringsTheFramesBackWithoutAVisibilityNotice) {
    Cover whole(0, 0, 600, 400);
    ASSERT_TRUE(ShowsNoFrames());
    auto* connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const std::uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window.winId()),
                                 XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    whole.Remove();
    EXPECT_TRUE(ShowsFrames());
}

}  // namespace
