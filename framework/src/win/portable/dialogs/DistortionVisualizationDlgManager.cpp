/*
 * Edits a working copy of a map's distortion settings and writes the caller's output only when OK
 * passes its checks. OnOpen loads the copy and the field values from the input, OnCommand records
 * each typed text or click in them, and Accept checks the fields of the chosen option before it
 * builds a new specification. One table ties each option control to its measure, mapping and value
 * fields, and loading, clicking and the enabling of fields all go through it. Which option is
 * checked is never stored but worked out from mode, measure and mapping, so UpdateStates has to
 * follow every change of these.
 */
#include "win/portable/dialogs/DistortionVisualizationDlgManager.h"

#include "win/portable/dialogs/FormControls.h"

#include "projection/parameters/DistortionSpec.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/parsing/AngleParsing.h"
#include "runtime/parsing/Parsing.h"
#include "uimodel/coreui/CoreUI.h"

#include <cmath>
#include <limits>
#include <map>

namespace {

using Distortion = WinForms::DistortionVisualizationDlgManager;

// One option: the measure and mapping it stands for (-1: any mapping) and its value fields.
struct DistortionOption {
    int id;
    std::int32_t measure, mapping;
    int first, second;  // second 0: a pivot alone
};

// No two rows match the same measure and mapping, so at most one option can be checked. The
// finitized rows have no second field because Accept sets their upper limit to infinity itself.
const DistortionOption kDistortionOptions[] = {
    {Distortion::kAngular, DistortionSpec::kAngular, -1, Distortion::kAngularMin, Distortion::kAngularMax},
    {Distortion::kScaleFactor, DistortionSpec::kScalar, DistortionSpec::kLinear, Distortion::kScaleFactorMin,
     Distortion::kScaleFactorMax},
    {Distortion::kArealLogarithmic, DistortionSpec::kAreal, DistortionSpec::kLogarithmic,
     Distortion::kArealLogarithmicPivot, Distortion::kArealLogarithmicLimit},
    {Distortion::kArealFinitized, DistortionSpec::kAreal, DistortionSpec::kFinitized, Distortion::kArealFinitizedPivot, 0},
    {Distortion::kMixedLogarithmic, DistortionSpec::kMixed, DistortionSpec::kLogarithmic,
     Distortion::kMixedLogarithmicPivot, Distortion::kMixedLogarithmicLimit},
    {Distortion::kMixedFinitized, DistortionSpec::kMixed, DistortionSpec::kFinitized, Distortion::kMixedFinitizedPivot, 0},
};

// Null for an id that is no option, which lets OnCommand go on to the scheme, OK and Cancel
// buttons.
const DistortionOption* DistortionOptionOf(int id) {
    for (const DistortionOption& option : kDistortionOptions)
        if (option.id == id) return &option;
    return nullptr;
}

// The value fields with the decimals they are shown with (0: an angle, shown in degrees, minutes
// and seconds).
const std::pair<int, unsigned> kDistortionFields[] = {
    {Distortion::kAngularMin, 0},
    {Distortion::kAngularMax, 0},
    {Distortion::kScaleFactorMin, 6},
    {Distortion::kScaleFactorMax, 6},
    {Distortion::kArealLogarithmicPivot, 5},
    {Distortion::kArealLogarithmicLimit, 5},
    {Distortion::kArealFinitizedPivot, 5},
    {Distortion::kMixedLogarithmicPivot, 6},
    {Distortion::kMixedLogarithmicLimit, 6},
    {Distortion::kMixedFinitizedPivot, 6},
};

bool DistortionIsAngle(int id) { return id == Distortion::kAngularMin || id == Distortion::kAngularMax; }

// Answers false so that Accept can show the message and refuse in a single return.
bool DistortionRefuse(const char* message) {
    CoreUI::ShowErrorMessage(UTF8String(message));
    return false;
}

constexpr double kDistortionInfinity = std::numeric_limits<double>::infinity();

}  // namespace

// The working copy of the specification and the last accepted content of each value field (NaN
// when its text does not read).
struct WinForms::DistortionVisualizationDlgManager::Values {
    std::int32_t mode = 0;
    std::int32_t measure = 0, mapping = 0;
    std::uint16_t gradations = 0, scheme = 0;
    // The angles here are in radians, while the same two limits in the field map are in degrees.
    double angularMin = 0, angularMax = 0, lower = 0, upper = 0;  // radians; the area's limits
    // Keyed by control id. ShowValues and Accept read it with at(), which throws on a missing key,
    // so each id in kDistortionFields needs an entry from OnOpen; OnCommand also uses the keys to
    // recognise a value field.
    std::map<int, double> fields;
};

// Input and output are held by reference and must outlive the dialog. The values are allocated
// here because Picture reads the scheme from them without a null check.
WinForms::DistortionVisualizationDlgManager::DistortionVisualizationDlgManager(const Settings& input, Settings& output)
    : fInput(input), fOutput(output), fValues(std::make_unique<Values>()) {}

// Defined here, where Values is complete, because unique_ptr cannot delete an incomplete type.
WinForms::DistortionVisualizationDlgManager::~DistortionVisualizationDlgManager() = default;

bool WinForms::DistortionVisualizationDlgManager::Run(const Settings& input, Settings& output) {
    DistortionVisualizationDlgManager dialog(input, output);
    return WinForms::Run(dialog) == kOK;
}

// False for a control that is not a scheme button. With scheme 3, for example, A compares false
// with true and is not current, while B compares false with false and is.
bool WinForms::DistortionVisualizationDlgManager::Picture(int id, PictureButton& button) const {
    if (id != kSchemeA && id != kSchemeB) return false;
    button.picture = id == kSchemeA ? kSchemeAPicture : kSchemeBPicture;
    // Every scheme but 0 draws as B.
    button.current = (fValues->scheme == 0) == (id == kSchemeA);
    return true;
}

void WinForms::DistortionVisualizationDlgManager::OnOpen(IControls& controls) {
    // The text is kept as a pattern: UpdateStates overwrites the control with the colours filled
    // in and needs the original again at the next scheme change.
    fExplanation = controls.Text(kExplanation);
    // Scheme B overlaps scheme A by one pixel.
    Rect b = controls.Bounds(kSchemeB);
    // Only the left edge moves, so the button changes width and its right edge stays.
    b.left = controls.Bounds(kSchemeA).right - 1;
    controls.SetBounds(kSchemeB, b);
    controls.SetText(kMixedFinitizedLimit, "\xE2\x88\x9E");
    controls.SetText(kArealFinitizedLimit, "\xE2\x88\x9E");

    const DistortionSpec& spec = *fInput.spec;
    Values& v = *fValues;
    v.mode = fInput.mode;
    v.measure = spec.GetMeasure();
    v.mapping = spec.GetMapping();
    v.gradations = spec.GetGradations();
    v.scheme = spec.GetColourScheme();
    v.angularMin = spec.GetMinimumAngular();
    v.angularMax = spec.GetMaximumAngular();
    v.lower = spec.GetMinimumArea();
    v.upper = spec.GetMaximumArea();
    // Every field starts with a value, so an option not in force shows usable defaults when the
    // user switches to it. The angles are converted for display: a quarter turn in radians becomes
    // 90.
    v.fields = {{kAngularMin, v.angularMin * lum::kDegreesPerRadian},
                {kAngularMax, v.angularMax * lum::kDegreesPerRadian},
                {kScaleFactorMin, 1}, {kScaleFactorMax, 10},
                {kArealLogarithmicPivot, 1}, {kArealLogarithmicLimit, 100},
                {kArealFinitizedPivot, 1},
                {kMixedLogarithmicPivot, 1}, {kMixedLogarithmicLimit, 100},
                {kMixedFinitizedPivot, 1}};
    for (const DistortionOption& option : kDistortionOptions) {
        // The angular limits have their own members and are already loaded; the area limits must
        // not overwrite them. For an areal logarithmic input with limits 2 and 50, just that pivot
        // and limit become 2 and 50, and the mixed pair stays at 1 and 100.
        if (option.measure == DistortionSpec::kAngular || option.measure != v.measure || option.mapping != v.mapping)
            continue;
        v.fields[option.first] = v.lower;
        if (option.second) v.fields[option.second] = v.upper;
    }
    ShowValues(controls);
    UpdateStates(controls);
}

void WinForms::DistortionVisualizationDlgManager::ShowValues(IControls& controls) const {
    for (const auto& [id, decimals] : kDistortionFields) {
        const double value = fValues->fields.at(id);
        controls.SetText(id, DistortionIsAngle(id) ? Formatting::DMS(value).s : Formatting::Double(value, decimals).s);
    }
    controls.SetText(kGradations, Formatting::Unsigned(fValues->gradations).s);
}

// Mode 0 wins over measure and mapping, which keep their values meanwhile. The result is 0 when no
// row fits, such as a scalar measure with a logarithmic mapping; UpdateStates then unchecks every
// option and disables its fields.
int WinForms::DistortionVisualizationDlgManager::CheckedOption() const {
    const Values& v = *fValues;
    if (v.mode == 0) return kRasterDatabases;
    for (const DistortionOption& option : kDistortionOptions)
        if (option.measure == v.measure && (option.mapping < 0 || option.mapping == v.mapping)) return option.id;
    return 0;
}

void WinForms::DistortionVisualizationDlgManager::UpdateStates(IControls& controls) const {
    const int checked = CheckedOption();
    controls.SetChecked(kRasterDatabases, checked == kRasterDatabases);
    for (const DistortionOption& option : kDistortionOptions) {
        controls.SetChecked(option.id, option.id == checked);
        controls.SetEnabled(option.first, option.id == checked);
        if (option.second) controls.SetEnabled(option.second, option.id == checked);
    }
    // Clicking any distortion option sets mode 1, so a dialog opened in mode 2 gets this field
    // enabled from then on.
    controls.SetEnabled(kGradations, fValues->mode == 1);
    const bool schemeA = fValues->scheme == 0;
    controls.SetText(kExplanation, Formatting::Substitute(UTF8String(fExplanation),
                                                          UTF8String(schemeA ? "magenta" : "ochre"),
                                                          UTF8String(schemeA ? "green" : "blue"))
                                       .s);
}

void WinForms::DistortionVisualizationDlgManager::OnCommand(IControls& controls, int id, int notification) {
    Values& v = *fValues;
    if (notification == kTextChanged) {
        if (id == kGradations) {
            unsigned gradations = 0;
            // The range test comes before the narrowing to 16 bits: 70000 would otherwise turn
            // into 4464. Unreadable or too large input becomes 0, which lies outside the range
            // Accept takes.
            const bool read = Parsing::Unsigned(UTF8String(controls.Text(id)), gradations);
            v.gradations = read && gradations <= 0xFFFF ? std::uint16_t(gradations) : 0;
        } else if (v.fields.count(id)) {
            double value = 0;
            const UTF8String text(controls.Text(id));
            const bool read = DistortionIsAngle(id) ? Parsing::DMS(text, value) : Parsing::Double(text, value);
            // NaN marks text that does not read. It fails every comparison, so Accept refuses it
            // if the field belongs to the chosen option and ignores it otherwise.
            v.fields[id] = read ? value : std::nan("");
        }
        return;
    }
    if (notification != kClicked) return;
    if (id == kRasterDatabases) {
        v.mode = 0;
        UpdateStates(controls);
    } else if (const DistortionOption* option = DistortionOptionOf(id)) {
        v.mode = 1;
        v.measure = option->measure;
        // The angular option leaves the mapping as it was, so the previous mapping goes into the
        // new specification.
        if (option->mapping >= 0) v.mapping = option->mapping;
        UpdateStates(controls);
    } else if (id == kSchemeA || id == kSchemeB) {
        const std::uint16_t scheme = id == kSchemeA ? 0 : 1;
        if (scheme == v.scheme) return;
        v.scheme = scheme;
        // Both buttons need drawing again, since the current mark leaves one and appears on the
        // other.
        controls.Redraw(kSchemeA);
        controls.Redraw(kSchemeB);
        UpdateStates(controls);
    } else if (id == kOK) {
        // After a refusal the dialog stays open with the user's entries in place.
        if (Accept(controls)) controls.End(kOK);
    } else if (id == kCancel) {
        controls.End(0);
    }
}

// Checks the chosen option's fields, then the gradations, and writes the output last, so a refusal
// at any point leaves the caller's settings untouched.
bool WinForms::DistortionVisualizationDlgManager::Accept(IControls&) {
    Values& v = *fValues;
    // Captures the working copy by reference, so it stores the limits as they stand when it is
    // called, not when it is defined.
    const auto output = [&] {
        fOutput.mode = v.mode;
        fOutput.spec = std::make_shared<const DistortionSpec>(v.measure, v.mapping, v.gradations, v.scheme, v.angularMin,
                                                              v.angularMax, v.lower, v.upper);
        return true;
    };
    // With the raster databases chosen no field is checked, and the limits go out as the working
    // copy holds them.
    if (v.mode == 0) return output();
    const auto field = [&](int id) { return v.fields.at(id); };
    // Each bound is checked as the check states it; where a message words a bound otherwise
    // (strictly, or 256 gradations) the message is kept as it is.
    if (v.measure == DistortionSpec::kAngular) {
        const double min = field(kAngularMin), max = field(kAngularMax);
        // The condition is stated positively and then negated so that NaN is refused too. 0 and
        // 180 themselves pass; 10 and 190 do not.
        if (!(0 <= min && min < max && max <= 180))
            return DistortionRefuse("Please provide angular limits such that:\n0\xC2\xB0 \xE2\x89\xA4 min < max \xE2\x89\xA4 180\xC2\xB0");
        v.angularMin = min * lum::kRadiansPerDegree;
        v.angularMax = max * lum::kRadiansPerDegree;
    } else if (v.measure == DistortionSpec::kScalar && v.mapping == DistortionSpec::kLinear) {
        const double min = field(kScaleFactorMin), max = field(kScaleFactorMax);
        if (!(0.001 <= min && min < max && max <= 1000))
            return DistortionRefuse("Please provide scale factor limits such that:\n0.001 < min < max < 1000.0");
        v.lower = min;
        v.upper = max;
    } else if (v.mapping == DistortionSpec::kLogarithmic &&
               (v.measure == DistortionSpec::kAreal || v.measure == DistortionSpec::kMixed)) {
        const bool areal = v.measure == DistortionSpec::kAreal;
        const double pivot = field(areal ? kArealLogarithmicPivot : kMixedLogarithmicPivot);
        const double limit = field(areal ? kArealLogarithmicLimit : kMixedLogarithmicLimit);
        if (!(0.000001 <= pivot && pivot < limit && limit <= 1000000))
            return DistortionRefuse(areal ? "Please provide areal limits such that:\n0.000001 < pivot < limit < 1000000"
                                          : "Please provide mixed limits such that:\n0.000001 < pivot < limit < 1000000");
        // The pivot is stored as the lower area limit and the limit as the upper one, the same
        // pairing OnOpen uses to load them.
        v.lower = pivot;
        v.upper = limit;
    } else if (v.mapping == DistortionSpec::kFinitized &&
               (v.measure == DistortionSpec::kAreal || v.measure == DistortionSpec::kMixed)) {
        const bool areal = v.measure == DistortionSpec::kAreal;
        const double pivot = field(areal ? kArealFinitizedPivot : kMixedFinitizedPivot);
        if (!(pivot >= 0.000001))
            return DistortionRefuse(areal ? "Please provide an areal pivot > 0.000001" : "Please provide a mixed pivot > 0.000001");
        v.lower = pivot;
        // There is no limit field to read: the limit control just shows the infinity sign set in
        // OnOpen.
        v.upper = kDistortionInfinity;
    }
    // 2 and 255 pass. Outside that range the mixed measure silently takes 17 gradations, where the
    // other measures refuse: 300 becomes 17 for mixed and brings up the message for areal.
    if (v.gradations < 2 || v.gradations > 255) {
        if (v.measure != DistortionSpec::kMixed) return DistortionRefuse("Gradations must be between 2 and 256.\n");
        v.gradations = 17;
    }
    return output();
}
