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

void ImageView::paintEvent(QPaintEvent*) {
    painting_ = true;
    Deliver(ViewMessage{ViewMessage::Paint});
    painting_ = false;
    QPainter painter(this);
    painter.drawImage(0, 0, surface_);
}

void ImageView::resizeEvent(QResizeEvent*) {
    QImage resized(size(), QImage::Format_RGB32);
    resized.fill(palette().color(QPalette::Window));
    if (!surface_.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, surface_);
    }
    surface_ = resized;
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    // Moves outside the view reach it only while a button is held (Qt's implicit grab); the
    // pages expect none of those.
    const QPoint position = PixelOf(event);
    if (!rect().contains(position)) {
        return;
    }
    Deliver(ViewMessage{ViewMessage::MouseMove, position.x(), position.y(), KeyFlagsOf(event)});
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint position = PixelOf(event);
    Deliver(
        ViewMessage{ViewMessage::LeftButtonDown, position.x(), position.y(), KeyFlagsOf(event)});
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint position = PixelOf(event);
    if (event->button() != Qt::LeftButton || !rect().contains(position)) {
        return;
    }
    Deliver(ViewMessage{ViewMessage::LeftButtonUp, position.x(), position.y(), KeyFlagsOf(event)});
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
