#pragma once
// The Databases dialog (template 133): the ordered list of map databases one map draws (or new
// maps get). Databases are added, several at once, from the installed or the user's databases
// folder or from anywhere, or from the recently used ones; relinked to a moved file, reordered,
// activated, deactivated, removed, filtered (plate carrée images), given a datum of their own
// (the Datum dialog) and a coverage (the Assign Coverage dialog). A read-only pane describes the
// selected databases. The dialog works on the caller's output list only, which it starts as a
// copy of the input; the list of recently used files (the preference "recentDatabases", at most
// 11 paths) is stored at once whenever a file is added or relinked, so it outlives Cancel. Core
// side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include "mapdata/record/DatabaseAttr.h"
#include "runtime/encoding/UTFString.h"

#include <memory>
#include <vector>

class Datum;

namespace WinForms {

class DatabasesDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 133;
    enum Control : int {
        kList = IDC_DATABASES_LIST, kDetails = IDC_DATABASES_DETAILS,
        kAddInstalled = IDC_DATABASES_ADD_INSTALLED, kAddUser = IDC_DATABASES_ADD_USER,
        kAddAny = IDC_DATABASES_ADD_ANY, kAddRecent = IDC_DATABASES_ADD_RECENT,
        kRelink = IDC_DATABASES_RELINK, kUp = IDC_DATABASES_UP, kDown = IDC_DATABASES_DOWN,
        kActivate = IDC_DATABASES_ACTIVATE, kDeactivate = IDC_DATABASES_DEACTIVATE, kRemove = IDC_DATABASES_REMOVE,
        kEnableFiltering = IDC_DATABASES_ENABLE_FILTERING, kDisableFiltering = IDC_DATABASES_DISABLE_FILTERING,
        kAssignDatum = IDC_DATABASES_ASSIGN_DATUM, kRemoveDatum = IDC_DATABASES_REMOVE_DATUM,
        kAssignCoverage = IDC_DATABASES_ASSIGN_COVERAGE, kRevertCoverage = IDC_DATABASES_REVERT_COVERAGE,
    };

    struct Input {
        std::vector<DatabaseAttr::Class> databases;
        // What databases without a datum of their own are drawn on (the map's datum).
        std::shared_ptr<const Datum> datum;
    };

    // True on OK, `output` then holding the edited list. `output` starts as a copy of the
    // input's list (unless it is that list) and may hold partial edits after Cancel.
    static bool Run(const Input& input, std::vector<DatabaseAttr::Class>& output);

    DatabasesDlgManager(const Input& input, std::vector<DatabaseAttr::Class>& output)
        : fInput(input), fOutput(output) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    void Refill(IControls& controls, const std::vector<int>& selection);
    void UpdateButtons(IControls& controls);
    void UpdateRecentButton(IControls& controls);
    bool InList(const UTF8String& path) const;
    bool AddPath(const UTF8String& path);
    void Remember(IControls& controls, const UTF8String& path);
    void AddFromFileDialog(IControls& controls, int button);
    void AddRecent(IControls& controls);
    void Relink(IControls& controls);
    void Move(IControls& controls, bool up);
    void AssignDatum(IControls& controls);
    void AssignCoverage(IControls& controls);
    // Applies `change` to every selected database and refills keeping the selection.
    template <class Change>
    void ForSelected(IControls& controls, Change change);

    const Input& fInput;
    std::vector<DatabaseAttr::Class>& fOutput;
    std::vector<UTF8String> fRecent;
};

}  // namespace WinForms
