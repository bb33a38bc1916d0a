/*
 * Keeps each control's declared keys as a list of key codes in a dynamic property on the widget.
 * DeclareOwnKeys merges new keys into that list without duplicates, and IsOwnKey reads it.
 * IsOwnKey walks from the focused widget up through its parents, stopping at the window, and also
 * counts the keys an item view would take to start editing.
 */
#include "OwnKeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

constexpr char OwnKeysProperty[] = "OwnKeys";

// A key that `view` takes to open its in-place editor, as its edit triggers say.
bool OpensEditor(const QAbstractItemView &view, const QKeyEvent &key)
{
    const QAbstractItemView::EditTriggers triggers = view.editTriggers();
    if (key.key() == Qt::Key_F2 && (triggers & QAbstractItemView::EditKeyPressed))
        return true;
    const QString text = key.text();
    // Only plain typed characters count, so Ctrl, Alt or Meta with a printable key stays free for
    // commands. Shift is not excluded, so capitals still start the editor.
    return (triggers & QAbstractItemView::AnyKeyPressed) && !text.isEmpty() && text.at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

void DeclareOwnKeys(QWidget *control, std::initializer_list<Qt::Key> keys)
{
    QVariantList held = control->property(OwnKeysProperty).toList();
    for (Qt::Key k : keys)
        if (!held.contains(int(k)))
            held.push_back(int(k));
    control->setProperty(OwnKeysProperty, held);
}

bool IsOwnKey(const QWidget *focus, const QKeyEvent &key)
{
    for (const QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(OwnKeysProperty).toList().contains(key.key()))
            return true;
        if (const auto *view = qobject_cast<const QAbstractItemView *>(w); view && OpensEditor(*view, key))
            return true;
    }
    return false;
}

} // namespace platform
