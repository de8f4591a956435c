// The used-coverage observer: which style path each element records, by the innermost enclosing
// style.

#include "mapdata/metric/MetricLineCallbacks.h"
#include "mapdata/metric/MetricLines.h"
#include "mapdata/styles/BuiltInPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds small metric-line documents to the observer and checks the set of paths it leaves behind.
// UsedBy wraps a body in the root element, lets MetricLines::Read drive the observer, and returns
// the path texts in set order, so the expected lists are sorted and hold no duplicates. The last
// test calls the observer's callbacks directly, to send style ends that have no matching begin.
std::vector<std::string> UsedBy(const std::string& body) {
    std::set<Path> set;
    MetricLineUsedCoverageObserver observer(set);
    MetricLines::Read(observer, "<metric_lines>" + body + "</metric_lines>");
    std::vector<std::string> texts;
    for (const Path& p : set) texts.push_back(p.GetString().s);
    return texts;
}

TEST(UsedCoverageObserver, TheInnermostStyleDecides) {
    // A style without a coverage. An element whose innermost style is this one records nothing:
    // neither its own default nor the coverage of a style further out. The two cases that nest it
    // with Coverage/City in either order show the difference.
    const std::string stroke = "<style stroke_color='1 2 3' width='1'>";
    const struct {
        std::string body;
        std::vector<std::string> used;
    } cases[] = {
        {"<geodesic start='0,0' end='1,1'/>", {"Metric line/Geodesic"}},
        {"<small_circle center='0,0' radius='1'/><great_circle center='0,0'/><point coord='0,0'/>",
         {"Metric line/Great circle", "Metric line/Point location", "Metric line/Small circle"}},
        {"<style coverage='Coverage/City'><point coord='0,0'/></style>", {"Coverage/City"}},
        {stroke + "<point coord='0,0'/></style>", {}},
        {"<style coverage='Coverage/City'>" + stroke + "<point coord='0,0'/></style></style>", {}},
        {stroke + "<style coverage='Coverage/City'><point coord='0,0'/></style></style>", {"Coverage/City"}},
        {"<style coverage='Coverage/Test/A'><point coord='0,0'/><isocol area='1'/></style>"
         "<style coverage='COVERAGE/TEST/a'><point coord='0,0'/></style>",
         {"Coverage/Test/A"}},
        {"<style coverage='Coverage/City'><layer alpha='0.5'><rhumb start='0,0' end='1,1'/></layer></style>",
         {"Coverage/City"}},
        {"<layer><rhumb start='0,0' end='1,1'/></layer>", {"Metric line/Rhumb"}},
        {"<style coverage='Coverage/City'></style>", {}},
        // After a style closes, elements record their defaults again.
        {"<style coverage='Coverage/City'/><isocol scale='2'/>", {"Metric line/Scale isocol"}},
    };
    for (const auto& c : cases) EXPECT_EQ(UsedBy(c.body), c.used) << c.body;
}

TEST(UsedCoverageObserver, EndStyleOnAnEmptyStackChangesNothing) {
    std::set<Path> set;
    MetricLineUsedCoverageObserver observer(set);
    observer.EndStyle();
    observer.BeginCoverageStyle("Coverage/City");
    observer.EndStyle();
    // This second end in a row finds the stack empty again. Were the City style still in force,
    // the great circle would record Coverage/City instead of its default.
    observer.EndStyle();
    observer.WholeGreatCircle(Spherical(0.0, 0.0, 0.0));
    EXPECT_EQ(set, (std::set<Path>{StylePath::kMetricLineGreatCircle}));
}

}  // namespace
