/*
 * Wraps a QPainter so that drawing works with a selected pen and brush and with right and bottom
 * edges left out. The constructor begins painting on the device and sets the defaults: no
 * antialiasing or smooth scaling, an opaque white background, a solid one-pixel black pen and a
 * white brush. If the device is null or painting cannot begin, the painter is dropped and every
 * method returns without drawing. MoveTo and LineTo share the current point between calls, and
 * painting ends when the context and its QPainter are destroyed.
 */
#include "wizard/platform/drawing_context.h"

#include <QImage>
#include <QPen>

DrawingContext::DrawingContext(QPaintDevice* device) : painter_(std::make_unique<QPainter>()) {
    if (device == nullptr || !painter_->begin(device)) {
        painter_.reset();
        return;
    }
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_->setBackground(QColor(Qt::white));
    painter_->setBackgroundMode(Qt::OpaqueMode);
    SelectPen(Pen{PenStyle::Solid, 0, RGB(0, 0, 0)});
    SelectBrush(Brush{RGB(255, 255, 255)});
}

DrawingContext::DrawingContext(DrawingContext&&) noexcept = default;
DrawingContext& DrawingContext::operator=(DrawingContext&&) noexcept = default;
DrawingContext::~DrawingContext() = default;

void DrawingContext::SelectPen(const Pen& pen) {
    if (!painter_) {
        return;
    }
    QPen qpen{QColor(pen.colour)};
    qpen.setStyle(pen.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    // Widths 0 and 1 both map to Qt's cosmetic pen, one pixel wide whatever the transform; wider
    // pens get round caps and joins.
    if (pen.width <= 1) {
        // A one-pixel line leaves out its last pixel.
        qpen.setWidth(0);
        qpen.setCapStyle(Qt::FlatCap);
    } else {
        qpen.setWidth(pen.width);
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    }
    painter_->setPen(qpen);
}

void DrawingContext::SelectBrush(const Brush& brush) {
    if (painter_) {
        painter_->setBrush(QColor(brush.colour));
    }
}

void DrawingContext::SetTransparentBackground(bool transparent) {
    if (painter_) {
        painter_->setBackgroundMode(transparent ? Qt::TransparentMode : Qt::OpaqueMode);
    }
}

void DrawingContext::SetClipRect(int left, int top, int right, int bottom) {
    if (painter_) {
        // A QRect built from two corners includes both, hence the -1: left 0 and right 10 allow x
        // from 0 to 9.
        painter_->setClipRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
}

void DrawingContext::Ellipse(int left, int top, int right, int bottom) {
    if (painter_ && right - left >= 2 && bottom - top >= 2) {
        // Qt outlines a rectangle of width w across w + 1 pixels with a one-pixel pen, so the -1
        // keeps the shape within left..right-1; shapes under 2 pixels in either direction are
        // skipped.
        painter_->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    }
}

void DrawingContext::Rectangle(int left, int top, int right, int bottom) {
    if (painter_ && right - left >= 2 && bottom - top >= 2) {
        painter_->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    }
}

void DrawingContext::MoveTo(int x, int y) {
    current_ = QPoint(x, y);
}

void DrawingContext::LineTo(int x, int y) {
    const QPoint end(x, y);
    // A zero-length line draws nothing, but the end still becomes the current point.
    if (painter_ && end != current_) {
        painter_->drawLine(current_, end);
    }
    current_ = end;
}

void DrawingContext::Polygon(const QPoint* points, int count) {
    if (painter_ && points != nullptr && count >= 2) {
        painter_->drawPolygon(points, count, Qt::OddEvenFill);
    }
}

void DrawingContext::CopyBitmap(int x, int y, int width, int height, const Bitmap& bitmap,
                                int sourceX, int sourceY) {
    if (painter_ && !bitmap.IsNull() && width > 0 && height > 0) {
        painter_->drawImage(QPoint(x, y), bitmap.Image(), QRect(sourceX, sourceY, width, height));
    }
}

void DrawingContext::StretchBitmap(int x, int y, int width, int height, const Bitmap& bitmap,
                                   int sourceX, int sourceY, int sourceWidth, int sourceHeight) {
    if (!painter_ || bitmap.IsNull() || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0) {
        return;
    }
    const QImage& source = bitmap.Image();
    QImage stretched(width, height, QImage::Format_RGB32);
    stretched.fill(Qt::black);
    for (int row = 0; row < height; ++row) {
        // Each target row takes the source row at row * sourceHeight / height, in 64 bits against
        // overflow: 4 source rows over 8 target rows give rows 0, 0, 1, 1, 2, 2, 3, 3, and so with
        // columns.
        const int sy = sourceY + static_cast<int>(int64_t{row} * sourceHeight / height);
        if (sy < 0 || sy >= source.height()) {
            // Target pixels whose source lies outside the image keep the black fill.
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(stretched.scanLine(row));
        for (int column = 0; column < width; ++column) {
            const int sx = sourceX + static_cast<int>(int64_t{column} * sourceWidth / width);
            if (sx >= 0 && sx < source.width()) {
                out[column] = in[sx];
            }
        }
    }
    painter_->drawImage(QPoint(x, y), stretched);
}

void DrawingContext::Play(const Recording& recording) {
    if (painter_ && !recording.IsEmpty()) {
        // The recording is replayed in its own coordinates, from the origin.
        painter_->drawPicture(0, 0, recording.Picture());
    }
}
