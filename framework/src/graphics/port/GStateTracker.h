#pragma once
// A port that draws nothing and keeps the graphics state its calls establish, as a stack that
// follows save, restore and transparency groups. The ports that own one read their current state
// from it; it enforces proper nesting by throwing, before anything changes:
//   "GStateTracker too many nested save()s or begin_transparency_group()s" (more than 64 levels),
//   "GStateTracker restore() without matching save()",
//   "GStateTracker end_transparency_group() without matching begin_transparency_group()".
// Destroyed with saves or groups still open (and no exception on its way), it reports them
// through the assertion handler and throws nothing.

#include "graphics/port/NullGraphicsPort.h"

#include <cstdint>
#include <vector>

class GStateTracker : public NullGraphicsPort {
public:
    // Who pushed a stack entry.
    enum Kind : std::int32_t { kBottom = 0, kSave = 1, kGroup = 2 };

    struct State {
        float red = 0, green = 0, blue = 0, alpha = 1;
        float lineWidth = 1;
        float fontSize = 10;
        float tracking = 0;
        UTF8String fontFace;
        std::vector<float> dashes;
        float dashOffset = 0;
        GraphicsMatrix matrix;
        Kind kind = kBottom;
    };

    // The bottom entry plus this many nested saves and groups is the deepest stack.
    static constexpr std::size_t kMaxNesting = 64;

    // The port defaults: opaque black, width 1, size 10, tracking 0, "Helvetica", solid, identity.
    static void ResetState(State& state);
    // Nothing set yet: every number NaN, the face empty, the dashes one NaN, the matrix all NaN.
    // Nothing compares equal to it, so a first value set always differs.
    static void UndefinedState(State& state);

    explicit GStateTracker(const State& initial);
    ~GStateTracker() override;
    GStateTracker(const GStateTracker&) = delete;
    GStateTracker& operator=(const GStateTracker&) = delete;

    // The state in force: the top of the stack.
    const State& Current() const { return fStack.back(); }
    // Entries on the stack, the bottom one included.
    std::size_t Depth() const { return fStack.size(); }
    // Opacities of the open groups, innermost last.
    const std::vector<float>& GroupOpacities() const { return fGroups; }

    // Drawing (paths, strokes, fills, text) changes no state: those calls are the null port's.
    void set_source_rgba(float red, float green, float blue, float alpha) override;
    void set_line_width(float width) override;
    // The state's matrix becomes matrix * current: the new matrix applies first.
    void transform(const GraphicsMatrix& matrix) override;
    void save() override;
    void restore() override;
    void begin_transparency_group(float alpha) override;
    void end_transparency_group() override;
    void set_font_face(const UTF8String& face) override;
    void set_font_size(float size) override;
    void set_tracking(float tracking) override;
    void set_dashes(const std::vector<float>& dashes_points, float offset_points) override;

private:
    void Push(Kind kind);

    std::vector<State> fStack;
    std::vector<float> fGroups;
    int fUncaughtAtConstruction;
};
