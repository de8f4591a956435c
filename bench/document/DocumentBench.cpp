// Time per transaction that changes the colour of one coloured polygon among N members of one
// group, commits, and is undone, with one view registered as observer: the record holds only the
// changed object, so the cost must not grow with N. N = 1,000 is the peer of N = 100,000 in the
// same run; the two should lie within a factor of 2 of each other.

#include "document/model/Model.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/undo/ModelTransactionManager.h"
#include "document/views/ModelViews.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// An observer that does what a view does cheaply: looks at the object it is told about.
class CountingObserver : public IModelToViewObserver {
public:
    void ModelObjectWillChange(std::shared_ptr<ModelObject> object) override { seen += object->ChildCount() + 1; }
    void ModelObjectDidChange(std::shared_ptr<ModelObject> object) override { seen += object->ChildCount() + 1; }
    std::uint64_t seen = 0;
};

struct Document {
    explicit Document(std::size_t members) : model(std::make_shared<Model>()) {
        model->Initialize();
        group = std::dynamic_pointer_cast<LumPageItemGroup>(model->CreateObject("Group"));
        model->SetRoot(group);
        ModelTransaction build(model);
        for (std::size_t i = 0; i < members; ++i) {
            auto poly = std::dynamic_pointer_cast<ColoredPoly>(model->CreateObject("CPoly"));
            poly->SetOwner(group);
            for (int k = 0; k < 4; ++k) poly->AddPoint({double(i + k), double(k)});
            polys.push_back(poly);
        }
        build.Commit();
        model->GetTransactionManager().ClearUndoRedoHistory();
        model->GetObserverManager().AddObserver(&observer);
    }
    ~Document() { model->GetObserverManager().RemoveObserver(&observer); }

    std::shared_ptr<Model> model;
    std::shared_ptr<LumPageItemGroup> group;
    std::vector<std::shared_ptr<ColoredPoly>> polys;
    CountingObserver observer;
};

void OneChangeCommittedAndUndone(benchmark::State& state) {
    Document document(static_cast<std::size_t>(state.range(0)));
    auto& manager = document.model->GetTransactionManager();
    std::uint32_t color = 0;
    std::size_t which = 0;
    for (auto _ : state) {
        {
            ModelTransaction transaction(document.model);
            document.polys[which]->SetColor(++color);
            transaction.Commit();
        }
        manager.Undo();
        which = (which + 7919) % document.polys.size();
    }
    benchmark::DoNotOptimize(document.observer.seen);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(OneChangeCommittedAndUndone)->Arg(1000)->Arg(100000);

}  // namespace
