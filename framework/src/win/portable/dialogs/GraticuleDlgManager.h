#pragma once
// The Graticule dialog (template 131): every setting of a map's graticule. It never changes the
// graticule it is given: on OK it builds a new one from the fields alone, checking them in a fixed
// order, and the first refusal keeps the dialog open with its message. Used by the Graticule
// command on the selected maps and by the new-map defaults. Core side only.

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
        kDrawParallels = 1060, kDrawMeridians = 1061,
        kParallelSpacing = 1062, kParallelSpacingLabel = 1067,
        kMeridianSpacing = 1063, kMeridianSpacingLabel = 1070,
        kTropics = 1064, kPolarCircles = 1065,
        kNorthPrimary = 1066, kNorthPrimaryDegrees = 1068, kNorthPrimaryCount = 1069,
        kNorthSecondary = 1073, kNorthSecondaryDegrees = 1074, kNorthSecondaryCount = 1075,
        kSouthPrimary = 1076, kSouthPrimaryDegrees = 1077, kSouthPrimaryCount = 1078,
        kSouthSecondary = 1079, kSouthSecondaryDegrees = 1080, kSouthSecondaryCount = 1081,
        kPrimeMeridian = 1084, kLatitudeOrigin = 1082, kLongitudeOrigin = 1083,
        kAdditionalParallels = 1085, kExcludedParallels = 1091,
        kAdditionalMeridians = 1086, kExcludedMeridians = 1092,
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
