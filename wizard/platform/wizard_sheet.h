// A wizard sheet: pages built from templates, one shown at a time, with Back, Next or
// Finish, Cancel and Help. The sheet asks the active page on every button and honours its
// answer; the pages set the buttons by posting flags.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <span>
#include <vector>

#include "wizard/platform/dialog_window.h"

enum WizardButtons : uint32_t {
    PSWIZB_BACK = 1,
    PSWIZB_NEXT = 2,
    PSWIZB_FINISH = 4,
};

struct SheetPage {
    const DialogTemplate* dialogTemplate;
    DialogProc proc;
};

class WizardSheet : public QDialog {
public:
    // The result of Run.
    static constexpr int kCancelled = 0;
    static constexpr int kFinished = 1;

    WizardSheet(QWidget* owner, std::span<const SheetPage> pages);

    // Shows the sheet modally from the start page 0 until Finish (kFinished) or Cancel,
    // Escape or the close box (kCancelled).
    int Run();

    // The flags take effect once the page's handler has returned; of several posted in a row
    // the last one wins.
    void PostWizButtons(uint32_t flags);

    DialogWindow* ActivePage() const;

    // Centres the sheet's frame on its screen: at once when the sheet is shown, else when it
    // next shows and again once the window manager has put its frame around it.
    void CentreOnScreen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Next();
    void Back();
    void Finish();
    void Help();
    void Activate(int index);
    void ApplyButtons(uint32_t flags);

    std::vector<SheetPage> pages_;
    std::vector<DialogWindow*> windows_;  // made when a page is first shown
    int active_ = -1;
    bool centreWhenShown_ = false;
    QWidget* pageArea_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* finish_;
    QPushButton* cancel_;
    QPushButton* help_;
};
