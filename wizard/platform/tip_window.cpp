#include "wizard/platform/tip_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

TipWindow::TipWindow(QWidget* owner, const QString& text, int maxTextWidth)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      label_(new QLabel(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 225));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    label_->setTextFormat(Qt::PlainText);
    label_->setText(plain);
    label_->setFrameStyle(QFrame::Box | QFrame::Plain);
    label_->setMargin(3);
    // A line breaks only where it would pass the width limit; left to itself, a wrapping label
    // would choose a narrow block of many short lines instead.
    const int unbrokenWidth = label_->sizeHint().width();
    label_->setWordWrap(true);
    label_->setFixedWidth(std::min(unbrokenWidth, maxTextWidth));
    label_->setMouseTracking(true);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
}

void TipWindow::TrackAt(int screenX, int screenY) {
    adjustSize();
    // Near the screen's right or bottom edge the tip moves back so that all of its text shows.
    QPoint at(screenX, screenY);
    if (const QScreen* screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - height())));
    }
    move(at);
    show();
    raise();
    grabMouse();
}

void TipWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (moveProc_) {
        moveProc_(*this, position.x(), position.y());
    }
}
