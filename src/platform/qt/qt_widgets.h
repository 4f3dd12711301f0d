#pragma once

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "common/image.h"

namespace platform::qt {

// A borderless top-level window. Close requests never close it: they are reported instead, and
// the program decides.
class TopWindow final : public QWidget {
 public:
    TopWindow(std::function<void()> on_close_requested, std::function<void()> on_moved);

    // Paints the image from pixel (1, 1) on; null shows only the background.
    void SetSkin(const common::Image* image);

 protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

 private:
    std::function<void()> on_close_requested_;
    std::function<void()> on_moved_;
    QImage skin_;
};

// A picture that reports every press and double click, whatever the button.
class ImageButton final : public QLabel {
 public:
    ImageButton(QWidget* parent, QSize size_without_image, std::function<void()> on_used);

    // Takes the image's size (or the creation size without one) and repaints before returning.
    void SetImage(const common::Image* image);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
    QSize size_without_image_;
    std::function<void()> on_used_;
};

// A progress bar given a playing file's exact position on every pass. Qt formats the bar's text,
// fills in a style option and raises an accessibility event for each new value, which costs more
// than the rest of the frame: only a value that moves the bar's end by a pixel, or reaches either
// end, is handed on to Qt. The exact value is kept for whoever reads the bar.
class PositionBar final : public QProgressBar {
 public:
    explicit PositionBar(QWidget* parent);

    // Qt draws a range without room (a file of length 0) as moving "busy" stripes: such a bar
    // gets one step of room instead, so that it shows empty.
    void SetRange(int minimum, int maximum);
    // A value outside the range is ignored, as Qt ignores it.
    void SetExactValue(int value);
    int ExactValue() const { return exact_; }

 private:
    std::int64_t PixelOf(int value, std::int64_t pixels) const;

    int exact_ = 0;
};

}  // namespace platform::qt
