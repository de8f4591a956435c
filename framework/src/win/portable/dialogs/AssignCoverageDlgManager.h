#pragma once
// The Assign Coverage dialog (template 143): picks one style path from a tree of the coverages
// the two coverage lists (the installed and the user's) declare and map, the caller's path among
// them, with the roots "Map" and "Graticule". "Coverage" and every level of the caller's path are
// expanded and the caller's path is selected. OK hands back the selected path; Cancel leaves the
// caller's path alone. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"
#include "win/portable/dialogs/StyleTreeView.h"

#include "mapdata/styles/Path.h"

#include <memory>

namespace WinForms {

class AssignCoverageDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 143;
    enum Control : int { kTree = IDC_ASSIGN_COVERAGE_TREE };

    // True on OK, `path` then the chosen coverage.
    static bool Run(Path& path);

    explicit AssignCoverageDlgManager(Path& path) : fPath(path) {}
    int Template() const override { return kTemplate; }

    // The paths offered: every path of the two coverage lists, `path`, "Map" and "Graticule".
    static PathSet OfferedPaths(const Path& path);

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    Path& fPath;
    std::unique_ptr<StyleTreeView> fTree;
};

}  // namespace WinForms
