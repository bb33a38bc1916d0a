// The program's own requests to the X server, for the few things Qt offers no call for
// (asking the window manager to activate a window, reading the frame it states).
#pragma once

#include <xcb/xcb.h>

namespace platform {

// The program's connection to the X server; nullptr off X11.
xcb_connection_t *XConnection();

// The atom named `name` on the program's X server; XCB_ATOM_NONE off X11 or when the
// server gives none.
xcb_atom_t XAtom(const char *name);

} // namespace platform
