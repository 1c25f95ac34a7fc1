// A dialog built from a template table: the page of a wizard sheet or the body of a modal
// dialog. Its messages go to the dialog procedure of the class that owns it.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>

#include "wizard/platform/dialog_template.h"

class DialogWindow;

// Notifications from the wizard sheet, and from a trackbar that changed its position.
enum class Notification { SetActive, WizNext, WizBack, WizFinish, Help, CustomDraw };

inline constexpr int IDCANCEL = 2;

struct DialogMessage {
    enum Kind { InitDialog, Notify, Command, Close } kind;
    Notification code = Notification::SetActive;  // Notify
    int controlId = 0;                            // Command, and Notify from a control
};

// Answers true when it handled the message.
using DialogProc = bool (*)(DialogWindow& dialog, const DialogMessage& message);

class DialogWindow : public QWidget {
public:
    DialogWindow(const DialogTemplate& dialogTemplate, DialogProc proc, QWidget* parent);

    const DialogTemplate& Template() const { return template_; }
    bool Send(const DialogMessage& message);

    // The answer of the last message, 0 unless the procedure set one (-1 refuses a page
    // change).
    void SetMessageResult(intptr_t result) { messageResult_ = result; }
    intptr_t MessageResult() const { return messageResult_; }

    QWidget* Item(int id) const;
    template <class Widget>
    Widget* ItemAs(int id) const {
        return dynamic_cast<Widget*>(Item(id));
    }

    void SetItemText(int id, const QString& text);
    QString ItemText(int id) const;
    void SetItemUInt(int id, uint32_t value);
    // Digits only, after optional white space; false for anything else or for an empty text.
    bool GetItemUInt(int id, uint32_t& value) const;

    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    void EnableItem(int id, bool enabled);
    void ShowItem(int id, bool shown);
    void FocusItem(int id);

    // Position and size in client pixels of the dialog.
    QRect ItemRect(int id) const;
    void MoveItem(int id, int x, int y, int width, int height);

    void AddComboItem(int id, const QString& text);
    void SetComboSelection(int id, int index);
    int ComboSelection(int id) const;  // -1 when nothing is selected
    void SetComboReadOnly(int id);

    void SetTrackbarRange(int id, int minimum, int maximum);
    void SetTrackbarPosition(int id, int position);
    int TrackbarPosition(int id) const;

private:
    void Build();

    const DialogTemplate& template_;
    DialogProc proc_;
    std::map<int, QWidget*> items_;
    intptr_t messageResult_ = 0;
};
