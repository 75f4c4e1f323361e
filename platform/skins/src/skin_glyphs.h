// Small pictograms drawn on a 16-unit grid and scaled into any square of a canvas.
#pragma once

#include "skin_canvas.h"

namespace skins {

enum class Glyph {
    Blank,
    ShowWindow,
    HideWindow,
    Lock,
    LogOff,
    Standby,
    Hibernate,
    Restart,
    ShutDown,
    Details,
    Cloud,
    Trim,
    Terminate,
    TerminateTree,
    Search,
    Folder,
    GoTo,
    System,
    Gear,
    People,
    Shield,
    Person,
    Chip,
    Menu,
    Check,
    Info,
    Warning,
    Question,
    Stop,
    SortUp,  // small arrows in the top rows of the square, for a header's sort mark
    SortDown,
};

// Draws the glyph into the square (x, y, size) in its own colours.
void DrawGlyph(Canvas& canvas, Glyph glyph, double x, double y, double size);

}  // namespace skins
