/*
 * Turns an art file or a finished recording into page content. LoadArtFile records what the parser
 * draws and passes it on with the bounding rectangle; SetSource derives the item's size and pixel
 * counts from that rectangle and installs a new churn holding the recording. The resolution
 * question is state shared by the whole process, kept behind one mutex.
 */
#include "document/pageitems/VectorTestItem.h"

#include "document/art/AIParser.h"
#include "document/model/ModelObjectFactory.h"
#include "document/threadrendered/RecordedArt.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace {

const ModelObjectRegistration<VectorTestItem> kVectorTestItemRegistration(VectorTestItem::kTypeName);

constexpr double kArtFileResolution = 300.0;

std::mutex& ArtResolutionLock() {
    static std::mutex lock;
    return lock;
}

VectorTestItem::ResolutionQuestion& ArtResolutionSlot() {
    static VectorTestItem::ResolutionQuestion question;
    return question;
}

// A copy, so the question runs without the lock (it shows a dialog).
VectorTestItem::ResolutionQuestion ArtResolutionQuestion() {
    const std::lock_guard<std::mutex> lock(ArtResolutionLock());
    return ArtResolutionSlot();
}

}  // namespace

void VectorTestItem::SetSource(std::shared_ptr<DisplayList> displayList, const Rect2& bounds, double) {
    // The absolute values make the order of the corners irrelevant: x from 70 to 10 and y from 20
    // to 50 give 60 x 30.
    const double width = std::fabs(bounds.x0 - bounds.x1);
    const double height = std::fabs(bounds.y0 - bounds.y1);
    VectorArtSpec spec;
    spec.bounds = bounds;
    // Both calls may throw, so they must stay ahead of MarkChanged and SetBox for a refused size
    // to leave the item untouched.
    spec.pixelWidth = RecordedArt::PixelsForPoints(width);
    spec.pixelHeight = RecordedArt::PixelsForPoints(height);
    spec.displayList = std::move(displayList);
    MarkChanged();
    SetBox(Origin(), width, height);
    SetChurn(std::make_shared<VectorTestItemChurn>(std::move(spec)));
}

void VectorTestItem::LoadArtFile(const UTF8String& path) {
    // Starting from NaN means that a rectangle the parser leaves unset fails the range test in
    // PixelsForPoints instead of passing as an empty one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Rect2 bounds(nan, nan, nan, nan);
    std::shared_ptr<DisplayList> list = RecordedArt::Record([&](const std::shared_ptr<IGraphicsPort>& port) {
        AIParser parser(path);
        parser.Parse(bounds, port);
    });
    const ResolutionQuestion question = ArtResolutionQuestion();
    SetSource(std::move(list), bounds, question ? question(kArtFileResolution) : kArtFileResolution);
}

void VectorTestItem::SetResolutionQuestion(ResolutionQuestion question) {
    const std::lock_guard<std::mutex> lock(ArtResolutionLock());
    ArtResolutionSlot() = std::move(question);
}

std::shared_ptr<VectorTestItemChurn> VectorTestItem::GetVectorChurn() const {
    return std::dynamic_pointer_cast<VectorTestItemChurn>(GetChurn());
}

bool VectorTestItem::IsOwnChurn(const Churn& churn) const { return dynamic_cast<const VectorTestItemChurn*>(&churn) != nullptr; }

std::shared_ptr<Churn> VectorTestItem::ReadChurn(PersistIStream& stream) { return std::make_shared<VectorTestItemChurn>(stream); }
