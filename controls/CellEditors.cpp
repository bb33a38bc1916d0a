#include "CellEditors.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

#include <utility>
#include <vector>

void CloseCellEditors(std::initializer_list<QWidget *> editors, QAbstractItemView *grid)
{
    for (QWidget *e : editors)
        if (e)
            e->hide();
    // A reset drops the open editors unstored and clears the current cell and the selection
    // without a signal.
    if (grid)
        grid->reset();
}

namespace {

// Whether `w` is `ancestor` or lies within it, also through windows of its own (a drop-down's
// list, a context menu).
bool Within(const QWidget *w, const QWidget *ancestor)
{
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// An editor open now and how it is taken.
struct OpenEditor {
    QPointer<QWidget> widget;
    std::function<void()> take;
    std::vector<QPointer<QWidget>> parts;

    // A press on `w` at `global` stays within the editor: on it, on one of its parts, or on
    // what lies under it in its window (a press the field passed on to its parent).
    bool Holds(const QWidget *w, const QPoint &global) const
    {
        std::vector<const QWidget *> all{widget.data()};
        for (const QPointer<QWidget> &p : parts)
            if (p && p->isVisible())
                all.push_back(p.data());
        for (const QWidget *e : all) {
            if (Within(w, e))
                return true;
            if (w->window() == e->window() && QRect(e->mapToGlobal(QPoint(0, 0)), e->size()).contains(global))
                return true;
        }
        return false;
    }
};

// The watched editors of every window, and one application filter that takes them.
class EditorWatch : public QObject {
public:
    static EditorWatch &Instance()
    {
        static QPointer<EditorWatch> watch;
        if (!watch) {
            watch = new EditorWatch(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return *watch;
    }

    void Add(QWidget *editor, std::function<void()> take, std::initializer_list<QWidget *> parts)
    {
        Prune();
        Entry entry{editor, nullptr, std::move(take), {}};
        for (QWidget *p : parts)
            entry.parts.emplace_back(p);
        entries_.push_back(std::move(entry));
    }
    void Add(QAbstractItemView *grid)
    {
        Prune();
        entries_.push_back(Entry{nullptr, grid, {}, {}});
    }

    std::vector<OpenEditor> Open(const QWidget *scope) const
    {
        std::vector<OpenEditor> open;
        for (const Entry &e : entries_) {
            if (e.editor && e.editor->isVisible() && (!scope || Within(e.editor, scope)))
                open.push_back(OpenEditor{e.editor, e.take, e.parts});
            if (!e.grid || (scope && !Within(e.grid, scope)))
                continue;
            QAbstractItemView *grid = e.grid;
            for (QWidget *child : grid->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                const QModelIndex at = grid->indexAt(child->geometry().center());
                if (!at.isValid() || grid->indexWidget(at) != child)
                    continue;
                // Committed through the delegate, as Enter commits it.
                const QPointer<QAbstractItemView> view(grid);
                const QPointer<QWidget> editor(child);
                open.push_back(OpenEditor{child, [view, editor] {
                                              if (!view || !editor)
                                                  return;
                                              const QModelIndex index = view->indexAt(editor->geometry().center());
                                              QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
                                              if (!delegate)
                                                  return;
                                              emit delegate->commitData(editor);
                                              emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
                                          },
                                          {}});
            }
        }
        return open;
    }
    void Take(const QWidget *scope)
    {
        for (const OpenEditor &o : Open(scope))
            TakeOne(o);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w)
                break;
            const QPoint global = static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
            for (const OpenEditor &o : Open(nullptr))
                if (o.widget && !o.Holds(w, global))
                    TakeOne(o);
            break;
        }
        case QEvent::Close: {
            // Before the window's own close handler, which may ask about or store what the
            // editor changes.
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isWindow())
                Take(w);
            break;
        }
        case QEvent::Shortcut:
            // A command by its key runs on what the editors hold.
            Take(nullptr);
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;

    struct Entry {
        QPointer<QWidget> editor;
        QPointer<QAbstractItemView> grid;
        std::function<void()> take;
        std::vector<QPointer<QWidget>> parts;
    };
    std::vector<Entry> entries_;
    bool taking_ = false;

    // Stores what an editor still open holds; what a take does (a message, a window's
    // refill) does not take another editor meanwhile.
    void TakeOne(const OpenEditor &o)
    {
        if (taking_ || !o.widget || !o.widget->isVisible())
            return;
        taking_ = true;
        o.take();
        taking_ = false;
    }

    // Windows made for one use leave their entries behind when they go.
    void Prune()
    {
        std::erase_if(entries_, [](const Entry &e) { return !e.editor && !e.grid; });
    }
};

} // namespace

void WatchCellEditor(QWidget *editor, std::function<void()> take, std::initializer_list<QWidget *> parts)
{
    if (editor && take)
        EditorWatch::Instance().Add(editor, std::move(take), parts);
}

void WatchCellEditors(QAbstractItemView *grid)
{
    if (grid)
        EditorWatch::Instance().Add(grid);
}

void TakeCellEditors(const QWidget *scope)
{
    EditorWatch::Instance().Take(scope);
}

bool CellEditorOpen(const QWidget *scope)
{
    for (const OpenEditor &o : EditorWatch::Instance().Open(scope))
        if (o.widget && o.widget->isVisible())
            return true;
    return false;
}
