// Keys a window or one of its controls handles itself, in its own key handlers. The main
// window's commands act from every window by their keys; a key declared here belongs,
// while the control that declared it (or a control inside it) has the keyboard, to that
// control alone: no command of another window runs for it, also when the control's own
// rules make the key do nothing at that moment.
#pragma once

#include <Qt>

#include <initializer_list>

class QKeyEvent;
class QWidget;

namespace platform {

// Declares `keys` as `control`'s own, with whatever modifiers they are pressed (the key
// handlers look at the key alone). A window declares keys that reach it from any of its
// controls by naming itself.
void DeclareOwnKeys(QWidget *control, std::initializer_list<Qt::Key> keys);
// True when the key of `key`, given to `focus`, is that control's own: declared by it or
// by a widget around it up to its window, or a key that opens the in-place editor of the
// grid it is in (a typed character where typing starts the editor, the edit key F2 where
// that does).
bool IsOwnKey(const QWidget *focus, const QKeyEvent &key);

} // namespace platform
