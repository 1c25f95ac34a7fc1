/*
 * Supplies the wizard's one built-in icon, which is held in the source as XPM text and turned into
 * a QIcon on request. The first string of the array is the XPM header, with width and height 32 by
 * 32, then the colour count and the characters per pixel. Next come one string per colour and one
 * string per row of pixels.
 */
#include <QPixmap>

#include "wizard/resources.h"

namespace {

// Icon 101: a camera over a road whose work zone is marked in red.
const char* const kIcon101[] = {
    "32 32 9 1",
    ". c None",
    "s c #3a6ea5",
    "f c #2e5a3a",
    "g c #5c6168",
    "w c #f4f4f4",
    "y c #f2c230",
    "r c #e0352b",
    "k c #202428",
    "l c #7fb2e0",
    "....ssssssssssssssssssssssss....",
    "..ssssssssssssssssssssssssssss..",
    ".ssssssssssssssssssssssssssssss.",
    ".ssskkkkkksssssssssssssssssssss.",
    "sssskkllkkkkssssssssssssssssssss",
    "sssskkllkkkkssssssssssssssssssss",
    "sssskkkkkkssssssssssssssssssssss",
    "ssssssksssssssssssssssssssssssss",
    "ssssssksssssssssssssssssssssssss",
    "ffffffffffffffwggwffffffffffffff",
    "ffffffffffffffwggwffffffffffffff",
    "fffffffffffffwggggwfffffffffffff",
    "fffffffffffffwgyggwfffffffffffff",
    "ffffffffffffwggygggwffffffffffff",
    "fffffffffffwwggygggwwfffffffffff",
    "fffffffffffwggggggggwfffffffffff",
    "ffffffffffrrrrrrrrrrrrffffffffff",
    "ffffffffffrggggggggggrffffffffff",
    "fffffffffrwggggygggggwrfffffffff",
    "fffffffffrgggggyggggggrfffffffff",
    "ffffffffrggggggygggggggrffffffff",
    "ffffffffrggggggggggggggrffffffff",
    "fffffffrggggggggggggggggrfffffff",
    "fffffffwggggggggggggggggwfffffff",
    "ffffffrggggggggyyggggggggrffffff",
    "fffffrwggggggggyyggggggggwrfffff",
    "fffffrgggggggggyygggggggggrfffff",
    "ffffrrrrrrrrrrrrrrrrrrrrrrrrffff",
    ".fffwggggggggggggggggggggggwfff.",
    ".ffwwggggggggggggggggggggggwwff.",
    "..fwgggggggggggyygggggggggggwf..",
    "....gggggggggggyyggggggggggg....",
};

}  // namespace

// Each call builds a new pixmap from the XPM strings. Any id other than 101 answers a null QIcon,
// which isNull() reports.
QIcon LoadIcon(int id) {
    return id == 101 ? QIcon(QPixmap(kIcon101)) : QIcon();
}
