#include "ScreenArea.h"
#include "XServer.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform {

QRect AvailableArea(const QWidget *w)
{
    QScreen *s = w ? w->screen() : nullptr;
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

namespace {

// The dynamic property that keeps a window's last frame while it is hidden.
constexpr const char *LastFrame = "brtvLastFrame";
// The dynamic property that keeps the frame stated on a window until its properties
// change, so that the placement done in one turn of the event loop sees one frame.
constexpr const char *StatedFrameKept = "brtvStatedFrame";

// Starts watching the windows' property changes (below).
void WatchProperties();

// The frame the window manager states for shown top-level window `w` on X11
// (_NET_FRAME_EXTENTS), empty while it states none; off X11, Qt's frame. While the
// property is missing Qt works its own idea of the frame out from the window tree, which
// while the window manager is framing the window gives frames that do not hold it (no
// title bar, negative sizes): a frame counts once Qt's and the stated one agree.
QMargins StatedFrame(const QWidget *w)
{
    QWindow *handle = w->windowHandle();
    if (!handle || !w->isVisible())
        return QMargins();
    xcb_connection_t *c = XConnection();
    if (!c)
        return handle->frameMargins();
    static const xcb_atom_t extents = XAtom("_NET_FRAME_EXTENTS");
    if (const QVariant kept = w->property(StatedFrameKept); kept.isValid())
        return kept.value<QMargins>();
    WatchProperties();
    QMargins m;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(w->internalWinId()), extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4 * 4) {
        // left, right, top, bottom
        const auto *v = static_cast<const quint32 *>(xcb_get_property_value(reply));
        m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(reply);
    const_cast<QWidget *>(w)->setProperty(StatedFrameKept, QVariant::fromValue(m));
    return m;
}

} // namespace

bool Framed(const QWidget *w)
{
    const QMargins seen = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    return !seen.isNull() && seen == StatedFrame(w);
}

bool FrameKnown(const QWidget *w)
{
    return Framed(w) || w->property(LastFrame).isValid();
}

QMargins FrameMargins(const QWidget *w)
{
    if (Framed(w)) {
        const QMargins m = w->windowHandle()->frameMargins();
        if (w->property(LastFrame).value<QMargins>() != m)
            const_cast<QWidget *>(w)->setProperty(LastFrame, QVariant::fromValue(m));
        return m;
    }
    if (const QVariant last = w->property(LastFrame); last.isValid())
        return last.value<QMargins>();
    // Generous: a window manager may take a window whose frame would fill the screen for
    // one to maximise, and then give it a frame of another size.
    const int border = 8;
    return QMargins(border, w->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border, border, border);
}

namespace {

constexpr int ConfirmTries = 3;
constexpr int ConfirmDelayMs = 300;

// A move asked of the window manager may be lost: one busy framing a window has been seen
// to carry out a resize asked just after the move and not the move, telling nothing, so
// that Qt holds the window where it was asked while the screen shows it elsewhere, and no
// later event puts that right. A while after each move of a framed window the X server is
// asked where the window stands; where it stands elsewhere while Qt still holds the place
// asked, the move is asked again, a few times at longer and longer spans. A window moved
// since (by the program, the window manager or the person) is left to that move.
void ConfirmMove(QWidget *w, QPoint client, int tries)
{
    if (!XConnection())
        return;
    const int delay = ConfirmDelayMs << (ConfirmTries - tries);
    QTimer::singleShot(delay, w, [guard = QPointer<QWidget>(w), client, tries] {
        if (!guard || !guard->isVisible() || guard->geometry().topLeft() != client)
            return;
        const std::optional<QRect> server = ServerGeometry(guard);
        if (!server || server->topLeft() == client)
            return;
        // Qt holds the place already, so a move there would ask nothing: a pixel aside
        // and back asks it anew.
        const QPoint frame = guard->pos();
        guard->move(frame + QPoint(1, 0));
        guard->move(frame);
        if (tries > 1)
            ConfirmMove(guard, client, tries - 1);
    });
}

} // namespace

std::optional<QRect> ServerGeometry(const QWidget *w)
{
    xcb_connection_t *c = XConnection();
    if (!c || !w->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto window = xcb_window_t(w->internalWinId());
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr),
        &std::free);
    if (!size || !place)
        return std::nullopt;
    return QRect(place->dst_x, place->dst_y, size->width, size->height);
}

void MoveFrame(QWidget *w, const QMargins &m, const QPoint &at)
{
    // Before the window is framed a move places its frame: Qt or the window manager puts
    // the frame, whatever it turns out to be, at `at`.
    if (!Framed(w)) {
        if (w->pos() != at || !w->testAttribute(Qt::WA_Moved))
            w->move(at);
        return;
    }
    // Afterwards a widget moves a window by the frame it knew at its last geometry change,
    // which may be an older one: the client area goes where the frame `m` puts it.
    const QPoint known = w->geometry().topLeft() - w->frameGeometry().topLeft();
    const QPoint client = at + QPoint(m.left(), m.top());
    if (w->geometry().topLeft() != client)
        w->move(client - known);
    ConfirmMove(w, client, ConfirmTries);
}

QPoint FramePosition(const QWidget *w)
{
    if (!Framed(w))
        return w->pos();
    const QMargins m = FrameMargins(w);
    return w->geometry().topLeft() - QPoint(m.left(), m.top());
}

void KeepInside(QWidget *w, const QRect &area, QPoint wanted, QSize full)
{
    const QMargins m = FrameMargins(w);
    const QSize frameExtra(m.left() + m.right(), m.top() + m.bottom());
    const QSize room = area.size() - frameExtra;
    const QSize size = (full.isValid() ? full : w->size()).boundedTo(room).expandedTo(QSize(1, 1));
    if (size != w->size())
        w->resize(size);
    const QSize frame = size + frameExtra;
    const int x = std::clamp(wanted.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(wanted.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    MoveFrame(w, m, QPoint(x, y));
}

void KeepInsideScreen(QWidget *w)
{
    KeepInside(w, AvailableArea(w), FramePosition(w));
}

namespace {

// Watches the X server's property changes on the windows: a window manager states a
// window's frame in a property of the window (_NET_FRAME_EXTENTS), and Qt reads it anew
// after such a change but tells the widget nothing. The frame kept for a window is read
// anew after each change of its properties. Each change of a followed window's
// properties looks at its frame once the event loop is back; a frame that differs from
// the last one seen is reported.
class FrameWatch : public QAbstractNativeEventFilter {
public:
    struct Follower {
        QPointer<QWidget> window;
        std::function<void()> changed;
        QMargins seen{-1, -1, -1, -1};
        bool queued = false;
    };

    static FrameWatch &Instance()
    {
        static FrameWatch *watch = [] {
            auto *w = new FrameWatch;
            QCoreApplication::instance()->installNativeEventFilter(w);
            return w;
        }();
        return *watch;
    }

    void Add(QWidget *w, std::function<void()> changed)
    {
        followers_.push_back(std::make_shared<Follower>(Follower{w, std::move(changed)}));
    }

    bool Follows(const QWidget *w) const
    {
        return std::any_of(followers_.begin(), followers_.end(),
                           [w](const std::shared_ptr<Follower> &f) { return f->window == w; });
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
        // The frame stated on the window may have changed: it is read anew when asked for.
        if (QWidget *w = QWidget::find(notify->window))
            w->setProperty(StatedFrameKept, QVariant());
        followers_.erase(std::remove_if(followers_.begin(), followers_.end(),
                                        [](const std::shared_ptr<Follower> &f) { return !f->window; }),
                         followers_.end());
        for (const std::shared_ptr<Follower> &f : followers_) {
            if (f->queued || !f->window->testAttribute(Qt::WA_WState_Created) ||
                f->window->internalWinId() != notify->window)
                continue;
            f->queued = true;
            // Qt takes the same event after this filter: the frame is read once it has.
            QTimer::singleShot(0, f->window, [f] {
                f->queued = false;
                if (!f->window || !Framed(f->window))
                    return;
                const QMargins now = FrameMargins(f->window);
                if (now == f->seen)
                    return;
                f->seen = now;
                f->changed();
            });
        }
        return false;
    }

private:
    std::vector<std::shared_ptr<Follower>> followers_;
};

void WatchProperties()
{
    FrameWatch::Instance();
}

} // namespace

void FollowFrame(QWidget *w, std::function<void()> changed)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    FrameWatch::Instance().Add(w, std::move(changed));
}

bool FollowsFrame(const QWidget *w)
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && FrameWatch::Instance().Follows(w);
}

} // namespace platform
