// A decoded picture or rendered image: opaque 32-bit pixels (QImage::Format_RGB32), shared
// on copy.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(QImage image);

    bool IsNull() const { return image_.isNull(); }
    // Fails on a null bitmap, like asking a deleted handle for its size.
    bool GetSize(int32_t& width, int32_t& height) const;
    const QImage& Image() const { return image_; }

    // 24-bit pixels in blue, green, red order, top row first, rows padded to 4 bytes.
    static int Stride24(int width) { return (3 * width + 3) & ~3; }
    std::vector<uint8_t> CopyPixels24() const;
    static Bitmap FromPixels24(const uint8_t* pixels, int width, int height);

private:
    QImage image_;
};

// Decodes a picture of any format Qt's image readers know from memory. Transparent parts are
// composed over opaque black, EXIF or TIFF orientation is ignored (stored coordinates must
// match the camera's frames), and a picture whose decoded size exceeds the allocation limit
// is refused. Null on any failure.
Bitmap DecodeBitmapFromMemory(const void* bytes, uint32_t count);
