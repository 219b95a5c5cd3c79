// Makes the world views known to prefab files by name, and registers the named materials their
// templates draw with, so the templates load. Call it before loading content; calling it again
// registers the same again (materials are replaced, which keeps them valid after a library reset).
#pragma once

namespace Tessel::Pellow::View {

void RegisterViewComponents();

}  // namespace Tessel::Pellow::View
