#pragma once
// The window's controls as text, one line each: class, object name and caption, in the order
// they were made. The documentation's pictures carry the list of the window they show
// (scripts/screenshot.sh writes it into them), so a test can tell when the window has changed
// and the pictures have not.

#include <QString>

class QWidget;

namespace app {

// The controls on `window` and in its group boxes. The release number is left out of the
// captions: a new release needs no new pictures.
QString ControlList(const QWidget& window);

// The key of the list among a picture's texts (a PNG text chunk).
inline const QString kControlListKey = "Controls";

}  // namespace app
