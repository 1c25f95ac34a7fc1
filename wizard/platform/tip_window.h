// A topmost popup showing a text, which captures the mouse and hands every mouse move, in its
// client coordinates, to a handler of the code that made it.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

class TipWindow : public QWidget {
public:
    using MoveProc = std::function<void(TipWindow& tip, int x, int y)>;

    TipWindow(QWidget* owner, const QString& text, int maxTextWidth);

    void SetMoveProc(MoveProc proc) { moveProc_ = std::move(proc); }
    void SetUserData(void* data) { userData_ = data; }
    void* UserData() const { return userData_; }
    QString Text() const { return label_->text(); }

    // Shows the tip with its top-left corner at a screen position, moved back as far as it
    // must to stay on the screen, and captures the mouse.
    void TrackAt(int screenX, int screenY);
    void ReleaseCapture() { releaseMouse(); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLabel* label_;
    MoveProc moveProc_;
    void* userData_ = nullptr;
};
