#pragma once
// [framework] Registered pictures as Qt images and icons.
#include "platform/mfc/DialogTemplate.h"

#include <QIcon>
#include <QImage>

namespace mfc {

// The picture drawn at its size on a transparent ground.
QImage RenderImage(const ImageResource& image);
// The icon of a handle; an empty icon for null.
QIcon IconOf(HICON icon);

} // namespace mfc
