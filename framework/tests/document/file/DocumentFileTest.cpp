// Document files: the shape of a new document, the document object and its preferences, the head
// of a file byte for byte, save and open round trips over every body form, older versions, the
// persist history and its scrambling, refusals of what is not a whole document, cancellation,
// and the registered type names and players.

#include "DocumentFileTestSupport.h"

#include "DrainedErrorQueue.h"
#include "StreamFixture.h"

#include "document/file/ProgressDialog.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/files/SequentialWriteFile.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/CompressedStream.h"
#include "runtime/threads/Cores.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace DocumentFileTest;
namespace Utils = LumDocumentUtils;

// The end is clamped to the buffer: from 8 with count 6 in a buffer of 10 gives two bytes, and the
// comparison fails instead of reading past the end. "from" itself must not lie beyond the end.
std::vector<std::uint8_t> Bytes(const PersistMemIOBuffer& buffer, std::size_t from, std::size_t count) {
    return {buffer.fData + from, buffer.fData + std::min(buffer.fSize, from + count)};
}

// Takes ints so that a variable such as the method number can stand among the literals; the
// iterator range converts each to a byte.
std::vector<std::uint8_t> Hex(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

// Where the compressed flag lies: after the signature, the file version and the header text.
std::size_t FlagOffset() {
    // The header text's length is not fixed, so the offset is measured by writing the same version
    // and text through a real stream. The 16 added at the end is the signature.
    PersistMemIOBuffer head;
    PersistMemOStream out(head);
    out.WriteVersion(Utils::kFileVersion);
    out.WriteUTF8String(Utils::HeaderText());
    return 16 + head.fSize;
}

class DocumentFiles : public DrainedErrorQueueAndPreferences {
protected:
    // A runner that a test installed must not reach the next test, whose saves and opens would go
    // through it.
    void TearDown() override {
        ProgressDialog::InstallRunner(nullptr);
        DrainedErrorQueueAndPreferences::TearDown();
    }
    Folder folder;
};

TEST_F(DocumentFiles, NewDocumentHasTheDocumentsShapeAndNothingToUndo) {
    const auto model = Utils::NewDocument({180, 280});
    const auto& root = model->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->TypeName(), "Document");
    // The order is part of the document's shape: the top group is child 0 and the preferences are
    // child 1, and the accessors checked below must return these very objects.
    ASSERT_EQ(root->ChildCount(), 2u);
    EXPECT_EQ(root->GetChild(0)->TypeName(), "Group");
    EXPECT_EQ(root->GetChild(0)->ChildCount(), 0u);
    EXPECT_EQ(root->GetChild(1)->TypeName(), "DocPrefs");
    EXPECT_EQ(Utils::GetTopGroup(model), root->GetChild(0));
    EXPECT_EQ(Utils::GetDocumentPreferences(model), root->GetChild(1));
    auto& document = dynamic_cast<ILumDocument&>(*root);
    // The pair given to NewDocument does not become the page size: {180, 280} here and {} in the
    // page size test both give 1275 by 1275.
    EXPECT_EQ(document.GetSize(), Vector2(1275, 1275));
    EXPECT_EQ(document.GetBounds(), Rect2(0, 0, 1275, 1275));
    // Building the initial tree must leave no step behind, or a user could undo the document's own
    // root.
    EXPECT_FALSE(model->GetTransactionManager().CanUndo());
    EXPECT_FALSE(model->GetTransactionManager().CanRedo());
    EXPECT_TRUE(model->GetPersistHistory().empty());
}

TEST_F(DocumentFiles, PreferencesAccessorIsEmptyWhenTheSecondChildIsAnotherClass) {
    const auto model = Utils::NewDocument({});
    // Appending the top group to the root again moves it behind the preferences. Child 1 is then a
    // group, and the accessor must return null rather than search the other children.
    DocumentTest::Commit(model, [&] { Utils::GetTopGroup(model)->SetOwner(model->GetRoot(), ModelObject::kAppend); });
    EXPECT_EQ(Utils::GetDocumentPreferences(model), nullptr);
    EXPECT_EQ(DocumentPreferences::Get(model), nullptr);
}

TEST_F(DocumentFiles, DetachingAGroupLeavesItAndEveryMemberWithoutOwner) {
    const auto model = SampleDocument(2);
    const auto top = Utils::GetTopGroup(model);
    const auto inner = top->GetChild(top->ChildCount() - 1);
    ASSERT_EQ(inner->TypeName(), "Group");
    // A copy of the list, taken before detaching, because the group's own list is empty
    // afterwards.
    const auto members = inner->GetChildren();
    ASSERT_EQ(members.size(), 2u);
    DocumentTest::Commit(model, [&] { Utils::DetachRecursively({inner}); });
    EXPECT_EQ(inner->GetOwner(), nullptr);
    EXPECT_EQ(inner->ChildCount(), 0u);
    for (const auto& member : members) EXPECT_EQ(member->GetOwner(), nullptr);
    EXPECT_FALSE(top->IndexOfChild(inner.get()));
    // One transaction: undo puts the whole group back.
    model->GetTransactionManager().Undo();
    EXPECT_EQ(inner->GetOwner(), top);
    // Pointers are compared in order, so undo has to bring back the same objects in the same
    // places, not equal ones.
    EXPECT_EQ(inner->GetChildren(), members);
}

TEST_F(DocumentFiles, PageSizeIsUndoneAndAnUnsetSizeTravelsAsNaN) {
    const auto model = Utils::NewDocument({});
    auto& document = dynamic_cast<LumDocument&>(*model->GetRoot());
    DocumentTest::Commit(model, [&] { document.SetSize({100, 200}); });
    EXPECT_EQ(document.GetSize(), Vector2(100, 200));
    model->GetTransactionManager().Undo();
    EXPECT_EQ(document.GetSize(), Vector2(1275, 1275));

    // A fresh object has no size: two quiet NaNs go out and come back unset.
    const auto fresh = std::dynamic_pointer_cast<LumDocument>(model->CreateObject("Document"));
    PersistMemIOBuffer bytes;
    {
        PersistMemOStream out(bytes);
        fresh->Write(out);
    }
    // Read in pairs of tag and value: 0x11 0x00 announces a version, whose bytes come lowest first
    // and give 0x3000000, and 0x13 0x00 opens the size.
    EXPECT_EQ(Bytes(bytes, 0, 8), Hex({0x11, 0, 0, 0, 0, 3, 0x13, 0}));
    auto copy = std::dynamic_pointer_cast<LumDocument>(model->CreateObject("Document"));
    PersistMemIStream in(bytes);
    copy->Read(in);
    // NaN is unequal to itself, so a comparison with an expected vector could not succeed here.
    EXPECT_TRUE(std::isnan(copy->GetSize().x) && std::isnan(copy->GetSize().y));
}

TEST_F(DocumentFiles, HeadBytesAreFixed) {
    const auto model = Utils::NewDocument({});
    const std::size_t flag = FlagOffset();
    for (const int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        const PersistMemIOBuffer file = FileBytes(model, method);
        EXPECT_EQ(Bytes(file, 0, 16), std::vector<std::uint8_t>(Utils::kSignature.begin(), Utils::kSignature.end()));
        // The version's tag, then 0x3000001 with the lowest byte first. The "newer file version"
        // case further down changes the third of these six bytes.
        EXPECT_EQ(Bytes(file, 16, 6), Hex({0x11, 0x00, 0x01, 0x00, 0x00, 0x03}));
        // The header text opens with its own tag and a version word, 0x3000000, before its
        // characters.
        EXPECT_EQ(Bytes(file, 22, 8), Hex({0x15, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x03}));
        // The flag is 1 for method 1 and method 2 alike; which of them was used stands in the
        // compressed stream's head.
        EXPECT_EQ(Bytes(file, flag, 3), Hex({0x05, 0x00, method != 0 ? 1 : 0}));
        if (method == 0) {
            // The body follows directly: its version 0x3000002.
            EXPECT_EQ(Bytes(file, flag + 3, 6), Hex({0x11, 0x00, 0x02, 0x00, 0x00, 0x03}));
        } else {
            // The compressed stream's head: its tag, its version and the method byte.
            EXPECT_EQ(Bytes(file, flag + 3, 11), Hex({0x19, 0x00, 0x11, 0x00, 0x01, 0x00, 0x00, 0x03, 0x06, 0x00, method}));
        }
    }
    const std::string header = Utils::HeaderText().s;
    // A search backwards limited to position 0 tests for a beginning. The text between the two
    // checked pieces is left open.
    EXPECT_EQ(header.rfind("\r\n\r\nThis is a binary Lumora document.\r\nGo to ", 0), 0u) << header;
    EXPECT_NE(header.find(" for more information about Lumora.\r\n\r\nLast saved from Build:3.3.6 Config:"), std::string::npos);
    EXPECT_EQ(header.substr(header.size() - 4), "\r\n\r\n");
}

TEST_F(DocumentFiles, EmptyDocumentWritesARootWithTwoChildren) {
    const auto model = Utils::NewDocument({});
    PersistMemIOBuffer tree;
    {
        // Writes the tree without any file head, so reading can begin at the root's class name.
        PersistMemOStream out(tree);
        Utils::WriteObject(out, model->GetRoot());
    }
    PersistMemIStream in(tree);
    ClassID name;
    in.ReadClassID(name);
    EXPECT_EQ(name, "Document");
    // The fields of each object must be read, even where their values do not matter, because
    // nothing in the stream tells how many bytes to skip.
    in.ReadVersion();
    Vector2 size;
    ReadVector2(in, size);
    std::uint32_t children = 0;
    in.ReadUInt32(children);
    EXPECT_EQ(children, 2u);
    in.ReadClassID(name);
    EXPECT_EQ(name, "Group");
    in.ReadVersion();
    bool valid = true;
    in.ReadBool(valid);
    // Starts at 1 so that a read which left the variable alone would fail the check for 0.
    std::uint32_t members = 1;
    in.ReadUInt32(members);
    EXPECT_EQ(members, 0u);
    in.ReadClassID(name);
    EXPECT_EQ(name, "DocPrefs");
}

// Every body form, through the two entry points and a file on disk.
TEST_F(DocumentFiles, SaveThenOpenGivesTheSameObjectsAndHistory) {
    struct Case {
        bool compressed, fast;
        int methodByte;  // -1: no compressed stream
    };
    // The fast preference selects method 1 and the slow one method 2. Without compression there is
    // no method byte to look for.
    const Case cases[] = {{false, true, -1}, {true, true, 1}, {true, false, 2}};
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.methodByte);
        PreferenceStore::SetBool(UTF8String("saveCompressed2"), c.compressed);
        PreferenceStore::SetBool(UTF8String("saveCompressedFast"), c.fast);
        // Each form saves a different document to the same path, so a file left from the previous
        // round could not pass for this one.
        const auto model = SampleDocument(seed++, 40, 30);
        const std::string path = folder.Path("map.lum3");
        ASSERT_TRUE(Utils::SaveDocument(model, UTF8String(path)));
        const std::string bytes = ReadWholeFile(path);
        const std::size_t flag = FlagOffset();
        // Guards the index flag + 13 used below, which needs at least flag + 14 bytes.
        ASSERT_GT(bytes.size(), flag + 14);
        EXPECT_EQ(bytes[flag + 2], c.compressed ? 1 : 0);
        // The method byte comes 13 bytes after the flag's start: 3 for the flag, 2 for the
        // stream's tag, 6 for its version and 2 for the byte's own tag.
        if (c.methodByte > 0) { EXPECT_EQ(bytes[flag + 13], c.methodByte); }

        const auto opened = Utils::OpenDocument(UTF8String(path));
        ASSERT_NE(opened, nullptr) << testing::PrintToString(TakeErrors());
        EXPECT_EQ(Fingerprint(opened), Fingerprint(model));
        EXPECT_FALSE(opened->GetTransactionManager().CanUndo());
        EXPECT_EQ(Utils::GetDocumentPreferences(opened)->Store()->IsModified(), false);
        PersistMemIOBuffer value;
        // A preference that no code here interprets has to survive the round trip as well.
        EXPECT_TRUE(Utils::GetDocumentPreferences(opened)->Store()->GetValue(UTF8String("someKeyNoViewReads"), value));
        // The document must be the folder's sole file: a temporary file left by the save would
        // show up in this list.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"map.lum3"});
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// A body of several of the save's write blocks (which go to the device past the file cache) and
// a part block at its end opens as it was saved.
TEST_F(DocumentFiles, ADocumentOfManyWriteBlocksOpensAsSaved) {
    // Compression could shrink the body below the size the test needs, so it is turned off.
    PreferenceStore::SetBool(UTF8String("saveCompressed2"), false);
    const auto model = SampleDocument(9, 6000, 120);
    const std::string path = folder.Path("large.lum3");
    ASSERT_TRUE(Utils::SaveDocument(model, UTF8String(path)));
    EXPECT_GT(ReadWholeFile(path).size(), 2 * File::SequentialWriteFile::kBlockBytes);
    const auto opened = Utils::OpenDocument(UTF8String(path));
    ASSERT_NE(opened, nullptr) << testing::PrintToString(TakeErrors());
    EXPECT_EQ(Fingerprint(opened), Fingerprint(model));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"large.lum3"});
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DocumentFiles, EmbedImagesAttributeFollowsThePreference) {
    // A probe object that notes the attribute its stream carries while it is written.
    static std::string seen;
    // A class local to a function cannot use the function's ordinary variables, which is why
    // "seen" is static.
    class Probe : public LumPageItemGroup {
    public:
        void Write(PersistOStream& stream) override {
            seen = stream.GetAttribute("embedImages");
            LumPageItemGroup::Write(stream);
        }
    };
    // The registration outlasts this test, so the list of type names at the end of the file has to
    // leave "AttributeProbe" out.
    ModelObjectFactory::Register("AttributeProbe", [](const std::shared_ptr<Model>& m) {
        return std::shared_ptr<ModelObject>(ModelObjectFactory::Construct<Probe>(m, "AttributeProbe"));
    });
    const auto model = Utils::NewDocument({});
    DocumentTest::Commit(model, [&] { model->CreateObject("AttributeProbe")->SetOwner(Utils::GetTopGroup(model)); });
    for (const bool compressed : {false, true}) {
        for (const bool embed : {true, false}) {
            PreferenceStore::SetBool(UTF8String("saveCompressed2"), compressed);
            PreferenceStore::SetBool(UTF8String("saveEmbedsImages"), embed);
            // Reset before each save: if the probe were not written, the value from the round
            // before could otherwise pass.
            seen = "unset";
            ASSERT_TRUE(Utils::SaveDocument(model, UTF8String(folder.Path("probe.lum3"))));
            // Turned off, the preference leaves the attribute empty instead of storing "false".
            // Both body forms are tried because the probe must see the attribute on whichever
            // stream it is written to.
            EXPECT_EQ(seen, embed ? "true" : "") << compressed;
        }
    }
}

TEST_F(DocumentFiles, OlderVersionsWithoutHeaderOrHistoryOpen) {
    const auto model = SampleDocument(3);
    for (const int method : {0, 1}) {
        // Version 0x3000000: the flag follows the version directly.
        PersistMemIOBuffer file;
        {
            PersistMemOStream out(file);
            out.WriteBytes(Utils::kSignature.data(), Utils::kSignature.size());
            out.WriteVersion(Utils::kFileVersionWithoutHeader);
            out.WriteChar(method != 0);
            if (method != 0) {
                CompressedOStream body(out, method);
                ASSERT_TRUE(Utils::RunPersistThread(model, body, false));
                // The compressed body has to be closed while the stream beneath it is still alive,
                // so that its last data is in the buffer before it is read.
                body.Close();
            } else {
                ASSERT_TRUE(Utils::RunPersistThread(model, out, false));
            }
        }
        const auto opened = ReadFileBytes(file);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(Fingerprint(opened), Fingerprint(model));
    }
    // Body version 0x3000001: the tree follows the body version, and the history is empty.
    PersistMemIOBuffer file;
    {
        PersistMemOStream out(file);
        out.WriteBytes(Utils::kSignature.data(), Utils::kSignature.size());
        out.WriteVersion(Utils::kFileVersion);
        // Any header text will do: it is read to get past it, and its content decides nothing.
        out.WriteUTF8String(UTF8String("anything"));
        out.WriteChar(0);
        // RunPersistThread would write the current body version and a history, so this older body
        // is put together by hand.
        out.WriteVersion(Utils::kBodyVersionWithoutHistory);
        Utils::WriteObject(out, model->GetRoot());
    }
    const auto opened = ReadFileBytes(file);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->GetPersistHistory().empty());
    // Only the trees are compared, since the file carries no history that could match the model's.
    EXPECT_EQ(DocumentTest::StoredTree(opened->GetRoot()), DocumentTest::StoredTree(model->GetRoot()));
}

TEST_F(DocumentFiles, SavesOfOneOperationCoalesceIntoOneHistoryEntry) {
    const auto model = Utils::NewDocument({});
    Utils::RecordOperation(model, UTF8String("New"), std::nullopt);
    const std::string path = folder.Path("history.lum3");
    for (int i = 0; i < 3; ++i) {
        // Operation and file type are the same in each round, so the three saves share one entry;
        // with "New" before them that makes two.
        Utils::RecordOperation(model, UTF8String("Save"), UTF8String("Document"));
        ASSERT_TRUE(Utils::SaveDocument(model, UTF8String(path)));
    }
    auto opened = Utils::OpenDocument(UTF8String(path));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->GetPersistHistory().size(), 2u);
    // A different operation name does not join the "Save" entry and adds a third.
    Utils::RecordOperation(opened, UTF8String("Save As"), UTF8String("Document"));
    ASSERT_EQ(opened->GetPersistHistory().size(), 3u);

    const auto& history = opened->GetPersistHistory();
    const std::string cores = "\rCores:" + std::to_string(GetNumberOfCores());
    // Fields are separated by carriage returns. "New" was recorded without a file type, so the
    // build follows directly, while the two entries after it have a "File Type" field in between.
    EXPECT_EQ(history[0].second.s.rfind("Operation:New\rBuild:3.3.6\rConfig:", 0), 0u) << history[0].second.s;
    EXPECT_EQ(history[1].second.s.rfind("Operation:Save\rFile Type:Document\rBuild:3.3.6\rConfig:", 0), 0u);
    EXPECT_EQ(history[2].second.s.rfind("Operation:Save As\rFile Type:Document\rBuild:", 0), 0u);
    for (const auto& [time, operation] : history) {
        EXPECT_NE(operation.s.find("\rPlatform:"), std::string::npos);
        // The number of cores must be the last field, with nothing after it.
        EXPECT_EQ(operation.s.substr(operation.s.size() - cores.size()), cores);
        EXPECT_EQ(operation.s.find('\n'), std::string::npos);
        // asctime's form, trimmed: "Mon Dec 14 05:45:39 2026".
        EXPECT_EQ(time.s.size(), 24u) << time.s;
        EXPECT_NE(time.s.back(), '\n');
    }
}

TEST_F(DocumentFiles, ScrambleIsItsOwnInverseAndRepeatsItsKeyEverySixteenBytes) {
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Lengths 0 to 69 take in the empty text, texts shorter than one key period, exact multiples
    // of 16 and the lengths between.
    for (std::size_t length = 0; length < 70; ++length) {
        UTF8String text;
        // Arbitrary bytes, zero included: scrambling works on bytes and must not stop at a
        // terminator or expect valid UTF-8.
        for (std::size_t i = 0; i < length; ++i) text.s += static_cast<char>(random());
        UTF8String scrambled = text;
        Utils::ScrambleText(scrambled);
        ASSERT_EQ(scrambled.s.size(), length);
        for (std::size_t i = 0; i < length; ++i) {
            // The key byte at i is text XOR scrambled; it must repeat with period 16, and no byte
            // of the key is zero (which would leave text readable).
            const auto key = static_cast<std::uint8_t>(text.s[i] ^ scrambled.s[i]);
            EXPECT_NE(key, 0);
            // Byte 20, for example, must have met the same key byte as byte 4.
            if (i >= 16) { EXPECT_EQ(key, static_cast<std::uint8_t>(text.s[i - 16] ^ scrambled.s[i - 16])); }
        }
        Utils::ScrambleText(scrambled);
        EXPECT_EQ(scrambled.s, text.s);
    }
    // On disk the texts are scrambled: the operation text is not in the file's bytes.
    const auto model = Utils::NewDocument({});
    Utils::RecordOperation(model, UTF8String("New"), std::nullopt);
    // Written uncompressed on purpose. In a compressed body the plain word could be absent even if
    // the text had not been scrambled.
    const PersistMemIOBuffer file = FileBytes(model, 0);
    const std::string bytes(reinterpret_cast<const char*>(file.fData), file.fSize);
    EXPECT_EQ(bytes.find("Operation:"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(file)->GetPersistHistory(), model->GetPersistHistory());
}

// Each damaged file is refused with one reported error, whose text is the one given.
TEST_F(DocumentFiles, OpeningRefusesWhatIsNotAWholeDocument) {
    const auto model = SampleDocument(5);
    // The uncompressed form keeps every field at a known offset, so each case below damages just
    // the part it names.
    const PersistMemIOBuffer good = FileBytes(model, 0);
    const std::string goodBytes(reinterpret_cast<const char*>(good.fData), good.fSize);
    const std::size_t flag = FlagOffset();

    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", "", "Not a valid Lumora document file"});
    cases.push_back({"another signature", "x" + goodBytes.substr(1), "Not a valid Lumora document file"});
    cases.push_back({"signature only", goodBytes.substr(0, 16), "Not a valid Lumora document file"});
    {
        std::string newer = goodBytes;
        // Offset 18 is the 16 bytes of the signature plus the version's 2-byte tag, hence the
        // version's lowest byte.
        newer[18] = 0x02;  // file version 0x3000002
        cases.push_back({"newer file version", newer,
                         "Found unexpected object version 3.0.0.2.  You may need a newer version of Lumora to read this data."});
    }
    {
        std::string newer = goodBytes;
        // The flag takes 3 bytes and the body version's tag 2, which puts the version's lowest
        // byte at flag + 5.
        newer[flag + 5] = 0x03;  // body version 0x3000003
        cases.push_back({"newer body version", newer, "Found unexpected object version 3.0.0.3.  You may need a newer version of Lumora to read this data."});
    }
    // A body that reads well is not enough: the file must also end where the body ends.
    cases.push_back({"bytes after the body", goodBytes + "x", "Not a valid Lumora document file"});
    cases.push_back({"last byte missing", goodBytes.substr(0, goodBytes.size() - 1), "Not a valid Lumora document file"});
    {
        // A tree whose root is a group: not a document.
        PersistMemIOBuffer wrong;
        {
            PersistMemOStream out(wrong);
            // The oldest head is used because it needs neither header text nor history. Everything
            // up to the tree is valid, so the root's type is the one thing to refuse.
            out.WriteBytes(Utils::kSignature.data(), 16);
            out.WriteVersion(Utils::kFileVersionWithoutHeader);
            out.WriteChar(0);
            out.WriteVersion(Utils::kBodyVersionWithoutHistory);
            Utils::WriteObject(out, Utils::GetTopGroup(model));
        }
        cases.push_back({"group as root", std::string(reinterpret_cast<const char*>(wrong.fData), wrong.fSize),
                         "Not a valid Lumora document file"});
    }
    {
        // A type name no class is registered under.
        std::string unknown = goodBytes;
        // The type name can be found as plain text in an uncompressed body. Replacing one letter
        // keeps its length, so nothing after it shifts and the name is the sole fault.
        const std::size_t at = unknown.find("CPoly");
        // Without a match the position would be npos, and the assignment below would write outside
        // the string.
        ASSERT_NE(at, std::string::npos);
        unknown[at] = 'Q';
        cases.push_back({"unknown type", unknown, "Cannot construct class QPoly.  Lumora may be missing a plug-in."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path("damaged.lum3");
        WriteWholeFile(path, c.bytes);
        EXPECT_EQ(Utils::OpenDocument(UTF8String(path)), nullptr);
        const auto errors = TakeErrors();
        // Exactly one error per failed open: the failure must neither pass silently nor be
        // reported twice on its way up.
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        // Each names the file: the user may be opening several.
        if (c.error) { EXPECT_EQ(errors[0], "The file " + path + " could not be opened: " + c.error); }
    }
    EXPECT_EQ(Utils::OpenDocument(UTF8String(folder.Path("missing.lum3"))), nullptr);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"The file " + folder.Path("missing.lum3") +
                                                     " could not be opened: No such file or directory (2)"});
}

TEST_F(DocumentFiles, TreesNestedTooDeeplyAreNeitherWrittenNorRead) {
    const auto model = Utils::NewDocument({});
    std::shared_ptr<ModelObject> owner = Utils::GetTopGroup(model);
    DocumentTest::Commit(model, [&] {
        // The root is depth 1 and the top group depth 2: kMaxDepth - 2 more groups reach the limit.
        for (std::uint32_t depth = 3; depth <= Utils::kMaxDepth; ++depth) {
            // Each new group becomes the owner of the next, giving a single chain without
            // siblings.
            auto group = model->CreateObject("Group");
            group->SetOwner(owner);
            owner = group;
        }
    });
    // Exactly kMaxDepth levels, which must still be written and read back whole.
    const PersistMemIOBuffer deepest = FileBytes(model, 0);
    const auto opened = ReadFileBytes(deepest);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Fingerprint(opened), Fingerprint(model));

    // One group more makes the tree kMaxDepth + 1 deep. The writer throws instead of returning
    // false, so callers have to be ready for both.
    DocumentTest::Commit(model, [&] { model->CreateObject("Group")->SetOwner(owner); });
    PersistMemIOBuffer tooDeep;
    PersistMemOStream out(tooDeep);
    EXPECT_THROW(Utils::WriteDocumentFile(model, out, 0, false), Formatting::Exception);
}

TEST_F(DocumentFiles, CancelledSaveKeepsTheOldFileAndCancelledOpenGivesNothingQuietly) {
    const std::string path = folder.Path("kept.lum3");
    ASSERT_TRUE(Utils::SaveDocument(SampleDocument(1), UTF8String(path)));
    const std::string before = ReadWholeFile(path);
    // Takes the place of the dialog that normally runs the thread. The cancellation is set before
    // the start, so the outcome does not depend on timing, and Join keeps the runner from
    // returning while the thread still works.
    ProgressDialog::InstallRunner([](thread_base& thread, bool) {
        thread.Cancel();  // as the dialog's Cancel button does, here before the first object
        thread.Start();
        thread.Join();
    });
    for (const bool compressed : {false, true}) {
        PreferenceStore::SetBool(UTF8String("saveCompressed2"), compressed);
        EXPECT_FALSE(Utils::SaveDocument(SampleDocument(2), UTF8String(path)));
        // Comparing the bytes and then the folder's names shows that the old file was not touched
        // and that the unfinished one was removed.
        EXPECT_EQ(ReadWholeFile(path), before);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.lum3"});
        // The runner is still installed, so this open is cancelled as well and gives null although
        // the file is good.
        EXPECT_EQ(Utils::OpenDocument(UTF8String(path)), nullptr);
    }
    // A cancellation is the user's own choice and must not be reported as an error.
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DocumentFiles, SizeToContentMarginIsAPreferenceWithDefault36) {
    // The default shows because the test starts with no stored value.
    EXPECT_EQ(Utils::SizeToContentMargin(), 36.0);
    Utils::SetSizeToContentMargin(12.5);
    EXPECT_EQ(Utils::SizeToContentMargin(), 12.5);
    // Reads the key directly with a fallback of 0, which would appear here if the setter had
    // stored the value under another name.
    EXPECT_EQ(PreferenceStore::GetDouble(UTF8String("sizeDocumentToContentMargin"), 0), 12.5);
}

TEST_F(DocumentFiles, TemporaryFilesOfKilledSavesGoWithTheNextOpenOrSave) {
    const std::string path = folder.Path("map.lum3");
    ASSERT_TRUE(Utils::SaveDocument(SampleDocument(1), UTF8String(path)));
    // Named as a save of a process that has ended (identifiers beyond the system's range are no
    // process), and one of another file, which stays.
    WriteWholeFile(folder.Path("map.lum3-4294967294-1-1.tmp"), "half a document");
    WriteWholeFile(folder.Path("other.lum3-4294967294-1-1.tmp"), "someone else's");
    ASSERT_NE(Utils::OpenDocument(UTF8String(path)), nullptr);
    // Opening removed the leftover named after map.lum3 and kept the one named after other.lum3,
    // although the same process number stands in both names.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"map.lum3", "other.lum3-4294967294-1-1.tmp"}));
    // A second leftover is put down because the open has already removed the first; this one tests
    // the cleaning done by a save.
    WriteWholeFile(folder.Path("map.lum3-4294967294-2-2.tmp"), "half a document");
    ASSERT_TRUE(Utils::SaveDocument(SampleDocument(1), UTF8String(path)));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"map.lum3", "other.lum3-4294967294-1-1.tmp"}));
}

TEST_F(DocumentFiles, SaveKeepsTheReplacedFilesPermissions) {
    const std::string path = folder.Path("shared.lum3");
    ASSERT_TRUE(Utils::SaveDocument(SampleDocument(1), UTF8String(path)));
    // 0640 differs from the usual defaults 0644 and 0600, so a replaced file that simply got
    // default permissions would be noticed.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ASSERT_TRUE(Utils::SaveDocument(SampleDocument(2), UTF8String(path)));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
}

// Files this version writes, committed: they must keep opening, and this version must keep writing
// them byte for byte (LUM_WRITE_FIXTURES=1 writes them anew). The fuzzer starts from them too.
TEST_F(DocumentFiles, CommittedFilesOpenAndAreWrittenAlike) {
    // The arguments must stay as they are, since the committed bytes depend on the document they
    // produce.
    const auto model = SampleDocument(4, 3, 4);
    // Indexed by method number, so the order is uncompressed, LZJB, Zlib.
    const char* names[] = {"sample-uncompressed.lum3", "sample-lzjb.lum3", "sample-zlib.lum3"};
    for (const int method : {0, 1, 2}) {
        SCOPED_TRACE(names[method]);
        const PersistMemIOBuffer written = FileBytes(model, method);
        const std::vector<std::uint8_t> bytes(written.fData, written.fData + written.fSize);
        const std::vector<std::uint8_t> committed =
            Committed(std::string(LUM_TEST_DATA_DIR "/") + names[method], bytes);
        EXPECT_EQ(committed, bytes);
        // Opens the committed bytes rather than those just written, so files saved earlier are
        // what is tested.
        const auto opened = ReadFileBytes(PersistMemIOBuffer(committed.data(), committed.data() + committed.size()));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(Fingerprint(opened), Fingerprint(model));
    }
}

TEST_F(DocumentFiles, SavingThroughASymbolicLinkReplacesItsTarget) {
    const std::string target = folder.Path("real.lum3");
    const std::string link = folder.Path("link.lum3");
    ASSERT_TRUE(Utils::SaveDocument(SampleDocument(1), UTF8String(target)));
    // A relative target is resolved against the folder of the link, which here is also the folder
    // of the file.
    std::filesystem::create_symlink("real.lum3", link);
    const auto model = SampleDocument(2);
    ASSERT_TRUE(Utils::SaveDocument(model, UTF8String(link)));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Opened under the target's name, to show that the new content went there and did not replace
    // the link.
    const auto opened = Utils::OpenDocument(UTF8String(target));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Fingerprint(opened), Fingerprint(model));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.lum3", "real.lum3"}));
    // The leftovers of a killed save through the link lie beside the target; opening through the
    // link removes them.
    const Folder elsewhere;
    const std::string farLink = elsewhere.Path("far.lum3");
    // This link lies in another folder, so its target is given by path, and a leftover beside the
    // target cannot be confused with one beside the link.
    std::filesystem::create_symlink(target, farLink);
    WriteWholeFile(folder.Path("real.lum3-4294967294-1-1.tmp"), "half a document");
    ASSERT_NE(Utils::OpenDocument(UTF8String(farLink)), nullptr);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.lum3", "real.lum3"}));
}

// The framework's registrations that exist so far, as the static initialisers leave them.
TEST(FrameworkRegistrations, TypeNamesInOrderAndPlayersByOpcode) {
    std::vector<std::string> names;
    // Skips the types that tests register, which are present or not depending on which tests share
    // the program and have run.
    for (const std::string& name : ModelObjectFactory::RegisteredNames())
        if (name != "TestObject" && name != "ReplacedType" && name != "AttributeProbe" && name != "TestRendered")
            names.push_back(name);
    // The names come sorted by byte value, so "DocPrefs" stands before "Document": a capital P is
    // less than a small u. A newly registered class has to be added here at its sorted place.
    EXPECT_EQ(names, (std::vector<std::string>{"CPoly", "DBSegmentPageItem", "DocPrefs", "Document", "Group", "PImage",
                                               "TextPageItem", "VectorTestItem"}));

    std::vector<int> played;
    // Opcodes 0 to 23 are tried; of these 0, 1, 7 and 20 to 23 must have no player. A player added
    // at 24 or above would go unnoticed unless the limit is raised.
    for (int opcode = 0; opcode < 24; ++opcode)
        if (GraphicsPortRecorder::FindPlayer(static_cast<std::uint16_t>(opcode))) played.push_back(opcode);
    EXPECT_EQ(played, (std::vector<int>{2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

}  // namespace
