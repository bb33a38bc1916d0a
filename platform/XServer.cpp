/*
 * Gets Qt's own XCB connection through its X11 native interface and interns atoms on it, giving
 * null or XCB_ATOM_NONE off X11.
 */
#include "XServer.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace platform {

xcb_connection_t *XConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t XAtom(const char *name)
{
    xcb_connection_t *c = XConnection();
    if (!c)
        return XCB_ATOM_NONE;
    // The reply is allocated by XCB, so it is released with free; a failed request gives null.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace platform
