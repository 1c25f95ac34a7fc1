/*
 * Builds a Qt widget tree from a DialogTemplate table and turns the controls' events into
 * DialogMessage values for the owner's DialogProc. The constructor sets the dialog font and a
 * fixed size, then Build creates each control, places it by converting dialog units to pixels,
 * records the controls that have an id and connects clicks, combo choices and slider moves to
 * Send. The item accessors look a control up by id and do nothing, or answer an empty text, false,
 * 0 or -1, when the id is unknown or the widget is of another kind.
 */
#include "wizard/platform/dialog_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <algorithm>

#include "wizard/platform/image_view.h"

namespace {

constexpr int kDialogFontPoints = 8;
// A condensed face comes closest to the width of the font the templates were laid out for, so
// that labels fit beside the fields they name.
constexpr const char* kDialogFontFamily = "DejaVu Sans Condensed";

// Windows rounds dialog-unit conversions half away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
    // The product is taken in 64 bits so that a large unit count times 13 cannot overflow int.
    const int64_t product = int64_t{value} * numerator;
    const int64_t half = denominator / 2;
    // Integer division truncates toward zero, so adding half before dividing a positive product
    // and subtracting it from a negative one rounds halves away from zero: 7 units across give 42,
    // then (42 + 2) / 4 = 11, and -7 gives -11.
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

// The base unit of an 8-point dialog font: 6 pixels across, 13 down.
constexpr int kBaseUnitX = 6;
// A horizontal dialog unit is a quarter of kBaseUnitX and a vertical one an eighth of kBaseUnitY,
// so 4 units across make 6 pixels and 8 units down make 13.
constexpr int kBaseUnitY = 13;

// Creates the widget for one template row with the dialog as its Qt parent, which deletes it with
// the dialog; a null text becomes an empty string.
QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) {
    const QString text = QString::fromUtf8(control.text != nullptr ? control.text : "");
    switch (control.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(text, parent);
            // A plain text is no target of the mouse: what lies under it, such as a view
            // that a readout overlaps, gets the mouse there.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (control.style & kStyleCentred) {
                label->setAlignment(Qt::AlignCenter);
            }
            if (control.style & kStyleSunken) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            }
            return label;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(text, parent);
        case ControlKind::RadioButton:
            return new QRadioButton(text, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(text, parent);
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(text, parent);
            if (control.style & kStyleDigitsOnly) {
                // The validator is parented to the edit and goes with it; the pattern also accepts
                // an empty text, so the field can be cleared.
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            }
            return edit;
        }
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            // Typed text never becomes a new list entry: the list holds only what AddComboItem
            // adds.
            combo->setInsertPolicy(QComboBox::NoInsert);
            return combo;
        }
        case ControlKind::Trackbar: {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            if (control.style & kStyleNoTicks) {
                slider->setTickPosition(QSlider::NoTicks);
            }
            // A slider's margin reaches under the label laid out just before it: keep the
            // slider below its siblings so that the label's text stays readable.
            slider->lower();
            return slider;
        }
        case ControlKind::ImageView:
            return new ImageView(parent);
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(control.kind == ControlKind::DefPushButton);
            // Focus does not turn a push button into the default one, so only the DefPushButton
            // kind is marked default.
            button->setAutoDefault(false);
            return button;
        }
    }
    return nullptr;
}

}  // namespace

int DialogUnitsToPixelsX(int units) {
    // For example, a width of 200 units gives 200 * 6 / 4 = 300 pixels.
    return ScaleRounded(units, kBaseUnitX, 4);
}
int DialogUnitsToPixelsY(int units) {
    // For example, a height of 5 units gives 65 / 8, which rounds to 8 pixels.
    return ScaleRounded(units, kBaseUnitY, 8);
}

DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, DialogProc proc, QWidget* parent)
    : QWidget(parent), template_(dialogTemplate), proc_(proc) {
    // The font is set before Build, because Build widens texts to the size hints this font yields;
    // template_ keeps a reference, so the table must outlive the window.
    QFont dialogFont = font();
    dialogFont.setFamily(kDialogFontFamily);
    dialogFont.setPointSize(kDialogFontPoints);
    setFont(dialogFont);
    setFixedSize(DialogUnitsToPixelsX(template_.width), DialogUnitsToPixelsY(template_.height));
    Build();
}

void DialogWindow::Build() {
    // Radio buttons join radioGroup until a control with kStyleGroup resets it, so the next radio
    // button starts a new group; radio buttons before any such control share the first group.
    QButtonGroup* radioGroup = nullptr;
    std::vector<QWidget*> groupBoxes;
    for (const ControlTemplate& control : template_.controls) {
        QWidget* widget = CreateControl(control, this);
        int height = DialogUnitsToPixelsY(control.height);
        if (control.kind == ControlKind::ComboBox) {
            // The template's height includes the dropped-down list.
            height = widget->sizeHint().height();
        }
        int width = DialogUnitsToPixelsX(control.width);
        if (control.kind == ControlKind::Label || control.kind == ControlKind::RadioButton ||
            control.kind == ControlKind::CheckBox) {
            // Our font is wider than the one the templates were laid out for: texts keep
            // their place and grow to the right rather than being cut.
            width = std::max(width, widget->sizeHint().width());
        }
        widget->setGeometry(DialogUnitsToPixelsX(control.x), DialogUnitsToPixelsY(control.y), width,
                            height);
        if (control.id != kNoControlId) {
            widget->setObjectName(QString::number(control.id));
            // A duplicate id replaces the earlier entry, leaving only the later widget addressable
            // by id.
            items_[control.id] = widget;
        }
        if (control.style & kStyleGroup) {
            // The reset comes before the radio case below, so a radio button that carries
            // kStyleGroup starts the new group itself.
            radioGroup = nullptr;
        }
        // The lambdas capture this copy of the id rather than the loop variable.
        const int id = control.id;
        switch (control.kind) {
            case ControlKind::RadioButton: {
                if (radioGroup == nullptr) {
                    radioGroup = new QButtonGroup(this);
                }
                auto* radio = static_cast<QRadioButton*>(widget);
                // Exclusivity is left to the QButtonGroup, which is exclusive by default, so
                // groups follow the template's group bits rather than the shared parent.
                radio->setAutoExclusive(false);
                radioGroup->addButton(radio);
                // clicked comes only from the user, not from setChecked, so SetChecked sends no
                // Command.
                QObject::connect(radio, &QRadioButton::clicked, this, [this, id] {
                    Send({DialogMessage::Command, {}, id});
                });
                break;
            }
            case ControlKind::CheckBox:
            case ControlKind::PushButton:
            case ControlKind::DefPushButton:
                QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked,
                                 this, [this, id] {
                                     Send({DialogMessage::Command, {}, id});
                                 });
                break;
            case ControlKind::ComboBox:
                // activated comes only when the user picks an entry, not from SetComboSelection.
                QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::activated, this,
                                 [this, id] {
                                     Send({DialogMessage::Command, {}, id});
                                 });
                break;
            case ControlKind::Trackbar:
                // valueChanged also fires for SetTrackbarPosition and for a range change that
                // moves the value, so the procedure is notified of changes it made itself.
                QObject::connect(static_cast<QSlider*>(widget), &QSlider::valueChanged, this,
                                 [this, id] {
                                     Send({DialogMessage::Notify, Notification::CustomDraw, id});
                                 });
                break;
            case ControlKind::GroupBox:
                groupBoxes.push_back(widget);
                break;
            default:
                break;
        }
    }
    // Group boxes frame other controls and must not hide them from the mouse.
    for (QWidget* box : groupBoxes) {
        // Lowering happens after every control exists, so each box ends up below controls created
        // after it as well.
        box->lower();
    }
}

bool DialogWindow::Send(const DialogMessage& message) {
    // The result is cleared first, so a result read after Send belongs to this message; without a
    // procedure Send answers false.
    messageResult_ = 0;
    return proc_ != nullptr && proc_(*this, message);
}

QWidget* DialogWindow::Item(int id) const {
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

void DialogWindow::SetItemText(int id, const QString& text) {
    QWidget* item = Item(id);
    // A null item from an unknown id fails every cast, so nothing is changed.
    if (auto* label = qobject_cast<QLabel*>(item)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        edit->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(item)) {
        box->setTitle(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(item)) {
        // This sets the combo's edit text, not its selected entry.
        combo->setEditText(text);
    }
}

QString DialogWindow::ItemText(int id) const {
    QWidget* item = Item(id);
    if (auto* label = qobject_cast<QLabel*>(item)) {
        return label->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        return edit->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        return button->text();
    }
    if (auto* box = qobject_cast<QGroupBox*>(item)) {
        return box->title();
    }
    if (auto* combo = qobject_cast<QComboBox*>(item)) {
        // For the editable combos built here this is the edit field's text.
        return combo->currentText();
    }
    return QString();
}

void DialogWindow::SetItemUInt(int id, uint32_t value) {
    SetItemText(id, QString::number(value));
}

bool DialogWindow::GetItemUInt(int id, uint32_t& value) const {
    // Trimming drops white space at both ends, so " 42 " reads as 42, while "12a" and "-1" fail.
    const QString text = ItemText(id).trimmed();
    if (text.isEmpty()) {
        return false;
    }
    uint64_t result = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        result = result * 10 + static_cast<uint64_t>(c.unicode() - u'0');
        // Checking after each digit keeps the result below ten times 2^32, so uint64_t never
        // overflows: "4294967296" fails on its last digit, "4294967295" succeeds.
        if (result > UINT32_MAX) {
            return false;
        }
    }
    value = static_cast<uint32_t>(result);
    return true;
}

bool DialogWindow::IsChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Item(id));
    return button != nullptr && button->isChecked();
}

void DialogWindow::SetChecked(int id, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(Item(id));
    if (button == nullptr) {
        return;
    }
    // Without this, setChecked would be ignored by a push button, which is not checkable by
    // default.
    button->setCheckable(true);
    QButtonGroup* group = button->group();
    // An exclusive group refuses to uncheck its checked button on its own.
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive && !checked) {
        // Exclusivity is lifted only while unchecking and then restored, which leaves the group
        // with no button checked.
        group->setExclusive(false);
    }
    button->setChecked(checked);
    if (exclusive && !checked) {
        group->setExclusive(true);
    }
}

void DialogWindow::EnableItem(int id, bool enabled) {
    if (QWidget* item = Item(id)) {
        item->setEnabled(enabled);
    }
}

void DialogWindow::ShowItem(int id, bool shown) {
    if (QWidget* item = Item(id)) {
        item->setVisible(shown);
    }
}

void DialogWindow::FocusItem(int id) {
    if (QWidget* item = Item(id)) {
        item->setFocus(Qt::OtherFocusReason);
    }
}

QRect DialogWindow::ItemRect(int id) const {
    QWidget* item = Item(id);
    return item != nullptr ? item->geometry() : QRect();
}

void DialogWindow::MoveItem(int id, int x, int y, int width, int height) {
    if (QWidget* item = Item(id)) {
        // The geometry is in the dialog's pixels, not in dialog units.
        item->setGeometry(x, y, width, height);
    }
}

void DialogWindow::AddComboItem(int id, const QString& text) {
    // ItemAs gives null for an unknown id or a widget of another kind, making the call a no-op.
    if (auto* combo = ItemAs<QComboBox>(id)) {
        combo->addItem(text);
    }
}

void DialogWindow::SetComboSelection(int id, int index) {
    if (auto* combo = ItemAs<QComboBox>(id)) {
        combo->setCurrentIndex(index);
    }
}

int DialogWindow::ComboSelection(int id) const {
    auto* combo = ItemAs<QComboBox>(id);
    // Qt also answers -1 for a combo with no entries.
    return combo != nullptr ? combo->currentIndex() : -1;
}

void DialogWindow::SetComboReadOnly(int id) {
    auto* combo = ItemAs<QComboBox>(id);
    // The combos built here are editable and so have a line edit; making it read-only stops typing
    // while entries can still be chosen from the list.
    if (combo != nullptr && combo->lineEdit() != nullptr) {
        combo->lineEdit()->setReadOnly(true);
    }
}

void DialogWindow::SetTrackbarRange(int id, int minimum, int maximum) {
    if (auto* slider = ItemAs<QSlider>(id)) {
        slider->setRange(minimum, maximum);
    }
}

void DialogWindow::SetTrackbarPosition(int id, int position) {
    if (auto* slider = ItemAs<QSlider>(id)) {
        slider->setValue(position);
    }
}

int DialogWindow::TrackbarPosition(int id) const {
    auto* slider = ItemAs<QSlider>(id);
    // 0 for an unknown id, which cannot be told from a real position 0.
    return slider != nullptr ? slider->value() : 0;
}
