#pragma once

#include <QPalette>

namespace nbr::Palettes {

// The app's own light and dark palettes, for every widget and every state (disabled text, the
// selection, links, tool tips), so a dark desktop gets a dark app on any Qt platform.
QPalette light();
QPalette dark();

// Makes the application light or dark: the palette, and the style that paints from it alone.
void apply(bool dark);

} // namespace nbr::Palettes
