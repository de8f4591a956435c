#include "imaging/color/CIEXYZConverter.h"

const std::shared_ptr<const NullConverter>& NullConverter::Shared() {
    // Built once under the language's guard for local statics; never destroyed, so spaces that
    // outlive static destruction still find it.
    static const auto* const instance = new std::shared_ptr<const NullConverter>(std::make_shared<NullConverter>());
    return *instance;
}
