// Drawing in the manner the pages expect: a selected pen and brush, rectangles with exclusive
// right and bottom edges, no antialiasing, nearest-neighbour stretching, and drawings that can
// be recorded and replayed later.
#pragma once

#include <QPainter>
#include <QPicture>
#include <QPoint>
#include <QRgb>
#include <memory>

#include "wizard/platform/bitmap.h"

constexpr QRgb RGB(int red, int green, int blue) {
    return qRgb(red, green, blue);
}

enum class PenStyle { Solid, Dot };

struct Pen {
    PenStyle style;
    int width;  // 0 and 1 both draw one pixel wide
    QRgb colour;
};

struct Brush {
    QRgb colour;
};

// A drawing kept for later replay (a metafile).
class Recording {
public:
    bool IsEmpty() const { return picture_.isNull(); }
    QPicture& Picture() { return picture_; }
    const QPicture& Picture() const { return picture_; }

private:
    QPicture picture_;
};

class DrawingContext {
public:
    // Draws on an image or into a recording; a context over nothing is invalid and ignores
    // every call.
    DrawingContext() = default;
    explicit DrawingContext(QPaintDevice* device);
    DrawingContext(DrawingContext&&) noexcept;
    DrawingContext& operator=(DrawingContext&&) noexcept;
    ~DrawingContext();

    explicit operator bool() const { return painter_ != nullptr; }

    void SelectPen(const Pen& pen);
    void SelectBrush(const Brush& brush);
    // Dotted pens leave their gaps unpainted when transparent, else fill them with white.
    void SetTransparentBackground(bool transparent);
    // Drawing is limited to the pixels left <= x < right, top <= y < bottom.
    void SetClipRect(int left, int top, int right, int bottom);

    // Shapes cover the pixels left <= x < right, top <= y < bottom, outlined with the pen and
    // filled with the brush.
    void Ellipse(int left, int top, int right, int bottom);
    void Rectangle(int left, int top, int right, int bottom);
    // A line from the current position up to, not including, (x, y), which becomes current.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polygon(const QPoint* points, int count);

    // Copies width x height pixels of the bitmap from (sourceX, sourceY) to (x, y).
    void CopyBitmap(int x, int y, int width, int height, const Bitmap& bitmap, int sourceX,
                    int sourceY);
    // Stretches the source rectangle onto the target rectangle by repeating or dropping whole
    // pixels (nearest neighbour).
    void StretchBitmap(int x, int y, int width, int height, const Bitmap& bitmap, int sourceX,
                       int sourceY, int sourceWidth, int sourceHeight);
    void Play(const Recording& recording);

private:
    std::unique_ptr<QPainter> painter_;
    QPoint current_;
};
