// The globe window and the Projection Center dialog under Wine (see GlobeWineTest.h). The globe
// shows a test picture of 30-degree blocks, each its own colour, so that every pixel of the frame
// read back from OpenGL names the block of the sphere it shows; pixels are compared where the
// block is certain (3 degrees and more from every 10-degree line, which the graticule draws, below
// 70 degrees of latitude, where the parallels' chords stay clear, and away from the limb, the pad
// and the crosshair).

#include "GlobeWineTest.h"

#include "DialogsTestSupport.h"
#include "WineChecks.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/dialogs/FormDialog.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/shell/ShellStartup.h"
#include "win/windows/EarthGLWindow.h"
#include "win/windows/SplashWindow.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GlobeWineTest {

using WineChecks::Check;

namespace {

// Radians in one degree. The globe's orientation is in radians while the tests speak in degrees,
// so values are multiplied by this on the way in and divided by it on the way out.
constexpr double kGlobeDegree = 0.017453292519943295;
// Side of the host's square client area in pixels. The disc's radius is 0.8 of half the side, so
// 120 pixels about (150, 150); the mouse positions in GlobeMouse are written for this size and
// must change with it.
constexpr int kSide = 300;
// Path prefix of the screenshots, set once by Run. Empty turns them off.
std::string gScreenshots;

// Saves the whole screen, not only the globe: with the prefix "out" and the name "globe" the
// picture goes to out-globe.bmp.
void Capture(const std::string& name) {
    if (!gScreenshots.empty()) WineChecks::SaveBMP(WineChecks::CaptureScreen(), gScreenshots + "-" + name + ".bmp");
}

// The test picture's colour of the 30-degree block holding (latitude, longitude), as 0x00RRGGBB.
DWORD BlockColour(double latitude, double longitude) {
    // The clamps take in the far edges: longitude 180 gives floor(360 / 30) = 12 and falls back to
    // column 11, latitude -90 gives 6 and falls back to row 5.
    const int c = std::min(11, std::max(0, int(std::floor((longitude + 180) / 30))));
    const int r = std::min(5, std::max(0, int(std::floor((90 - latitude) / 30))));
    // Red alone tells the column and green alone the row, in steps of 19 and 40, far beyond the
    // tolerance of NearColour. No channel leaves its byte and none is 0, so a block is never
    // mistaken for the black background. Example: (25, 45) is column 7, row 2, hence red 153,
    // green 110, blue 60 + 30 * 4 = 180, or 0x996EB4.
    const DWORD red = 20 + 19 * c, green = 30 + 40 * r, blue = 60 + 30 * ((c + r) % 5);
    return (red << 16) | (green << 8) | blue;
}

// 360 x 180, one texel a degree.
EarthGLCore::Pictures BlockPictures() {
    auto base = std::make_shared<EarthGLCore::LoadedTexture>();
    base->width = 360;
    base->height = 180;
    base->pixels.resize(360 * 180 * 4);
    for (int i = 0; i < 180; ++i)
        for (int j = 0; j < 360; ++j) {
            // Texel centres: row 0 is latitude 89.5 and column 0 longitude -179.5, so no texel
            // samples a block's edge.
            const DWORD c = BlockColour(89.5 - i, -179.5 + j);
            // The picture holds four bytes a texel in the order red, green, blue, alpha, while
            // BlockColour has red in its highest used byte.
            std::uint8_t* p = &base->pixels[(std::size_t(i) * 360 + j) * 4];
            p[0] = std::uint8_t(c >> 16);
            p[1] = std::uint8_t(c >> 8);
            p[2] = std::uint8_t(c);
            p[3] = 255;
        }
    // The pad is one flat colour with no green at all; the blocks have a green of 30 or more, so
    // the two cannot be confused.
    auto pad = std::make_shared<EarthGLCore::LoadedTexture>();
    pad->width = pad->height = 64;
    pad->pixels.assign(64 * 64 * 4, 255);
    for (std::size_t k = 1; k < pad->pixels.size(); k += 4) pad->pixels[k] = 0;  // magenta
    // The first two slots share one picture, so the blocks look the same whichever of the two is
    // drawn.
    return {base, base, pad};
}

// The remainder is the signed distance to the nearest multiple of 10, from -5 to 5. So 27 gives -3
// and is certain, 28 gives -2 and is not. The blocks' edges are multiples of 30 and are kept clear
// by the same test.
bool Certain(double degrees) {
    const double r = std::fabs(std::remainder(degrees, 10.0));
    return r >= 3;
}

// Compares the three colour channels one by one and ignores the top byte. A difference of 1 is
// allowed for rounding on the way through OpenGL: 0x996EB4 matches 0x9A6DB4 but not 0x9B6EB4.
bool NearColour(DWORD a, DWORD b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    return true;
}

// A bare window with a globe in it, for tests that need no dialog. The destructor destroys only
// the host window and does not delete the globe itself. When creation fails `globe` stays null,
// and the other methods dereference it, so a test must look at `globe` first.
struct Host {
    HWND window = nullptr;
    EarthGLWindow* globe = nullptr;
    Host() {
        // gInstance has to be set by now, which Run does before the first test.
        window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, kSide, kSide, nullptr, nullptr,
                                 gInstance, nullptr);
        // 1034 is also the identifier under which the Projection Center dialog holds its globe.
        globe = EarthGLWindow::Create(window, 1034);
        if (!globe) return;
        // Sized without a repaint and only then shown and painted, so that the first frame a test
        // reads already has the full size.
        MoveWindow(globe->hwnd, 0, 0, kSide, kSide, FALSE);
        ShowWindow(globe->hwnd, SW_SHOW);
        Repaint();
    }
    ~Host() { DestroyWindow(window); }
    // RDW_UPDATENOW has the window painted before the call returns, so At reads the new
    // orientation without any message being pumped.
    void Repaint() const {
        RedrawWindow(globe->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // The frame is stored row by row from the top. Nothing checks the range: x and y must lie in 0
    // to 299 and a frame of kSide by kSide must have been painted.
    DWORD At(int x, int y) const { return globe->Frame()[std::size_t(y) * kSide + std::size_t(x)]; }
    const EarthGLCore::Globe& Front() const { return *globe->Logic().FrontGlobe(); }
};

// Every certain pixel of the frame shows the block of the sphere point under it: the count
// compared and the count that differ.
void CompareFrame(const Host& host, int& compared, int& differing) {
    // The centre and rotation come from the globe itself, so the comparison fits whatever view is
    // set. The two counts are only added to, so the caller passes them in as 0.
    const EarthGLCore::Globe& g = host.Front();
    // Every third pixel both ways gives 100 x 100 samples before the exclusions.
    for (int y = 0; y < kSide; y += 3)
        for (int x = 0; x < kSide; x += 3) {
            if (x < 76 && y < 76) continue;  // the pad
            if (std::abs(x - kSide / 2) < 8 && std::abs(y - kSide / 2) < 8) continue;  // the crosshair
            // Disc coordinates have the radius as their unit and v pointing up. Half a pixel is
            // 0.5 / 120, added to u and taken from v because pixel rows count downwards.
            const EarthGLCore::DiscPoint p = EarthGLCore::DiscPointAt(x, y, kSide, kSide, false);
            // Pixel centres, as OpenGL samples them.
            const EarthGLCore::DiscPoint centre{p.u + 0.5 / (0.8 * kSide / 2), p.v - 0.5 / (0.8 * kSide / 2), 0};
            // 0.75 is the square of 0.866, the sine of 60 degrees, so only points within 60
            // degrees of the view's centre are compared. Nearer the limb a pixel spans ever more
            // of the sphere: at 60 degrees it is already about one degree, still well inside the
            // margin of 3 that Certain keeps.
            if (centre.u * centre.u + centre.v * centre.v > 0.75) continue;
            double lat, lon;
            // SphereAt takes the view's angles in radians and returns the point in radians too;
            // Certain and BlockColour want degrees.
            EarthGLCore::SphereAt(centre, g.Latitude(), g.Longitude(), g.Rotation(), lat, lon);
            lat /= kGlobeDegree;
            lon /= kGlobeDegree;
            if (!Certain(lat) || !Certain(lon) || std::fabs(lat) > 70) continue;
            ++compared;
            if (!NearColour(host.At(x, y), BlockColour(lat, lon))) {
                ++differing;
                std::printf("  (%d, %d) shows %s, (%.2f, %.2f) is %s\n", x, y, WineChecks::Hex(host.At(x, y)).c_str(), lat,
                            lon, WineChecks::Hex(BlockColour(lat, lon)).c_str());
            }
        }
}

// Rows of PROJ's orthographic projection about a centre (tests/win/data/ortho-reference.csv, which
// leaves the view unturned): centre latitude, longitude, rotation, point latitude, longitude,
// x, y on the unit sphere; chosen visible and clear of the graticule.
struct OrthoRow {
    // All angles are in degrees. `rot` is not yet applied to x and y; GlobeFrames does that.
    double lat0, lon0, rot, lat, lon, x, y;
};
const OrthoRow kOrthoRows[] = {
    {1.057393651104, -16.817503260735, 20.869497294361, 23.417974183104, -55.593439214921, -0.574690041404438, 0.384166412664862},
    {1.057393651104, -16.817503260735, 20.869497294361, -4.689883370770, -36.556616454665, -0.336607077695520, -0.099060055782081},
    {29.062563964731, -132.241539518623, 160.199778009042, 44.281091236815, -135.104064147351, -0.035752987916766, 0.262935149764202},
    {29.062563964731, -132.241539518623, 160.199778009042, 64.750631527440, 175.787227513325, -0.336001002052381, 0.662927762590580},
    {29.062563964731, -132.241539518623, 160.199778009042, 23.238373046616, -114.758146454719, 0.276055911819094, -0.080856556082600},
    {51.152496477245, 120.042087012851, -32.262666291602, 55.703751732862, 154.783755949197, 0.321109867974325, 0.157583363020315},
    {51.152496477245, 120.042087012851, -32.262666291602, 66.001599587244, 84.668842818842, -0.235445266520120, 0.314747600797998},
    {51.152496477245, 120.042087012851, -32.262666291602, 24.683270394231, -174.493308273027, 0.826585313383430, -0.031917997432059},
    {51.152496477245, 120.042087012851, -32.262666291602, 44.028793555825, 125.985287529580, 0.074446089073707, -0.121002203639665},
    {-28.885912825869, -70.676706170460, 26.515386223293, -35.111624710125, -34.964074243493, 0.477502438194429, -0.182754311380107},
    {-28.885912825869, -70.676706170460, 26.515386223293, -43.194285692470, -84.351173736290, -0.172348095684834, -0.257123134732248},
    {-28.885912825869, -70.676706170460, 26.515386223293, -54.285939812380, -105.038639004693, -0.329474026479633, -0.478145278804412},
    {-28.885912825869, -70.676706170460, 26.515386223293, -23.932050467849, -95.043615533136, -0.377107875973328, 0.047022379892454},
};

// Sets the block pictures for the whole window class, and they stay set: UnacceleratedGlobe and
// GlobeMouse run with them until ProjectionCenterDialog puts the program's own back.
void GlobeFrames() {
    EarthGLWindow::SetPictures(BlockPictures());
    Host host;
    Check(host.globe && host.globe->HasContext(), "the globe window has an OpenGL context on its hidden host");
    // Everything below indexes the frame, which needs a globe that has painted.
    if (!host.globe || !host.globe->HasContext()) return;
    Check(host.globe->FrameWidth() == kSide && host.globe->FrameHeight() == kSide, "the first paint reads back a 300 x 300 frame");
    // Both corners lie about 209 pixels from the centre, well outside the disc's 120. The top-left
    // corner belongs to the pad.
    Check(host.At(kSide - 2, kSide - 2) == 0 && host.At(kSide - 2, 2) == 0, "outside the disc the background is black");
    Check(host.At(20, 40) == 0xFF00FF, "the pad's picture fills the top-left corner (" + WineChecks::Hex(host.At(20, 40)) + ")");

    // The first triple names std::array, which gives the other two their type. The views are a
    // plain one, a northern one turned one way and a southern one turned the other, so a wrong
    // sign in any of the angles shows.
    for (const auto& [lat0, lon0, rot] : {std::array{0.0, 0.0, 0.0}, {40.0, -30.0, 25.0}, {-65.0, 150.0, -110.0}}) {
        host.globe->OrientationChanged(lat0 * kGlobeDegree, lon0 * kGlobeDegree, rot * kGlobeDegree);
        host.Repaint();
        int compared = 0, differing = 0;
        CompareFrame(host, compared, differing);
        char what[160];
        std::snprintf(what, sizeof what, "centre (%g, %g) turned %g: %d of %d certain pixels show another block", lat0,
                      lon0, rot, differing, compared);
        // The lower bound on the compared pixels keeps the check from passing when nearly all of
        // them were excluded.
        Check(compared > 500 && differing == 0, what);
    }
    // The GDI picture is the frame.
    const HDC dc = GetDC(host.globe->hwnd);
    // Read from the window's own device context, so this tests what reached the window and not
    // merely what OpenGL handed back.
    const std::vector<DWORD> screen = WineChecks::ReadPixels(dc, kSide, kSide);
    ReleaseDC(host.globe->hwnd, dc);
    // Here the match must be exact, without NearColour's tolerance. The loop ends with the shorter
    // of the two buffers, and a short one fails the check because the count then cannot reach
    // 90000.
    int same = 0;
    for (std::size_t k = 0; k < screen.size() && k < host.globe->Frame().size(); ++k)
        same += (screen[k] & 0xFFFFFF) == host.globe->Frame()[k];
    Check(same == kSide * kSide, "GDI reads back the frame the window painted (" + std::to_string(same) + " of 90000)");

    int agreeing = 0, rows = 0;
    for (const OrthoRow& r : kOrthoRows) {
        host.globe->OrientationChanged(r.lat0 * kGlobeDegree, r.lon0 * kGlobeDegree, r.rot * kGlobeDegree);
        host.Repaint();
        // The reference has no rotation, so the point is turned counter-clockwise by `rot` first
        // and then scaled to pixels with y flipped. First row: (-0.5747, 0.3842) turned by 20.87
        // degrees is (-0.6738, 0.1542), times 120 is (-80.9, 18.5), which lands in pixel (69,
        // 131).
        const double c = std::cos(r.rot * kGlobeDegree), s = std::sin(r.rot * kGlobeDegree);
        const double xv = r.x * c - r.y * s, yv = r.x * s + r.y * c;
        const int px = int(std::floor(kSide / 2.0 + xv * 0.8 * kSide / 2)), py = int(std::floor(kSide / 2.0 - yv * 0.8 * kSide / 2));
        ++rows;
        agreeing += NearColour(host.At(px, py), BlockColour(r.lat, r.lon));
    }
    Check(agreeing == rows, "where PROJ's orthographic projection puts a point, the frame shows its block (" +
                                std::to_string(agreeing) + " of " + std::to_string(rows) + ")");
    Capture("globe");

    // Two globes: the view on the left, its antipodal view on the right.
    host.globe->SetViewMode(EarthGLWindowLogic::kTwoGlobes);
    // The antipode of (25, 45) is (-25, 45 - 180 = -135). Both are 5 degrees from the nearest
    // graticule lines, so the pixels at the middle of each half show a block and not a line.
    host.globe->OrientationChanged(25 * kGlobeDegree, 45 * kGlobeDegree, 0);
    host.Repaint();
    Check(NearColour(host.At(kSide / 4, kSide / 2 - 1), BlockColour(25, 45)) &&
              NearColour(host.At(3 * kSide / 4, kSide / 2 - 1), BlockColour(-25, -135)),
          "two globes show the centre on the left and its antipode on the right");
    // The flat map: the picture stretched over the window, north up, -180 degrees at the left.
    host.globe->SetViewMode(EarthGLWindowLogic::kFlatMap);
    host.Repaint();
    int flatCompared = 0, flatDiffering = 0;
    for (int y = 1; y < kSide; y += 4)
        for (int x = 1; x < kSide; x += 4) {
            // A pixel is 0.6 degrees high and 1.2 wide: x = 1, y = 1 has its centre at latitude
            // 89.1, longitude -178.2.
            const double lat = 90 - (y + 0.5) * 180 / kSide, lon = -180 + (x + 0.5) * 360 / kSide;
            // Only the edges between blocks are left out, where neighbouring colours may blend.
            // The 10-degree lines and the top-left corner are compared, so a graticule or a pad
            // drawn on the flat map would fail the check.
            if (std::fabs(std::remainder(lat, 30.0)) < 1.5 || std::fabs(std::remainder(lon, 30.0)) < 2) continue;
            ++flatCompared;
            flatDiffering += !NearColour(host.At(x, y), BlockColour(lat, lon));
        }
    Check(flatCompared > 4000 && flatDiffering == 0, "the flat map shows each block where it lies (" +
                                                         std::to_string(flatDiffering) + " of " +
                                                         std::to_string(flatCompared) + " pixels differ)");
    host.globe->SetViewMode(EarthGLWindowLogic::kOneGlobe);
}

// With acceleration turned off the globe asks for the best generic format and draws the same.
void UnacceleratedGlobe() {
    // Set before the host is created, so that a new window chooses its pixel format with the
    // preference off. The inner block destroys that window before the preference is turned on
    // again.
    DialogsTestSupport::SetPreferenceBool("openGLHardwareAcceleration", false);
    {
        Host host;
        const bool drawn = host.globe && host.globe->HasContext() && host.globe->FrameWidth() == kSide;
        int compared = 0, differing = 0;
        if (drawn) CompareFrame(host, compared, differing);
        Check(drawn && compared > 400 && differing == 0,
              "without acceleration the globe draws the same (" + std::to_string(differing) + " of " +
                  std::to_string(compared) + " certain pixels differ)");
    }
    DialogsTestSupport::SetPreferenceBool("openGLHardwareAcceleration", true);
}

void GlobeMouse() {
    Host host;
    if (!host.globe) return;
    const HWND w = host.globe->hwnd;
    // Rounded to whole degrees, so that the conversion to radians and back cannot upset the
    // comparisons with ==.
    const auto degrees = [&](double radians) { return std::lround(radians / kGlobeDegree); };
    host.globe->OrientationChanged(0, 0, 0);
    // The pad's latitude button held: one step at once, then steps on the 25 ms timer after ten ticks.
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20));
    Check(degrees(host.Front().Latitude()) == 1, "a press on the pad's top button steps the latitude at once");
    // The press itself accounts for one step, so reaching 4 takes at least three from the timer.
    // Messages must be pumped here, or the timer would never be delivered.
    const bool repeated = WineChecks::PumpUntil(5000, [&] { return degrees(host.Front().Latitude()) >= 4; });
    Check(repeated, "held, the button keeps stepping on its timer");
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(30, 20));
    // Read after the release, so steps made up to then are counted in. The 300 ms that follow
    // would hold twelve ticks of a timer still running.
    const long held = degrees(host.Front().Latitude());
    WineChecks::Pump(300);
    Check(degrees(host.Front().Latitude()) == held, "released, the stepping stops at " + std::to_string(held));

    // A drag around the disc from its right to its top turns the view a quarter turn.
    host.globe->OrientationChanged(0, 0, 0);
    // Both ends are about 145 pixels from the centre, outside the disc's 120: the drag goes from
    // the direction of 0 degrees to that of 90.
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(295, 149));
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 5));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(150, 5));
    Check(degrees(host.Front().Rotation()) == 90 && degrees(host.Front().Latitude()) == 0,
          "a drag a quarter turn counter-clockwise around the globe adds 90 degrees of rotation");

    // A click half a radius right of the centre centres that point: 30 degrees east.
    host.globe->OrientationChanged(0, 0, 0);
    // 60 of 120 pixels is half the radius, and the arcsine of 0.5 is 30 degrees. Press and release
    // at the same place make it a click and not a drag.
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150 + 60, 149));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(150 + 60, 149));
    Check(degrees(host.Front().Longitude()) == 30 && degrees(host.Front().Latitude()) == 0,
          "a click half a radius east of the centre centres the point 30 degrees east");
}


// A map whose boundary is a circle of 20 degrees about (0, 0): on the globe the circle's inside
// shows the picture as it is, the outside darkened to 77/256 (alpha 0.7 of black).
void ShadedBoundary() {
    // Changes the open document, so it needs one open and leaves an undo step that the end of this
    // function takes back.
    Check(DialogsTestSupport::SetSmallCircleBoundary(0, 0, 0, 20), "the Mollweide map takes a circle as its boundary");
    EarthGLWindow::SetPictures(BlockPictures());
    const bool steered = WineChecks::SteerDialog(
        [&](HWND dialog) {
            SetDlgItemTextW(dialog, 1102, L"0");
            SetDlgItemTextW(dialog, 1103, L"0");
            SetDlgItemTextW(dialog, 1059, L"0");
            const HWND globeWindow = GetDlgItem(dialog, 1034);
            // The cast gives null when the control is not a globe. The Cancel further down stands
            // outside this condition, so the dialog is closed either way.
            auto* globe = dynamic_cast<EarthGLWindow*>(WindowBase::FromHandle(globeWindow));
            if (globe) {
                RedrawWindow(globeWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                // The dialog decides the globe's size, so the side is taken from the frame and not
                // from kSide.
                const int side = globe->FrameWidth();
                const EarthGLCore::Globe& g = *globe->Logic().FrontGlobe();
                // Finds the pixel of a point on the sphere, the reverse of CompareFrame's way. It
                // does not test for visibility: the points asked for must be on the near side and
                // clear of the pad and the graticule.
                const auto at = [&](double lat, double lon) {
                    const EarthGLCore::ViewVector v = g.ToView(lat * kGlobeDegree, lon * kGlobeDegree);
                    const int x = int(std::floor(side / 2.0 + v.x * 0.8 * side / 2));
                    const int y = int(std::floor(side / 2.0 - v.y * 0.8 * side / 2));
                    return globe->Frame()[std::size_t(y) * side + x];
                };
                const auto darkened = [](DWORD c) {
                    DWORD d = 0;
                    // Each channel is scaled alone in whole numbers. The block at (35, 35) has red
                    // 153, green 70, blue 150 and becomes 46, 21, 45.
                    for (int shift : {0, 8, 16}) d |= ((((c >> shift) & 0xFF) * 77) >> 8) << shift;
                    return d;
                };
                // The first point is about 7 degrees from the circle's centre, the other two about
                // 48 and 50, in opposite quarters of the globe, so all are far from the edge at
                // 20.
                const DWORD inside = at(5, 5), outside = at(35, 35), south = at(-25, -45);
                Check(NearColour(inside, BlockColour(5, 5)), "inside the circle the picture shows as it is (" +
                                                                 WineChecks::Hex(inside) + ")");
                Check(NearColour(outside, darkened(BlockColour(35, 35))) && NearColour(south, darkened(BlockColour(-25, -45))),
                      "outside it the picture is darkened to 30 % (" + WineChecks::Hex(outside) + ", " +
                          WineChecks::Hex(south) + ")");
                Capture("projection-center-boundary");
            }
            // Posted and not sent, so this function returns before the dialog handles its closing.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
        },
        [] { DialogsTestSupport::Command(40145); });
    Check(steered, "Projection Center opens over the circled map and closes with Cancel");
    // Cancel adds no undo step, so this one undo takes back the circle.
    DialogsTestSupport::Undo();
    EarthGLWindow::SetPictures({});
}

void ProjectionCenterDialog() {
    EarthGLWindow::SetPictures({});  // the program's own pictures again
    const int undoBefore = DialogsTestSupport::UndoCount();
    const std::vector<double> before = DialogsTestSupport::ProjectionCenterDegrees(0);
    Check(before.size() == 3 && DialogsTestSupport::BoundaryPolicy(0) == 0, "the Mollweide map has a centre, its boundary on the graticule");
    // `fill` runs once in each of two dialogs. This flag outlives the first, so the second run
    // takes the other branch and checks what was remembered.
    bool politicalSeen = false;
    const auto fill = [&](HWND dialog) {
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const HWND globeWindow = GetDlgItem(dialog, 1034);
        auto* globe = dynamic_cast<EarthGLWindow*>(WindowBase::FromHandle(globeWindow));
        Check(globe != nullptr, "the globe stands where the placeholder was");
        if (!globe) return;
        RECT r;
        GetClientRect(globeWindow, &r);
        Check(r.right == r.bottom && r.right > 200, "the globe is square (" + std::to_string(r.right) + ")");
        SetDlgItemTextW(dialog, 1102, L"30N");
        SendMessageW(GetDlgItem(dialog, 1031), BM_CLICK, 0, 0);
        Check(std::lround(globe->Logic().FrontGlobe()->Latitude() / kGlobeDegree) == 30, "typing the latitude turns the globe");
        // The pad's top button: the globe turns through the dialog, which writes the field.
        SendMessageW(globeWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20));
        SendMessageW(globeWindow, WM_LBUTTONUP, 0, MAKELPARAM(30, 20));
        const std::string latitude = WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(GetDlgItem(dialog, 1102)));
        // Only the start of the text is compared; whatever the field writes after the degrees does
        // not matter here.
        Check(latitude.rfind("31", 0) == 0, "a step on the globe's pad writes the latitude field (" + latitude + ")");
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const std::vector<DWORD>& frame = globe->Frame();
        // A third of the way across, at mid-height: on the disc but clear of the crosshair. An
        // empty frame yields 0 and so fails the check.
        const DWORD middle = frame.empty() ? 0 : frame[std::size_t(r.bottom / 2) * r.right + r.right / 3];
        Check(middle != 0, "the globe shows the Earth (" + WineChecks::Hex(middle) + ")");
        const DWORD pad = frame.empty() ? 0 : frame[std::size_t(40) * r.right + 20];
        Check(pad != 0, "the navigation pad shows in the top-left corner (" + WineChecks::Hex(pad) + ")");
        // The view type: the political style clears to light grey; the choice is kept at once.
        const auto corner = [&] {
            RedrawWindow(globeWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            const std::vector<DWORD>& f = globe->Frame();
            // The bottom-right corner is outside the disc and shows the bare background. An empty
            // frame yields 1, which is neither black nor the grey, so every check on the corner
            // then fails.
            return f.empty() ? DWORD(1) : f[std::size_t(r.bottom - 3) * r.right + r.right - 3];
        };
        if (!politicalSeen) {
            Check(corner() == 0, "the physiographic globe stands on black");
            Capture("projection-center");
            SendMessageW(GetDlgItem(dialog, 1105), BM_CLICK, 0, 0);
            Check(NearColour(corner(), 0xB3B3B3) && DialogsTestSupport::PreferenceInt("earthGLStyle", -1) == 1,
                  "Political turns the globe's background light grey and is stored at once (" + WineChecks::Hex(corner()) + ")");
            Capture("projection-center-political");
            politicalSeen = true;
        } else {
            Check(NearColour(corner(), 0xB3B3B3) && SendMessageW(GetDlgItem(dialog, 1105), BM_GETCHECK, 0, 0) == BST_CHECKED,
                  "the next dialog opens on the political view, though the first was cancelled");
            // Goes back to the style the first dialog began with, so ShadedBoundary is not left
            // with the political view.
            SendMessageW(GetDlgItem(dialog, 1104), BM_CLICK, 0, 0);
            Check(corner() == 0, "Physiographic turns it black again");
        }
    };
    const auto steer = [&](int button) {
        return WineChecks::SteerDialog(
            [&](HWND dialog) {
                fill(dialog);
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
            },
            [] { DialogsTestSupport::Command(40145); });
    };
    // Cancel has to come before OK: the second dialog relies on the style picked in the first, and
    // the undo count is compared with the one taken before either.
    Check(steer(IDCANCEL), "Projection Center opens from its command and closes with Cancel");
    Check(DialogsTestSupport::UndoCount() == undoBefore && DialogsTestSupport::ProjectionCenterDegrees(0) == before &&
              DialogsTestSupport::BoundaryPolicy(0) == 0,
          "Cancel changes nothing");
    Check(steer(IDOK), "Projection Center closes with OK");
    const std::vector<double> after = DialogsTestSupport::ProjectionCenterDegrees(0);
    // 31 is the typed 30 plus one step on the pad. The longitude was not touched, so it may differ
    // only by rounding, and the boundary policy moves from 0 to 1 within the same undo step.
    Check(DialogsTestSupport::UndoCount() == undoBefore + 1 && after.size() == 3 && std::fabs(after[0] - 31) < 1e-9 &&
              std::fabs(after[1] - before[1]) < 1e-6 && DialogsTestSupport::BoundaryPolicy(0) == 1,
          "OK writes the centre (31 degrees north) and the moving boundary as one undo step");
    DialogsTestSupport::Undo();
    Check(DialogsTestSupport::ProjectionCenterDegrees(0) == before, "undo restores the centre");
    // Runs after the undo, when the map has its first centre and boundary again, and while the
    // document is still open.
    ShadedBoundary();
}

}  // namespace

int Run(HINSTANCE instance, const std::string& screenshots) {
    gScreenshots = screenshots;
    ShellStartup::NameProgramLocation();
    // Scripted prompts are in place before the shell starts, so a prompt during the run need not
    // wait for a user.
    ShellPrompts::Install(std::make_shared<ShellPrompts::ScriptedPrompts>());
    ShellFacade::Start(DocumentWindowManagerWin::Callbacks());
    // Set before the start-up callbacks and the first window, since Host passes it on when it
    // creates its window.
    gInstance = instance;
    StartupCallbacks::RunAll();
    ShellStartup::LoadMenus(false, false);
    // The splash's limit of 200 ms is shorter than the 400 ms pumped below, so the splash's time
    // is over before the first pixels are read from the screen.
    SplashWindow::SetTimeLimitMilliseconds(200);
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    Check(frame != nullptr, "the frame is created");
    // The failed check has just been counted, so this returns a number above 0.
    if (!frame) return WineChecks::ChecksFailed();
    SetWindowPos(frame->hwnd, nullptr, 0, 0, 900, 700, SWP_NOZORDER);
    WineChecks::Pump(400);
    FormDialog::Install();

    GlobeFrames();
    UnacceleratedGlobe();
    GlobeMouse();
    // The tests before this work on bare globes; the dialog needs a map to act on.
    Check(DialogsTestSupport::OpenMapDocument(), "a document with two maps is open in a document view");
    ProjectionCenterDialog();
    DialogsTestSupport::CloseMapDocument();

    // Taken down in the reverse order of the start: dialogs, frame, then the shell. The short pump
    // lets messages left by the frame's destruction be handled before the shell stops.
    FormDialog::Uninstall();
    DestroyWindow(frame->hwnd);
    WineChecks::Pump(100);
    ShellFacade::Stop();
    std::printf("%d checks, %d failed\n", WineChecks::ChecksRun(), WineChecks::ChecksFailed());
    return WineChecks::ChecksFailed();
}

}  // namespace GlobeWineTest
