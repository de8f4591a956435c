// The question asked when art is read: its dialog, and the number read from its field.

#include "../UIModelTestSupport.h"

#include "uimodel/dialogs/HeadlessPresenter.h"
#include "uimodel/dialogs/RasterizationOptions.h"

#include <gtest/gtest.h>

namespace {

// Each row queues one answer for the dialog before Ask runs. The argument 300 and the offered 600
// differ, so the result tells which was used: 600 when the field is left alone, 300 when its text
// holds no number, as with "dpi" or an empty field.
TEST(RasterizationOptions, TheFieldsNumberWhateverTheButton) {
    struct Row {
        const char* entered;  // null: the field left as offered
        bool ok;
        double resolution;
    };
    const Row rows[] = {
        {nullptr, true, 600}, {nullptr, false, 600}, {"1200", true, 1200},
        {" 72.5dpi", true, 72.5}, {"dpi", true, 300}, {"", true, 300},
    };
    for (const Row& row : rows) {
        // New services for each row, so the count of shown dialogs below starts from zero.
        UIModelTest::ScriptedServices services;
        const auto edit = [&row](DynamicUI::DialogForm& form) {
            if (row.entered) form.EnterText(0, UTF8String(row.entered));
        };
        if (row.ok) services.dialogs->QueueOK(edit);
        else services.dialogs->QueueCancel(edit);
        EXPECT_EQ(RasterizationOptions::Ask(300), row.resolution) << (row.entered ? row.entered : "offered");
        ASSERT_EQ(services.dialogs->ShownDialogs().size(), 1u);
        const auto& shown = services.dialogs->ShownDialogs()[0];
        EXPECT_EQ(shown.title.s, "Rasterization Options");
        ASSERT_EQ(shown.labels.size(), 1u);
        EXPECT_EQ(shown.labels[0].s, "Resolution (DPI)");
        // Expected in the "1200" row too: the record keeps the text as offered, not as edited.
        EXPECT_EQ(shown.texts[0].s, "600");
    }
}

}  // namespace
