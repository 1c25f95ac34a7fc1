// Dialog templates as tables: each control with its id, kind, text and position in dialog
// units. The layer turns a table into widgets placed where the table says.
#pragma once

#include <cstdint>
#include <span>

enum class ControlKind {
    Label,          // static text
    GroupBox,       // frame with a title; drawn behind the controls it frames
    RadioButton,    // auto radio button, exclusive within its group
    CheckBox,       // auto check box
    Edit,           // single-line edit
    ComboBox,       // drop-down combo box with an edit field
    Trackbar,       // horizontal slider
    ImageView,      // black-frame static whose messages go to the page
    PushButton,     // button that sends a command
    DefPushButton,  // push button that Enter presses
};

// Style bits a template may give a control.
enum ControlStyle : uint32_t {
    kStyleNone = 0,
    kStyleGroup = 1u << 0,       // starts a new control group (radio groups end here)
    kStyleDigitsOnly = 1u << 1,  // edit accepts digits only
    kStyleCentred = 1u << 2,     // centred text
    kStyleSunken = 1u << 3,      // sunken border
    kStyleNoTicks = 1u << 4,     // trackbar without tick marks
};

inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id;  // kNoControlId for controls the code never addresses
    ControlKind kind;
    const char* text;         // UTF-8
    int x, y, width, height;  // dialog units
    uint32_t style = kStyleNone;
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    int width, height;    // dialog units
    std::span<const ControlTemplate> controls;
};

// Dialog units to pixels with one fixed base unit (that of an 8-point dialog font), so that
// views sized in pixels and controls placed in dialog units keep their relation everywhere.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
