// The least any player could spend to show a frame at the refresh rate: a loop that sleeps to
// an absolute 60 Hz deadline, sends one 290 x 50 frame from shared memory to a mapped window
// and flushes, with no toolkit, no drawing and no sound. bench/frame measures it beside the
// program, so that our idle figure can be read against what merely waking up costs on the
// machine. Runs until killed.
// Usage: frame_floor
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 290;
constexpr int kHeight = 50;
constexpr long kFrameNs = 1000000000L / 60;

struct Frame {
    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_gcontext_t gc;
    xcb_shm_seg_t segment;
    std::uint8_t depth;
};

xcb_window_t MapWindow(xcb_connection_t* connection, const xcb_screen_t& screen) {
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, screen.root_depth, window, screen.root, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual, 0, nullptr);
    xcb_map_window(connection, window);
    return window;
}

// The segment is marked for removal once the server holds it: nothing outlives the loop.
bool AttachFrameMemory(xcb_connection_t* connection, xcb_shm_seg_t segment) {
    const int id = shmget(IPC_PRIVATE, kWidth * kHeight * 4, IPC_CREAT | 0600);
    if (id < 0) return false;
    const bool mapped = shmat(id, nullptr, 0) != reinterpret_cast<void*>(-1);
    xcb_generic_error_t* error =
        mapped ? xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0))
               : nullptr;
    shmctl(id, IPC_RMID, nullptr);
    const bool attached = mapped && error == nullptr;
    std::free(error);
    return attached;
}

void NextDeadline(timespec& deadline) {
    deadline.tv_nsec += kFrameNs;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
}

void Present(const Frame& frame) {
    xcb_shm_put_image(frame.connection, frame.window, frame.gc, kWidth, kHeight, 0, 0, kWidth,
                      kHeight, 0, 0, frame.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, frame.segment, 0);
    xcb_flush(frame.connection);
    while (xcb_generic_event_t* event = xcb_poll_for_event(frame.connection)) std::free(event);
}

}  // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "frame_floor: no display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    Frame frame{connection, MapWindow(connection, *screen), xcb_generate_id(connection),
                xcb_generate_id(connection), screen->root_depth};
    xcb_create_gc(connection, frame.gc, frame.window, 0, nullptr);
    if (!AttachFrameMemory(connection, frame.segment)) {
        std::fprintf(stderr, "frame_floor: no shared memory with the display\n");
        return 1;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (;;) {
        NextDeadline(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        Present(frame);
    }
}
