#include "visual/skin_images.h"

#include <optional>

#include "common/messages.h"
#include "platform/platform.h"

namespace visual {
namespace {

using common::Blue;
using common::Colour;
using common::Green;
using common::Image;
using common::ImageId;
using common::kBlack;
using common::kErrorTitle;
using common::Red;
using common::Rgb;

// A file and its number, with the number its pressed copy goes into, if it has one.
struct SkinFile {
    const char* name;
    ImageId id;
    std::optional<ImageId> pressed_copy;
};

// The order is part of how start-up behaves: each missing file's message comes at its place.
constexpr SkinFile kSkinFiles[] = {
    {"skin.jpg", ImageId::SkinImage, std::nullopt},
    {"list.jpg", ImageId::ListButtonImage, std::nullopt},
    {"ajout.jpg", ImageId::AddImage, ImageId::AddPressedImage},
    {"retire.jpg", ImageId::RemoveImage, ImageId::RemovePressedImage},
    {"play.jpg", ImageId::PlayImage, ImageId::PlayPressedImage},
    {"record.jpg", ImageId::RecordImage, ImageId::RecordPressedImage},
    {"pause.jpg", ImageId::PauseImage, ImageId::PausePressedImage},
    {"stop.jpg", ImageId::StopImage, ImageId::StopPressedImage},
    {"oscillo.jpg", ImageId::SpectrumBarImage, std::nullopt},
    {"Coul_text.jpg", ImageId::TextColourImage, std::nullopt},
};

bool LoadSkinFile(const SkinFile& file) {
    if (platform::TheSystem().LoadImage(Skin.SkinFolder + file.name, Skin.Images[file.id]))
        return true;
    platform::ShowError(kErrorTitle, std::string("il manque l'image '") + file.name + "'");
    return false;
}

void MakeCopyOf(ImageId source, ImageId copy) {
    const Image& original = Skin.Images[source];
    Skin.Images[copy] = Image(original.width, original.height, kBlack);
    MakePressedCopy(source, copy);
}

Colour Darkened(Colour colour) { return Rgb(Red(colour) / 2, Green(colour) / 2, Blue(colour) / 2); }

}  // namespace

SkinState Skin;

void ResetSkin() { Skin = SkinState{}; }

const Image* ImageOf(ImageId id) {
    const Image& image = Skin.Images[id];
    return image.Empty() ? nullptr : &image;
}

void LoadSkinImages() {
    for (const SkinFile& file : kSkinFiles) {
        if (!LoadSkinFile(file)) continue;
        if (file.pressed_copy) MakeCopyOf(file.id, *file.pressed_copy);
    }
    const Image& sample = Skin.Images[ImageId::TextColourImage];
    if (sample.Contains(1, 1)) Skin.TextColour = sample.At(1, 1);
}

// Row 0 and column 0 are skipped on purpose: they keep the copy's black, a sunken edge.
void MakePressedCopy(ImageId source, ImageId copy) {
    const Image& original = Skin.Images[source];
    Image& pressed = Skin.Images[copy];
    for (int y = 1; y < original.height && y < pressed.height; ++y) {
        for (int x = 1; x < original.width && x < pressed.width; ++x)
            pressed.Set(x, y, Darkened(original.At(x, y)));
    }
}

}  // namespace visual
