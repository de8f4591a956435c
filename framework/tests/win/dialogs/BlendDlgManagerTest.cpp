// The Blend dialog: P offered and accepted only from 0 to 1, each map's settings in its pane
// (the differences first, in red), a failure to compare shown in both panes, and
// the two previews drawn by the core; and the preview's fitting rule.

#include "win/portable/dialogs/BlendDlgManager.h"
#include "win/portable/dialogs/PagePreview.h"

#include "FormTestSupport.h"

#include "controller/documents/DocumentController.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/ThreadRenderedImageItem.h"
#include "document/undo/ModelTransactionManager.h"
#include "map/pageitem/MapPageItem.h"
#include "map/settings/MapAttributes.h"

#include <algorithm>

namespace {

using BlendDlg = WinForms::BlendDlgManager;
using WinForms::HeadlessControls;

class BlendDialog : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        fModel = LumDocumentUtils::NewDocument(Vector2(2000, 1500));
        fController = std::make_shared<DocumentController>(fModel);
    }
    std::shared_ptr<ModelObject> AddMap(const char* projection) {
        EXPECT_TRUE(fController->AddMap(1, UTF8String(projection), 0, 2.0)) << projection;
        return fModel->GetRoot()->GetChild(0)->GetChild(0);
    }
    void SetQuality(const std::shared_ptr<ModelObject>& map, std::uint16_t quality) {
        EXPECT_TRUE(fController->SetMapAttributes({map}, {{MapAttribute::kRenderQuality, quality}}));
    }
    // Opens the dialog on the two maps with P; the template's placeholders are 160 x 100 pixels.
    void OpenOn(const std::shared_ptr<ModelObject>& left, const std::shared_ptr<ModelObject>& right, double p = 0.5) {
        fP = p;
        fMaps = {left, right};
        fDialog = std::make_unique<BlendDlg>(fMaps, fP);
        fControls.SetBounds(BlendDlg::kLeftPreview, {10, 10, 170, 110});
        fControls.SetBounds(BlendDlg::kRightPreview, {200, 10, 360, 110});
        Open(*fDialog, fControls, {{BlendDlg::kLeftPreview, "Left preview goes here"}});
    }
    const HeadlessControls::Control& Pane(int id) const { return fControls.At(id); }

    std::shared_ptr<Model> fModel;
    std::shared_ptr<DocumentController> fController;
    BlendDlg::Maps fMaps;
    double fP = 0;
    std::unique_ptr<BlendDlg> fDialog;
    HeadlessControls fControls;
};

TEST_F(BlendDialog, AcceptsPFromZeroToOneOnly) {
    const auto left = AddMap("Mollweide");
    const auto right = AddMap("sinusoidal");
    struct Case {
        const char* typed;
        bool accepted;
        double p;
    } cases[] = {
        {"0", true, 0},        {"1", true, 1},     {"0.25", true, 0.25}, {"1.0000", true, 1},
        {"1.5", false, 0},     {"-0.1", false, 0}, {"half", false, 0},   {"", false, 0},
        {"1.0001", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fControls = HeadlessControls();
        OpenOn(left, right);
        EXPECT_EQ(fControls.Text(BlendDlg::kProportion), "0.5");
        fControls.Type(*fDialog, BlendDlg::kProportion, c.typed);
        fControls.Click(*fDialog, WinForms::kOK);
        EXPECT_EQ(fControls.Ended(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(fControls.Code(), WinForms::kOK);
            EXPECT_EQ(fP, c.p);
            EXPECT_TRUE(TakeErrors().empty());
        } else {
            EXPECT_EQ(fP, 0.5) << "the caller's value is kept";
            EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Legal values for P are between 0.0 and 1.0"});
        }
    }
    fControls = HeadlessControls();
    OpenOn(left, right, 0.123456);
    EXPECT_EQ(fControls.Text(BlendDlg::kProportion), "0.1235");
    fControls.Click(*fDialog, WinForms::kCancel);
    EXPECT_TRUE(fControls.Ended());
    EXPECT_EQ(fControls.Code(), 0);
    EXPECT_EQ(fP, 0.123456);
}

// Each pane lists its map's settings, the left map's on the left: those in which the two maps
// differ come first and are the coloured part, ending with its line end (a difference that
// blocks a blend, here the render quality, before the others); the settings both share follow.
TEST_F(BlendDialog, PanesListEachMapsSettingsWithTheDifferencesFirstInRed) {
    const auto a = AddMap("Mollweide");
    const auto b = AddMap("Mollweide");
    OpenOn(a, b);
    for (const int pane : {BlendDlg::kLeftPane, BlendDlg::kRightPane}) {
        EXPECT_NE(Pane(pane).text.find("Mollweide"), std::string::npos) << "two equal maps show their settings";
        EXPECT_NE(Pane(pane).text.find("Render quality"), std::string::npos) << Pane(pane).text;
        EXPECT_EQ(Pane(pane).colored, "") << "and nothing in red";
    }
    EXPECT_EQ(Pane(BlendDlg::kLeftPane).text, Pane(BlendDlg::kRightPane).text);
    const std::string shared = Pane(BlendDlg::kLeftPane).text;

    const auto c = AddMap("sinusoidal");
    fControls = HeadlessControls();
    OpenOn(a, c);
    for (const int pane : {BlendDlg::kLeftPane, BlendDlg::kRightPane}) {
        const HeadlessControls::Control& shown = Pane(pane);
        const char* own = pane == BlendDlg::kLeftPane ? "Mollweide" : "sinusoidal";
        const char* theirs = pane == BlendDlg::kLeftPane ? "sinusoidal" : "Mollweide";
        ASSERT_FALSE(shown.colored.empty()) << "the projections differ";
        EXPECT_EQ(shown.text.compare(0, shown.colored.size(), shown.colored), 0) << "the red lines come first";
        EXPECT_NE(shown.colored.find(own), std::string::npos) << shown.colored;
        EXPECT_EQ(shown.text.find(theirs), std::string::npos) << shown.text;
        EXPECT_EQ(shown.colored.back(), '\n');
        EXPECT_NE(shown.text.find("Render quality", shown.colored.size()), std::string::npos)
            << "the settings both maps share follow";
        EXPECT_NE(shown.text.back(), '\n') << "no line end after the last line";
        EXPECT_EQ(shown.color, BlendDlg::kDifferenceColor);
    }
    EXPECT_LT(Pane(BlendDlg::kLeftPane).text.size() - Pane(BlendDlg::kLeftPane).colored.size(), shared.size())
        << "a setting that differs is not listed again among the shared ones";

    SetQuality(c, 2);
    fControls = HeadlessControls();
    OpenOn(a, c);
    for (const int pane : {BlendDlg::kLeftPane, BlendDlg::kRightPane}) {
        const std::string& colored = Pane(pane).colored;
        const std::size_t quality = colored.find("Render quality"),
                          projection = colored.find(pane == BlendDlg::kLeftPane ? "Mollweide" : "sinusoidal");
        ASSERT_NE(quality, std::string::npos) << colored;
        ASSERT_NE(projection, std::string::npos) << colored;
        EXPECT_LT(quality, projection) << "the difference that blocks a blend comes first";
        EXPECT_EQ(Pane(pane).text.find("Render quality", colored.size()), std::string::npos) << "listed once";
    }
    EXPECT_NE(Pane(BlendDlg::kLeftPane).colored, Pane(BlendDlg::kRightPane).colored) << "each map's own value";
}

TEST_F(BlendDialog, AFailedComparisonIsShownInBothPanesInsteadOfFailingTheDialog) {
    const auto map = AddMap("Mollweide");
    const auto poly = ModelObjectFactory::Construct<ColoredPoly>(fModel, ColoredPoly::kTypeName);
    OpenOn(map, poly);
    for (const int pane : {BlendDlg::kLeftPane, BlendDlg::kRightPane}) {
        EXPECT_EQ(Pane(pane).colored, "Error while analyzing differences: A blend needs two maps.\n");
        EXPECT_EQ(Pane(pane).text, Pane(pane).colored);
    }
    EXPECT_FALSE(fControls.Ended());
    EXPECT_TRUE(TakeErrors().empty());
    // P outside 0 to 1 cannot be compared at all.
    EXPECT_THROW(fDialog->ShowDifferences(fControls, -0.01), std::exception);
    EXPECT_THROW(fDialog->ShowDifferences(fControls, 1.01), std::exception);
}

// The preview fits the item without distortion, centred across the other direction; the
// rounding is half away from zero and the offset floored.
TEST(PagePreview, FitsTheItemCentredWithoutDistortion) {
    struct Case {
        double itemWidth, itemHeight;
        int width, height;
        WinForms::Rect expected;
    } cases[] = {
        {200, 100, 100, 100, {0, 25, 100, 75}},   // wider: full width
        {100, 200, 100, 100, {25, 0, 75, 100}},   // taller: full height
        {50, 50, 100, 100, {0, 0, 100, 100}},     // the same aspect
        {3, 1, 10, 10, {0, 3, 10, 6}},            // 3.33 high, its top floor(3.33)
        {4, 1, 10, 10, {0, 3, 10, 6}},            // 2.5 high rounds to 3
        {1, 1, 10, 5, {2, 0, 7, 5}},              // left floor(2.5)
        {-200, -100, 100, 100, {0, 25, 100, 75}}, // bounds given right to left
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinForms::PreviewRect(c.itemWidth, c.itemHeight, c.width, c.height), c.expected)
            << c.itemWidth << " x " << c.itemHeight << " in " << c.width << " x " << c.height;
}

TEST_F(BlendDialog, PreviewsAreTheItemsDrawnByTheCoreIntoTheirFittedRectangles) {
    // A red rectangle item twice as wide as high: red over the whole fitted picture.
    const auto poly = ModelObjectFactory::Construct<ColoredPoly>(fModel, ColoredPoly::kTypeName);
    {
        ModelTransaction transaction(fModel);
        poly->SetOwner(LumDocumentUtils::GetTopGroup(fModel));
        poly->SetColor(0xFF0000);
        for (const Vector2 corner : {Vector2(100, 100), Vector2(300, 100), Vector2(300, 200), Vector2(100, 200)})
            poly->AddPoint(corner);
        transaction.Commit();
    }
    const WinForms::Picture red = WinForms::RenderPreview(poly, 160, 100);
    EXPECT_EQ((WinForms::Rect{red.x, red.y, red.x + red.width, red.y + red.height}), (WinForms::Rect{0, 10, 160, 90}));
    ASSERT_EQ(red.pixels.size(), 160u * 80u);
    for (const std::uint32_t pixel : red.pixels) ASSERT_EQ(pixel, 0xFFFF0000u);
    EXPECT_TRUE(WinForms::RenderPreview(poly, 0, 100).pixels.empty());

    // A Mollweide map just added, still being drawn: the dialog waits for its drawing and shows it
    // fitted into the left preview, in the placeholder's place, the corners outside its ellipse
    // left transparent.
    const auto map = AddMap("Mollweide");
    OpenOn(map, poly);
    EXPECT_FALSE(dynamic_cast<ThreadRenderedImageItem&>(*map).IsDrawing());
    const HeadlessControls::Control& preview = fControls.At(BlendDlg::kLeftPreview);
    EXPECT_TRUE(preview.custom);
    EXPECT_EQ(preview.kind, WinForms::CustomWindow::kPicture);
    EXPECT_EQ(preview.text, "");
    const WinForms::Picture& shown = preview.picture;
    ASSERT_EQ(shown.width, 160);
    ASSERT_GT(shown.height, 60);
    ASSERT_LT(shown.height, 100);
    EXPECT_EQ(shown.y, (100 - shown.height) / 2);
    const auto at = [&](int x, int y) { return shown.pixels[std::size_t(y) * 160 + std::size_t(x)]; };
    // A map without databases draws its graticule and outline over nothing: the equator and the
    // central meridian cross at the centre, the outline touches the picture's left edge there.
    EXPECT_GT(at(80, shown.height / 2) >> 24, 0u) << "the map's centre";
    EXPECT_GT(std::max({at(0, shown.height / 2), at(1, shown.height / 2), at(2, shown.height / 2)}) >> 24, 0x40u);
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(159, shown.height - 1), 0u);
    EXPECT_EQ(fControls.At(BlendDlg::kRightPreview).picture.pixels, red.pixels);
}

}  // namespace

