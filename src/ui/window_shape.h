#pragma once

#include "common/colour.h"
#include "common/ids.h"
#include "common/image.h"

namespace ui {

// The picture each window is painted from: the skin at that window's own size. The skin image
// itself keeps its size, so opening the playlist window never squeezes the main window's
// picture.
struct WindowPicturesState {
    common::TableById<common::WindowId, common::Image, 2> Pictures;
};
extern WindowPicturesState WindowPictures;

void ResetWindowPictures();

// Which pixels of an image-shaped window stay: in each column, every run of pixels of exactly
// the key colour is cut, together with the first pixel below the run.
common::Mask ShapeMask(const common::Image& image, common::Colour key);
// Fits the image to the window, cuts the window's shape from the fitted picture and paints the
// window from it at once. An empty image leaves the window rectangular, painted in its
// background colour.
void ShapeWindow(common::WindowId window, common::ImageId image, common::Colour key);
// Paints the window from the image fitted to its size, from the picture's pixel (1, 1) on.
void PaintSkin(common::WindowId window, common::ImageId image);

}  // namespace ui
