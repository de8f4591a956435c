/*
 * Draws a globe with OpenGL into an off-screen frame buffer, reads the pixels back and copies them
 * to the window with GDI. The context belongs to a hidden host window that WM_CREATE makes beside
 * the visible child. Each WM_PAINT makes that context current, fits the frame buffer to the client
 * area and lets fLogic issue its drawing steps through GLRenderer. Mouse and timer messages go to
 * fLogic, whose callback invalidates the window and so leads back to WM_PAINT. The pictures sit in
 * one slot shared by all globe windows.
 */
#include "win/windows/EarthGLWindow.h"

#include "win/base/ShellResources.h"
#include "win/portable/ShellFacade.h"

#include <GL/gl.h>

#include <cstring>

namespace {

const wchar_t kGlobeClass[] = L"EarthGLWindow";
const wchar_t kHostClass[] = L"EarthGLHost";

void RegisterGlobeClasses() {
    WindowBase::RegisterClass(kGlobeClass, LoadIconW(nullptr, IDI_APPLICATION), LoadCursorW(nullptr, IDC_CROSS), nullptr);
    // CS_OWNDC gives the host a device context of its own, which the window can hold from
    // CreateContext to its destructor.
    WNDCLASSW host{};
    host.style = CS_OWNDC;
    host.lpfnWndProc = DefWindowProcW;
    host.hInstance = gInstance;
    host.lpszClassName = kHostClass;
    ShellAssert(RegisterClassW(&host) != 0, "RegisterClassW(EarthGLHost)");
}

// The comma expression runs Add during static initialisation and yields true; the constant exists
// only for that effect.
const bool kGlobeClassesRegistered = (StartupCallbacks::Add(&RegisterGlobeClasses), true);

// The frame-buffer object's entry points (OpenGL 3.0), found through WGL once a context is current.
constexpr GLenum kFramebuffer = 0x8D40, kRenderbuffer = 0x8D41, kColorAttachment0 = 0x8CE0, kDepthAttachment = 0x8D00,
                 kFramebufferComplete = 0x8CD5, kDepthComponent16 = 0x81A5, kRGBA8 = 0x8058, kBGRA = 0x80E1;
// A pointer stays null when the driver lacks its function. CreateContext tests Complete once and
// drops the context if one is missing, so the code that calls them makes no null checks.
struct FramebufferCalls {
    void(WINAPI* genFramebuffers)(GLsizei, GLuint*) = nullptr;
    void(WINAPI* bindFramebuffer)(GLenum, GLuint) = nullptr;
    void(WINAPI* deleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void(WINAPI* genRenderbuffers)(GLsizei, GLuint*) = nullptr;
    void(WINAPI* bindRenderbuffer)(GLenum, GLuint) = nullptr;
    void(WINAPI* deleteRenderbuffers)(GLsizei, const GLuint*) = nullptr;
    void(WINAPI* renderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei) = nullptr;
    void(WINAPI* framebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint) = nullptr;
    GLenum(WINAPI* checkFramebufferStatus)(GLenum) = nullptr;
    bool Complete() const {
        return genFramebuffers && bindFramebuffer && deleteFramebuffers && genRenderbuffers && bindRenderbuffer &&
               deleteRenderbuffers && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus;
    }
};

// F is deduced from the member that receives the pointer; the step through void* allows the
// conversion from WGL's generic function type.
template <class F>
void Find(F& call, const char* name) {
    call = reinterpret_cast<F>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// The look-up runs once, at the first call, and its result is kept for the process. That call must
// come with a context current, because wglGetProcAddress yields null without one and the nulls
// would stay.
const FramebufferCalls& Framebuffers() {
    static const FramebufferCalls calls = [] {
        FramebufferCalls c;
        Find(c.genFramebuffers, "glGenFramebuffers");
        Find(c.bindFramebuffer, "glBindFramebuffer");
        Find(c.deleteFramebuffers, "glDeleteFramebuffers");
        Find(c.genRenderbuffers, "glGenRenderbuffers");
        Find(c.bindRenderbuffer, "glBindRenderbuffer");
        Find(c.deleteRenderbuffers, "glDeleteRenderbuffers");
        Find(c.renderbufferStorage, "glRenderbufferStorage");
        Find(c.framebufferRenderbuffer, "glFramebufferRenderbuffer");
        Find(c.checkFramebufferStatus, "glCheckFramebufferStatus");
        return c;
    }();
    return calls;
}

// One texture name; deleted in the context current when it goes (none: it goes with its context).
class GLTexture final : public EarthGLCore::Texture {
public:
    explicit GLTexture(GLuint name) : fName(name) {}
    // OpenGL deletes names in whichever context is current, so the owner has to release its
    // textures while its own context is current.
    ~GLTexture() override {
        if (wglGetCurrentContext()) glDeleteTextures(1, &fName);
    }
    GLuint Name() const { return fName; }

private:
    GLuint fName;
};

// The drawing core's steps on the current context.
class GLRenderer final : public EarthGLCore::IRenderer {
public:
    // Expects width * height * 4 bytes of RGBA without gaps between rows. OpenGL copies them, so
    // the buffer need not outlive the call. The new texture is left bound.
    std::shared_ptr<EarthGLCore::Texture> CreateTexture(int width, int height, const std::uint8_t* rgba) override {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The default minifying filter wants mipmaps; with only level 0 supplied, the texture
        // would count as incomplete and not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return std::make_shared<GLTexture>(name);
    }
    // Depth is cleared along with colour because Paint turns the depth test on and the frame
    // buffer is reused from one paint to the next.
    void Clear(const EarthGLCore::Color& c) override {
        glClearColor(c.red, c.green, c.blue, c.alpha);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Saves the current matrix, then multiplies it by m, read as sixteen doubles in column order.
    // Each call needs its PopMatrix.
    void PushMatrix(const EarthGLCore::Matrix4& m) override {
        glPushMatrix();
        glMultMatrixd(m.data());
    }
    void PopMatrix() override { glPopMatrix(); }
    // The cast relies on the texture having come from CreateTexture. White as the current colour
    // leaves the texels unchanged under OpenGL's default modulation. EndTexture must get the same
    // blend value, or the blending state stays on.
    void BeginTexture(const EarthGLCore::Texture& texture, bool blend) override {
        glEnable(GL_TEXTURE_2D);
        if (blend) {
            glEnable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<const GLTexture&>(texture).Name());
        glColor4f(1, 1, 1, 1);
    }
    void EndTexture(bool blend) override {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        if (blend) {
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_BLEND);
        }
    }
    void SetColor(const EarthGLCore::Color& c) override { glColor4f(c.red, c.green, c.blue, c.alpha); }
    void SetLineWidth(float width) override { glLineWidth(width); }
    void Begin(Primitive primitive) override { glBegin(primitive == Primitive::kQuadStrip ? GL_QUAD_STRIP : GL_LINE_STRIP); }
    void TexCoord(float s, float t) override { glTexCoord2f(s, t); }
    void Vertex(float x, float y, float z) override { glVertex3f(x, y, z); }
    void End() override { glEnd(); }
};

// Null when the resource is missing or empty. Resource memory belongs to the module, so nothing is
// freed here.
std::shared_ptr<const EarthGLCore::LoadedTexture> LoadJPEGResource(int id) {
    const HRSRC found = FindResourceW(gInstance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return nullptr;
    const DWORD size = SizeofResource(gInstance, found);
    const HGLOBAL loaded = LoadResource(gInstance, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return nullptr;
    return EarthGLCore::DecodeJPEG(bytes, size);
}

// A function-local static, built at first use. LoadMissingPictures fills its empty entries,
// SetPictures replaces the whole set, and Paint reads it afresh each time.
EarthGLCore::Pictures& PictureSlot() {
    static EarthGLCore::Pictures pictures;
    return pictures;
}

// The pixel format of the hidden host: with acceleration off, the best generic (unaccelerated)
// format of the screen's depth, double-buffered first, then the fewest depth, stencil and
// accumulation bits above 16 depth bits; else, and when none is found, the system's choice.
int ChooseGlobePixelFormat(HDC dc, PIXELFORMATDESCRIPTOR& descriptor) {
    // Pixel formats are numbered from 1, so 0 can stand for none.
    int chosen = 0;
    if (!ShellFacade::PreferenceBool("openGLHardwareAcceleration", true)) {
        // DescribePixelFormat returns the highest format number, which serves as the count; on
        // failure it returns 0 and the list stays empty.
        const int count = DescribePixelFormat(dc, 1, sizeof descriptor, &descriptor);
        std::vector<EarthGLCore::PixelFormatInfo> formats(std::size_t(count > 0 ? count : 0));
        for (int format = 1; format <= count; ++format) {
            PIXELFORMATDESCRIPTOR p{};
            // A format that cannot be described keeps its default entry, so format n still sits at
            // index n - 1.
            if (!DescribePixelFormat(dc, format, sizeof p, &p)) continue;
            EarthGLCore::PixelFormatInfo& f = formats[std::size_t(format - 1)];
            f.openGL = p.dwFlags & PFD_SUPPORT_OPENGL;
            f.generic = p.dwFlags & PFD_GENERIC_FORMAT;
            f.drawToWindow = p.dwFlags & PFD_DRAW_TO_WINDOW;
            f.doubleBuffered = p.dwFlags & PFD_DOUBLEBUFFER;
            f.rgba = p.iPixelType == PFD_TYPE_RGBA;
            f.colorBits = p.cColorBits;
            f.depthBits = p.cDepthBits;
            f.stencilBits = p.cStencilBits;
            f.accumulationBits = p.cAccumBits;
        }
        chosen = EarthGLCore::BestUnacceleratedFormat(formats, GetDeviceCaps(dc, BITSPIXEL));
        if (!chosen) ShellAssertFailed("Cannot find unaccelerated pixel format");
    }
    // The enumeration above has overwritten the descriptor, so the request is built from zero.
    descriptor = PIXELFORMATDESCRIPTOR{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 24;
    descriptor.cDepthBits = 16;
    descriptor.iLayerType = PFD_MAIN_PLANE;
    if (!chosen) {
        chosen = ChoosePixelFormat(dc, &descriptor);
        if (!chosen) ShellAssertFailed("Cannot find any pixel format");
    } else {
        DescribePixelFormat(dc, chosen, sizeof descriptor, &descriptor);
    }
    return chosen;
}

// Makes the context current for the life of the object.
class CurrentContext {
public:
    // The test for null comes first because wglMakeCurrent with a null context would release the
    // current one instead of failing.
    CurrentContext(HDC dc, HGLRC context) : fCurrent(context && wglMakeCurrent(dc, context)) {}
    // Leaves no context current rather than restoring an earlier one, so these objects must not be
    // nested.
    ~CurrentContext() {
        if (fCurrent) wglMakeCurrent(nullptr, nullptr);
    }
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;
    explicit operator bool() const { return fCurrent; }

private:
    bool fCurrent;
};

}  // namespace

EarthGLWindow::EarthGLWindow() : fLogic([this] {
    // The callback can run before the window exists, hence the test. No erase is asked for, since
    // Paint covers the whole client area.
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}) {
    fLogic.SetNavRequest(this);
    LoadMissingPictures();
}

EarthGLWindow* EarthGLWindow::Create(HWND parent, int id) {
    (void)kGlobeClassesRegistered;
    // For a child window CW_USEDEFAULT means position and size zero, and WS_VISIBLE is absent, so
    // the caller has to place, size and show it. The menu argument carries the child's id.
    return static_cast<EarthGLWindow*>(WindowBase::Create(new EarthGLWindow, 0, kGlobeClass, L"", WS_CHILD, CW_USEDEFAULT,
                                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent,
                                                          reinterpret_cast<HMENU>(INT_PTR(id))));
}

// The order matters: OpenGL objects go while the context is current, the inner block then ends so
// that it is no longer current, and only then are the context, the device context and the host
// removed.
EarthGLWindow::~EarthGLWindow() {
    if (fContext) {
        {
            const CurrentContext current(fHostDC, fContext);
            if (current) {
                const FramebufferCalls& fb = Framebuffers();
                if (fFramebuffer) fb.deleteFramebuffers(1, &fFramebuffer);
                if (fColorBuffer) fb.deleteRenderbuffers(1, &fColorBuffer);
                if (fDepthBuffer) fb.deleteRenderbuffers(1, &fDepthBuffer);
            }
            fLogic.ReleaseTextures();
        }
        wglDeleteContext(fContext);
    }
    // Covers a window that never got a context; the textures then go without an OpenGL call.
    fLogic.ReleaseTextures();
    if (fHost) {
        ReleaseDC(fHost, fHostDC);
        DestroyWindow(fHost);
    }
}

const EarthGLCore::Pictures& EarthGLWindow::Pictures() { return PictureSlot(); }

// Runs for each new window but loads only entries that are still null, so pictures set earlier are
// kept and a failed load is tried again by the next window.
void EarthGLWindow::LoadMissingPictures() {
    EarthGLCore::Pictures& slot = PictureSlot();
    if (!slot.physiographic) slot.physiographic = LoadJPEGResource(IDP_EARTH_PHYSIOGRAPHIC);
    if (!slot.political) slot.political = LoadJPEGResource(IDP_EARTH_POLITICAL);
    if (!slot.pad) slot.pad = LoadJPEGResource(IDP_GLOBE_PAD);
}

void EarthGLWindow::SetPictures(const EarthGLCore::Pictures& pictures) { PictureSlot() = pictures; }

void EarthGLWindow::CreateContext() {
    // Never shown; its size has no bearing on the picture, which is drawn into the frame buffer.
    // Any failure below leaves fContext null, and Paint then fills the window black.
    fHost = CreateWindowExW(WS_EX_TOOLWINDOW, kHostClass, L"", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, gInstance, nullptr);
    if (!fHost) return;
    fHostDC = GetDC(fHost);
    PIXELFORMATDESCRIPTOR descriptor{};
    fPixelFormat = ChooseGlobePixelFormat(fHostDC, descriptor);
    // The pixel format has to be set before wglCreateContext, which takes it from the device
    // context.
    if (!fPixelFormat || !SetPixelFormat(fHostDC, fPixelFormat, &descriptor)) return;
    fContext = wglCreateContext(fHostDC);
    const CurrentContext current(fHostDC, fContext);
    if (current && !Framebuffers().Complete()) {
        ShellAssertFailed("the OpenGL context offers no frame-buffer objects");
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(fContext);
        fContext = nullptr;
    }
}

// Needs the context current. An unchanged size only binds the existing buffer; a change from 300 x
// 200 to 301 x 200 rebuilds the frame buffer and both renderbuffers. The new buffer stays bound
// for drawing.
bool EarthGLWindow::PrepareFrameBuffer(int width, int height) {
    const FramebufferCalls& fb = Framebuffers();
    if (fFramebuffer && width == fBufferWidth && height == fBufferHeight) {
        fb.bindFramebuffer(kFramebuffer, fFramebuffer);
        return true;
    }
    if (fFramebuffer) fb.deleteFramebuffers(1, &fFramebuffer);
    if (fColorBuffer) fb.deleteRenderbuffers(1, &fColorBuffer);
    if (fDepthBuffer) fb.deleteRenderbuffers(1, &fDepthBuffer);
    fb.genFramebuffers(1, &fFramebuffer);
    fb.bindFramebuffer(kFramebuffer, fFramebuffer);
    fb.genRenderbuffers(1, &fColorBuffer);
    // Storage is given to whichever renderbuffer is bound, so each is bound before its
    // renderbufferStorage call.
    fb.bindRenderbuffer(kRenderbuffer, fColorBuffer);
    fb.renderbufferStorage(kRenderbuffer, kRGBA8, width, height);
    fb.framebufferRenderbuffer(kFramebuffer, kColorAttachment0, kRenderbuffer, fColorBuffer);
    fb.genRenderbuffers(1, &fDepthBuffer);
    fb.bindRenderbuffer(kRenderbuffer, fDepthBuffer);
    // The depth test uses the bound frame buffer's own depth attachment, not the host window's,
    // and it must match the colour buffer's size.
    fb.renderbufferStorage(kRenderbuffer, kDepthComponent16, width, height);
    fb.framebufferRenderbuffer(kFramebuffer, kDepthAttachment, kRenderbuffer, fDepthBuffer);
    fBufferWidth = width;
    fBufferHeight = height;
    return fb.checkFramebufferStatus(kFramebuffer) == kFramebufferComplete;
}

void EarthGLWindow::Paint() {
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region, so it is called even when nothing can be drawn;
    // otherwise WM_PAINT would keep coming.
    const HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    const int width = client.right, height = client.bottom;
    bool drawn = false;
    if (width > 0 && height > 0) {
        const CurrentContext current(fHostDC, fContext);
        if (current && PrepareFrameBuffer(width, height)) {
            glEnable(GL_DEPTH_TEST);
            glViewport(0, 0, width, height);
            GLRenderer renderer;
            fLogic.Paint(renderer, width, height, Pictures());
            glFlush();
            // Read back bottom-up, kept top-down.
            std::vector<DWORD> rows(std::size_t(width) * height);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            // Bytes in the order blue, green, red, alpha form a DWORD 0xAARRGGBB, the layout of a
            // 32-bit BI_RGB bitmap, so no conversion is needed. The read must precede the
            // unbinding, as it takes the bound frame buffer.
            glReadPixels(0, 0, width, height, kBGRA, GL_UNSIGNED_BYTE, rows.data());
            Framebuffers().bindFramebuffer(kFramebuffer, 0);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = height;  // bottom-up, as OpenGL reads
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, rows.data(), &info, DIB_RGB_COLORS);
            fFrame.resize(rows.size());
            // Turns the rows over and drops alpha: with height 3, row 0 of fFrame comes from row 2
            // of the read-back, and 0xFF336699 becomes 0x336699. A paint that fails leaves the
            // previous fFrame and its size in place.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    fFrame[std::size_t(y) * width + x] = rows[std::size_t(height - 1 - y) * width + x] & 0xFFFFFF;
            fFrameWidth = width;
            fFrameHeight = height;
            drawn = true;
        }
    }
    if (!drawn) FillRect(dc, &client, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &paint);
}

LRESULT EarthGLWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto size = [this] {
        RECT client;
        GetClientRect(hwnd, &client);
        return client;
    };
    // The casts to short keep the sign: with the mouse captured, a point left of the window
    // arrives as 0xFFFB and must become -5, not 65531.
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    switch (message) {
    case WM_CREATE: CreateContext(); return 0;
    case WM_PAINT: Paint(); return 0;
    // Claims the background is erased; Paint fills the whole client area, and erasing first would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
        // Capture brings the moves and the button's release here even when the cursor has left the
        // window.
        SetCapture(hwnd);
        // Shift and Ctrl come with the message, but Alt does not, so its state is asked for; a
        // negative value means it is down.
        const unsigned modifiers = ((wParam & MK_SHIFT) ? EarthGLWindowLogic::kShift : 0) |
                                   ((wParam & MK_CONTROL) ? EarthGLWindowLogic::kControl : 0) |
                                   (GetKeyState(VK_MENU) < 0 ? EarthGLWindowLogic::kAlt : 0);
        const RECT r = size();
        // The repeat timer runs only when fLogic asks for it by returning true; ButtonUp likewise
        // says whether to stop it.
        if (fLogic.ButtonDown(x, y, r.right, r.bottom, modifiers))
            SetTimer(hwnd, EarthGLWindowLogic::kRepeatTimer, EarthGLWindowLogic::kRepeatMilliseconds, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE: {
        const RECT r = size();
        fLogic.MouseMove(x, y, r.right, r.bottom);
        return 0;
    }
    case WM_LBUTTONUP:
        ReleaseCapture();
        if (fLogic.ButtonUp()) KillTimer(hwnd, EarthGLWindowLogic::kRepeatTimer);
        return 0;
    case WM_TIMER:
        if (wParam == EarthGLWindowLogic::kRepeatTimer) fLogic.TimerTick();
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
