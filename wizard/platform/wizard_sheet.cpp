/*
 * Builds a dialog with one page area, a rule and the wizard buttons. Pages are made lazily on
 * first activation and then kept hidden or shown. Each button click sends the active page a
 * notification and reads its MessageResult to decide whether to move, finish or stay. Button state
 * changes only through ApplyButtons, either at construction or queued from PostWizButtons.
 */
#include "wizard/platform/wizard_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "wizard/platform/screen_centring.h"

WizardSheet::WizardSheet(QWidget* owner, std::span<const SheetPage> pages)
    : QDialog(owner), pages_(pages.begin(), pages.end()), windows_(pages.size(), nullptr) {
    // Width and height are maximised separately, so every page fits the area and switching pages
    // never resizes the sheet.
    int width = 0;
    int height = 0;
    for (const SheetPage& page : pages_) {
        width = std::max(width, DialogUnitsToPixelsX(page.dialogTemplate->width));
        height = std::max(height, DialogUnitsToPixelsY(page.dialogTemplate->height));
    }
    pageArea_ = new QWidget(this);
    pageArea_->setFixedSize(width, height);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    back_ = new QPushButton(QString::fromUtf8("< Назад"), this);
    next_ = new QPushButton(QString::fromUtf8("Далее >"), this);
    finish_ = new QPushButton(QString::fromUtf8("Готово"), this);
    cancel_ = new QPushButton(QString::fromUtf8("Отмена"), this);
    help_ = new QPushButton(QString::fromUtf8("Справка"), this);
    back_->setObjectName("back");
    next_->setObjectName("next");
    finish_->setObjectName("finish");
    cancel_->setObjectName("cancel");
    help_->setObjectName("help");
    // Without this, a focused button in a dialog becomes the default and takes Enter from the
    // button ApplyButtons chose.
    for (QPushButton* button : {back_, next_, finish_, cancel_, help_}) {
        button->setAutoDefault(false);
    }
    connect(back_, &QPushButton::clicked, this, [this] { Back(); });
    connect(next_, &QPushButton::clicked, this, [this] { Next(); });
    connect(finish_, &QPushButton::clicked, this, [this] { Finish(); });
    // reject ends exec with 0, which Run answers as kCancelled.
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(help_, &QPushButton::clicked, this, [this] { Help(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {back_, next_, finish_}) {
        buttons->addWidget(button);
    }
    buttons->addSpacing(8);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageArea_);
    layout->addWidget(rule);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Starts with Back and Next enabled and Finish hidden, until a page posts its own flags.
    ApplyButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

int WizardSheet::Run() {
    // With no pages the sheet is never shown.
    if (pages_.empty()) {
        return kCancelled;
    }
    Activate(0);
    // Only Finish calls done with kFinished; every other result, such as reject's 0, counts as
    // cancelled.
    return exec() == kFinished ? kFinished : kCancelled;
}

void WizardSheet::PostWizButtons(uint32_t flags) {
    // Queued, so flags a page posts while handling a notification apply after the sheet has acted
    // on that notification.
    QMetaObject::invokeMethod(
        this, [this, flags] { ApplyButtons(flags); }, Qt::QueuedConnection);
}

DialogWindow* WizardSheet::ActivePage() const {
    // active_ stays -1 until Run activates page 0.
    return active_ >= 0 ? windows_[static_cast<size_t>(active_)] : nullptr;
}

void WizardSheet::CentreOnScreen() {
    if (isVisible()) {
        CentreFrameOnScreen(*this);
    } else {
        centreWhenShown_ = true;
    }
}

void WizardSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed after the dialog's own placement over its owner.
    if (std::exchange(centreWhenShown_, false)) {
        CentreFrameWhenShown(*this);
    }
}

void WizardSheet::Activate(int index) {
    // The index must lie within pages_; Next and Back check the bounds before calling.
    const auto slot = static_cast<size_t>(index);
    // A page is made once, hidden while it gets InitDialog, and keeps its state after later
    // switches.
    if (windows_[slot] == nullptr) {
        windows_[slot] =
            new DialogWindow(*pages_[slot].dialogTemplate, pages_[slot].proc, pageArea_);
        windows_[slot]->hide();
        windows_[slot]->Send({DialogMessage::InitDialog});
    }
    // Null on the first activation, when no page is shown yet.
    if (DialogWindow* previous = ActivePage()) {
        previous->hide();
    }
    active_ = index;
    DialogWindow* page = windows_[slot];
    setWindowTitle(QString::fromUtf8(page->Template().caption));
    page->show();
    page->Send({DialogMessage::Notify, Notification::SetActive});
}

void WizardSheet::Next() {
    DialogWindow* page = ActivePage();
    if (page == nullptr || !next_->isEnabled()) {
        return;
    }
    page->Send({DialogMessage::Notify, Notification::WizNext});
    // Only -1 keeps the current page. On the last page, Next notifies the page but never moves.
    if (page->MessageResult() == -1) {
        return;
    }
    if (active_ + 1 < static_cast<int>(pages_.size())) {
        Activate(active_ + 1);
    }
}

void WizardSheet::Back() {
    DialogWindow* page = ActivePage();
    if (page == nullptr || !back_->isEnabled()) {
        return;
    }
    page->Send({DialogMessage::Notify, Notification::WizBack});
    // Page 0 gets WizBack but has no page before it.
    if (page->MessageResult() == -1 || active_ == 0) {
        return;
    }
    Activate(active_ - 1);
}

void WizardSheet::Finish() {
    DialogWindow* page = ActivePage();
    // Finish is shown only while PSWIZB_FINISH is set, so visibility stands for the flag.
    if (page == nullptr || !finish_->isVisible()) {
        return;
    }
    page->Send({DialogMessage::Notify, Notification::WizFinish});
    // Unlike Next and Back, any non-zero answer keeps the sheet open.
    if (page->MessageResult() != 0) {
        return;
    }
    done(kFinished);
}

void WizardSheet::Help() {
    if (DialogWindow* page = ActivePage()) {
        page->Send({DialogMessage::Notify, Notification::Help});
    }
}

void WizardSheet::ApplyButtons(uint32_t flags) {
    back_->setEnabled((flags & PSWIZB_BACK) != 0);
    const bool finish = (flags & PSWIZB_FINISH) != 0;
    // Next and Finish take turns in one place: for flags 5 (Back and Finish), Back is enabled,
    // Next is hidden and disabled, and Finish is shown as the default.
    next_->setVisible(!finish);
    next_->setEnabled((flags & PSWIZB_NEXT) != 0);
    next_->setDefault(!finish);
    finish_->setVisible(finish);
    finish_->setDefault(finish);
}
