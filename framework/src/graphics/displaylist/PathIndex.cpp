#include "graphics/displaylist/PathIndex.h"

#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/port/GStateTracker.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>

namespace {

using Span = DisplayListPathIndex::Span;

// Beyond this, a transform's inverse (which a checking port folds translations through) may no
// longer carry coordinates back to within a fraction of a pixel.
constexpr double kWorstCondition = 1e8;

// Receives the list's calls, one record at a time, and collects the spans. The state tracker
// keeps colour, width, dashing and the transform stack as a player's checking port sees them.
class PathScanner final : public IGraphicsPort {
public:
    PathScanner() : fTracker(Initial()) {}

    // Before the record at `position` is played.
    void Begin(std::uint64_t position) noexcept { fRecord = position; }
    // After it, the next record starting at `position`.
    void End(std::uint64_t position) {
        if (fEnding) {
            fEnding = false;
            EndPath(fEndingStroke, position);
        }
    }

    // The spans found, short runs left out.
    std::vector<Span> Finish() {
        CloseRun();
        return std::move(fSpans);
    }

    // A move (or else a line) to (x, y).
    void PathPoint(bool move, double x, double y) {
        if (!fInPath) {
            fInPath = true;
            fPathBegin = fRecord;
            fIndexable = move;
            fMinX = fMinY = std::numeric_limits<double>::infinity();
            fMaxX = fMaxY = -std::numeric_limits<double>::infinity();
            if (!move) {
                // This path goes on from the current point; where text left it, only drawing the
                // paths since that text ends it, so none of them may be passed over.
                CloseRun();
                while (fTextSeen && !fSpans.empty() && fSpans.back().begin > fLastText) fSpans.pop_back();
            }
        }
        Add(x, y);
    }

    void move_to(double x, double y) override { PathPoint(true, x, y); }
    void line_to(double x, double y) override { PathPoint(false, x, y); }
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override {
        PathPoint(false, x1, y1);
        Add(x2, y2);
        Add(x3, y3);
    }
    void stroke() override { Ending(true); }
    void fill() override { Ending(false); }

    void set_source_rgba(float r, float g, float b, float a) override { Other(), fTracker.set_source_rgba(r, g, b, a); }
    void set_line_width(float width) override { Other(), fTracker.set_line_width(width); }
    void transform(const GraphicsMatrix& m) override { Other(), fTracker.transform(m); }
    void save() override { Other(), fTracker.save(); }
    void restore() override { Other(), fTracker.restore(); }
    void begin_transparency_group(float alpha) override { Other(), fTracker.begin_transparency_group(alpha); }
    void end_transparency_group() override { Other(), fTracker.end_transparency_group(); }
    void show_text(double, double, const UTF8String&) override {
        Other();
        fLastText = fRecord;
        fTextSeen = true;
    }
    void set_font_face(const UTF8String& face) override { Other(), fTracker.set_font_face(face); }
    void set_font_size(float size) override { Other(), fTracker.set_font_size(size); }
    void set_tracking(float tracking) override { Other(), fTracker.set_tracking(tracking); }
    void set_dashes(const std::vector<float>& dashes, float offset) override { Other(), fTracker.set_dashes(dashes, offset); }

private:
    static GStateTracker::State Initial() {
        GStateTracker::State state;
        GStateTracker::UndefinedState(state);
        state.matrix = GraphicsMatrix();  // the outer coordinates
        return state;
    }

    void Add(double x, double y) {
        if (!(std::isfinite(x) && std::isfinite(y))) fIndexable = false;
        fMinX = std::min(fMinX, x), fMaxX = std::max(fMaxX, x);
        fMinY = std::min(fMinY, y), fMaxY = std::max(fMaxY, y);
    }

    // A record that is neither a path's point nor its end.
    void Other() {
        if (fInPath) fIndexable = false;
        CloseRun();
    }

    // A stroke or fill: the path ends with its record, whose end the loop tells next.
    void Ending(bool stroke) {
        fEnding = true;
        fEndingStroke = stroke;
    }

    void EndPath(bool stroke, std::uint64_t end) {
        if (!fInPath) {
            CloseRun();
            return;
        }
        fInPath = false;
        Span span{};
        if (fIndexable && Bounds(stroke, span)) {
            span.begin = fPathBegin;
            span.end = end;
            if (fRunOpen && fRun.end == span.begin) {
                fRun.end = span.end;
                fRun.minX = std::min(fRun.minX, span.minX), fRun.maxX = std::max(fRun.maxX, span.maxX);
                fRun.minY = std::min(fRun.minY, span.minY), fRun.maxY = std::max(fRun.maxY, span.maxY);
            } else {
                CloseRun();
                fRun = span;
                fRunOpen = true;
            }
            if (fRun.end - fRun.begin >= DisplayListPathIndex::kMinimumSpanBytes) CloseRun();
        } else {
            CloseRun();
        }
    }

    // The ink's bounds in outer coordinates, or false when the path may not be passed over.
    bool Bounds(bool stroke, Span& span) const {
        const GStateTracker::State& s = fTracker.Current();
        if (std::isnan(s.red) || std::isnan(s.green) || std::isnan(s.blue) || std::isnan(s.alpha)) return false;
        double reach = 0;
        if (stroke) {
            if (!(std::isfinite(s.lineWidth) && s.lineWidth >= 0) || std::isnan(s.dashOffset)) return false;
            reach = std::fabs(static_cast<double>(s.lineWidth));
        }
        const GraphicsMatrix& m = s.matrix;
        const double a = m[0].x, b = m[0].y, c = m[1].x, d = m[1].y;
        const double det = a * d - b * c, size = std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d);
        if (!(std::isfinite(det) && det != 0 && size * size / std::fabs(det) < kWorstCondition)) return false;
        span.minX = span.minY = std::numeric_limits<double>::infinity();
        span.maxX = span.maxY = -std::numeric_limits<double>::infinity();
        for (const double x : {fMinX - reach, fMaxX + reach})
            for (const double y : {fMinY - reach, fMaxY + reach}) {
                const Vector2 p = GraphicsMatrix::Transform(Vector2(x, y), m);
                span.minX = std::min(span.minX, p.x), span.maxX = std::max(span.maxX, p.x);
                span.minY = std::min(span.minY, p.y), span.maxY = std::max(span.maxY, p.y);
            }
        return std::isfinite(span.minX) && std::isfinite(span.maxX) && std::isfinite(span.minY) && std::isfinite(span.maxY);
    }

    // Ends the run of adjacent paths; it becomes a span when it is long enough.
    void CloseRun() {
        if (!fRunOpen) return;
        fRunOpen = false;
        if (fRun.end - fRun.begin >= DisplayListPathIndex::kMinimumSpanBytes) fSpans.push_back(fRun);
    }

    GStateTracker fTracker;
    std::uint64_t fRecord = 0;
    bool fEnding = false, fEndingStroke = false;
    // The start of the last text record, when there was one.
    bool fTextSeen = false;
    std::uint64_t fLastText = 0;
    bool fInPath = false, fIndexable = false;
    std::uint64_t fPathBegin = 0;
    double fMinX = 0, fMinY = 0, fMaxX = 0, fMaxY = 0;
    bool fRunOpen = false;
    Span fRun{};
    std::vector<Span> fSpans;
};

}  // namespace

std::shared_ptr<DisplayListPathIndex> MakePathIndex(DisplayListReadStream& stream) {
    auto index = std::make_shared<DisplayListPathIndex>();
    auto scanner = std::make_shared<PathScanner>();
    const std::shared_ptr<IGraphicsPort> port = scanner;
    try {
        while (stream.HasBufferedBytes() || !stream.AtEnd()) {
            scanner->Begin(stream.Position());
            std::uint16_t opcode = 0;
            stream.ReadUInt16(opcode);
            if (opcode == GraphicsPortRecorder::kLineTo || opcode == GraphicsPortRecorder::kMoveTo) {
                // Most of a drawing: read here, without the player's and the port's calls.
                double x = 0, y = 0;
                stream.ReadDouble(x).ReadDouble(y);
                scanner->PathPoint(opcode == GraphicsPortRecorder::kMoveTo, x, y);
            } else {
                const DisplayListPlayer player = GraphicsPortRecorder::FindPlayer(opcode);
                if (!player) break;
                player(stream, port);
            }
            scanner->End(stream.Position());
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Damaged or unreadable from here on: what lies before stays indexed; the players meet
        // the damage themselves.
    }
    index->spans = scanner->Finish();
    return index;
}
