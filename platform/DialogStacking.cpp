#include "DialogStacking.h"
#include "XServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

namespace platform {

namespace {

// A shown window of the program that a person can see and use, other than `except`.
bool UsableWindow(const QWidget *w, const QWidget *except)
{
    if (w == except || !w->isWindow() || !w->isVisible() || w->isMinimized())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

bool StaysOnTop(const QWidget *w)
{
    return (w->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
}

// The shown window staying on top that a box most likely belongs to: the last one the
// window manager stacked is not known here, so the first one found.
QWidget *ShownOnTopWindow(const QWidget *except)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (UsableWindow(w, except) && StaysOnTop(w) && !(w->windowFlags() & Qt::FramelessWindowHint))
            return w;
    return nullptr;
}

bool AnyShownOnTop(const QWidget *except)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (UsableWindow(w, except) && StaysOnTop(w))
            return true;
    return false;
}

// The window the keyboard was last given back to as a box or dialog closed. Until the
// window manager has acted on that, no window is active; a box or dialog that opens in
// that moment (the error about the file just chosen) belongs to this window.
QPointer<QWidget> &GivenBack()
{
    static QPointer<QWidget> window;
    return window;
}

// The window that asks for `dialog`, which gets the keyboard back when it closes.
QWidget *AskingWindow(QWidget &dialog)
{
    QWidget *asking = QApplication::activeWindow();
    if (!asking || asking == &dialog)
        asking = DialogParent();
    return asking == &dialog ? nullptr : asking;
}

// The window manager keeps windows that stay on top above all others, so a dialog that
// opens while one of them is shown is lent the same hint. Flags change only while it is
// hidden. True when lent.
bool LendOnTop(QWidget &dialog)
{
    if (dialog.isVisible() || StaysOnTop(&dialog) || !AnyShownOnTop(&dialog))
        return false;
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return true;
}

// Once shown, the dialog comes to the front and asks for the keyboard.
void BringForwardOnceShown(QWidget &dialog)
{
    QTimer::singleShot(0, &dialog, [d = QPointer<QWidget>(&dialog)] {
        if (d && d->isVisible()) {
            d->raise();
            d->activateWindow();
        }
    });
}

// Asks the window manager to make `window` the active window, as a program asks for it
// (EWMH `_NET_ACTIVE_WINDOW`, source "application"). The request carries no timestamp,
// which every window manager reads as "now": the box that just closed was the active
// window, and a window manager that has meanwhile given the keyboard to another window
// (xfwm4 gives it to the topmost window of the box's layer, which for a box lent the
// stay-on-top is a window staying on top) has done so with a later time than the key or
// click that closed the box, so a request stamped with that key's time would be late.
// Off X11 the platform's own activation serves.
void RequestActivation(QWidget &window)
{
    xcb_connection_t *c = XConnection();
    if (!c) {
        window.activateWindow();
        return;
    }
    static const xcb_atom_t activeAtom = XAtom("_NET_ACTIVE_WINDOW");
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (activeAtom == XCB_ATOM_NONE || !screen) {
        window.activateWindow();
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = activeAtom;
    event.data.data32[0] = 1;             // source: an application
    event.data.data32[1] = XCB_CURRENT_TIME;
    QWidget *active = QApplication::activeWindow();
    event.data.data32[2] = active && active != &window ? xcb_window_t(active->winId()) : xcb_window_t{XCB_WINDOW_NONE};
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

// Some window managers pass the keyboard on by themselves once the window that had it
// goes, stamped with a time that may come after the request that gives it back, which is
// then too late to count. Until the window that asked is active again, the first window
// of the program that the window manager makes active instead, shortly after the close
// and with no key or button pressed and no window opened in between, gives it back once
// more: by then the window manager's clock has passed its own choice.
class KeyboardGivenBackWatch : public QObject {
public:
    explicit KeyboardGivenBackWatch(QWidget &back) : QObject(qApp), back_(&back)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *now) { Changed(now); });
        QTimer::singleShot(WatchMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            deleteLater();   // the person acts: the keyboard is theirs to move
        // A window opened since the close rightly takes the keyboard when it comes up.
        if (event->type() == QEvent::Show && watched != back_ && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            deleteLater();
        return false;
    }

private:
    void Changed(QWindow *now)
    {
        if (!now)
            return;   // between windows
        deleteLater();
        if (!back_ || !back_->isVisible() || back_->windowHandle() == now || QApplication::activeModalWidget() ||
            QApplication::activePopupWidget())
            return;
        QTimer::singleShot(0, back_, [back = back_] {
            if (back && back->isVisible()) {
                back->raise();
                RequestActivation(*back);
            }
        });
    }

    static constexpr int WatchMs = 1000;
    QPointer<QWidget> back_;
};

void GiveBack(QWidget *back)
{
    if (!back || !back->isVisible())
        return;
    GivenBack() = back;
    back->raise();
    // First as the program asks for any window, stamped with the last input's time: a
    // request stamped "now" would outdate every window the program opens before the next
    // input, which a window manager that prevents focus stealing then opens below the
    // active one. Only where the window manager has chosen another window does the watch
    // ask again, unstamped.
    back->activateWindow();
    new KeyboardGivenBackWatch(*back);
}

const char *const ModalWatchName = "brtvModalWindowWatch";

// Watches a window shown by ShowModalWindow: Escape that no control inside took closes
// it, and its hiding gives the keyboard back to the window that asked for it.
class ModalWindowWatch : public QObject {
public:
    explicit ModalWindowWatch(QWidget &window) : QObject(&window)
    {
        setObjectName(QLatin1String(ModalWatchName));
        window.installEventFilter(this);
    }

    QPointer<QWidget> back;
    bool lent = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
            window->close();
            return true;
        }
        if (event->type() == QEvent::Hide && !window->isVisible() && back) {
            GiveBack(back);
            back = nullptr;
        }
        return false;
    }
};

} // namespace

QWidget *DialogParent()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (QWidget *back = GivenBack(); back && UsableWindow(back, nullptr))
        return back;
    if (QWidget *onTop = ShownOnTopWindow(nullptr))
        return onTop;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (UsableWindow(w, nullptr) && !(w->windowFlags() & Qt::FramelessWindowHint))
            return w;
    return nullptr;
}

DialogStacking::DialogStacking(QWidget &dialog)
    : dialog_(&dialog), back_(AskingWindow(dialog)), lent_(LendOnTop(dialog))
{
    BringForwardOnceShown(dialog);
}

DialogStacking::~DialogStacking()
{
    if (dialog_ && lent_ && !dialog_->isVisible())
        dialog_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    GiveBack(back_);
}

void ShowModalWindow(QWidget &window)
{
    if (window.isVisible()) {
        window.raise();
        window.activateWindow();
        return;
    }
    QObject *found = window.findChild<QObject *>(QLatin1String(ModalWatchName), Qt::FindDirectChildrenOnly);
    auto *watch = found ? static_cast<ModalWindowWatch *>(found) : new ModalWindowWatch(window);
    watch->back = AskingWindow(window);
    // A stay-on-top lent for an earlier showing goes; it is lent again when still needed.
    if (watch->lent)
        window.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    watch->lent = LendOnTop(window);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    window.raise();
    BringForwardOnceShown(window);
}

} // namespace platform
