#include "map/computed/MetricLineDrawing.h"

namespace Render {

std::size_t CellKeyHash::operator()(const CellKey& key) const noexcept {
    return static_cast<std::size_t>(key.column) * 31u + static_cast<std::size_t>(key.row);
}

bool MetricLinePathDrawerImpl::ArealIsocol(double) { return false; }
bool MetricLinePathDrawerImpl::AngularIsocol(double) { return false; }
bool MetricLinePathDrawerImpl::ScaleIsocol(double) { return false; }
bool MetricLinePathDrawerImpl::TraceIsocols(int, double) { return false; }
void MetricLinePathDrawerImpl::ComputeSampleGrid() {}

}  // namespace Render
