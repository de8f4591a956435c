#pragma once
// The tests' own window into the core (plain types: the Wine side includes it too).

#include <cstddef>
#include <string>

namespace ShellTestSupport {
// Marks the open document of that title changed; false when there is none.
bool MarkOpenDocumentModified(const std::string& title) noexcept;
// The length of the core's list of open documents.
std::size_t OpenDocumentCount() noexcept;
}  // namespace ShellTestSupport
