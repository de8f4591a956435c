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
// colour or width field does; "none" is the solid line. A field that does not read leaves its
// attribute undefined while the user types, and OK refuses it with the field's range, so that
// what was typed is never dropped in silence.

#include "win/portable/dialogs/DialogControls.h"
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
        kTree = IDC_LINE_STYLES_TREE, kHelp = IDC_LINE_STYLES_HELP, kDashHelp = IDC_LINE_STYLES_DASH_HELP,
        kMode = IDC_LINE_STYLES_MODE, kClear = IDC_LINE_STYLES_CLEAR, kHiddenNote = IDC_LINE_STYLES_HIDDEN_NOTE,
        kWell = IDC_LINE_STYLES_WELL, kRed = IDC_LINE_STYLES_RED, kGreen = IDC_LINE_STYLES_GREEN,
        kBlue = IDC_LINE_STYLES_BLUE, kAlpha = IDC_LINE_STYLES_ALPHA, kWidth = IDC_LINE_STYLES_WIDTH,
        kDashes = IDC_LINE_STYLES_DASHES,
        kWellLabel = IDC_LINE_STYLES_WELL_LABEL, kRedLabel = IDC_LINE_STYLES_RED_LABEL,
        kGreenLabel = IDC_LINE_STYLES_GREEN_LABEL, kBlueLabel = IDC_LINE_STYLES_BLUE_LABEL,
        kAlphaLabel = IDC_LINE_STYLES_ALPHA_LABEL,
        kWidthLabel = IDC_LINE_STYLES_WIDTH_LABEL, kDashesLabel = IDC_LINE_STYLES_DASHES_LABEL,
        kFinalWell = IDC_LINE_STYLES_FINAL_WELL, kFinalRed = IDC_LINE_STYLES_FINAL_RED,
        kFinalGreen = IDC_LINE_STYLES_FINAL_GREEN, kFinalBlue = IDC_LINE_STYLES_FINAL_BLUE,
        kFinalAlpha = IDC_LINE_STYLES_FINAL_ALPHA,
        kFinalWidth = IDC_LINE_STYLES_FINAL_WIDTH, kFinalDashes = IDC_LINE_STYLES_FINAL_DASHES,
        kFinalWellLabel = IDC_LINE_STYLES_FINAL_WELL_LABEL, kFinalRedLabel = IDC_LINE_STYLES_FINAL_RED_LABEL,
        kFinalGreenLabel = IDC_LINE_STYLES_FINAL_GREEN_LABEL, kFinalBlueLabel = IDC_LINE_STYLES_FINAL_BLUE_LABEL,
        kFinalAlphaLabel = IDC_LINE_STYLES_FINAL_ALPHA_LABEL, kFinalWidthLabel = IDC_LINE_STYLES_FINAL_WIDTH_LABEL,
        kFinalDashesLabel = IDC_LINE_STYLES_FINAL_DASHES_LABEL,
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
    // dashes; false (`dashes` untouched) when a piece is no number, a negative one or one beyond a
    // float's range, or nothing is left after trimming.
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
    // The refusal of the first definition field whose text is neither empty nor a value the field
    // takes (its id in `field`), "" when every field reads.
    std::string FieldRefusal(const IControls& controls, int& field) const;

    const Input& fInput;
    std::shared_ptr<LineStyles>& fResult;
    std::map<Path, LineStyle> fSaved;
    std::unique_ptr<StyleTreeView> fTree;
    // What the two wells show (a well without a colour keeps the last it had).
    ColorWell fWell, fFinalWell;
};

}  // namespace WinForms
