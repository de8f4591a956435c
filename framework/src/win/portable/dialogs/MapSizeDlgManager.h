#pragma once
// The Map Size and Resolution dialog (template 109): a map's width and height on the page, which
// keep its aspect ratio, and its raster resolution, each in a unit of its own. Either the value
// the user does not change is kept (the map renders again) or the map's pixels are kept (a new
// size changes the resolution and the other way round); the choice is remembered in the
// preference "mapSizeDialogPreservesMap" when the user confirms. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

namespace WinForms {

class MapSizeDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 109;
    enum Control : int {
        kWidth = IDC_MAP_SIZE_WIDTH, kWidthUnit = IDC_MAP_SIZE_WIDTH_UNIT,
        kHeight = IDC_MAP_SIZE_HEIGHT, kHeightUnit = IDC_MAP_SIZE_HEIGHT_UNIT,
        kResolution = IDC_MAP_SIZE_RESOLUTION, kResolutionUnit = IDC_MAP_SIZE_RESOLUTION_UNIT,
        kPreserveOther = IDC_MAP_SIZE_PRESERVE_OTHER, kPreserveMap = IDC_MAP_SIZE_PRESERVE_MAP,
    };
    static constexpr const char* kPreference = "mapSizeDialogPreservesMap";

    // Width and height in points, resolution in pixels per point.
    struct Values {
        double width = 0, height = 0, resolution = 0;
    };

    // Runs the dialog; true on OK, `result` then holding positive, finite values.
    static bool Run(const Values& input, Values& result);

    MapSizeDlgManager(const Values& input, Values& result) : fInput(input), fResult(result) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    // Writes the width, height and resolution fields from the result, except `edited` (0: all).
    void WriteFields(IControls& controls, int edited) const;
    void WriteField(IControls& controls, int id) const;

    const Values& fInput;
    Values& fResult;
};

}  // namespace WinForms
