// The frame files of an animation export: their names, how a frame's temporary file is found
// again (and a provisional one passed over), and the render and finalize threads on small frames.

#include "AnimationTestSupport.h"

#include "controller/animation/AnimationFrameFiles.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/undo/ModelTransactionManager.h"

#include "ExceptionText.h"

#include "runtime/formatting/Formatting.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace {

using namespace AnimationTest;

// Works on the names in the fixture's folder. Finding a temporary frame reads only its file name,
// so most of these tests use files with arbitrary bytes.
class FrameFiles : public FramesFixture {
protected:
    void Touch(const std::string& name, const std::string& bytes = "not a picture") {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // Returns the full path of the frame's temporary file and fills `g` with the geometry read
    // from its name.
    std::string Find(std::uint32_t frame, TempFrameGeometry& g) {
        return AnimationFrames::FindTempFrame(output, frame, g).s;
    }
    // Returns the text of the exception that the search throws, for the cases where no single
    // usable file exists.
    std::string FindError(std::uint32_t frame) {
        return TextOf([&] {
            TempFrameGeometry g;
            AnimationFrames::FindTempFrame(output, frame, g);
        });
    }
};

TEST_F(FrameFiles, NamesCarryTheFrameNumberWithAtLeastFiveDigitsAndTheGeometry) {
    struct Row {
        std::uint32_t frame;
        TempFrameGeometry g;
        const char* temp;
        const char* final;
    };
    const Row rows[] = {
        {7, {640, 480, 320, 240}, "Animation-tempframe-00007_640_480_320_240.tif", "Animation-frame-00007.tif"},
        {1, {1, 2, -3, -40}, "Animation-tempframe-00001_1_2_-3_-40.tif", "Animation-frame-00001.tif"},
        {123456, {30000, 9, 0, 0}, "Animation-tempframe-123456_30000_9_0_0.tif", "Animation-frame-123456.tif"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AnimationFrames::TempFramePath(output, row.frame, row.g).s, folder + "/" + row.temp);
        EXPECT_EQ(AnimationFrames::FinalFramePath(output, row.frame).s, folder + "/" + row.final);
    }
}

TEST_F(FrameFiles, ATemporaryFrameIsFoundByItsNumberAloneWithItsGeometry) {
    // Frames 10000 and 100000 share their first five digits; neither pattern finds the other.
    const std::pair<std::uint32_t, TempFrameGeometry> frames[] = {
        {4, {200, 100, -12, 57}}, {10000, {3, 4, 1, 2}}, {100000, {5, 6, 7, -8}}, {1000, {1, 1, 0, 0}}};
    for (const auto& [frame, g] : frames) Touch(TempName(frame, g.width, g.height, g.x, g.y));
    // A final frame of the same number must not count as a second copy of temporary frame 4.
    Touch("Animation-frame-00004.tif");
    for (const auto& [frame, g] : frames) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(AnimationFrames::TempFrameExists(output, frame));
        TempFrameGeometry found;
        EXPECT_EQ(Find(frame, found), Path(TempName(frame, g.width, g.height, g.x, g.y)));
        EXPECT_EQ(found.width, g.width);
        EXPECT_EQ(found.height, g.height);
        EXPECT_EQ(found.x, g.x);
        EXPECT_EQ(found.y, g.y);
    }
    EXPECT_FALSE(AnimationFrames::TempFrameExists(output, 5));
}

TEST_F(FrameFiles, AMissingDoubledOrMalformedTemporaryFrameIsRefusedWithItsText) {
    EXPECT_EQ(FindError(4), "Could not find animation temp frame 4 to finalize");
    Touch(TempName(4, 10, 10, 1, 1));
    Touch(TempName(4, 10, 10, 2, 2));
    EXPECT_EQ(FindError(4), "Found 2 occurances of animation temp frame 4 to finalize.  Expected only 1.");
    // In turn: a height that is no number, a missing value, a negative width, and one value too
    // many. All four begin like a name of frame 6, so they are reported as malformed and not as
    // missing.
    for (const char* name : {"Animation-tempframe-00006_10_x_1_1.tif", "Animation-tempframe-00006_10_10_1.tif",
                             "Animation-tempframe-00006_-10_10_1_1.tif", "Animation-tempframe-00006_10_10_1_1_9.tif"}) {
        SCOPED_TRACE(name);
        // Empties the folder for each name; with the previous file still there, the search could
        // meet two files for frame 6 instead of the single malformed one.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Touch(name);
        EXPECT_EQ(FindError(6), "Malformed animation temp frame filename: " + Path(name));
    }
}

// The fault this mends: a render killed or failed while it wrote its image leaves the provisional
// file, which matches the frame's pattern. Taken for a drawn frame, the next run would skip the
// frame and then fail to finalize it; it must count as not drawn, and never as a second copy.
TEST_F(FrameFiles, AProvisionalFileIsNeverTakenForADrawnFrame) {
    Touch(TempName(3, 0, 0, 0, 0), "II*\0half");
    EXPECT_FALSE(AnimationFrames::TempFrameExists(output, 3));
    // A provisional file gives the same text as no file at all.
    EXPECT_EQ(FindError(3), "Could not find animation temp frame 3 to finalize");
    Touch(TempName(3, 8, 9, 4, 4));
    EXPECT_TRUE(AnimationFrames::TempFrameExists(output, 3));
    TempFrameGeometry g;
    // With both files present, the provisional one is passed over and not counted as a duplicate.
    EXPECT_EQ(Find(3, g), Path(TempName(3, 8, 9, 4, 4)));
}

// What a completed export clears away: the frame's temporary files, provisional or complete, and
// nothing of another frame (10000 shares frame 1's first digits only in a careless pattern) nor
// any final frame.
TEST_F(FrameFiles, RemovingAFramesTemporaryFilesLeavesEveryOtherFile) {
    const std::vector<std::string> others{"Animation-frame-00001.tif", TempName(2, 5, 5, 0, 0), TempName(10000, 5, 5, 0, 0),
                                          "Other-tempframe-00001_5_5_0_0.tif"};
    for (const std::string& name : others) Touch(name);
    Touch(TempName(1, 8, 9, 4, 4));
    Touch(TempName(1, 0, 0, 0, 0));
    AnimationFrames::RemoveTempFrames(output, 1);
    std::vector<std::string> expected = others;
    // The comparison depends on order, so the expected names are put in the sorted order in which
    // Names lists the folder.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder), expected);
    AnimationFrames::RemoveTempFrames(output, 1);  // nothing left to remove: no failure
    AnimationOutput missing = output;
    missing.folder = UTF8String(folder + "/gone");
    // A folder that does not exist is treated like an empty one, without an exception.
    AnimationFrames::RemoveTempFrames(missing, 1);
    EXPECT_EQ(Names(folder), expected);
}

TEST_F(FrameFiles, TheAlignmentPixelRoundsHalvesUp) {
    struct Row {
        double points, scale;
        std::int32_t pixel;
    };
    // The expected values follow floor(points * scale + 0.5): -0.25 * 2 = -0.5 gives 0, -0.75 * 2
    // = -1.5 gives -1, and 100.2 * 3 = 300.6 gives 301. Halves go up for negative values too, not
    // away from zero.
    const Row rows[] = {{12.5, 2, 25}, {-0.25, 2, 0}, {-0.75, 2, -1}, {0.25, 1, 0}, {0.5, 1, 1}, {-0.5, 1, 0},
                        {-1.5, 1, -1}, {100.2, 3, 301}};
    for (const Row& row : rows) EXPECT_EQ(AnimationFrames::AlignmentPixel(row.points, row.scale), row.pixel) << row.points;
    EXPECT_THROW(AnimationFrames::AlignmentPixel(std::numeric_limits<double>::quiet_NaN(), 1), Formatting::Exception);
    // 3e9 is beyond the largest 32-bit signed pixel number, 2,147,483,647, so it is refused rather
    // than wrapped.
    EXPECT_THROW(AnimationFrames::AlignmentPixel(3e9, 1), Formatting::Exception);
}

// A document whose page is `width` x `height` points with one opaque red rectangle on it.
std::shared_ptr<Model> RedRectangleDocument(double width, double height, const Rect2& red) {
    const auto model = LumDocumentUtils::NewDocument(Vector2());
    ModelTransaction transaction(model);
    // The cast is to a reference, so a root of another type would throw std::bad_cast here instead
    // of giving a null pointer.
    dynamic_cast<ILumDocument&>(*model->GetRoot()).SetSize(Vector2(width, height));
    const auto poly = ModelObjectFactory::Construct<ColoredPoly>(model, ColoredPoly::kTypeName);
    poly->SetColor(0xFF0000);
    for (const Vector2 p : {Vector2(red.x0, red.y0), Vector2(red.x1, red.y0), Vector2(red.x1, red.y1), Vector2(red.x0, red.y1)})
        poly->AddPoint(p);
    poly->SetOwner(LumDocumentUtils::GetTopGroup(model));
    transaction.Commit();
    return model;
}

TEST_F(FrameFiles, TheRenderThreadWritesTheWholePageUnderItsCompleteName) {
    output.scale = 2;
    const auto model = RedRectangleDocument(100, 80, Rect2(10, 20, 50, 60));
    // A stale provisional file of a killed run and an older copy of the same frame are replaced.
    Touch(TempName(3, 0, 0, 0, 0), "II*\0half");
    Touch(TempName(3, 200, 160, 25, 15), "older");
    // At scale 2 the page of 100 x 80 points becomes 200 x 160 pixels. The alignment point (12.5,
    // 7.25) becomes (25, 14.5), and the half rounds up to 15, which gives the geometry in the
    // expected name.
    ExportRenderFrameThread thread(output, 3, model, Vector2(12.5, 7.25));
    thread.Start();
    // The outcome is read only after the join, when the thread no longer changes its state or its
    // files.
    thread.Join();
    ASSERT_FALSE(thread.Failed()) << thread.GetErrorMessage().s;
    EXPECT_EQ(thread.GetState(), thread_base::kFinished);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Animation-tempframe-00003_200_160_25_15.tif"});
    const Pixels frame = ReadTiff(Path("Animation-tempframe-00003_200_160_25_15.tif"));
    ASSERT_EQ(frame.width, 200u);
    ASSERT_EQ(frame.height, 160u);
    ASSERT_EQ(frame.channels, 4u);
    // Pixel (60, 80) is point (30, 40) at scale 2, inside the red rectangle; pixel (10, 10) is
    // point (5, 5), outside it.
    const std::uint8_t* inside = frame.At(60, 80);
    EXPECT_EQ((std::array<int, 4>{inside[0], inside[1], inside[2], inside[3]}), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(10, 10)[3], 0) << "the page around the rectangle is transparent";
    // Asks the external tool tiffinfo about the file; one line naming LZW shows that the image is
    // compressed that way.
    EXPECT_EQ(RunTool("tiffinfo '" + Path("Animation-tempframe-00003_200_160_25_15.tif") + "' | grep -c 'LZW'").output, "1\n");
}

TEST_F(FrameFiles, AFailedRenderLeavesNoFileThatCouldPassForTheFrame) {
    output.scale = 1000;  // 100,000 pixels wide: beyond what a TIFF export takes
    const auto model = RedRectangleDocument(100, 80, Rect2(10, 20, 50, 60));
    Touch(TempName(2, 0, 0, 0, 0), "II*\0half");
    ExportRenderFrameThread thread(output, 2, model, Vector2(1, 1));
    thread.Start();
    thread.Join();
    EXPECT_TRUE(thread.Failed());
    EXPECT_NE(thread.GetErrorMessage().s.find("100000 pixels wide"), std::string::npos) << thread.GetErrorMessage().s;
    // The failed render removes its own provisional file and the stale one, so the next run finds
    // nothing for frame 2 and draws it again.
    EXPECT_TRUE(Names(folder).empty());

    // The second case fails because the output folder does not exist; the thread must report that
    // as a failure with a text.
    output.folder = UTF8String(folder + "/missing");
    ExportRenderFrameThread nowhere(output, 2, model, Vector2(1, 1));
    nowhere.Start();
    nowhere.Join();
    EXPECT_TRUE(nowhere.Failed());
    EXPECT_FALSE(nowhere.GetErrorMessage().s.empty());
}

// Runs the finalize thread on a hand-made temporary frame 5, whose position in the final frame can
// be told from its pixels.
class Finalizing : public FrameFiles {
protected:
    // A 30 x 20 temporary frame 5 whose alignment pixel is (x, y); its colours encode position.
    void WriteTemp(std::int32_t x, std::int32_t y, bool alpha = true, std::uint32_t nameWidth = 30) {
        // The width in the name can be set apart from the true width of 30, to make a file whose
        // name and image disagree.
        WriteTiff(Path(TempName(5, nameWidth, 20, x, y)), 30, 20, alpha, [](std::uint32_t px, std::uint32_t py) {
            // The largest values, 29 * 8 = 232 and 19 * 12 = 228, still fit in a byte, so every
            // pixel has its own colour and a shift by a single pixel shows.
            return std::array<std::uint8_t, 4>{std::uint8_t(px * 8), std::uint8_t(py * 12), 99, 255};
        });
    }
    // Returns the thread's error text, or an empty string when it succeeded. The final frame is
    // given as width, height, and the x and y of its alignment pixel.
    std::string Run(FinalizeFrameThread::FinalFrame final) {
        FinalizeFrameThread thread(output, 5, final);
        thread.Start();
        thread.Join();
        return thread.Failed() ? thread.GetErrorMessage().s : "";
    }
};

TEST_F(Finalizing, TheTemporaryFrameLandsWithItsAlignmentPixelOnTheFinalOneOverATransparentGround) {
    WriteTemp(5, 4);
    ASSERT_EQ(Run({50, 40, 20, 10}), "");
    const Pixels final = ReadTiff(Path("Animation-frame-00005.tif"));
    ASSERT_EQ(final.width, 50u);
    ASSERT_EQ(final.height, 40u);
    ASSERT_TRUE(final.alpha);
    // dx = 20 - 5, dy = 10 - 4.
    std::size_t wrong = 0;
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < 50; ++x) {
            const std::uint8_t* p = final.At(x, y);
            // The offset is (15, 6), so the 30 x 20 image covers columns 15 to 44 and rows 6 to
            // 25; everything else must be fully transparent.
            const bool inside = x >= 15 && x < 45 && y >= 6 && y < 26;
            const std::array<std::uint8_t, 4> want =
                inside ? std::array<std::uint8_t, 4>{std::uint8_t((x - 15) * 8), std::uint8_t((y - 6) * 12), 99, 255}
                       : std::array<std::uint8_t, 4>{0, 0, 0, 0};
            // Mismatches are counted, so a wrong image gives one failure instead of up to 2,000.
            wrong += !std::equal(want.begin(), want.end(), p);
        }
    EXPECT_EQ(wrong, 0u);
    const std::string once = ReadWholeBytes(Path("Animation-frame-00005.tif"));
    ASSERT_EQ(Run({50, 40, 20, 10}), "");
    EXPECT_EQ(ReadWholeBytes(Path("Animation-frame-00005.tif")), once) << "a second finalize writes the same frame";
    EXPECT_TRUE(std::filesystem::exists(Path(TempName(5, 30, 20, 5, 4)))) << "the temporary frame stays";
}

TEST_F(Finalizing, AFrameWithoutAlphaLiesOnWhite) {
    // An alignment pixel 3 to the left of the image moves it right by 3, leaving columns 0 to 2 as
    // bare ground.
    WriteTemp(-3, 0, false);
    ASSERT_EQ(Run({40, 20, 0, 0}), "");
    const Pixels final = ReadTiff(Path("Animation-frame-00005.tif"));
    ASSERT_EQ(final.channels, 3u);
    const std::uint8_t* ground = final.At(1, 1);
    EXPECT_EQ((std::array<int, 3>{ground[0], ground[1], ground[2]}), (std::array<int, 3>{255, 255, 255}));
    const std::uint8_t* first = final.At(3, 0);  // dx = 0 - (-3)
    EXPECT_EQ((std::array<int, 3>{first[0], first[1], first[2]}), (std::array<int, 3>{0, 0, 99}));
}

TEST_F(Finalizing, RefusalsNameWhatIsWrongWithTheTemporaryFrame) {
    EXPECT_EQ(Run({50, 40, 20, 10}), "Could not find animation temp frame 5 to finalize");
    // The name claims a width of 31 while the image is 30 wide.
    WriteTemp(5, 4, true, 31);
    EXPECT_EQ(Run({50, 40, 20, 10}), "Animation temp frame actual dimensions do not match those encoded in the filename");
    // Removed before the next file is written, since two temporary files for frame 5 would be
    // refused as duplicates.
    std::filesystem::remove(Path(TempName(5, 31, 20, 5, 4)));
    WriteTemp(5, 4);
    // dx = 4 - 5 = -1, so the image would start left of the final frame, although a width of 34
    // has room for it.
    EXPECT_EQ(Run({34, 40, 4, 10}), "Animation temp frame does not fit within computed final frame");   // dx < 0
    // dx = 15, and 15 + 30 = 45 columns exceed the 44 given.
    EXPECT_EQ(Run({44, 40, 20, 10}), "Animation temp frame does not fit within computed final frame");  // too narrow
    // dy = 6, and 6 + 20 = 26 rows exceed the 25 given.
    EXPECT_EQ(Run({50, 25, 20, 10}), "Animation temp frame does not fit within computed final frame");  // too low
    std::filesystem::remove(Path(TempName(5, 30, 20, 5, 4)));
    // The name is valid again and the geometry fits, so only the content is left to refuse.
    Touch(TempName(5, 30, 20, 5, 4));
    EXPECT_EQ(Run({50, 40, 20, 10}), "Animation temp frame does not appear to be a TIFF");
    EXPECT_EQ(Names(folder), std::vector<std::string>{TempName(5, 30, 20, 5, 4)}) << "no unfinished final frame stays";
}

}  // namespace
