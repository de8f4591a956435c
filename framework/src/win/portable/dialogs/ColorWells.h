#pragma once
// What a colour well does beyond showing its colour (FormDialogs.h, ColorWell): the colour as the
// window system takes it, and the Choose Color prompt a click on an enabled well opens, with the
// sixteen custom colours the user keeps in the preference "winCustomColors". Plain types only
// (the Winelib side includes this header). UI thread only.

#include "win/portable/dialogs/FormDialogs.h"

#include <cstdint>

namespace WinForms {

// 0x00BBGGRR: each component narrowed to float, times 255, plus 0.5, floored, its low byte.
std::uint32_t ColorToCOLORREF(double red, double green, double blue);

// Opens the Choose Color prompt (owned by `owner`) on the well's colour and the custom colours
// (the stored list cut or padded with 0 to sixteen). On OK the well takes the chosen colour, each
// component a byte over 255, with alpha 1, and the result is true. The sixteen custom colours, as
// the user left them in the chooser, are stored back whether or not a colour was chosen.
bool PickWellColor(ColorWell& well, std::uintptr_t owner);

}  // namespace WinForms
