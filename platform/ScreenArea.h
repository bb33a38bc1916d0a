// The part of the screen a window may take: the screen's area without the desktop's own
// panels, and a window kept inside it with its frame (the title bar and borders that a
// window manager adds).
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

// The available area of the screen `w` is on (the primary screen without one).
QRect AvailableArea(const QWidget *w);

// What the window manager adds around top-level window `w` (title bar and borders), as
// it reports it now. A window hidden and shown again is framed anew some time after it
// shows: until then its last frame stands (a window manager frames a window alike each
// time), so that placing it again neither shrinks nor moves it. Before the window was
// ever framed it is not known: a title bar of the style's height and borders wider than
// most are assumed, so that a first placement already keeps the title bar on the screen.
QMargins FrameMargins(const QWidget *w);

// True once the window manager has framed `w`: the frame it states on the window
// (_NET_FRAME_EXTENTS on X11) and Qt's idea of it agree.
bool Framed(const QWidget *w);

// True when the frame of `w` is known: reported now, or when it was last shown.
bool FrameKnown(const QWidget *w);

// Moves top-level window `w` so that its frame, of margins `m`, has its top-left corner
// at `at`, whatever frame the window system last told the widget about. Once framed, the
// window is looked for on the X server a while later, and the move asked again where the
// window manager has not carried it out.
void MoveFrame(QWidget *w, const QMargins &m, const QPoint &at);

// Where the frame's top-left corner of top-level window `w` stands (or, before it is
// framed, will stand).
QPoint FramePosition(const QWidget *w);

// Sizes top-level window `w` to `full` (when given, else its present size) or smaller, so
// that its frame fits `area`, then moves the frame's top-left corner as near to `wanted`
// as keeps it inside.
void KeepInside(QWidget *w, const QRect &area, QPoint wanted, QSize full = QSize());

// The same with the screen's available area and the window's present place.
void KeepInsideScreen(QWidget *w);

// Calls `changed` each time the window manager gives top-level window `w` another frame,
// for as long as `w` lives: a window manager frames a window some time after it is shown,
// on a busy machine seconds later, and may change the frame afterwards. Calls come from
// the event loop, one for each change.
void FollowFrame(QWidget *w, std::function<void()> changed);

// True when top-level window `w` follows its frame itself (`FollowFrame`): it keeps its
// own place, and no other code moves it once it is shown.
bool FollowsFrame(const QWidget *w);

// Where the X server holds top-level window `w`'s client area, on the screen: Qt's own
// idea of it may be older. Nothing off X or before the window is created.
std::optional<QRect> ServerGeometry(const QWidget *w);

} // namespace platform
