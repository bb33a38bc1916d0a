/*
 * Shows one column per physical master (name, value, fader and BUMP button, plus a follow-main box
 * for masters below MasterCount) and a channel assignment grid that opens beneath them. Fader
 * moves, bumps, menu choices and grid clicks call the model functions, after which the widgets are
 * repainted from PhysicalMasters. ApplyControlStates enables the widgets and starts or stops
 * TimerMast from the model's answer, and the timer polls MasterInputStep. Input notices reach
 * AppMessage through a platform message window whose handle is published in MasterWindow. Opening
 * the table fits the window into the screen's available area and keeps it there as the window
 * manager frames and moves it.
 */
#include "TPhisMast.h"
#include "ui_PhisMast.h"

#include "MainForm.h"
#include "OwnedHooks.h"
#include "PhysicalMasters.h"

#include "LevelPipeline.h"
#include "OutputEngine.h"
#include "PlayControl.h"
#include "ShowFile.h"
#include "ShowModel.h"
#include "WindowSeams.h"

#include "controls/Buttons.h"
#include "controls/RegForm.h"
#include "controls/TColor.h"
#include "controls/Tracker.h"

#include "platform/MsgBox.h"
#include "platform/ScreenArea.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

// Global window pointer, cleared by the destructor only while it still points at that window;
// RefreshPhysicalMasters works through it.
TPhisMast *PhisMast = nullptr;

namespace {

// Column geometry of the faders and the grid's cells.
constexpr int ColumnWidth = 42;
constexpr int ColumnLeft = 8;
// Extra space before the main master's column only.
constexpr int MainGap = 10;
constexpr int FaderTop = 40;
constexpr int FaderWidth = 39;
constexpr int FaderHeight = 192;
constexpr int CellWidth = 22;
constexpr int CellHeight = 12;
// The grid starts here, so the closed window ends exactly where the table begins.
constexpr int TableTop = 318;
// The room the opened table leaves between the window's frame and the screen's edges.
constexpr int ScreenMargin = 8;
// One pixel more than the rows, for the grid's closing line.
constexpr int TableHeight = MasterGridSide * CellHeight + 1;
constexpr int ClosedHeight = 318;

// Column m starts at 8 + 42 * m, and the main master gets 10 more: m = 2 gives 92.
int ColumnX(int m)
{
    return ColumnLeft + m * ColumnWidth + (m == MainMaster ? MainGap : 0);
}

QString MasterCaption(int m)
{
    return m == MainMaster ? QStringLiteral("MASTER") : QString::number(m + 1);
}

// The assignment grid: paints the cells and hands mouse actions to the window.
class MasterGridView : public QWidget {
public:
    // Mouse tracking lets moves without a pressed button reach GridMouseMove for the cell readout.
    MasterGridView(TPhisMast *owner, QWidget *parent) : QWidget(parent), owner_(owner)
    {
        setObjectName(QStringLiteral("Grid"));
        setMouseTracking(true);
        setFixedSize(MasterGridSide * CellWidth + 1, TableHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(clBtnFace));
        QFont small = font();
        small.setPixelSize(9);
        p.setFont(small);
        // Channels are laid out row by row: channel c sits in column c % MasterGridSide and row c
        // / MasterGridSide.
        for (int c = 0; c < MaxChannels; ++c) {
            const QRect cell((c % MasterGridSide) * CellWidth, (c / MasterGridSide) * CellHeight, CellWidth,
                             CellHeight);
            const MasterCellLook look = MasterCellLookOf(c);
            if (look.filled)
                p.fillRect(cell, toQColor(look.colour));
            if (look.number > 0) {
                // Text is black on the two colours tested here and white on every other.
                p.setPen(look.colour == 0x00FFFF || look.colour == 0xFF00FF ? Qt::black : Qt::white);
                p.drawText(cell, Qt::AlignCenter, QString::number(look.number));
            }
            // The master's first channel gets a white inner frame.
            if (look.firstChannel) {
                p.setPen(Qt::white);
                p.drawRect(cell.adjusted(1, 1, -2, -2));
            }
        }
        p.setPen(toQColor(clGray));
        // MasterGridSide + 1 lines each way close every cell.
        for (int k = 0; k <= MasterGridSide; ++k) {
            p.drawLine(k * CellWidth, 0, k * CellWidth, TableHeight - 1);
            p.drawLine(0, k * CellHeight, MasterGridSide * CellWidth, k * CellHeight);
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Positions are in the grid's own coordinates, so scrolled rows still map to the right
        // cells.
        const QPoint pos = e->position().toPoint();
        owner_->GridMouseDown(pos.x(), pos.y(), e->button());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPoint pos = e->position().toPoint();
        owner_->GridMouseMove(pos.x(), pos.y());
    }

private:
    TPhisMast *owner_;
};

} // namespace

TPhisMast::TPhisMast(QWidget *parent) : QWidget(parent, Qt::Window), ui(new Ui::TPhisMast)
{
    ui->setupUi(this);
    // Wide enough for every column up to the main master plus the left margin on both sides.
    setFixedSize(ColumnX(MainMaster) + ColumnWidth + ColumnLeft, ClosedHeight);
    ui->FaderPanel->setFixedWidth(width());
    BuildMasterColumns();
    // The window manager frames the window some time after it is shown (on a busy machine
    // seconds later) and may frame it anew: the window fits the room again with each frame.
    platform::FollowFrame(this, [this] { FitFrameIntoRoom(); });

    Ignore = new TCBT(this);
    Ignore->setObjectName(QStringLiteral("Ignore"));
    Ignore->SetCaption("Ignore");
    Ignore->setToolTip(QStringLiteral("Ignore Black Out and Favorite"));
    // Below the follow boxes (which end at y 278) and inside the 318-pixel closed window.
    Ignore->setGeometry(ColumnLeft, 288, 70, 24);
    connect(Ignore, &TCBT::OnClick, this, [this] { IgnoreClick(); });

    // The grid scrolls when the screen has no room for all its rows.
    GridScroll = new QScrollArea(this);
    GridScroll->setObjectName(QStringLiteral("GridScroll"));
    GridScroll->setFrameShape(QFrame::NoFrame);
    GridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid lives in the scroll area at TableTop and stays hidden until ShowTable(true).
    Grid = new MasterGridView(this, GridScroll);
    GridScroll->setWidget(Grid);
    GridScroll->move(ColumnLeft, TableTop);
    GridScroll->hide();

    Popup = new QMenu(this);
    Popup->setObjectName(QStringLiteral("Popup"));
    const std::pair<const char *, const char *> items[] = {{"AsDimmer", "As Dimmer"},
                                                           {"AsPhysicalMaster", "As Physical Master"},
                                                           {"SearchFreeDimmer", "Search Free Dimmer channels"}};
    for (const auto &[name, caption] : items) {
        QAction *a = Popup->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
    }
    // Actions are wired by their order in items; PopupFor shows and hides them by the same
    // indices.
    connect(Popup->actions()[0], &QAction::triggered, this, [this] { AsDimmerClick(); });
    connect(Popup->actions()[1], &QAction::triggered, this, [this] { AsPhysicalMasterClick(); });
    connect(Popup->actions()[2], &QAction::triggered, this, [this] { SearchFreeDimmerClick(); });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowPopup(SelectedMaster, Grid->mapToGlobal(pos)); });

    TimerMast = new QTimer(this);
    TimerMast->setObjectName(QStringLiteral("TimerMast"));
    // Polls MasterInputStep every 100 ms while ApplyControlStates keeps it running.
    TimerMast->setInterval(100);
    connect(TimerMast, &QTimer::timeout, this, [this] { TimerMastTimer(); });

    connect(ui->ViewTable, &QPushButton::clicked, this, [this] { ViewTableClick(); });
    connect(ui->ClearAll, &QPushButton::clicked, this, [this] { ClearAllClick(); });

    messageWindow_ = platform::AllocateMessageWindow(
        [this](std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) { return AppMessage(msg, wParam, lParam); });
    // Published, so input notices are posted to this window's message handler.
    MasterWindow = messageWindow_;

    RegForm1 = new TRegForm(this);
    // Loaded restores the record, which may also set a size; the next line puts the fixed size
    // back.
    RegForm1->Loaded();
    // The window keeps its size; only the place is taken from the record.
    setFixedSize(ColumnX(MainMaster) + ColumnWidth + ColumnLeft, ClosedHeight);

    // Paints the name backgrounds for the initial selection.
    SelectMaster(SelectedMaster);
    ShowFollowBoxes();
    ShowFaders();
    InstallHooks();
}

TPhisMast::~TPhisMast()
{
    // Hooks go first, so no seam calls into the window while it is torn down.
    ReleaseOwnedHooks(this);
    // The engine stops posting before the window goes.
    if (MasterWindow == messageWindow_)
        MasterWindow = 0;
    platform::ReleaseMessageWindow(messageWindow_);
    if (PhisMast == this)
        PhisMast = nullptr;
    delete ui;
}

void TPhisMast::BuildMasterColumns()
{
    for (int m = 0; m < Masters; ++m) {
        const int x = ColumnX(m);
        auto *name = new QLabel(MasterCaption(m), ui->FaderPanel);
        name->setObjectName(QStringLiteral("MLabel%1").arg(m + 1));
        name->setAlignment(Qt::AlignCenter);
        name->setAutoFillBackground(true);
        name->setFocusPolicy(Qt::StrongFocus);
        // The main master's label is wider, centred over its fader: it reads "MASTER".
        const int wide = std::max(FaderWidth + 8, name->fontMetrics().horizontalAdvance(name->text()) + 6);
        // The main label is wide = max(47, text width + 6) and centred at x + 19; other labels are
        // the fader's 39 pixels at x.
        name->setGeometry(m == MainMaster ? x + FaderWidth / 2 - wide / 2 : x, 4, m == MainMaster ? wide : FaderWidth, 16);
        // eventFilter selects a master when its label gets focus or a left click.
        name->installEventFilter(this);
        name->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(name, &QWidget::customContextMenuRequested, this,
                [this, m, name](const QPoint &pos) { ShowPopup(m, name->mapToGlobal(pos)); });
        Names[m] = name;

        auto *value = new QLabel(QStringLiteral("0"), ui->FaderPanel);
        value->setObjectName(QStringLiteral("VLabel%1").arg(m + 1));
        value->setAlignment(Qt::AlignCenter);
        value->setGeometry(x, 22, FaderWidth, 16);
        Values[m] = value;

        auto *fader = new TTracker(ui->FaderPanel);
        fader->setObjectName(QStringLiteral("ScrollBar%1").arg(m + 1));
        fader->SetMin(0);
        fader->SetMax(255);
        fader->setGeometry(x, FaderTop, FaderWidth, FaderHeight);
        fader->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(fader, &QWidget::customContextMenuRequested, this,
                [this, m, fader](const QPoint &pos) { ShowPopup(m, fader->mapToGlobal(pos)); });
        connect(fader, &TTracker::OnChange, this, [this, m] { ScrollBar1Change(m); });
        Faders[m] = fader;

        auto *bump = new TCBT(ui->FaderPanel);
        bump->setObjectName(QStringLiteral("Bump%1").arg(m + 1));
        bump->SetCaption("BUMP");
        QFont small = bump->font();
        small.setPixelSize(10);
        bump->setFont(small);
        bump->setGeometry(x, FaderTop + FaderHeight + 4, FaderWidth, 22);
        // Only the left button bumps; release is matched in Bump1MouseUp through bumped_.
        connect(bump, &TCBT::OnMouseDown, this, [this, m](QObject *, Qt::MouseButton b) {
            if (b == Qt::LeftButton)
                Bump1MouseDown(m);
        });
        connect(bump, &TCBT::OnMouseUp, this, [this, m](QObject *, Qt::MouseButton b) {
            if (b == Qt::LeftButton)
                Bump1MouseUp(m);
        });
        Bumps[m] = bump;

        // Follows holds boxes only below MasterCount, so every use of it checks m < MasterCount.
        if (m < MasterCount) {
            auto *box = new QCheckBox(ui->FaderPanel);
            box->setObjectName(QStringLiteral("CheckBox%1").arg(m + 1));
            box->setToolTip(QStringLiteral("Follow the main master"));
            box->setGeometry(x + 12, FaderTop + FaderHeight + 28, 20, 18);
            connect(box, &QCheckBox::clicked, this, [this, m] { CheckBox1Click(m); });
            Follows[m] = box;
        }
    }
}

void TPhisMast::InstallHooks()
{
    WindowSeamTable &seams = WindowSeams();
    InstallHook(this, ShowFileEvents().rebuildMasterChannelLists, [this] {
        // Channel lists are rebuilt before the grid repaints from them.
        RebuildMasterChannelLists();
        Grid->update();
    });
    InstallHook(this, seams.applyInputToMasters, [this] {
        ApplyInputToMasters();
        ShowFaders();
    });
    InstallHook(this, seams.bumpDown, [this](int m) { Bump1MouseDown(m); });
    InstallHook(this, seams.bumpUp, [this](int m) { Bump1MouseUp(m); });
    InstallHook(this, seams.phisMastActivate, [this] { FormActivate(); });
    // RefreshPhysicalMasters is static and returns false when no window exists.
    InstallHook(this, seams.refreshPhysicalMasters, [] { return RefreshPhysicalMasters(); });
}

// ---- showing the records ----------------------------------------------------------------

void TPhisMast::ShowValue(int m)
{
    // The main master shows its raw level; the others show EffectiveMasterLevel.
    Values[m]->setText(QString::number(m == MainMaster ? PhysicalMasters[MainMaster].level : EffectiveMasterLevel(m)));
}

void TPhisMast::ShowFaders()
{
    for (int m = 0; m < Masters; ++m) {
        // Fuchsia marks a dimmer master, yellow a physical one; the menu handlers use the same
        // colours.
        Faders[m]->SetColor(IsDimmerMaster(m) ? clFuchsia : clYellow);
        Faders[m]->SetPosition(PhysicalMasters[static_cast<std::size_t>(m)].level);
        ShowValue(m);
    }
}

void TPhisMast::ShowFollowBoxes()
{
    for (int m = 0; m < MasterCount; ++m)
        Follows[m]->setChecked(FollowsMainMaster(m));
}

void TPhisMast::ApplyControlStates()
{
    // The model decides each state; this only carries it onto the widgets.
    const MasterControlStates s = ApplyMasterControlStates();
    for (int m = 0; m < Masters; ++m) {
        const MasterControlState &st = s.masters[static_cast<std::size_t>(m)];
        Faders[m]->setEnabled(st.faderEnabled);
        Bumps[m]->setEnabled(st.faderEnabled);
        if (m < MasterCount) {
            Follows[m]->setEnabled(st.followEnabled);
            // A disabled box is also unchecked; setChecked does not emit clicked, so
            // CheckBox1Click does not change the record's flag here.
            if (!st.followEnabled)
                Follows[m]->setChecked(false);
        }
    }
    Names[MainMaster]->setEnabled(s.mainLabelEnabled);
    Values[MainMaster]->setEnabled(s.mainLabelEnabled);
    // Started only when not already running, since start would restart the interval.
    if (s.timerRuns && !TimerMast->isActive())
        TimerMast->start();
    else if (!s.timerRuns)
        TimerMast->stop();
}

void TPhisMast::FormActivate()
{
    ShowFollowBoxes();
    ShowFaders();
    ApplyControlStates();
    Grid->update();
}

bool TPhisMast::RefreshPhysicalMasters()
{
    if (!PhisMast)
        return false;
    PhisMast->ShowFollowBoxes();
    PhisMast->ShowFaders();
    // Each fader's position is pushed back through the model, as a user move would.
    for (int m = 0; m < Masters; ++m)
        PhisMast->ScrollBar1Change(m);
    return true;
}

bool TPhisMast::TableShown() const
{
    // Relative to the window, so the answer holds while the window itself is hidden.
    return Grid->isVisibleTo(this);
}

void TPhisMast::ShowTable(bool shown)
{
    GridScroll->setVisible(shown);
    ui->ClearAll->setVisible(shown);
    ui->ViewTable->setText(shown ? QStringLiteral("Hide Table <<") : QStringLiteral("View Table >>"));
    if (!shown) {
        // setFixedSize sets minimum and maximum alike, undoing the table's range.
        setFixedSize(width(), ClosedHeight);
        return;
    }
    // The window grows by the grid's rows as far as the screen's available area allows
    // (its frame and a margin included) and is kept inside that room; the rows beyond
    // scroll. It may be made lower, down to four rows, when the screen has less room than
    // thought: a window manager's frame not yet known is fitted again once it is.
    const int full = TableTop + TableHeight + 8;
    setMinimumSize(width(), TableTop + 4 * CellHeight + 8);
    setMaximumSize(width(), full);
    const QMargins frame = platform::FrameMargins(this);
    // Height is the smaller of full and the room's height less the frame's top and bottom.
    resize(width(), std::min(full, Room().height() - frame.top() - frame.bottom()));
    // Lets moveEvent refit up to three times for this opening.
    roomRefits_ = 0;
    FitFrameIntoRoom();
}

QRect TPhisMast::Room() const
{
    // The screen's available area shrunk by 8 pixels on every side.
    return platform::AvailableArea(this).adjusted(ScreenMargin, ScreenMargin, -ScreenMargin, -ScreenMargin);
}

void TPhisMast::FitFrameIntoRoom()
{
    // Fits only a shown window; the maximum size is passed only while the table is open.
    if (isVisible())
        platform::KeepInside(this, Room(), platform::FramePosition(this), TableShown() ? maximumSize() : QSize());
}

// A window manager may shift a window that grows, or place it once more after it was
// moved: the window goes back inside the room, a few times for each showing and each
// opening of the table, so that it never fights a window manager or a person's drag.
void TPhisMast::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    // After three refits in one showing or opening, moves are left alone.
    if (!isVisible() || roomRefits_ >= 3)
        return;
    const QMargins m = platform::FrameMargins(this);
    const QRect frame(platform::FramePosition(this), size().grownBy(m));
    if (Room().contains(frame))
        return;
    ++roomRefits_;
    // Queued, so the refit runs after this move event has finished.
    QTimer::singleShot(0, this, [this] { FitFrameIntoRoom(); });
}

void TPhisMast::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The grid gets the window's height below TableTop less 8, at most its full height; when
    // shorter, a scroll bar's width is added so no cells are covered.
    const int gridHeight = std::min(height() - TableTop - 8, TableHeight);
    const int bar = gridHeight < TableHeight ? GridScroll->verticalScrollBar()->sizeHint().width() : 0;
    GridScroll->resize(Grid->width() + bar, std::max(gridHeight, 0));
}

void TPhisMast::SelectMaster(int master)
{
    // Any index 0..MainMaster is accepted; the chosen name turns white and the rest button face.
    if (master < 0 || master > MainMaster)
        return;
    SelectedMaster = master;
    for (int m = 0; m < Masters; ++m) {
        QPalette pal = Names[m]->palette();
        pal.setColor(QPalette::Window, toQColor(m == master ? clWhite : clBtnFace));
        Names[m]->setPalette(pal);
    }
    if (TableShown())
        Grid->update();
}

// ---- handlers ---------------------------------------------------------------------------

void TPhisMast::ScrollBar1Change(int master)
{
    if (master < 0 || master >= Masters)
        return;
    MasterFaderChange(master, Faders[master]->Position());
    // A main master change redraws every value, since the others show EffectiveMasterLevel; any
    // other master redraws only its own.
    if (master == MainMaster) {
        for (int m = 0; m < Masters; ++m)
            ShowValue(m);
    } else {
        ShowValue(master);
    }
}

void TPhisMast::CheckBox1Click(int master)
{
    if (master < 0 || master >= MasterCount)
        return;
    PhysicalMasterRecord &r = PhysicalMasters[static_cast<std::size_t>(master)];
    // Sets or clears MasterFollowsMain, leaving the other flag bits as they were.
    r.flags = static_cast<std::uint8_t>(Follows[master]->isChecked() ? (r.flags | MasterFollowsMain)
                                                                      : (r.flags & ~MasterFollowsMain));
}

void TPhisMast::Label1Click(int master)
{
    SelectMaster(master);
}

void TPhisMast::Bump1MouseDown(int master)
{
    // A press on a disabled bump is ignored and not recorded, so its release is ignored too.
    if (master < 0 || master >= Masters || !Bumps[master]->isEnabled())
        return;
    Bumps[master]->SetDown(true);
    bumped_[master] = true;
    BumpMasterDown(master);
    // The fader goes to full while held and is pushed through the model like a user move.
    Faders[master]->SetPosition(255);
    ScrollBar1Change(master);
}

void TPhisMast::Bump1MouseUp(int master)
{
    if (master < 0 || master >= Masters || !bumped_[master])
        return;
    bumped_[master] = false;
    Bumps[master]->SetDown(false);
    BumpMasterUp(master);
    // On release the fader returns to the record's level read after BumpMasterUp.
    Faders[master]->SetPosition(PhysicalMasters[static_cast<std::size_t>(master)].level);
    ScrollBar1Change(master);
}

void TPhisMast::IgnoreClick()
{
    // Toggles between 0 and 1 and shows the state on the button.
    IgnoreBlackOut = IgnoreBlackOut ? 0 : 1;
    Ignore->SetDown(IgnoreBlackOut != 0);
}

void TPhisMast::ViewTableClick()
{
    ShowTable(!TableShown());
}

void TPhisMast::ClearAllClick()
{
    // Any answer but Yes leaves the assignment untouched.
    if (platform::MessageBox("Brantoval-1024", "Clear all masters assignment ?", platform::Buttons::YesNo) !=
        platform::Answer::Yes)
        return;
    ClearAllMasters();
    Grid->update();
    // The activate seam runs FormActivate, so faders, boxes and states are redrawn after the
    // clear.
    CallSeam(WindowSeams().phisMastActivate);
}

void TPhisMast::ShowPopup(int master, const QPoint &global)
{
    PopupFor(master);
    Popup->popup(global);
}

void TPhisMast::PopupFor(int master)
{
    SelectMaster(master);
    // Kind actions apply only to masters below MasterCount; the main master's menu shows nothing.
    const bool kinds = SelectedMaster < MasterCount;
    Popup->actions()[0]->setVisible(kinds && !IsDimmerMaster(SelectedMaster));
    Popup->actions()[1]->setVisible(kinds && IsDimmerMaster(SelectedMaster));
    // Searching for free channels is offered only while the table is open.
    Popup->actions()[2]->setVisible(kinds && TableShown());
}

void TPhisMast::AsDimmerClick()
{
    SetMasterKind(SelectedMaster, true);
    Faders[SelectedMaster]->SetColor(clFuchsia);
    Grid->update();
}

void TPhisMast::AsPhysicalMasterClick()
{
    SetMasterKind(SelectedMaster, false);
    Faders[SelectedMaster]->SetColor(clYellow);
    Grid->update();
}

void TPhisMast::SearchFreeDimmerClick()
{
    SearchFreeDimmerChannels(SelectedMaster);
    Grid->update();
}

void TPhisMast::TimerMastTimer()
{
    if (!MasterInputStep()) {
        TimerMast->stop();
        return;
    }
    ShowFaders();
    ApplyControlStates();
}

void TPhisMast::GridMouseDown(int x, int y, Qt::MouseButton button)
{
    // Only a left click while a master below MasterCount is selected toggles a cell.
    if (button != Qt::LeftButton || SelectedMaster >= MasterCount || x < 0 || y < 0)
        return;
    // x = 50, y = 30 gives column 2 and row 2, so channel 2 + 2 * MasterGridSide.
    const int column = x / CellWidth, row = y / CellHeight;
    if (column >= MasterGridSide || row >= MasterGridSide)
        return;
    const int c = column + MasterGridSide * row;
    // Nothing is repainted when ToggleMasterChannel reports no change.
    if (!ToggleMasterChannel(SelectedMaster, c))
        return;
    Grid->update();
    int f = -1, j = -1;
    // Only a cell that maps to a fixture channel asks the other window to repaint it.
    if (MasterGridChannel(c, f, j))
        CallSeam(WindowSeams().repaintFixtureChannel, f, j);
}

void TPhisMast::GridMouseMove(int x, int y)
{
    // Negative coordinates are rejected with the range checks below, before the cell is used.
    const int column = x / CellWidth, row = y / CellHeight;
    if (x < 0 || y < 0 || column >= MasterGridSide || row >= MasterGridSide)
        return;
    const int c = column + MasterGridSide * row;
    ui->CellChannel->setText(QString::fromStdString(MasterCellChannelText(c)));
    ui->CellFixture->setText(platform::FromBytes(MasterCellFixtureText(c)));
}

std::intptr_t TPhisMast::AppMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // A notice that arrives while one is handled is dropped.
    if (msg != MasterInputMessage || handlingMessage_)
        return 0;
    handlingMessage_ = true;
    // Faders are redrawn only when HandleMasterInput reports a change; the message always answers
    // 0.
    if (HandleMasterInput(wParam, lParam))
        ShowFaders();
    handlingMessage_ = false;
    return 0;
}

// ---- window events ----------------------------------------------------------------------

void TPhisMast::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A new showing allows three fresh refits before refreshing every widget.
    roomRefits_ = 0;
    FormActivate();
}

void TPhisMast::closeEvent(QCloseEvent *e)
{
    bool canClose = true;
    // The close is always accepted; the timer stops and the table closes, so the next showing
    // opens closed, and the main form's tool button is released.
    RegForm1->CloseQuery(this, canClose);
    TimerMast->stop();
    ShowTable(false);
    if (MainForm)
        MainForm->SetToolState("PhisicalMaster", "PhisMastButton", false);
    e->accept();
}

void TPhisMast::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    // The states change widgets, which must not happen while painting: queue them.
    if (statesQueued_)
        return;
    statesQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        statesQueued_ = false;
        ApplyControlStates();
    });
}

bool TPhisMast::eventFilter(QObject *watched, QEvent *e)
{
    for (int m = 0; m < Masters; ++m) {
        // Finds the name label the event belongs to; events on other widgets pass through
        // untouched.
        if (watched != Names[m])
            continue;
        // Focus or a left press on a name selects that master.
        if (e->type() == QEvent::FocusIn ||
            (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton))
            Label1Click(m);
        break;
    }
    return QWidget::eventFilter(watched, e);
}
