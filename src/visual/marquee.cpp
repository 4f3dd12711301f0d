#include "visual/marquee.h"

#include <cmath>

#include "common/colour.h"
#include "common/rounding.h"
#include "common/text.h"
#include "platform/platform.h"
#include "visual/screen.h"
#include "visual/skin_images.h"

namespace visual {
namespace {

constexpr int kPixelsPerCharacter = 10;
constexpr int kScrollStep = 2;
constexpr int kBaseY = 5;
constexpr int kFirstOffset = 10;
// How far a character's ink may reach past its advance (the marquee's face is 16 pixels high).
constexpr int kMostOverhang = 16;
// Single precision on purpose: the phase is a float, so the 100th step reaches the limit.
constexpr float kPhaseStep = 0.06283186f;
constexpr float kPhaseLimit = 6.2831855f;

void StepWavePhase() {
    Marquee.WavePhase = Marquee.WavePhase + kPhaseStep;
    if (Marquee.WavePhase >= kPhaseLimit) Marquee.WavePhase = 0.0f;
}

// The wave's height at a character: 25 pixels each way around 5 below the base line.
int WaveOffset(int offset) {
    return common::RoundHalfEven(
        std::sin(static_cast<double>(Marquee.WavePhase) + offset / 50.0) * 25 + 5);
}

}  // namespace

MarqueeState Marquee;

void ResetMarquee() { Marquee = MarqueeState{}; }

void LoadMarqueeFont() { platform::TheSurface().LoadFont(kMarqueeFontFace, kMarqueeFontPoints); }

void MarqueeStep(bool playing) {
    if (!playing) Marquee.MarqueeText = kIdleText;
    // An estimate from the character count; the real glyph widths are not used on purpose.
    Marquee.MarqueeWidth = common::CharacterCount(Marquee.MarqueeText) * kPixelsPerCharacter;
    Marquee.MarqueeX -= kScrollStep;
    if (Marquee.MarqueeX < -Marquee.MarqueeWidth) Marquee.MarqueeX = Marquee.WrapPosition;
    const common::Colour colour = visual::Skin.TextColour;
    DrawWaveText(Marquee.MarqueeX, kBaseY, Marquee.MarqueeText, common::Red(colour),
                 common::Green(colour), common::Blue(colour));
}

void DrawWaveText(int x, int y, const std::string& text, int red, int green, int blue) {
    if (!Screen.ScreenOpen) return;
    platform::Surface& surface = platform::TheSurface();
    if (!surface.HasBackBuffer()) return;
    const common::Colour colour = common::Rgb(red, green, blue);
    StepWavePhase();
    if (!FrameWillShow()) return;
    int offset = kFirstOffset;
    // A character whose cell starts past the screen's right edge draws nothing, nor do the ones
    // after it, nor one that ends well left of the screen: a long station title is mostly in
    // either place.
    for (std::size_t at = 0; at < text.size() && x + offset < kScreenWidth;) {
        const std::size_t length = common::Utf8SequenceLength(text, at);
        const std::string character = text.substr(at, length);
        const int width = surface.TextWidth(character);
        if (x + offset + width + kMostOverhang > 0)
            surface.DrawText(x + offset, y + WaveOffset(offset), character, colour);
        offset += width;
        at += length;
    }
}

}  // namespace visual
