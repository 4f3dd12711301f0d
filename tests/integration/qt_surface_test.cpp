#include "platform/qt/qt_surface.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>

#include "app/program_state.h"
#include "common/ids.h"
#include "platform/platform.h"
#include "platform/qt/qt_gui.h"
#include "visual/bars.h"
#include "visual/screen.h"
#include "visual/skin_images.h"

namespace {

using namespace common;
using platform::qt::QtGui;
using platform::qt::QtSurface;

// The real drawing layer under the program's own bar code, on Qt's offscreen platform.
class QtSurfaceTest : public ::testing::Test {
 protected:
    void SetUp() override {
        app::ResetProgramState();
        platform::Bind({&gui, nullptr, &surface, nullptr});
        ASSERT_TRUE(gui.OpenWindow(WindowId::MainWindow, 0, 0, 300, 140, "Vexa Radio",
                                   platform::WindowKind::kPlain));
    }
    void TearDown() override {
        surface.CloseScreen();
        platform::Bind({});
        app::ResetProgramState();
    }

    QtGui gui;
    QtSurface surface{[this](WindowId window) { return gui.WindowWidget(window); }};
};

// Column 0 reddish, column 1 bluish, every row different.
Image BarPicture() {
    Image bar(2, 32);
    for (int y = 0; y < 32; ++y) {
        bar.Set(0, y, Rgb(255, 8 * y, 0));
        bar.Set(1, y, Rgb(0, 8 * y, 255));
    }
    return bar;
}

TEST_F(QtSurfaceTest, TheBarsOfAFixedSpectrumGiveExactlyTheExpectedFrame) {
    visual::Skin.Images[ImageId::SpectrumBarImage] = BarPicture();
    ASSERT_TRUE(visual::OpenVisualScreen());
    // Bars are only drawn for a frame that will be shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gui.WindowWidget(WindowId::MainWindow)));
    const std::pair<int, float> values[] = {
        {1, 1.0f},        // top at 18: the whole sprite
        {5, 0.1f},        // top at 34: its top 16 rows
        {13, 0.046875f},  // 30.5 rounds to 30
        {289, 0.001f},    // only column 289 is on the screen
        {293, 1.0f},      // beyond the right edge
        {9, -1.0f},       // below the screen
    };
    for (const auto& [bar, value] : values) visual::Bars.SpectrumBuffer[bar] = value;

    visual::UpdateSpectrumBars();

    QImage expected(290, 50, QImage::Format_RGB32);
    expected.fill(Qt::black);
    const Image picture = BarPicture();
    for (const auto& [bar, value] : values) {
        const int top = visual::BarTop(bar, value);
        for (int dy = 0; dy < 32; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                const int x = bar + dx;
                const int y = top + dy;
                if (x >= 290 || y < 0 || y >= 50) continue;
                const Colour c = picture.At(dx, dy);
                expected.setPixel(x, y, qRgb(Red(c), Green(c), Blue(c)));
            }
        }
    }
    const QImage& frame = surface.BackBuffer();
    ASSERT_EQ(frame.size(), expected.size());
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 290; ++x)
            ASSERT_EQ(frame.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF)
                << "pixel (" << x << ", " << y << ")";
    }
}

TEST_F(QtSurfaceTest, TheScreenIsAMouseTransparentAreaOfTheWindowAndClosingRemovesIt) {
    ASSERT_TRUE(surface.OpenScreen(WindowId::MainWindow, 4, 4, 290, 50));
    QWidget* window = gui.WindowWidget(WindowId::MainWindow);
    ASSERT_EQ(window->children().size(), 1);
    auto* area = qobject_cast<QWidget*>(window->children().front());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->geometry(), QRect(4, 4, 290, 50));
    EXPECT_TRUE(area->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(surface.BackBuffer().pixel(10, 10) & 0xFFFFFF, 0u);
    for (const auto& [number, made] :
         {std::pair{-1, false}, {0, true}, {4095, true}, {4096, false}}) {
        surface.CreateSprite(number, 2, 32);
        EXPECT_EQ(surface.DrawImageOnSprite(number, nullptr, 0, 0), made) << number;
    }

    surface.CloseScreen();

    EXPECT_TRUE(window->children().isEmpty());
    EXPECT_FALSE(surface.HasBackBuffer());
    EXPECT_FALSE(surface.DrawImageOnSprite(1, nullptr, 0, 0));
}

// scripts/install-deps installs Comic Neue. CTest runs this test a second time with a font
// configuration that hides it: the face must then be a plain sans-serif, never the calligraphic
// italic fontconfig gives for "Comic Sans MS".
TEST_F(QtSurfaceTest, TheMarqueeFontIsComicNeueElseAPlainSansSerif) {
    ASSERT_TRUE(surface.LoadFont("Comic Sans MS", 12));
    const QFontInfo info(surface.Font());
    EXPECT_EQ(info.pixelSize(), 16);
    if (std::getenv("VEXA_WITHOUT_COMIC_NEUE")) {
        QFont plain;
        plain.setFamilies({"sans-serif"});
        plain.setStyleHint(QFont::SansSerif);
        EXPECT_EQ(info.family(), QFontInfo(plain).family());
        EXPECT_FALSE(info.italic());
    } else {
        EXPECT_EQ(info.family(), "Comic Neue");
    }
}

// A Present that comes before the frame is due sleeps until it is, so that no frame is shown
// early.
TEST_F(QtSurfaceTest, TheNextFrameIsDueOneRefreshPeriodAfterTheLast) {
    EXPECT_EQ(surface.MsUntilNextFrame(), QtSurface::kNoFrame);  // no screen
    ASSERT_TRUE(surface.OpenScreen(WindowId::MainWindow, 4, 4, 290, 50));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gui.WindowWidget(WindowId::MainWindow)));
    surface.Present();
    const int period_ms = 1000 / 60 + 1;  // offscreen reports no refresh rate: 60 Hz is assumed
    const int due_in = surface.MsUntilNextFrame();
    EXPECT_LE(due_in, period_ms);

    const auto before = std::chrono::steady_clock::now();
    surface.Present();
    const auto slept = std::chrono::steady_clock::now() - before;
    EXPECT_GE(std::chrono::ceil<std::chrono::milliseconds>(slept).count(), due_in - 1);
    EXPECT_LE(surface.MsUntilNextFrame(), period_ms);

    // A window that cannot be seen (here hidden; unmapped or minimised on a desktop) is sent no
    // frame: there is none to wait for.
    QWidget* window = gui.WindowWidget(WindowId::MainWindow);
    window->hide();
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->windowHandle()->isExposed(); }));
    EXPECT_EQ(surface.MsUntilNextFrame(), QtSurface::kNoFrame);
    surface.Present();
    EXPECT_EQ(surface.MsUntilNextFrame(), QtSurface::kNoFrame);

    surface.CloseScreen();
    EXPECT_EQ(surface.MsUntilNextFrame(), QtSurface::kNoFrame);
}

TEST_F(QtSurfaceTest, TextPaintsOnlyItsGlyphsInItsColour) {
    ASSERT_TRUE(surface.LoadFont("Comic Sans MS", 12));
    ASSERT_TRUE(surface.OpenScreen(WindowId::MainWindow, 4, 4, 290, 50));
    surface.Clear(Rgb(0, 0, 40));

    ASSERT_TRUE(surface.DrawText(10, 10, "W", Rgb(250, 250, 0)));

    int glyph = 0;  // in the text's colour exactly
    int background = 0;
    const QImage& frame = surface.BackBuffer();
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 290; ++x) {
            const QRgb p = frame.pixel(x, y);
            if (qRed(p) == 250 && qGreen(p) == 250 && qBlue(p) == 0) ++glyph;
            if (qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 40) ++background;
        }
    }
    EXPECT_GT(glyph, 0);
    // The rest is the background, apart from the glyph's own edge pixels.
    EXPECT_GT(background, 290 * 50 - 300);
    EXPECT_LT(background, 290 * 50 - 20);
    EXPECT_GT(surface.TextWidth("W"), 8);
    EXPECT_EQ(surface.TextWidth(""), 0);
}

// Characters are kept by their code for the last colour asked for: a change of colour or of font
// must still show in what is drawn and measured.
TEST_F(QtSurfaceTest, ACharacterIsDrawnInEachColourAskedForAndMeasuredInTheCurrentFont) {
    ASSERT_TRUE(surface.LoadFont("Comic Sans MS", 12));
    ASSERT_TRUE(surface.OpenScreen(WindowId::MainWindow, 4, 4, 290, 50));
    const Colour colours[] = {Rgb(250, 0, 0), Rgb(0, 250, 0), Rgb(250, 0, 0)};
    for (int i = 0; i < 3; ++i) surface.DrawText(10 + 40 * i, 10, "W", colours[i]);

    const QImage& frame = surface.BackBuffer();
    for (int i = 0; i < 3; ++i) {
        const QRgb wanted = qRgb(Red(colours[i]), Green(colours[i]), Blue(colours[i]));
        int in_colour = 0;
        int in_another = 0;  // a channel the colour has none of
        for (int y = 0; y < 50; ++y) {
            for (int x = 40 * i; x < 40 * (i + 1); ++x) {
                const QRgb p = frame.pixel(x, y);
                if ((p & 0xFFFFFF) == (wanted & 0xFFFFFF)) ++in_colour;
                if ((qRed(wanted) == 0 && qRed(p) > 0) || (qGreen(wanted) == 0 && qGreen(p) > 0))
                    ++in_another;
            }
        }
        EXPECT_GT(in_colour, 0) << "character " << i;
        EXPECT_EQ(in_another, 0) << "character " << i;
    }
    const int width = surface.TextWidth("W");
    ASSERT_TRUE(surface.LoadFont("Comic Sans MS", 24));
    EXPECT_GT(surface.TextWidth("W"), width);
}

}  // namespace

// A clear refills only what was drawn since the last one when its colour is the same: whatever
// was drawn, on the edges too and in any number, must be gone.
TEST_F(QtSurfaceTest, AClearLeavesTheWholeFrameInItsColourWhateverWasDrawn) {
    ASSERT_TRUE(surface.LoadFont("Comic Sans MS", 12));
    ASSERT_TRUE(surface.OpenScreen(WindowId::MainWindow, 4, 4, 290, 50));
    Image white(2, 32);
    for (int y = 0; y < 32; ++y) white.Set(0, y, Rgb(255, 255, 255)), white.Set(1, y, Rgb(9, 9, 9));
    surface.CreateSprite(1, 2, 32);
    surface.DrawImageOnSprite(1, &white, 0, 0);
    const auto draw = [this](int sprites) {
        for (int i = 0; i < sprites; ++i) surface.DisplaySprite(1, (i * 7) % 300 - 1, i % 60 - 20);
        surface.DrawText(-3, 40, "Wg", Rgb(250, 250, 0));
        surface.DrawText(283, -6, "W", Rgb(0, 250, 250));
    };
    const auto all_in = [this](QRgb colour) {
        const QImage& frame = surface.BackBuffer();
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if ((frame.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) return false;
        return true;
    };
    struct Step {
        int sprites;
        Colour clear;
    };
    const Step steps[] = {
        {0, Rgb(0, 0, 0)},      // the first clear, after the screen opened
        {40, Rgb(0, 0, 0)},     // the same colour again: the drawn parts only
        {40, Rgb(0, 0, 90)},    // another colour
        {1500, Rgb(0, 0, 90)},  // more drawing than is worth listing
        {3, Rgb(0, 0, 90)},
    };
    for (const Step& step : steps) {
        draw(step.sprites);
        EXPECT_FALSE(all_in(qRgb(Red(step.clear), Green(step.clear), Blue(step.clear))));
        surface.Clear(step.clear);
        EXPECT_TRUE(all_in(qRgb(Red(step.clear), Green(step.clear), Blue(step.clear))))
            << step.sprites << " sprites";
    }
}
