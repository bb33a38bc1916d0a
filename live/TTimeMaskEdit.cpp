/*
 * Line edit for typed times, built on TSpinMaskEdit with the spin button hidden and zero text
 * margins kept through resizes. Escape, Enter and leaving call the optional OnEscape, OnEnter and
 * OnExit callbacks; Enter is consumed here.
 */
#include "TTimeMaskEdit.h"

#include "platform/OwnKeys.h"

#include <QKeyEvent>

TTimeMaskEdit::TTimeMaskEdit(QWidget *parent, const QString &mask) : TSpinMaskEdit(parent)
{
    setEditMask(mask);
    // Times are typed, not stepped.
    Button()->hide();
    setTextMargins(0, 0, 0, 0);
    platform::DeclareOwnKeys(this, {Qt::Key_Escape});
}

void TTimeMaskEdit::SetTimeText(const QString &text)
{
    const QString mask = inputMask();
    // In an input mask the character after the last ';' is the blank; with "99:99;_", text " 5:00"
    // becomes "_5:00" before being set.
    const qsizetype semi = mask.lastIndexOf(u';');
    QString t = text;
    if (semi >= 0 && semi + 1 < mask.size())
        t.replace(u' ', mask.at(semi + 1));
    setMaskedText(t);
}

void TTimeMaskEdit::enterKey()
{
    if (OnEnter)
        OnEnter();
}

void TTimeMaskEdit::checkOnExit()
{
    // Exit is not reported while the edit is hidden.
    if (OnExit && isVisible())
        OnExit();
}

void TTimeMaskEdit::keyPressEvent(QKeyEvent *e)
{
    // Without an OnEscape callback, Escape falls through to the base handling.
    if (e->key() == Qt::Key_Escape && OnEscape) {
        OnEscape();
        return;
    }
    // Enter ends the entry here; it must not reach the window behind it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        enterKey();
        e->accept();
        return;
    }
    TSpinMaskEdit::keyPressEvent(e);
}

void TTimeMaskEdit::resizeEvent(QResizeEvent *e)
{
    TSpinMaskEdit::resizeEvent(e);
    // The base resize may set margins again, so they are cleared after it.
    setTextMargins(0, 0, 0, 0);
}
