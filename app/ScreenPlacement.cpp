#include "app/ScreenPlacement.h"

#include <algorithm>

namespace app {

namespace {

// Room for the frame and title bar the window system adds around the client area.
const QSize kFrameRoom(16, 40);

}  // namespace

QRect PlaceOnScreen(QSize size, QPoint designedPlace, const QRect& available) {
    size = size.boundedTo(available.size() - kFrameRoom);
    const int right = available.x() + available.width() - kFrameRoom.width() - size.width();
    const int bottom = available.y() + available.height() - kFrameRoom.height() - size.height();
    const QPoint place(std::max(available.x(), std::min(designedPlace.x(), right)),
                       std::max(available.y(), std::min(designedPlace.y(), bottom)));
    return QRect(place, size);
}

}  // namespace app
