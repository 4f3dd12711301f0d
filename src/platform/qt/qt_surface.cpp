#include "platform/qt/qt_surface.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/qt/qt_image.h"

namespace platform::qt {

// The child area: shows the last frame, lets the mouse through to the window, and never has its
// background erased (a repaint shows the last frame again).
class ScreenArea final : public QWidget {
 public:
    ScreenArea(QWidget* parent, std::function<QImage()> last_frame)
        : QWidget(parent), last_frame_(std::move(last_frame)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

 protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, last_frame_());
    }

 private:
    std::function<QImage()> last_frame_;
};

namespace {

constexpr double kFallbackRefreshHz = 60.0;

QRgb ToQRgb(common::Colour colour) {
    return qRgb(common::Red(colour), common::Green(colour), common::Blue(colour));
}

// The smallest rectangle holding every pixel of the glyph that is not wholly transparent.
QRect InkOf(const QImage& glyph) {
    QRect ink;
    for (int y = 0; y < glyph.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(glyph.constScanLine(y));
        for (int x = 0; x < glyph.width(); ++x)
            if (qAlpha(row[x]) != 0) ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

// Lays a premultiplied glyph over an opaque buffer: only the glyph's own pixels change, and only
// its inked part is visited (most of a character's cell is empty, and the title draws a few
// dozen cells a frame). Rows go through raw pointers, as in Blit. Returns the part of the
// target that may have changed.
QRect Blend(const QImage& glyph, const QRect& ink, QImage& target, int x, int y) {
    const int first_row = std::max(ink.top(), -y);
    const int end_row = std::min(ink.bottom() + 1, target.height() - y);
    const int first_column = std::max(ink.left(), -x);
    const int end_column = std::min(ink.right() + 1, target.width() - x);
    if (first_row >= end_row || first_column >= end_column) return {};
    const uchar* from_bits = glyph.constBits();
    uchar* to_bits = target.bits();
    for (int row = first_row; row < end_row; ++row) {
        const auto* from = reinterpret_cast<const QRgb*>(from_bits + row * glyph.bytesPerLine());
        auto* to = reinterpret_cast<QRgb*>(to_bits + (y + row) * target.bytesPerLine()) + x;
        for (int column = first_column; column < end_column; ++column) {
            const QRgb source = from[column];
            const int alpha = qAlpha(source);
            if (alpha == 0) continue;
            QRgb& dest = to[column];
            const int keep = 255 - alpha;
            dest = qRgb(qRed(source) + qRed(dest) * keep / 255,
                        qGreen(source) + qGreen(dest) * keep / 255,
                        qBlue(source) + qBlue(dest) * keep / 255);
        }
    }
    return QRect(QPoint(x + first_column, y + first_row),
                 QPoint(x + end_column - 1, y + end_row - 1));
}

}  // namespace

QtSurface::QtSurface(WindowWidgetLookup window_widget) : window_widget_(std::move(window_widget)) {
    ForgetText();
}

QtSurface::~QtSurface() { CloseScreen(); }

// The frames are composed in 15, 16, 24 or 32-bit colour; other displays cannot show them.
bool QtSurface::Initialise() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const int depth = screen->depth();
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

void QtSurface::Release() { CloseScreen(); }

// Points are turned into pixels at the display's density: 12 points are 16 pixels at 96 dpi.
bool QtSurface::LoadFont(const std::string& face, int points) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Linux desktops rarely have the face asked for, and fontconfig answers a missing face with
    // its nearest kind, for "Comic Sans MS" a calligraphic italic: Comic Neue stands in, else a
    // plain sans-serif face.
    font_ = QFont();
    font_.setFamilies(
        {QString::fromStdString(face), QStringLiteral("Comic Neue"), QStringLiteral("sans-serif")});
    font_.setStyleHint(QFont::SansSerif);
    font_.setPixelSize(static_cast<int>(std::lround(points * dpi / 72.0)));
    ForgetText();
    return true;
}

bool QtSurface::OpenScreen(common::WindowId window, int x, int y, int width, int height) {
    CloseScreen();
    QWidget* parent = window_widget_(window);
    if (!parent || width <= 0 || height <= 0) return false;
    back_ = QImage(width, height, QImage::Format_RGB32);
    back_.fill(Qt::black);
    back_inked_.Forget();
    front_ = back_.copy();
    parent_ = parent;
    area_ = new ScreenArea(parent, [this] { return LastFrame(); });
    area_->setGeometry(x, y, width, height);
    area_->show();
    ReplaceOutput(X11FrameOutput::Create(*area_));
    cover_watch_ = X11CoverWatch::Create(*parent);
    unusable_ = false;
    const QScreen* screen = parent->screen();
    const double hz =
        screen && screen->refreshRate() > 1 ? screen->refreshRate() : kFallbackRefreshHz;
    frame_period_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / hz));
    next_frame_ = std::chrono::steady_clock::now();
    return true;
}

// The window repaints the place with its skin. The buffers go before the output whose memory
// they may be.
void QtSurface::CloseScreen() {
    back_ = QImage();
    spare_ = QImage();
    front_ = QImage();
    output_.reset();
    cover_watch_.reset();
    sprites_.clear();
    if (area_) delete area_.data();
    if (parent_) parent_->update();
    parent_ = nullptr;
}

// Where the output can take frames drawn in its shared memory, the back buffer is that memory,
// and a present costs no copy of the frame. The back buffer keeps what it holds through the
// change.
void QtSurface::ReplaceOutput(std::unique_ptr<X11FrameOutput> output) {
    back_ = back_.copy();
    spare_ = QImage();
    spare_inked_.Forget();
    output_ = std::move(output);
    if (!output_) return;
    auto [drawing, spare] = output_->DrawingFrames();
    if (drawing.isNull() || drawing.size() != back_.size()) return;
    std::memcpy(drawing.bits(), back_.constBits(), static_cast<std::size_t>(back_.sizeInBytes()));
    back_.swap(drawing);
    spare_.swap(spare);
}

// A screen whose area went away with its window presents nothing until it is opened again; one
// whose window cannot be seen presents nothing until it can.
void QtSurface::Present() {
    if (back_.isNull() || unusable_) return;
    if (!area_) {
        unusable_ = true;
        return;
    }
    if (!CanBeSeen()) return;
    std::this_thread::sleep_until(next_frame_);
    Show();
    ScheduleNextFrame();
}

// Memory shared with the server keeps the last frame for the area's repaints; elsewhere the
// front buffer does. Drawing in place goes on in the other half of the memory, which the server
// has shown a frame ago; the back buffer then holds that older frame.
void QtSurface::Show() {
    FollowWindow();
    if (output_ && output_->Shared()) {
        output_->Put(back_);
        if (!spare_.isNull()) {
            back_.swap(spare_);
            std::swap(back_inked_, spare_inked_);
        }
        return;
    }
    std::memcpy(front_.bits(), back_.constBits(), static_cast<std::size_t>(back_.sizeInBytes()));
    if (output_) {
        output_->Put(front_);
    } else {
        area_->repaint();
    }
}

QImage QtSurface::LastFrame() const {
    QImage shared = output_ ? output_->LastFrame() : QImage();
    return shared.isNull() ? front_ : shared;
}

// Qt makes a new X window when a window's kind changes: the output and the watch move to it.
void QtSurface::FollowWindow() {
    if (output_ && !output_->StillFor(*area_)) ReplaceOutput(X11FrameOutput::Create(*area_));
    const QWidget& top = *area_->window();
    if (cover_watch_ && !cover_watch_->StillFor(top)) cover_watch_ = X11CoverWatch::Create(top);
}

// Absolute deadlines keep the pace from drifting; a late frame starts a new schedule.
void QtSurface::ScheduleNextFrame() {
    const auto now = std::chrono::steady_clock::now();
    next_frame_ += frame_period_;
    if (next_frame_ < now) next_frame_ = now;
}

// Rounded up: a wait that ends early would leave the rest to a second sleep.
int QtSurface::MsUntilNextFrame() const {
    if (back_.isNull() || unusable_ || !CanBeSeen()) return kNoFrame;
    const auto left = next_frame_ - std::chrono::steady_clock::now();
    if (left <= left.zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// The X server tells the toolkit when a window is unmapped or iconified: it is then not exposed.
// A watch that lost its window (until the next present finds the new one) says nothing.
bool QtSurface::CanBeSeen() const {
    const QWidget* top = area_ ? area_->window() : nullptr;
    const QWindow* window = top ? top->windowHandle() : nullptr;
    if (!window || !window->isExposed()) return false;
    return !(cover_watch_ && cover_watch_->StillFor(*top) && cover_watch_->Covered());
}

void QtSurface::Clear(common::Colour colour) {
    if (!back_.isNull()) back_inked_.Clear(back_, ToQRgb(colour));
}

void QtSurface::CreateSprite(int number, int width, int height) {
    if (back_.isNull() || width <= 0 || height <= 0 || number < 0 || number >= kSpriteNumbers)
        return;
    if (static_cast<std::size_t>(number) >= sprites_.size()) sprites_.resize(number + 1);
    Sprite& sprite = sprites_[number];
    sprite.image = QImage(width, height, QImage::Format_RGB32);
    sprite.image.fill(Qt::black);
    sprite.pixels = PixelsOf(sprite.image);
}

QtSurface::Sprite* QtSurface::FindSprite(int number) {
    if (number < 0 || static_cast<std::size_t>(number) >= sprites_.size()) return nullptr;
    Sprite& sprite = sprites_[number];
    return sprite.image.isNull() ? nullptr : &sprite;
}

bool QtSurface::DrawImageOnSprite(int number, const common::Image* image, int x, int y) {
    Sprite* sprite = FindSprite(number);
    if (!sprite) return false;
    if (image) {
        QImage drawn = ToQImage(*image);
        Blit(PixelsOf(drawn), sprite->pixels, x, y);
    }
    return true;
}

void QtSurface::DisplaySprite(int number, int x, int y) {
    const Sprite* sprite = FindSprite(number);
    if (sprite && !back_.isNull()) back_inked_.Add(Blit(sprite->pixels, PixelsOf(back_), x, y));
}

QtSurface::Pixels QtSurface::PixelsOf(QImage& image) {
    return {image.bits(), image.bytesPerLine(), image.width(), image.height()};
}

// Copies `source` onto `target` at (x, y), cut at the target's edges: the 128 bars of every
// frame are many short rows. Returns the part of the target that changed.
QRect QtSurface::Blit(const Pixels& source, const Pixels& target, int x, int y) {
    const int left = std::max(0, -x);
    const int right = std::min(source.width, target.width - x);
    const int top = std::max(0, -y);
    const int bottom = std::min(source.height, target.height - y);
    if (right <= left || bottom <= top) return {};
    const uchar* from = source.bits + top * source.stride + left * sizeof(QRgb);
    uchar* to = target.bits + (y + top) * target.stride + (x + left) * sizeof(QRgb);
    const int width = right - left;
    for (int row = top; row < bottom; ++row, from += source.stride, to += target.stride)
        std::copy_n(reinterpret_cast<const QRgb*>(from), width, reinterpret_cast<QRgb*>(to));
    return QRect(QPoint(x + left, y + top), QPoint(x + right - 1, y + bottom - 1));
}

bool QtSurface::DrawText(int x, int y, const std::string& text, common::Colour colour) {
    if (back_.isNull()) return false;
    if (text.empty()) return true;
    const Glyph& glyph = GlyphFor(text, colour);
    if (!glyph.ink.isEmpty()) back_inked_.Add(Blend(glyph.image, glyph.ink, back_, x, y));
    return true;
}

int QtSurface::TextWidth(const std::string& text) {
    const int code = AsciiCode(text);
    if (code >= 0 && ascii_.widths[code] >= 0) return ascii_.widths[code];
    auto found = widths_.find(text);
    if (found == widths_.end()) {
        const int width = QFontMetrics(font_).horizontalAdvance(QString::fromStdString(text));
        found = widths_.emplace(text, width).first;
    }
    if (code >= 0) ascii_.widths[code] = found->second;
    return found->second;
}

// The title asks for its characters one at a time, every frame: a single ASCII character is
// found by its code rather than by hashing a string.
int QtSurface::AsciiCode(const std::string& text) {
    if (text.size() != 1) return -1;
    const auto code = static_cast<unsigned char>(text[0]);
    return code < kAsciiCodes ? code : -1;
}

void QtSurface::ForgetText() {
    glyphs_.clear();
    widths_.clear();
    ascii_.glyphs.fill(nullptr);
    ascii_.widths.fill(-1);
}

const QtSurface::Glyph& QtSurface::GlyphFor(const std::string& text, common::Colour colour) {
    const int code = AsciiCode(text);
    if (code >= 0 && ascii_.colour == colour && ascii_.glyphs[code]) return *ascii_.glyphs[code];
    const Glyph& glyph = RenderedGlyph(text, colour);
    if (code >= 0) {
        if (ascii_.colour != colour) ascii_.glyphs.fill(nullptr);
        ascii_.colour = colour;
        ascii_.glyphs[code] = &glyph;
    }
    return glyph;
}

// Rendered once per text and colour: laying text out every frame would cost far more than the
// rest of the frame.
const QtSurface::Glyph& QtSurface::RenderedGlyph(const std::string& text, common::Colour colour) {
    auto& glyphs = glyphs_[colour];
    auto found = glyphs.find(text);
    if (found != glyphs.end()) return found->second;
    const QFontMetrics metrics(font_);
    const QString string = QString::fromStdString(text);
    const QRect bounds = metrics.boundingRect(string);
    const int width = std::max(metrics.horizontalAdvance(string), bounds.right() + 1) + 2;
    QImage image(std::max(width, 1), std::max(metrics.height(), 1),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font_);
    painter.setPen(QColor(ToQRgb(colour)));
    painter.drawText(0, metrics.ascent(), string);
    painter.end();
    const QRect ink = InkOf(image);
    return glyphs.emplace(text, Glyph{image, ink}).first->second;
}

}  // namespace platform::qt
