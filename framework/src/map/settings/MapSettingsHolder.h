#pragma once
// What a map page item offers beyond its attributes: taking a whole new settings record, which
// becomes its current settings and starts its rendering. The document controller creates maps
// through the model-object factory (type name "MapPageItem") and hands them their first settings
// through this interface.

#include "map/settings/MapAttributes.h"

namespace MapSettings {

class Holder : public Class {
public:
    virtual void SetMapSettings(MapPageItemChurnDescriptor::SharedConst settings) = 0;
};

}  // namespace MapSettings
