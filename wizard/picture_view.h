// The pages' view of the picture: the picture 1:1 from its top-left corner, cut to at most
// 400 x 300 pixels, with a readout of the pixel under the cursor.
#pragma once

#include <QSize>
#include <cstdint>

#include "wizard/platform/dialog_window.h"
#include "wizard/platform/drawing_context.h"
#include "wizard/platform/image_view.h"

// The size of the current run's picture; 0 x 0 when there is none.
void ReadPictureSize(int32_t& width, int32_t& height);

// The size of the view that shows a picture of the given size.
QSize PictureViewSize(int32_t pictureWidth, int32_t pictureHeight);

// Sizes the view to the picture and puts the readout and the prompt side by side below it;
// the readout starts empty.
void LayOutPictureView(DialogWindow& page, int view, int readout, int prompt, int32_t pictureWidth,
                       int32_t pictureHeight);

// A context on the view with the picture drawn and further drawing kept within it; invalid
// when the view cannot be drawn on now.
DrawingContext DrawPictureView(ImageView& view, int32_t pictureWidth, int32_t pictureHeight);

// Shows the picture pixel (x, y) in the readout, which empties when the mouse leaves the view.
void ShowPixelReadout(DialogWindow& dialog, int readout, ImageView& view, int x, int y);
