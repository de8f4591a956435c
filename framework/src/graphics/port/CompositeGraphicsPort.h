#pragma once
// Fans one stream of calls out to several ports, in the order they were added. The composite does
// not own its targets: each must outlive it. When a target throws, the exception leaves at once
// and the targets after it miss that call.

#include "graphics/port/ForwardingGraphicsPort.h"

#include <vector>

class CompositeGraphicsPort : public ForwardingGraphicsPort<CompositeGraphicsPort> {
public:
    CompositeGraphicsPort() = default;
    CompositeGraphicsPort(const CompositeGraphicsPort&) = delete;
    CompositeGraphicsPort& operator=(const CompositeGraphicsPort&) = delete;

    // Appends a target; nothing is checked, so a port added twice receives every call twice.
    void Add(IGraphicsPort* port) { fPorts.push_back(port); }

private:
    friend class ForwardingGraphicsPort<CompositeGraphicsPort>;

    // The one fan-out: the call on each target in turn with the same arguments (passed on as the
    // caller's references, never copied per target).
    template <GraphicsOperation op, class... Arguments>
    void Forward(const Arguments&... arguments) {
        for (IGraphicsPort* port : fPorts) CallOperation<op>(*port, arguments...);
    }

    std::vector<IGraphicsPort*> fPorts;
};
