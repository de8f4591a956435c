// The thread-rendered object manager and its message window: one message when the set of
// drawing objects turns non-empty or empty, the timer started and stopped by it at the period the
// preference gives, expired objects dropped at a tick, queries per model, publication outside the
// lock followed by the documents' modified marks; and, under many threads at once, no object
// leaked and no change left unpublished.

#include "../DocumentTestSupport.h"

#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "document/threadrendered/ThreadRenderedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using DocumentTest::TestObject;

// Drawing with numbered changes: PublishChanges hands over every change made so far.
class CountingRendered : public IThreadRenderedObject {
public:
    void PublishChanges() override {
        ++publications;
        published.store(changes.load());
        if (duringPublish) duringPublish();
    }
    std::atomic<int> changes{0};
    std::atomic<int> published{0};
    std::atomic<int> publications{0};
    std::function<void()> duringPublish;
};

// A model object that draws, for the queries by model.
class RenderedTestObject : public TestObject, public CountingRendered {};

// Made directly: the factory's table lists the program's own types.
std::shared_ptr<RenderedTestObject> NewRenderedObject(const std::shared_ptr<Model>& model) {
    return ModelObjectFactory::Construct<RenderedTestObject>(model, "TestRendered");
}

ThreadRenderedObjectManager& Manager() { return ThreadRenderedObjectManager::Instance(); }
ThreadRenderedMessageWindow& Window() { return ThreadRenderedMessageWindows::Get(); }

class ThreadRenderedManager : public testing::Test {
protected:
    void SetUp() override {
        // Items of earlier tests that died while drawing leave at a tick.
        Window().Pump();
        Window().Tick();
        Window().Pump();
        ASSERT_FALSE(Manager().HasDrawing());
        ASSERT_FALSE(Window().TimerRunning());
    }
    void TearDown() override {
        // A tick drops what expired, once a message has started the timer.
        Window().Pump();
        Window().Tick();
        Window().Pump();
        EXPECT_FALSE(Manager().HasDrawing());
        EXPECT_FALSE(Window().TimerRunning());
    }
    DocumentTest::FreshPreferences preferences;
};

TEST_F(ThreadRenderedManager, OnlyTheFirstAndTheLastRegistrationPostAndTheTimerFollows) {
    auto a = std::make_shared<CountingRendered>();
    auto b = std::make_shared<CountingRendered>();
    const std::uint64_t starts = Window().TimerStarts();
    Manager().AddDrawing(a);
    Manager().AddDrawing(b);
    Manager().AddDrawing(a);
    EXPECT_EQ(Window().PendingMessages(), 1u);
    EXPECT_EQ(Window().Pump(), 1u);
    EXPECT_TRUE(Window().TimerRunning());
    EXPECT_EQ(Window().TimerPeriodMilliseconds(), 50u);
    EXPECT_EQ(Window().TimerStarts(), starts + 1);
    EXPECT_TRUE(Manager().Contains(a));

    Manager().RemoveDrawing(a);
    Manager().RemoveDrawing(std::make_shared<CountingRendered>());
    EXPECT_EQ(Window().PendingMessages(), 0u);
    Manager().RemoveDrawing(b);
    EXPECT_EQ(Window().PendingMessages(), 1u);
    Window().Pump();
    EXPECT_FALSE(Window().TimerRunning());
    EXPECT_EQ(Window().TimerPeriodMilliseconds(), 0u);
    // Not in the set: nothing is posted.
    Manager().RemoveDrawing(b);
    EXPECT_EQ(Window().PendingMessages(), 0u);
}

TEST_F(ThreadRenderedManager, ThePreferenceSlowsTheTimerToOneSecondAtTheNextMessage) {
    PreferenceStore::SetBool(UTF8String("showDrawingFrequently"), false);
    auto a = std::make_shared<CountingRendered>();
    Manager().AddDrawing(a);
    Window().Pump();
    EXPECT_EQ(Window().TimerPeriodMilliseconds(), 1000u);
    Manager().RemoveDrawing(a);
}

TEST_F(ThreadRenderedManager, TwoMessagesWhileDrawingLeaveOneTimerRunning) {
    auto a = std::make_shared<CountingRendered>();
    Manager().AddDrawing(a);
    ThreadRenderedMessageWindows::PostManagerMessage(&Manager());
    EXPECT_EQ(Window().Pump(), 2u);
    EXPECT_TRUE(Window().TimerRunning());
    // A message whose set was emptied and filled again before it was handled keeps the timer.
    Manager().RemoveDrawing(a);
    Manager().AddDrawing(a);
    Window().Pump();
    EXPECT_TRUE(Window().TimerRunning());
    Manager().RemoveDrawing(a);
}

TEST_F(ThreadRenderedManager, AnObjectThatDiesWhileDrawingIsDroppedAtTheNextTick) {
    auto a = std::make_shared<CountingRendered>();
    const std::weak_ptr<CountingRendered> watch = a;
    Manager().AddDrawing(a);
    Window().Pump();
    a.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(Manager().HasDrawing());
    Window().Tick();
    EXPECT_FALSE(Manager().HasDrawing());
    EXPECT_EQ(Window().PendingMessages(), 1u);
    Window().Pump();
    EXPECT_FALSE(Window().TimerRunning());
}

TEST_F(ThreadRenderedManager, TicksPublishEveryObjectOutsideTheLockAndMarkEachDocumentOnce) {
    const auto model = DocumentTest::NewModel();
    auto first = NewRenderedObject(model);
    auto second = NewRenderedObject(model);
    auto loose = std::make_shared<CountingRendered>();
    int marks = 0;
    bool marked = false;
    ThreadRenderedObjectManager::InstallDocumentMarker([&](const std::shared_ptr<Model>& m) {
        EXPECT_EQ(m, model);
        ++marks;
        return !std::exchange(marked, true);
    });
    const DocumentTest::ChangeCountNotices notices;
    // Publishing may leave the manager: the lock is not held.
    first->duringPublish = [&] { Manager().RemoveDrawing(first); };
    for (const auto& object : std::vector<std::shared_ptr<IThreadRenderedObject>>{first, second, loose}) Manager().AddDrawing(object);
    Window().Pump();
    Window().Tick();
    Window().Tick();
    ThreadRenderedObjectManager::InstallDocumentMarker(nullptr);
    EXPECT_EQ(first->publications.load(), 1);
    EXPECT_EQ(second->publications.load(), 2);
    EXPECT_EQ(loose->publications.load(), 2);
    // The model objects of the two ticks are marked; the loose object has no document.
    EXPECT_EQ(marks, 3);
    EXPECT_EQ(notices.count, 1);
    Manager().RemoveDrawing(second);
    Manager().RemoveDrawing(loose);
}

TEST_F(ThreadRenderedManager, QueriesByModelSeeOnlyThatModelsLivingObjects) {
    const auto one = DocumentTest::NewModel();
    const auto other = DocumentTest::NewModel();
    auto a = NewRenderedObject(one);
    auto b = NewRenderedObject(other);
    Manager().AddDrawing(b);
    EXPECT_FALSE(Manager().IsDrawing(one));
    EXPECT_TRUE(Manager().IsDrawing(other));
    Manager().AddDrawing(a);
    ThreadRenderedObjectManager::Drawing drawing;
    Manager().CollectDrawing(one, drawing);
    ASSERT_EQ(drawing.size(), 1u);
    EXPECT_EQ(drawing[0], std::static_pointer_cast<IThreadRenderedObject>(a));
    drawing.clear();
    a.reset();
    EXPECT_FALSE(Manager().IsDrawing(one));
    Manager().CollectDrawing(one, drawing);
    EXPECT_TRUE(drawing.empty());
    Manager().RemoveDrawing(b);
}

// 8 threads run 125 random sequences each of attaching, changing, cancelling and detaching
// their own objects (some dropped while attached) while this thread pumps and ticks as the UI
// thread does. At the end no object is kept alive or left in the set, every object still
// attached has published its last change, and the timer runs exactly while something draws.
TEST_F(ThreadRenderedManager, ManyThreadsAttachingAndDetachingLoseNothing) {
    constexpr int kThreads = 8, kSequences = 125;
    std::atomic<int> running{kThreads};
    std::vector<std::vector<std::weak_ptr<CountingRendered>>> dropped(kThreads);
    std::vector<std::vector<std::shared_ptr<CountingRendered>>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(1234 + t);
            for (int s = 0; s < kSequences; ++s) {
                auto object = std::make_shared<CountingRendered>();
                bool attached = false;
                const int steps = 1 + static_cast<int>(random() % 12);
                for (int i = 0; i < steps; ++i) {
                    switch (random() % 5) {
                        case 0: Manager().AddDrawing(object); attached = true; break;
                        case 1: Manager().RemoveDrawing(object); attached = false; break;
                        case 2: ++object->changes; break;
                        case 3:  // cancel: the object stops and leaves
                            ++object->changes;
                            Manager().RemoveDrawing(object);
                            attached = false;
                            break;
                        default:
                            EXPECT_EQ(Manager().Contains(object), attached);
                            Manager().HasDrawing();
                            break;
                    }
                }
                if (attached && random() % 3 == 0) {
                    ++object->changes;
                    kept[t].push_back(object);
                } else {
                    dropped[t].push_back(object);
                    if (random() % 2 == 0) Manager().RemoveDrawing(object);
                }
            }
            --running;
        });
    }
    while (running.load() > 0) {
        Window().Pump();
        Window().Tick();
        std::this_thread::yield();
    }
    for (std::thread& thread : threads) thread.join();

    // Quiescent: the timer follows the set, and one tick publishes every last change.
    Window().Pump();
    EXPECT_EQ(Window().TimerRunning(), Manager().HasDrawing());
    Window().Tick();
    std::size_t keptCount = 0;
    for (const auto& list : kept) {
        for (const auto& object : list) {
            ++keptCount;
            EXPECT_TRUE(Manager().Contains(object));
            EXPECT_EQ(object->published.load(), object->changes.load());
        }
    }
    for (const auto& list : dropped)
        for (const auto& object : list) EXPECT_TRUE(object.expired());
    EXPECT_GT(keptCount, 0u);
    for (const auto& list : kept)
        for (const auto& object : list) Manager().RemoveDrawing(object);
    kept.clear();
    Window().Tick();
    EXPECT_FALSE(Manager().HasDrawing());
}

}  // namespace
