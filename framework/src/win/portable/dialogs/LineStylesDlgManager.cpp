/*
 * Edits line styles one path at a time, with the copy in fResult as the state behind both halves
 * of the form. OnOpen makes that copy and builds the tree, after which Current() names the path
 * being shown and edited. Typed text, and a colour picked in the well by way of the component
 * fields, runs through ReadDefinitionFields into fResult, while a mode change or a clear edits
 * fResult directly and refills the form from it. Accept checks the fields, asks about differing
 * alphas, prunes and closes.
 */
#include "win/portable/dialogs/LineStylesDlgManager.h"

#include "win/portable/dialogs/ColorWells.h"
#include "win/portable/dialogs/FormControls.h"

#include "graphics/logging/LoggingGraphicsPort.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include "mapdata/styles/BuiltInPaths.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/parsing/Parsing.h"

#include <cmath>

namespace {

using LineStylesDlg = WinForms::LineStylesDlgManager;

// The controls of one style: well, red, green, blue, alpha, width, dashes; and their labels.
struct LineStylesGroup {
    // Both constants below fill this struct by position and its members are plain ints, so a
    // reordering here compiles without complaint and sends values to the wrong controls.
    int well, red, green, blue, alpha, width, dashes;
    int labels[7];
};
const LineStylesGroup kLineStylesDefinition{
    LineStylesDlg::kWell, LineStylesDlg::kRed, LineStylesDlg::kGreen, LineStylesDlg::kBlue, LineStylesDlg::kAlpha,
    LineStylesDlg::kWidth, LineStylesDlg::kDashes,
    {LineStylesDlg::kWellLabel, LineStylesDlg::kRedLabel, LineStylesDlg::kGreenLabel, LineStylesDlg::kBlueLabel,
     LineStylesDlg::kAlphaLabel, LineStylesDlg::kWidthLabel, LineStylesDlg::kDashesLabel}};
const LineStylesGroup kLineStylesFinal{
    LineStylesDlg::kFinalWell, LineStylesDlg::kFinalRed, LineStylesDlg::kFinalGreen, LineStylesDlg::kFinalBlue,
    LineStylesDlg::kFinalAlpha, LineStylesDlg::kFinalWidth, LineStylesDlg::kFinalDashes,
    {LineStylesDlg::kFinalWellLabel, LineStylesDlg::kFinalRedLabel, LineStylesDlg::kFinalGreenLabel,
     LineStylesDlg::kFinalBlueLabel, LineStylesDlg::kFinalAlphaLabel, LineStylesDlg::kFinalWidthLabel,
     LineStylesDlg::kFinalDashesLabel}};

// Explains inheritance to the user; ShowFinalStyle shows its outcome for the selected path through
// Resolve.
const char* const kLineStylesHelp =
    "Final drawing styles are created by applying attributes at each level from the root of the tree to the "
    "particular coverage in question.  Attributes set at deeper levels override those at earlier levels, allowing "
    "you e.g. to select both color and width for the graticule in general, and then override just the width of the "
    "prime meridian without needing to pick a color again.  If you disable the drawing of a particular line type, it "
    "will also disable the drawing for all child types as well.";
// The example counts 72 points to the inch: 36 points are half an inch and 18 a quarter. The
// quoted "none" is the word that FormatDashPattern writes and ParseDashPattern accepts.
const char* const kLineStylesDashHelp =
    "Dash pattern is a series of point sizes specifying alternating on and off lengths.  For example, a dash pattern "
    "of \"36 18\" would mean draw for half an inch, skip a quarter inch, draw for half an inch, skip a quarter inch, "
    "etc...  A dash pattern of \"none\" draws a straight line.";

// A style that says nothing about visibility does not hide; it takes an explicit false.
bool LineStylesHides(const LineStyle& style) { return style.HasVisible() && !style.GetVisible(); }

// No attribute set, and not hiding.
bool LineStylesIsEmpty(const LineStyle& style) {
    // An explicit "visible" does not count as content, so a path set to define new attributes but
    // given none is still empty and Accept drops it. A hiding style is kept even without
    // attributes.
    return !style.HasRed() && !style.HasGreen() && !style.HasBlue() && !style.HasAlpha() && !style.HasWidth() &&
           !style.HasDashes() && !LineStylesHides(style);
}

// Rounds to the nearest byte instead of cutting off: 0.5 gives 127.5 + 0.5, so 128. A component
// stored as n / 255 therefore comes back as n despite small float errors.
unsigned LineStylesByte(float component) { return unsigned(std::floor(component * 255 + 0.5)); }

// A colour component's field: a whole number 0..255.
bool LineStylesReadByte(const WinForms::IControls& controls, int id, unsigned& value) {
    // On false `value` may hold a number out of range, such as 300, so callers use it only after
    // true.
    return Parsing::Unsigned(UTF8String(controls.Text(id)), value) && value <= 255;
}

// The width field: points, 0 or more, within a float's range.
bool LineStylesReadWidth(const WinForms::IControls& controls, float& width) {
    double value = 0;
    // Written as !(value >= 0) so that a NaN is refused along with negatives. The finite test is
    // made after narrowing, because 1e39 is a fine double but becomes infinite as a float.
    if (!Parsing::Double(UTF8String(controls.Text(LineStylesDlg::kWidth)), value) || !(value >= 0) ||
        !std::isfinite(float(value)))
        return false;
    width = float(value);
    return true;
}

// Tells a blank field, which means "undefined", from one whose text does not read; the readers
// above return false for both.
bool LineStylesFieldIsEmpty(const WinForms::IControls& controls, int id) {
    return Parsing::RemoveWhitespace(UTF8String(controls.Text(id)), true, true).empty();
}

// Shows the style's colour in the well when all four components are defined; otherwise the well
// shows none, keeping the colour it had (the colour chooser starts from it).
void LineStylesShowInWell(WinForms::IControls& controls, int id, WinForms::ColorWell& well, const LineStyle& style) {
    // A missing component means there is no complete colour to paint, so the well is told to show
    // none instead of a guess.
    well.hasColor = style.HasRed() && style.HasGreen() && style.HasBlue() && style.HasAlpha();
    if (well.hasColor) {
        well.red = style.GetRed();
        well.green = style.GetGreen();
        well.blue = style.GetBlue();
        well.alpha = style.GetAlpha();
    }
    // Sent in both cases, since the control has to learn that the colour is gone as well.
    controls.SetColorWell(id, well);
}

// Steps 5 to 8 of showing a style: its components, well, width and dashes.
void LineStylesFill(WinForms::IControls& controls, const LineStylesGroup& group, const LineStyle& style,
                    WinForms::ColorWell& well) {
    // Each entry pairs a field with whether the component is defined and its value; the value is
    // used only when the flag is true.
    const std::pair<int, std::pair<bool, float>> components[] = {
        {group.red, {style.HasRed(), style.GetRed()}},
        {group.green, {style.HasGreen(), style.GetGreen()}},
        {group.blue, {style.HasBlue(), style.GetBlue()}},
        {group.alpha, {style.HasAlpha(), style.GetAlpha()}},
    };
    for (const auto& [id, component] : components) {
        WinForms::FormField field(controls, id);
        // An undefined component gets a blank field, never 0, because 0 would read back as a
        // defined value.
        if (component.first) CoreUI::SetControlUnsigned(field, LineStylesByte(component.second));
        else CoreUI::ClearControlText(field);
    }
    LineStylesShowInWell(controls, group.well, well, style);
    WinForms::FormField width(controls, group.width);
    if (style.HasWidth()) CoreUI::SetControlDouble(width, style.GetWidth(), 4);
    else CoreUI::ClearControlText(width);
    // An undefined pattern leaves the field blank, while a defined pattern without lengths shows
    // "none"; the two must stay distinct, as the second overrides a parent's dashes.
    controls.SetText(group.dashes, style.HasDashes() ? LineStylesDlg::FormatDashPattern(style.GetDashes()) : std::string());
}

void LineStylesShowGroup(WinForms::IControls& controls, const LineStylesGroup& group, bool shown) {
    // Labels go with their fields, so a hidden group leaves no stray captions behind.
    for (int id : {group.well, group.red, group.green, group.blue, group.alpha, group.width, group.dashes})
        controls.SetVisible(id, shown);
    for (int id : group.labels) controls.SetVisible(id, shown);
}

}  // namespace

std::string WinForms::LineStylesDlgManager::FormatDashPattern(const std::vector<float>& dashes) {
    // Without this case a solid line would be written as empty text, which ParseDashPattern
    // refuses. Lengths 36 and 18 come out as "36 18".
    if (dashes.empty()) return "none";
    return LoggingGraphicsPort::FormatDashes(dashes, [](double length) { return Formatting::Double(length, 4); },
                                             UTF8String(" "))
        .s;
}

bool WinForms::LineStylesDlgManager::ParseDashPattern(const std::string& text, std::vector<float>& dashes) {
    const UTF8String trimmed = Parsing::RemoveWhitespace(UTF8String(text), true, true);
    // Blank text is reported as false, not as a solid line, so that ReadDefinitionFields leaves
    // the attribute undefined.
    if (trimmed.empty()) return false;
    if (CompareIgnoringCase(trimmed, UTF8String("none")) == 0) {
        dashes.clear();
        return true;
    }
    std::vector<UTF8String> pieces;
    Parsing::Split(trimmed, pieces, UTF8String(" ,;"));
    // Lengths gather in a local vector and move out at the end, so "36 x" fails at its second
    // piece without having changed the caller's pattern.
    std::vector<float> lengths;
    for (const UTF8String& piece : pieces) {
        // The comparison is negated so that a NaN fails it too. Zero lengths pass.
        float length = 0;
        // A negative or infinite length is no dash a line can be drawn with.
        if (!Parsing::Float(piece, length) || !(length >= 0) || !std::isfinite(length)) return false;
        lengths.push_back(length);
    }
    dashes = std::move(lengths);
    return true;
}

bool WinForms::LineStylesDlgManager::Run(const Input& input, std::shared_ptr<LineStyles>& result) {
    // The dialog keeps references to both arguments, so they must outlive it; here they do, as the
    // dialog ends with this call.
    LineStylesDlgManager dialog(input, result);
    return WinForms::Run(dialog) == kOK;
}

void WinForms::LineStylesDlgManager::OnOpen(IControls& controls) {
    // Edits go to a clone, so the input styles stay as they were. A null input starts from an
    // empty set of styles.
    fResult = fInput.styles ? fInput.styles->Clone() : std::make_shared<LineStyles>();
    // The order must match the Mode enum, because the selected index is used directly as a Mode: 0
    // parent, 1 define, 2 hide.
    for (const char* mode : {"Use parent's attributes", "Define new attributes:", "Hide coverage and all children"})
        controls.AddItem(kMode, mode);
    // Both placeholders become colour wells before any colour is sent to them, here and in the two
    // Show calls below.
    controls.ReplacePlaceholder(kWell, CustomWindow::kColorWell);
    controls.ReplacePlaceholder(kFinalWell, CustomWindow::kColorWell);
    fFinalWell.enabled = false;
    controls.SetColorWell(kFinalWell, fFinalWell);
    // Has to come before the Show calls: Current() dereferences fTree.
    fTree = std::make_unique<StyleTreeView>(controls, kTree, fInput.shown, fInput.expanded, StylePath::kGraticule);
    controls.SetText(kHelp, kLineStylesHelp);
    controls.SetText(kDashHelp, kLineStylesDashHelp);
    ShowDefinition(controls);
    ShowFinalStyle(controls);
}

void WinForms::LineStylesDlgManager::ShowDefinition(IControls& controls) {
    LineStyle definition;
    const bool defined = fResult->Find(Current(), definition);
    const bool hidden = LineStylesHides(definition);
    // The fields are shown only for a definition that draws. A path without one, or one that
    // hides, shows just its mode.
    LineStylesShowGroup(controls, kLineStylesDefinition, defined && !hidden);
    controls.SetSelection(kMode, !defined ? kUseParent : hidden ? kHide : kDefine);
    // The fields are filled even while hidden, so they do not keep the values of the path selected
    // before.
    LineStylesFill(controls, kLineStylesDefinition, definition, fWell);
}

void WinForms::LineStylesDlgManager::ShowFinalStyle(IControls& controls) {
    LineStyle own;
    // The path's own definition is needed only for the note, to tell hiding at this level from
    // hiding inherited from above; Resolve alone cannot show which it is.
    fResult->Find(Current(), own);
    const LineStyle final = fResult->Resolve(Current());
    // Nothing said about visibility at any level counts as drawn.
    const bool drawn = !final.HasVisible() || final.GetVisible();
    controls.SetText(kHiddenNote, drawn                    ? ""
                                  : LineStylesHides(own) ? "This coverage will not be drawn because it is hidden at this level"
                                                         : "This coverage will not be drawn because it is hidden by a parent "
                                                           "definition");
    LineStylesShowGroup(controls, kLineStylesFinal, drawn);
    LineStylesFill(controls, kLineStylesFinal, final, fFinalWell);
}

void WinForms::LineStylesDlgManager::OnCommand(IControls& controls, int id, int notification) {
    bool changed = false;
    // The tree sees each notification first, and what it handles goes no further. The form is
    // refilled only when it reports a change, since both halves depend on the current path.
    if (fTree && fTree->OnNotify(controls, id, notification, changed)) {
        if (changed) {
            ShowDefinition(controls);
            ShowFinalStyle(controls);
        }
        return;
    }
    switch (id) {
    case kOK:
        if (notification == kClicked) Accept(controls);
        return;
    case kCancel:
        // Any end value other than kOK makes Run return false.
        if (notification == kClicked) controls.End(0);
        return;
    case kMode:
        if (notification == kSelectionChanged) ModeChosen(controls, controls.Selection(kMode));
        return;
    case kRed:
    case kGreen:
    case kBlue:
    case kAlpha:
    case kWidth:
    case kDashes:
        if (notification == kTextChanged) ReadDefinitionFields(controls);
        return;
    case kWell:
        if (notification == kClicked && fWell.enabled) {
            // The chooser works on a copy, so a cancelled choice leaves fWell as it was.
            ColorWell well = fWell;
            if (PickWellColor(well, controls.Handle(kWell))) ColorChosen(controls, well);
            // The well repaints from the fields the choice wrote.
        }
        return;
    case kClear:
        if (notification == kClicked) ClearCoverageAndChildren(controls);
        return;
    default: return;
    }
}

void WinForms::LineStylesDlgManager::ModeChosen(IControls& controls, int mode) {
    const Path path = Current();
    LineStyle definition;
    if (mode == kUseParent) {
        // The definition is put aside before it is removed, so choosing "define" or "hide" later
        // can bring it back. With nothing to remove, an earlier saved one stays.
        if (fResult->Find(path, definition)) fSaved[path] = definition;
        fResult->Remove(path);
    } else if (mode == kDefine || mode == kHide) {
        // Going between define and hide keeps the attributes, as the path still has its
        // definition. Otherwise the saved one returns, or an empty style that the lookup creates
        // when none was saved.
        if (!fResult->Find(path, definition)) definition = fSaved[path];
        definition.SetVisible(mode == kDefine);
        fResult->Set(path, definition);
        // Once back in fResult the saved copy is dropped, so later edits cannot be undone by a
        // stale one.
        fSaved.erase(path);
    }
    ShowDefinition(controls);
    ShowFinalStyle(controls);
}

void WinForms::LineStylesDlgManager::ReadDefinitionFields(IControls& controls) {
    // Rebuilt from all the fields and not just the edited one, so an attribute whose text was
    // cleared or no longer reads disappears from the definition.
    LineStyle record;
    const std::pair<int, void (LineStyle::*)(float)> components[] = {
        {kRed, &LineStyle::SetRed}, {kGreen, &LineStyle::SetGreen}, {kBlue, &LineStyle::SetBlue}, {kAlpha, &LineStyle::SetAlpha}};
    for (const auto& [id, set] : components) {
        unsigned value = 0;
        if (LineStylesReadByte(controls, id, value)) (record.*set)(float(value) / 255.0f);
    }
    float width = 0;
    if (LineStylesReadWidth(controls, width)) record.SetWidth(width);
    std::vector<float> dashes;
    if (ParseDashPattern(controls.Text(kDashes), dashes)) record.SetDashes(dashes);
    LineStylesShowInWell(controls, kWell, fWell, record);

    LineStyle definition;
    const bool defined = fResult->Find(Current(), definition);
    // No field carries visibility, so it is copied over; without this the first keystroke would
    // lose the choice made in kMode.
    if (defined && definition.HasVisible()) record.SetVisible(definition.GetVisible());
    // An unchanged record is not stored again. After a change only the final style is redrawn:
    // refilling the definition would overwrite the text being typed.
    if (!(record == definition)) {
        fResult->Set(Current(), record);
        ShowFinalStyle(controls);
    }
}

void WinForms::LineStylesDlgManager::ColorChosen(IControls& controls, const ColorWell& well) {
    // The choice goes through the fields, so typed and picked colours take the same path into the
    // definition and are both rounded to bytes.
    for (const auto& [id, component] : {std::pair{kRed, well.red}, std::pair{kGreen, well.green}, std::pair{kBlue, well.blue}}) {
        FormField field(controls, id);
        CoreUI::SetControlUnsigned(field, LineStylesByte(float(component)));
    }
    FormField alpha(controls, kAlpha);
    unsigned value = 0;
    // The chosen well's alpha is not used. A number already in the field stays, and a field that
    // does not read becomes 255, opaque, so that the colour is complete and the well can show it.
    if (!CoreUI::GetControlUnsigned(alpha, value)) CoreUI::SetControlUnsigned(alpha, 255);
    ReadDefinitionFields(controls);
}

void WinForms::LineStylesDlgManager::ClearCoverageAndChildren(IControls& controls) {
    const Path path = Current();
    LineStyle definition;
    fResult->Find(path, definition);
    fResult->RemoveMatching(path);
    // Saved definitions below the path go too, or defining a child again would bring back what was
    // cleared. The path's own is stored after this step, so the erase cannot take it, and choosing
    // "define" restores it.
    std::erase_if(fSaved, [&](const auto& saved) { return saved.first.IsUnder(path); });
    fSaved[path] = definition;
    ShowDefinition(controls);
    ShowFinalStyle(controls);
}

std::string WinForms::LineStylesDlgManager::FieldRefusal(const IControls& controls, int& field) const {
    LineStyle definition;
    // The fields stand only while the path has a definition that does not hide it.
    if (!fResult->Find(Current(), definition) || LineStylesHides(definition)) return {};
    const std::pair<int, const char*> components[] = {
        {kRed, "Red"}, {kGreen, "Green"}, {kBlue, "Blue"}, {kAlpha, "Alpha"}};
    for (const auto& [id, name] : components) {
        unsigned value = 0;
        // Set before each test, so at a refusal it already names the field that Accept should
        // focus; it goes back to 0 once every field has passed.
        field = id;
        if (!LineStylesFieldIsEmpty(controls, id) && !LineStylesReadByte(controls, id, value))
            return std::string(name) + " must be a whole number between 0 and 255 inclusive";
    }
    float width = 0;
    field = kWidth;
    if (!LineStylesFieldIsEmpty(controls, kWidth) && !LineStylesReadWidth(controls, width))
        return "Width must be a number of points, 0 or more";
    std::vector<float> dashes;
    field = kDashes;
    if (!LineStylesFieldIsEmpty(controls, kDashes) && !ParseDashPattern(controls.Text(kDashes), dashes))
        return "Dash pattern must be \"none\" or lengths in points, 0 or more, separated by blanks, commas or semicolons";
    field = 0;
    return {};
}

void WinForms::LineStylesDlgManager::Accept(IControls& controls) {
    int field = 0;
    if (const std::string refusal = FieldRefusal(controls, field); !refusal.empty()) {
        CoreUI::ShowErrorMessage(UTF8String(refusal));
        controls.Focus(field);
        return;
    }
    // Asked before anything is pruned, so declining returns to the dialog with the styles
    // untouched.
    if (fResult->GraticuleAlphasDiffer() &&
        !CoreUI::AskOKCancel(UTF8String("Graticule Transparency Warning"),
                             UTF8String("You've chosen different transparency (alpha) values for different parts of the "
                                        "graticule.  The alpha from the root of the Graticule tree will be used.")))
        return;
    // Paths are collected first and removed afterwards, so the entries do not change while the
    // loop walks them.
    std::vector<Path> empty;
    for (const auto& [path, style] : fResult->GetEntries())
        if (LineStylesIsEmpty(style)) empty.push_back(path);
    for (const Path& path : empty) fResult->Remove(path);
    controls.End(kOK);
}
