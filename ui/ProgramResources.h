#pragma once

#include <QIcon>

namespace tz4870 {

// The program's images live in a resource file linked into a static library,
// whose registration the linker would drop unless something refers to it;
// this does, once. Called by the loaders below, and safe to call again.
void EnsureProgramResources();

// Icon resources by number (128 the application, 193 to 205 the buttons),
// scalable. A null icon for a number without an image.
QIcon ProgramIcon(int id);

}  // namespace tz4870
