/*
 * Drives the real Qt system layer on the offscreen platform. Message boxes and file requesters
 * open for real, and their calls block in a modal loop until closed. So a polling timer, set up
 * before each call, inspects and closes the dialog from inside that loop. Image loading is checked
 * on files written here, which must be decoded by their content rather than their suffix. It is
 * also checked on hostile files, which must be refused quickly and leave the caller's image as it
 * was.
 */
#include "platform/qt/qt_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <utility>

namespace {

using platform::qt::QtSystem;

// Runs `inspect` on the modal dialog as soon as it is up, then closes it with `close`.
template <typename Dialog>
void WhenModalShows(std::function<void(Dialog&)> inspect, std::function<void(Dialog&)> close) {
    // Allocated on the heap so it outlives this function. It fires every 5 ms inside the event
    // loop that the later modal call runs, and frees itself once a dialog is found.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, inspect, close] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // The dialog may not be up yet, or may be of another type, so polling goes on until one is
        // visible.
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before inspecting, so the checks and the close run once even if they spin the
        // event loop again.
        poll->stop();
        poll->deleteLater();
        inspect(*dialog);
        close(*dialog);
    });
    poll->start(5);
}

TEST(QtSystemTest, AMessageBoxHasTheTitleTheTextOneOkButtonAndNoIcon) {
    QtSystem system;
    // Set up before the call, because MessageBox does not return until the box is closed.
    WhenModalShows<QMessageBox>(
        [](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), "erreur");
            EXPECT_EQ(box.text(), "il manque le dossier 'Graph' !");
            EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
            EXPECT_TRUE(box.iconPixmap().isNull());
            ASSERT_EQ(box.buttons().size(), 1);
            EXPECT_EQ(box.standardButton(box.buttons().front()), QMessageBox::Ok);
        },
        [](QMessageBox& box) { box.buttons().front()->click(); });

    system.MessageBox("erreur", "il manque le dossier 'Graph' !");
}

TEST(QtSystemTest, TheFileRequesterIsOursInTheGivenFolderAndACancelChoosesNothing) {
    QtSystem system;
    const QString home = QDir::homePath();
    WhenModalShows<QFileDialog>(
        [home](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "charger MP3");
            EXPECT_EQ(dialog.directory().absolutePath(), QDir(home).absolutePath());
            EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_TRUE(dialog.nameFilters().join(";").contains("*.mp3"));
        },
        [](QFileDialog& dialog) { dialog.reject(); });

    // A rejected dialog must give an empty list, not an error or an earlier choice.
    EXPECT_TRUE(system.OpenFiles("charger MP3", home.toStdString(), "MP3 (*.mp3)").empty());
}

TEST(QtSystemTest, ImagesAreDecodedByTheirContent) {
    const QString folder = QDir::temp().filePath("vexa-images");
    QDir().mkpath(folder);
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 90));
    picture.setPixelColor(1, 1, QColor(10, 220, 40));
    ASSERT_TRUE(picture.save(folder + "/real.jpg", "JPG", 100));
    // Bitmap data under a JPEG name: loading must go by the bytes, not by the suffix.
    ASSERT_TRUE(picture.save(folder + "/bitmap.jpg", "BMP"));  // a bitmap under a JPEG name
    QFile text(folder + "/text.jpg");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    QtSystem system;

    for (const char* name : {"real.jpg", "bitmap.jpg"}) {
        SCOPED_TRACE(name);
        common::Image image;
        ASSERT_TRUE(system.LoadImage((folder + "/" + name).toStdString(), image));
        EXPECT_EQ(image.width, 5);
        EXPECT_EQ(image.height, 4);
        // Read from the far corner, away from the one green pixel, with a tolerance of 6 per
        // channel for JPEG loss even at quality 100.
        const common::Colour corner = image.At(4, 3);
        EXPECT_NEAR(common::Red(corner), 200, 6);
        EXPECT_NEAR(common::Green(corner), 30, 6);
        EXPECT_NEAR(common::Blue(corner), 90, 6);
    }
    // A failed load must leave this 2 by 2 white image as it was.
    common::Image untouched(2, 2, common::kWhite);
    EXPECT_FALSE(system.LoadImage((folder + "/text.jpg").toStdString(), untouched));
    EXPECT_FALSE(system.LoadImage((folder + "/missing.jpg").toStdString(), untouched));
    EXPECT_EQ(untouched.width, 2);
    QDir(folder).removeRecursively();
}

// The frame's size in a JPEG's start-of-frame segment, rewritten.
QByteArray WithClaimedSize(QByteArray jpeg, int side) {
    // The bytes 0xFF 0xC0 start the start-of-frame segment. After its two-byte length and one-byte
    // precision come the height at offset 5 and the width at offset 7, each big-endian. Both are
    // set to side, so 30000 becomes the bytes 0x75 then 0x30.
    const int frame = jpeg.indexOf("\xFF\xC0");
    for (int field : {frame + 5, frame + 7}) {
        jpeg[field] = static_cast<char>(side >> 8);
        jpeg[field + 1] = static_cast<char>(side & 0xFF);
    }
    return jpeg;
}

// A FIFO would hold the start-up for ever; a header claiming 30000 x 30000 would take gigabytes.
TEST(QtSystemTest, ImagesThatAreNoRegularFilesOrClaimAHugeSizeAreRefusedAtOnce) {
    const QString folder = QDir::temp().filePath("vexa-hostile-images");
    QDir().mkpath(folder);
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(20, 30, 40));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory so its header can be edited before it is written out.
    ASSERT_TRUE(picture.save(&buffer, "JPG", 90));
    // 65500 sits near the largest value a 16-bit size field holds.
    for (const auto& [name, side] : {std::pair{"huge.jpg", 30000}, {"widest.jpg", 65500}}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WithClaimedSize(jpeg, side));
    }
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(folder + "/wide.bmp", "BMP"));
    QFile bitmap(folder + "/wide.bmp");
    ASSERT_TRUE(bitmap.open(QIODevice::ReadWrite));
    bitmap.seek(18);  // the width in the bitmap's header
    // A four-byte little-endian width, far beyond the 8 pixels the file actually holds.
    const char width[4] = {0x30, 0x75, 0, 0};
    bitmap.write(width, 4);
    bitmap.close();
    const std::string fifo = (folder + "/skin.jpg").toStdString();
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here. Only a
    // refusal made before reading keeps the load from hanging.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    QtSystem system;

    for (const char* name : {"huge.jpg", "widest.jpg", "wide.bmp", "skin.jpg"}) {
        SCOPED_TRACE(name);
        const auto started = std::chrono::steady_clock::now();
        common::Image untouched(2, 2, common::kWhite);
        EXPECT_FALSE(system.LoadImage((folder + "/" + name).toStdString(), untouched));
        EXPECT_EQ(untouched.width, 2);
        // Each refusal must come at once, not after reading the file or allocating the claimed
        // size.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
    QDir(folder).removeRecursively();
}

}  // namespace
