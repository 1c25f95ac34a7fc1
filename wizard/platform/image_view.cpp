#include "wizard/platform/image_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <cmath>

namespace {

uint32_t KeyFlagsOf(const QMouseEvent* event) {
    return (event->modifiers() & Qt::ShiftModifier) ? uint32_t{MK_SHIFT} : 0u;
}

// The pixel whose square holds the position: scaled screens report positions between pixels,
// and rounding them would name a neighbour of the pixel under the cursor.
QPoint PixelOf(const QMouseEvent* event) {
    const QPointF position = event->position();
    return QPoint(static_cast<int>(std::floor(position.x())),
                  static_cast<int>(std::floor(position.y())));
}

}  // namespace

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

DrawingContext ImageView::GetDC() {
    if (surface_.isNull()) {
        return DrawingContext();
    }
    if (!painting_) {
        update();
    }
    return DrawingContext(&surface_);
}

void ImageView::Deliver(const ViewMessage& message) {
    if (proc_) {
        proc_(message);
    }
}

void ImageView::DeliverMouse(const ViewMessage& message) {
    cursorShape_ = ViewCursor::Arrow;
    deliveringMouse_ = true;
    Deliver(message);
    deliveringMouse_ = false;
    ApplyCursor();
}

void ImageView::SetCursorShape(ViewCursor shape) {
    cursorShape_ = shape;
    if (!deliveringMouse_) {
        ApplyCursor();
    }
}

void ImageView::ApplyCursor() {
    const Qt::CursorShape shape =
        cursorShape_ == ViewCursor::SizeWE ? Qt::SizeHorCursor : Qt::ArrowCursor;
    if (cursor().shape() != shape) {
        setCursor(shape);
    }
}

void ImageView::paintEvent(QPaintEvent*) {
    surface_.fill(palette().color(QPalette::Window));
    painting_ = true;
    Deliver(ViewMessage{ViewMessage::Paint});
    painting_ = false;
    QPainter painter(this);
    painter.drawImage(0, 0, surface_);
}

void ImageView::resizeEvent(QResizeEvent*) {
    surface_ = QImage(size(), QImage::Format_RGB32);
    surface_.fill(palette().color(QPalette::Window));
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    // Moves outside the view reach it only while a button is held (Qt's implicit grab); the
    // pages expect none of those.
    const QPoint position = PixelOf(event);
    if (!rect().contains(position)) {
        return;
    }
    DeliverMouse(
        ViewMessage{ViewMessage::MouseMove, position.x(), position.y(), KeyFlagsOf(event)});
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint position = PixelOf(event);
    DeliverMouse(
        ViewMessage{ViewMessage::LeftButtonDown, position.x(), position.y(), KeyFlagsOf(event)});
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    // A press on the view grabs the mouse until the release, so a release outside the view
    // still comes here and ends what the press began.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint position = PixelOf(event);
    DeliverMouse(
        ViewMessage{ViewMessage::LeftButtonUp, position.x(), position.y(), KeyFlagsOf(event)});
}

void ImageView::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click arrives as this event instead of a press. The pages
    // handle no double click, so a double click counts as one press, not two.
}

void ImageView::leaveEvent(QEvent*) {
    if (trackingLeave_) {
        trackingLeave_ = false;
        Deliver(ViewMessage{ViewMessage::MouseLeave});
    }
}
