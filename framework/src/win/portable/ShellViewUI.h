#pragma once
// The document view's questions as the window shell answers them (views/document/ViewUI.h): the
// map-setting dialogs whose behaviour lives in the shell's forms (Nominal Scale, Map Size and
// Resolution, Stretch and Rotation, Undistorted Location, Graticule, Line Styles, Databases,
// Datum, Distortion Visualization, Project Point, Projection Center, Paste Attributes with the
// attribute clipboard, Boundaries),
// New Blended with the Blend dialog, the dialogs the view describes at run time (Placed Image
// Resolution, Document Layout, Size Document to Content, Gores, Generalization Level, AutoTest,
// Projection Parameters), the export command's dialogs, and the error box. Every other question keeps the interface's answer,
// Cancel, until its dialog exists. Core side only; UI thread only.

#include "views/document/ViewUI.h"

class ShellViewUI : public IViewUI {
public:
    void ShowError(const UTF8String& text, const UTF8String& title) override;

    bool RunPlacedImageResolution(double& resolution) override;
    bool RunDocumentLayout(Vector2& size, Vector2 pageSize) override;
    bool RunSizeToContent(double& margin) override;
    bool RunGores(ViewDialogs::Gores& gores) override;
    bool RunGeneralizationLevel(UTF8String& text, const ViewDialogs::Validator& validate) override;
    // The map gallery's layout: ten text fields and the quality list between the seventh and the
    // eighth; a field the gallery cannot read takes its default there.
    bool RunAutoTest(ViewDialogs::AutoTestFields& fields) override;

    bool RunNominalScale(ViewDialogs::NominalScale& record) override;
    bool RunMapSize(ViewDialogs::MapSize& record) override;
    bool RunStretchAndRotation(MapAttribute::AffineValue& coefficients) override;
    bool RunUndistortedLocation(MapAttribute::UndistortedLocationValue& location) override;
    bool RunGraticule(std::shared_ptr<const Graticule::Class>& graticule) override;
    bool HasParameters(const std::shared_ptr<const ProjectionParameterArray>& parameters) override;
    bool RunParameters(std::shared_ptr<const ProjectionParameterArray>& parameters) override;
    bool RunDistortion(ViewDialogs::Distortion& record) override;
    bool RunChangeProjection(ChangeProjectionDialogOutput& output) override;
    bool RunLineStyles(std::shared_ptr<const LineStyles>& styles, const std::set<Path>& names) override;
    bool RunDatabases(std::vector<DatabaseAttr::Class>& databases, std::shared_ptr<const Datum> datum) override;
    bool RunDatum(std::shared_ptr<const Datum>& datum, ProjectionSpec::AuxiliaryLatitude& latitude,
                  const std::function<std::int32_t(const Datum&)>& askIfHandlesDatum) override;
    // Projects through the map's full projection as it was built when the command ran, each
    // longitude taken within one turn of Greenwich.
    void RunProjectPoint(const std::shared_ptr<ModelObject>& map) override;
    // The Projection Center dialog over the map's boundary (11), centre (8) and policy (15).
    bool RunProjectionCenter(ViewDialogs::ProjectionCenterRecord& record) override;

    void CopyAttributes(const MapAttribute::Values& values) override;
    bool HasCopiedAttributes() override;
    bool RunPasteAttributes(MapAttribute::Values& values) override;

    // Boundaries and cropping of the map, with the diagram sampled from its own projections.
    bool RunBoundaries(const std::shared_ptr<ModelObject>& map, MapAttribute::Values& values) override;

    bool RunBlend(const std::shared_ptr<ModelObject>& left, const std::shared_ptr<ModelObject>& right,
                  double& fraction) override;
    // The blend of the two maps' settings at P placed as a new map of their document, one step.
    void PlaceBlendedMap(const std::shared_ptr<ModelObject>& left, const std::shared_ptr<ModelObject>& right,
                         double fraction) override;
    // File > Export Document... (the whole page) and Export Selected Items...: the export command
    // with its Save dialog through the shell's prompts (ShellExport.h).
    void ExportDocument(const std::shared_ptr<Model>& model, const std::vector<std::shared_ptr<ModelObject>>& items) override;
    // The Export Animation Frames dialog on the two maps (the left one first), then on OK the
    // export under the animation progress dialog.
    void ExportAnimationFrames(const std::shared_ptr<ModelObject>& left, const std::shared_ptr<ModelObject>& right) override;
};
