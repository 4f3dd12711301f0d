#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace platform::qt {

// Tells whether a top-level X window is wholly covered by other windows. Qt reports a window
// that is unmapped or minimised as not exposed, but one buried under other windows stays
// exposed; the X server says so in visibility notices, which this asks for on the window and
// reads as Qt takes in the server's events. Any exposure of the window counts as uncovered too,
// so a notice that never came (Qt may select the window's events afresh) cannot leave it
// covered for good. Under a compositing manager every window counts as uncovered. Create answers
// null off X11. Main thread only; a QCoreApplication must outlive it.
class X11CoverWatch final : public QAbstractNativeEventFilter {
 public:
    static std::unique_ptr<X11CoverWatch> Create(const QWidget& top);
    ~X11CoverWatch() override;
    X11CoverWatch(const X11CoverWatch&) = delete;
    X11CoverWatch& operator=(const X11CoverWatch&) = delete;

    // Whether the last word of the server on the window was that it is wholly covered.
    bool Covered() const { return covered_; }
    // Whether `top` still has the X window this watches (Qt makes a new one when a window's kind
    // changes).
    bool StillFor(const QWidget& top) const;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
    explicit X11CoverWatch(std::uint32_t window);

    std::uint32_t window_;
    bool covered_ = false;
};

}  // namespace platform::qt
