// The frame output on a real X server: frames put into a window read back exactly, frame after
// frame, whichever way they travel. VEXA_EXPECT_SHARED says which way this display should take:
// "1" through shared memory (a local server), "0" in the requests (a server over TCP). Under
// QT_SCALE_FACTOR each frame pixel covers that many device pixels each way.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "platform/qt/x11_frame_output.h"

namespace {

using platform::qt::X11FrameOutput;

constexpr int kWidth = 290;
constexpr int kHeight = 50;
const QPoint kPlace(4, 4);

xcb_connection_t* Connection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Every pixel differs from its neighbours and from the same pixel of the other seeds' frames.
QImage Pattern(int seed) {
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            frame.setPixel(x, y,
                           qRgb((x + seed * 50) % 256, (y * 5 + seed * 90) % 256,
                                (x * 3 + y + seed * 30) % 256));
    }
    return frame;
}

int Ratio() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor ? std::atoi(factor) : 1;
}

// What the server holds at the area's place, in device pixels, read back in one request.
QImage WindowContent(const QWidget& window) {
    xcb_connection_t* connection = Connection();
    const int ratio = Ratio();
    const auto width = static_cast<std::uint16_t>(kWidth * ratio);
    const auto height = static_cast<std::uint16_t>(kHeight * ratio);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                      static_cast<xcb_drawable_t>(window.winId()),
                      static_cast<std::int16_t>(kPlace.x() * ratio),
                      static_cast<std::int16_t>(kPlace.y() * ratio), width, height, ~0u),
        nullptr);
    if (!reply) return {};
    const QImage content(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32);
    QImage copy = content.copy();
    std::free(reply);
    return copy;
}

// Each device pixel shows the frame pixel it lies in.
void ExpectSamePixels(const QImage& shown, const QImage& sent) {
    const int ratio = Ratio();
    ASSERT_EQ(shown.size(), sent.size() * ratio);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, sent.pixel(x / ratio, y / ratio) & 0xFFFFFF)
                << "device pixel (" << x << ", " << y << ") at ratio " << ratio;
    }
}

class X11FrameOutputTest : public ::testing::Test {
 protected:
    void SetUp() override {
        window.setFixedSize(300, 60);
        area = new QWidget(&window);
        area->setGeometry(QRect(kPlace, QSize(kWidth, kHeight)));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.devicePixelRatio(), Ratio());
    }

    QWidget window;
    QWidget* area = nullptr;
};

TEST_F(X11FrameOutputTest, FramesReadBackExactlyOneAfterAnother) {
    std::unique_ptr<X11FrameOutput> output = X11FrameOutput::Create(*area);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Shared(), std::getenv("VEXA_EXPECT_SHARED") == std::string("1"));
    EXPECT_TRUE(output->LastFrame().isNull());
    // Three frames: the shared memory's two halves, then the first half again. The window's
    // repaints show the last frame from the shared memory.
    for (int seed = 0; seed < 3; ++seed) {
        const QImage frame = Pattern(seed);
        output->Put(frame);
        ExpectSamePixels(WindowContent(window), frame);
        if (output->Shared()) ExpectSamePixels(output->LastFrame(), frame);
        EXPECT_EQ(output->LastFrame().isNull(), !output->Shared());
    }
}

// Frames drawn straight into the shared memory, each in the half the next Put sends from, and a
// frame from elsewhere between them.
TEST_F(X11FrameOutputTest, FramesDrawnInTheSharedMemoryReadBackExactly) {
    std::unique_ptr<X11FrameOutput> output = X11FrameOutput::Create(*area);
    ASSERT_NE(output, nullptr);
    auto [drawing, spare] = output->DrawingFrames();
    if (!output->Shared() || Ratio() != 1) {
        EXPECT_TRUE(drawing.isNull());
        return;
    }
    ASSERT_EQ(drawing.size(), QSize(kWidth, kHeight));
    for (int seed = 0; seed < 3; ++seed) {
        QPainter(&drawing).drawImage(0, 0, Pattern(seed));
        output->Put(drawing);
        ExpectSamePixels(WindowContent(window), Pattern(seed));
        drawing.swap(spare);
    }
    output->Put(Pattern(7));
    ExpectSamePixels(WindowContent(window), Pattern(7));
    QPainter(&spare).drawImage(0, 0, Pattern(8));
    output->Put(spare);
    ExpectSamePixels(WindowContent(window), Pattern(8));
}

TEST_F(X11FrameOutputTest, AnOutputEndsCleanlyAndANewOneTakesOver) {
    X11FrameOutput::Create(*area)->Put(Pattern(1));
    std::unique_ptr<X11FrameOutput> output = X11FrameOutput::Create(*area);
    ASSERT_NE(output, nullptr);
    output->Put(Pattern(2));
    ExpectSamePixels(WindowContent(window), Pattern(2));
    EXPECT_EQ(xcb_connection_has_error(Connection()), 0);
}

}  // namespace
