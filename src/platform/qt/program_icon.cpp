/*
 * Builds the program's icon by decoding each embedded PNG picture and adding every one that
 * decodes as a pixmap at its own size.
 */
#include "platform/qt/program_icon.h"

#include <QImage>
#include <QPixmap>

#include "platform/qt/program_icon_data.h"

namespace platform::qt {

QIcon ProgramIcon() {
    QIcon icon;
    for (const IconPicture& picture : kIconPictures) {
        const QImage image = QImage::fromData(picture.png, static_cast<int>(picture.bytes), "PNG");
        // A picture that fails to decode is skipped, so the icon may end up with fewer sizes, or
        // none at all.
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace platform::qt
