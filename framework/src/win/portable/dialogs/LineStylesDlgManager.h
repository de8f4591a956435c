#pragma once
// The Line Styles dialog (template 139): the line styles of a map (or of new maps), keyed by
// style path. For the path selected in the style tree it shows and edits the path's own
// definition (use the parent's attributes, define colour, alpha, width and dash pattern, or hide
// the path and everything below it) and, beside it, the style the path is finally drawn with.
// Colours are picked in a colour well. The dialog edits a copy of the styles in the caller's
// result; definitions removed in a run are kept aside, so that defining the path again brings
// them back. OK warns when parts of the graticule would be drawn with different alphas, then
// drops the empty definitions. Core side only.
//
// A dash field that is empty (after trimming) leaves the dash pattern undefined, as an empty
// colour or width field does; "none" is the solid line.

#include "win/portable/dialogs/FormDialogs.h"
#include "win/portable/dialogs/StyleTreeView.h"

#include "graphics/linestyles/LineStyles.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WinForms {

class LineStylesDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 139;
    enum Control : int {
        kTree = 1153, kHelp = 1171, kDashHelp = 1172, kMode = 1152, kClear = 1035, kHiddenNote = 1162,
        kWell = 1139, kRed = 1137, kGreen = 1138, kBlue = 1108, kAlpha = 1061, kWidth = 1154, kDashes = 1063,
        kWellLabel = 1161, kRedLabel = 1160, kGreenLabel = 1159, kBlueLabel = 1158, kAlphaLabel = 1157,
        kWidthLabel = 1156, kDashesLabel = 1155,
        kFinalWell = 1142, kFinalRed = 1140, kFinalGreen = 1141, kFinalBlue = 1109, kFinalAlpha = 1062,
        kFinalWidth = 1023, kFinalDashes = 1064,
        kFinalWellLabel = 1169, kFinalRedLabel = 1168, kFinalGreenLabel = 1167, kFinalBlueLabel = 1166,
        kFinalAlphaLabel = 1165, kFinalWidthLabel = 1164, kFinalDashesLabel = 1163,
    };
    enum Mode : int { kUseParent = 0, kDefine = 1, kHide = 2 };

    struct Input {
        std::shared_ptr<const LineStyles> styles;
        PathSet shown;     // the paths the tree offers
        PathSet expanded;  // paths whose ancestors are opened
    };

    // True on OK, `result` then holding the edited styles without empty definitions. `result`
    // holds the partly edited copy after Cancel.
    static bool Run(const Input& input, std::shared_ptr<LineStyles>& result);

    // "none" for no dashes, else the lengths with at most 4 decimals separated by single spaces.
    static std::string FormatDashPattern(const std::vector<float>& dashes);
    // The lengths of a pattern split at blanks, commas and semicolons, or "none" in any case for no
    // dashes; false (`dashes` untouched) when a piece is no number or nothing is left after
    // trimming.
    static bool ParseDashPattern(const std::string& text, std::vector<float>& dashes);

    LineStylesDlgManager(const Input& input, std::shared_ptr<LineStyles>& result) : fInput(input), fResult(result) {}
    int Template() const override { return kTemplate; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    const Path& Current() const { return fTree->CurrentPath(); }
    void ShowDefinition(IControls& controls);
    void ShowFinalStyle(IControls& controls);
    void ModeChosen(IControls& controls, int mode);
    void ReadDefinitionFields(IControls& controls);
    void ColorChosen(IControls& controls, const ColorWell& well);
    void ClearCoverageAndChildren(IControls& controls);
    void Accept(IControls& controls);

    const Input& fInput;
    std::shared_ptr<LineStyles>& fResult;
    std::map<Path, LineStyle> fSaved;
    std::unique_ptr<StyleTreeView> fTree;
    // What the two wells show (a well without a colour keeps the last it had).
    ColorWell fWell, fFinalWell;
};

}  // namespace WinForms
