/*
 * Records graphics state as a stack of complete State copies. Setters write to the top entry only,
 * while save() and begin_transparency_group() push a copy of it, so popping brings back what was
 * in force before. Each entry remembers who pushed it, and that mark decides which call may pop
 * it. fGroups runs alongside with one opacity per open group. The bottom entry is never popped, so
 * fStack.back() is valid throughout.
 */
#include "graphics/port/GStateTracker.h"

#include "runtime/errors/Assertion.h"
#include "runtime/formatting/Formatting.h"

#include <exception>
#include <limits>

// Leaves `kind` alone, since that belongs to the entry's place in the stack and not to the
// graphics state.
void GStateTracker::ResetState(State& state) {
    state.red = state.green = state.blue = 0;
    state.alpha = 1;
    state.lineWidth = 1;
    state.fontSize = 10;
    state.tracking = 0;
    state.fontFace = UTF8String("Helvetica");
    state.dashes.clear();
    state.dashOffset = 0;
    state.matrix = GraphicsMatrix();
}

void GStateTracker::UndefinedState(State& state) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr double dnan = std::numeric_limits<double>::quiet_NaN();
    state.red = state.green = state.blue = state.alpha = nan;
    state.lineWidth = nan;
    state.fontSize = nan;
    state.tracking = nan;
    state.fontFace = UTF8String();
    // One NaN rather than an empty list, because an empty list would compare equal to that of a
    // solid line.
    state.dashes.assign(1, nan);
    state.dashOffset = nan;
    state.matrix = GraphicsMatrix(dnan, dnan, dnan, dnan, dnan, dnan);
}

// The count of exceptions in flight is kept so that a tracker created during unwinding can still
// report its own imbalance. `kind` is overwritten because `initial` may be a copy of a saved
// entry, whose mark would let restore() pop the bottom.
GStateTracker::GStateTracker(const State& initial) : fUncaughtAtConstruction(std::uncaught_exceptions()) {
    fStack.push_back(initial);
    fStack.back().kind = kBottom;
}

GStateTracker::~GStateTracker() {
    // While an exception unwinds through the owner, unbalanced nesting is its consequence, not news.
    if (std::uncaught_exceptions() > fUncaughtAtConstruction) return;
    if (!fGroups.empty())
        AssertionFailed(__FILE__, __LINE__, "GStateTracker: more begin_transparency_group()s than end_transparency_group()s");
    // The stack holds the bottom, the groups and the saves; whatever exceeds groups + 1 is open
    // saves. One save inside one group gives 3 entries against 2 and is reported.
    if (fStack.size() > fGroups.size() + 1)
        AssertionFailed(__FILE__, __LINE__, "GStateTracker: more save()s than restore()s");
}

void GStateTracker::Push(Kind kind) {
    if (fStack.size() > kMaxNesting)
        Formatting::ThrowException("GStateTracker too many nested save()s or begin_transparency_group()s");
    // Copied before the push: the push may move the stack and with it the entry being copied.
    State copy = fStack.back();
    copy.kind = kind;
    fStack.push_back(std::move(copy));
}

void GStateTracker::set_source_rgba(float red, float green, float blue, float alpha) {
    State& s = fStack.back();
    s.red = red;
    s.green = green;
    s.blue = blue;
    s.alpha = alpha;
}

void GStateTracker::set_line_width(float width) { fStack.back().lineWidth = width; }

void GStateTracker::transform(const GraphicsMatrix& matrix) {
    GraphicsMatrix& current = fStack.back().matrix;
    // With a current shift by 10, a new scale by 2 takes x = 3 to 6 and then 16; the reverse order
    // would give 26.
    current = matrix * current;
}

void GStateTracker::save() { Push(kSave); }

void GStateTracker::restore() {
    // The mark catches both an empty nesting and a crossed one: save, begin group, restore throws
    // here.
    if (fStack.back().kind != kSave) Formatting::ThrowException("GStateTracker restore() without matching save()");
    fStack.pop_back();
}

void GStateTracker::begin_transparency_group(float alpha) {
    // Push goes first because it throws at the nesting limit; an opacity recorded earlier would be
    // left without its entry.
    Push(kGroup);
    fGroups.push_back(alpha);
}

void GStateTracker::end_transparency_group() {
    if (fStack.back().kind != kGroup)
        Formatting::ThrowException("GStateTracker end_transparency_group() without matching begin_transparency_group()");
    if (fGroups.empty()) Formatting::ThrowException("GStateTracker internal error");
    fStack.pop_back();
    fGroups.pop_back();
}

void GStateTracker::set_font_face(const UTF8String& face) { fStack.back().fontFace = face; }
void GStateTracker::set_font_size(float size) { fStack.back().fontSize = size; }
void GStateTracker::set_tracking(float tracking) { fStack.back().tracking = tracking; }

void GStateTracker::set_dashes(const std::vector<float>& dashes_points, float offset_points) {
    State& s = fStack.back();
    s.dashes = dashes_points;
    s.dashOffset = offset_points;
}
