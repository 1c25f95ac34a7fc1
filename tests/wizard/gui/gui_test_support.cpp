/*
 * Gives each GUI test its own QApplication and the means to drive the wizard's modal windows,
 * which hold the test inside their own event loop. Timers polling every 5 ms from inside that loop
 * find the active modal window and either run a script on it or accept a message box and record
 * its caption and text. Settle processes pending events between steps. The rest builds inputs and
 * outputs: test pictures, their encodings (GIF through a small encoder of its own), a JPEG with an
 * EXIF orientation segment, the call into the wizard, and screenshots.
 */
#include "gui_test_support.h"

#include <dlfcn.h>

#include <QBuffer>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>

#include "wizard/scenecal64.h"

namespace {

// Qt writes no GIF: a small encoder of our own, 3-3-2 colour with literal LZW codes only,
// cleared often enough that every code stays 9 bits wide.
QByteArray EncodeGif(const QImage& picture) {
    // A GIF89a header followed by the logical screen size, each 16-bit value written low byte
    // first.
    QByteArray out("GIF89a");
    auto put16 = [&out](int value) {
        out.append(static_cast<char>(value & 0xFF));
        out.append(static_cast<char>(value >> 8));
    };
    put16(picture.width());
    put16(picture.height());
    out.append(static_cast<char>(0xF7));  // global colour table of 256 entries
    // Background colour index and pixel aspect ratio, both zero.
    out.append(2, '\0');
    // Entry i holds 3 bits of red, 3 of green and 2 of blue, each scaled to 0..255: entry 255 is
    // (255, 255, 255) and entry 0 is black.
    for (int i = 0; i < 256; ++i) {
        out.append(static_cast<char>((i >> 5) * 255 / 7));
        out.append(static_cast<char>(((i >> 2) & 7) * 255 / 7));
        out.append(static_cast<char>((i & 3) * 85));
    }
    // Image descriptor: origin (0, 0), the whole picture, and packed byte 0, so there is no local
    // table and no interlace.
    out.append(',');
    put16(0);
    put16(0);
    put16(picture.width());
    put16(picture.height());
    out.append('\0');
    // With code size 8, code 256 is Clear and 257 is End, and the codes start 9 bits wide.
    out.append(static_cast<char>(8));  // minimum code size

    QByteArray data;
    uint32_t bits = 0;
    int bitCount = 0;
    // Codes are packed least significant bit first; whole bytes go out as soon as 8 bits are
    // ready, so at most 7 bits stay in bits between calls.
    auto putCode = [&](int code) {
        bits |= static_cast<uint32_t>(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            data.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // After each Clear the decoder adds one table entry for each code from the second on,
            // so 100 codes add 99 entries, 258 to 356, well below 512, where the width would grow
            // to 10 bits.
            if (sinceClear == 0) {
                putCode(256);
            }
            const QRgb rgb = picture.pixel(x, y);
            // Quantises the pixel to its table entry, dropping alpha: rgb (200, 100, 50) gives
            // 6<<5 | 3<<2 | 0 = 204.
            putCode(((qRed(rgb) >> 5) << 5) | ((qGreen(rgb) >> 5) << 2) | (qBlue(rgb) >> 6));
            sinceClear = (sinceClear + 1) % 100;
        }
    }
    putCode(257);
    // Flushes the last partial byte, its unused high bits zero.
    if (bitCount > 0) {
        data.append(static_cast<char>(bits & 0xFF));
    }
    // Data goes out in sub-blocks of at most 255 bytes, each led by its length; a zero-length
    // block ends the image and ';' ends the file.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(static_cast<char>(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    return out;
}

// QApplication holds on to argc and argv for its whole life, so both live in static storage rather
// than on SetUp's stack.
int g_argc = 1;
char g_name[] = "wizard_gui_tests";
char* g_argv[] = {g_name, nullptr};

}  // namespace

void GuiTest::SetUp() {
    // Qt's image plugins are unloaded at exit, libjpeg with them, before the sanitizer build's
    // leak check runs; the check then reads libjpeg's freed thread-local storage and can crash.
    // Kept loaded, that storage stays valid.
    static void* const jpeg = dlopen("libjpeg.so.62", RTLD_LAZY | RTLD_NODELETE);
    // Being static, the library is opened once per process; the cast only silences an
    // unused-variable warning.
    static_cast<void>(jpeg);
    // A new QApplication for each test keeps windows and timers from one test out of the next.
    application_ = std::make_unique<QApplication>(g_argc, g_argv);
}

void GuiTest::TearDown() {
    // Pending events, deferred deletions among them, are processed while the application still
    // exists.
    Settle();
    application_.reset();
}

// Polls rather than waiting, because the message box runs its own modal loop; accepting it hands
// control back to the code that showed it.
MessageBoxAnswerer::MessageBoxAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Caption and text are kept in the order the boxes appeared, for
            // AnsweredGuiTest::Messages.
            messages_.push_back({box->windowTitle(), box->text()});
            box->accept();
        }
    });
    timer_.start();
}

void AnsweredGuiTest::SetUp() {
    GuiTest::SetUp();
    answerer_ = std::make_unique<MessageBoxAnswerer>();
}

void AnsweredGuiTest::TearDown() {
    // The answerer and its timer go before the application they run under.
    answerer_.reset();
    GuiTest::TearDown();
}

void WhenModalShown(std::function<void(QWidget& modal)> script) {
    // Owned by the application as well: a deletion still pending when a test ends goes with it.
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, script] {
        QWidget* modal = QApplication::activeModalWidget();
        // The poll may fire before a modal window exists or while it is still hidden; it simply
        // tries again 5 ms later.
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        // Stopped first so that the script runs only once even if it spins the event loop;
        // deleteLater frees the timer after this handler returns.
        poll->stop();
        poll->deleteLater();
        Settle();
        // The QPointer turns null if the script's window is deleted, so the check below never
        // touches a freed widget.
        const QPointer<QWidget> shown = modal;
        script(*modal);
        // A script cut short by a failed assertion must not leave the test waiting for ever.
        if (shown != nullptr && shown->isVisible()) {
            ADD_FAILURE() << "the script left its window open";
            shown->close();
        }
    });
    poll->start();
}

ModalScripts::ModalScripts(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        // The "scripted" property marks a window already handled, so a window that stays open over
        // several ticks gets only one script.
        if (modal == nullptr || !modal->isVisible() || modal->property("scripted").toBool()) {
            return;
        }
        modal->setProperty("scripted", true);
        const size_t index = static_cast<size_t>(shown_++);
        // Extra windows count in shown_ as well; one that is not a QDialog is only marked and
        // stays open.
        if (index >= scripts_.size()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
            return;
        }
        // Settling first lets the window finish showing and laying out before the script looks at
        // it.
        Settle();
        scripts_[index](*modal);
    });
    timer_.start();
}

void Settle() {
    // Three passes also handle events posted while an earlier pass was running.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

QByteArray EncodePicture(const QImage& picture, const char* format) {
    // GIF goes to the local encoder; other names go to QImageWriter, with "tif" renamed to "tiff",
    // the name Qt uses.
    if (QByteArray(format) == "gif") {
        return EncodeGif(picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray(format) == "tif" ? "tiff" : format);
    // A failed write fails the test, and whatever bytes were written, possibly none, are returned.
    EXPECT_TRUE(writer.write(picture)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation) {
    // APP1 "Exif", little-endian TIFF header, one IFD entry: orientation (0x0112), SHORT.
    const unsigned char exif[] = {0xFF,
                                  0xE1,
                                  0x00,
                                  0x22,
                                  'E',
                                  'x',
                                  'i',
                                  'f',
                                  0,
                                  0,
                                  'I',
                                  'I',
                                  0x2A,
                                  0x00,
                                  0x08,
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x01,
                                  0x00,
                                  0x12,
                                  0x01,
                                  0x03,
                                  0x00,
                                  0x01,
                                  0x00,
                                  0x00,
                                  0x00,
                                  static_cast<unsigned char>(orientation),
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x00,
                                  0x00};
    // The segment goes right after the two-byte start marker, ahead of everything else in the
    // file.
    QByteArray tagged = jpeg.left(2);  // start of image
    tagged.append(reinterpret_cast<const char*>(exif), sizeof exif);
    tagged.append(jpeg.mid(2));
    return tagged;
}

QImage TestPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The ramp runs diagonally and repeats every 200 steps of x + y, from 20 to 219, green
            // at full value and red and blue at half.
            const int grey = (x + y) % 200 + 20;
            picture.setPixel(x, y, qRgb(grey / 2, grey, grey / 2));
        }
    }
    QPainter painter(&picture);
    painter.fillRect(20, 20, 60, 40, QColor(0, 0, 200));
    // The red block is placed from the right and bottom edges, so it follows the picture's size:
    // at 640 x 480 it covers (540, 400) to (599, 439).
    painter.fillRect(width - 100, height - 80, 60, 40, QColor(200, 0, 0));
    return picture;
}

int ShowWizard(const QByteArray& picture, AffixmentScene& scene, AffixmentCamera& camera) {
    // No parent window; the encoded picture goes as a pointer and a byte count, the scene and
    // camera by address.
    return SCN_Show(nullptr, picture.constData(), static_cast<uint32_t>(picture.size()), &scene,
                    &camera);
}

void SaveScreenshot(QWidget& widget, const std::string& name) {
    // SCREENSHOT_DIR must be a string literal, since it is joined with "/" at compile time.
    const QString path = QString::fromUtf8(SCREENSHOT_DIR "/") + QString::fromStdString(name) +
                         QStringLiteral(".png");
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}
