// The animation of two real maps (Miller cylindric and Mollweide, the earth image drawn on each):
// the frame factory's weights and blends, frames compared pixel for pixel with the same maps
// exported alone, the alignment of the final frames checked with ImageMagick, and an export
// killed in the middle (a child process of this program) resumed from what it left.
//
// The controller's test program registers a stand-in under the map page item's type name; these
// tests put the real map page item back while they run.

#include "AnimationTestSupport.h"
#include "EarthMaps.h"
#include "ExceptionText.h"

#include "framework/tests/controller/documents/DocumentsTestSupport.h"

#include "controller/export/RasterExport.h"
#include "map/blend/MapBlend.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sys/types.h>
#include <unistd.h>

namespace {

using namespace AnimationTest;
using Descriptor = MapPageItemChurnDescriptor::Class;

constexpr const char* kChildFolderVariable = "LUM_ANIMATION_CHILD_FOLDER";
// Where the pictures to look at go: the temporary folder as the program started (each test's own
// temporary folder goes with the test).
const std::string kPictureFolder = testing::TempDir();

// Waits until nothing renders any more, publishing between looks as the UI thread does.
void WaitForRendering() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        BetweenTicks();
        if (!ThreadRenderedObjectManager::Instance().HasDrawing()) return;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the maps did not finish rendering";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class AnimationMaps : public FramesFixture {
protected:
    void SetUp() override {
        FramesFixture::SetUp();
        if (!File::Exist(UTF8String(kEarthImage)))
            GTEST_SKIP() << "the earth image " << kEarthImage << " is not installed (Debian package xplanet-images)";
        const ModelObjectRegistration<MapPageItem> real(MapPageItem::kTypeName);
        source = LumDocumentUtils::NewDocument(Vector2());
        AnimationDocumentController controller(source);
        // Added in this order, the Mollweide map is in front (position 0) and the Miller map behind.
        ASSERT_TRUE(controller.AddMapWithSettings(EarthMap("Miller cylindric", 1)));
        ASSERT_TRUE(controller.AddMapWithSettings(EarthMap("Mollweide", 1))) << controller.Message().s;
        const auto top = LumDocumentUtils::GetTopGroup(source);
        mollweide = std::dynamic_pointer_cast<MapPageItem>(top->GetChild(0));
        miller = std::dynamic_pointer_cast<MapPageItem>(top->GetChild(1));
        ASSERT_TRUE(miller && mollweide);
        WaitForRendering();
    }
    void TearDown() override {
        if (source) LumDocumentUtils::ReleaseThreadRenderedObjects(source);
        const ModelObjectRegistration<DocumentsTest::TestMap> standIn(DocumentsTest::TestMap::kTypeName);
        FramesFixture::TearDown();
    }

    AnimationSettings Settings(std::uint32_t frames) const {
        AnimationSettings settings = DefaultAnimationSettings(miller, mollweide);
        settings.frameCount = frames;
        settings.outputFolder = UTF8String(folder);
        return settings;
    }

    // The map of `settings` alone on a page fitted to it, exported as the render thread exports a
    // frame (RGBA, 8 bits, LZW, scale 1) into `path`; its page position of the geographic point
    // (degrees) in `point` when asked.
    void ExportAlone(MapPageItemChurnDescriptor::SharedConst settings, const std::string& path, Vector2* point = nullptr,
                     double latitude = 0, double longitude = 0) {
        const ModelObjectRegistration<MapPageItem> real(MapPageItem::kTypeName);
        const auto model = LumDocumentUtils::NewDocument(Vector2());
        AnimationDocumentController controller(model);
        ASSERT_TRUE(controller.AddMapWithSettings(settings)) << controller.Message().s;
        ASSERT_TRUE(controller.SizeDocumentToContent(0)) << controller.Message().s;
        WaitForRendering();
        if (point) {
            const auto map = std::dynamic_pointer_cast<MapPageItem>(LumDocumentUtils::GetTopGroup(model)->GetChild(0));
            ASSERT_TRUE(map->GeographicToPage(
                Spherical(latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree, 0), *point));
        }
        LumRasterFormatIOAdapter io(File::Open(UTF8String(path), File::kCreate));
        auto* writer = LumRasterFormat::TIFFWriterFactory(&io);
        ASSERT_TRUE(writer && writer->SetCompression(1));
        ExportDocument::RasterExportSettings export_;
        export_.model = model;
        export_.writer = writer;
        ExportDocument::ExportAsRaster(export_);
        LumRasterFormat::DisposeReaderWriter(writer);
        LumDocumentUtils::ReleaseThreadRenderedObjects(model);
    }

    // Runs the export of `settings` to its end as the dialog does. Its temporary frames are
    // copied aside (Kept) once all are drawn (the completed export removes them).
    std::unique_ptr<AnimationExportController> Export(const AnimationSettings& settings, IAnimationFrameFactory& factory) {
        const ModelObjectRegistration<MapPageItem> real(MapPageItem::kTypeName);
        AnimationOutput out;
        out.folder = settings.outputFolder;
        out.scale = settings.scale;
        auto controller = std::make_unique<AnimationExportController>(&factory, out);
        const std::string kept = Kept();
        if (TickUntil(*controller, [&] { return controller->GetState() >= AnimationExportController::kFinalizing; }) &&
            !controller->Failed()) {
            std::filesystem::create_directories(kept);
            for (const auto& name : Names(settings.outputFolder.s))
                if (name.find("-tempframe-") != std::string::npos)
                    std::filesystem::copy_file(settings.outputFolder.s + "/" + name, kept + "/" + name,
                                               std::filesystem::copy_options::overwrite_existing);
        }
        TickToEnd(*controller);
        return controller;
    }

    // Where Export keeps the copies of the temporary frames.
    std::string Kept() const { return root.Temp() + "/kept"; }
    // The frame's temporary frame as the export drew it (its copy).
    std::string TempFrame(std::uint32_t frame, TempFrameGeometry& g) const {
        AnimationOutput copies = output;
        copies.folder = UTF8String(Kept());
        return AnimationFrames::FindTempFrame(copies, frame, g).s;
    }

    std::shared_ptr<Model> source;
    std::shared_ptr<MapPageItem> miller, mollweide;
};

// ImageMagick's count of pixels that differ at all between two pictures (alpha included), or -1.
long DifferingPixels(const std::string& a, const std::string& b) {
    const ToolResult r = RunTool("compare -metric AE '" + a + "' '" + b + "' null:");
    char* end = nullptr;
    const long count = std::strtol(r.output.c_str(), &end, 10);
    return end == r.output.c_str() ? -1 : count;
}

TEST_F(AnimationMaps, TheLeftMapIsTheFirstAndWeightsRunFromStartToEnd) {
    // Both maps stand at (10, 10): a tie keeps the order given.
    EXPECT_EQ(DefaultAnimationSettings(miller, mollweide).firstMap, miller);
    EXPECT_EQ(DefaultAnimationSettings(mollweide, miller).firstMap, mollweide);
    AnimationDocumentController controller(source);
    ASSERT_TRUE(controller.MoveObjects({miller}, Vector2(400, 0), true)) << controller.Message().s;
    for (const auto& [a, b] : {std::pair{miller, mollweide}, std::pair{mollweide, miller}}) {
        const AnimationSettings settings = DefaultAnimationSettings(a, b);
        EXPECT_EQ(settings.firstMap, mollweide) << "the map further left";
        EXPECT_EQ(settings.secondMap, miller);
        EXPECT_EQ(settings.frameCount, 10u);
        EXPECT_EQ(settings.startWeight, 0.0);
        EXPECT_EQ(settings.endWeight, 1.0);
        EXPECT_EQ(settings.scale, 1.0);
        EXPECT_EQ(settings.alignment, AnimationSettings::kAlignCentres);
        EXPECT_TRUE(std::isnan(settings.alignLatitude));
    }
    struct Row {
        std::uint32_t count;
        double start, end;
        std::vector<double> weights;
    };
    const Row rows[] = {{10, 0, 1, {0, 1.0 / 9, 2.0 / 9, 3.0 / 9, 4.0 / 9, 5.0 / 9, 6.0 / 9, 7.0 / 9, 8.0 / 9, 1}},
                        {5, 0.5, 0.0, {0.5, 0.375, 0.25, 0.125, 0}},
                        {2, 0.25, 0.75, {0.25, 0.75}}};
    for (const Row& row : rows)
        for (std::uint32_t n = 1; n <= row.count; ++n)
            EXPECT_DOUBLE_EQ(AnimationFrameFactory::FrameWeight(n, row.count, row.start, row.end), row.weights[n - 1])
                << n << " of " << row.count;
    // The first and last frames have the two weights exactly (0.6 / 6 x 6 + 0.3 is not 0.9): a
    // last weight of 1 must give the second map itself, not a blend a rounding error short of it.
    EXPECT_EQ(AnimationFrameFactory::FrameWeight(1, 7, 0.3, 0.9), 0.3);
    EXPECT_EQ(AnimationFrameFactory::FrameWeight(7, 7, 0.3, 0.9), 0.9);
    EXPECT_EQ(AnimationFrameFactory::FrameWeight(7, 7, 0.1, 1.0), 1.0);
}

TEST_F(AnimationMaps, AFrameHoldsTheBlendAloneOnAPageFittedToIt) {
    const ModelObjectRegistration<MapPageItem> real(MapPageItem::kTypeName);
    AnimationSettings settings = Settings(3);
    AnimationFrameFactory factory(&settings);
    const auto model = LumDocumentUtils::NewDocument(Vector2());
    for (std::uint32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        AnimationDocumentController controller(model);
        controller.DeleteObjects(LumDocumentUtils::GetTopGroup(model)->GetChildren());
        Vector2 alignment;
        ASSERT_TRUE(factory.MakeFrame(controller, n, alignment)) << controller.Message().s;
        ASSERT_FALSE(controller.Failed()) << controller.Message().s;
        const auto top = LumDocumentUtils::GetTopGroup(model);
        ASSERT_EQ(top->ChildCount(), 1u);
        const auto map = std::dynamic_pointer_cast<MapPageItem>(top->GetChild(0));
        ASSERT_TRUE(map);
        const Rect2 bounds = map->Bounds();
        const Vector2 page = dynamic_cast<ILumDocument&>(*model->GetRoot()).GetSize();
        EXPECT_EQ(bounds.x0, 0);
        EXPECT_EQ(bounds.y0, 0);
        EXPECT_DOUBLE_EQ(page.x, bounds.x1);
        EXPECT_DOUBLE_EQ(page.y, bounds.y1);
        EXPECT_DOUBLE_EQ(alignment.x, bounds.x1 / 2);
        EXPECT_DOUBLE_EQ(alignment.y, bounds.y1 / 2);
        const auto descriptor = map->GetDescriptor();
        if (n == 1) { EXPECT_EQ(descriptor->fProjectionName.s, miller->GetDescriptor()->fProjectionName.s); }
        if (n == 2) { EXPECT_EQ(descriptor->fBlendFraction, 0.5); }
        if (n == 3) { EXPECT_EQ(descriptor->fProjectionName.s, mollweide->GetDescriptor()->fProjectionName.s); }
    }
    LumDocumentUtils::ReleaseThreadRenderedObjects(model);

    // Weights outside 0 to 1 are refused with the unit interval's range errors.
    for (const auto& [start, text] : {std::pair<double, const char*>{-0.5, "RangeError: rangeUnderflow"}, {1.5, "RangeError: rangeOverflow"}}) {
        AnimationSettings wrong = Settings(3);
        wrong.startWeight = start;
        AnimationFrameFactory bad(&wrong);
        const auto other = LumDocumentUtils::NewDocument(Vector2());
        AnimationDocumentController controller(other);
        Vector2 alignment;
        EXPECT_EQ(TextOf([&] { bad.MakeFrame(controller, 1, alignment); }), text);
    }
}

TEST_F(AnimationMaps, APointTheBlendedMapCannotShowFailsItsFrame) {
    const ModelObjectRegistration<MapPageItem> real(MapPageItem::kTypeName);
    AnimationSettings settings = Settings(3);
    settings.alignment = AnimationSettings::kAlignGeographicPoint;
    // The point left unset (the dialog's NaN): no map shows it.
    AnimationFrameFactory factory(&settings);
    const auto model = LumDocumentUtils::NewDocument(Vector2());
    AnimationDocumentController controller(model);
    Vector2 alignment;
    EXPECT_EQ(TextOf([&] { factory.MakeFrame(controller, 2, alignment); }), "Failed to map alignment point for frame 2");
    LumDocumentUtils::ReleaseThreadRenderedObjects(model);
}

// Three frames, weights 0, 0.5 and 1, centred: each final frame holds, at its offset, exactly
// the picture of the first map, the half blend and the second map exported alone.
TEST_F(AnimationMaps, FramesEqualTheFirstMapTheBlendAndTheSecondMapExportedAlone) {
    const AnimationSettings settings = Settings(3);
    AnimationFrameFactory factory(&settings);
    const auto controller = Export(settings, factory);
    ASSERT_FALSE(controller->Failed()) << controller->GetErrorMessage().s;
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"Animation-frame-00001.tif", "Animation-frame-00002.tif",
                                                       "Animation-frame-00003.tif"}))
        << "the completed export leaves only its final frames";

    const std::string alone[3] = {root.Temp() + "/alone-1.tif", root.Temp() + "/alone-2.tif", root.Temp() + "/alone-3.tif"};
    ExportAlone(miller->GetDescriptor(), alone[0]);
    ExportAlone(BlendedProjection::BlendMaps(*miller->GetDescriptor(), *mollweide->GetDescriptor(), 0.5), alone[1]);
    ExportAlone(mollweide->GetDescriptor(), alone[2]);
    const auto final = controller->FinalFrame();
    for (std::uint32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        TempFrameGeometry g;
        const std::string temp = TempFrame(n, g);
        EXPECT_EQ(DifferingPixels(temp, alone[n - 1]), 0);
        // The centre's pixel of every frame lands on the final frame's alignment pixel.
        EXPECT_EQ(g.x, AnimationFrames::AlignmentPixel(g.width / 2.0, 1));
        // Cropped as it is read (a crop written back would pass the edge pixels' premultiplied
        // colours through a second conversion).
        const std::string cropped = Path(Formatting::Printf("Animation-frame-%05u.tif", n).s) +
                                    Formatting::Printf("[%ux%u+%d+%d]", g.width, g.height, final.x - g.x, final.y - g.y).s;
        EXPECT_EQ(DifferingPixels(cropped, alone[n - 1]), 0) << cropped;
        const ToolResult size = RunTool("identify -format '%w %h' '" + Path(Formatting::Printf("Animation-frame-%05u.tif", n).s) + "'");
        EXPECT_EQ(size.output, Formatting::Printf("%d %d", final.width, final.height).s);
    }
    // For looking at: the frames side by side on grey.
    RunTool("convert '" + Path("Animation-frame-00001.tif") + "' '" + Path("Animation-frame-00002.tif") + "' '" +
            Path("Animation-frame-00003.tif") + "' -background grey50 -alpha remove -alpha off +append '" + kPictureFolder +
            "animation-frames.png'");
    RecordProperty("frames", kPictureFolder + "animation-frames.png");
}

// Aligned on a geographic point (20 N, 30 E): every frame has the point on the same pixel of its
// final frame, found independently through the map exported alone.
TEST_F(AnimationMaps, AGeographicAlignmentPointLandsOnOnePixelOfEveryFinalFrame) {
    AnimationSettings settings = Settings(4);
    settings.alignment = AnimationSettings::kAlignGeographicPoint;
    settings.alignLatitude = 20;
    settings.alignLongitude = 30;
    AnimationFrameFactory factory(&settings);
    const auto controller = Export(settings, factory);
    ASSERT_FALSE(controller->Failed()) << controller->GetErrorMessage().s;
    const auto final = controller->FinalFrame();
    std::string montage;
    for (std::uint32_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const double t = AnimationFrameFactory::FrameWeight(n, 4, 0, 1);
        Vector2 point;
        const std::string alone = root.Temp() + "/alone.tif";
        ExportAlone(BlendedProjection::BlendMaps(*miller->GetDescriptor(), *mollweide->GetDescriptor(), t), alone, &point,
                    20, 30);
        TempFrameGeometry g;
        const std::string temp = TempFrame(n, g);
        EXPECT_EQ(g.x, AnimationFrames::AlignmentPixel(point.x, 1));
        EXPECT_EQ(g.y, AnimationFrames::AlignmentPixel(point.y, 1));
        const std::string finalPath = Path(Formatting::Printf("Animation-frame-%05u.tif", n).s);
        const std::string cropped =
            finalPath + Formatting::Printf("[%ux%u+%d+%d]", g.width, g.height, final.x - g.x, final.y - g.y).s;
        EXPECT_EQ(DifferingPixels(cropped, temp), 0) << cropped;
        EXPECT_EQ(DifferingPixels(cropped, alone), 0) << cropped;
        // Outside the frame's own rectangle the final frame is transparent.
        const ToolResult alpha = RunTool("convert '" + finalPath + "' -alpha extract -fill black -draw 'rectangle " +
                                         Formatting::Printf("%d,%d %d,%d", final.x - g.x, final.y - g.y,
                                                            final.x - g.x + std::int32_t(g.width) - 1,
                                                            final.y - g.y + std::int32_t(g.height) - 1).s +
                                         "' -format '%[fx:maxima]' info:");
        EXPECT_EQ(alpha.output, "0");
        montage += " '" + finalPath + "'";
    }
    // For looking at: the frames laid over each other (the last on top), the alignment pixel ringed.
    RunTool("convert" + montage + " -background grey50 -flatten -fill none -stroke red -draw 'circle " +
            Formatting::Printf("%d,%d %d,%d", final.x, final.y, final.x + 6, final.y).s + "' '" + kPictureFolder +
            "animation-aligned.png'");
    RecordProperty("aligned", kPictureFolder + "animation-aligned.png");
}

// The frames of `settings`, but the making of frame `heldFrame` waits (five minutes at most, longer
// than its parent waits for anything) so that the export never gets past it: a process killed
// while it waits there has drawn some frames and never all, however fast it drew them.
class HeldFrameFactory final : public IAnimationFrameFactory {
public:
    HeldFrameFactory(const AnimationSettings* settings, std::uint32_t heldFrame) : fFrames(settings), fHeldFrame(heldFrame) {}
    std::uint32_t FrameCount() const override { return fFrames.FrameCount(); }
    bool MakeFrame(AnimationDocumentController& controller, std::uint32_t frame, Vector2& alignment) override {
        if (frame == fHeldFrame) std::this_thread::sleep_for(std::chrono::minutes(5));
        return fFrames.MakeFrame(controller, frame, alignment);
    }

private:
    AnimationFrameFactory fFrames;
    std::uint32_t fHeldFrame;
};

// The child's half of the next test: the export of six frames into the folder it is given,
// killed by the parent partway. Frame 5 is made only while frame 3 or 4 is drawn, once frames 1
// and 2 are written: held there, the child has written at least those two and at most four.
// Not run on its own.
TEST_F(AnimationMaps, DISABLED_ChildExportUntilKilled) {
    const char* into = std::getenv(kChildFolderVariable);
    ASSERT_NE(into, nullptr);
    AnimationSettings settings = Settings(6);
    settings.outputFolder = UTF8String(into);
    HeldFrameFactory factory(&settings, 5);
    Export(settings, factory);
}

TEST_F(AnimationMaps, AnExportKilledPartwayResumesDrawingOnlyTheMissingFrames) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    // Everything the child needs is made before the fork: after it, only exec.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kChildFolderVariable, std::strlen(kChildFolderVariable)) != 0) environment.emplace_back(*e);
    environment.push_back(std::string(kChildFolderVariable) + "=" + folder);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=AnimationMaps.DISABLED_ChildExportUntilKilled";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* const argv[] = {self, filter.data(), disabled.data(), nullptr};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execve(self, argv, envp.data());
        ::_exit(127);
    }
    // Killed once two frames are complete.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(AnimationFrames::TempFrameExists(output, 1) && AnimationFrames::TempFrameExists(output, 2)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";
    std::uint32_t drawn = 0;
    while (drawn < 6 && AnimationFrames::TempFrameExists(output, drawn + 1)) ++drawn;
    ASSERT_GE(drawn, 2u);
    ASSERT_LT(drawn, 6u) << "the child finished the drawing pass before it was killed";
    // Whatever the kill left of the next frame, a half-written picture under the provisional name
    // is there now, as a kill inside the render leaves it.
    TempFrameGeometry first;
    const std::string whole = ReadWholeBytes(AnimationFrames::FindTempFrame(output, 1, first).s);
    File::WriteAll(AnimationFrames::TempFramePath(output, drawn + 1, TempFrameGeometry{}), whole.substr(0, whole.size() / 2));

    const AnimationSettings settings = Settings(6);
    AnimationFrameFactory factory(&settings);
    const auto controller = Export(settings, factory);
    ASSERT_FALSE(controller->Failed()) << controller->GetErrorMessage().s;
    EXPECT_EQ(controller->RecoveredCount(), drawn);
    EXPECT_EQ(controller->FrameDurations().size(), 6u - drawn) << "only the missing frames are drawn";
    UTF8String status_, recovered, elapsed, remaining;
    controller->GetProgressTexts(status_, recovered, elapsed, remaining);
    EXPECT_EQ(recovered.s, Formatting::Printf("Recovered %u drawn frames", drawn).s);
    const auto names = Names(folder);
    EXPECT_EQ(names.size(), 6u) << "only the final frames stay";
    for (const auto& name : names) EXPECT_EQ(name.find("-tempframe-"), std::string::npos) << name;
    for (std::uint32_t n = 1; n <= 6; ++n)
        EXPECT_EQ(ReadTiff(Path(Formatting::Printf("Animation-frame-%05u.tif", n).s)).width, std::uint32_t(controller->FinalFrame().width));
}

}  // namespace
