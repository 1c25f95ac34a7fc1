/*
 * Wraps a DialogWindow built from the template in a fixed-size QDialog and runs it modally. The
 * procedure gets InitDialog before the event loop starts, and the loop ends when EndDialog calls
 * done on the window holding the page.
 */
#include "wizard/platform/modal_dialog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QVBoxLayout>

namespace {

class ModalDialog : public QDialog {
public:
    ModalDialog(QWidget* owner, const DialogTemplate& dialogTemplate, DialogProc proc)
        : QDialog(owner), body_(new DialogWindow(dialogTemplate, proc, this)) {
        setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(body_);
        // SetFixedSize keeps the dialog at the body's size hint, so the user cannot resize it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    int Run() {
        // Sent before exec, so the procedure sets up its controls before the dialog first shows.
        body_->Send({DialogMessage::InitDialog});
        return exec();
    }

    // The base reject is never called, so Escape leaves the dialog open.
    void reject() override { body_->Send({DialogMessage::Command, {}, IDCANCEL}); }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        body_->Send({DialogMessage::Close});
    }

private:
    DialogWindow* body_;
};

}  // namespace

int RunModalDialog(QWidget* owner, const DialogTemplate& dialogTemplate, DialogProc proc) {
    ModalDialog dialog(owner, dialogTemplate, proc);
    return dialog.Run();
}

void EndDialog(DialogWindow& dialog, int result) {
    // A page whose top-level window is not a QDialog is left open.
    if (auto* window = dynamic_cast<QDialog*>(dialog.window())) {
        window->done(result);
    }
}
