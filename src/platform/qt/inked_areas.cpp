/*
 * Records the rectangles drawn on one buffer, so that a clear in the same colour as the last one
 * refills only those. Another colour, an unknown ground or a Forget leads to a fill of the whole
 * image.
 */
#include "platform/qt/inked_areas.h"

#include <algorithm>

namespace platform::qt {

void InkedAreas::Add(const QRect& area) {
    // With no known ground nothing is recorded, since the next Clear fills everything anyway.
    if (!ground_ || area.isEmpty()) return;
    if (areas_.size() == kMostAreas) {
        Forget();
        return;
    }
    areas_.push_back(area);
}

void InkedAreas::Clear(QImage& image, QRgb colour) {
    if (ground_ != colour) {
        image.fill(colour);
    } else {
        uchar* bits = image.bits();
        for (const QRect& area : areas_) {
            for (int row = area.top(); row <= area.bottom(); ++row) {
                auto* line = reinterpret_cast<QRgb*>(bits + row * image.bytesPerLine());
                std::fill(line + area.left(), line + area.right() + 1, colour);
            }
        }
    }
    areas_.clear();
    ground_ = colour;
}

void InkedAreas::Forget() {
    areas_.clear();
    ground_.reset();
}

}  // namespace platform::qt
