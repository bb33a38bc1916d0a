#include "OwnKeys.h"

#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

constexpr char OwnKeysProperty[] = "OwnKeys";

// A key as it is compared: the same key from the keypad counts alike.
int Combined(QKeyCombination key)
{
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key()).toCombined();
}

} // namespace

void DeclareOwnKeys(QWidget *control, std::initializer_list<QKeyCombination> keys)
{
    QVariantList held = control->property(OwnKeysProperty).toList();
    for (QKeyCombination k : keys)
        if (!held.contains(Combined(k)))
            held.push_back(Combined(k));
    control->setProperty(OwnKeysProperty, held);
}

bool IsOwnKey(const QWidget *focus, QKeyCombination key)
{
    const int wanted = Combined(key);
    for (const QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(OwnKeysProperty).toList().contains(wanted))
            return true;
    return false;
}

} // namespace platform
