#pragma once

#include <QImage>
#include <QRect>
#include <optional>
#include <vector>

namespace platform::qt {

// What has been drawn on one frame buffer since it was last cleared. Most of a frame is its
// ground, and filling the whole buffer each frame cost more than drawing the title on it: a
// clear in the ground's colour refills only what was drawn.
class InkedAreas {
 public:
    // `area` lies within the buffer.
    void Add(const QRect& area);
    // Leaves the whole of `image` in `colour`.
    void Clear(QImage& image, QRgb colour);
    // The buffer's content is no longer known: the next clear fills all of it.
    void Forget();

 private:
    // Past this many areas in a frame, one fill of the whole buffer is cheaper and the list
    // stays bounded whatever is drawn.
    static constexpr std::size_t kMostAreas = 1024;
    std::vector<QRect> areas_;
    std::optional<QRgb> ground_;  // the colour outside the areas; none when unknown
};

}  // namespace platform::qt
