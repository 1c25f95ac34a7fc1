#include "wizard/platform/screen_centring.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>

namespace {

bool IsFrameAround(const QRect& frame, const QRect& client) {
    return frame != client && frame.contains(client);
}

// Watches a window centred while its frame was not known, until a move or expose of its native
// window shows the frame around the window where it was put; it then centres the window again.
// While the window manager builds the frame, moves may report it as 1 x 1 pixels or the window
// elsewhere; those are passed over, as are the moves of a user, after which the window never
// lies where it was put again.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget& window, QWindow& handle)
        : QObject(&handle), window_(window), centredAt_(window.pos()) {
        handle.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Move && event->type() != QEvent::Expose) {
            return false;
        }
        const QRect frame = window_.frameGeometry();
        const QRect client = window_.geometry();
        // The window manager keeps either the client area or the frame where the window was put.
        const bool inPlace = client.topLeft() == centredAt_ || frame.topLeft() == centredAt_;
        if (inPlace && IsFrameAround(frame, client)) {
            watched->removeEventFilter(this);
            deleteLater();
            CentreFrameOnScreen(window_);
        }
        return false;
    }

private:
    QWidget& window_;
    QPoint centredAt_;  // where the window was put, its frame not known
};

}  // namespace

void CentreFrameOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QSize area = screen->geometry().size();
    const QSize frame = window.frameGeometry().size();
    window.move((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
}

void CentreFrameWhenShown(QWidget& window) {
    CentreFrameOnScreen(window);
    QWindow* handle = window.windowHandle();
    if (handle != nullptr && !IsFrameAround(window.frameGeometry(), window.geometry())) {
        new FrameWatch(window, *handle);
    }
}
