#pragma once
// The document view window under Wine (DocumentViewWindowWineTest.cc).

#include <string>

namespace DocumentViewWindowWineTest {
// Runs the checks on the document window of the open document titled `title` (the view window
// base's page fixture: red, blue and green rectangles on a 1224 x 792 point page). With a
// screenshot path (POSIX), the screen is captured into it as a BMP with a selection shown.
void Run(const std::string& title, const std::string& screenshot);
}  // namespace DocumentViewWindowWineTest
