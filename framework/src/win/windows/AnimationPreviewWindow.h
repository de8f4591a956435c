#pragma once
// The preview of the "Animation Progress" dialog: the page of the document in which the export
// composes its current frame, fitted into the window with a 4-pixel margin (LayOutPreview), on
// white, its page items drawn from what their renderers have produced so far (nothing waits for
// rendering). The export takes turns between documents; FollowDocument moves the preview to the
// current one. UI thread only.

#include "win/portable/AnimationProgressRun.h"
#include "win/windows/ViewBaseWindow.h"

class AnimationPreviewWindow final : public ViewBaseWindow {
public:
    // Creates the preview as a child of `parent` with the id `id` over the rectangle `place` (in
    // the parent's client coordinates), shown; null when no window results.
    static AnimationPreviewWindow* Create(HWND parent, WinAnimation::AnimationProgressRun& run, const RECT& place, int id);
    static void RegisterWindowClass();

    // Shows the document the export now composes in, when it is another than the one shown.
    void FollowDocument();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void UpdateLayout() override;
    void Draw(const WinViews::RectI& area, const ViewDrawContext& context) override;

private:
    explicit AnimationPreviewWindow(WinAnimation::AnimationProgressRun& run) : fRun(run) {}
    bool OpenPreview();

    WinAnimation::AnimationProgressRun& fRun;
};
