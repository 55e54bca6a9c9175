#pragma once
// Where a top-level window goes so that the whole of it, frame and title bar included, lies on
// the screen: at its designed place and size as far as the screen allows.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace app {

// For a window whose client area wants `size` with its frame's corner at `designedPlace`, on a
// screen whose free area is `available`: the frame's top-left corner (for QWidget::move) and
// the client area's size (for QWidget::resize).
QRect PlaceOnScreen(QSize size, QPoint designedPlace, const QRect& available);

}  // namespace app
