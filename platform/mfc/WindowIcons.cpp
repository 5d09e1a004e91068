/*
 * Makes a Qt image from an image resource by letting its draw callback paint a transparent
 * premultiplied ARGB picture of the resource's size, and wraps that picture as an icon.
 */
#include "platform/mfc/WindowIcons.h"

#include <QPixmap>

namespace mfc {

QImage RenderImage(const ImageResource& image)
{
    QImage picture(image.width, image.height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Without a draw callback, the picture stays fully transparent.
    if (image.draw)
        image.draw(picture);
    return picture;
}

QIcon IconOf(HICON icon)
{
    return icon != nullptr ? QIcon(QPixmap::fromImage(RenderImage(*icon))) : QIcon();
}

} // namespace mfc
