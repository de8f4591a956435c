#pragma once
// The Preferences dialog (template 110): the program-wide preferences on three tabs, General
// (pane 113: undo steps, how documents are saved, the unit of measure), Display (pane 112: how
// often drawing shows, the screen resolution by the system's value or a custom one, typed or
// measured on a bar) and Advanced (pane 114: the tile cache size, the temporary folder, OpenGL
// and high DPI). The panes edit one record of values; OK checks it and only then writes it to the
// preference store, telling the rulers and the views what changed; the store's file is written
// as the dialog closes, whichever way, when the store was modified. Core side only.
//
// Where the dialog goes beyond the letter of its description: the measuring bar is a picture
// (a black bar three pixels high across the placeholder's width) in the placeholder's place, and
// the folder is chosen through the prompts' folder browser; an undo-steps or tile-cache text that
// is no whole number counts as 0, which OK refuses with the field's range message, where the
// record would otherwise keep the value shown before and OK take it silently.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>

namespace WinForms {

class PreferencesDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 110;
    static constexpr int kGeneralPane = 113, kDisplayPane = 112, kAdvancedPane = 114;
    enum Control : int {
        kTabs = IDC_PREFERENCES_TABS,
        // General
        kUndoSteps = IDC_PREFERENCES_UNDO_STEPS, kEmbedImages = IDC_PREFERENCES_EMBED_IMAGES,
        kRecalculateImages = IDC_PREFERENCES_RECALCULATE_IMAGES, kFastCompression = IDC_PREFERENCES_FAST_COMPRESSION,
        kBestCompression = IDC_PREFERENCES_BEST_COMPRESSION, kUnitOfMeasure = IDC_PREFERENCES_UNIT_OF_MEASURE,
        // Display
        kShowFrequently = IDC_PREFERENCES_SHOW_FREQUENTLY, kUpdateLessOften = IDC_PREFERENCES_UPDATE_LESS_OFTEN,
        kSystemResolution = IDC_PREFERENCES_SYSTEM_RESOLUTION, kCustomResolution = IDC_PREFERENCES_CUSTOM_RESOLUTION,
        kBar = IDC_PREFERENCES_BAR, kBarLength = IDC_PREFERENCES_BAR_LENGTH,
        kBarLengthUnit = IDC_PREFERENCES_BAR_LENGTH_UNIT, kResolution = IDC_PREFERENCES_RESOLUTION,
        kResolutionUnit = IDC_PREFERENCES_RESOLUTION_UNIT,
        // Advanced
        kTileCache = IDC_PREFERENCES_TILE_CACHE, kSystemTempFolder = IDC_PREFERENCES_SYSTEM_TEMP_FOLDER,
        kCustomTempFolder = IDC_PREFERENCES_CUSTOM_TEMP_FOLDER, kTempFolderPath = IDC_PREFERENCES_TEMP_FOLDER_PATH,
        kChooseTempFolder = IDC_PREFERENCES_CHOOSE_TEMP_FOLDER, kOpenGL = IDC_PREFERENCES_OPEN_GL,
        kHighDPI = IDC_PREFERENCES_HIGH_DPI,
    };

    // The preferences the dialog edits, each read with its default when absent or of another type.
    struct Values {
        std::uint32_t undoSteps = 20;          // "undoHistorySteps"
        bool embedImages = true;               // "saveEmbedsImages"
        bool fastCompression = true;           // "saveCompressedFast"
        std::int32_t unitOfMeasure = 0;        // "defaultUnitOfMeasure": mm, cm, inches, points
        bool showFrequently = true;            // "showDrawingFrequently"
        bool useCustomResolution = true;       // "useCustomResolution"
        double customResolution = 1;           // "customResolution", pixels per point
        std::uint32_t tileCacheMegabytes = 200;  // "tileCacheMegabytes"
        bool useCustomTempFolder = false;      // "useCustomTempFolder"
        UTF8String customTempFolder;           // "customTempFolderPath"
        bool openGL = true;                    // "openGLHardwareAcceleration"
        bool highDPI = false;                  // "experimentalHighDPI"

        static Values Load();
        // Writes all twelve, in the order above.
        void Store() const;
    };

    // Runs the dialog; true on OK. The store's file is saved afterwards either way when modified.
    static bool Run();

    int Template() const override { return kTemplate; }
    const Values& Edited() const { return fValues; }

    // The first failure of OK's three checks, empty when the values pass.
    static UTF8String Check(const Values& values);

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;
    void ShowTab(IControls& controls, int tab);
    // Takes what the shown pane's fields hold but the record does not have yet.
    void StoreShownPane(IControls& controls);
    void OpenGeneral(IControls& controls);
    void OpenDisplay(IControls& controls);
    void OpenAdvanced(IControls& controls);
    void ShowResolutionChoice(IControls& controls);
    // Writes the bar length and the resolution fields, but for `except` (0: both).
    void WriteDisplayFields(IControls& controls, int except);
    void ShowTempFolder(IControls& controls);
    bool ChooseTempFolder(IControls& controls);
    void Accept(IControls& controls);

    Values fValues = Values::Load();
    int fShownTab = -1;
    int fBarPixels = 0;
    double fBarPoints = 0;
};

}  // namespace WinForms
