#pragma once
// The tests' own window into the core (plain types: the Wine side includes it too).

#include <cstddef>
#include <string>

namespace ShellTestSupport {
// Marks the open document of that title changed; false when there is none.
bool MarkOpenDocumentModified(const std::string& title) noexcept;
// The page items at the top of the open document of that title; 0 when there is none.
std::size_t PageItemCount(const std::string& title) noexcept;
// The length of the core's list of open documents.
std::size_t OpenDocumentCount() noexcept;
}  // namespace ShellTestSupport
