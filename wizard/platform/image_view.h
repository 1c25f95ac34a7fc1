// The image view of a page: a frame whose paint, mouse and leave events go to the page's view
// procedure, with client positions and the key flags of the click. Every paint starts from a
// view cleared to the page background, as an erased window does.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "wizard/platform/drawing_context.h"

enum KeyFlags : uint32_t {
    MK_SHIFT = 0x0004,
};

// The mouse cursor over the view.
enum class ViewCursor { Arrow, SizeWE };

struct ViewMessage {
    enum Kind { Paint, MouseMove, LeftButtonDown, LeftButtonUp, MouseLeave } kind;
    int x = 0;  // client position
    int y = 0;
    uint32_t keyFlags = 0;
};

class ImageView : public QWidget {
public:
    using ViewProc = std::function<void(const ViewMessage&)>;

    explicit ImageView(QWidget* parent);

    // Replaces the view's own handling of its messages.
    void SetViewProc(ViewProc proc) { proc_ = std::move(proc); }
    // What the page drew last, in client pixels.
    const QImage& Surface() const { return surface_; }
    // A context over the view's surface; what is drawn shows on screen once control returns
    // to the event loop.
    DrawingContext GetDC();
    // Paints the view again through the page's procedure.
    void Redraw() { update(); }
    // Paints the view again before returning, as invalidating and updating a window does.
    void RedrawNow() { repaint(); }
    // The cursor for the mouse message being handled. Each mouse message starts from the arrow,
    // so a shape lasts only while the page keeps choosing it.
    void SetCursorShape(ViewCursor shape);
    // Asks for one MouseLeave message when the cursor next leaves the view.
    void TrackMouseLeave() { trackingLeave_ = true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Deliver(const ViewMessage& message);
    void DeliverMouse(const ViewMessage& message);
    void ApplyCursor();

    ViewProc proc_;
    QImage surface_;
    bool painting_ = false;
    bool trackingLeave_ = false;
    bool deliveringMouse_ = false;
    ViewCursor cursorShape_ = ViewCursor::Arrow;
};
