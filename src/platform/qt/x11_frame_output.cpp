/*
 * Sends frames straight to a top-level X window's area over xcb. Create admits only a 24-bit
 * window with 32-bit, LSB-first pixels whose area fits a single PutImage request. It makes a
 * graphics context without graphics exposures and, when the server is local and has MIT-SHM 1.2,
 * maps two frames of shared memory. Put scales a frame to device pixels when the ratio is not 1,
 * then sends it either through the shared memory or inside the request, and flushes. DrawingFrames
 * lets a caller draw straight into the shared halves, LastFrame reads back the half last put, and
 * StillFor tells whether the window and ratio still match.
 */
#include "platform/qt/x11_frame_output.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::qt {
namespace {

constexpr int kWindowDepth = 24;
// At depth 24 with 32 bits per pixel, each pixel takes 4 bytes, as in QImage's RGB32.
constexpr int kBitsPerPixel = 32;

xcb_connection_t* Connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Answers 0 when the geometry query fails, which never equals kWindowDepth.
int WindowDepth(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const int depth = reply ? reply->depth : 0;
    std::free(reply);
    return depth;
}

bool ServerUsesBitsPerPixel(xcb_connection_t* connection, int depth, int bits) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format)) {
        // The first pixmap format listed with this depth decides; a depth that is not listed
        // answers false.
        if (format.data->depth == depth) return format.data->bits_per_pixel == bits;
    }
    return false;
}

bool FitsOneRequest(xcb_connection_t* connection, QSize size) {
    constexpr std::uint64_t kPutImageHeader = 24;
    const std::uint64_t bytes =
        kPutImageHeader + static_cast<std::uint64_t>(size.width()) * size.height() * 4;
    // The maximum request length is counted in 4-byte units; a 300x100 area needs 24 + 120000 =
    // 120024 bytes, which fits when the server allows at least 30006 units.
    return bytes <= static_cast<std::uint64_t>(xcb_get_maximum_request_length(connection)) * 4;
}

// Memory can only be handed over to a server on this machine, through the connection's Unix
// socket; xcb would drop a connection that cannot carry it.
bool LocalServer(xcb_connection_t* connection) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int socket = xcb_get_file_descriptor(connection);
    return getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           address.ss_family == AF_UNIX;
}

// Version 1.2 takes the memory as a file descriptor.
bool ServerTakesMemory(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present) return false;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    // Version 1.1 answers false; 1.2 and 2.0 answer true.
    const bool takes_fd = version && (version->major_version > 1 ||
                                      (version->major_version == 1 && version->minor_version >= 2));
    std::free(version);
    return takes_fd;
}

// Memory of `bytes` bytes the server has mapped too (read-only), or null.
unsigned char* ShareMemory(xcb_connection_t* connection, std::uint32_t segment, std::size_t bytes) {
    // MFD_CLOEXEC keeps the descriptor out of any program this process execs.
    const int fd = memfd_create("vexa-radio-frames", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* memory = MAP_FAILED;
    // mmap runs only when sizing the file succeeded; otherwise memory stays MAP_FAILED and the
    // failure path below closes fd.
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // xcb closes the descriptor once it is sent.
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, fd, 1));
    if (error) {
        std::free(error);
        // Only the mapping is undone here, since xcb has already taken the descriptor.
        munmap(memory, bytes);
        return nullptr;
    }
    return static_cast<unsigned char*>(memory);
}

// The window's own ratio: the widget's asks the screen through several layers, and it is
// checked on every frame.
double RatioOf(const QWidget& top) {
    const QWindow* window = top.windowHandle();
    return window ? window->devicePixelRatio() : top.devicePixelRatioF();
}

// Qt's logical pixels times the ratio are the X server's pixels.
QPoint ToDevice(QPoint point, double ratio) {
    // Each coordinate is rounded on its own; (11, 20) at ratio 1.5 becomes (17, 30), since 16.5
    // rounds away from zero.
    return {static_cast<int>(std::lround(point.x() * ratio)),
            static_cast<int>(std::lround(point.y() * ratio))};
}

// Nearest neighbour: the frame's flat areas and sharp bars stay flat and sharp.
void ScaleInto(const QImage& frame, QImage& scaled) {
    const int width = scaled.width(), height = scaled.height();
    for (int y = 0; y < height; ++y) {
        const auto* from =
            reinterpret_cast<const QRgb*>(frame.constScanLine(y * frame.height() / height));
        auto* to = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < width; ++x) to[x] = from[x * frame.width() / width];
    }
}

}  // namespace

std::unique_ptr<X11FrameOutput> X11FrameOutput::Create(const QWidget& area) {
    xcb_connection_t* connection = Connection();
    const QWidget* top = area.window();
    if (!connection || !top) return nullptr;
    const auto window = static_cast<xcb_window_t>(top->winId());
    const double ratio = RatioOf(*top);
    const QPoint place = area.mapTo(top, QPoint(0, 0));
    const QPoint corner = ToDevice(place, ratio);
    const QPoint end = ToDevice(place + QPoint(area.width(), area.height()), ratio);
    // The size is the difference of the two rounded corners, not the rounded scaled size; x 11 and
    // width 101 at ratio 1.5 give 17 and 168, so the width is 151 where rounding 151.5 would give
    // 152.
    const Placement placement{corner, QSize(end.x() - corner.x(), end.y() - corner.y()), ratio};
    if (WindowDepth(connection, window) != kWindowDepth ||
        !ServerUsesBitsPerPixel(connection, kWindowDepth, kBitsPerPixel) ||
        placement.size.isEmpty() || !FitsOneRequest(connection, placement.size)) {
        return nullptr;
    }
    // With graphics exposures off, each put produces no GraphicsExpose or NoExpose event.
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const std::uint32_t no_exposures = 0;
    xcb_create_gc(connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    std::unique_ptr<X11FrameOutput> output(new X11FrameOutput(connection, window, gc, placement));
    // Without shared memory, the output still works, sending every frame inside the request.
    if (LocalServer(connection) && ServerTakesMemory(connection))
        output->ShareFrames(placement.size);
    return output;
}

bool X11FrameOutput::StillFor(const QWidget& area) const {
    const QWidget* top = area.window();
    // The ratio is compared exactly, so any change of scale makes the output stale.
    return top && static_cast<std::uint32_t>(top->internalWinId()) == window_ &&
           RatioOf(*top) == placement_.ratio;
}

X11FrameOutput::X11FrameOutput(void* connection, std::uint32_t window, std::uint32_t gc,
                               Placement placement)
    : connection_(connection), window_(window), gc_(gc), placement_(placement) {
    // scaled_ stays null at ratio 1, and AtDeviceSize reads that as needing no scaling.
    if (placement_.ratio != 1.0) scaled_ = QImage(placement_.size, QImage::Format_RGB32);
}

X11FrameOutput::~X11FrameOutput() {
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    if (Shared()) {
        xcb_shm_detach(connection, shared_.segment);
        // The mapping covers both halves, so twice frame_bytes is unmapped.
        munmap(shared_.memory, 2 * shared_.frame_bytes);
    }
    xcb_free_gc(connection, gc_);
    xcb_flush(connection);
}

void X11FrameOutput::ShareFrames(QSize size) {
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    // A 300x100 area gives 120000 bytes a frame and 240000 mapped.
    const auto frame_bytes = static_cast<std::size_t>(size.width()) * size.height() * 4;
    const std::uint32_t segment = xcb_generate_id(connection);
    unsigned char* memory = ShareMemory(connection, segment, 2 * frame_bytes);
    // When sharing fails, shared_ is left as it was, so frames go inside requests.
    if (memory) shared_ = {segment, memory, frame_bytes, 0};
}

void X11FrameOutput::Put(const QImage& frame) {
    const QImage& shown = AtDeviceSize(frame);
    // A frame whose byte count differs from a half's, such as one not at device size, goes inside
    // a request.
    if (Shared() && static_cast<std::size_t>(shown.sizeInBytes()) == shared_.frame_bytes) {
        PutShared(shown);
    } else {
        PutInRequest(shown);
    }
    xcb_flush(static_cast<xcb_connection_t*>(connection_));
}

const QImage& X11FrameOutput::AtDeviceSize(const QImage& frame) {
    // At ratio 1, the frame passes through whatever its size; when it is already at device size,
    // no scaling is done.
    if (scaled_.isNull() || frame.size() == placement_.size) return frame;
    ScaleInto(frame, scaled_);
    return scaled_;
}

// One half of the shared memory as an image of the area's size in device pixels, not a copy.
QImage X11FrameOutput::Half(int which) const {
    const QSize size = placement_.size;
    // Rows are packed with no padding (stride width * 4), and `which` is 0 or 1.
    return QImage(shared_.memory + shared_.frame_bytes * static_cast<std::size_t>(which),
                  size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
}

std::pair<QImage, QImage> X11FrameOutput::DrawingFrames() {
    // Scaled output draws into scaled_ first, so the halves are not handed out for drawing then,
    // nor when there is no shared memory.
    if (!Shared() || !scaled_.isNull()) return {};
    // The first image is the half the next Put sends; the second holds the frame last sent.
    return {Half(shared_.next_half), Half(1 - shared_.next_half)};
}

// The server reads the memory when it carries the request out, after this returns: the next
// frame goes into the other half, so a frame is only overwritten once the server has had a
// whole frame's time to show it.
void X11FrameOutput::PutShared(const QImage& frame) {
    const std::size_t offset = shared_.frame_bytes * static_cast<std::size_t>(shared_.next_half);
    // A frame drawn in place into this very half, through DrawingFrames, needs no copy.
    if (frame.constBits() != shared_.memory + offset)
        std::memcpy(shared_.memory + offset, frame.constBits(), shared_.frame_bytes);
    xcb_shm_put_image(
        static_cast<xcb_connection_t*>(connection_), window_, gc_,
        static_cast<std::uint16_t>(frame.width()), static_cast<std::uint16_t>(frame.height()), 0, 0,
        static_cast<std::uint16_t>(frame.width()), static_cast<std::uint16_t>(frame.height()),
        static_cast<std::int16_t>(placement_.place.x()),
        static_cast<std::int16_t>(placement_.place.y()), kWindowDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
        shared_.segment, static_cast<std::uint32_t>(offset));
    shared_.next_half = 1 - shared_.next_half;
    shared_.any_put = true;
}

QImage X11FrameOutput::LastFrame() const {
    // Answers a null image before the first shared put, or when the memory is not shared.
    if (!Shared() || !shared_.any_put) return {};
    QImage frame = Half(1 - shared_.next_half);
    // The ratio lets Qt draw this device-sized frame at the area's logical size.
    frame.setDevicePixelRatio(placement_.ratio);
    return frame;
}

void X11FrameOutput::PutInRequest(const QImage& frame) {
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    // The pixels travel inside the request; Create checked that a frame of the area's device size
    // fits one request.
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  static_cast<std::uint16_t>(frame.width()),
                  static_cast<std::uint16_t>(frame.height()),
                  static_cast<std::int16_t>(placement_.place.x()),
                  static_cast<std::int16_t>(placement_.place.y()), 0, kWindowDepth,
                  static_cast<std::uint32_t>(frame.sizeInBytes()), frame.constBits());
}

}  // namespace platform::qt
