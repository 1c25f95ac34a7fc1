/*
 * Shows the current run's picture, g_imageBitmap, in a page view at 1:1 from its top-left corner,
 * cut to at most 400 x 300. Layout and drawing size the view the same way, so what is drawn fills
 * the view.
 */
#include "wizard/picture_view.h"

#include <algorithm>

#include "wizard/wizard_run.h"

namespace {

constexpr int kViewMaxWidth = 400;
constexpr int kViewMaxHeight = 300;

}  // namespace

void ReadPictureSize(int32_t& width, int32_t& height) {
    // GetSize writes nothing when there is no picture, so both values are zeroed here.
    if (!g_imageBitmap.GetSize(width, height)) {
        width = 0;
        height = 0;
    }
}

QSize PictureViewSize(int32_t pictureWidth, int32_t pictureHeight) {
    // Example: a 640 x 480 picture gets a 400 x 300 view; a 0 x 0 one gets an empty view.
    return QSize(std::min(pictureWidth, kViewMaxWidth), std::min(pictureHeight, kViewMaxHeight));
}

void LayOutPictureView(DialogWindow& page, int view, int readout, int prompt, int32_t pictureWidth,
                       int32_t pictureHeight) {
    const QRect place = page.ItemRect(view);
    const QSize size = PictureViewSize(pictureWidth, pictureHeight);
    page.MoveItem(view, place.left(), place.top(), size.width(), size.height());
    // Ten pixels below the view; the 100-pixel readout and the 200-pixel prompt share that row.
    const int textTop = place.top() + size.height() + 10;
    page.MoveItem(readout, place.left(), textTop, 100, 20);
    page.MoveItem(prompt, place.left() + 100, textTop, 200, 20);
    page.SetItemText(readout, QString());
}

DrawingContext DrawPictureView(ImageView& view, int32_t pictureWidth, int32_t pictureHeight) {
    DrawingContext dc = view.GetDC();
    if (!dc) {
        return dc;
    }
    const QSize size = PictureViewSize(pictureWidth, pictureHeight);
    dc.CopyBitmap(0, 0, size.width(), size.height(), g_imageBitmap, 0, 0);
    // The clip keeps later overlay drawing off the part of the view outside the copied picture.
    dc.SetClipRect(0, 0, size.width(), size.height());
    return dc;
}

void ShowPixelReadout(DialogWindow& dialog, int readout, ImageView& view, int x, int y) {
    dialog.SetItemText(
        readout, QString::asprintf("%u, %u", static_cast<unsigned>(x), static_cast<unsigned>(y)));
    // Asks for a leave notification so the readout can be emptied once the cursor leaves.
    view.TrackMouseLeave();
}
