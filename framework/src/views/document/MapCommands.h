#pragma once
// The document view's commands on the settings of the selected maps: each reads the current
// values from the first (or only) map, lets the user edit them through the view's UI, and writes
// the result back as one attribute set: one transaction for one map, one for all maps together.
// A command that does not fit the selection does nothing; a cancelled dialog changes nothing.
// Made over the selection when a command runs; UI thread only.

#include "views/document/MapSelection.h"
#include "views/document/ViewController.h"
#include "views/document/ViewUI.h"

#include "runtime/encoding/UTFString.h"

class MapCommands {
public:
    // Neither the controller nor the UI is owned; both outlive the commands.
    MapCommands(MapSelection selection, IViewController& controller, IViewUI& ui)
        : fSelection(std::move(selection)), fController(controller), fUI(ui) {}

    void ResetProjection();
    // The commands of one map: only when it is all that is selected.
    void SetNominalScale();
    void SetMapSizeAndResolution();
    void SetStretchAndRotation();
    void SetUndistortedLocation();
    void SetProjectionCenter();
    void EditBoundaries();
    void EditParameters();
    void VisualizeDistortion();
    void CopyAttributes();
    void ProjectPoint();
    // Whether the one map has parameters the dialog shows.
    bool CanEditParameters() const;
    // The commands of every selected map, read from the first.
    void EditGraticule();
    void EditLineStyles();
    void EditDatabases();
    void EditDatum();
    void SetGeneralizationLevel();
    void ChangeProjection();
    void PasteAttributes();

    // The Generalization Level dialog's check: empty to accept, else the message.
    static UTF8String ValidateGeneralizationLevel(const UTF8String& text);

private:
    MapSelection fSelection;
    IViewController& fController;
    IViewUI& fUI;
};
