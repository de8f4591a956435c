// The churn's base: generations, entries and their identity rules, and the stored form with and
// without embedded pictures, byte for byte, with what it refuses to read.

#include "document/churn/Churn.h"

#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "tiles/mipmap/TiledMipMappedImage.h"

#include "runtime/persist/PersistMemStream.h"

#include "ExceptionText.h"
#include "StreamFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A churn without a job: the entries a test lists, complete where the test says, and one field
// of its own after the base (a uint32) as the subclasses have.
class TestChurn : public Churn {
public:
    // Entries are added in the order the names are given, so a position in that list is the index
    // that "complete" and UpdateEntry use. Equal names are allowed; the lookup test depends on it.
    TestChurn(const std::shared_ptr<Churn>& predecessor, std::initializer_list<const char*> names) : Churn(predecessor) {
        for (const char* name : names) AddEntry(ChurnEntry(UTF8String(name)));
    }
    // The base constructor must take its part of the stream first, since "own" lies behind it.
    // This mirrors the order in Write, and the two have to change together.
    explicit TestChurn(PersistIStream& stream) : Churn(stream) { stream.ReadUInt32(own); }

    void Poll() override {}
    void AbortRendering() override {}
    // Nothing is drawn here; the count lets a test tell how often the churn was asked for its
    // state.
    bool Update() override {
        ++updates;
        return false;
    }
    void CancelRendering() override { SetStopped(true); }
    void Write(PersistOStream& stream) override {
        WriteBase(stream);
        stream.WriteUInt32(own);
    }
    // Going through Update makes every completeness question visible in "updates". An index
    // missing from "complete" counts as still being drawn.
    bool IsEntryComplete(std::size_t index) override {
        Update();
        return complete.count(index) > 0;
    }
    using Churn::UpdateEntry;

    // This set is not part of the stored form. A churn that was read back starts with it empty and
    // must be given it again before its pictures can be embedded.
    std::set<std::size_t> complete;
    std::uint32_t own = 0xC0FFEE;
    int updates = 0;
};

// Spells out the expected stream by hand, so that the tests compare Write with something other
// than itself. Calls are chained in stream order, and the bytes depend on that order.
class ChurnBytes : public StreamFixture<ChurnBytes> {
public:
    ChurnBytes& U64(std::uint64_t v) { return Tag(12).Raw(v); }
    ChurnBytes& Point(double x, double y) { return Tag(19).Raw(x).Raw(y); }
    // The base up to its entries.
    ChurnBytes& Base(std::uint64_t count, bool stopped, std::uint32_t entries, std::uint32_t version = 0x3000003) {
        // Two version words stand here: the churn's own, which a test may replace, and a second
        // one that belongs to the entry list. The last number is just a count; the caller has to
        // append that many entries.
        return Version(version).U64(count).Bool(stopped ? 1 : 0).Version().U32(entries);
    }
    // The two zero flags say that neither a raster part nor a vector part follows.
    ChurnBytes& NameOnly(const std::string& name) { return Version().Text(name).Bool(0).Bool(0); }
};

// With an empty "embed" the attribute is not set at all, which is a different case from setting it
// to some other word. The inner block ends the stream before the buffer's bytes are copied out.
std::vector<std::uint8_t> Bytes(const std::function<void(PersistOStream&)>& write, const std::string& embed = "") {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream stream(buffer);
        if (!embed.empty()) stream.SetAttribute("embedImages", embed);
        write(stream);
    }
    return buffer.fBytes;
}

std::vector<std::uint8_t> Written(Churn& churn, const std::string& embed = "") {
    return Bytes([&](PersistOStream& s) { churn.Write(s); }, embed);
}

// When the constructor throws, the assignment does not take place and the result is null, with the
// exception's text in "error". After a good read the text is "no error".
std::shared_ptr<TestChurn> ReadChurn(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) {
    const PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream stream(buffer);
    std::shared_ptr<TestChurn> churn;
    const std::string text = TextOf([&] { churn = std::make_shared<TestChurn>(stream); });
    if (error) *error = text;
    return churn;
}

// A 3 x 2 picture of 8-bit RGBA, pixel i holding i in every sample but alpha 255.
std::shared_ptr<PageItemLayerRasterPart> Picture() {
    auto image = TiledMipMappedImages::Create(1, 4, 3, 2);
    // 3 x 2 pixels of 4 bytes make 24, and a row takes 12, the last argument of SetRect. Pixel 4,
    // for example, fills bytes 16 to 19 with 4, 4, 4, 255.
    std::uint8_t pixels[24];
    for (int i = 0; i < 6; ++i)
        for (int s = 0; s < 4; ++s) pixels[4 * i + s] = static_cast<std::uint8_t>(s == 3 ? 255 : i);
    image->SetRect(0, 0, 3, 2, pixels, 12);
    return std::make_shared<PageItemLayerRasterPart>(image);
}

std::vector<std::uint8_t> Pixels(const std::shared_ptr<ITiledMipMappedImage>& image) {
    // Sized for one byte per sample and four samples per pixel, so it fits what Picture makes: 3 *
    // 2 * 4 = 24 bytes from level 0, in rows of 12.
    std::vector<std::uint8_t> pixels(image->GetLevelPixelsWide(0) * image->GetLevelPixelsHigh(0) * 4);
    image->GetRect(0, 0, 0, image->GetLevelPixelsWide(0), image->GetLevelPixelsHigh(0), pixels.data(),
                   static_cast<std::int32_t>(image->GetLevelPixelsWide(0) * 4));
    return pixels;
}

std::shared_ptr<PageItemLayerVectorPart> Drawing() {
    auto list = std::make_shared<DisplayList>();
    {
        // The recorder lives in its own block so that it is finished before the list is wrapped
        // into a part.
        GraphicsPortRecorder recorder(list);
        recorder.move_to(1, 2);
        recorder.line_to(3, 4);
        recorder.stroke();
    }
    return std::make_shared<PageItemLayerVectorPart>(std::make_shared<AnchoredDisplayList>(list, Vector2(0, 0), Vector2(10, 20)));
}

TEST(Churn, ASuccessorCountsOneGenerationMore) {
    const auto first = std::make_shared<TestChurn>(nullptr, std::initializer_list<const char*>{"layer"});
    EXPECT_EQ(first->ChangeCount(), 0u);
    first->CancelRendering();
    const auto second = std::make_shared<TestChurn>(first, std::initializer_list<const char*>{"layer"});
    EXPECT_EQ(second->ChangeCount(), 1u);
    EXPECT_FALSE(second->IsStopped());  // the predecessor's flag stays with it
    // A successor without entries still counts on: the number comes from the predecessor, 1 + 1,
    // and not from the content.
    EXPECT_EQ(TestChurn(second, {}).ChangeCount(), 2u);
}

TEST(Churn, WithoutEmbeddedImagesEveryEntryIsStoredAsItsNameAlone) {
    auto churn = std::make_shared<TestChurn>(nullptr, std::initializer_list<const char*>{"raster", "vector"});
    // Five successors after the first churn bring the change count from 0 to 5, the number in the
    // expected base below.
    for (int i = 0; i < 5; ++i) churn = std::make_shared<TestChurn>(churn, std::initializer_list<const char*>{"raster", "vector"});
    // Set after the loop, because a successor does not take over its predecessor's stopped flag.
    churn->SetStopped(true);
    // Both entries are complete and get both parts, so the missing "embedImages" value is the one
    // reason left for storing names alone.
    churn->complete = {0, 1};
    for (std::size_t i = 0; i < 2; ++i) {
        // This is a copy. Changing it leaves the churn as it is until UpdateEntry hands it back.
        ChurnEntry entry = churn->Entries()[i];
        entry.SetFirstPart(Picture());
        entry.vector = Drawing();
        ASSERT_TRUE(churn->UpdateEntry(i, entry));
    }
    ChurnBytes expected;
    expected.Base(5, true, 2).NameOnly("raster").NameOnly("vector").U32(0xC0FFEE);
    // Any value but exactly "true" embeds nothing.
    for (const std::string embed : {"", "True", "TRUE", "true ", "1", "yes"}) {
        EXPECT_EQ(Written(*churn, embed), expected.bytes()) << '"' << embed << '"';
    }
    // The committed file holds the same bytes once more, so a change made to both ChurnBytes and
    // Write would still show.
    EXPECT_EQ(Committed(LUM_TEST_DATA_DIR "/churn-names.bin", expected.bytes()), expected.bytes());
    // The churn itself keeps its pictures.
    EXPECT_NE(churn->Entries()[0].raster, nullptr);

    churn->SetCachesStale(true);
    // Reading starts from the hand-built bytes, not from Written, which tests the reader apart
    // from the writer.
    const auto read = ReadChurn(expected.bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ChangeCount(), 5u);
    EXPECT_TRUE(read->IsStopped());
    EXPECT_FALSE(read->CachesStale());
    // This field follows the base in the stream, so a base that took a byte too many or too few
    // would spoil it.
    EXPECT_EQ(read->own, 0xC0FFEEu);
    ASSERT_EQ(read->Entries().size(), 2u);
    for (const ChurnEntry& entry : read->Entries()) {
        EXPECT_EQ(entry.raster, nullptr);
        EXPECT_EQ(entry.vector, nullptr);
    }
    EXPECT_EQ(read->Entries()[1].name.s, "vector");
}

TEST(Churn, EmbeddedImagesAreStoredForCompleteEntriesOnly) {
    TestChurn churn(nullptr, {"raster", "vector", "computed"});
    const auto picture = Picture();
    const auto drawing = Drawing();
    ChurnEntry first = churn.Entries()[0];
    first.SetFirstPart(picture);
    first.vector = drawing;
    churn.UpdateEntry(0, first);
    ChurnEntry second = churn.Entries()[1];
    second.SetFirstPart(Picture());
    churn.UpdateEntry(1, second);
    churn.complete = {0, 2};  // the second is still being drawn; the third has nothing

    ChurnBytes expected;
    // Within an entry the order is version, name, raster flag, raster part, vector flag, vector
    // part. A part is present when its flag is 1.
    expected.Base(0, false, 3).Version().Text("raster").Bool(1);
    // The raster part has a version and a flag of its own, the flag saying whether a picture
    // follows.
    expected.Version().Bool(1).Append(Bytes([&](PersistOStream& s) { TiledMipMappedImageUtils::WriteImage(picture->GetImage(), s); }));
    // The vector part's version is 0x3000001, unlike the raster part's. After its flag comes the
    // version of the anchored list, then the drawing and its two corners.
    expected.Bool(1).Version(0x3000001).Bool(1).Version();
    expected.Append(Bytes([&](PersistOStream& s) { drawing->GetDisplayList()->GetDisplayList()->Save(s); }));
    expected.Point(0, 0).Point(10, 20);
    expected.NameOnly("vector").NameOnly("computed").U32(0xC0FFEE);
    // Just one write may happen before "updates" is checked below; a second would bring it from 3
    // to 6.
    EXPECT_EQ(Written(churn, "true"), expected.bytes());
    EXPECT_EQ(Committed(LUM_TEST_DATA_DIR "/churn-embedded.bin", expected.bytes()), expected.bytes());
    EXPECT_EQ(churn.updates, 3);  // each entry judged once, through Update

    const auto read = ReadChurn(expected.bytes());
    ASSERT_NE(read, nullptr);
    const ChurnEntry& entry = read->Entries()[0];
    ASSERT_NE(entry.raster, nullptr);
    ASSERT_NE(entry.raster->GetImage(), nullptr);
    EXPECT_EQ(Pixels(entry.raster->GetImage()), Pixels(picture->GetImage()));
    ASSERT_NE(entry.vector, nullptr);
    const auto& list = entry.vector->GetDisplayList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSecondCorner(), Vector2(10, 20));
    // The lists are different objects, so they are compared by the bytes they save.
    EXPECT_EQ(Bytes([&](PersistOStream& s) { list->GetDisplayList()->Save(s); }),
              Bytes([&](PersistOStream& s) { drawing->GetDisplayList()->GetDisplayList()->Save(s); }));
    EXPECT_EQ(read->Entries()[1].raster, nullptr);
    // Read and written again: the same bytes.
    read->complete = {0, 2};
    EXPECT_EQ(Written(*read, "true"), expected.bytes());
}

TEST(Churn, PartsWithoutAPictureOrDrawingReadBackAsParts) {
    TestChurn churn(nullptr, {"layer"});
    ChurnEntry entry = churn.Entries()[0];
    // A part that exists but holds nothing is not the same as no part. In the stream its presence
    // flag is 1 and the flag inside it 0, and reading must give back a part whose content is null.
    entry.SetFirstPart(std::make_shared<PageItemLayerRasterPart>(nullptr));
    entry.vector = std::make_shared<PageItemLayerVectorPart>(nullptr);
    churn.UpdateEntry(0, entry);
    churn.complete = {0};
    ChurnBytes expected;
    expected.Base(0, false, 1).Version().Text("layer").Bool(1).Version().Bool(0).Bool(1).Version(0x3000001).Bool(0).U32(0xC0FFEE);
    EXPECT_EQ(Written(churn, "true"), expected.bytes());
    const auto read = ReadChurn(expected.bytes());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->Entries()[0].raster, nullptr);
    EXPECT_EQ(read->Entries()[0].raster->GetImage(), nullptr);
    ASSERT_NE(read->Entries()[0].vector, nullptr);
    EXPECT_EQ(read->Entries()[0].vector->GetDisplayList(), nullptr);
}

TEST(Churn, RefusesEveryOtherVersionWord) {
    // The message prints the version word byte by byte from the highest: 0x3000002 becomes
    // 3.0.0.2.
    const std::string v2 = "Found unexpected object version 3.0.0.2.  You may need a newer version of Lumora to read this data.";
    const std::string v1 = "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.";
    const std::string v0 = "Found unexpected object version 3.0.0.0.  You may need a newer version of Lumora to read this data.";
    // One entry with two empty parts, whose three version words are free. With 0x3000000,
    // 0x3000000 and 0x3000001 it reads well, as the last case shows, so a refusal comes from the
    // word that was changed.
    auto entry = [](std::uint32_t entryVersion, std::uint32_t rasterVersion, std::uint32_t vectorVersion) {
        ChurnBytes b;
        b.Base(0, false, 1).Version(entryVersion).Text("layer").Bool(1).Version(rasterVersion).Bool(0);
        b.Bool(1).Version(vectorVersion).Bool(0).U32(0);
        return b.bytes();
    };
    ChurnBytes entries;
    // Written out by hand because Base offers no way to change the entry list's version.
    entries.Version(0x3000003).U64(0).Bool(0).Version(0x3000001).U32(0);
    ChurnBytes image;
    // The stream ends right after the image's version word. The reader must refuse at that word,
    // or the error would be about the end of the stream.
    image.Base(0, false, 1).Version().Text("layer").Bool(1).Version().Bool(1).Version(0x3000002);
    ChurnBytes many;
    // The count claims 4294967295 entries while one follows. The expected error is running out of
    // bytes at the second entry, so the count must not be relied on before the entries are read.
    many.Base(0, false, 0xFFFFFFFF).NameOnly("layer");
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"base 0x3000002", ChurnBytes().Base(0, false, 0, 0x3000002).U32(0).bytes(), v2},
        {"entries", entries.bytes(), v1},
        {"entry", entry(0x3000001, 0x3000000, 0x3000001), v1},
        {"raster part", entry(0x3000000, 0x3000001, 0x3000001), v1},
        {"vector part", entry(0x3000000, 0x3000000, 0x3000000), v0},
        {"stored image", image.bytes(), v2},
        {"entry count beyond the stream", many.bytes(), "Read past end of memory stream"},
        {"accepted as is", entry(0x3000000, 0x3000000, 0x3000001), "no error"},
    };
    for (const auto& c : cases) {
        std::string error;
        ReadChurn(c.bytes, &error);
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(Churn, UpdateEntryGoesByThePartsIdentity) {
    TestChurn churn(nullptr, {"layer"});
    const auto picture = Picture();
    ChurnEntry update(UTF8String("layer"));
    update.SetFirstPart(picture);
    EXPECT_TRUE(churn.UpdateEntry(0, update));
    // The same parts under another name: nothing changes, not even the name.
    ChurnEntry renamed(UTF8String("renamed"));
    // The same raster object and a null vector as before: the entry is left whole, which is why
    // the new name is dropped too.
    renamed.SetFirstPart(picture);
    EXPECT_FALSE(churn.UpdateEntry(0, renamed));
    EXPECT_EQ(churn.Entries()[0].name.s, "layer");
    // Another part object, however alike, is a change; so is a vector part added.
    ChurnEntry alike(UTF8String("alike"));
    // A new part around the same picture. Comparing pictures would find no difference; comparing
    // part objects does.
    alike.SetFirstPart(std::make_shared<PageItemLayerRasterPart>(picture->GetImage()));
    EXPECT_TRUE(churn.UpdateEntry(0, alike));
    EXPECT_EQ(churn.Entries()[0].name.s, "alike");
    // The raster part stays the one already in the churn, so the added vector part alone has to
    // count as the change.
    alike.vector = Drawing();
    EXPECT_TRUE(churn.UpdateEntry(0, alike));
    EXPECT_EQ(churn.Entries()[0].vector, alike.vector);
    alike.ClearParts();
    EXPECT_TRUE(churn.UpdateEntry(0, alike));
    EXPECT_EQ(churn.Entries()[0].raster, nullptr);
}

TEST(Churn, FindEntryTakesTheFirstOfThatNameHeaderIncluded) {
    TestChurn churn(nullptr, {"raster", "vector", "raster"});
    // The third entry is made different from the first, which shares its name, so the lookup
    // cannot be choosing by content.
    ChurnEntry marked(UTF8String("raster"));
    marked.SetFirstPart(Picture());
    churn.UpdateEntry(2, marked);
    EXPECT_EQ(churn.FindEntry(UTF8String("raster")), &churn.Entries()[0]);
    EXPECT_EQ(churn.FindEntry(UTF8String("vector")), &churn.Entries()[1]);
    // The name matches but the string's second argument does not, and both take part in the
    // comparison.
    EXPECT_EQ(churn.FindEntry(UTF8String("raster", 7)), nullptr);
    EXPECT_EQ(churn.FindEntry(UTF8String("computed")), nullptr);
}

}  // namespace
