// Saving never loses both the previous file and the new one: every step of the protocol made to
// fail, and 200 kills at random moments of saving a large document, each leave the previous or the
// new document, whole, and nothing else once the file is next opened.

#include "DocumentsTestSupport.h"
#include "ReportingChild.h"

#include "controller/documents/DocumentFileHandler.h"
#include "controller/documents/SafeSave.h"

#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/files/FileException.h"
#include "runtime/files/Folders.h"
#include "runtime/threads/Cancellation.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace {

using namespace DocumentsTest;

// Makes the step named `failing` throw, once it is reached; the others are the plain ones.
class FailingSteps final : public SafeSaving::IFileSteps {
public:
    FailingSteps(std::string failing, std::string target) : fFailing(std::move(failing)), fTarget(std::move(target)) {}
    void Flush(const UTF8String& path) override {
        Maybe("flush");
        IFileSteps::Flush(path);
    }
    void Rename(const UTF8String& from, const UTF8String& to) override {
        Maybe(from.s == fTarget ? "rename target to old" : "rename temporary to target");
        IFileSteps::Rename(from, to);
    }
    void Delete(const UTF8String& path) override {
        Maybe(path.s == fTarget + ".old" ? "delete old" : "delete");
        IFileSteps::Delete(path);
    }

private:
    void Maybe(const char* step) {
        if (fFailing == step) throw File::Exception(5);
    }
    std::string fFailing;
    std::string fTarget;
};

class InstalledSteps {
public:
    explicit InstalledSteps(std::shared_ptr<SafeSaving::IFileSteps> steps) : fPrevious(SafeSaving::SetFileSteps(std::move(steps))) {}
    ~InstalledSteps() { SafeSaving::SetFileSteps(fPrevious); }

private:
    std::shared_ptr<SafeSaving::IFileSteps> fPrevious;
};

SafeSaving::Writer WriterOf(const std::string& content) {
    return [content](const UTF8String& path) {
        WriteWholeFile(path.s, content);
        return true;
    };
}

TEST(SafeSave, AFailureAtEachStepLeavesWhatTheProtocolSaysAndTheNextStartTidiesUp) {
    struct Case {
        const char* failing;
        const char* target;     // what T holds after the failure ("-" absent)
        const char* old;        // O
        const char* temporary;  // W
        const char* recovered;  // T after the next start
    };
    const Case cases[] = {
        {"write", "old", "-", "-", "old"},
        {"writer refuses", "old", "-", "-", "old"},
        {"flush", "old", "-", "-", "old"},
        {"rename target to old", "old", "-", "new", "old"},
        {"rename temporary to target", "-", "old", "new", "old"},
        {"delete old", "new", "old", "-", "new"},
        {"none", "new", "-", "-", "new"},
    };
    const auto content = [](const std::string& path) { return File::Exist(UTF8String(path)) ? ReadWholeFile(path) : "-"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        Folder folder;
        const std::string target = folder.Path("map.lum3");
        WriteWholeFile(target, "old");
        SafeSaving::Writer writer = WriterOf("new");
        if (std::string(c.failing) == "write")
            writer = [](const UTF8String& path) -> bool {
                WriteWholeFile(path.s, "ne");
                throw File::Exception(28);
            };
        if (std::string(c.failing) == "writer refuses") writer = [](const UTF8String&) { return false; };
        {
            const InstalledSteps steps(std::make_shared<FailingSteps>(c.failing, target));
            if (std::string(c.failing) == "none")
                SafeSaving::Save(UTF8String(target), writer);
            else if (std::string(c.failing) == "writer refuses")
                EXPECT_THROW(SafeSaving::Save(UTF8String(target), writer), cancel_exception);
            else
                EXPECT_THROW(SafeSaving::Save(UTF8String(target), writer), File::Exception);
        }
        EXPECT_EQ(content(target), c.target);
        EXPECT_EQ(content(target + ".old"), c.old);
        EXPECT_EQ(content(target + ".tmp"), c.temporary);
        SafeSaving::RecoverInterruptedSave(UTF8String(target));
        EXPECT_EQ(content(target), c.recovered);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"map.lum3"});
    }
}

TEST(SafeSave, AMoveNeverReplacesAFileAndALeftoverOldFileDoesNotBlockSaving) {
    Folder folder;
    const std::string a = folder.Path("a"), b = folder.Path("b");
    WriteWholeFile(a, "A");
    WriteWholeFile(b, "B");
    EXPECT_THROW(SafeSaving::IFileSteps().Rename(UTF8String(a), UTF8String(b)), File::Exception);
    EXPECT_EQ(ReadWholeFile(a), "A");
    EXPECT_EQ(ReadWholeFile(b), "B");

    const std::string target = folder.Path("map.lum3");
    WriteWholeFile(target, "old");
    WriteWholeFile(target + ".old", "older");
    SafeSaving::Save(UTF8String(target), WriterOf("new"));
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a", "b", "map.lum3"}));
}

// ---- kills ----

constexpr int kKillItems = 2500;

std::shared_ptr<Model> Numbered(std::uint32_t number) {
    const auto model = NewDocument(1000, 1000);
    ModelTransaction transaction(model);
    const auto top = TopGroup(model);
    for (int i = 0; i < kKillItems; ++i) {
        const auto object = ModelObjectFactory::Create(model, ColoredPoly::kTypeName);
        auto& poly = dynamic_cast<ColoredPoly&>(*object);
        poly.SetColor(number * 7919u + static_cast<std::uint32_t>(i));
        poly.AddPoint(Vector2(i % 900, number % 900));
        poly.AddPoint(Vector2(i % 900 + 10, number % 900 + 10));
        object->SetOwner(top);
    }
    transaction.Commit();
    return model;
}

// The child's side: waits for the number of its first document on descriptor
// LUM_SAFE_SAVE_ORDERS (so that it can be started while the previous kill is checked), then saves
// documents of that number, + 1, ... through a handler over LUM_SAFE_SAVE_PATH until killed,
// reporting each saved number on descriptor LUM_SAFE_SAVE_REPORT.
TEST(SafeSaveChild, DISABLED_SavesUntilKilled) {
    const char* path = std::getenv("LUM_SAFE_SAVE_PATH");
    const char* orders = std::getenv("LUM_SAFE_SAVE_ORDERS");
    const char* report = std::getenv("LUM_SAFE_SAVE_REPORT");
    if (!path || !orders || !report) GTEST_SKIP();
    const int reportTo = std::atoi(report);
    std::uint32_t first = 0;
    if (!NextOrder(std::atoi(orders), first)) return;  // the parent ended without ordering a start
    for (auto number = first;; ++number) {
        auto handler = std::make_shared<DocumentFileHandler>(Numbered(number), DocumentFileHandler::kDocument, UTF8String(path));
        handler->Save();
        if (::write(reportTo, &number, sizeof number) != sizeof number) ::_exit(4);
    }
}

// Each round orders a saving child to begin, lets one save complete (which also times a save), and
// kills the child at a random moment within the next save's time. The children start two rounds
// ahead (the one after next while the file of a kill is reopened and checked) and wait for their
// orders.
TEST(SafeSave, KilledSavesLeaveThePreviousOrTheNewDocument) {
    Folder folder;
    const std::string path = folder.Path("killed.lum3");
    const auto startChild = [&] {
        return StartOrderedChild("SafeSaveChild.DISABLED_SavesUntilKilled", {{"LUM_SAFE_SAVE_PATH", path}}, "LUM_SAFE_SAVE_REPORT",
                                 "LUM_SAFE_SAVE_ORDERS");
    };
    constexpr int kKills = 200;
    ChildrenAhead children(startChild, kKills, 2);
    {
        auto handler = std::make_shared<DocumentFileHandler>(Numbered(0), DocumentFileHandler::kDocument, UTF8String(path));
        handler->Save();
    }
    std::mt19937 random(6811);
    std::uint32_t last = 0;
    int oldOrTemporaryBeforeOpening = 0;
    int gotTheNewOne = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const OrderedChild child = children.Next();
        ASSERT_GT(child.pid, 0);
        const KillRound round = KillDuringWork(child, last, kill % 4 == 0, std::chrono::milliseconds(50), random);
        ASSERT_TRUE(round.reported) << "kill " << kill << ": the child saved nothing within two minutes";
        ASSERT_TRUE(round.signalled) << "kill " << kill;
        last = round.last;
        children.TopUp();

        oldOrTemporaryBeforeOpening += folder.Names().size() > 1;
        // The next start: opening the file puts an interrupted save in order first.
        const auto handler = DocumentFileHandler::LoadFile(UTF8String(path));
        ASSERT_NE(handler, nullptr) << "kill " << kill << ": " << testing::PrintToString(TakeErrors());
        const std::string found = Fingerprint(handler->GetModel());
        // Most kills leave the last document saved; the one being saved is built only when not.
        if (found != Fingerprint(Numbered(last))) {
            ASSERT_EQ(found, Fingerprint(Numbered(last + 1))) << "kill " << kill << ": neither document " << last << " nor " << last + 1;
            last += 1;
            ++gotTheNewOne;
        }
        ASSERT_EQ(folder.Names(), std::vector<std::string>{"killed.lum3"}) << "kill " << kill;
    }
    EXPECT_GT(oldOrTemporaryBeforeOpening, 20);
    EXPECT_TRUE(TakeErrors().empty());
    std::printf("%d of %d kills left a .tmp or .old file; %d found the new document; %u saves\n",
                oldOrTemporaryBeforeOpening, kKills, gotTheNewOne, last);
}

}  // namespace
