#include "OwnKeys.h"

#include <QVariant>
#include <QWidget>

namespace platform {

namespace {
constexpr char OwnKeysProperty[] = "OwnKeys";
} // namespace

void DeclareOwnKeys(QWidget *control, std::initializer_list<Qt::Key> keys)
{
    QVariantList held = control->property(OwnKeysProperty).toList();
    for (Qt::Key k : keys)
        if (!held.contains(int(k)))
            held.push_back(int(k));
    control->setProperty(OwnKeysProperty, held);
}

bool IsOwnKey(const QWidget *focus, int key)
{
    for (const QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(OwnKeysProperty).toList().contains(key))
            return true;
    return false;
}

} // namespace platform
