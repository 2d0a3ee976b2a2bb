#pragma once
// The names the program is known by to the desktop, and its version: its settings live under them.

namespace kinora {

// Sets the organisation and application names and the version once, in main, before any window or
// setting is made.
void SetProgramNames();

}  // namespace kinora
