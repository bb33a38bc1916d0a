/*
 * The play list window: a ten-column grid over the shared PlayListEntries, edited through cell
 * editors that float over the grid's viewport, and a PlayListRunner that plays the list through
 * the host callbacks built in MakeHost. An edit writes into an entry, MarkModified raises
 * PlayListModified, and FillRow or Redraw repaints rows from the entries. editLine_ and editCol_
 * name the cell under edit, and CloseEditor commits or drops it; most actions first close it with
 * commit, so typed text applies to its line before lines move. Editing is refused while
 * PlayListRunning is set, and Timer1 steps the runner whenever the runner turns it on.
 */
#include "TProgramForm.h"
#include "FileWrites.h"
#include "ui_ProgramForm.h"

#include "MainForm.h"

#include "HardwareSettings.h"
#include "InterfaceBinding.h"
#include "MediaNames.h"
#include "OwnedHooks.h"
#include "PlayControl.h"
#include "PlayList.h"
#include "PlayListFile.h"
#include "PlayState.h"
#include "SequenceEditing.h"
#include "ShowModel.h"
#include "TLabelF.h"
#include "TMultiSeq.h"
#include "TTVScreenf.h"
#include "TTimeMaskEdit.h"
#include "TTimePlus.h"
#include "WindowSeams.h"

#include "controls/CellEditors.h"
#include "controls/RegForm.h"
#include "controls/SpeedButton.h"
#include "controls/SpinEdits.h"

#include "platform/Files.h"
#include "platform/MediaPlayer.h"
#include "platform/MsgBox.h"
#include "platform/OwnKeys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

// Global pointer to the window; the destructor clears it only when it still points at the instance
// being destroyed.
TProgramForm *ProgramForm = nullptr;

namespace {

const char *const Caption = "Brantoval-1024";
const char *const SequenceMime = "application/x-brtv-sequence";
const char *const CueMime = "application/x-brtv-cue";
const char *const NoneItem = "------------";

// Column numbers in grid order; they match the header labels and the width table in the
// constructor, and the switches below use them as cell columns.
enum Column { ColNumber, ColStart, ColCue, ColName, ColFade, ColAction, ColMedia, ColMediaStart, ColMediaStop, ColComments };

// Returns null for any line outside the entries, such as -1 or the entry count, so callers check
// the pointer instead of the range.
PlayListEntry *Entry(int line)
{
    if (line < 0 || line >= static_cast<int>(PlayListEntries.size()))
        return nullptr;
    return &PlayListEntries[static_cast<std::size_t>(line)];
}

// std::string fields that hold formatted times go through fromStdString, while names, paths and
// comments go through platform::FromBytes.
QString Text(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

TProgramForm::TProgramForm(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui(new Ui::TProgramForm)
{
    ui->setupUi(this);
    QTableWidget *grid = ui->ProgrammList;
    grid->setHorizontalHeaderLabels({QStringLiteral("NN"), QStringLiteral("Start Time"), QStringLiteral("MS"),
                                     QStringLiteral("Seq/Cue"), QStringLiteral("Fade"), QStringLiteral("Action"),
                                     QStringLiteral("MCI"), QStringLiteral("Start"), QStringLiteral("Stop"),
                                     QStringLiteral("Comments")});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    const int widths[] = {30, 80, 28, 110, 50, 75, 140, 70, 70, 120};
    for (int c = 0; c < 10; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->horizontalHeader()->setStretchLastSection(true);
    // The viewport filter sees mouse and drag events and the grid filter sees key presses; both go
    // to eventFilter below.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    platform::DeclareOwnKeys(grid, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete, Qt::Key_Space});
    grid->viewport()->setAcceptDrops(true);
    grid->setContextMenuPolicy(Qt::NoContextMenu);

    // Each combo is a hidden child of the viewport, placed over a cell on demand; a chosen item
    // goes to ComboChosen together with the combo that raised it.
    auto combo = [this, grid](const char *name) {
        auto *c = new QComboBox(grid->viewport());
        c->setObjectName(QString::fromLatin1(name));
        c->setMaxVisibleItems(24);
        c->hide();
        connect(c, &QComboBox::activated, this, [this, c](int item) { ComboChosen(c, item); });
        return c;
    };
    SequenceP = combo("SequenceP");
    Cues = combo("Cues");
    AfterEnding = combo("AfterEnding");
    // The items are added in PlayListActionNames order, so an item's index is the action value
    // that ComboChosen stores.
    for (const char *name : PlayListActionNames)
        AfterEnding->addItem(QString::fromLatin1(name));

    // The mask edits commit on Enter or on leaving and discard on Escape, all through CloseEditor.
    auto timeEditor = [this, grid](const char *name, const char *mask) {
        auto *e = new TTimeMaskEdit(grid->viewport(), QString::fromLatin1(mask));
        e->setObjectName(QString::fromLatin1(name));
        e->hide();
        e->OnEnter = [this] { CloseEditor(true); };
        e->OnExit = [this] { CloseEditor(true); };
        e->OnEscape = [this] { CloseEditor(false); };
        return e;
    };
    TimeEdit = timeEditor("TimeEdit", "!90:00:00:0>;1;_");
    FadeEdit = timeEditor("FadeEdit", "!90:00>;1;");
    MediaTimeEdit = timeEditor("MediaTimeEdit", "!900:00:0>;1;");
    TextEdit = new QLineEdit(grid->viewport());
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    TextEdit->setMaxLength(PlayListTextLimit);
    TextEdit->hide();
    TextEdit->installEventFilter(this);
    platform::DeclareOwnKeys(TextEdit, {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter});
    MediaButton = new QToolButton(grid->viewport());
    MediaButton->setObjectName(QStringLiteral("MediaButton"));
    MediaButton->setText(QStringLiteral("..."));
    MediaButton->setToolTip(QStringLiteral("Open Media Files"));
    MediaButton->hide();
    connect(MediaButton, &QToolButton::clicked, this, [this] { MediaButtonClick(); });
    // Each editor is watched with a commit on close, so an editor that is left some other way
    // still saves its value.
    for (QWidget *editor : std::initializer_list<QWidget *>{TimeEdit, FadeEdit, MediaTimeEdit, SequenceP, Cues, AfterEnding})
        WatchCellEditor(editor, [this] { CloseEditor(true); });
    // MediaButton is passed along with TextEdit because the two share the media cell and act as
    // one editor.
    WatchCellEditor(TextEdit, [this] { CloseEditor(true); }, {MediaButton});

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // At a 100 ms interval each tick is one Runner.Step; the runner alone starts and stops the
    // timer through the host's timer callback.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    connect(ui->New, &QToolButton::clicked, this, [this] { NewClick(); });
    connect(ui->Open, &QToolButton::clicked, this, [this] { OpenClick(); });
    connect(ui->Save, &QToolButton::clicked, this, [this] { SaveClick(); });
    connect(ui->Play, &QToolButton::clicked, this, [this] { PlayClick(); });
    connect(ui->StopB, &QToolButton::clicked, this, [this] { StopClick(); });
    connect(ui->GOs, &QToolButton::clicked, this, [this] { GOsClick(); });
    connect(ui->FForward, &QToolButton::clicked, this, [this] { FForwardClick(); });
    connect(ui->FBackward, &QToolButton::clicked, this, [this] { FBackwardClick(); });
    // This runs after the viewport filter has set pressOnCurrent_ for the press, so a click on the
    // already current cell opens its editor, while the name and action columns open on any click
    // and the cue column toggles.
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (PlayListRunning.load())
            return;
        if (col == ColCue)
            ToggleCueFlag(row);
        else if (col == ColName || col == ColAction || (pressOnCurrent_ && col != ColNumber))
            EditCell(row, col);
    });
    // GO stays hidden until the runner reports that it waits, when waitingChanged shows it in
    // place of the wind buttons.
    ui->GOs->hide();

    // F12 (Play/Stop) and "GO (Play List)" work while this window has the focus too.
    if (MainForm)
        addActions(MainForm->PlayAndGoActions());

    // The runner is made after the UI exists because the host callbacks capture this window and
    // touch its widgets.
    Runner = PlayListRunner(MakeHost());
    RegForm1 = new TRegForm(this);
    RegForm1->Loaded();
    InstallHooks();
    Redraw();
}

// Hooks go first so no other window calls into this one while it is torn down, and the timer stops
// so no step runs meanwhile.
TProgramForm::~TProgramForm()
{
    ReleaseOwnedHooks(this);
    Timer1->stop();
    // A modified list loaded from a file is offered for saving even on destruction.
    AskSave();
    delete TVScreenf;
    // A video screen handed over on close is deleted here if it is still held.
    delete oldScreen_.data();
    player_.reset();
    if (ProgramForm == this)
        ProgramForm = nullptr;
    delete ui;
}

// Other windows reach the play list only through these seams: its visibility, play, stop, GO and a
// full rebuild.
void TProgramForm::InstallHooks()
{
    WindowSeamTable &s = WindowSeams();
    InstallHook(this, s.playListVisible, [this] { return isVisible(); });
    InstallHook(this, s.playListPlay, [this] { PlayClick(); });
    InstallHook(this, s.playListStop, [this] { StopClick(); });
    InstallHook(this, s.playListGo, [this] { GOsClick(); });
    InstallHook(this, s.programFormFullBuild, [this] { FullBuild(); });
}

// ---- the runner's calls into the program --------------------------------------------------

PlayListHost TProgramForm::MakeHost()
{
    // Every callback that reaches the main window checks MainForm first, so the runner works
    // without one.
    PlayListHost h;
    auto mainAction = [](const char *name) -> QAction * {
        return MainForm ? MainForm->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
    };
    h.mainStop = [] {
        if (MainForm)
            MainForm->StopClick();
    };
    h.mainPlay = [] {
        if (MainForm)
            MainForm->PlayClick();
    };
    h.sequenceChange = [](int index) {
        if (MainForm)
            MainForm->SelectSequence(index);
    };
    // The cue list state is read from the main window's checked action with that object name; no
    // action counts as unchecked.
    h.cueListChecked = [mainAction] {
        QAction *a = mainAction("CueListM");
        return a && a->isChecked();
    };
    h.cueListClick = [] {
        if (MainForm)
            MainForm->CueListMClick();
    };
    h.multiSeqChecked = [] { return AskSeam(WindowSeams().multiSeqMenuChecked); };
    h.multiSeqClick = [] {
        if (MainForm)
            MainForm->MultiSeqPlayerClick();
    };
    h.multiPlay = [] { CallSeam(WindowSeams().multiSeqPlay); };
    h.selectCue = [](int cue) { CallSeam(WindowSeams().selectCue, cue); };
    h.blackOut = [](bool down) {
        if (!MainForm)
            return;
        // The transport is created before the black-out button is pressed, since the press goes
        // through it.
        MainForm->TransportCreate();
        MainForm->PressBlackOut(down);
    };
    // The fade is set and the favourite button marked down before the click, so the click plays
    // with that fade.
    h.favourite = [](std::int32_t fade) {
        if (!MainForm)
            return;
        MainForm->SetFavouriteCrossFade(fade);
        MainForm->SetFavouriteDown(true);
        MainForm->FavouriteClick();
    };
    h.sequenceCrossFade = [](std::int32_t fade) {
        if (MainForm)
            MainForm->SetSequenceCrossFade(fade);
    };
    // Play buttons are enabled or disabled both on the main transport and on the multi-sequence
    // player when it exists.
    h.playButtonsEnabled = [](bool enabled) {
        if (MainForm) {
            MainForm->EnableTransport(enabled);
        }
        if (MultiSeq) {
            MultiSeq->Play->setEnabled(enabled);
            MultiSeq->Stop->setEnabled(enabled);
        }
    };
    h.terminate = [] {
        if (PostMainWindowClose)
            PostMainWindowClose();
    };
    h.showLine = [this](int line) { ShowLine(line); };
    h.runningChanged = [this](bool running) { ui->Play->setVisible(!running); };
    // While the runner waits, GO replaces the fast forward and fast backward buttons.
    h.waitingChanged = [this](bool waiting) {
        ui->GOs->setVisible(waiting);
        ui->FForward->setVisible(!waiting);
        ui->FBackward->setVisible(!waiting);
    };
    h.timer = [this](bool on) {
        if (on)
            Timer1->start();
        else
            Timer1->stop();
    };
    h.clockText = [this](const std::string &s) { ui->StaticText1->setText(Text(s)); };
    h.mediaText = [this](const std::string &s) { ui->StaticText2->setText(platform::FromBytes(s)); };
    h.repaint = [this] { Redraw(); };
    // The runner gets its player from RunnerPlayer, which picks the video screen's player or this
    // window's own.
    h.mediaPlayer = [this](bool cd) { return RunnerPlayer(cd); };
    h.mediaStarted = [](bool hasVideo) {
        if (TVScreenf && TVScreenf->HasPlayer())
            TVScreenf->ShowPlayer(hasVideo);
    };
    h.mediaStopped = [this](platform::MediaPlayer &player) { RunnerMediaStopped(player); };
    return h;
}

// Media other than CD plays on the video screen's player when a screen exists; otherwise this
// window's own player is made on first use and then reused.
platform::MediaPlayer *TProgramForm::RunnerPlayer(bool cd)
{
    if (!cd && TVScreenf)
        return &TVScreenf->Player();
    if (!player_)
        player_ = platform::CreateMediaPlayer(false);
    return player_.get();
}

// The video screen's player keeps its media when it does not stop in time.
void TProgramForm::RunnerMediaStopped(platform::MediaPlayer &player)
{
    // The screen's wait handles events: the list window may close meanwhile and let it go.
    if (TTVScreenf *tv = TVScreenf; tv && tv->HasPlayer() && &tv->Player() == &player) {
        // The screen stops and hides its own player rather than having the list close it directly.
        tv->StopClick();
        tv->ShowPlayer(false);
        return;
    }
    player.Stop();
    player.Close();
}

// ---- the grid ---------------------------------------------------------------------------

int TProgramForm::CurrentLine() const
{
    // Yields -1 for an empty list, even though the grid then still shows one blank row; otherwise
    // the current row is clamped, so row -1 with 5 lines yields 0 and row 9 yields 4.
    const int row = ui->ProgrammList->currentRow();
    if (PlayListCount <= 0)
        return -1;
    return std::clamp(row, 0, PlayListCount - 1);
}

void TProgramForm::ShowLine(int line)
{
    if (line < 0 || line >= ui->ProgrammList->rowCount())
        return;
    // Keeps the current column when moving to another line, or column 0 when none is current.
    ui->ProgrammList->setCurrentCell(line, std::max(0, ui->ProgrammList->currentColumn()));
    ui->ProgrammList->scrollToItem(ui->ProgrammList->item(line, 0));
}

void TProgramForm::FillRow(int line)
{
    QTableWidget *grid = ui->ProgrammList;
    // A line past the entries, such as the blank row of an empty list, leaves cells empty, and
    // cells.value gives an empty text for each column.
    const PlayListEntry *e = Entry(line);
    QStringList cells;
    if (e) {
        QString name;
        // The name is shown only when the index is valid for its kind: a cue index below the cue
        // table size, or a sequence index below the main window's sequence box count.
        if (e->index >= 0) {
            if (e->cueFlag && e->index < static_cast<int>(::Cues.size()))
                name = platform::FromBytes(::Cues[static_cast<std::size_t>(e->index)].name);
            else if (!e->cueFlag && MainForm && e->index < MainForm->SequenceBoxCount())
                name = MainForm->SequenceBoxName(e->index);
        }
        QString media = platform::FromBytes(e->mediaFile);
        // A path wider than the media column less 6 pixels is shown by its base name; the tooltip
        // keeps the full path.
        const int room = grid->columnWidth(ColMedia) - 6;
        if (grid->fontMetrics().horizontalAdvance(media) > room)
            media = platform::FromBytes(MediaBaseName(e->mediaFile));
        // Media start and stop are shown only for lines that have a media file.
        const bool hasMedia = !e->mediaFile.empty();
        cells = {QString::number(line + 1),
                 Text(FormatPlayListTime(e->startTime)),
                 e->cueFlag ? QStringLiteral("\u25CF") : QString(),
                 name,
                 Text(FormatFadeTime(e->fade)),
                 Text(PlayListActionName(*e)),
                 media,
                 hasMedia ? Text(FormatMediaTime(e->mediaStart)) : QString(),
                 hasMedia ? Text(FormatMediaTime(e->mediaStop)) : QString(),
                 platform::FromBytes(e->comments)};
    }
    for (int c = 0; c < 10; ++c) {
        QTableWidgetItem *item = grid->item(line, c);
        // Items are made on first use and are not editable, so edits go only through the floating
        // editors.
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == ColCue || c == ColNumber)
                item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(line, c, item);
        }
        item->setText(cells.value(c));
        if (c == ColMedia && e)
            item->setToolTip(platform::FromBytes(e->mediaFile));
    }
}

void TProgramForm::Redraw()
{
    QTableWidget *grid = ui->ProgrammList;
    // At least one row is kept so an empty list still has a number cell to click or press Enter
    // on, which inserts the first line.
    grid->setRowCount(std::max(1, PlayListCount));
    for (int r = 0; r < grid->rowCount(); ++r)
        FillRow(r);
}

void TProgramForm::MarkModified()
{
    PlayListModified = 1;
}

// Item 0 of each name combo is the none entry, so combo item equals index plus one; an index of -1
// shows item 0.
void TProgramForm::FillChoices(bool force)
{
    // A renamed sequence or cue is taken over too, not only a changed count.
    QStringList sequences;
    if (MainForm)
        for (int i = 0; i < MainForm->SequenceBoxCount(); ++i)
            sequences.append(MainForm->SequenceBoxName(i));
    QStringList cues;
    for (int i = 0; i < CueCount && i < static_cast<int>(::Cues.size()); ++i)
        cues.append(platform::FromBytes(::Cues[static_cast<std::size_t>(i)].name));
    // Any difference in count or in a single name rebuilds the combo; with 3 sequences a current
    // combo holds exactly 4 items.
    auto differs = [](const QComboBox *combo, const QStringList &names) {
        if (combo->count() != 1 + names.size())
            return true;
        for (int i = 0; i < names.size(); ++i)
            if (combo->itemText(i + 1) != names[i])
                return true;
        return false;
    };
    if (force || SequenceP->count() != 1 + SequenceCount || differs(SequenceP, sequences)) {
        SequenceP->clear();
        SequenceP->addItem(QString::fromLatin1(NoneItem));
        SequenceP->addItems(sequences);
    }
    if (force || Cues->count() != 1 + CueCount || differs(Cues, cues)) {
        Cues->clear();
        Cues->addItem(QString::fromLatin1(NoneItem));
        Cues->addItems(cues);
    }
}

void TProgramForm::FormActivate()
{
    FillChoices(false);
    // Entries that point at sequences or cues that are gone are cleared, and the list counts as
    // modified when any were.
    if (ClearMissingPlayListIndices())
        MarkModified();
    Redraw();
}

// Leaving the window with unsaved changes sets ShowModified.
void TProgramForm::FormDeactivate()
{
    if (PlayListModified)
        ShowModified = 1;
}

void TProgramForm::FullBuild()
{
    // The choices and lines are made anew: an editor left open would stand over them.
    CloseEditor(false);
    // The forced fill rebuilds both name combos even when counts and names match.
    FillChoices(true);
    FormActivate();
}

// ---- editing ----------------------------------------------------------------------------

void TProgramForm::InsertLine()
{
    if (PlayListRunning.load())
        return;
    // The open edit is committed before its line number can shift.
    CloseEditor(true);
    // The new line's number comes back from InsertPlayListLine and becomes the current line.
    const int line = InsertPlayListLine(CurrentLine());
    Redraw();
    ShowLine(line);
}

void TProgramForm::DeleteLine()
{
    if (PlayListRunning.load())
        return;
    CloseEditor(true);
    const int line = CurrentLine();
    if (line < 0)
        return;
    // The question is asked only when the confirm options ask for it; any answer but Yes keeps the
    // line.
    if ((ConfirmOptions & ConfirmPlayListLineDelete) &&
        platform::MessageBox(Caption, "Delete Line, are you sure?", platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    DeletePlayListLine(line);
    Redraw();
    ShowLine(std::min(line, PlayListCount - 1));
}

void TProgramForm::ToggleCueFlag(int line)
{
    PlayListEntry *e = Entry(line);
    if (!e || PlayListRunning.load())
        return;
    e->cueFlag = e->cueFlag ? 0 : 1;
    MarkModified();
    FillRow(line);
}

void TProgramForm::PlaceEditor(QWidget *editor, int line, int col)
{
    QTableWidget *grid = ui->ProgrammList;
    QRect r = grid->visualItemRect(grid->item(line, col));
    // In the media cell a square button as wide as the row is tall takes the right end, and the
    // text editor gets the rest of the cell.
    if (col == ColMedia) {
        const int bw = r.height();
        MediaButton->setGeometry(r.right() - bw + 1, r.top(), bw, r.height());
        MediaButton->show();
        MediaButton->raise();
        r.setWidth(r.width() - bw);
    }
    editor->setGeometry(r.adjusted(0, 0, 0, 0));
    editor->show();
    editor->raise();
    editor->setFocus();
}

void TProgramForm::ShowCombo(QComboBox *combo, int line, int col)
{
    const PlayListEntry *e = Entry(line);
    if (!e)
        return;
    editLine_ = line;
    editCol_ = col;
    // An action beyond the known actions selects item 0; for names, an index with no matching item
    // also selects item 0.
    if (combo == AfterEnding)
        combo->setCurrentIndex(e->action < PlayListActionCount ? e->action : 0);
    else
        combo->setCurrentIndex(e->index + 1 < combo->count() ? e->index + 1 : 0);
    QTableWidget *grid = ui->ProgrammList;
    const QRect r = grid->visualItemRect(grid->item(line, col));
    // The combo is at least 120 pixels wide and 2 pixels taller than the cell so its items stay
    // readable in narrow columns.
    combo->setGeometry(r.left(), r.top(), std::max(r.width(), 120), r.height() + 2);
    combo->show();
    combo->raise();
    combo->setFocus();
    // The item list is not dropped open in scripted mode.
    if (!platform::ScriptedMode())
        combo->showPopup();
}

void TProgramForm::ComboChosen(QComboBox *combo, int item)
{
    // The combo is hidden and the edit state cleared before anything else, so a later close finds
    // nothing open.
    combo->hide();
    PlayListEntry *e = Entry(editLine_);
    const int line = editLine_;
    editLine_ = editCol_ = -1;
    if (!e || item < 0)
        return;
    if (combo == AfterEnding) {
        if (item == ActGoto) {
            // The dialog starts from the line's current target when the action already is Goto,
            // else from 0.
            GotoTarget = e->action == ActGoto ? e->gotoRow : 0;
            TLabelF dialog(this);
            dialog.setObjectName(QStringLiteral("LabelF"));
            // A cancelled dialog leaves the action unchanged; the entry is fetched again
            // afterwards because the list may have changed while the dialog ran.
            if (platform::RunModalDialog(dialog) == 0)
                return;
            e = Entry(line);
            if (!e)
                return;
            e->gotoRow = static_cast<std::int16_t>(GotoTarget);
        }
        e->action = static_cast<std::uint8_t>(item);
    } else {
        // Item 0, the none entry, stores index -1; the combo that was shown decides whether the
        // line now names a cue or a sequence.
        e->index = static_cast<std::int16_t>(item - 1);
        e->cueFlag = combo == Cues ? 1 : 0;
    }
    MarkModified();
    FillRow(line);
}

void TProgramForm::EditCell(int line, int col)
{
    PlayListEntry *e = Entry(line);
    if (PlayListRunning.load())
        return;
    // The number column never edits; it inserts a line, even on an empty list.
    if (col == ColNumber) {
        InsertLine();
        return;
    }
    if (!e)
        return;
    CloseEditor(true);
    // editStart_ keeps the text shown at opening, so CloseEditor can tell an untouched editor from
    // an edit.
    auto openTime = [&](TTimeMaskEdit *editor, const std::string &text) {
        editStart_ = Text(text);
        editor->SetTimeText(editStart_);
        editLine_ = line;
        editCol_ = col;
        PlaceEditor(editor, line, col);
    };
    switch (col) {
    case ColStart:
        openTime(TimeEdit, FormatPlayListTime(e->startTime));
        break;
    case ColCue:
        ToggleCueFlag(line);
        break;
    case ColName:
        FillChoices(false);
        // The combo follows the line's cue flag: cues for a cue line, sequences otherwise.
        ShowCombo(e->cueFlag ? Cues : SequenceP, line, col);
        break;
    case ColFade:
        openTime(FadeEdit, FormatFadeTime(e->fade));
        break;
    case ColAction:
        ShowCombo(AfterEnding, line, col);
        break;
    case ColMediaStart:
    case ColMediaStop:
        // Media times open only when the line has a media file; a negative time, as set when the
        // file is cleared, is shown as 0.
        if (!e->mediaFile.empty())
            openTime(MediaTimeEdit, FormatMediaTime(std::max(0, col == ColMediaStart ? e->mediaStart : e->mediaStop)));
        break;
    case ColMedia:
    case ColComments:
        editStart_ = platform::FromBytes(col == ColMedia ? e->mediaFile : e->comments);
        TextEdit->setText(editStart_);
        editLine_ = line;
        editCol_ = col;
        PlaceEditor(TextEdit, line, col);
        break;
    default:
        break;
    }
}

void TProgramForm::CloseEditor(bool commit)
{
    if (editLine_ < 0 || editCol_ < 0)
        return;
    const int line = editLine_;
    const int col = editCol_;
    // The edit state is cleared before the editors are hidden, so a focus loss caused by the
    // hiding returns at the guard above instead of committing twice.
    editLine_ = editCol_ = -1;
    CloseCellEditors({TimeEdit, FadeEdit, MediaTimeEdit, TextEdit, MediaButton, SequenceP, Cues, AfterEnding});
    PlayListEntry *e = Entry(line);
    // A discarded edit or a line that no longer exists changes nothing.
    if (!commit || !e)
        return;
    switch (col) {
    case ColStart:
        // A start time that does not parse is ignored; one that puts the line out of order sorts
        // the list, and the view follows the line to its new place.
        if (const auto ms = ParsePlayListTime(platform::ToBytes(TimeEdit->valueText()))) {
            e->startTime = *ms;
            MarkModified();
            if (PlayListLineOutOfOrder(line)) {
                const int at = SortPlayList(line);
                Redraw();
                ShowLine(at);
                return;
            }
        }
        break;
    case ColFade:
        // An untouched entry keeps the value, so fades over 99 s survive a look.
        if (FadeEdit->text() != editStart_) {
            if (const auto ms = ParseFadeTime(platform::ToBytes(FadeEdit->valueText()))) {
                e->fade = *ms;
                MarkModified();
            }
        }
        break;
    case ColMediaStart:
    case ColMediaStop:
        // Only a changed text is parsed, so an untouched editor keeps the stored value.
        if (MediaTimeEdit->text() != editStart_) {
            if (const auto ms = ParseMediaTime(platform::ToBytes(MediaTimeEdit->valueText()))) {
                (col == ColMediaStart ? e->mediaStart : e->mediaStop) = *ms;
                MarkModified();
            }
        }
        break;
    case ColMedia: {
        if (TextEdit->text() == editStart_)
            break;
        const std::string path = platform::ToBytes(TextEdit->text());
        // Emptying the path also resets media start and stop to -1.
        if (path.empty()) {
            e->mediaFile.clear();
            e->mediaStart = e->mediaStop = -1;
        } else {
            e->mediaFile = path;
        }
        MarkModified();
        break;
    }
    case ColComments:
        if (TextEdit->text() != editStart_) {
            // Comments are cut to PlayListTextLimit bytes after conversion, since a character may
            // take more than one byte.
            e->comments = platform::ToBytes(TextEdit->text()).substr(0, PlayListTextLimit);
            MarkModified();
        }
        break;
    default:
        break;
    }
    FillRow(line);
}

void TProgramForm::TimeShift(bool minus, const QPoint &at)
{
    const int line = CurrentLine();
    if (PlayListRunning.load() || line < 0)
        return;
    CloseEditor(true);
    // TimeShiftValue is shared with the dialog, which sets the amount; zeroing it first makes a
    // dialog closed without a value do nothing.
    TimeShiftValue = 0;
    TTimePlus dialog(this);
    dialog.setObjectName(QStringLiteral("TimePlus"));
    dialog.move(at);
    if (platform::RunModalDialog(dialog) == 0 || TimeShiftValue == 0)
        return;
    const std::int32_t delta = minus ? -TimeShiftValue : TimeShiftValue;
    const int moved = ShiftPlayListTimes(line, delta);
    // A negative result from ShiftPlayListTimes means a shifted time would fall below zero, and
    // the user is told.
    if (moved < 0) {
        platform::MessageBox(Caption, "Negative result Time", platform::Buttons::Ok);
        return;
    }
    Redraw();
    ShowLine(moved);
}

void TProgramForm::MediaButtonClick()
{
    // The line is taken before CloseEditor clears editLine_, so a click on the button beside an
    // open media cell applies to that cell's line.
    const int line = editLine_ >= 0 ? editLine_ : CurrentLine();
    CloseEditor(true);
    if (!Entry(line) || PlayListRunning.load())
        return;
    const auto path = platform::OpenFileDialog("Open Media Files", MediaFileFilter());
    // A cancelled dialog or a name without an extension is refused.
    if (!path || std::filesystem::path(*path).extension().empty())
        return;
    if (path->size() > static_cast<std::size_t>(PlayListTextLimit)) {
        platform::MessageBox(Caption, "The media file name is longer than 255 characters", platform::Buttons::Ok);
        return;
    }
    // The entry is fetched again because the list may have changed while the file dialog ran.
    PlayListEntry *e = Entry(line);
    e->mediaFile = *path;
    MarkModified();
    // A temporary player opens the file only to read its length; the stop time becomes the
    // duration clamped to the 32-bit signed range, and start becomes 0.
    auto player = platform::CreateMediaPlayer(false);
    if (IsCdTrackName(*path)) {
        const auto track = CdTrackNumber(*path);
        // A CD track name must yield a track number and open as that track; on failure the path is
        // kept without new times.
        if (!track || !platform::OpenAndWait(*player, CdTrackUrl(*track))) {
            platform::MessageBox(Caption, "Bad CD Audio", platform::Buttons::Ok);
        } else {
            e->mediaStart = 0;
            e->mediaStop = static_cast<std::int32_t>(std::clamp<std::int64_t>(player->DurationMs(), 0, 0x7FFFFFFF));
        }
    } else if (!platform::OpenAndWait(*player, *path)) {
        platform::MessageBox(Caption, platform::MediaErrorText(*player), platform::Buttons::Ok);
    } else {
        e->mediaStart = 0;
        e->mediaStop = static_cast<std::int32_t>(std::clamp<std::int64_t>(player->DurationMs(), 0, 0x7FFFFFFF));
    }
    player->Close();
    FillRow(line);
}

bool TProgramForm::DropOn(int row, const QMimeData &data)
{
    if (PlayListRunning.load())
        return false;
    const bool cue = data.hasFormat(QString::fromLatin1(CueMime));
    if (!cue && !data.hasFormat(QString::fromLatin1(SequenceMime)))
        return false;
    bool ok = false;
    // The payload is a decimal index as text; it must fit a 16-bit signed field, so 0 to 32767 is
    // accepted.
    const int index = QString::fromLatin1(data.data(QString::fromLatin1(cue ? CueMime : SequenceMime)).trimmed()).toInt(&ok);
    if (!ok || index < 0 || index > 0x7FFF)
        return false;
    CloseEditor(true);
    int line = row;
    // A drop outside the existing lines appends a line after the last one and fills that line.
    if (row < 0 || row >= PlayListCount)
        line = InsertPlayListLine(PlayListCount - 1);
    PlayListEntry *e = Entry(line);
    e->index = static_cast<std::int16_t>(index);
    e->cueFlag = cue ? 1 : 0;
    MarkModified();
    Redraw();
    ShowLine(line);
    return true;
}

bool TProgramForm::KeyOnGrid(int key)
{
    const int col = ui->ProgrammList->currentColumn();
    const int line = CurrentLine();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the number column inserts a line and elsewhere opens the current cell's editor;
        // keys not handled return false and reach the grid.
        if (col <= ColNumber)
            InsertLine();
        else
            EditCell(line, col);
        return true;
    case Qt::Key_Delete:
        if (col == ColNumber) {
            DeleteLine();
            return true;
        }
        return false;
    case Qt::Key_Space:
        if (col == ColCue) {
            ToggleCueFlag(line);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TProgramForm::eventFilter(QObject *watched, QEvent *e)
{
    QTableWidget *grid = ui->ProgrammList;
    // Losing focus commits the text, except when the pointer is over the media button, so that
    // click still finds the edit open.
    if (watched == TextEdit && e->type() == QEvent::FocusOut && !MediaButton->underMouse()) {
        CloseEditor(true);
        return false;
    }
    if (watched == TextEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            CloseEditor(key != Qt::Key_Escape);
            return true;
        }
    }
    // While the list runs every key on the grid is swallowed.
    if (watched == grid && e->type() == QEvent::KeyPress) {
        if (PlayListRunning.load())
            return true;
        return KeyOnGrid(static_cast<QKeyEvent *>(e)->key());
    }
    if (watched != grid->viewport())
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Nothing can be edited or selected while the list runs.
        if (PlayListRunning.load())
            return true;
        auto *m = static_cast<QMouseEvent *>(e);
        const QModelIndex at = grid->indexAt(m->position().toPoint());
        // A double click on a number cell inserts a line there instead of editing.
        if (e->type() == QEvent::MouseButtonDblClick && m->button() == Qt::LeftButton && at.isValid() &&
            at.column() == ColNumber) {
            grid->setCurrentCell(at.row(), at.column());
            InsertLine();
            return true;
        }
        // Recorded before the grid handles the press, so the later click knows whether the cell
        // was already current.
        pressOnCurrent_ = at.isValid() && at == grid->currentIndex();
        // A right click on a start time offers shifting the times forward or back from that line.
        if (m->button() == Qt::RightButton && at.isValid() && at.column() == ColStart) {
            grid->setCurrentCell(at.row(), at.column());
            QMenu menu(this);
            QAction *plus = menu.addAction(QStringLiteral("+Time"));
            QAction *minus = menu.addAction(QStringLiteral("-Time"));
            const QPoint global = m->globalPosition().toPoint();
            QAction *chosen = menu.exec(global);
            if (chosen == plus || chosen == minus)
                TimeShift(chosen == minus, global);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        // Releases are swallowed while the list runs, so no click reaches the grid.
        return PlayListRunning.load();
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *d = static_cast<QDropEvent *>(e);
        const QMimeData *m = d->mimeData();
        // Only sequence or cue drags are accepted, and only while the list is stopped.
        const bool ok = !PlayListRunning.load() && m &&
                        (m->hasFormat(QString::fromLatin1(SequenceMime)) || m->hasFormat(QString::fromLatin1(CueMime)));
        if (ok)
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(e);
        // With an empty list the row is forced to -1, so the drop appends the first line.
        const int row = PlayListCount > 0 ? grid->rowAt(d->position().toPoint().y()) : -1;
        if (d->mimeData() && DropOn(row, *d->mimeData()))
            d->acceptProposedAction();
        else
            d->ignore();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, e);
    }
}

// ---- runner -----------------------------------------------------------------------------

void TProgramForm::PlayClick()
{
    CloseEditor(true);
    if (PlayListRunning.load())
        return;
    Runner.Start(std::max(0, CurrentLine()));
}

void TProgramForm::StopClick()
{
    // The runner stops first; this window's own player is then closed as well.
    Runner.Stop();
    if (player_)
        player_->Close();
}

void TProgramForm::GOsClick()
{
    Runner.Go();
}

void TProgramForm::FForwardClick()
{
    Runner.FastForward();
}

void TProgramForm::FBackwardClick()
{
    Runner.FastBackward();
}

void TProgramForm::Timer1Timer()
{
    Runner.Step();
}

// ---- file -------------------------------------------------------------------------------

bool TProgramForm::AskSave()
{
    // The question is asked only for a modified list that came from a file; No goes on without
    // saving and only Cancel stops the caller.
    if (!(PlayListModified && PlayListFromFile))
        return true;
    switch (platform::MessageBox(Caption, "Play List modified, save?", platform::Buttons::YesNoCancel)) {
    case platform::Answer::Yes:
        SaveClick();
        return true;
    case platform::Answer::Cancel:
        return false;
    default:
        return true;
    }
}

void TProgramForm::NewClick()
{
    if (PlayListRunning.load())
        return;
    // What was typed into a line counts in the question.
    CloseEditor(true);
    if (!AskSave())
        return;
    // The new list is empty with the default file name and no longer counts as modified.
    PlayListEntries.clear();
    PlayListCount = 0;
    SaveName = "PlayList.pgl";
    Redraw();
    ShowLine(0);
}

void TProgramForm::OpenClick()
{
    if (PlayListRunning.load())
        return;
    // What was typed into a line counts in the question.
    CloseEditor(true);
    if (!AskSave())
        return;
    const auto path = platform::OpenFileDialog("Open File", "*.pgl|*.pgl", platform::ProgramFolder());
    if (!path)
        return;
    // A file that fails to load leaves the name, the modified flag and the from-file flag as they
    // were.
    if (!LoadPlayListFile(*path))
        return;
    PlayListModified = 0;
    SaveName = *path;
    PlayListFromFile = 1;
    FormActivate();
    ShowLine(0);
}

void TProgramForm::SaveClick()
{
    if (PlayListRunning.load())
        return;
    CloseEditor(true);
    std::string name = SaveName;
    // A relative save name is offered inside the program folder.
    if (std::filesystem::path(name).is_relative())
        name = (std::filesystem::path(platform::ProgramFolder()) / name).string();
    const auto path = platform::SaveFileDialog("Save File", "*.pgl|*.pgl", name);
    if (!path)
        return;
    platform::NoteWriteError(0);
    // A failed save keeps the old name and the modified flag so the list can be saved again.
    if (!SavePlayListFile(*path)) {
        TellWriteFailure(*path);
        return;
    }
    SaveName = *path;
    PlayListModified = 0;
}

// ---- window -----------------------------------------------------------------------------

void TProgramForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A list still running when the window appears is stopped before the lines are refreshed.
    if (PlayListRunning.load())
        StopClick();
    FormActivate();
    // With media player option 1 a video screen is made once and kept until the window closes.
    if (MediaPlayerOption == 1 && !TVScreenf) {
        TVScreenf = new TTVScreenf;
        TVScreenf->show();
        // Both stay on top. The screen, shown first, is placed under the list (kept inside
        // the screen) and raised over it, so the operator sees it to drag it onto the
        // projector without it hiding the list's buttons.
        QTimer::singleShot(0, TVScreenf, [this, tv = TVScreenf] {
            // The move waits one event loop turn so the shown screen has its size; it clamps the
            // screen below the list and inside the area, so with the area bottom at 1040 and a 300
            // pixel screen, y is at most 740.
            const QRect area = screen()->availableGeometry();
            const QRect list = frameGeometry();
            const int x = std::clamp(list.left(), area.left(), std::max(area.left(), area.right() - tv->width()));
            const int y = std::clamp(list.bottom() + 1, area.top(), std::max(area.top(), area.bottom() - tv->height()));
            tv->move(x, y);
            tv->raise();
        });
    }
}

void TProgramForm::closeEvent(QCloseEvent *e)
{
    bool canClose = true;
    RegForm1->CloseQuery(this, canClose);
    CloseEditor(true);
    if (PlayListRunning.load())
        StopClick();
    // The screen is hidden and released only after pending waits end, and TVScreenf is cleared at
    // once so nothing new uses it.
    if (TVScreenf) {
        // A media wait under way (the list's or the screen's own) may still hold the
        // screen's player: it goes once no wait is left.
        oldScreen_ = TVScreenf;
        TVScreenf = nullptr;
        oldScreen_->hide();
        platform::DeleteAfterWaits(oldScreen_);
        platform::WaitProcessing([] { return false; }, 100);
    }
    // The main window's play list tool is shown as off once the window closes.
    if (MainForm)
        MainForm->SetToolState("PlayList1", "PlayL", false);
    FormDeactivate();
    e->accept();
}

void TProgramForm::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange)
        return;
    // Gaining focus refreshes the name lists and lines, and losing it raises ShowModified when the
    // list has unsaved changes.
    if (isActiveWindow())
        FormActivate();
    else
        FormDeactivate();
}
