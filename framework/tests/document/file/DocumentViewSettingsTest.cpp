// The document view's settings in a document's preferences: the document's own key per view
// number, the global default behind it, both written by a setting, and the document's keys kept
// through a save and a reopen.

#include "DocumentFileTestSupport.h"

#include "DrainedErrorQueue.h"

#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace DocumentFileTest;
namespace Utils = LumDocumentUtils;

struct Setting {
    const char* name;
    bool (DocumentPreferences::*get)(std::int32_t);
    void (DocumentPreferences::*set)(std::int32_t, bool);
    bool defaultValue;
};

const Setting kSettings[] = {
    {"hasRulers", &DocumentPreferences::HasRulers, &DocumentPreferences::SetHasRulers, true},
    {"drawingPageBoundaries", &DocumentPreferences::DrawingPageBoundaries, &DocumentPreferences::SetDrawingPageBoundaries, false},
};

UTF8String GlobalKey(const Setting& s) { return UTF8String(std::string("defaultView.") + s.name); }
UTF8String DocumentKey(std::int32_t view, const Setting& s) {
    return UTF8String("view" + std::to_string(view) + "." + s.name);
}

// What the document's own store holds under `key`: "none", "true", "false" or "other".
std::string Stored(DocumentPreferences& preferences, const UTF8String& key) {
    bool value = false;
    PersistMemIOBuffer bytes;
    if (!preferences.Store()->GetValue(key, bytes)) return "none";
    if (!PreferenceStore::GetRecord(*preferences.Store(), key, PersistTag::kBool, [&](PersistIStream& in) { in.ReadBool(value); }))
        return "other";
    return value ? "true" : "false";
}

std::string Text(bool value) { return value ? "true" : "false"; }

class ViewSettings : public DrainedErrorQueueAndPreferences {
protected:
    static DocumentPreferences& PreferencesOf(const std::shared_ptr<Model>& model) {
        return *Utils::GetDocumentPreferences(model);
    }
    Folder folder;
};

TEST_F(ViewSettings, WithoutADocumentKeyTheGlobalDefaultHolds) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        const auto model = Utils::NewDocument({});
        auto& preferences = PreferencesOf(model);
        EXPECT_EQ((preferences.*s.get)(1), s.defaultValue);

        PreferenceStore::SetBool(GlobalKey(s), !s.defaultValue);
        EXPECT_EQ((preferences.*s.get)(1), !s.defaultValue);
        // What no view could have written counts as no key: a number, a cut-off record.
        PreferenceStore::SetRecord(*preferences.Store(), DocumentKey(1, s), PersistTag::kUInt32,
                                   [](PersistOStream& out) { out.WriteUInt32(0); });
        EXPECT_EQ((preferences.*s.get)(1), !s.defaultValue);
        PersistMemIOBuffer cut;
        {
            PersistMemOStream out(cut);
            out.WriteVersion(kPersistVersion);
            out.WriteTypeID(PersistTag::kBool);
        }
        preferences.Store()->SetValue(DocumentKey(1, s), cut);
        EXPECT_EQ((preferences.*s.get)(1), !s.defaultValue);
        // The document's own key wins over the global one.
        PreferenceStore::SetRecord(*preferences.Store(), DocumentKey(1, s), PersistTag::kBool,
                                   [&](PersistOStream& out) { out.WriteBool(s.defaultValue); });
        EXPECT_EQ((preferences.*s.get)(1), s.defaultValue);
        EXPECT_EQ((preferences.*s.get)(2), !s.defaultValue);
    }
}

TEST_F(ViewSettings, SettingStoresUnderTheDocumentAndTheGlobalKey) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        const auto first = Utils::NewDocument({});
        const auto second = Utils::NewDocument({});
        auto& preferences = PreferencesOf(first);

        (preferences.*s.set)(7, !s.defaultValue);
        EXPECT_EQ(Stored(preferences, DocumentKey(7, s)), Text(!s.defaultValue));
        EXPECT_EQ(PreferenceStore::GetBool(GlobalKey(s), s.defaultValue), !s.defaultValue);
        EXPECT_EQ(Stored(preferences, DocumentKey(8, s)), "none");
        // The new global value is every other view's default, in this document and in others.
        EXPECT_EQ((preferences.*s.get)(8), !s.defaultValue);
        EXPECT_EQ((PreferencesOf(second).*s.get)(7), !s.defaultValue);
        EXPECT_EQ(Stored(PreferencesOf(second), DocumentKey(7, s)), "none");
        // A view's setting is no edit of the document: nothing to undo.
        EXPECT_FALSE(first->GetTransactionManager().CanUndo());

        // The other document's view sets it back: the global default follows, this view keeps its own.
        (PreferencesOf(second).*s.set)(7, s.defaultValue);
        EXPECT_EQ((preferences.*s.get)(7), !s.defaultValue);
        EXPECT_EQ((preferences.*s.get)(8), s.defaultValue);
    }
}

TEST_F(ViewSettings, ADocumentsSettingsSurviveSaveAndReopen) {
    const auto model = Utils::NewDocument({});
    auto& preferences = PreferencesOf(model);
    for (const Setting& s : kSettings) (preferences.*s.set)(3, !s.defaultValue);
    const std::string path = folder.Path("views.lum3");
    ASSERT_TRUE(Utils::SaveDocument(model, UTF8String(path)));

    // Another program run: the global preferences are back to their defaults.
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    const auto reopened = Utils::OpenDocument(UTF8String(path));
    ASSERT_NE(reopened, nullptr);
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ((PreferencesOf(reopened).*s.get)(3), !s.defaultValue);
        EXPECT_EQ((PreferencesOf(reopened).*s.get)(4), s.defaultValue);
    }
}

}  // namespace
