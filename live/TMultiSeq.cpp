/*
 * Builds and runs a stay-on-top window of multi-sequence player slots, with Play and Stop on the
 * left and each slot showing an on/off button, a number, a sequence name and two state pictures.
 * ShowSlot repaints a slot from PlayerSlots and SlotLookOf. Clicking a name floats the one shared
 * ComboSeq over it, and a choice goes through SetMultiSeqSlotSequence, a refresh seam and
 * ShowSlot. PlayClick starts the 50 ms MultiTimer, which shows the play clock; when OutputChanged
 * is set it copies output levels to fixtures, then restarts or calls StopClick. The panel can be
 * docked into the main window's transport bar and brought back, and the hooks installed at
 * construction let other windows switch slots, play, stop and dock.
 */
#include "TMultiSeq.h"
#include "ui_MultiSeq.h"

#include "MainForm.h"

#include "LookSwitch.h"
#include "MultiSeqSlots.h"
#include "OwnedHooks.h"

#include "PlayControl.h"
#include "PlayState.h"
#include "SceneFixtures.h"
#include "ShowModel.h"
#include "WindowSeams.h"

#include "controls/Buttons.h"
#include "controls/SpeedButton.h"
#include "controls/TColor.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

// Global window pointer; the destructor clears it only while it still points at that window.
TMultiSeq *MultiSeq = nullptr;

namespace {

// Four columns of four slots, the player's Play and Stop on the left.
constexpr int SlotColumns = 4;
// Vertical step between slot rows; four rows give a panel 4 * 16 + 4 = 68 pixels high.
constexpr int SlotRowHeight = 16;
// Width of the left strip that holds Play and Stop; the slot columns start at this x.
constexpr int ButtonsWidth = 26;
// Side in pixels of every state picture and of the labels that show them.
constexpr int PictureSide = 11;

// Sets only the palette's Window role, so the colour shows only on widgets that fill their
// background, as the slot labels do.
void SetBackground(QWidget *w, TColor colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, toQColor(colour));
    w->setPalette(pal);
}

// The small pictures of the fade and cycle states.
QImage Picture(const std::function<void(QPainter &)> &draw)
{
    // ARGB and filled transparent, so only the drawn strokes cover the label behind the picture.
    QImage img(PictureSide, PictureSide, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    draw(p);
    return img;
}

QImage PlayGlyph()
{
    return Picture([](QPainter &p) {
        p.setBrush(toQColor(clGreen));
        p.drawPolygon(QPolygonF({QPointF(2, 1), QPointF(11, 6), QPointF(2, 11)}));
    });
}

QImage StopGlyph()
{
    return Picture([](QPainter &p) {
        p.setBrush(toQColor(clMaroon));
        p.drawRect(QRectF(2, 2, 8, 8));
    });
}

// Null when there is no main form; callers check before use.
QAction *ShowMenuAction()
{
    return MainForm ? MainForm->ShowMenuAction() : nullptr;
}

// Finds a main form child by object name; null when there is no main form or no such child.
QWidget *MainWidget(const char *name)
{
    return MainForm ? MainForm->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

// The window keeps a fixed size, so its minimise and maximise buttons are removed.
TMultiSeq::TMultiSeq(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui(new Ui::TMultiSeq)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // MSPanel and panel_ name the same panel; panel_ is the one that docking moves between
    // windows.
    MSPanel = ui->MSPanel;
    panel_ = MSPanel;

    // FadeL is indexed by SlotLook::fadeImage in ShowMultiAttributes, so it must hold four
    // pictures: flat line, rising line, peak and curve.
    FadeL[0] = Picture([](QPainter &p) { p.drawLine(1, 6, 11, 6); });
    FadeL[1] = Picture([](QPainter &p) { p.drawLine(1, 11, 11, 1); });
    FadeL[2] = Picture([](QPainter &p) { p.drawPolyline(QPolygonF({QPointF(1, 11), QPointF(6, 1), QPointF(11, 11)})); });
    FadeL[3] = Picture([](QPainter &p) {
        QPainterPath path(QPointF(1, 11));
        path.cubicTo(QPointF(8, 11), QPointF(4, 1), QPointF(11, 1));
        p.drawPath(path);
    });
    // Cyc (an arc with a tick) is shown for a slot that cycles, and UnCyc (an arrow) for one that
    // does not.
    Cyc = Picture([](QPainter &p) {
        p.drawArc(QRectF(2, 2, 8, 8), 90 * 16, 300 * 16);
        p.drawLine(QPointF(6, 2), QPointF(9, 0.5));
    });
    UnCyc = Picture([](QPainter &p) {
        p.drawLine(1, 6, 10, 6);
        p.drawLine(10, 6, 7, 3);
        p.drawLine(10, 6, 7, 9);
    });

    // Must follow the pictures, since BuildSlots calls ShowMultiAttributes for each slot, and must
    // precede setFixedSize, since BuildSlots sets the panel's size.
    BuildSlots();
    setFixedSize(MSPanel->size());

    // One combo serves every slot: SName1Click moves it over the clicked name, and ComboSeqChange
    // edits the slot in EditedSlot.
    ComboSeq = new QComboBox(MSPanel);
    ComboSeq->setObjectName(QStringLiteral("ComboSeq"));
    ComboSeq->setMaxVisibleItems(32);
    ComboSeq->hide();
    connect(ComboSeq, &QComboBox::currentIndexChanged, this, [this](int index) { ComboSeqChange(index); });
    // activated also fires when the current item is chosen again, which currentIndexChanged does
    // not, so the combo hides either way.
    connect(ComboSeq, &QComboBox::activated, ComboSeq, &QWidget::hide);

    MultiTimer = new QTimer(this);
    MultiTimer->setObjectName(QStringLiteral("MultiTimer"));
    MultiTimer->setInterval(50);
    connect(MultiTimer, &QTimer::timeout, this, [this] { MultiTimerTimer(); });

    // Installed last, once every widget a hook touches exists.
    InstallHooks();
}

TMultiSeq::~TMultiSeq()
{
    // Hooks go first, so no seam can call into the window while it is torn down.
    ReleaseOwnedHooks(this);
    // A docked panel comes home, so that it goes with this window.
    if (panel_ && Docked())
        Undock();
    if (MultiSeq == this)
        MultiSeq = nullptr;
    delete ui;
}

void TMultiSeq::BuildSlots()
{
    // The 10-pixel font is set on the panel, so every slot label created after this inherits it.
    QFont small = MSPanel->font();
    small.setPixelSize(10);
    MSPanel->setFont(small);
    // Each slot's name shows a default sequence name whole, number included.
    const int nameWidth = std::max(41, QFontMetrics(small).horizontalAdvance(QStringLiteral("SEQUENCE 10")) + 6);
    // 32 pixels hold the 14-pixel on/off button and the 16-pixel number with their gaps, then the
    // name, two pictures and 5 pixels of spacing; a 60-pixel name gives 32 + 60 + 22 + 5 = 119.
    const int slotWidth = 32 + nameWidth + 2 * PictureSide + 5;
    MSPanel->setFixedSize(ButtonsWidth + SlotColumns * slotWidth, SlotColumns * SlotRowHeight + 4);
    Play = new TSpeedButton(MSPanel);
    Play->setObjectName(QStringLiteral("Play"));
    Stop = new TSpeedButton(MSPanel);
    Stop->setObjectName(QStringLiteral("Stop"));
    const std::pair<TSpeedButton *, const char *> buttons[] = {{Play, "Play MultiSequence"},
                                                               {Stop, "Stop MultiSequence"}};
    // Play sits at y 2 and Stop at y 36, each 30 pixels high.
    int y = 2;
    for (const auto &[b, hint] : buttons) {
        b->SetGroupIndex(1);
        b->setGeometry(1, y, ButtonsWidth - 3, 30);
        b->SetHintText(QByteArray(hint));
        b->setToolTip(QString::fromLatin1(hint));
        y += 34;
    }
    Play->SetGlyph(PlayGlyph());
    Stop->SetGlyph(StopGlyph());
    // Stop starts down: the idle state before anything plays.
    Stop->SetDown(true);
    connect(Play, &TSpeedButton::OnClick, this, [this] { PlayClick(); });
    connect(Stop, &TSpeedButton::OnClick, this, [this] { StopClick(); });

    // Slots fill columns top to bottom: slot s goes to column s / 4 and row s % 4, so slot 5 is in
    // column 1, row 1, at top 18.
    for (int s = 0; s < ShownSlots; ++s) {
        const int x = ButtonsWidth + (s / SlotColumns) * slotWidth;
        const int top = 2 + (s % SlotColumns) * SlotRowHeight;
        auto *onOff = new TCBTC(MSPanel);
        onOff->setObjectName(QStringLiteral("OnOff%1").arg(s + 1));
        onOff->setToolTip(QStringLiteral("On/Off Playing"));
        onOff->setGeometry(x, top, 14, 15);
        onOff->SetColor(clBlack);
        // Tag carries the slot index into the click handler.
        onOff->setProperty("Tag", s);
        connect(onOff, &TCBTC::OnClick, this, [this, onOff] { OnOff1Click(onOff->property("Tag").toInt()); });
        OnOff[s] = onOff;

        auto *number = new QLabel(QString::number(s + 1), MSPanel);
        number->setObjectName(QStringLiteral("Label%1").arg(s + 1));
        number->setToolTip(QStringLiteral("Number Group"));
        number->setAlignment(Qt::AlignCenter);
        number->setAutoFillBackground(true);
        number->setGeometry(x + 15, top, 16, 15);
        number->setProperty("Tag", s);
        Number[s] = number;

        auto *name = new QLabel(QStringLiteral("Sequence 1"), MSPanel);
        name->setObjectName(QStringLiteral("SName%1").arg(s + 1));
        name->setAutoFillBackground(true);
        name->setFrameShape(QFrame::Panel);
        name->setFrameShadow(QFrame::Sunken);
        name->setGeometry(x + 32, top, nameWidth, 15);
        name->setProperty("Tag", s);
        // QLabel has no click signal, so eventFilter catches presses on the name.
        name->installEventFilter(this);
        SetBackground(name, clWhite);
        SName[s] = name;

        auto *image = new QLabel(MSPanel);
        image->setObjectName(QStringLiteral("Image%1").arg(s + 1));
        // Fade picture first, then the cycle picture at the slot's right end.
        image->setGeometry(x + slotWidth - 2 * PictureSide - 3, top + 2, PictureSide, PictureSide);
        image->hide();
        Image[s] = image;
        auto *cycle = new QLabel(MSPanel);
        cycle->setObjectName(QStringLiteral("Cycle%1").arg(s + 1));
        cycle->setGeometry(x + slotWidth - PictureSide - 2, top + 2, PictureSide, PictureSide);
        cycle->hide();
        Cycle[s] = cycle;
        // Only the state pictures are set here; names get their sequences in ShowSlot once
        // ComboSeq holds the list.
        ShowMultiAttributes(s);
    }
}

void TMultiSeq::InstallHooks()
{
    WindowSeamTable &seams = WindowSeams();
    // The slot is repainted only when SetMultiSeqSlotOn returns true.
    InstallHook(this, seams.setMultiSeqSlotOn, [this](int slot, bool on) {
        if (SetMultiSeqSlotOn(slot, on ? 1 : 0))
            ShowSlot(slot);
    });
    InstallHook(this, seams.setMultiSeqSlotSequence, [this](int slot, int sequence) {
        SetMultiSeqSlotSequence(slot, sequence);
        ShowSlot(slot);
    });
    InstallHook(this, seams.multiSeqPlay, [this] { PlayClick(); });
    InstallHook(this, seams.multiSeqStop, [this] { StopClick(); });
    // true docks the panel through ToTransportClick; false brings it back.
    InstallHook(this, seams.multiSeqDock, [this](bool docked) {
        if (docked)
            ToTransportClick();
        else
            Undock();
    });
}

bool TMultiSeq::eventFilter(QObject *watched, QEvent *e)
{
    // Only labels whose object name starts with "SName" open the combo; the event is passed on in
    // every case.
    if (e->type() == QEvent::MouseButtonPress)
        if (auto *name = qobject_cast<QLabel *>(watched); name && name->objectName().startsWith(QLatin1String("SName")))
            SName1Click(name->property("Tag").toInt());
    return QWidget::eventFilter(watched, e);
}

// ---- slot display -----------------------------------------------------------------------

void TMultiSeq::ShowMultiAttributes(int slot)
{
    if (slot < 0 || slot >= ShownSlots)
        return;
    const SlotLook look = SlotLookOf(slot);
    SetBackground(Number[slot], look.numberColour);
    // fadeImage indexes the four-entry FadeL, so it must lie in 0..3.
    Image[slot]->setPixmap(QPixmap::fromImage(FadeL[static_cast<std::size_t>(look.fadeImage)]));
    Cycle[slot]->setPixmap(QPixmap::fromImage(look.cycles ? Cyc : UnCyc));
    Image[slot]->setVisible(look.imagesShown);
    Cycle[slot]->setVisible(look.imagesShown);
}

void TMultiSeq::ShowSlot(int slot)
{
    if (slot < 0 || slot >= ShownSlots)
        return;
    const PlayerSlot &s = PlayerSlots[static_cast<std::size_t>(slot)];
    // The name changes only when the slot's sequence is an index of ComboSeq's items; otherwise
    // the label keeps its text, e.g. "Sequence 1" from BuildSlots.
    if (s.sequence >= 0 && s.sequence < ComboSeq->count())
        SName[slot]->setText(ComboSeq->itemText(s.sequence));
    OnOff[slot]->SetColor(s.active ? SlotOnColour : SlotOffColour);
    SetBackground(SName[slot], s.active ? SlotOnColour : clBtnFace);
    ShowMultiAttributes(slot);
}

void TMultiSeq::MSPanelResize()
{
    // Does nothing unless the seam multiSeqMenuChecked answers true.
    if (!AskSeam(WindowSeams().multiSeqMenuChecked))
        return;
    {
        // Blocked, so clearing and filling the list does not call ComboSeqChange and write into
        // EditedSlot's slot.
        const QSignalBlocker block(ComboSeq);
        ComboSeq->clear();
        if (MainForm)
            for (int i = 0; i < MainForm->SequenceBoxCount(); ++i)
                ComboSeq->addItem(MainForm->SequenceBoxName(i));
    }
    // Every slot's scene goes back to 0 once the list is rebuilt.
    for (PlayerSlot &s : PlayerSlots)
        s.scene = 0;
    for (int slot = 0; slot < ShownSlots; ++slot)
        ShowSlot(slot);
}

// ---- handlers ---------------------------------------------------------------------------

void TMultiSeq::OnOff1Click(int slot)
{
    if (slot < 0 || slot >= ShownSlots)
        return;
    // The on state is read back from the button's colour: anything but black counts as lit, so
    // this relies on ShowSlot having painted it.
    const bool lit = OnOff[slot]->Color() != clBlack;
    SwitchMultiSeqSlot(slot, !lit);
    const int sequence = PlayerSlots[static_cast<std::size_t>(slot)].sequence;
    // Only on/off changed, so the refresh seam gets the same sequence as both new and old.
    CallSeam(WindowSeams().refreshMultiSeqCell, slot, sequence, sequence);
    ShowSlot(slot);
}

void TMultiSeq::SName1Click(int slot)
{
    if (slot < 0 || slot >= ShownSlots)
        return;
    EditedSlot = slot;
    QLabel *name = SName[slot];
    // Reparented to the name's parent, docked or not, so the name's geometry is in the combo's
    // coordinates.
    ComboSeq->setParent(name->parentWidget());
    ComboSeq->setGeometry(name->x(), name->y(), name->width(), ComboSeq->sizeHint().height());
    {
        // Blocked, so showing the slot's current sequence does not count as a choice.
        const QSignalBlocker block(ComboSeq);
        ComboSeq->setCurrentIndex(PlayerSlots[static_cast<std::size_t>(slot)].sequence);
    }
    ComboSeq->show();
    ComboSeq->raise();
    ComboSeq->setFocus();
    // The list pops up only when the combo and its window are actually shown.
    if (ComboSeq->isVisible() && ComboSeq->window()->isVisible())
        ComboSeq->showPopup();
}

void TMultiSeq::ComboSeqChange(int index)
{
    const int slot = EditedSlot;
    if (slot < 0 || slot >= ShownSlots)
        return;
    // The old sequence is kept for the refresh seam; the new one is read back from the slot after
    // SetMultiSeqSlotSequence.
    const int old = PlayerSlots[static_cast<std::size_t>(slot)].sequence;
    SetMultiSeqSlotSequence(slot, index);
    ComboSeq->hide();
    CallSeam(WindowSeams().refreshMultiSeqCell, slot, PlayerSlots[static_cast<std::size_t>(slot)].sequence, old);
    ShowSlot(slot);
}

void TMultiSeq::SetFileMenuEnabled(bool enabled)
{
    if (QAction *show = ShowMenuAction())
        show->setEnabled(enabled);
}

void TMultiSeq::PlayClick()
{
    // A Play while Playing is set does nothing.
    if (Playing.load())
        return;
    // The favourite's end (a cross-fade to the current cue) and the start are one step.
    LookSwitch change;
    if (FavouriteOn.load()) {
        // The favourite is cleared before the masters take input and the cross-fade starts.
        FavouriteOn.store(0);
        if (MainForm)
            MainForm->SetFavouriteDown(false);
        CallSeam(WindowSeams().applyInputToMasters);
        CallSeam(WindowSeams().crossFadeToCurrentCue);
    }
    Play->SetDown(true);
    // The main form's "Show" widget is hidden while playing; StopClick shows it again.
    if (QWidget *show = MainWidget("Show"))
        show->hide();
    // When ResetInvalidSlots reports a change, the list and every slot are redrawn before play
    // starts.
    if (ResetInvalidSlots())
        MSPanelResize();
    PrepareSlotsAndPlay();
    SetFileMenuEnabled(false);
    // The timer starts last, after the slots are prepared.
    MultiTimer->start();
}

void TMultiSeq::StopClick()
{
    // Playing is cleared first; MultiTimerTimer also calls this once playback has ended.
    Playing.store(0);
    Stop->SetDown(true);
    Play->SetDown(false);
    MultiTimer->stop();
    if (QWidget *show = MainWidget("Show"))
        show->show();
    if (MainForm)
        MainForm->ClearPlayTimes();
    SetFileMenuEnabled(true);
    SceneToFixtures();
}

void TMultiSeq::MultiTimerTimer()
{
    if (!MainForm)
        return;
    // The second figure shown is twice TickDuration.
    MainForm->ShowPlayTimes(QString::fromStdString(FormatPlayClock(PlayClock)), QString::number(2 * TickDuration.load()));
    // Levels are copied only when OutputChanged is set.
    if (!OutputChanged.load())
        return;
    OutputChanged.store(0);
    // The timer is stopped while levels are copied and restarted only if Playing is still set;
    // otherwise StopClick restores the idle state.
    MultiTimer->stop();
    CopyOutputLevelsToFixtures();
    if (Playing.load())
        MultiTimer->start();
    else
        StopClick();
}

// ---- docking ----------------------------------------------------------------------------

bool TMultiSeq::Docked() const
{
    // Docked means the panel's parent is some widget other than this window.
    return panel_ && panel_->parentWidget() != this;
}

void TMultiSeq::ToTransportClick()
{
    if (!MainForm || !panel_)
        return;
    // Slots are checked and the list refreshed even when the panel is already docked, and the
    // window hides either way.
    ResetInvalidSlots();
    MSPanelResize();
    hide();
    if (Docked())
        return;
    QWidget *transport = MainForm->TransportArea();
    // Docking needs a box layout on the transport area; without one the panel stays undocked.
    auto *bar = qobject_cast<QBoxLayout *>(transport->layout());
    if (!bar)
        return;
    panel_->hide();
    // Where the single player's controls stand; they are hidden while the panel is in.
    QWidget *single = MainWidget("SPlayer");
    // Inserted after the single player's controls; index 1 when there are none, and 0 when they
    // exist but are not in the bar (indexOf gives -1).
    int at = single ? bar->indexOf(single) + 1 : 1;
    panel_->setParent(transport);
    bar->insertWidget(at++, panel_);
    // The transport grows to the panel's four rows when it is lower.
    const QMargins m = bar->contentsMargins();
    // Needed height is the panel's 68 pixels plus the layout's top and bottom margins and twice
    // the transport's inner top offset.
    const int needed = panel_->height() + m.top() + m.bottom() + 2 * transport->contentsRect().top();
    if (transport->minimumHeight() < needed)
        transport->setMinimumHeight(needed);
    MainForm->TransportCreate();
    // The tempo twins stand beside the panel, hidden until the sequence list shows them.
    for (QWidget *w : {static_cast<QWidget *>(MainForm->DUpDownTempo), static_cast<QWidget *>(MainForm->DTempoButton)}) {
        if (!w || bar->indexOf(w) >= 0)
            continue;
        // Visibility is read before setParent, which hides a widget, and restored after insertion.
        const bool shown = w->isVisibleTo(MainForm);
        w->setParent(transport);
        bar->insertWidget(at++, w);
        w->setVisible(shown);
    }
    panel_->show();
}

void TMultiSeq::Undock()
{
    if (!Docked())
        return;
    // Taken out of the transport's layout before reparenting, so the layout holds no widget it no
    // longer parents.
    if (QLayout *bar = panel_->parentWidget()->layout())
        bar->removeWidget(panel_);
    // setParent hides the panel, so it is placed at the window's corner and shown again.
    panel_->setParent(this);
    panel_->move(0, 0);
    panel_->show();
}
