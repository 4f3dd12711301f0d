/*
 * Tests the skin images and the shaping of windows. The SkinTest fixture builds on
 * fakes::ProgramTest and points visual::Skin at "Graph/". Each test then fills Skin.Images
 * directly or through the fake file system and calls the code under test. Pressed copies, loading
 * with missing files and the text colour sample are checked through the fake system's messages and
 * call log. ShapeMask is checked on one-column images built from strings. ShapeWindow and
 * PaintSkin are checked through the fake gui's per-window shape, picture pointer and paint count.
 */
#include <gtest/gtest.h>

#include "common/ids.h"
#include "fakes/program_fixture.h"
#include "ui/window_shape.h"
#include "visual/skin_images.h"

namespace {

using namespace common;
using fakes::Message;

class SkinTest : public fakes::ProgramTest {
 protected:
    // The base SetUp runs first so the fakes exist before the folder is set; the loading tests
    // expect log entries such as "system.LoadImage Graph/play.jpg", which carry this prefix.
    void SetUp() override {
        ProgramTest::SetUp();
        visual::Skin.SkinFolder = "Graph/";
    }
    // Runs MakePressedCopy on the play slots. The source goes into PlayImage and a blank image of
    // the same size into PlayPressedImage, which the copy writes into. The pressed slot is then
    // returned as an Image value.
    Image Pressed(const Image& source) {
        visual::Skin.Images[ImageId::PlayImage] = source;
        visual::Skin.Images[ImageId::PlayPressedImage] = Image(source.width, source.height);
        visual::MakePressedCopy(ImageId::PlayImage, ImageId::PlayPressedImage);
        return visual::Skin.Images[ImageId::PlayPressedImage];
    }
};

// Halving is integer division per channel: 255 gives 127, 3 gives 1, 1 gives 0 and 2 gives 1, as
// the table shows. Row 0 and column 0 come out black whatever the source colour, white included.
TEST_F(SkinTest, APressedCopyHalvesEveryChannelButLeavesTheTopRowAndLeftColumnBlack) {
    const std::pair<Colour, Colour> colours[] = {{Rgb(255, 255, 255), Rgb(127, 127, 127)},
                                                 {Rgb(254, 3, 100), Rgb(127, 1, 50)},
                                                 {Rgb(1, 0, 2), Rgb(0, 0, 1)}};
    for (const auto& [source, darkened] : colours) {
        const Image copy = Pressed(Image(40, 25, source));
        ASSERT_EQ(copy.width, 40);
        ASSERT_EQ(copy.height, 25);
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(copy.At(x, y), x == 0 || y == 0 ? kBlack : darkened) << x << "," << y;
        }
    }
}

// With a width or height of 1, the whole image is the top row or the left column, so 1×1, 40×1 and
// 1×25 sources all give every pixel black.
TEST_F(SkinTest, ThinSourcesGiveAllBlackCopies) {
    for (const Image& source : {Image(1, 1, kWhite), Image(40, 1, kWhite), Image(1, 25, kWhite)}) {
        const Image copy = Pressed(source);
        EXPECT_EQ(copy.pixels, std::vector<Colour>(copy.pixels.size(), kBlack));
    }
}

// With no files in the fake system, all ten loads fail, each with its own message, in the listed
// order. The text colour falls back to kBlack, and every slot of Skin.Images stays empty, pressed
// slots included.
TEST_F(SkinTest, EveryMissingFileIsReportedInTheLoadingOrderAndTheTextStaysBlack) {
    visual::LoadSkinImages();

    std::vector<Message> expected;
    for (const char* name : {"skin.jpg", "list.jpg", "ajout.jpg", "retire.jpg", "play.jpg",
                             "record.jpg", "pause.jpg", "stop.jpg", "oscillo.jpg", "Coul_text.jpg"})
        expected.push_back({"Erreur", std::string("il manque l'image '") + name + "'"});
    EXPECT_EQ(system.messages, expected);
    EXPECT_EQ(visual::Skin.TextColour, kBlack);
    for (const Image& image : visual::Skin.Images) EXPECT_TRUE(image.Empty());
}

// MakeSkinFolder supplies every file, so removing record.jpg must give exactly one message. That
// message is logged between the loads of play.jpg and pause.jpg, which shows loading goes on in
// order after a failure.
TEST_F(SkinTest, AMissingFileIsReportedAtItsPlaceAndTheRestLoads) {
    MakeSkinFolder();
    system.image_files.erase("Graph/record.jpg");

    visual::LoadSkinImages();

    EXPECT_EQ(system.messages,
              (std::vector<Message>{{"Erreur", "il manque l'image 'record.jpg'"}}));
    const int message = log.IndexOf("system.MessageBox Erreur: il manque l'image 'record.jpg'");
    EXPECT_LT(log.IndexOf("system.LoadImage Graph/play.jpg"), message);
    EXPECT_LT(message, log.IndexOf("system.LoadImage Graph/pause.jpg"));
    // A missing source leaves both its own slot and its pressed slot empty, while the other
    // pressed copies are still made.
    EXPECT_TRUE(visual::Skin.Images[ImageId::RecordImage].Empty());
    EXPECT_TRUE(visual::Skin.Images[ImageId::RecordPressedImage].Empty());
    // The pressed copies keep their sources' widths; pixel (5, 5) lies away from the black top row
    // and left column, so it carries the darkened colour.
    EXPECT_EQ(visual::Skin.Images[ImageId::PlayPressedImage].width, 40);
    EXPECT_EQ(visual::Skin.Images[ImageId::PausePressedImage].At(5, 5), Rgb(100, 100, 100));
    EXPECT_EQ(visual::Skin.Images[ImageId::AddPressedImage].width, 20);
}

// Only pixel (1, 1) differs from the rest of the 4×4 sample, so a match shows the text colour is
// read from that one pixel.
TEST_F(SkinTest, TheTextColourIsTheSamplesSecondPixelOfItsSecondRow) {
    MakeSkinFolder();
    Image sample(4, 4, Rgb(1, 2, 3));
    sample.Set(1, 1, Rgb(250, 200, 10));
    system.image_files["Graph/Coul_text.jpg"] = sample;

    visual::LoadSkinImages();

    EXPECT_EQ(visual::Skin.TextColour, Rgb(250, 200, 10));
}

// Builds an image of `height` rows in one column from a string: 'W' white, 'w' almost white.
Image Column(const std::string& rows) {
    // Rows start dark grey; any character other than 'W' or 'w' leaves the row dark, so '.' in the
    // cases means a pixel that does not equal the key.
    Image image(1, static_cast<int>(rows.size()), Rgb(20, 20, 20));
    for (int y = 0; y < image.height; ++y) {
        if (rows[y] == 'W') image.Set(0, y, kWhite);
        if (rows[y] == 'w') image.Set(0, y, Rgb(254, 255, 255));
    }
    return image;
}

// Renders a one-column mask as '.' for a kept row and 'x' for a cut row, so that whole columns
// compare as strings.
std::string KeptRows(const Mask& mask) {
    std::string rows;
    for (int y = 0; y < mask.height; ++y) rows += mask.Kept(0, y) ? '.' : 'x';
    return rows;
}

// Per the table, each run of pixels equal to the key is cut together with the one pixel under it,
// unless the run ends on the bottom row. Near-white Rgb(254, 255, 255) is kept, so the match is
// exact. In ".WW.WW..", the first run's extra cut lands on the single pixel between the runs, so
// rows 1 to 6 are all cut.
TEST(ShapeMaskTest, EachWhiteRunIsCutWithThePixelBelowIt) {
    struct Case {
        const char* what;
        std::string column;
        std::string kept;
    };
    const Case cases[] = {
        {"no white", "......", "......"},
        {"all white", "WWWWWW", "xxxxxx"},
        {"a run and the pixel under it", "..WW...", "..xxx.."},
        {"a run reaching the bottom", "....WW", "....xx"},
        {"almost white is kept", "..ww..", "......"},
        {"two runs split by one pixel", ".WW.WW..", ".xxxxxx."},
        {"a run at the top", "W.....", "xx...."},
    };
    for (const Case& c : cases) {
        Image image = Column(c.column);
        EXPECT_EQ(KeptRows(ui::ShapeMask(image, kWhite)), c.kept) << c.what;
    }
}

// In a 140-row column, the run at rows 10 to 19 cuts 11 rows, 10 to 20. The run at rows 130 to 139
// ends on the last row, so only its 10 rows are cut.
TEST(ShapeMaskTest, RowsTenToNineteenWhiteLoseRowsTenToTwenty) {
    std::string column(140, '.');
    column.replace(10, 10, std::string(10, 'W'));
    column.replace(130, 10, std::string(10, 'W'));
    std::string kept(140, '.');
    kept.replace(10, 11, std::string(11, 'x'));
    kept.replace(130, 10, std::string(10, 'x'));

    EXPECT_EQ(KeptRows(ui::ShapeMask(Column(column), kWhite)), kept);
}

// Each window gets the skin at its own size; the skin and the other window keep theirs.
TEST_F(SkinTest, ShapingFitsAPictureToTheWindowAndLeavesTheSkinAndTheOtherWindowAlone) {
    // Both windows share the 300×140 skin, whose top row is all white. The main window matches the
    // skin's size; the playlist window is 180 rows tall.
    gui.OpenWindow(WindowId::MainWindow, 0, 0, 300, 140, "Vexa Radio",
                   platform::WindowKind::kPlain);
    gui.OpenWindow(WindowId::PlaylistWindow, 0, 140, 300, 180, "Mp3_list",
                   platform::WindowKind::kTool);
    Image skin(300, 140, Rgb(10, 10, 10));
    for (int x = 0; x < 300; ++x) skin.Set(x, 0, kWhite);
    skin.Set(49, 57, Rgb(40, 40, 40));
    visual::Skin.Images[ImageId::SkinImage] = skin;
    ui::ShapeWindow(WindowId::MainWindow, ImageId::SkinImage, kWhite);
    // Kept so that the test can check that shaping the second window neither replaces nor changes
    // the first window's picture.
    const common::Image* main_picture = gui.windows[WindowId::MainWindow].skin;

    ui::ShapeWindow(WindowId::PlaylistWindow, ImageId::SkinImage, kWhite);

    EXPECT_EQ(visual::Skin.Images[ImageId::SkinImage].pixels, skin.pixels);
    // The playlist shape has the window's 180 rows, not the skin's 140. (7, 0) comes from the
    // white top row and is cut, while (7, 5) lies below the cut row and is kept.
    const Mask& shape = gui.windows[WindowId::PlaylistWindow].shape;
    ASSERT_EQ(shape.height, 180);
    EXPECT_FALSE(shape.Kept(7, 0));
    EXPECT_TRUE(shape.Kept(7, 5));
    ASSERT_NE(gui.windows[WindowId::PlaylistWindow].skin, nullptr);
    EXPECT_EQ(gui.windows[WindowId::PlaylistWindow].skin->height, 180);
    ASSERT_NE(main_picture, nullptr);
    // The main window still points at the same picture, painted once, and with the same size as
    // the skin its pixels equal the skin's.
    EXPECT_EQ(gui.windows[WindowId::MainWindow].skin, main_picture);
    EXPECT_EQ(gui.windows[WindowId::MainWindow].skin_paints, 1);
    EXPECT_EQ(main_picture->pixels, skin.pixels);
    // Repainting from the skin leaves the main window's picture equal to the skin.
    ui::PaintSkin(WindowId::MainWindow, ImageId::SkinImage);
    EXPECT_EQ(gui.windows[WindowId::MainWindow].skin->pixels, skin.pixels);
}

// With SkinImage empty, the shape's kept list stays empty and no picture is attached, yet the
// window is still painted once.
TEST_F(SkinTest, WithoutASkinImageTheWindowStaysRectangularAndShowsItsBackground) {
    gui.OpenWindow(WindowId::MainWindow, 0, 0, 300, 140, "Vexa Radio",
                   platform::WindowKind::kPlain);

    ui::ShapeWindow(WindowId::MainWindow, ImageId::SkinImage, kWhite);

    EXPECT_TRUE(gui.windows[WindowId::MainWindow].shape.kept.empty());
    EXPECT_EQ(gui.windows[WindowId::MainWindow].skin, nullptr);
    EXPECT_EQ(gui.windows[WindowId::MainWindow].skin_paints, 1);
}

// Shows three cases: the same size gives equal pixels, a one-colour image stretched to 300×180
// stays that one colour, and an empty source gives an empty result.
TEST(ResizedTest, StretchingKeepsFlatAreasFlatAndTheSameSizeIsACopy) {
    Image image(3, 2, Rgb(10, 20, 30));
    EXPECT_EQ(Resized(image, 3, 2).pixels, image.pixels);
    const Image tall = Resized(image, 300, 180);
    EXPECT_EQ(tall.pixels, std::vector<Colour>(300 * 180, Rgb(10, 20, 30)));
    EXPECT_TRUE(Resized(Image(), 300, 180).Empty());
}

}  // namespace
