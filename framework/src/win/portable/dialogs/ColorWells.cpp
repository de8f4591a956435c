/*
 * Turns a well's floating point colour into the packed form the colour chooser takes, and runs
 * that chooser, writing its answer back into the well and the sixteen custom colours into the
 * preferences.
 */
#include "win/portable/dialogs/ColorWells.h"

#include "win/portable/ShellPrompts.h"

#include "runtime/persist/PreferenceStore.h"

#include <cmath>
#include <vector>

namespace {

const UTF8String kColorWellCustomColorsKey("winCustomColors");

std::uint32_t ColorWellByte(double component) {
    // Adding 0.5 before the floor rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.0
    // gives 255.5, floored to 255.
    return std::uint32_t(std::floor(float(component) * 255.0f + 0.5f)) & 0xFFu;
}

}  // namespace

std::uint32_t WinForms::ColorToCOLORREF(double red, double green, double blue) {
    return ColorWellByte(red) | ColorWellByte(green) << 8 | ColorWellByte(blue) << 16;
}

bool WinForms::PickWellColor(ColorWell& well, std::uintptr_t owner) {
    std::vector<std::uint32_t> custom = PreferenceStore::GetUInt32List(kColorWellCustomColorsKey, {});
    // Exactly sixteen are needed before the copy below, which fills the request's array with no
    // bound of its own.
    custom.resize(16, 0);
    ShellPrompts::ColorRequest request;
    request.owner = owner;
    request.color = ColorToCOLORREF(well.red, well.green, well.blue);
    std::copy(custom.begin(), custom.end(), request.customColors.begin());
    const ShellPrompts::ColorAnswer answer = ShellPrompts::Current()->PickColor(request);
    if (answer.chosen) {
        well.hasColor = true;
        well.red = float(answer.color & 0xFF) / 255.0f;
        well.green = float(answer.color >> 8 & 0xFF) / 255.0f;
        well.blue = float(answer.color >> 16 & 0xFF) / 255.0f;
        well.alpha = 1;
    }
    // The custom colours as the user left them, whether a colour was chosen or not.
    custom.assign(answer.customColors.begin(), answer.customColors.end());
    PreferenceStore::SetUInt32List(kColorWellCustomColorsKey, custom);
    return answer.chosen;
}
