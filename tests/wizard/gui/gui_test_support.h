// Driving the wizard's modal windows from a test: scripts run inside the modal loop, message
// boxes are answered and remembered, pictures are made in every format.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/affixment.h"

// A test with a QApplication of its own for its whole length.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<QApplication> application_;
};

struct ShownMessage {
    QString caption;
    QString text;
};

// Answers every message box with OK as soon as it shows and keeps what it said.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer();
    const std::vector<ShownMessage>& Messages() const { return messages_; }

private:
    QTimer timer_;
    std::vector<ShownMessage> messages_;
};

// A GUI test whose message boxes are all answered with OK and kept.
class AnsweredGuiTest : public GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::vector<ShownMessage>& Messages() const { return answerer_->Messages(); }

private:
    std::unique_ptr<MessageBoxAnswerer> answerer_;
};

// Runs the script once the next modal window is shown; the script finds it as the active
// modal widget and must end it. A window the script leaves open fails the test and is closed.
void WhenModalShown(std::function<void(QWidget& modal)> script);

// Runs the scripts one after another, each on the next modal window that shows; a modal
// window beyond the scripts is rejected so that a test cannot hang on it.
class ModalScripts {
public:
    using Script = std::function<void(QWidget& modal)>;
    explicit ModalScripts(std::vector<Script> scripts);
    int Shown() const { return shown_; }

private:
    QTimer timer_;
    std::vector<Script> scripts_;
    int shown_ = 0;
};

// Processes pending events, posted wizard buttons among them.
void Settle();

// The picture encoded as the named format ("bmp", "gif", "jpg", "png", "tif").
QByteArray EncodePicture(const QImage& picture, const char* format);
// The JPEG with an EXIF orientation tag (6: to be turned a quarter clockwise for display).
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);
// A 640 x 480 picture with a grey ramp and a few coloured blocks.
QImage TestPicture(int width = 640, int height = 480);

int ShowWizard(const QByteArray& picture, AffixmentScene& scene, AffixmentCamera& camera);

// Saves a grab of the widget as SCREENSHOT_DIR/name.png for a person to look at.
void SaveScreenshot(QWidget& widget, const std::string& name);

template <class Widget = QWidget>
Widget* Control(QWidget& parent, const char* name) {
    auto* found = parent.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

template <class Widget = QWidget>
Widget* Control(QWidget& parent, int id) {
    return Control<Widget>(parent, QByteArray::number(id).constData());
}
