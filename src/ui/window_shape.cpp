#include "ui/window_shape.h"

#include "platform/platform.h"
#include "visual/skin_images.h"

namespace ui {
namespace {

// Cuts the run of key pixels starting at row y of column x; returns the row to go on from.
int CutRun(const common::Image& image, common::Colour key, common::Mask& mask, int x, int y) {
    int end = y;
    while (end < image.height && image.At(x, end) == key) ++end;
    // The cut reaches one row past the run: that is how the shape has always been cut, and
    // skins are drawn for it.
    for (int row = y; row <= end && row < image.height; ++row) mask.Cut(x, row);
    return end + 1;
}

// The window's own picture, made afresh from the image: null when there is nothing to show.
const common::Image* FitPicture(common::WindowId window, common::ImageId image) {
    if (!WindowPictures.Pictures.Holds(window)) return nullptr;
    platform::Gui& gui = platform::TheGui();
    common::Image& picture = WindowPictures.Pictures[window];
    picture = common::Resized(visual::Skin.Images[image], gui.WindowWidth(window),
                              gui.WindowHeight(window));
    return picture.Empty() ? nullptr : &picture;
}

}  // namespace

WindowPicturesState WindowPictures;

void ResetWindowPictures() { WindowPictures = WindowPicturesState{}; }

common::Mask ShapeMask(const common::Image& image, common::Colour key) {
    common::Mask mask(image.width, image.height);
    for (int x = 0; x < image.width; ++x) {
        for (int y = 0; y < image.height;)
            y = image.At(x, y) == key ? CutRun(image, key, mask, x, y) : y + 1;
    }
    return mask;
}

void ShapeWindow(common::WindowId window, common::ImageId image, common::Colour key) {
    platform::Gui& gui = platform::TheGui();
    const common::Image* picture = FitPicture(window, image);
    gui.SetWindowShape(window, picture ? ShapeMask(*picture, key) : common::Mask());
    gui.SetWindowSkin(window, picture);
}

void PaintSkin(common::WindowId window, common::ImageId image) {
    platform::TheGui().SetWindowSkin(window, FitPicture(window, image));
}

}  // namespace ui
