/*
 * Edits a list of database records: adding, removing, relinking, reordering and changing their
 * active state, filtering, datum and coverage. Opening copies the input list into the output list,
 * which then serves as the working copy, and row n of the list box stands for record n in it. A
 * command changes the records and then calls Refill, which rebuilds the rows, sets the selection
 * and lets UpdateButtons derive the buttons and the details text from it. Recently used paths are
 * kept alongside and saved as soon as they change.
 */
#include "win/portable/dialogs/DatabasesDlgManager.h"

#include "win/portable/ShellPrompts.h"
#include "win/portable/dialogs/AssignCoverageDlgManager.h"
#include "win/portable/dialogs/DatumDlgManager.h"

#include "databases/Recognition.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/databaselists/DatabaseListTexts.h"

#include "earth/Datum.h"
#include "mapdata/reader/VectorDatabaseReader.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"

#include <algorithm>
#include <set>

namespace {

using DatabasesDlg = WinForms::DatabasesDlgManager;

// The recent list keeps at most this many paths.
constexpr std::size_t kDatabasesRecentLimit = 11;
// A list box's LBN_SELCANCEL.
constexpr int kDatabasesSelectionCancelled = 3;

// The part of a path after its last '/' or '\'.
std::string DatabasesFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool DatabasesAssignable(const DatabaseAttr::Class& database) {
    return database.fCoverageMode == DatabaseAttr::kAssignedCoverage;
}

}  // namespace

bool WinForms::DatabasesDlgManager::Run(const Input& input, std::vector<DatabaseAttr::Class>& output) {
    DatabasesDlgManager dialog(input, output);
    return WinForms::Run(dialog) == kOK;
}

void WinForms::DatabasesDlgManager::OnOpen(IControls& controls) {
    // Commands edit the output list directly, so on Cancel it holds the edits too and the caller
    // has to go by Run's result. The copy is skipped when the caller passed one list as both.
    if (&fOutput != &fInput.databases) fOutput = fInput.databases;
    fRecent = CoreUI::LoadRecentDatabases();
    Refill(controls, {});
    UpdateRecentButton(controls);
}

void WinForms::DatabasesDlgManager::Refill(IControls& controls, const std::vector<int>& selection) {
    controls.ClearItems(kList);
    for (const DatabaseAttr::Class& database : fOutput) controls.AddItem(kList, CoreUI::DatabaseRowText(database).s);
    controls.SetSelectedItems(kList, selection);
    UpdateButtons(controls);
}

void WinForms::DatabasesDlgManager::UpdateButtons(IControls& controls) {
    const std::vector<int> selected = controls.SelectedItems(kList);
    const int count = int(fOutput.size());
    bool inactive = false, active = false, unfiltered = false, filtered = false, datum = false, assignable = false,
         revertible = false, up = false, down = false;
    std::string details;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const DatabaseAttr::Class& database = fOutput[std::size_t(selected[i])];
        // These flags gather over the whole selection, so a mixed one can enable both Activate and
        // Deactivate; the filtering pair looks at raster images alone.
        inactive |= !database.fActive;
        active |= database.fActive;
        if (database.fKind == DatabaseAttr::kRasterImage) {
            unfiltered |= !database.fFiltering;
            filtered |= database.fFiltering;
        }
        datum |= bool(database.fDatum);
        if (DatabasesAssignable(database)) {
            assignable = true;
            revertible |= CompareIgnoringCase(database.fCoverage, Coverage::ForFilename(database.fLink.GetPath()).GetString()) != 0;
        }
        // Not packed against the top (bottom) of the list.
        up |= selected[i] > int(i);
        down |= selected[i] < count - 1 - int(selected.size() - 1 - i);
        if (!details.empty()) details += "\n";
        details += DatabaseAttr::InfoText(database).s;
    }
    const std::pair<int, bool> enabling[] = {
        {kActivate, inactive},           {kDeactivate, active},
        {kRemove, !selected.empty()},    {kRelink, selected.size() == 1},
        {kUp, up},                       {kDown, down},
        {kEnableFiltering, unfiltered},  {kDisableFiltering, filtered},
        {kAssignDatum, !selected.empty()}, {kRemoveDatum, datum},
        {kAssignCoverage, assignable},   {kRevertCoverage, revertible},
    };
    for (const auto& [id, enabled] : enabling) controls.SetEnabled(id, enabled);
    controls.SetRichText(kDetails, "", details, 0);
}

void WinForms::DatabasesDlgManager::UpdateRecentButton(IControls& controls) {
    controls.SetEnabled(kAddRecent, std::any_of(fRecent.begin(), fRecent.end(),
                                                [&](const UTF8String& path) { return !InList(path); }));
}

bool WinForms::DatabasesDlgManager::InList(const UTF8String& path) const {
    return std::any_of(fOutput.begin(), fOutput.end(), [&](const DatabaseAttr::Class& database) {
        UTF8String resolved;
        return database.fLink.Resolve(&resolved, File::Exist) && resolved.s == path.s;
    });
}

// A fresh record at the top of the list; false after the error box.
bool WinForms::DatabasesDlgManager::AddPath(const UTF8String& path) {
    DatabaseAttr::Class record;
    UTF8String message;
    if (!DatabaseAttr::Recognize(path, record, message)) {
        CoreUI::ShowErrorMessage(Formatting::Substitute(UTF8String("^1 could not be added.  ^2."), path, message));
        return false;
    }
    fOutput.insert(fOutput.begin(), std::move(record));
    return true;
}

void WinForms::DatabasesDlgManager::Remember(IControls& controls, const UTF8String& path) {
    const auto found = std::find_if(fRecent.begin(), fRecent.end(), [&](const UTF8String& p) { return p.s == path.s; });
    if (found != fRecent.end()) {
        // A path already remembered trades places with the first one: a, b, c becomes c, b, a when
        // c is used.
        std::iter_swap(fRecent.begin(), found);
    } else {
        // A full list of eleven is cut to ten, dropping the last, so that the insertion brings it
        // back to eleven.
        if (fRecent.size() >= kDatabasesRecentLimit) fRecent.resize(kDatabasesRecentLimit - 1);
        fRecent.insert(fRecent.begin(), path);
    }
    CoreUI::SaveRecentDatabases(fRecent);
    UpdateRecentButton(controls);
}

void WinForms::DatabasesDlgManager::AddFromFileDialog(IControls& controls, int button) {
    ShellPrompts::OpenRequest request;
    request.owner = controls.Handle(0);
    request.title = "Select database to add:";
    request.multiple = true;
    request.bufferUnits = 26000;
    if (button == kAddInstalled) request.folder = File::GetFolderPath(File::kSystemDatabasesFolder).s;
    if (button == kAddUser) request.folder = File::GetFolderPath(File::kUserDatabasesFolder).s;
    const std::vector<std::string> chosen = ShellPrompts::Current()->OpenFiles(request);
    if (chosen.empty()) return;
    int added = 0;
    // From the last to the first, each to the top: the files end in the dialog's order.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        // The duplicate check uses the main file's path, the same one that is added and
        // remembered, and not the name picked in the dialog.
        const UTF8String path = Shapefile::MainFileFor(UTF8String(*it));
        if (InList(path)) continue;
        // A failure ends the whole run but keeps what was added: with A, B, C chosen and B
        // refused, C stays in the list and A is not tried.
        if (!AddPath(path)) break;
        Remember(controls, path);
        ++added;
    }
    // Each addition went to the top, so the new records are rows 0 to added - 1; with none added
    // the selection is cleared.
    std::vector<int> selection;
    for (int k = 0; k < added; ++k) selection.push_back(k);
    Refill(controls, selection);
}

void WinForms::DatabasesDlgManager::AddRecent(IControls& controls) {
    ShellPrompts::MenuRequest request;
    request.owner = controls.Handle(kAddRecent);
    for (std::size_t k = 0; k < fRecent.size(); ++k)
        if (!InList(fRecent[k])) request.items.push_back({int(k + 1), DatabasesFileName(fRecent[k].s)});
    const int chosen = ShellPrompts::Current()->PopUpMenu(request);
    // Menu ids are the index in fRecent plus one, which keeps 0 free for no choice and stays right
    // although paths already in the list are left out of the menu.
    if (chosen < 1 || std::size_t(chosen) > fRecent.size()) return;
    // Taken as a copy because Remember reorders fRecent, after which a reference could name
    // another path.
    const UTF8String path = fRecent[std::size_t(chosen - 1)];
    if (!AddPath(path)) return;
    Remember(controls, path);
    Refill(controls, {0});
}

void WinForms::DatabasesDlgManager::Relink(IControls& controls) {
    const std::vector<int> selected = controls.SelectedItems(kList);
    if (selected.size() != 1) return;
    ShellPrompts::OpenRequest request;
    request.owner = controls.Handle(0);
    request.title = "Select database's new location";
    request.bufferUnits = 260;
    const std::vector<std::string> chosen = ShellPrompts::Current()->OpenFiles(request);
    if (chosen.empty()) return;
    const UTF8String path(chosen.front());
    UTF8String message;
    if (!fOutput[std::size_t(selected.front())].Relink(path, message)) {
        CoreUI::ShowErrorMessage(message);
        return;
    }
    Remember(controls, path);
    Refill(controls, selected);
}

void WinForms::DatabasesDlgManager::Move(IControls& controls, bool up) {
    std::vector<int> selected = controls.SelectedItems(kList);
    const int count = int(fOutput.size()), n = int(selected.size());
    // A selected block moves by one as a whole; what is packed against the end stays.
    if (up) {
        // Ascending order lets each row move into the place just freed. With A, B, C, D and rows 1
        // and 2 selected, B swaps with A and then C with A, giving B, C, A, D and the selection 0,
        // 1. A row stays when its index equals its rank in the selection, counted from 0, as
        // nothing unselected lies above it.
        for (int i = 0; i < n; ++i)
            if (selected[std::size_t(i)] > i) {
                std::swap(fOutput[std::size_t(selected[std::size_t(i)])], fOutput[std::size_t(selected[std::size_t(i)] - 1)]);
                --selected[std::size_t(i)];
            }
    } else {
        // Down works from the last selected row backwards; k counts the rows already handled, so
        // this one may go no lower than count - 1 - k, which leaves them their places at the end.
        for (int k = 0; k < n; ++k) {
            int& index = selected[std::size_t(n - 1 - k)];
            if (index < count - 1 - k) {
                std::swap(fOutput[std::size_t(index)], fOutput[std::size_t(index + 1)]);
                ++index;
            }
        }
    }
    Refill(controls, selected);
}

template <class Change>
void WinForms::DatabasesDlgManager::ForSelected(IControls& controls, Change change) {
    const std::vector<int> selected = controls.SelectedItems(kList);
    // The change must not add, remove or reorder records, since the same indices serve for the
    // next record and for the new selection.
    for (int index : selected) change(fOutput[std::size_t(index)]);
    Refill(controls, selected);
}

void WinForms::DatabasesDlgManager::AssignDatum(IControls& controls) {
    const std::vector<int> selected = controls.SelectedItems(kList);
    if (selected.empty()) return;
    DatumDlgManager::Selection input;
    input.datum = fInput.datum;
    // The chooser starts from the first selected record that has a datum of its own, and from the
    // input's datum when none has.
    for (int index : selected)
        if (fOutput[std::size_t(index)].fDatum) {
            input.datum = fOutput[std::size_t(index)].fDatum;
            break;
        }
    input.auxiliaryLatitude = DatumDlgManager::kAuxDisabled;
    // The latitude choice is never offered here: nothing asks the handler.
    input.handler = [](const Datum&) { return DatumDlgManager::kAuxDisabled; };
    DatumDlgManager::Selection result;
    if (!DatumDlgManager::Run(input, result) || !result.datum) return;
    // Each record gets its own clone, so no datum object is shared between records or with the
    // chooser's result.
    ForSelected(controls, [&](DatabaseAttr::Class& database) { database.fDatum = result.datum->Clone(); });
}

void WinForms::DatabasesDlgManager::AssignCoverage(IControls& controls) {
    std::set<std::string> coverages;
    // Coverages are gathered without duplicates: when the assignable records agree on one, the
    // chooser starts with it, otherwise with the word Coverage.
    for (int index : controls.SelectedItems(kList))
        if (DatabasesAssignable(fOutput[std::size_t(index)])) coverages.insert(fOutput[std::size_t(index)].fCoverage.s);
    Path coverage = Path::Intern(UTF8String(coverages.size() == 1 ? *coverages.begin() : std::string("Coverage")));
    if (!AssignCoverageDlgManager::Run(coverage)) return;
    ForSelected(controls, [&](DatabaseAttr::Class& database) {
        if (DatabasesAssignable(database)) database.fCoverage = coverage.GetString();
    });
}

void WinForms::DatabasesDlgManager::OnCommand(IControls& controls, int id, int notification) {
    if (id == kList) {
        if (notification == kSelectionChanged || notification == kDatabasesSelectionCancelled) UpdateButtons(controls);
        return;
    }
    if (notification != kClicked) return;
    switch (id) {
    case kOK: controls.End(kOK); return;
    case kCancel: controls.End(0); return;
    case kAddInstalled:
    case kAddUser:
    case kAddAny: AddFromFileDialog(controls, id); return;
    case kAddRecent: AddRecent(controls); return;
    case kRelink: Relink(controls); return;
    case kUp: Move(controls, true); return;
    case kDown: Move(controls, false); return;
    case kActivate: ForSelected(controls, [](DatabaseAttr::Class& d) { d.fActive = true; }); return;
    case kDeactivate: ForSelected(controls, [](DatabaseAttr::Class& d) { d.fActive = false; }); return;
    case kRemove: {
        const std::vector<int> selected = controls.SelectedItems(kList);
        // Erasing from the highest index down keeps the remaining ones valid: for rows 1 and 3,
        // taking 1 first would turn 3 into 2.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) fOutput.erase(fOutput.begin() + *it);
        Refill(controls, {});
        // A removed path may now be offered in the recent menu again.
        UpdateRecentButton(controls);
        return;
    }
    case kEnableFiltering:
    case kDisableFiltering:
        ForSelected(controls, [&](DatabaseAttr::Class& d) {
            if (d.fKind == DatabaseAttr::kRasterImage) d.fFiltering = id == kEnableFiltering;
        });
        return;
    case kAssignDatum: AssignDatum(controls); return;
    case kRemoveDatum: ForSelected(controls, [](DatabaseAttr::Class& d) { d.fDatum.reset(); }); return;
    case kAssignCoverage: AssignCoverage(controls); return;
    case kRevertCoverage:
        ForSelected(controls, [](DatabaseAttr::Class& d) {
            // The coverage is derived anew from the linked file's path; selected records of
            // another coverage mode are passed over.
            if (DatabasesAssignable(d)) d.fCoverage = Coverage::ForFilename(d.fLink.GetPath()).GetString();
        });
        return;
    default: return;
    }
}
