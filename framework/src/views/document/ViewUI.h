#pragma once
// What the document view asks of the user and of the window shell: its dialogs (each returns
// true for OK, false for Cancel, and leaves its record alone on Cancel), the error box, the
// screen resolution, and the export, blend and attribute-clipboard services that live above the
// views. The window shell implements it; tests script it. Every default is what a user who
// cancels gets, so a shell implements only what it offers.

#include "map/settings/MapAttributes.h"

#include "mapdata/styles/Path.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class ModelObject;
class Model;

namespace ViewDialogs {

// A dialog field checked before OK closes the dialog: the message to show, or empty to accept.
using Validator = std::function<UTF8String(const UTF8String& text)>;

struct NominalScale {
    double scale = 0, semimajorAxis = 0, resolution = 0;
    Vector2 sizeInPixels;  // the map's image at that scale and resolution
};
struct MapSize {
    Vector2 sizeInPoints;
    double resolution = 0;
};
struct ProjectionCenterRecord {
    MapAttribute::Values in;     // 11 boundary, 8 centre, 15 policy
    MapAttribute::Values out;    // 8 centre, 15 policy
};
// The Gores dialog: the count text, and for rosettes the formulation pop-up (0 southern's,
// 1 northern's for symmetry).
struct Gores {
    UTF8String countText;
    bool rosette = false;
    std::int32_t formulation = 0;
};
// The AutoTest dialog's fields as texts, and the quality pop-up.
struct AutoTestFields {
    std::vector<UTF8String> texts;  // ten fields in the dialog's order
    std::int32_t quality = 0;
};
struct Distortion {
    std::int32_t mode = 0;
    std::shared_ptr<const DistortionSpec> spec;
};

}  // namespace ViewDialogs

class IViewUI {
public:
    virtual ~IViewUI() = default;

    // ---- messages ----
    virtual void ShowError(const UTF8String& /*text*/, const UTF8String& /*title*/) {}

    // ---- run-time dialogs ----
    virtual bool RunPlacedImageResolution(double& /*resolution*/) { return false; }
    // `pageSize` is the printer's paper size in points (1e99 each without a printer): the unit
    // "pages" offered beside the distance units.
    virtual bool RunDocumentLayout(Vector2& /*size*/, Vector2 /*pageSize*/) { return false; }
    virtual bool RunSizeToContent(double& /*margin*/) { return false; }
    virtual bool RunGores(ViewDialogs::Gores& /*gores*/) { return false; }
    // "Generalization Level": the text field; OK only when `validate` accepts it.
    virtual bool RunGeneralizationLevel(UTF8String& /*text*/, const ViewDialogs::Validator& /*validate*/) { return false; }
    virtual bool RunAutoTest(ViewDialogs::AutoTestFields& /*fields*/) { return false; }

    // ---- map-setting dialogs ----
    virtual bool RunNominalScale(ViewDialogs::NominalScale& /*record*/) { return false; }
    virtual bool RunMapSize(ViewDialogs::MapSize& /*record*/) { return false; }
    virtual bool RunStretchAndRotation(MapAttribute::AffineValue& /*coefficients*/) { return false; }
    virtual bool RunUndistortedLocation(MapAttribute::UndistortedLocationValue& /*location*/) { return false; }
    virtual bool RunProjectionCenter(ViewDialogs::ProjectionCenterRecord& /*record*/) { return false; }
    // The Boundaries dialog reads and returns 11, 15 and 22 of the map item it is given.
    virtual bool RunBoundaries(const std::shared_ptr<ModelObject>& /*map*/, MapAttribute::Values& /*values*/) {
        return false;
    }
    virtual bool RunGraticule(std::shared_ptr<const Graticule::Class>& /*graticule*/) { return false; }
    // `names`: the style names to offer, built-in styles and the coverages of the map's databases.
    virtual bool RunLineStyles(std::shared_ptr<const LineStyles>& /*styles*/, const std::set<Path>& /*names*/) {
        return false;
    }
    virtual bool RunDatabases(std::vector<DatabaseAttr::Class>& /*databases*/, std::shared_ptr<const Datum> /*datum*/) {
        return false;
    }
    // `askIfHandlesDatum` answers which auxiliary latitude the map's projection calls for with a
    // proposed datum.
    virtual bool RunDatum(std::shared_ptr<const Datum>& /*datum*/, ProjectionSpec::AuxiliaryLatitude& /*latitude*/,
                          const std::function<std::int32_t(const Datum&)>& /*askIfHandlesDatum*/) {
        return false;
    }
    // On a copy of the map's parameters; `HasParameters` tells whether there is anything to edit.
    virtual bool HasParameters(const std::shared_ptr<const ProjectionParameterArray>& /*parameters*/) { return false; }
    virtual bool RunParameters(std::shared_ptr<const ProjectionParameterArray>& /*parameters*/) { return false; }
    virtual bool RunChangeProjection(ChangeProjectionDialogOutput& /*output*/) { return false; }
    virtual bool RunDistortion(ViewDialogs::Distortion& /*record*/) { return false; }
    virtual void RunProjectPoint(const std::shared_ptr<ModelObject>& /*map*/) {}

    // ---- the attribute clipboard ----
    virtual void CopyAttributes(const MapAttribute::Values& /*values*/) {}
    virtual bool HasCopiedAttributes() { return false; }
    // Runs the Paste Attributes dialog; on OK the chosen groups' values to apply.
    virtual bool RunPasteAttributes(MapAttribute::Values& /*values*/) { return false; }

    // ---- services above the views ----
    // Exports the whole page (empty list) or the items.
    virtual void ExportDocument(const std::shared_ptr<Model>& /*model*/,
                                const std::vector<std::shared_ptr<ModelObject>>& /*items*/) {}
    // The maps ordered left to right.
    virtual void ExportAnimationFrames(const std::shared_ptr<ModelObject>& /*left*/,
                                       const std::shared_ptr<ModelObject>& /*right*/) {}
    // Runs the Blend dialog on the two maps, ordered left to right (fraction 0.5 offered); true with
    // the fraction P on OK.
    virtual bool RunBlend(const std::shared_ptr<ModelObject>& /*left*/, const std::shared_ptr<ModelObject>& /*right*/,
                          double& /*fraction*/) {
        return false;
    }
    // Places the blend of the two maps at fraction P as a new map.
    virtual void PlaceBlendedMap(const std::shared_ptr<ModelObject>& /*left*/,
                                 const std::shared_ptr<ModelObject>& /*right*/, double /*fraction*/) {}
};
