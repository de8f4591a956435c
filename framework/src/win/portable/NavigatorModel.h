#pragma once
// The navigator palette's arithmetic, kept native so that it is tested with the core: the page
// overview's layout (the whole page scaled into the overview's client, centred with margins), the
// press-and-drag state that recentres the followed document view, and the palette's zoom slider,
// a logarithmic scale from 5 % to 4000 % over positions -1000..1000. Plain types only (the
// Winelib side includes this header); pure arithmetic, any thread.

#include "win/portable/DocumentViewport.h"

#include <cstdint>
#include <optional>
#include <string>

namespace WinViews {

// The page in the overview: its size in view pixels (`width` x `height`, unrounded), the margins
// that centre it, the overview's fixed scroll position (the negated margins), the page's pixels
// and extent in view space (both the truncated size from the origin), and the view's matrices (a
// uniform scale of width / page width, no translation; the inverse as the core computes it).
struct OverviewLayout {
    double width = 0, height = 0;
    int leftMargin = 0, topMargin = 0;
    PointI scroll;
    RectI documentPixelBounds{0, 0, 0, 0};
    RectD viewSpace{0, 0, 0, 0};
    Matrix documentToView;
    Matrix viewToDocument;
};
// A page of `pageSize` points in a client of `client` pixels. With a = page width / height: when
// a >= client width / height the page is floor(W - 8) wide, width / a high, 4 from the left and
// centred vertically (top floor((H - h) / 2)); otherwise floor(H - 8) high, height x a wide,
// centred horizontally, 4 from the top. A page without a positive finite size, or a client with
// no room inside its 4-pixel margins, gives the empty layout (no pixels, identity matrices).
OverviewLayout LayOutOverview(SizeI client, PointD pageSize) noexcept;

// The overview's left button: a press starts a drag, each mouse position of the drag recentres
// the followed window once (a repeated position does not), the release ends it.
class OverviewDrag {
public:
    void Press() noexcept {
        fDragging = true;
        fLast.reset();
    }
    // Whether the window should recentre on the mouse at `position` (the message's packed
    // coordinates): only while dragging and only for a position not acted on last.
    bool Move(std::int64_t position) noexcept {
        if (!fDragging || fLast == position) return false;
        fLast = position;
        return true;
    }
    void Release() noexcept { fDragging = false; }
    bool Dragging() const noexcept { return fDragging; }

private:
    bool fDragging = false;
    std::optional<std::int64_t> fLast;
};

// The zoom slider's range.
constexpr int kZoomSliderMinimum = -1000, kZoomSliderMaximum = 1000;
// The slider position of zoom factor z (1 is 100 %): 1000 log10(z) / log10(40) for z >= 1,
// -1000 log10(z) / log10(0.05) below, truncated toward zero and held within -1000..1000 (a zoom
// beyond either end sits at that end). A quotient a rounding short of a whole position counts
// as that position, so every position's zoom gives the position back. NaN gives 0.
int ZoomSliderPosition(double zoom) noexcept;
// The zoom factor of slider position p, clamped to -1000..1000: 40^(p / 1000) for p >= 0,
// 0.05^(-p / 1000) below; exactly 40 at the right end and 0.05 at the left.
double ZoomOfSliderPosition(int position) noexcept;
// The zoom as the palette shows it: zoom x 100 truncated, then "%" ("100%"); a product a
// rounding short of a whole percent counts as that percent (0.57 shows "57%"). A zoom that is not
// a finite positive factor shows "0%".
std::string ZoomPercentText(double zoom);

}  // namespace WinViews
