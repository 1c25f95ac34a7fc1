/*
 * Holds the wizard's four dialog layouts as constant arrays of control rows, and its string table
 * with a lookup by id. Each row gives a control id (or kNoControlId), a kind, a caption, four
 * placement numbers and optional style flags; kStyleGroup starts a new group of controls, which is
 * how radio buttons are kept in separate sets. The DialogTemplate objects at the end refer to
 * these arrays, and the arrays have static storage, so they outlive the templates. LoadString
 * scans kStrings in order and turns the matching UTF-8 text into a QString.
 */
#include "wizard/resources.h"

#include <utility>

namespace {

using enum ControlKind;

// The first two radio buttons, each starting its own group, pick between entering camera
// parameters and entering reference points. The five camera-parameter boxes and the four
// reference-point boxes lie in the same area (both sets begin at 291, 34). Beside each ground and
// image coordinate caption of a point sits an empty centred label with its own id, 1006 to 1021.
// Only the two pixel-count edits take digits only.
constexpr ControlTemplate kControls102[] = {
    {1124, RadioButton, "Задать параметры камеры", 293, 10, 109, 10, kStyleGroup},
    {1153, RadioButton, "Задать опорные точки", 293, 22, 92, 10},
    {1154, GroupBox, "Высота установки камеры (м)", 291, 34, 152, 33, kStyleGroup},
    {1120, Edit, "", 353, 48, 32, 12},
    {1155, GroupBox, "Фокусное расстояние (мм)", 291, 73, 152, 33},
    {1121, Edit, "", 353, 87, 32, 12},
    {1158, GroupBox, "Кол-во эфф. пикселей матрицы", 291, 112, 152, 37},
    {1156, Label, "Гор.:", 307, 130, 23, 8},
    {1122, Edit, "", 335, 127, 25, 12, kStyleDigitsOnly},
    {1157, Label, "Верт.:", 382, 130, 24, 8},
    {1123, Edit, "", 409, 127, 25, 12, kStyleDigitsOnly},
    {1159, GroupBox, "Размер пикселя (мкм)", 291, 154, 152, 37},
    {1160, Label, "Гор.:", 299, 173, 17, 8},
    {1125, Edit, "", 329, 169, 25, 12},
    {1161, Label, "Верт.:", 377, 173, 29, 8},
    {1126, Edit, "", 409, 169, 25, 12},
    {1133, GroupBox, "Опорная точка 1", 291, 34, 152, 45, kStyleGroup},
    {1137, Label, "Земля X1:", 299, 46, 27, 8},
    {1006, Label, "", 331, 44, 37, 10, kStyleCentred},
    {1139, Label, "Изобр. X1:", 377, 46, 25, 8},
    {1008, Label, "", 407, 44, 27, 10, kStyleCentred},
    {1138, Label, "Земля Y1:", 299, 62, 27, 8},
    {1007, Label, "", 331, 60, 37, 10, kStyleCentred},
    {1140, Label, "Изобр. Y1:", 377, 62, 25, 8},
    {1009, Label, "", 407, 60, 27, 10, kStyleCentred},
    {1134, GroupBox, "Опорная точка 2", 291, 85, 152, 45, kStyleGroup},
    {1141, Label, "Земля X2:", 299, 98, 27, 8},
    {1010, Label, "", 331, 96, 37, 10, kStyleCentred},
    {1147, Label, "Изобр. X2:", 377, 98, 25, 8},
    {1012, Label, "", 407, 96, 27, 10, kStyleCentred},
    {1142, Label, "Земля Y2:", 299, 114, 27, 8},
    {1011, Label, "", 331, 112, 37, 10, kStyleCentred},
    {1148, Label, "Изобр. Y2:", 377, 114, 25, 8},
    {1013, Label, "", 407, 112, 27, 10, kStyleCentred},
    {1135, GroupBox, "Опорная точка 3", 291, 135, 152, 45, kStyleGroup},
    {1143, Label, "Земля X3:", 299, 148, 27, 8},
    {1014, Label, "", 331, 146, 37, 10, kStyleCentred},
    {1149, Label, "Изобр. X3:", 377, 148, 25, 8},
    {1016, Label, "", 407, 146, 27, 10, kStyleCentred},
    {1144, Label, "Земля Y3:", 299, 163, 27, 8},
    {1015, Label, "", 331, 161, 37, 10, kStyleCentred},
    {1150, Label, "Изобр. Y3", 377, 163, 23, 8},
    {1017, Label, "", 407, 161, 27, 10, kStyleCentred},
    {1136, GroupBox, "Опорная точка 4", 291, 185, 152, 45, kStyleGroup},
    {1145, Label, "Земля X4:", 299, 200, 27, 8},
    {1018, Label, "", 331, 198, 37, 10, kStyleCentred},
    {1151, Label, "Изобр. X4:", 377, 200, 25, 8},
    {1020, Label, "", 407, 198, 27, 10, kStyleCentred},
    {1146, Label, "Земля Y4:", 299, 215, 27, 8},
    {1019, Label, "", 331, 213, 37, 10, kStyleCentred},
    {1152, Label, "Изобр. Y4:", 377, 215, 25, 8},
    {1021, Label, "", 407, 213, 27, 10, kStyleCentred},
    {1024, ImageView, "", 7, 7, 89, 70},
    {1127, Label, "Static", 7, 212, 46, 8},
    {1163, Label, "Задайте опорные точки!", 66, 212, 99, 8},
};

// Each lane's pair of direction radios is followed by its number label, which starts a new
// group, so that the two radios of a lane exclude each other and the lanes stay independent.
constexpr ControlTemplate kControls103[] = {
    {1018, ImageView, "", 7, 7, 82, 54},
    {kNoControlId, Label, "Количество полос в зоне:", 298, 10, 88, 8},
    {1012, ComboBox, "", 403, 7, 33, 77},
    {1128, Label, "Static", 7, 211, 46, 8},
    {1168, Label, "Задайте границы рабочей зоны!", 66, 212, 114, 8},
    {kNoControlId, GroupBox, "Направление движения для полос", 292, 27, 151, 64},
    {kNoControlId, Label, "От камеры", 298, 58, 38, 8},
    {kNoControlId, Label, "К камере", 300, 74, 35, 8},
    {1013, RadioButton, "", 344, 58, 9, 8, kStyleGroup},
    {1025, RadioButton, "", 344, 71, 9, 8},
    {kNoControlId, Label, "1", 346, 42, 8, 8, kStyleGroup},
    {1020, RadioButton, "", 358, 58, 9, 8},
    {1026, RadioButton, "", 358, 71, 9, 8},
    {kNoControlId, Label, "2", 360, 42, 8, 8, kStyleGroup},
    {1021, RadioButton, "", 372, 58, 9, 8},
    {1027, RadioButton, "", 372, 71, 9, 8},
    {kNoControlId, Label, "3", 374, 42, 8, 8, kStyleGroup},
    {1022, RadioButton, "", 386, 58, 9, 8},
    {1028, RadioButton, "", 386, 71, 9, 8},
    {kNoControlId, Label, "4", 388, 42, 8, 8, kStyleGroup},
    {1023, RadioButton, "", 400, 58, 9, 8},
    {1029, RadioButton, "", 400, 71, 9, 8},
    {kNoControlId, Label, "5", 402, 42, 8, 8, kStyleGroup},
    {1024, RadioButton, "", 414, 58, 9, 8},
    {1030, RadioButton, "", 414, 71, 9, 8},
    {kNoControlId, Label, "6", 418, 42, 8, 8, kStyleGroup},
};

// The reference-point dialog has OK as its default button and Cancel, and two edits, 1017 for X
// and 1018 for Y. Each edit is framed by unnamed labels for the axis letter and the metre unit.
constexpr ControlTemplate kControls104[] = {
    {1014, DefPushButton, "OK", 7, 153, 40, 14, kStyleGroup},
    {1015, PushButton, "Отмена", 52, 153, 40, 14},
    {1016, ImageView, "", 7, 7, 90, 70},
    {1022, Label, "Static", 7, 81, 90, 8},
    {kNoControlId, GroupBox, "", 7, 97, 90, 46},
    {kNoControlId, Label, "X", 18, 109, 8, 8},
    {1017, Edit, "", 30, 106, 40, 14},
    {kNoControlId, Label, "м", 75, 109, 8, 8},
    {kNoControlId, Label, "Y", 18, 127, 8, 8},
    {1018, Edit, "", 30, 124, 40, 14},
    {kNoControlId, Label, "м", 75, 127, 8, 8},
};

// Radio buttons 1019 and 1021 switch between the work-zone view and the projection and form one
// group. The grid check box starts a new group so that it stays outside that radio set. The
// tick-less trackbar 1026 is followed by the sunken, centred label 1027 beside it.
constexpr ControlTemplate kControls105[] = {
    {1057, ImageView, "", 7, 7, 82, 54},
    {1019, RadioButton, "Рабочая зона", 7, 221, 62, 10, kStyleGroup},
    {1021, RadioButton, "Проекция", 73, 221, 49, 10},
    {1164, CheckBox, "Показать сетку (шаг 2 м.)", 127, 221, 103, 10, kStyleGroup},
    {1165, Label, "Static", 7, 209, 46, 8},
    {1025, Label, "Крен:", 248, 220, 23, 8},
    {1026, Trackbar, "", 266, 216, 135, 15, kStyleNoTicks},
    {1027, Label, "Static", 404, 216, 39, 15, kStyleCentred | kStyleSunken},
};

// Ids are sparse, 9 to 17 and 105 to 107, and their order here is also the search order. Should an
// id appear twice, LoadString returns the first entry. Multi-line texts break their lines with
// "\r\n".
constexpr std::pair<int, const char*> kStrings[] = {
    {9, "ВНИМАНИЕ! Опорные точки заданы неверно."},
    {10, "ВНИМАНИЕ! Края дороги указаны неверно."},
    {11, "Недопустимое значение высоты подвеса камеры"},
    {12, "Недопустимое значение фокуса"},
    {13, "Недопустимое количество эффективных пикселей по ширине"},
    {14, "Недопустимое количество эффективных пикселей по высоте"},
    {15, "Недопустимое значение ширины пикселя"},
    {16, "Недопустимое значение высоты пикселя"},
    {17,
     "Задайте высоту установки и внутренние параметры камеры.\r\nНулевые значения "
     "недопустимы."},
    {105,
     "Наведите курсор на опорную точку на экране, нажмите левую кнопку мыши, в открывшемся "
     "окне с увеличенным фрагментом изображения как можно точнее поставьте маркер на "
     "изображение опорной точки и введите ее координаты в системе отсчета, связанной с "
     "землей.\r\n Результат разметки можно видеть на правой панели окна.\r\nДля удаления "
     "точки подведите к ней курсор и, удерживая клавишу SHIFT, нажмите левую кнопку "
     "мыши.\r\nПовторите для всех четырех точек."},
    {106,
     "Для задания левой границы необходимо указать две точки.\r\nПодведите курсор к первой "
     "точке и нажмите левую кнопку мыши.\r\nПодведите курсор ко второй точке и ещё раз "
     "нажмите левую кнопку мыши.\r\nПовторите для правой границы.\r\nДля удаления границы "
     "подведите курсор к одной из её крайних точек и, удерживая клавишу SHIFT, нажмите "
     "левую кнопку мыши.\r\nДля задания количества полос движения выберете в выпадающем "
     "списке необходимое значение.\r\nОтметьте направление движения транспортных средств, "
     "включив соответствующую радио кнопку."},
    {107, "Для просмотра проективного изображения кликните на радио кнопке \"Проекция\"."},
};

}  // namespace

// Each template pairs a resource id and a title with two size numbers and its control array. The
// three wizard pages, 102, 103 and 105, share the size 450 by 238, while the reference-point
// dialog is 104 by 174.
const DialogTemplate kDialog102{102, "Калибровка камеры", 450, 238, kControls102};
const DialogTemplate kDialog103{103, "Разметка рабочей зоны", 450, 238, kControls103};
const DialogTemplate kDialog104{104, "Опорная точка", 104, 174, kControls104};
const DialogTemplate kDialog105{105, "Результат разметки", 450, 238, kControls105};

// A linear scan over the small table: lookup time grows with the number of entries, and no index
// is kept between calls.
QString LoadString(int id) {
    for (const auto& [stringId, text] : kStrings) {
        if (stringId == id) {
            // QString::fromUtf8 needs these literals to be stored as UTF-8, so the Cyrillic texts
            // come out right only when the source is compiled with a UTF-8 execution character
            // set.
            return QString::fromUtf8(text);
        }
    }
    // A null QString, which is also empty, so callers cannot tell a missing id from a blank entry
    // by its text.
    return QString();
}
