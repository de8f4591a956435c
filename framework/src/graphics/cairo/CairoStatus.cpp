/*
 * Success returns at once; any other status becomes an exception with the number as ^1 and cairo's
 * text as ^2.
 */
#include "graphics/cairo/CairoStatus.h"

#include "runtime/formatting/Formatting.h"

void CheckCairoStatus(cairo_status_t status) {
    if (status == CAIRO_STATUS_SUCCESS) return;
    throw Formatting::Exception(UTF8String("Cairo error ^1: ^2"), Formatting::Int(static_cast<std::int32_t>(status)),
                                UTF8String(cairo_status_to_string(status)));
}
