#pragma once
// The Graticule dialog (template 131): every setting of a map's graticule. It never changes the
// graticule it is given: on OK it builds a new one from the fields alone, checking them in a fixed
// order, and the first refusal keeps the dialog open with its message. Used by the Graticule
// command on the selected maps and by the new-map defaults. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include <memory>

namespace Graticule {
class Class;
}

namespace WinForms {

class GraticuleDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 131;
    enum Control : int {
        kDrawParallels = IDC_GRATICULE_DRAW_PARALLELS, kDrawMeridians = IDC_GRATICULE_DRAW_MERIDIANS,
        kParallelSpacing = IDC_GRATICULE_PARALLEL_SPACING, kParallelSpacingLabel = IDC_GRATICULE_PARALLEL_SPACING_LABEL,
        kMeridianSpacing = IDC_GRATICULE_MERIDIAN_SPACING, kMeridianSpacingLabel = IDC_GRATICULE_MERIDIAN_SPACING_LABEL,
        kTropics = IDC_GRATICULE_TROPICS, kPolarCircles = IDC_GRATICULE_POLAR_CIRCLES,
        kNorthPrimary = IDC_GRATICULE_NORTH_PRIMARY, kNorthPrimaryDegrees = IDC_GRATICULE_NORTH_PRIMARY_DEGREES,
        kNorthPrimaryCount = IDC_GRATICULE_NORTH_PRIMARY_COUNT,
        kNorthSecondary = IDC_GRATICULE_NORTH_SECONDARY,
        kNorthSecondaryDegrees = IDC_GRATICULE_NORTH_SECONDARY_DEGREES,
        kNorthSecondaryCount = IDC_GRATICULE_NORTH_SECONDARY_COUNT,
        kSouthPrimary = IDC_GRATICULE_SOUTH_PRIMARY, kSouthPrimaryDegrees = IDC_GRATICULE_SOUTH_PRIMARY_DEGREES,
        kSouthPrimaryCount = IDC_GRATICULE_SOUTH_PRIMARY_COUNT,
        kSouthSecondary = IDC_GRATICULE_SOUTH_SECONDARY,
        kSouthSecondaryDegrees = IDC_GRATICULE_SOUTH_SECONDARY_DEGREES,
        kSouthSecondaryCount = IDC_GRATICULE_SOUTH_SECONDARY_COUNT,
        kPrimeMeridian = IDC_GRATICULE_PRIME_MERIDIAN, kLatitudeOrigin = IDC_GRATICULE_LATITUDE_ORIGIN,
        kLongitudeOrigin = IDC_GRATICULE_LONGITUDE_ORIGIN,
        kAdditionalParallels = IDC_GRATICULE_ADDITIONAL_PARALLELS,
        kExcludedParallels = IDC_GRATICULE_EXCLUDED_PARALLELS,
        kAdditionalMeridians = IDC_GRATICULE_ADDITIONAL_MERIDIANS,
        kExcludedMeridians = IDC_GRATICULE_EXCLUDED_MERIDIANS,
    };

    // Runs the dialog on `current` (not null); true on OK, `result` then holding the new graticule.
    // After false `result` may hold the partial graticule of a refused OK: ignore it.
    static bool Run(const std::shared_ptr<const Graticule::Class>& current, std::shared_ptr<Graticule::Class>& result);

    GraticuleDlgManager(std::shared_ptr<const Graticule::Class> current, std::shared_ptr<Graticule::Class>& result)
        : fCurrent(std::move(current)), fResult(result) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    // Builds the result from the fields; false at the first refusal (its message shown).
    bool ApplyFields(IControls& controls);
    // Enables or disables the groups that a click on `clicked` decides (0: every group).
    static void UpdateEnabling(IControls& controls, int clicked);

    std::shared_ptr<const Graticule::Class> fCurrent;
    std::shared_ptr<Graticule::Class>& fResult;
};

}  // namespace WinForms
