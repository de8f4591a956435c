// The tool palette's model: its table and button places, and the application's one current
// tool, whose change tells every observer once (the document view windows and the palette) and
// whose repetition tells no one.

#include "win/portable/ToolPaletteModel.h"

#include "win/portable/DocumentViewTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace DocumentViewTools;

// Drives a tool table and a single current tool that is shared by the whole process, with
// observers that record what they are told. Constructing a CountingObserver is enough to be told
// of changes and destroying it ends that, with no separate registration call. When told, it
// counts, then records the tool it reads back from the model, then runs its optional hook. The
// tests' counts depend on a known starting tool, so the fixture sets the selection tool before and
// after each test.
class CountingObserver final : public SetCurrentToolObserver {
public:
    explicit CountingObserver(std::vector<int>* seen = nullptr) : fSeen(seen) {}
    void CurrentToolChanged() override {
        ++told;
        if (fSeen) fSeen->push_back(ToolPaletteModel::CurrentTool());
        if (onTold) onTold();
    }
    int told = 0;
    std::function<void()> onTold;

private:
    std::vector<int>* fSeen;
};

class ToolPaletteModelTest : public ::testing::Test {
protected:
    void SetUp() override { ToolPaletteModel::SetCurrentTool(kSelectionTool); }
    void TearDown() override { ToolPaletteModel::SetCurrentTool(kSelectionTool); }
};

TEST_F(ToolPaletteModelTest, TheTableFindsEachToolByIdAndByButton) {
    struct Case {
        int tool, control, pressed, normal;
    } cases[] = {{kSelectionTool, 1002, 133, 132}, {kHandTool, 1003, 131, 130}, {kZoomTool, 1004, 135, 134},
                 {kMeasureTool, 1005, 153, 154}};
    ASSERT_EQ(ToolPaletteModel::Tools().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(ToolPaletteModel::Tools()[i].fToolID, c.tool);
        const ToolInfo* byTool = ToolPaletteModel::FindTool(c.tool);
        ASSERT_NE(byTool, nullptr);
        // Compares pointers: both lookups must lead to the same table entry, not to two equal
        // ones.
        EXPECT_EQ(ToolPaletteModel::FindControl(c.control), byTool);
        EXPECT_EQ(byTool->fControlID, c.control);
        EXPECT_EQ(byTool->fPressedBitmap, c.pressed);
        EXPECT_EQ(byTool->fNormalBitmap, c.normal);
    }
    EXPECT_EQ(ToolPaletteModel::FindTool(4), nullptr);
    EXPECT_EQ(ToolPaletteModel::FindControl(1001), nullptr);
}

TEST_F(ToolPaletteModelTest, ButtonsStackWithAnOverlappingRowInA34By114Client) {
    EXPECT_EQ(ToolPaletteModel::ButtonRect(0), (WinViews::RectI{3, 3, 31, 31}));
    // Tops step by 27 while a button is 28 high, so button 1 starts at 30 though button 0 ends at
    // 31. Button 3 starts at 3 + 3 * 27 = 84.
    EXPECT_EQ(ToolPaletteModel::ButtonRect(1), (WinViews::RectI{3, 30, 31, 58}));
    EXPECT_EQ(ToolPaletteModel::ButtonRect(3), (WinViews::RectI{3, 84, 31, 112}));
    EXPECT_EQ(ToolPaletteModel::ClientSize(4), (WinViews::SizeI{34, 114}));
}

TEST_F(ToolPaletteModelTest, AChangeTellsEveryObserverOnceAndARepeatTellsNoOne) {
    std::vector<int> seenA, seenB;
    CountingObserver a(&seenA), b(&seenB);
    EXPECT_EQ(ToolPaletteModel::CurrentTool(), kSelectionTool);
    EXPECT_FALSE(ToolPaletteModel::SetCurrentTool(kSelectionTool));
    EXPECT_EQ(a.told + b.told, 0);
    EXPECT_TRUE(ToolPaletteModel::SetCurrentTool(kHandTool));
    EXPECT_FALSE(ToolPaletteModel::SetCurrentTool(kHandTool));
    EXPECT_TRUE(ToolPaletteModel::SetCurrentTool(kMeasureTool));
    // The tool is read inside the notification, so the model must store the new tool before it
    // tells anyone.
    EXPECT_EQ(seenA, (std::vector<int>{kHandTool, kMeasureTool}));
    EXPECT_EQ(seenB, seenA);
    EXPECT_FALSE(ToolPaletteModel::SetCurrentTool(7)) << "a tool not in the table";
    EXPECT_FALSE(ToolPaletteModel::SetCurrentTool(-1));
    EXPECT_EQ(ToolPaletteModel::CurrentTool(), kMeasureTool);
    EXPECT_EQ(a.told, 2);
}

TEST_F(ToolPaletteModelTest, AnObserverGoneIsNotTold) {
    auto first = std::make_unique<CountingObserver>();
    {
        CountingObserver passing;
        ToolPaletteModel::SetCurrentTool(kZoomTool);
        EXPECT_EQ(passing.told, 1);
    }
    ToolPaletteModel::SetCurrentTool(kHandTool);  // the destroyed observer must not be reached
    EXPECT_EQ(first->told, 2);
    // An observer that, being told, destroys another: the other is skipped, not called.
    auto second = std::make_unique<CountingObserver>();
    // The hook goes on the observer with the lower address, whichever was allocated first, and the
    // test needs that one to be told before the other.
    auto* earlier = first.get() < second.get() ? first.get() : second.get();
    auto& later = earlier == first.get() ? second : first;
    // Captures the owning pointer by reference, so the reset both destroys the observer and leaves
    // the null checked below.
    earlier->onTold = [&later] { later.reset(); };
    ToolPaletteModel::SetCurrentTool(kZoomTool);
    EXPECT_EQ(later, nullptr);
}

}  // namespace
