#include "wizard/platform/tip_window.h"

#include <QMouseEvent>
#include <QVBoxLayout>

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
    label_->setWordWrap(true);
    label_->setFrameStyle(QFrame::Box | QFrame::Plain);
    label_->setMargin(3);
    label_->setMaximumWidth(maxTextWidth);
    label_->setMouseTracking(true);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
}

void TipWindow::TrackAt(int screenX, int screenY) {
    adjustSize();
    move(screenX, screenY);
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
