/*
 * Gathers style paths into a set, shows them as a tree and hands the picked one back through the
 * caller's reference. Opening the dialog creates the tree, which from then on is offered each
 * command first; only what it leaves unhandled reaches OK and Cancel.
 */
#include "win/portable/dialogs/AssignCoverageDlgManager.h"

#include "mapdata/styles/BuiltInPaths.h"
#include "mapdata/styles/CoverageMapper.h"

bool WinForms::AssignCoverageDlgManager::Run(Path& path) {
    AssignCoverageDlgManager dialog(path);
    return WinForms::Run(dialog) == kOK;
}

WinForms::PathSet WinForms::AssignCoverageDlgManager::OfferedPaths(const Path& path) {
    PathSet offered;
    for (const CoverageMapper* mapper : {&GetSystemCoverageMapper(), &GetUserCoverageMapper()})
        offered.insert(mapper->GetPaths().begin(), mapper->GetPaths().end());
    offered.insert(path);
    offered.insert(StylePath::kMap);
    offered.insert(StylePath::kGraticule);
    return offered;
}

void WinForms::AssignCoverageDlgManager::OnOpen(IControls& controls) {
    fTree = std::make_unique<StyleTreeView>(controls, kTree, OfferedPaths(fPath), PathSet{StylePath::kCoverage}, fPath);
}

void WinForms::AssignCoverageDlgManager::OnCommand(IControls& controls, int id, int notification) {
    bool changed = false;
    // `changed` goes unused, since the selection is read just once, on OK.
    if (fTree && fTree->OnNotify(controls, id, notification, changed)) return;
    if (id == kOK) {
        // Before the tree exists, OK hands back the caller's path as it came.
        if (fTree) fPath = fTree->CurrentPath();
        controls.End(kOK);
    } else if (id == kCancel) {
        controls.End(0);
    }
}
