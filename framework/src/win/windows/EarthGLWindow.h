#pragma once
// The globe window ("EarthGLWindow"): one globe, a globe beside its antipodal view, or the flat
// map, shaded by two regions, turned with the navigation pad, by clicks and by drags, reporting
// selections to its owner. Its logic is EarthGLWindowLogic (portable); here are the window, the
// OpenGL context and the pictures. An OpenGL child window's output never reaches the screen under
// Wine, so the window owns a context on a hidden top-level host, draws into a frame-buffer object
// of the client's size, reads the frame back and paints it with GDI. The pictures are decoded
// once a process from the program's JPEG resources. UI thread only.

#include "win/base/WindowBase.h"
#include "win/portable/EarthGLWindowLogic.h"

#include <windows.h>

#include <memory>
#include <vector>

class EarthGLWindow final : public WindowBase, public IEarthGLWindowNavRequest {
public:
    // A child window (hidden, default place) of `parent` with the control id `id`; null when the
    // window cannot be made. The owner places and shows it.
    static EarthGLWindow* Create(HWND parent, int id = 0);

    void SetViewMode(int mode) { fLogic.SetViewMode(mode); }
    void SetViewType(int type) { fLogic.SetViewType(type); }
    void SetRegions(std::shared_ptr<EarthGLCore::IInRegion> first, std::shared_ptr<EarthGLCore::IInRegion> second) {
        fLogic.SetRegions(std::move(first), std::move(second));
    }
    void InvalidateOverlay() { fLogic.InvalidateOverlay(); }
    void SetNavRequest(IEarthGLWindowNavRequest* request) { fLogic.SetNavRequest(request ? request : this); }
    void SetSelectionRequest(IEarthGLWindowSelectionRequest* request) { fLogic.SetSelectionRequest(request); }
    // The window's own answer to navigation: the globes turn.
    void OrientationChanged(double latitude, double longitude, double rotation) override {
        fLogic.OrientationChanged(latitude, longitude, rotation);
    }
    EarthGLWindowLogic& Logic() { return fLogic; }

    // The last frame painted, top-down rows of 0x00RRGGBB; empty before the first paint or
    // without a context.
    const std::vector<DWORD>& Frame() const { return fFrame; }
    int FrameWidth() const { return fFrameWidth; }
    int FrameHeight() const { return fFrameHeight; }
    bool HasContext() const { return fContext != nullptr; }

    // The pictures every globe shows, decoded from the resources when a globe window is made and
    // a picture is still missing (one that fails is tried again by the next window); a test may
    // give its own before it makes its globes.
    static const EarthGLCore::Pictures& Pictures();
    static void SetPictures(const EarthGLCore::Pictures& pictures);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    ~EarthGLWindow() override;

private:
    EarthGLWindow();
    static void LoadMissingPictures();
    void CreateContext();
    void Paint();
    bool PrepareFrameBuffer(int width, int height);

    EarthGLWindowLogic fLogic;
    HWND fHost = nullptr;
    HDC fHostDC = nullptr;
    HGLRC fContext = nullptr;
    int fPixelFormat = 0;
    unsigned fFramebuffer = 0, fColorBuffer = 0, fDepthBuffer = 0;
    int fBufferWidth = 0, fBufferHeight = 0;
    std::vector<DWORD> fFrame;
    int fFrameWidth = 0, fFrameHeight = 0;
};
