#include "win/portable/NavigatorModel.h"

#include <algorithm>
#include <cmath>

namespace WinViews {
namespace {

// Truncation toward zero that forgives the last rounding of a quotient or product meant to be
// whole: 56.99999999999999 counts as 57.
double ForgivingTrunc(double v) noexcept {
    constexpr double kSlack = 1e-9;
    return std::trunc(v + (v < 0 ? -kSlack : kSlack) * std::max(1.0, std::abs(v)));
}

}  // namespace

OverviewLayout LayOutOverview(SizeI client, PointD pageSize) noexcept {
    OverviewLayout layout;
    const double pw = pageSize.x, ph = pageSize.y;
    const double W = client.width, H = client.height;
    if (!(pw > 0 && ph > 0 && std::isfinite(pw) && std::isfinite(ph)) || W <= 8 || H <= 8) return layout;
    const double a = pw / ph;
    double w, h, left, top;
    if (a >= W / H) {
        w = std::floor(W - 8);
        h = w / a;
        left = 4;
        top = std::floor((H - h) / 2);
    } else {
        h = std::floor(H - 8);
        w = h * a;
        left = std::floor((W - w) / 2);
        top = 4;
    }
    layout.width = w;
    layout.height = h;
    layout.leftMargin = int(left);
    layout.topMargin = int(top);
    layout.scroll = {-layout.leftMargin, -layout.topMargin};
    // The document view's layout at a zoom of w / pw pixels per point gives the same matrices.
    const PageLayout scaled = LayOutPage(1, w / pw, pageSize);
    layout.documentToView = scaled.documentToView;
    layout.viewToDocument = scaled.viewToDocument;
    layout.documentPixelBounds = {0, 0, int(w), int(h)};
    layout.viewSpace = {0, 0, std::trunc(w), std::trunc(h)};
    return layout;
}

int ZoomSliderPosition(double zoom) noexcept {
    if (std::isnan(zoom)) return 0;
    if (!(zoom > 0)) return kZoomSliderMinimum;
    const double position = zoom >= 1 ? 1000 * std::log10(zoom) / std::log10(40.0)
                                      : -1000 * std::log10(zoom) / std::log10(0.05);
    return int(std::clamp(ForgivingTrunc(position), double(kZoomSliderMinimum), double(kZoomSliderMaximum)));
}

double ZoomOfSliderPosition(int position) noexcept {
    const int p = std::clamp(position, kZoomSliderMinimum, kZoomSliderMaximum);
    return p >= 0 ? std::pow(40.0, p / 1000.0) : std::pow(0.05, -p / 1000.0);
}

std::string ZoomPercentText(double zoom) {
    const double percent = ForgivingTrunc(zoom * 100);
    // A zoom the view never gives (NaN, absurd factors) still makes a readable text.
    const long long shown = (percent >= 0 && percent < 1e12) ? (long long)percent : 0;
    return std::to_string(shown) + "%";
}

}  // namespace WinViews
