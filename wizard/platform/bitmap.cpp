/*
 * Holds a picture as a QImage. Every non-null picture is kept in 32-bit RGB, so the pixel loops
 * can read whole rows as QRgb. Pixels move to and from rows of three bytes each, blue first, laid
 * out by Stride24.
 */
#include "wizard/platform/bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

// Admits camera pictures up to 20000 x 20000 pixels of 32-bit colour and refuses beyond.
constexpr int kDecodeLimitMiB = 1600;

}  // namespace

Bitmap::Bitmap(QImage image) : image_(std::move(image)) {
    // A null image stays null, and GetSize then reports failure.
    if (!image_.isNull() && image_.format() != QImage::Format_RGB32) {
        image_.convertTo(QImage::Format_RGB32);
    }
}

bool Bitmap::GetSize(int32_t& width, int32_t& height) const {
    if (image_.isNull()) {
        return false;
    }
    width = image_.width();
    height = image_.height();
    return true;
}

std::vector<uint8_t> Bitmap::CopyPixels24() const {
    const int width = image_.width();
    const int height = image_.height();
    const int stride = Stride24(width);
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
    // A null picture has 0 x 0 pixels, so the result is an empty vector.
    const QImage rgb = image_.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uint8_t* target = pixels.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            target[3 * x + 0] = static_cast<uint8_t>(qBlue(source[x]));
            target[3 * x + 1] = static_cast<uint8_t>(qGreen(source[x]));
            target[3 * x + 2] = static_cast<uint8_t>(qRed(source[x]));
        }
    }
    return pixels;
}

Bitmap Bitmap::FromPixels24(const uint8_t* pixels, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A null image here means the pixels could not be allocated; the result is then a null Bitmap.
    if (image.isNull()) {
        return Bitmap();
    }
    const int stride = Stride24(width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = pixels + static_cast<size_t>(y) * stride;
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Each stored triple is blue, green, red, so it is read back in reverse to rebuild the
            // colour.
            target[x] = qRgb(source[3 * x + 2], source[3 * x + 1], source[3 * x + 0]);
        }
    }
    return Bitmap(std::move(image));
}

Bitmap DecodeBitmapFromMemory(const void* bytes, uint32_t count) {
    // The count must fit a signed 32-bit length before it becomes a qsizetype.
    if (bytes == nullptr || count == 0 || count > static_cast<uint32_t>(INT32_MAX)) {
        return Bitmap();
    }
    // fromRawData does not copy, so bytes must stay valid until the read below ends.
    const QByteArray data =
        QByteArray::fromRawData(static_cast<const char*>(bytes), static_cast<qsizetype>(count));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return Bitmap();
    }
    QImage image;
    {
        // The limit is process-wide: a host's own setting is put back after the read.
        const int hostLimit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(kDecodeLimitMiB);
        QImageReader reader(&buffer);
        // Orientation tags are ignored, so the pixels keep the order they are stored in.
        reader.setAutoTransform(false);
        const bool read = reader.read(&image);
        QImageReader::setAllocationLimit(hostLimit);
        if (!read || image.isNull()) {
            return Bitmap();
        }
    }
    // Premultiplying composes each pixel over black; the alpha byte is then made opaque in
    // place so that a huge picture is not held twice.
    const bool transparent = image.hasAlphaChannel();
    image.convertTo(transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) {
        return Bitmap();
    }
    if (transparent) {
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Example: white at alpha 128 premultiplies to red, green and blue near 128 and
                // becomes opaque grey.
                row[x] |= 0xFF000000u;
            }
        }
        // Only the format label changes; the pixels are not copied.
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    return Bitmap(std::move(image));
}
