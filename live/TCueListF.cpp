/*
 * Shows the show's cues in a two-column grid (number, name) and lets the user add, delete, update,
 * rename and reorder them through panel buttons, a context menu, the Delete and Insert keys and
 * drag and drop. The grid stores no data: the delegate paints every cell from Cues, and Refresh
 * sets the row count from CueCount. Choosing a cell goes through GridCueListSelectCell, which
 * applies the cue, refreshes the MultiSeq slots and shows the Update button. Hooks installed in
 * WindowSeams let other windows select a cue, start a cross-fade, report inserted, deleted or
 * moved sequences, or swap in another show's cues. The members EditingName, selecting_,
 * dragArmed_, DragRow and refreshQueued_ carry editing, selection, drag and refresh state between
 * the event handlers.
 */
#include "TCueListF.h"
#include "ui_CueListF.h"

#include "MainForm.h"

#include "CueList.h"
#include "OwnedHooks.h"
#include "PlayState.h"
#include "SequenceEditing.h"
#include "ShowModel.h"
#include "StartupState.h"
#include "TMultiSeq.h"
#include "WindowSeams.h"

#include "controls/CellEditors.h"
#include "controls/RegForm.h"
#include "controls/SpeedButton.h"
#include "controls/SpinEdits.h"

#include "platform/MsgBox.h"
#include "platform/OwnKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

// Global pointer to the window; the destructor clears it only when it still points to this
// instance.
TCueListF *CueListF = nullptr;

namespace {

constexpr int NumberColumnWidth = 19;
constexpr int NameColumnWidth = 100;
constexpr int RowHeight = 20;
// Manhattan distance in pixels the mouse must move with the left button held before a cue drag
// starts, e.g. a press at (10,10) and a move to (12,12) gives 4 and starts the drag.
constexpr int DragThreshold = 4;

// The grid: tells whether a name is being edited in place.
class CueGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // True while an in-place name editor is open; InPlaceEditing reads it so that a press inside
    // an open editor does not arm a drag.
    bool Editing() const { return state() == EditingState; }
};

// Draws every cell from the cue table (the grid keeps no copy) and edits names in place.
class CueGridDelegate : public QStyledItemDelegate {
public:
    explicit CueGridDelegate(TCueListF *form) : QStyledItemDelegate(form), form_(form) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The item text is cleared so the style draws only the background, selection and focus;
        // the text is then drawn from the cue table below.
        opt.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const int cue = index.row();
        // A row that is not a selectable cue, such as the single empty row kept when there are no
        // cues, is left blank.
        if (!SelectableCue(cue))
            return;
        // Column 0 shows the 1-based cue number, so row 0 shows "1"; column 1 shows the stored
        // name bytes converted for display.
        const QString text = index.column() == 0 ? QString::number(cue + 1)
                                                 : platform::FromBytes(Cues[static_cast<std::size_t>(cue)].name);
        painter->save();
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(opt.rect.adjusted(2, 2, -1, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Returning no editor blocks in-place renaming of the number column, of rows that are not
        // selectable cues, and of any cue at access level 2 or above.
        if (index.column() != 1 || AccessLevel >= 2 || !SelectableCue(index.row()))
            return nullptr;
        auto *ed = new QLineEdit(parent);
        ed->setMaxLength(MaxCueNameBytes);
        ed->setFrame(false);
        return ed;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The text comes from GridCueListGetEditText, which also sets EditingName while the editor
        // is open.
        if (auto *ed = qobject_cast<QLineEdit *>(editor))
            ed->setText(form_->GridCueListGetEditText(index.row()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // Committing the edit goes through GridCueListSetEditText, which stores the rename in the
        // cue table.
        if (auto *ed = qobject_cast<QLineEdit *>(editor))
            form_->GridCueListSetEditText(index.row(), ed->text());
    }

private:
    TCueListF *form_;
};

// Adds a 25-pixel-high button of the given width to the panel's layout; the panel must already
// have a layout.
TSpeedButton *PanelButton(QWidget *panel, const char *name, const char *caption, const char *hint, int width)
{
    auto *b = new TSpeedButton(panel);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(QByteArray(caption));
    b->setToolTip(QString::fromLatin1(hint));
    b->setFixedSize(width, 25);
    panel->layout()->addWidget(b);
    return b;
}

} // namespace

TCueListF::TCueListF(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui(new Ui::TCueListF)
{
    ui->setupUi(this);

    CuePlus = PanelButton(ui->Panel1, "CuePlus", "+", "Add Cue", 25);
    CueMinus = PanelButton(ui->Panel1, "CueMinus", "-", "Delete Cue", 25);
    UpdateL = PanelButton(ui->Panel1, "UpdateL", "Update", "Update Selected Cue", 60);
    // The trailing stretch keeps the buttons packed on the left.
    static_cast<QHBoxLayout *>(ui->Panel1->layout())->addStretch(1);
    // Update stays hidden until GridCueListSelectCell accepts a cue.
    UpdateL->hide();
    connect(CuePlus, &TSpeedButton::OnClick, this, [this] { CuePlusClick(); });
    connect(CueMinus, &TSpeedButton::OnClick, this, [this] { CueMinusClick(); });
    connect(UpdateL, &TSpeedButton::OnClick, this, [this] { UpdateLClick(); });

    // Starts with one row: Refresh never lets the row count fall below 1.
    auto *grid = new CueGrid(1, 2, ui->GridPlace);
    grid->setObjectName(QStringLiteral("GridCueList"));
    ui->GridPlace->layout()->addWidget(grid);
    GridCueList = grid;
    grid->setHorizontalHeaderLabels({QStringLiteral("NN"), QStringLiteral("Name")});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    grid->verticalHeader()->setMinimumSectionSize(RowHeight);
    grid->horizontalHeader()->setMinimumSectionSize(NumberColumnWidth);
    grid->setColumnWidth(0, NumberColumnWidth);
    grid->setColumnWidth(1, NameColumnWidth);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setItemDelegate(new CueGridDelegate(this));
    // In-place editing starts off; ApplyEditTriggers turns it on only while the current column is
    // the name column.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own drag and drop is off: the viewport event filter runs the cue drag, and the
    // grid's filter passes on key releases.
    grid->setDragDropMode(QAbstractItemView::NoDragDrop);
    grid->viewport()->setAcceptDrops(true);
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    platform::DeclareOwnKeys(grid, {Qt::Key_Delete, Qt::Key_Insert});   // acted on at their release
    // While SelectCue moves the current cell it sets selecting_, because it then calls
    // GridCueListSelectCell itself; without the guard the cue would be applied twice.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (!selecting_ && row >= 0)
            GridCueListSelectCell(row, column);
    });
    // Any closing editor, committed or cancelled, ends name editing.
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { EditingName = 0; });
    WatchCellEditors(grid);

    Popup = new QMenu(this);
    Popup->setObjectName(QStringLiteral("Popup"));
    const std::pair<const char *, void (TCueListF::*)()> items[] = {{"Add", &TCueListF::CuePlusClick},
                                                                   {"Delete", &TCueListF::CueMinusClick},
                                                                   {"Update", &TCueListF::UpdateLClick},
                                                                   {"Rename", &TCueListF::Rename1Click}};
    for (const auto &[caption, handler] : items) {
        QAction *a = Popup->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(caption) + QStringLiteral("1"));
        // Each menu action captures its own member-function pointer and calls it on this form.
        connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Popup->popup(GridCueList->viewport()->mapToGlobal(pos)); });

    RegForm1 = new TRegForm(this);
    RegForm1->Loaded();

    Refresh();
    InstallHooks();
}

TCueListF::~TCueListF()
{
    // The hooks are released first so that no seam calls into the window while it is being
    // destroyed.
    ReleaseOwnedHooks(this);
    if (CueListF == this)
        CueListF = nullptr;
    delete ui;
}

void TCueListF::InstallHooks()
{
    WindowSeamTable &seams = WindowSeams();
    InstallHook(this, seams.selectCue, [this](int cue) { SelectCue(cue); });
    InstallHook(this, seams.crossFadeToCurrentCue, [this] {
        // The cross-fade runs only while the window is visible and its current row is a selectable
        // cue, using the main form's disabled flag and fade time.
        const int cue = GridCueList->currentRow();
        if (isVisible() && SelectableCue(cue) && MainForm)
            MakeCrossFadeMSSequence(cue, MainForm->SequenceCrossFadeDisabled(), MainForm->SequenceCrossFadeTime());
    });
    // Each sequence change first updates the cue table, then redraws the grid from it.
    InstallHook(this, seams.cueListSequenceInserted, [this](int at) {
        CueListSequenceInserted(at);
        Refresh();
    });
    InstallHook(this, seams.cueListSequenceDeleted, [this](int at) {
        CueListSequenceDeleted(at);
        Refresh();
    });
    InstallHook(this, seams.cueListSequenceMoved, [this](int from, int to) {
        CueListSequenceMoved(from, to);
        Refresh();
    });
    InstallHook(this, seams.cueListRefill, [this] { Refill(); });
}

bool TCueListF::InPlaceEditing() const
{
    // The cast holds because GridCueList is always the CueGrid made in the constructor.
    return static_cast<const CueGrid *>(GridCueList)->Editing();
}

bool TCueListF::CuesLocked() const
{
    return AccessLevel >= 2;
}

// ---- table state ------------------------------------------------------------------------

void TCueListF::Refresh()
{
    // Clears the flag set by the viewport's paint check so that a later row mismatch can queue
    // another refresh.
    refreshQueued_ = false;
    // With no cues one empty row is kept, e.g. CueCount 0 gives 1 row and CueCount 7 gives 7 rows.
    const int rows = std::max<int>(CueCount, 1);
    if (GridCueList->rowCount() != rows) {
        // Signals are blocked so that a row-count change moving the current cell does not apply a
        // cue through currentCellChanged.
        const QSignalBlocker block(GridCueList);
        GridCueList->setRowCount(rows);
    }
    const int cue = GridCueList->currentRow();
    if (!SelectableCue(cue))
        UpdateL->hide();
    ShowStatus(cue);
    GridCueList->viewport()->update();
}

// Another show's cues: a name being edited closes unstored (it belongs to the old show) and
// the grid shows the new table with no cue chosen.
void TCueListF::Refill()
{
    CloseCellEditors({}, GridCueList);
    EditingName = 0;
    ApplyEditTriggers(0);
    Refresh();
}

void TCueListF::ShowStatus(int cue)
{
    ui->StatusBar1->setText(SelectableCue(cue) ? QString::fromStdString(CueStatusText(cue)) : QString());
}

void TCueListF::ApplyEditTriggers(int column)
{
    // Only the name column opens an editor; with column 0 the grid gets NoEditTriggers, so
    // double-clicking a number does nothing.
    GridCueList->setEditTriggers(column == 1 ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                   QAbstractItemView::SelectedClicked
                                             : QAbstractItemView::NoEditTriggers);
}

void TCueListF::SelectCue(int n)
{
    if (!SelectableCue(n))
        return;
    Refresh();
    // The current column is kept, or column 0 when no cell is current.
    const int column = std::max(GridCueList->currentColumn(), 0);
    {
        selecting_ = true;
        GridCueList->setCurrentCell(n, column);
        selecting_ = false;
    }
    // Scrolls only when the window is shown and the cell is not fully in view, and then centres
    // it.
    if (isVisible()) {
        const QModelIndex index = GridCueList->model()->index(n, column);
        if (!GridCueList->viewport()->rect().contains(GridCueList->visualRect(index)))
            GridCueList->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    // Applies the cue once, directly, because the signal was suppressed above.
    GridCueListSelectCell(n, column);
    GridCueList->viewport()->update();
}

bool TCueListF::GridCueListSelectCell(int row, int column)
{
    // Refused while a name is being edited, when there are no cues, or for a row that is not a
    // selectable cue; Update is hidden and false is returned.
    if (CueCount < 1 || EditingName || !SelectableCue(row)) {
        UpdateL->hide();
        return false;
    }
    ApplyEditTriggers(column);
    // Without a main form the cue is applied with the cross-fade flag false and a time of 0.
    const bool disabled = MainForm && MainForm->SequenceCrossFadeDisabled();
    const long time = MainForm ? MainForm->SequenceCrossFadeTime() : 0;
    ApplyCue(row, disabled, time);
    if (MultiSeq)
        for (int i = 0; i < TMultiSeq::ShownSlots; ++i)
            MultiSeq->ShowSlot(i);
    ShowStatus(row);
    CallSeam(WindowSeams().sequencesListRefresh);
    UpdateL->show();
    return true;
}

// ---- commands ---------------------------------------------------------------------------

void TCueListF::CuePlusClick()
{
    if (CuesLocked())
        return;
    const int current = GridCueList->currentRow();
    // New cues go after the current row, or at 0 when there are no cues or no current row; current
    // row 2 gives position 3. AddCue's returned index is then selected.
    const int at = CueCount > 0 && current >= 0 ? current + 1 : 0;
    const int cue = AddCue(at);
    Refresh();
    SelectCue(cue);
}

void TCueListF::CueMinusClick()
{
    if (CuesLocked() || CueCount < 1)
        return;
    // Asks for confirmation only when the ConfirmCueDelete bit is set in ConfirmOptions.
    if ((ConfirmOptions & ConfirmCueDelete) != 0 &&
        platform::MessageBox("Brantoval-1024", "Delete CUE, are you sure?", platform::Buttons::YesNo) !=
            platform::Answer::Yes)
        return;
    // An open name editor is taken down first, and pending events are processed so it is gone
    // before the cue it edits is deleted.
    if (EditingName) {
        EndEditing();
        QApplication::processEvents();
    }
    // DeleteCue returns the cue to select next, or a negative value when none is left.
    const int next = DeleteCue(GridCueList->currentRow());
    Refresh();
    if (next >= 0)
        SelectCue(next);
    else
        UpdateL->hide();
}

void TCueListF::UpdateLClick()
{
    if (CuesLocked())
        return;
    const int cue = GridCueList->currentRow();
    // The status line is refreshed only when UpdateCue reports success.
    if (UpdateCue(cue))
        ShowStatus(cue);
}

void TCueListF::Rename1Click()
{
    const int cue = GridCueList->currentRow();
    // Renaming needs the seam's name dialog; the choice value passed in is not read afterwards.
    if (CuesLocked() || !SelectableCue(cue) || !WindowSeams().seqNameDialog)
        return;
    std::string text = Cues[static_cast<std::size_t>(cue)].name;
    int choice = 1;
    if (!WindowSeams().seqNameDialog("Cue Name", text, false, choice))
        return;   // cancelled: the name stays
    RenameCue(cue, text);
    GridCueList->viewport()->update();
}

QString TCueListF::GridCueListGetEditText(int row)
{
    if (!SelectableCue(row))
        return {};
    // Marks name editing as started; it ends in GridCueListSetEditText, EndEditing, Refill or the
    // closeEditor connection.
    EditingName = 1;
    return platform::FromBytes(Cues[static_cast<std::size_t>(row)].name);
}

void TCueListF::GridCueListSetEditText(int row, const QString &text)
{
    if (!SelectableCue(row)) {
        EditingName = 0;
        ApplyEditTriggers(0);
        return;
    }
    // When cues are locked the typed name is dropped and the cue keeps its old name.
    if (CuesLocked())
        return;
    RenameCue(row, platform::ToBytes(text));
    // Only a non-empty name clears EditingName here; the closeEditor connection clears it when the
    // editor closes.
    if (!text.isEmpty())
        EditingName = 0;
}

void TCueListF::EndEditing()
{
    TakeCellEditors(GridCueList);
    EditingName = 0;
}

void TCueListF::GridCueListKeyUp(int key)
{
    // Delete and Insert act only when no name is being edited and the number column is current, so
    // these keys in the name column never remove or add cues.
    if (EditingName || GridCueList->currentColumn() == 1)
        return;
    if (key == Qt::Key_Delete)
        CueMinusClick();
    else if (key == Qt::Key_Insert)
        CuePlusClick();
}

// ---- drag reorder -----------------------------------------------------------------------

bool TCueListF::GridCueListMouseDown(Qt::MouseButton button, const QPoint &pos)
{
    // Each press disarms any earlier drag before deciding again.
    dragArmed_ = false;
    // Cues cannot be dragged while Playing is set, and only the left button can start a drag.
    if (button != Qt::LeftButton || Playing.load())
        return false;
    // DragRow is recorded even when the drag is refused; StartDrag and the drop handlers read it.
    DragRow = GridCueList->rowAt(pos.y());
    if (!SelectableCue(DragRow) || InPlaceEditing())
        return false;
    pressPos_ = pos;
    dragArmed_ = true;
    return true;
}

void TCueListF::StartDrag()
{
    dragArmed_ = false;
    auto *mime = new QMimeData;
    // The payload carries the row number, but the drop handler moves DragRow.
    mime->setData(QString::fromLatin1(CueMimeType), QByteArray::number(DragRow));
    auto *drag = new QDrag(GridCueList);
    drag->setMimeData(mime);
    // exec blocks until the drop or cancel, so GridCueListDragDrop runs inside this call.
    drag->exec(Qt::MoveAction);
}

bool TCueListF::GridCueListDragOver(const QObject *source, const QMimeData *data, int row) const
{
    // Only cue data from this grid or its viewport is accepted, so drags from other widgets or
    // windows are refused.
    if (!data || !data->hasFormat(QString::fromLatin1(CueMimeType)))
        return false;
    if (source != GridCueList && source != GridCueList->viewport())
        return false;
    // On entry row is -1, so any valid drag is accepted; during moves, hovering over the dragged
    // row itself is refused.
    return SelectableCue(DragRow) && row != DragRow;
}

bool TCueListF::GridCueListDragDrop(const QObject *source, const QMimeData *data, int row)
{
    if (!data || !data->hasFormat(QString::fromLatin1(CueMimeType)) ||
        (source != GridCueList && source != GridCueList->viewport()) || Playing.load())
        return false;
    // A drop below the last row, where rowAt gives -1, moves the cue to the end: with 5 cues the
    // target is 4.
    const int target = SelectableCue(row) ? row : CueCount - 1;
    // MoveCue returns the cue's new index, or a negative value when the move failed; DragRow is
    // reset either way.
    const int moved = MoveCue(DragRow, target);
    DragRow = -1;
    if (moved < 0)
        return false;
    Refresh();
    SelectCue(moved);
    return true;
}

// ---- window events ----------------------------------------------------------------------

void TCueListF::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The cue table may have changed while the window was hidden, so rows and status are redone on
    // show.
    Refresh();
}

void TCueListF::closeEvent(QCloseEvent *e)
{
    bool canClose = true;
    // The value of canClose is not read: the close is always accepted.
    RegForm1->CloseQuery(this, canClose);
    if (MainForm)
        MainForm->SetToolState("CueListM", "CueListB", false);
    e->accept();
}

bool TCueListF::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == GridCueList->viewport()) {
        switch (e->type()) {
        case QEvent::Paint:
            // A show loaded or cleared meanwhile: the rows follow the new table.
            if (GridCueList->rowCount() != std::max<int>(CueCount, 1) && !refreshQueued_) {
                // The refresh is queued through a zero-delay timer rather than run inside the
                // paint, and the flag keeps at most one refresh pending.
                refreshQueued_ = true;
                QTimer::singleShot(0, this, [this] { Refresh(); });
            }
            break;
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(e);
            // The press is recorded but not consumed, so the grid still selects the clicked cell.
            GridCueListMouseDown(m->button(), m->position().toPoint());
            break;
        }
        case QEvent::MouseMove: {
            auto *m = static_cast<QMouseEvent *>(e);
            if (dragArmed_ && (m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - pressPos_).manhattanLength() >= DragThreshold) {
                StartDrag();
                // Consuming the move keeps the view from treating it as a selection drag.
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            dragArmed_ = false;
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *d = static_cast<QDropEvent *>(e);
            // Entering is judged without the row, so that moves over other rows follow.
            const int row = e->type() == QEvent::DragEnter ? -1 : GridCueList->rowAt(d->position().toPoint().y());
            if (GridCueListDragOver(d->source(), d->mimeData(), row))
                d->acceptProposedAction();
            else
                d->ignore();
            // Drag events are always consumed so the view's own drag handling never runs.
            return true;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(e);
            if (GridCueListDragDrop(d->source(), d->mimeData(), GridCueList->rowAt(d->position().toPoint().y())))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        default:
            break;
        }
    } else if (watched == GridCueList && e->type() == QEvent::KeyRelease) {
        GridCueListKeyUp(static_cast<QKeyEvent *>(e)->key());
    }
    return QWidget::eventFilter(watched, e);
}
