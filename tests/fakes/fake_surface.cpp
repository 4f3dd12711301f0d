/*
 * Keeps what a screen is asked to draw as calls in the shared log, plus sprites and the current
 * frame's placements and texts, rather than as pixels. OpenScreen closes any earlier screen and,
 * given a clock, makes the first frame due at once. Present then paces the frame, counts it and
 * empties the frame's lists.
 */
#include "fakes/fake_surface.h"

#include <algorithm>

namespace fakes {

bool FakeSurface::Initialise() {
    log_.Add("surface.Initialise");
    return available;
}

bool FakeSurface::LoadFont(const std::string& face, int points) {
    log_.Add("surface.LoadFont " + face + " " + std::to_string(points));
    return true;
}

bool FakeSurface::OpenScreen(common::WindowId window, int x, int y, int width, int height) {
    log_.Add("surface.OpenScreen " + std::to_string(common::NumberOf(window)) + " " +
             std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
             std::to_string(height));
    // Closing first drops an earlier screen's sprites, so a reopened screen starts with none.
    CloseScreen();
    screen_open = !open_fails;
    if (clock) next_frame_ms = *clock;
    return screen_open;
}

void FakeSurface::CloseScreen() {
    if (!screen_open) return;
    log_.Add("surface.CloseScreen");
    screen_open = false;
    sprites.clear();
}

void FakeSurface::Present() {
    if (!screen_open || !can_be_seen) return;
    log_.Add("surface.Present");
    if (clock) PaceFrame();
    ++presents;
    displayed.clear();
    texts.clear();
}

// Sleeps until the frame is due, then schedules the next one a period later (from now, when
// this one came late).
void FakeSurface::PaceFrame() {
    // Example with a 16 ms period: at clock 10 with the frame due at 16, it sleeps 6 and the next
    // is due at 32. At clock 40 with the frame due at 16, nothing is slept and the next is due at
    // max(32, 40) = 40.
    if (*clock < next_frame_ms) {
        slept_in_present_ms += next_frame_ms - *clock;
        *clock = next_frame_ms;
    }
    next_frame_ms = std::max(next_frame_ms + frame_period_ms, *clock);
}

int FakeSurface::MsUntilNextFrame() const {
    if (!screen_open || !can_be_seen) return kNoFrame;
    // Without a clock, or once the due time has passed, a frame is due now.
    if (!clock || next_frame_ms <= *clock) return 0;
    return static_cast<int>(next_frame_ms - *clock);
}

void FakeSurface::Clear(common::Colour colour) {
    if (screen_open) log_.Add("surface.Clear " + std::to_string(colour));
}

// Numbers outside 0 to kSpriteNumbers - 1 are ignored; recreating a number drops its image.
void FakeSurface::CreateSprite(int number, int width, int height) {
    if (screen_open && number >= 0 && number < kSpriteNumbers)
        sprites[number] = Sprite{width, height, nullptr};
}

// Only the image pointer is kept, and it must outlive the sprite; the offsets are ignored.
bool FakeSurface::DrawImageOnSprite(int number, const common::Image* image, int, int) {
    auto found = sprites.find(number);
    if (found == sprites.end()) return false;
    found->second.image = image;
    return true;
}

void FakeSurface::DisplaySprite(int number, int x, int y) {
    if (sprites.count(number)) displayed.push_back({number, x, y});
}

bool FakeSurface::DrawText(int x, int y, const std::string& text, common::Colour colour) {
    if (!screen_open) return false;
    texts.push_back({x, y, text, colour});
    return true;
}

// Listed widths win; any other text measures as character_width, whatever its length.
int FakeSurface::TextWidth(const std::string& text) {
    auto found = widths.find(text);
    return found != widths.end() ? found->second : character_width;
}

}  // namespace fakes
