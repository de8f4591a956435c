/*
 * Builds documents whose contents are computed from a seed, passes them through the document file
 * format in memory, and flattens a model into one string. SampleDocument fills the page tree
 * first, then the preference store and the persist history. Tests can compare Fingerprint results
 * from a built model and a reopened one, so equal arguments must keep giving equal content.
 */
#include "DocumentFileTestSupport.h"

#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItemGroup.h"

#include "runtime/errors/ErrorMessages.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace DocumentFileTest {

namespace {

// The version and type tag go before the number, and a reader has to take them in that order.
PersistMemIOBuffer Record(double value) {
    PersistMemIOBuffer bytes;
    PersistMemOStream out(bytes);
    out.WriteVersion(kPersistVersion);
    out.WriteTypeID(PersistTag::kDouble);
    out.WriteDouble(value);
    return bytes;
}

void AddPolygons(const std::shared_ptr<Model>& model, const std::shared_ptr<ModelObject>& owner, std::uint32_t seed,
                 int items, int points) {
    for (int i = 0; i < items; ++i) {
        auto poly = std::dynamic_pointer_cast<ColoredPoly>(model->CreateObject(ColoredPoly::kTypeName));
        poly->SetOwner(owner);
        // Seeds 1 and 2 start at 7919 and 15838, so neighbouring seeds share no colour below 7920
        // items.
        poly->SetColor(seed * 7919u + static_cast<std::uint32_t>(i));
        // With seed 2, i 1 and k 3 the point is (15.5, -8.5).
        for (int k = 0; k < points; ++k) poly->AddPoint({seed + i * 10.5 + k, seed * 0.25 - k * 3.0});
    }
}

}  // namespace

std::shared_ptr<Model> SampleDocument(std::uint32_t seed, int items, int points) {
    auto model = LumDocumentUtils::NewDocument({720, 720});
    DocumentTest::Commit(model, [&] {
        dynamic_cast<ILumDocument&>(*model->GetRoot()).SetSize({1000.0 + seed, 500.0 + seed});
        const auto top = LumDocumentUtils::GetTopGroup(model);
        AddPolygons(model, top, seed, items, points);
        const auto inner = model->CreateObject(LumPageItemGroup::kTypeName);
        inner->SetOwner(top);
        AddPolygons(model, inner, seed + 1000, 2, 3);
    });
    const auto store = LumDocumentUtils::GetDocumentPreferences(model)->Store();
    store->SetValue(UTF8String("view1.hasRulers"), Record(seed));
    store->SetValue(UTF8String("view1.drawingPageBoundaries"), Record(seed + 0.5));
    // Multiplying by -1.0 converts to double first; negating the unsigned seed would wrap around.
    store->SetValue(UTF8String("someKeyNoViewReads"), Record(-1.0 * seed));
    // The remainder keeps the seconds to one digit, so seeds 3 and 13 share this time.
    model->AddPersistHistoryEntry({UTF8String("Mon Jan  1 00:00:0" + std::to_string(seed % 10) + " 2024"),
                                   UTF8String("Operation:New\rBuild:3.3.6")},
                                  false);
    model->AddPersistHistoryEntry({UTF8String("Tue Jan  2 00:00:00 2024"),
                                   UTF8String("Operation:Save\rFile Type:Document\rSeed:" + std::to_string(seed))},
                                  false);
    return model;
}

PersistMemIOBuffer FileBytes(const std::shared_ptr<Model>& model, int method) {
    PersistMemIOBuffer bytes;
    {
        PersistMemOStream out(bytes);
        // A failed write marks the test failed but does not stop it; the buffer is still returned.
        EXPECT_TRUE(LumDocumentUtils::WriteDocumentFile(model, out, method, false));
    }
    return bytes;
}

std::shared_ptr<Model> ReadFileBytes(const PersistMemIOBuffer& bytes) {
    PersistMemIStream in(bytes);
    return LumDocumentUtils::ReadDocumentFile(in, false);
}

std::string Fingerprint(const std::shared_ptr<Model>& model) {
    const PersistMemIOBuffer tree = DocumentTest::StoredTree(model->GetRoot());
    // The explicit length keeps zero bytes inside the stored tree.
    std::string text(reinterpret_cast<const char*>(tree.fData), tree.fSize);
    for (const auto& [time, operation] : model->GetPersistHistory()) text += "|" + time.s + "|" + operation.s;
    return text;
}

}  // namespace DocumentFileTest
