/*
 * Keeps a working copy of the preferences, which the panes fill their controls from each time a
 * tab is shown. Clicks and the two linked measuring fields update the copy at once, while the undo
 * steps, the unit and the tile cache size are collected only when their pane is left or OK is
 * pressed. Accept therefore collects the shown pane first, then checks, compares with the stored
 * values, stores and notifies, in that order.
 */
#include "win/portable/dialogs/PreferencesDlgManager.h"

#include "win/portable/ShellPrompts.h"
#include "win/portable/dialogs/FormControls.h"

#include "document/file/LumDocumentUtils.h"
#include "document/undo/ModelTransactionManager.h"
#include "document/units/Units.h"
#include "tiles/cache/TileCache.h"
#include "tiles/mipmap/MakeChangesVisible.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include "runtime/appinfo/AppInfo.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/notifications/Notifications.h"
#include "runtime/persist/PersistStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <algorithm>
#include <string>

namespace {

using Dlg = WinForms::PreferencesDlgManager;

constexpr double kMinResolution = 10.0 / 72, kMaxResolution = 1200.0 / 72;  // pixels per point

// The position in this list is the value stored as the unit of measure, 2 for inches; another
// order would change the meaning of preferences already saved.
const char* const kUnitNames[] = {"millimeters", "centimeters", "inches", "points (72/inch)"};

// The tab's pane, in tab order.
constexpr int kPanes[] = {Dlg::kGeneralPane, Dlg::kDisplayPane, Dlg::kAdvancedPane};

}  // namespace

// The last two values are read by key here, so their keys must stay the same as those in Store.
Dlg::Values Dlg::Values::Load() {
    Values v;
    v.undoSteps = ModelTransactionManager::GetUndoHistorySteps();
    v.embedImages = LumDocumentUtils::SaveEmbedsImages();
    v.fastCompression = LumDocumentUtils::SaveCompressedFast();
    v.unitOfMeasure = std::int32_t(CoreUI::DefaultUnitOfMeasure());
    v.showFrequently = TiledMipMappedImageUtils::ShowDrawingFrequently();
    v.useCustomResolution = AppInfo::UseCustomResolution();
    v.customResolution = AppInfo::CustomResolution();
    v.tileCacheMegabytes = std::uint32_t(TileCache::ConfiguredMegabytes());
    v.useCustomTempFolder = File::UseCustomTempFolder();
    v.customTempFolder = File::CustomTempFolderPath();
    v.openGL = PreferenceStore::GetBool(UTF8String("openGLHardwareAcceleration"), true);
    v.highDPI = PreferenceStore::GetBool(UTF8String("experimentalHighDPI"), false);
    return v;
}

void Dlg::Values::Store() const {
    PreferenceStore::SetInt32(UTF8String("undoHistorySteps"), std::int32_t(undoSteps));
    PreferenceStore::SetBool(UTF8String("saveEmbedsImages"), embedImages);
    PreferenceStore::SetBool(UTF8String("saveCompressedFast"), fastCompression);
    PreferenceStore::SetInt32(UTF8String("defaultUnitOfMeasure"), unitOfMeasure);
    PreferenceStore::SetBool(UTF8String("showDrawingFrequently"), showFrequently);
    PreferenceStore::SetBool(UTF8String("useCustomResolution"), useCustomResolution);
    PreferenceStore::SetDouble(UTF8String("customResolution"), customResolution);
    PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), std::int32_t(tileCacheMegabytes));
    File::SetUseCustomTempFolder(useCustomTempFolder);
    PreferenceStore::SetRecord(UTF8String("customTempFolderPath"), PersistTag::kUTF8String,
                               [&](PersistOStream& s) { s.WriteUTF8String(customTempFolder); });
    PreferenceStore::SetBool(UTF8String("openGLHardwareAcceleration"), openGL);
    PreferenceStore::SetBool(UTF8String("experimentalHighDPI"), highDPI);
}

bool Dlg::Run() {
    // The working copy is loaded as this object is built, so each run starts from the current
    // preferences.
    PreferencesDlgManager dialog;
    const bool confirmed = WinForms::Run(dialog) == kOK;
    PreferenceStore::SaveIfChanged();
    return confirmed;
}

UTF8String Dlg::Check(const Values& v) {
    if (v.undoSteps < 1) return UTF8String("Undo steps must be greater than or equal to 1.");
    // The negated range test refuses NaN as well. The limits hold whether or not the custom
    // resolution is in use: 96 / 72 = 1.33 passes, 0.1 (7.2 pixels per inch) does not.
    if (!(v.customResolution >= kMinResolution && v.customResolution <= kMaxResolution))
        return Formatting::Substitute(UTF8String("Custom display resolution must be between ^1 and ^2"),
                                      Formatting::Resolution(kMinResolution), Formatting::Resolution(kMaxResolution));
    if (v.tileCacheMegabytes < TileCache::kMinMegabytes || v.tileCacheMegabytes > TileCache::kMaxMegabytes)
        return Formatting::Substitute(UTF8String("Tile cache size must be between ^1 and ^2 megabytes."),
                                      UTF8String(std::to_string(TileCache::kMinMegabytes)),
                                      UTF8String(std::to_string(TileCache::kMaxMegabytes)));
    return UTF8String();
}

void Dlg::OnOpen(IControls& controls) {
    // The order of the tabs gives the numbers 0, 1 and 2 that ShowTab, StoreShownPane and kPanes
    // go by.
    for (const char* tab : {"General", "Display", "Advanced"}) controls.AddTab(kTabs, tab);
    // A tab control selects its first tab as it gets it.
    ShowTab(controls, std::max(controls.SelectedTab(kTabs), 0));
}

void Dlg::ShowTab(IControls& controls, int tab) {
    // Showing the same tab again must do nothing: OpenGeneral, for one, adds the unit names to its
    // list and would double them.
    if (tab == fShownTab) return;
    // Has to come before fShownTab changes and the pane is replaced, because the old number
    // decides which fields are read, and they must still be there.
    StoreShownPane(controls);
    fShownTab = tab;
    // No selected tab (-1) or an unknown one shows none of the three panes; StoreShownPane then
    // finds nothing to take from it.
    if (tab < 0 || tab > 2) {
        controls.ShowPane(kTabs, 0);
        return;
    }
    controls.ShowPane(kTabs, kPanes[tab]);
    if (tab == 0) OpenGeneral(controls);
    if (tab == 1) OpenDisplay(controls);
    if (tab == 2) OpenAdvanced(controls);
}

void Dlg::StoreShownPane(IControls& controls) {
    // A text that is no whole number counts as 0, which OK's range checks refuse: the user's
    // typing is never dropped for the value the field showed before.
    const auto whole = [&](int id) {
        FormField field(controls, id);
        unsigned value = 0;
        return CoreUI::GetControlUnsigned(field, value) ? std::uint32_t(value) : std::uint32_t(0);
    };
    // The Display tab has no branch, since OnCommand has already put its values into the record. A
    // unit list without a selection leaves the unit as it was.
    if (fShownTab == 0) {
        fValues.undoSteps = whole(kUndoSteps);
        if (const int unit = controls.Selection(kUnitOfMeasure); unit >= 0) fValues.unitOfMeasure = unit;
    } else if (fShownTab == 2) {
        fValues.tileCacheMegabytes = whole(kTileCache);
    }
}

void Dlg::OpenGeneral(IControls& controls) {
    FormField undo(controls, kUndoSteps);
    // Should writing the field report a text change, OnCommand passes it over: it acts on the text
    // of the bar length and the resolution only.
    CoreUI::SetControlUnsigned(undo, fValues.undoSteps);
    for (const char* name : kUnitNames) controls.AddItem(kUnitOfMeasure, name);
    controls.SetSelection(kUnitOfMeasure, fValues.unitOfMeasure);
    CheckRadio(controls, {kEmbedImages, kRecalculateImages}, fValues.embedImages ? kEmbedImages : kRecalculateImages);
    CheckRadio(controls, {kFastCompression, kBestCompression}, fValues.fastCompression ? kFastCompression : kBestCompression);
}

void Dlg::OpenDisplay(IControls& controls) {
    CheckRadio(controls, {kShowFrequently, kUpdateLessOften}, fValues.showFrequently ? kShowFrequently : kUpdateLessOften);
    ShowResolutionChoice(controls);
    // The button's own text serves as the pattern the system's resolution is put into, so this
    // suits a newly shown pane, whose text has not been filled in yet.
    controls.SetText(kSystemResolution,
                     Formatting::Substitute(UTF8String(controls.Text(kSystemResolution)),
                                            Formatting::Resolution(CoreUI::ScreenPixelsPerPoint()))
                         .s);
    // The bar the user measures: black, three pixels high, across the placeholder's width.
    const Rect place = controls.Bounds(kBar);
    // The pixel length is the fixed side of the measurement, resolution = pixels / measured
    // points. A bar of 288 pixels that the user measures as 3 inches, 216 points, gives 1.33
    // pixels per point, or 96 per inch.
    fBarPixels = place.right - place.left;
    const int height = place.bottom - place.top;
    controls.ReplacePlaceholder(kBar, CustomWindow::kPicture);
    if (fBarPixels > 0 && height > 0) {
        WinForms::Picture bar;
        bar.width = fBarPixels;
        bar.height = 3;
        // Puts the three rows about the middle: a placeholder 20 pixels high gets them at 9, 10
        // and 11.
        bar.y = height / 2 - 1;
        bar.pixels.assign(std::size_t(fBarPixels) * 3, 0xFF000000u);
        controls.SetPicture(kBar, bar);
    }
    // The length the bar would measure if the current custom resolution were right; 0 stands for
    // unknown and leaves the field empty.
    fBarPoints = fValues.customResolution > 0 ? fBarPixels / fValues.customResolution : 0;
    FormPopUp lengthUnit(controls, kBarLengthUnit), resolutionUnit(controls, kResolutionUnit);
    // The unit lists are filled before the fields are written, as the writing below takes its
    // units from them.
    CoreUI::FillLengthUnitPopUp(lengthUnit, nullptr);
    CoreUI::FillResolutionUnitPopUp(resolutionUnit);
    WriteDisplayFields(controls, 0);
}

void Dlg::ShowResolutionChoice(IControls& controls) {
    CheckRadio(controls, {kSystemResolution, kCustomResolution},
               fValues.useCustomResolution ? kCustomResolution : kSystemResolution);
    // Disabled fields keep their contents and the record its custom value, so switching to the
    // system's resolution and back loses nothing.
    for (const int id : {kBarLength, kBarLengthUnit, kResolution, kResolutionUnit})
        controls.SetEnabled(id, fValues.useCustomResolution);
}

// Both fields show the same measurement, so a change in one rewrites the other. The field being
// typed in is passed as `except`, or its text would be reformatted under the user's hands.
void Dlg::WriteDisplayFields(IControls& controls, int except) {
    FormPopUp lengthUnit(controls, kBarLengthUnit), resolutionUnit(controls, kResolutionUnit);
    if (except != kBarLength) {
        FormField length(controls, kBarLength);
        if (fBarPoints > 0) CoreUI::SetControlLength(length, lengthUnit, fBarPoints, nullptr);
        else CoreUI::ClearControlText(length);
    }
    if (except != kResolution) {
        FormField resolution(controls, kResolution);
        if (fValues.customResolution > 0) CoreUI::SetControlResolution(resolution, resolutionUnit, fValues.customResolution);
        else CoreUI::ClearControlText(resolution);
    }
}

void Dlg::OpenAdvanced(IControls& controls) {
    FormField cache(controls, kTileCache);
    CoreUI::SetControlUnsigned(cache, fValues.tileCacheMegabytes);
    CheckRadio(controls, {kSystemTempFolder, kCustomTempFolder},
               fValues.useCustomTempFolder ? kCustomTempFolder : kSystemTempFolder);
    controls.SetChecked(kOpenGL, fValues.openGL);
    controls.SetChecked(kHighDPI, fValues.highDPI);
    ShowTempFolder(controls);
}

void Dlg::ShowTempFolder(IControls& controls) {
    controls.SetEnabled(kTempFolderPath, fValues.useCustomTempFolder);
    controls.SetEnabled(kChooseTempFolder, fValues.useCustomTempFolder);
    // The path is shown even while the system's folder is in use, so that a folder chosen earlier
    // stays visible.
    controls.SetPathText(kTempFolderPath, fValues.customTempFolder.s);
}

// Changes only the record; the caller shows the new path through ShowTempFolder. A dismissed
// prompt or an empty path returns false and keeps the former folder.
bool Dlg::ChooseTempFolder(IControls& controls) {
    ShellPrompts::FolderRequest request;
    request.owner = controls.Handle(0);
    request.title = "Select a folder that Lumora may use for temporary files:";
    request.folder = fValues.customTempFolder.s;
    const auto prompts = ShellPrompts::Current();
    const auto chosen = prompts->BrowseForFolder(request);
    if (!chosen || chosen->empty()) return false;
    fValues.customTempFolder = UTF8String(*chosen);
    return true;
}

void Dlg::OnCommand(IControls& controls, int id, int notification) {
    if (id == kTabs && notification == kTabChanged) {
        ShowTab(controls, controls.SelectedTab(kTabs));
        return;
    }
    if (notification == kTextChanged) {
        FormPopUp lengthUnit(controls, kBarLengthUnit), resolutionUnit(controls, kResolutionUnit);
        if (id == kBarLength) {
            FormField length(controls, kBarLength);
            double points = 0;
            // Requiring a positive length also keeps the division below from dividing by zero; the
            // resolution branch does the same for its own.
            if (CoreUI::GetControlLength(length, lengthUnit, points, nullptr) && points > 0) {
                fBarPoints = points;
                fValues.customResolution = fBarPixels / points;
                WriteDisplayFields(controls, kBarLength);
            } else {
                // The other field is emptied so that it does not show a figure that no longer
                // belongs to the text beside it.
                controls.SetText(kResolution, "");
            }
        } else if (id == kResolution) {
            FormField resolution(controls, kResolution);
            double pixelsPerPoint = 0;
            if (CoreUI::GetControlResolution(resolution, resolutionUnit, pixelsPerPoint) && pixelsPerPoint > 0) {
                fValues.customResolution = pixelsPerPoint;
                fBarPoints = fBarPixels / pixelsPerPoint;
                WriteDisplayFields(controls, kResolution);
            } else {
                controls.SetText(kBarLength, "");
            }
        }
        return;
    }
    if (notification == kSelectionChanged) {
        // The field excepted is the one whose unit did not change: a new length unit rewrites the
        // bar length from fBarPoints, and the measurement itself stays the same.
        if (id == kBarLengthUnit) WriteDisplayFields(controls, kResolution);
        if (id == kResolutionUnit) WriteDisplayFields(controls, kBarLength);
        return;
    }
    if (notification != kClicked) return;
    switch (id) {
    case kEmbedImages:
    case kRecalculateImages:
        fValues.embedImages = id == kEmbedImages;
        CheckRadio(controls, {kEmbedImages, kRecalculateImages}, id);
        break;
    case kFastCompression:
    case kBestCompression:
        fValues.fastCompression = id == kFastCompression;
        CheckRadio(controls, {kFastCompression, kBestCompression}, id);
        break;
    case kShowFrequently:
    case kUpdateLessOften:
        fValues.showFrequently = id == kShowFrequently;
        CheckRadio(controls, {kShowFrequently, kUpdateLessOften}, id);
        break;
    case kSystemResolution:
    case kCustomResolution:
        fValues.useCustomResolution = id == kCustomResolution;
        ShowResolutionChoice(controls);
        break;
    case kSystemTempFolder:
        fValues.useCustomTempFolder = false;
        ShowTempFolder(controls);
        break;
    case kCustomTempFolder:
        fValues.useCustomTempFolder = true;
        // A custom folder needs a path, so the prompt comes up at once when there is none yet.
        // Dismissing it puts both the record and the buttons back to the system's folder.
        if (fValues.customTempFolder.s.empty() && !ChooseTempFolder(controls)) {
            fValues.useCustomTempFolder = false;
            CheckRadio(controls, {kSystemTempFolder, kCustomTempFolder}, kSystemTempFolder);
        }
        ShowTempFolder(controls);
        break;
    case kChooseTempFolder:
        if (ChooseTempFolder(controls)) ShowTempFolder(controls);
        break;
    // A check box has no partner that tells its state by id, so the state is read from the
    // control.
    case kOpenGL: fValues.openGL = controls.IsChecked(kOpenGL); break;
    case kHighDPI: fValues.highDPI = controls.IsChecked(kHighDPI); break;
    case kOK: Accept(controls); break;
    case kCancel: controls.End(0); break;
    default: break;
    }
}

// Nothing is stored unless all checks pass; after a failure the dialog stays open with the user's
// values in place.
void Dlg::Accept(IControls& controls) {
    StoreShownPane(controls);
    if (const UTF8String failure = Check(fValues); !failure.s.empty()) {
        CoreUI::ShowErrorMessage(failure);
        return;
    }
    // Must be loaded before Store, or the comparisons below would find no difference.
    const Values stored = Values::Load();
    fValues.Store();
    // A changed custom value counts only while it is in use: with the system's resolution before
    // and after, going from 1 to 2 sends nothing.
    const bool resolutionChanged =
        stored.useCustomResolution != fValues.useCustomResolution ||
        (fValues.useCustomResolution && !(stored.customResolution == fValues.customResolution));
    // Sent after Store, so that a receiver that reads the preferences finds the new values.
    if (stored.unitOfMeasure != fValues.unitOfMeasure) Notifications::Instance().Send(Notifications::kRedrawAllRulers);
    if (resolutionChanged) Notifications::Instance().Send(Notifications::kScreenResolutionChanged);
    controls.End(kOK);
}
