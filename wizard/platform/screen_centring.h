// Centring a window's frame on its screen. A reparenting window manager puts the frame around a
// window only once it shows, so a window centred when it shows has its client area centred; it
// is centred once more as soon as its frame is known.
#pragma once

#include <QWidget>

// Moves the window, keeping its size, so that its frame's centre lies on the screen's centre
// (halves truncated toward zero), also when the frame is larger than the screen.
void CentreFrameOnScreen(QWidget& window);

// Centres the frame of a window that is being shown. When its frame is not known yet, the window
// is centred once more as soon as its frame shows around it, unless it has been moved since.
void CentreFrameWhenShown(QWidget& window);
