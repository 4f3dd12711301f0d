#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <utility>

namespace platform::qt {

// Puts frames straight into a top-level X window, past Qt's backing store: a repaint would
// compose the frame into the backing store, put it into a server pixmap and copy that to the
// window, twice the requests and several copies for every frame. On a local server the frames
// go through memory shared with it, so a frame costs a request of a few bytes instead of
// pushing its pixels through the socket; elsewhere they go in the request. Only for 24-bit
// windows with 32-bit pixels, the layout of QImage::Format_RGB32; Create answers null anywhere
// else (another depth, another platform) and the caller repaints instead. On a scaled display
// (a device pixel ratio other than 1) each frame is scaled to the area's size in device pixels
// on its way out. Main thread only.
class X11FrameOutput {
 public:
    static std::unique_ptr<X11FrameOutput> Create(const QWidget& area);
    ~X11FrameOutput();
    X11FrameOutput(const X11FrameOutput&) = delete;
    X11FrameOutput& operator=(const X11FrameOutput&) = delete;

    // Whether the area's window is still the X window this output was made for (Qt makes a new
    // one when a window's kind changes), at the same scale.
    bool StillFor(const QWidget& area) const;

    // Sends `frame` (RGB32, the area's size in logical pixels) to the area's place in its window
    // and flushes it to the server.
    void Put(const QImage& frame);

    // The two halves of the shared memory as images to draw frames into, the one the next Put
    // sends from first. A frame drawn into the half that Put sends from is sent without a copy
    // (any other frame is copied there). Null images where frames cannot be drawn in place: no
    // shared memory, or a scaled display. The images' memory lives as long as this output.
    std::pair<QImage, QImage> DrawingFrames();

    // Whether frames go through shared memory.
    bool Shared() const { return shared_.memory != nullptr; }
    // The last frame put, as the server has it (device size, the ratio set), read from the
    // shared memory without a copy: valid until the next Put. Null before the first Put and
    // when frames go in the requests.
    QImage LastFrame() const;

 private:
    // Two frames' room mapped by both sides: a frame is written into the half the server did
    // not read last.
    struct SharedFrames {
        std::uint32_t segment = 0;
        unsigned char* memory = nullptr;
        std::size_t frame_bytes = 0;
        int next_half = 0;
        bool any_put = false;
    };

    // Where and how large the area is on the server, in device pixels.
    struct Placement {
        QPoint place;
        QSize size;
        double ratio = 1.0;
    };

    X11FrameOutput(void* connection, std::uint32_t window, std::uint32_t gc, Placement placement);
    void ShareFrames(QSize size);
    QImage Half(int which) const;
    const QImage& AtDeviceSize(const QImage& frame);
    void PutShared(const QImage& frame);
    void PutInRequest(const QImage& frame);

    void* connection_;  // xcb_connection_t, kept out of this header
    std::uint32_t window_;
    std::uint32_t gc_;
    Placement placement_;
    QImage scaled_;  // the last frame at device size, kept so no frame allocates
    SharedFrames shared_;
};

}  // namespace platform::qt
