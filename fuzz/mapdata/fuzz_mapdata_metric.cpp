// libFuzzer target: the metric-line reader over arbitrary bytes, after the byte-order-mark
// handling its database applies. A read that succeeds must have closed every style and layer it
// opened.

#include "mapdata/metric/MetricLines.h"
#include "runtime/encoding/Encodings.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {

// Takes the reader's calls in place of a real drawer: figures are dropped, while each begin and
// end of a style or layer moves one running count. The entry point gives the reader a sink of its
// own for every input and looks at the count only after a read that returned normally. Colours and
// opacities are checked as they arrive, so a bad value traps even if the text is refused later.
class BalanceSink final : public IMetricLineCallbacks {
public:
    // Signed, so an end without a begin shows as -1 rather than wrapping. A stroke style inside a
    // layer takes it to 2, and their two ends bring it back to 0.
    long open = 0;

    void SmallCircleArc(const Spherical&, double, double, double) override {}
    void WholeSmallCircle(const Spherical&, double) override {}
    void SmallCircleArcMeters(const Spherical&, double, double, double) override {}
    void WholeSmallCircleMeters(const Spherical&, double) override {}
    void SmallCircleThroughPoints(const Spherical&, const Spherical&, const Spherical&) override {}
    void GreatCircleArc(const Spherical&, double, double) override {}
    void GreatCircleThroughPoints(const Spherical&, const Spherical*, const Spherical&) override {}
    void WholeGreatCircle(const Spherical&) override {}
    void GeodesicEnds(const Spherical&, const Spherical&) override {}
    void GeodesicDistance(const Spherical&, double, double) override {}
    void GeodesicCycles(const Spherical&, double, double) override {}
    void RhumbEnds(const Spherical&, const Spherical&) override {}
    void RhumbDistance(const Spherical&, double, double) override {}
    void RhumbCycles(const Spherical&, double, double) override {}
    void PointLocation(const Spherical&) override {}
    void TissotEllipseDegrees(const Spherical&, double) override {}
    void TissotEllipseMm(const Spherical&, double) override {}
    void ArealInflationIsocol(double) override {}
    void AngularDeformationIsocol(double) override {}
    void ScaleIsocol(double) override {}
    void BeginCoverageStyle(const UTF8String&) override { ++open; }
    void BeginStrokeStyle(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a, double,
                          const std::vector<float>&) override {
        for (const std::int32_t c : {r, g, b, a})
            if (c < 0 || c > 255) __builtin_trap();
        ++open;
    }
    void EndStyle() override { --open; }
    void BeginLayer(float opacity) override {
        // Written as a negated range so that NaN traps too: both comparisons are false for it,
        // whereas testing for below 0 or above 1 would let it pass.
        if (!(opacity >= 0 && opacity <= 1)) __builtin_trap();
        ++open;
    }
    void EndLayer() override { --open; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        MakeUTF8BasedOnBOM(text);
    } catch (const std::exception&) {
        return 0;
    }
    BalanceSink sink;
    try {
        MetricLines::Read(sink, text);
    } catch (const std::exception&) {
        // An error can strike between a begin and its end, so the count means nothing here and is
        // not checked.
        return 0;
    }
    if (sink.open != 0) __builtin_trap();
    return 0;
}
