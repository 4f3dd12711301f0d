#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/qt/inked_areas.h"
#include "platform/qt/x11_cover_watch.h"
#include "platform/qt/x11_frame_output.h"
#include "platform/surface.h"

namespace platform::qt {

class ScreenArea;

// Finds the widget of a window the toolkit layer opened; null when it is not open.
using WindowWidgetLookup = std::function<QWidget*(common::WindowId)>;

// The software drawing layer: a mouse-transparent child widget showing the last frame, a back
// buffer drawn into between presents, sprites as small images and text from a glyph cache.
// Presenting waits for the frame's time (one refresh period after the last, on an absolute
// deadline) and sends it to the display at once (straight to the X window where it can, else by a
// synchronous repaint). No frame is shown while the window cannot be seen: unmapped, minimised, or
// wholly covered by other windows.
class QtSurface final : public Surface {
 public:
    explicit QtSurface(WindowWidgetLookup window_widget);
    ~QtSurface() override;

    bool Initialise() override;
    void Release() override;
    bool LoadFont(const std::string& face, int points) override;
    bool OpenScreen(common::WindowId window, int x, int y, int width, int height) override;
    void CloseScreen() override;
    void Present() override;
    int MsUntilNextFrame() const override;
    void Clear(common::Colour colour) override;
    void CreateSprite(int number, int width, int height) override;
    bool DrawImageOnSprite(int number, const common::Image* image, int x, int y) override;
    void DisplaySprite(int number, int x, int y) override;
    bool HasBackBuffer() const override { return !back_.isNull(); }
    bool DrawText(int x, int y, const std::string& text, common::Colour colour) override;
    int TextWidth(const std::string& text) override;

    // The back buffer and the text font, for tests.
    const QImage& BackBuffer() const { return back_; }
    const QFont& Font() const { return font_; }

 private:
    // An image's rows as raw pointers, taken once: QImage's accessors are out-of-line calls,
    // and each sprite's would be a cold cache line on every frame.
    struct Pixels {
        uchar* bits = nullptr;
        qsizetype stride = 0;
        int width = 0;
        int height = 0;
    };
    struct Sprite {
        QImage image;
        Pixels pixels;
    };
    struct Glyph {
        QImage image;  // premultiplied ARGB, the cell's top-left at (0, 0)
        QRect ink;     // the part of the cell with any colour; empty for a blank
    };
    static constexpr int kAsciiCodes = 128;
    // The glyphs of single ASCII characters in the last colour asked for, and their widths (-1
    // until measured); they point into the maps below.
    struct AsciiCache {
        common::Colour colour = 0;
        std::array<const Glyph*, kAsciiCodes> glyphs{};
        std::array<int, kAsciiCodes> widths{};
    };
    static int AsciiCode(const std::string& text);
    void ForgetText();
    const Glyph& GlyphFor(const std::string& text, common::Colour colour);
    const Glyph& RenderedGlyph(const std::string& text, common::Colour colour);
    void Show();
    void ReplaceOutput(std::unique_ptr<X11FrameOutput> output);
    Sprite* FindSprite(int number);
    static Pixels PixelsOf(QImage& image);
    static QRect Blit(const Pixels& source, const Pixels& target, int x, int y);
    QImage LastFrame() const;
    void FollowWindow();
    void ScheduleNextFrame();
    bool CanBeSeen() const;

    WindowWidgetLookup window_widget_;
    QPointer<ScreenArea> area_;
    QPointer<QWidget> parent_;
    std::unique_ptr<X11FrameOutput> output_;
    std::unique_ptr<X11CoverWatch> cover_watch_;
    bool unusable_ = false;
    QImage back_;
    QImage spare_;  // the other half of the output's memory, while drawing in place
    InkedAreas back_inked_;
    InkedAreas spare_inked_;
    QImage front_;  // the last frame, where the server keeps no copy of it
    // Indexed by number, null where there is none: the bars look theirs up every frame.
    std::vector<Sprite> sprites_;
    QFont font_;
    // By colour, then text: a look-up builds no key.
    std::unordered_map<common::Colour, std::unordered_map<std::string, Glyph>> glyphs_;
    std::unordered_map<std::string, int> widths_;
    AsciiCache ascii_;
    std::chrono::steady_clock::duration frame_period_{};
    std::chrono::steady_clock::time_point next_frame_{};
};

}  // namespace platform::qt
