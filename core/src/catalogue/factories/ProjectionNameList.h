#pragma once
// The name lists of descriptors and factories (menu names and their full names), built from
// plain C strings in the families' constructors.

#include "runtime/persist/NameList.h"

#include <initializer_list>
#include <memory>

// A new list of the strings in order, each a UTF8String with header 0, up to the first null one
// and at most twelve: {"a", nullptr, "c"} is the one-name list "a".
std::shared_ptr<const NameList> MakeProjectionNameList(std::initializer_list<const char*> names);
