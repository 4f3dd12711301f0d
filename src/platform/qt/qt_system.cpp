/*
 * Implements System over Qt and POSIX: timed waits that keep windows painted, clock and local-time
 * reads, a modal message box and file dialog, image loading into a common::Image, reads of a
 * single desktop pixel, and immediate process exit. Each method stands alone and keeps no state
 * between calls. Image loading rejects anything that is not a regular file or is larger than
 * kLargestImageSide on either side, and sends JPEG to libjpeg and every other format to Qt.
 */
#include "platform/qt/qt_system.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/jpeg/jpeg_decoder.h"
#include "platform/qt/qt_image.h"
#include "platform/qt/qt_wait.h"

namespace platform::qt {
namespace {

// The longest stretch Sleep goes without calling KeepWindowsPainted; for example, Sleep(12) sleeps
// about 5, then 5, then 2 ms.
constexpr auto kPaintStep = std::chrono::milliseconds(5);

}  // namespace

// A zero or negative ms leaves the deadline at or before the first reading of the clock, so the
// loop body never runs.
void QtSystem::Sleep(int ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        KeepWindowsPainted();
        // The clamp makes the last step end at the deadline rather than a whole step past it.
        std::this_thread::sleep_for(std::min<Clock::duration>(kPaintStep, deadline - now));
    }
}

// Counts from the steady clock's epoch, which has no fixed meaning, so only differences between
// two readings are useful.
std::int64_t QtSystem::SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::tm QtSystem::LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into `local` instead of the C library's shared static buffer.
    localtime_r(&now, &local);
    return local;
}

void QtSystem::MessageBox(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setIconPixmap(QPixmap());
    box.exec();
}

// The trailing slash lets callers append a file name directly.
std::string QtSystem::HomeFolder() { return QDir::homePath().toStdString() + "/"; }

std::vector<std::string> QtSystem::OpenFiles(const std::string& title, const std::string& folder,
                                             const std::string& filter) {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        QApplication::activeWindow(), QString::fromStdString(title), QString::fromStdString(folder),
        QString::fromStdString(filter), nullptr, QFileDialog::DontUseNativeDialog);
    std::vector<std::string> paths;
    for (const QString& path : chosen) paths.push_back(path.toStdString());
    return paths;
}

// JPEG goes through libjpeg with its default settings, so colours come out as that decoder
// gives them; anything else (BMP, PNG) through Qt.
// Opening a FIFO would wait for a writer for ever; a huge header would allocate gigabytes.
bool QtSystem::LoadImage(const std::string& path, common::Image& image) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // The JPEG decoder enforces the same side limit itself.
    if (jpeg::LooksLikeJpeg(path)) return jpeg::DecodeJpegFile(path, kLargestImageSide, image);
    QImageReader reader(QString::fromStdString(path));
    // size() reads only the header, so an oversized image is turned down before any pixels are
    // decoded; an unknown format gives an invalid size.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kLargestImageSide || size.height() > kLargestImageSide)
        return false;
    QImage decoded;
    if (!reader.read(&decoded)) return false;
    // RGB32 stores one 32-bit QRgb per pixel with no alpha, so each scan line can be read as a
    // QRgb array.
    decoded = decoded.convertToFormat(QImage::Format_RGB32);
    common::Image converted(decoded.width(), decoded.height());
    for (int y = 0; y < decoded.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(decoded.constScanLine(y));
        for (int x = 0; x < decoded.width(); ++x) converted.Set(x, y, FromQRgb(line[x]));
    }
    // On the Qt path, the caller's image is replaced only on success; every earlier return leaves
    // it untouched.
    image = std::move(converted);
    return true;
}

// Qt answers black for a point off every screen; that would read as "covered", so say invalid.
common::Colour QtSystem::DesktopPixel(int x, int y) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) return kInvalidColour;
    const QPoint origin = screen->geometry().topLeft();
    // grabWindow takes coordinates relative to the screen; a point (2000, 10) on a screen whose
    // origin is (1920, 0) grabs (80, 10).
    const QImage pixel = screen->grabWindow(0, x - origin.x(), y - origin.y(), 1, 1).toImage();
    if (pixel.isNull()) return kInvalidColour;
    return FromQRgb(pixel.pixel(0, 0));
}

void QtSystem::Exit(int code) {
    // _Exit runs no atexit handlers or static destructors, so every stdio output stream is flushed
    // first.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace platform::qt
