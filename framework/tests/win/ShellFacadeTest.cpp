/*
 * Exercises the shell facade without a window and checks what comes back from it: reported errors,
 * decoded pixels, the pages and boxes it asks for, and the work done on a tick. PNG input is
 * encoded in memory first, so that decoded output can be compared byte by byte. Tests that replace
 * the process-wide shell or message boxes keep the previous one and put it back. The script tests
 * share a fixture that holds an open document, and there the test's own thread plays the UI
 * thread: a call handed over by a worker waits until that thread calls Tick.
 */
#include "win/portable/ShellFacade.h"

#include "win/portable/FacadeSupport.h"

#include "support/HeldDocuments.h"
#include "support/PageFixtures.h"

#include "controller/documents/DocumentFileHandler.h"
#include "controller/scripting/LuaScripting.h"
#include "document/model/Model.h"
#include "uimodel/crossthread/CrossThreadCall.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/threads/Cancellation.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"
#include "uimodel/coreui/WebLinks.h"

#include "TestRoot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A PNG in memory, written by libpng itself.
std::vector<std::uint8_t> EncodeFacadePng(int width, int height, int colorType, int bitDepth,
                                          const std::vector<std::uint8_t>& rows) {
    // Declared before the setjmp below, since libpng reports an error by jumping back there: the
    // buffer must already exist on that path. An empty result means that the encoding failed.
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            // The pointer is the address of `out` given to png_set_write_fn. libpng delivers the
            // file in pieces, so each one is appended.
            auto* buffer = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            buffer->insert(buffer->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // The palette has to be set before png_write_info, which writes it ahead of the pixels.
        // With two entries the only valid row bytes at 8 bits are 0 and 1.
        png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, palette, 2);
    }
    png_write_info(png, info);
    // The row length comes from the data rather than from the colour type and depth, so `rows`
    // must hold exactly `height` equal rows without padding, and `height` must not be 0. For the 4
    // x 4 RGBA picture, 64 / 4 gives 16 bytes, four pixels of four bytes.
    const std::size_t rowBytes = rows.size() / std::size_t(height);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows.data() + std::size_t(y) * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An open the user cancels (here in the window it would open) ends quietly: no reason for the
// frame to box, none queued, where a failed open gives its reason.
TEST(ShellFacadeOpen, ACancelledOpenReportsNothingAndAFailedOneSaysWhy) {
    TestRoot root;
    ASSERT_TRUE(PageFixtures::WriteDocument(root.Path() + "/page.lum3", 300, 200, {{0xFF0000, 20, 20, 100, 60}}));
    ShellFacade::WindowCallbacks windows;
    // The cancel is thrown from inside the open, at the point where the facade asks for a window,
    // so the document itself has been found and the exception has to pass back through
    // OpenDocumentFile.
    windows.openWindow = [](ShellFacade::DocumentId) { throw cancel_exception(); };
    ShellFacade::Start(windows);
    std::string text;
    // Empties the queue of anything reported earlier, so that what is popped below belongs to the
    // opens under test.
    while (ShellFacade::PopError(text)) {}

    // Starts with text in it, so that the comparison with "" shows that the call clears it and
    // does not merely leave it alone.
    std::string error = "not cleared";
    EXPECT_FALSE(ShellFacade::OpenDocumentFile(root.Path() + "/page.lum3", error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(ShellFacade::PopError(text)) << text;

    EXPECT_FALSE(ShellFacade::OpenDocumentFile(root.Path() + "/missing.lum3", error));
    std::string queued;
    while (ShellFacade::PopError(text)) queued += text;
    // The reason may come back in `error` or through the queue; either will do, but not neither.
    EXPECT_NE(error + queued, "");
    ShellFacade::Stop();
}

// The refused names fix how the extension is found: "photojpg" has no dot, "relief.tif.lum3"
// counts by its last extension only, and the "tif" in "/maps/tif/readme" is a folder. An empty
// name is refused as well.
TEST(ShellFacadeDrops, OnlyTheSixImageExtensionsArePlacedWhateverTheirCase) {
    const struct {
        const char* name;
        bool placed;
    } cases[] = {
        {"/maps/relief.tif", true},      {"/maps/RELIEF.TIFF", true},   {"/maps/photo.JPG", true},
        {"/maps/photo.jpeg", true},      {"/maps/layers.Psd", true},    {"/maps/large.psb", true},
        {"/maps/Atlas.lum3", false},     {"/maps/scan.png", false},     {"/maps/photojpg", false},
        {"/maps/relief.tif.lum3", false}, {"/maps/tif/readme", false},  {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellFacade::IsPlaceableImageName(c.name), c.placed) << c.name;
}

TEST(ShellFacadePng, RGBAIsPremultipliedIntoBlueGreenRedAlpha) {
    // (255, 0, 0, 128) and (10, 20, 30, 255), one row.
    const auto png = EncodeFacadePng(2, 1, PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 128, 10, 20, 30, 255});
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(ShellFacade::DecodePNG(png.data(), png.size(), width, height, pixels));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    // The first pixel's red becomes 255 * 128 / 255 = 128 and moves to the third byte, giving 0,
    // 0, 128, 128. The second is opaque, so its colours keep their values and only change order:
    // 10, 20, 30 becomes 30, 20, 10.
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 0, 128, 128, 30, 20, 10, 255}));
}

TEST(ShellFacadePng, RGBGetsOpaqueAlphaRowByRow) {
    // Two rows of one pixel: three bytes a row go in and four come out, so a decoder that kept the
    // source's row length would misplace the second pixel.
    const auto png = EncodeFacadePng(1, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(ShellFacade::DecodePNG(png.data(), png.size(), width, height, pixels));
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST(ShellFacadePng, OtherFormatsAndDamagedDataAreRefused) {
    const auto palette = EncodeFacadePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
    // Three 16-bit samples, high byte first, make one pixel of six bytes.
    const auto sixteen = EncodeFacadePng(1, 1, PNG_COLOR_TYPE_RGB, 16, {0, 1, 0, 2, 0, 3});
    const auto good = EncodeFacadePng(4, 4, PNG_COLOR_TYPE_RGBA, 8, std::vector<std::uint8_t>(64, 200));
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    EXPECT_FALSE(ShellFacade::DecodePNG(palette.data(), palette.size(), width, height, pixels));
    EXPECT_FALSE(ShellFacade::DecodePNG(sixteen.data(), sixteen.size(), width, height, pixels));
    EXPECT_FALSE(ShellFacade::DecodePNG(nullptr, 0, width, height, pixels));
    // Every truncation of a good picture before its closing (IEND) chunk fails without reading
    // past its end; the pixels are complete before that chunk.
    for (std::size_t size = 0; size + 12 < good.size(); ++size) {
        // The cut is a copy of exactly `size` bytes, so a read past its end leaves the buffer
        // instead of finding the rest of the good picture. The loop stops short of the last 12
        // bytes because an IEND chunk is that long: four each for length, type and checksum, and
        // no data.
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        EXPECT_FALSE(ShellFacade::DecodePNG(cut.data(), cut.size(), width, height, pixels)) << size;
        EXPECT_TRUE(pixels.empty());
        EXPECT_EQ(width, 0);
    }
    // Decoded only after the loop, since a success fills `width` and `pixels`, which the checks
    // above expect to be empty.
    EXPECT_TRUE(ShellFacade::DecodePNG(good.data(), good.size(), width, height, pixels));
}

// The Help menu's pages reach the desktop's opener: the web links with their query, and the font
// report as a file that stays for the browser.
TEST(ShellFacadeHelp, PagesAndFontReportGoToTheDesktopsOpener) {
    TestRoot root;
    const auto shell = std::make_shared<CoreUI::RecordingShell>();
    const auto previous = CoreUI::SetShell(shell);
    ShellFacade::OpenWebPage(ShellFacade::kWebForums);
    ShellFacade::OpenWebPage(7);  // no such page: nothing
    ShellFacade::ShowFontList();
    // Put back before the checks, because a failing ASSERT leaves the test at once.
    CoreUI::SetShell(previous);

    const std::vector<std::string> opened = shell->Opened();
    // The forum page and the font report; the unknown page number adds nothing.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], WebLinks::Address(WebLinks::Page::kForums).s);
    EXPECT_NE(opened[0].find("/lumora3weblinks/lumoraforums.html?build=3.3.6&config="), std::string::npos) << opened[0];
    std::string page;
    // What was opened second is a file path, and the file must still be there after ShowFontList
    // has returned.
    File::ReadAll(UTF8String(opened[1]), page);
    EXPECT_NE(page.find("<td>DejaVu Sans  </td>"), std::string::npos) << opened[1];
    UTF8String error;
    EXPECT_FALSE(ErrorMessages::Pop(error)) << error.s;
}

// What User's Manual and Sample Documents open: the sample documents where the program ships
// them (the resolved folder while it is empty gives way to a later common data folder that holds
// them), the manual beside the resolved sample-documents folder; and the question put when no
// PDF reader is registered, which opens the reader's download page only on Yes.
TEST(ShellFacadeHelp, SampleDocumentsManualAndTheNoPDFReaderQuestion) {
    TestRoot root;
    // Nothing has been placed in this folder, yet it is the answer as long as no other folder
    // holds the documents.
    const std::string resolved = root.Path() + "/common/Quillfen/Lumora/Version 3/Sample Documents";
    EXPECT_EQ(ShellFacade::SampleDocumentsFolder(), resolved);
    const std::string shipped = root.Path() + "/shipped/Quillfen/Lumora/Version 3/Sample Documents";
    File::CreateFolders(UTF8String(shipped));
    File::WriteAll(UTF8String(shipped + "/World Map.lum3"), "x");
    ::setenv("XDG_DATA_DIRS", (root.Path() + "/common:" + root.Path() + "/shipped").c_str(), 1);
    // The common folder still comes first in XDG_DATA_DIRS, so it is the file in the later folder
    // that decides, not the order.
    EXPECT_EQ(ShellFacade::SampleDocumentsFolder(), shipped);
    // The manual does not follow the samples to the shipped folder; its path stays beside the
    // resolved one.
    EXPECT_EQ(ShellFacade::UsersManualPath(), root.Path() + "/common/Quillfen/Lumora/Version 3/Lumora Manual.pdf");

    const auto shell = std::make_shared<CoreUI::RecordingShell>();
    const auto previousShell = CoreUI::SetShell(shell);
    const auto boxes = std::make_shared<CoreUI::ScriptedMessageBoxes>();
    const auto previousBoxes = CoreUI::SetMessageBoxes(boxes);
    boxes->QueueAnswer(CoreUI::BoxAnswer::kNo);
    ShellFacade::OfferPDFReader();
    EXPECT_TRUE(shell->Opened().empty());
    boxes->QueueAnswer(CoreUI::BoxAnswer::kYes);
    ShellFacade::OfferPDFReader();
    CoreUI::SetMessageBoxes(previousBoxes);
    CoreUI::SetShell(previousShell);
    // Comparing the whole list shows that the Yes opened the address once and the earlier No added
    // nothing.
    EXPECT_EQ(shell->Opened(), std::vector<std::string>{ShellFacade::kPDFReaderDownloadAddress});
    const auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption.s, "No PDF Reader");
    EXPECT_EQ(shown[0].text.s,
              "You cannot view the User's Manual until you install a PDF reader on your computer.  Would you like to "
              "download Adobe Reader?");
    EXPECT_EQ(shown[0].buttons, CoreUI::BoxButtons::kYesNo);
    EXPECT_FALSE(shown[0].secondIsDefault) << "Yes is the default";
}


// ---- the frame timer and scripts ----------------------------------------------------------------

// The facade started over a document, as the frame holds one.
class ShellFacadeScripts : public HeldDocuments {
protected:
    void SetUp() override {
        HeldDocuments::SetUp();
        ASSERT_TRUE(PageFixtures::WriteDocument(Path("page.lum3"), 300, 200, {{0xFF0000, 20, 20, 100, 60}}));
        fDocument = Open(Path("page.lum3"));
        fModel = ShellFacade::HandlerOf(fDocument)->GetModel();
    }
    // The script is ended before the base class closes the documents, so that no script thread is
    // still working on the model. This also runs after tests that started no script or have
    // already ended theirs.
    void TearDown() override {
        ShellFacade::EndRunningScript();
        HeldDocuments::TearDown();
    }
    std::string Script(const char* name, const std::string& text) {
        const std::string path = Path(name);
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before the path is handed out.
        std::ofstream(path) << text;
        return path;
    }
    // Ticks as the frame's 50-ms timer does until `done` holds or `seconds` have passed.
    template <class Done>
    static bool TickUntil(double seconds, Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the clock, so one that comes true during the last sleep
        // still counts. The deadline is looked at only between ticks and can be overrun by a tick
        // and its sleep.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            ShellFacade::Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    // Counts the children of the root's first child, so it relies on the page being that child.
    std::size_t PageItems() const { return fModel->GetRoot()->GetChild(0)->ChildCount(); }

    ShellFacade::DocumentId fDocument = 0;
    std::shared_ptr<Model> fModel;
};

TEST_F(ShellFacadeScripts, EachTickRunsOneCallAWorkerHandedOverOnTheUIThread) {
    auto& site = cross_thread_dispatch_site::Process();
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<int> ranOnUI{0};
    const auto work = [&] {
        cross_thread_function_call<int> call([&] {
            if (std::this_thread::get_id() == ui) ++ranOnUI;
            return 7;
        });
        // Call blocks the worker until the UI thread has run the function, then returns its value,
        // here 7.
        EXPECT_EQ(call.Call(site), 7);
    };
    std::thread first(work), second(work);
    while (site.Pending() < 2) std::this_thread::yield();
    // Both calls are known to be waiting by now; ticking any sooner could find just one and leave
    // the count below meaningless.
    ShellFacade::Tick();
    EXPECT_EQ(site.Pending(), 1u) << "one call a tick";
    ShellFacade::Tick();
    // Joined only after the second tick: until then one worker is still waiting for its call, and
    // joining it would block the thread that has to run it.
    first.join();
    second.join();
    EXPECT_EQ(ranOnUI, 2);
}

TEST_F(ShellFacadeScripts, AScriptThatChangesTheDocumentRunsToItsEndOnTheFramesTicks) {
    // Counted before the script starts, since each place_label adds one item to the page.
    const std::size_t before = PageItems();
    LuaScripting::StartScript(fModel, UTF8String(Script("labels.lua", "local doc = document.get()\n"
                                                                        "doc:place_label('one')\n"
                                                                        "doc:place_label('two')\n")));
    EXPECT_TRUE(TickUntil(20, [] { return LuaScripting::ScriptThreadEnded(); }));
    EXPECT_EQ(PageItems(), before + 2);
    EXPECT_TRUE(DrainErrors().empty());
}

TEST_F(ShellFacadeScripts, EndingTheShellCancelsAScriptThatNeverEndsWithinASecond) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        // Loops without calling the program; and waits on a call the UI thread has not run yet.
        {"spin.lua", "while true do end\n"},
        {"calls.lua", "local doc = document.get()\nwhile true do doc:get_page_items() end\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LuaScripting::StartScript(fModel, UTF8String(Script(c.name, c.text)));
        // Waits until the script is running, so that the time measured below is that of ending a
        // live script.
        ASSERT_TRUE(TickUntil(5, [] { return LuaScripting::IsScriptRunning(); }));
        const auto start = std::chrono::steady_clock::now();
        // Nothing calls Tick from here on, so the script waiting on a call cannot count on the
        // test to complete it, and the empty loop never comes back to the program by itself. Both
        // must be ended from here, and the thread must be gone when this returns.
        ShellFacade::EndRunningScript();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
        EXPECT_TRUE(LuaScripting::ScriptThreadEnded());
        EXPECT_TRUE(DrainErrors().empty()) << "a cancelled script reports nothing";
    }
}

}  // namespace
