/*
 * Spin-button edit fields for masked numeric text. A repeating button sends a step on press and
 * more while held; TTimeButton stacks two of them and turns their steps into up and down signals.
 * TSpinMaskEdit hosts that pair at its right edge and routes it, and the arrow keys, to UpClick
 * and DownClick. It also converts its own mask notation to Qt's and right-aligns text under masks
 * that allow leading blanks. TTimeEdit shows milliseconds as seconds and hundredths, and
 * TFloatEdit shows a number with one decimal; each reads its value back from the shown text,
 * changes it by Increment, clamps it to MinValue..MaxValue and rewrites the text.
 */
#include "controls/SpinEdits.h"

#include "controls/ControlGeometry.h"

#include "platform/OwnKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>

namespace {

// Loads a glyph from the ":/bitmaps/" resources, with ensureControlResources called before each
// load.
QImage spinGlyph(const char *name)
{
    ensureControlResources();
    return QImage(QStringLiteral(":/bitmaps/") + QLatin1String(name));
}

// Reads a decimal integer the way "%d" does: leading blanks, an optional sign, digits.
bool scanInt(const QString &s, int &pos, long &out)
{
    int i = pos;
    while (i < s.size() && s[i].isSpace())
        ++i;
    const int start = i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    const int digits = i;
    while (i < s.size() && s[i].isDigit())
        ++i;
    // A sign without digits, or no digits at all, fails and leaves `pos` where it was, so "-" or "
    // x" read nothing.
    if (i == digits)
        return false;
    bool ok = false;
    // The text is read with its sign; a value toLongLong rejects fails, and one outside long's
    // range is clamped into it.
    const qlonglong v = s.mid(start, i - start).toLongLong(&ok);
    if (!ok)
        return false;
    out = long(clampTo<qlonglong>(v, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()));
    pos = i;
    return true;
}

// Reads a floating-point number the way "%g" does (decimal point, optional exponent).
bool scanFloat(const QString &s, float &out)
{
    int i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    const int start = i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    // mantissa counts digits on both sides of the point, so ".5" and "5." are read but "." alone
    // is not.
    int mantissa = 0;
    while (i < s.size() && s[i].isDigit()) {
        ++i;
        ++mantissa;
    }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i].isDigit()) {
            ++i;
            ++mantissa;
        }
    }
    if (mantissa == 0)
        return false;
    int end = i;
    // An exponent is taken only when at least one digit follows it: for "1.5e" the read stops at
    // "1.5".
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        int j = i + 1;
        if (j < s.size() && (s[j] == u'-' || s[j] == u'+'))
            ++j;
        const int expDigits = j;
        while (j < s.size() && s[j].isDigit())
            ++j;
        if (j > expDigits)
            end = j;
    }
    bool ok = false;
    // The C locale keeps '.' as the decimal point whatever the user's locale is.
    const float v = QLocale::c().toFloat(s.mid(start, end - start), &ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

} // namespace

// ---- TTimerSpeedButton ---------------------------------------------------------------------

TTimerSpeedButton::TTimerSpeedButton(QWidget *parent)
    : TSpeedButton(parent)
{
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent *e)
{
    TSpeedButton::mousePressEvent(e);
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    // The base press runs first, and OnStep fires once right away; the timer is made on first use
    // and only when AllowTimer is set, and first repeats the step after 500 ms.
    m_held = true;
    if (AllowTimer) {
        if (!m_timer) {
            m_timer = std::make_unique<QTimer>();
            connect(m_timer.get(), &QTimer::timeout, this, &TTimerSpeedButton::TimerExpired);
        }
        m_timer->start(500);
    }
    emit OnStep(this);
}

void TTimerSpeedButton::TimerExpired()
{
    if (!m_timer)
        return;
    // After the first 500 ms delay the interval drops to 250 ms for the rest of the hold; a tick
    // steps only while m_held is set and drawnDown() reports the button down.
    m_timer->setInterval(250);
    if (m_held && drawnDown())
        emit OnStep(this);
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent *e)
{
    // The repeat ends on release: the timer stops and m_held clears before the base handler runs.
    if (m_timer)
        m_timer->stop();
    m_held = false;
    TSpeedButton::mouseReleaseEvent(e);
}

void TTimerSpeedButton::paintEvent(QPaintEvent *e)
{
    TSpeedButton::paintEvent(e);
    if (!FocusRect)
        return;
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // A dotted focus rectangle inset three pixels, one less at right and bottom, moved one pixel
    // down and right while the button is drawn down.
    QRect r = rect().adjusted(3, 3, -4, -4);
    if (drawnDown())
        r.translate(1, 1);
    p.drawRect(r);
}

// ---- TTimeButton ---------------------------------------------------------------------------

TTimeButton::TTimeButton(QWidget *parent)
    : QWidget(parent)
    , m_up(new TTimerSpeedButton(this))
    , m_down(new TTimerSpeedButton(this))
{
    // m_up carries the focus rectangle until a press or an arrow key picks the other button.
    m_focused = m_up;
    m_up->SetGlyph(spinGlyph("MSPINUP"));
    m_down->SetGlyph(spinGlyph("MSPINDOWN"));
    connect(m_up, &TTimerSpeedButton::OnStep, this, [this] { step(m_up); });
    connect(m_down, &TTimerSpeedButton::OnStep, this, [this] { step(m_down); });
    // Only a left press moves focus; the step itself comes through OnStep.
    connect(m_up, &TSpeedButton::OnMouseDown, this, [this](QObject *, Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            buttonPressed(m_up);
    });
    connect(m_down, &TSpeedButton::OnMouseDown, this, [this](QObject *, Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            buttonPressed(m_down);
    });
    setFocusPolicy(Qt::NoFocus);
    resize(13, 25);
    adjustButtons();
}

void TTimeButton::adjustButtons()
{
    // The pair is at least 13 wide. The up button takes half the height plus one, and the down
    // button starts one row higher so they share a row: at h = 17 the up button spans rows 0–8 and
    // the down button rows 8–16.
    const int w = std::max(13, width());
    const int h = height();
    const int upH = h / 2 + 1;
    m_up->setGeometry(0, 0, w, upH);
    m_down->setGeometry(0, upH - 1, w, h - upH + 1);
}

void TTimeButton::resizeEvent(QResizeEvent *)
{
    // A width below 13 is raised to 13, and this call lays out nothing.
    if (width() < 13) {
        resize(13, height());
        return;
    }
    adjustButtons();
}

void TTimeButton::step(TTimerSpeedButton *b)
{
    if (b == m_up)
        emit OnUpClick(this);
    else
        emit OnDownClick(this);
}

void TTimeButton::buttonPressed(TTimerSpeedButton *b)
{
    // The focus rectangle moves to the pressed button only when the pair itself takes tab focus;
    // the constructor sets NoFocus, so by default this branch stays off.
    if ((focusPolicy() & Qt::TabFocus) && isEnabled() && b != m_focused) {
        m_focused->FocusRect = false;
        m_focused->update();
        m_focused = b;
        m_focused->FocusRect = hasFocus();
        m_focused->update();
    }
    // Focus goes to FocusControl when it takes tab focus, is enabled and lacks focus; otherwise it
    // goes to the pair, if the pair takes tab focus.
    if (FocusControl && (FocusControl->focusPolicy() & Qt::TabFocus) && FocusControl->isEnabled()
        && !FocusControl->hasFocus())
        FocusControl->setFocus(Qt::MouseFocusReason);
    else if (focusPolicy() & Qt::TabFocus)
        setFocus(Qt::MouseFocusReason);
}

void TTimeButton::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Up:
        // Up and Down also make their button the one Space steps.
        m_focused = m_up;
        step(m_up);
        break;
    case Qt::Key_Down:
        m_focused = m_down;
        step(m_down);
        break;
    case Qt::Key_Space:
        step(m_focused);
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TTimeButton::focusInEvent(QFocusEvent *)
{
    m_focused->FocusRect = true;
    m_focused->update();
}

void TTimeButton::focusOutEvent(QFocusEvent *)
{
    m_focused->FocusRect = false;
    m_focused->update();
}

// ---- TSpinMaskEdit -------------------------------------------------------------------------

TSpinMaskEdit::TSpinMaskEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_button(new TTimeButton(this))
{
    // With FocusControl = this, a press on the spin pair focuses the edit, not the buttons.
    m_button->resize(13, 17);
    m_button->FocusControl = this;
    m_button->show();
    connect(m_button, &TTimeButton::OnUpClick, this, [this] { UpClick(); });
    connect(m_button, &TTimeButton::OnDownClick, this, [this] { DownClick(); });
    connect(this, &QLineEdit::textChanged, this, [this] { emit OnChange(this); });
    setAcceptDrops(false);
    // These are the same keys that keyPressEvent handles: the arrows, the page keys and
    // Return/Enter.
    platform::DeclareOwnKeys(this, {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return,
                                    Qt::Key_Enter});
}

QString TSpinMaskEdit::translateMask(const QString &mask)
{
    // A mask has the form edit;save;blank, and the third field's first character is the blank, '_'
    // when that field is empty or missing. For example, "!90:00;1;" gives "09:99;_", and
    // "!900.0;1; " gives "009.9; ".
    const QStringList fields = mask.split(u';');
    QString m = fields.value(0);
    const QString blankField = fields.size() > 2 ? fields.at(2) : QString();
    const QChar blank = blankField.isEmpty() ? QChar(u'_') : blankField.at(0);
    bool leadingBlanks = false;
    if (m.startsWith(u'!')) {
        leadingBlanks = true;
        m.remove(0, 1);
    }
    // '0' is a required digit and '9' an optional one here; Qt has them the other way round.
    QString q;
    for (QChar c : m)
        q += c == u'0' ? QChar(u'9') : (c == u'9' ? QChar(u'0') : c);
    if (leadingBlanks) {
        // Leading blanks: the first run of digits may start with blanks up to its last digit.
        int end = 0;
        while (end < q.size() && (q[end] == u'0' || q[end] == u'9'))
            ++end;
        // Every digit of that first run except the last is made optional, so "099" becomes "009".
        for (int i = 0; i + 1 < end; ++i)
            q[i] = u'0';
    }
    return q + u';' + blank;
}

QString TSpinMaskEdit::valueText() const
{
    QString t = displayText();
    const QString mask = inputMask();
    const qsizetype semi = mask.lastIndexOf(u';');
    // The mask's blank character becomes a space so the number scanners skip it: with blank '_',
    // "_1:50" reads as " 1:50".
    if (semi >= 0 && semi + 1 < mask.size())
        t.replace(mask.at(semi + 1), u' ');
    return t;
}

void TSpinMaskEdit::setEditMask(const QString &mask)
{
    m_leadingBlanks = mask.startsWith(u'!');
    const QString q = translateMask(mask);
    // This is the length of the edit part before the ';', which is 5 for both masks used below.
    m_maskLength = int(q.indexOf(u';'));
    setInputMask(q);
}

void TSpinMaskEdit::setMaskedText(const QString &text)
{
    QString t = text;
    // Under a leading-blanks mask the text is right-aligned to the mask length: " 1.5" becomes "
    // 1.5".
    if (m_leadingBlanks) {
        int i = 0;
        while (i < t.size() && t[i] == u' ')
            ++i;
        t = t.mid(i);
        if (t.size() < m_maskLength)
            t = QString(m_maskLength - t.size(), u' ') + t;
    }
    setText(t);
}

void TSpinMaskEdit::keyPressEvent(QKeyEvent *e)
{
    // Paste and cut are refused so clipboard text never reaches the mask.
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) {
        e->accept();
        return;
    }
    // Keys handled here still go on to QLineEdit afterwards.
    switch (e->key()) {
    case Qt::Key_Up: UpClick(); break;
    case Qt::Key_Down: DownClick(); break;
    case Qt::Key_PageUp: pageUp(); break;
    case Qt::Key_PageDown: pageDown(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: enterKey(); break;
    default: break;
    }
    QLineEdit::keyPressEvent(e);
}

void TSpinMaskEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // When focus comes from a left click, the caret stays where the click put it instead of
    // everything being selected.
    if (AutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TSpinMaskEdit::focusOutEvent(QFocusEvent *e)
{
    // checkOnExit runs before the base handler, so an out-of-range value is corrected as focus
    // leaves.
    checkOnExit();
    QLineEdit::focusOutEvent(e);
}

void TSpinMaskEdit::resizeEvent(QResizeEvent *e)
{
    const int h = fontMetrics().height();
    const int hs = QFontMetrics(QApplication::font()).height();
    // The minimum height is four border pixels, plus the font height, plus a quarter of the
    // smaller of the widget's and the application's font heights, plus two: with both at 13, that
    // is 4 + 13 + 3 + 2 = 22.
    const int minHeight = 4 * 1 + h + std::min(h, hs) / 4 + 2;
    if (height() < minHeight) {
        // A hidden edit gets no second resize event: the spin pair follows the width here.
        resize(width(), minHeight);
        adjustSpin();
        return;
    }
    QLineEdit::resizeEvent(e);
    adjustSpin();
}

void TSpinMaskEdit::adjustSpin()
{
    const int bw = m_button->width();
    // The spin pair sits inside the two-pixel border at the right edge.
    m_button->setGeometry(width() - bw - 2, 2, bw, std::max(1, height() - 4));
    m_button->adjustButtons();
    // The right text margin keeps the text clear of the spin pair.
    setTextMargins(0, 0, bw + 2, 0);
}

void TSpinMaskEdit::mousePressEvent(QMouseEvent *e)
{
    // The selection paste of the middle button is a paste too.
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TSpinMaskEdit::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    // The standard menu's paste and cut actions are found by their object names and disabled; the
    // menu is deleted after exec returns.
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste") || a->objectName() == QLatin1String("edit-cut"))
            a->setEnabled(false);
    menu->exec(e->globalPos());
    delete menu;
}

// ---- TTimeEdit -----------------------------------------------------------------------------

TTimeEdit::TTimeEdit(QWidget *parent)
    : TSpinMaskEdit(parent)
{
    setEditMask(QStringLiteral("!90:00;1;"));
    setMaskedText(QStringLiteral("00:00"));
    // The bounds are set before SetValue so the first value is checked against 50..30000.
    MinValue = 50;
    MaxValue = 30000;
    SetValue(50);
    Increment = 50;
    EditorEnabled = true;
    resize(48, height());
    adjustSpin();
}

long TTimeEdit::CheckValue(long v) const
{
    // Equal bounds switch the range check off.
    if (MinValue == MaxValue)
        return v;
    return clampTo(v, MinValue, MaxValue);
}

long TTimeEdit::GetValue() const
{
    // Text "SS:HH" gives SS * 1000 + HH * 10 milliseconds, so "01:50" is 1500. Hundredths are read
    // only when a ':' directly follows the seconds.
    const QString t = valueText().left(5);
    long s = 0, c = 0;
    int pos = 0;
    if (scanInt(t, pos, s) && pos < t.size() && t[pos] == u':') {
        ++pos;
        scanInt(t, pos, c);
    }
    return s * 1000 + c * 10;
}

void TTimeEdit::SetValue(long ms)
{
    ms = CheckValue(ms);
    // The mask holds two digits of seconds and of hundredths.
    const long shown = clampTo<long>(ms, 0, 99990);
    setMaskedText(QString::asprintf("%02ld:%02ld", shown / 1000, (shown % 1000) / 10));
}

void TTimeEdit::UpClick()
{
    if (isReadOnly())
        QApplication::beep();
    else
        SetValue(GetValue() + Increment);
}

void TTimeEdit::DownClick()
{
    if (isReadOnly())
        QApplication::beep();
    else
        SetValue(GetValue() - Increment);
}

void TTimeEdit::checkOnExit()
{
    // Only an out-of-range value is rewritten, so a value inside the range keeps its text as
    // typed.
    const long v = GetValue();
    if (CheckValue(v) != v)
        SetValue(v);
}

// ---- TFloatEdit ----------------------------------------------------------------------------

TFloatEdit::TFloatEdit(QWidget *parent)
    : TSpinMaskEdit(parent)
{
    MinValue = 1.0f;
    MaxValue = 999.0f;
    Value = 1.0f;
    Increment = 0.5f;
    setEditMask(QStringLiteral("!900.0;1; "));
    setMaskedText(QStringLiteral("001.0"));
    resize(48, height());
    adjustSpin();
}

float TFloatEdit::CheckValue(float v) const
{
    if (MaxValue == MinValue)
        return v;
    return clampTo(v, MinValue, MaxValue);
}

float TFloatEdit::GetValue() const
{
    float v = 0;
    // Text that cannot be read counts as 0.0.
    return scanFloat(valueText().left(5), v) ? v : 0.0f;
}

void TFloatEdit::SetValue(float v)
{
    v = CheckValue(v);
    // The "% .1f" form puts a space where a plus sign would go, as in " 1.5", and setMaskedText
    // strips and right-aligns it. Value follows the clamped number, while GetValue reads the text.
    setMaskedText(QString::asprintf("% .1f", double(v)));
    Value = v;
}

void TFloatEdit::UpClick()
{
    if (isReadOnly())
        QApplication::beep();
    else
        SetValue(GetValue() + Increment);
}

void TFloatEdit::DownClick()
{
    if (isReadOnly())
        QApplication::beep();
    else
        SetValue(GetValue() - Increment);
}

void TFloatEdit::checkOnExit()
{
    const float v = GetValue();
    if (CheckValue(v) != v)
        SetValue(v);
}
