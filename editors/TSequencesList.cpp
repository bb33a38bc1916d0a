/*
 * Shows the show's sequences in a window with two faces: a sequence grid, where number and name
 * columns come in pairs and the list wraps from one pair to the next, and a cue grid with one row
 * per sequence and one column per player slot. SequenceCellPainter draws every cell straight from
 * Sequences and PlayerSlots instead of grid items, and sends name edits to CommitRename. Choosing
 * a cell in either grid goes to the main window through SelectSequenceFromList. Dragging inside
 * the sequence grid moves a sequence with MoveSequence and reports the move through a seam. The
 * main window reaches the list through hooks installed in the constructor and released in the
 * destructor, and FormActivate picks the face from the multiSeqMenuChecked seam on each show and
 * refresh.
 */
#include "TSequencesList.h"
#include "ui_SequencesList.h"

#include "MainForm.h"

#include "OwnedHooks.h"
#include "PlayState.h"
#include "StartupState.h"
#include "SequenceEditing.h"
#include "ShowModel.h"
#include "WindowSeams.h"

#include "controls/CellEditors.h"
#include "controls/RegForm.h"
#include "controls/SpeedButton.h"
#include "controls/TColor.h"
#include "platform/MsgBox.h"
#include "platform/OwnKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>

// The destructor clears this only while it still points at the list being destroyed.
TSequencesList *SequencesList = nullptr;

namespace {

// Pixel widths at normal size; DoubleSizeClick doubles or halves whatever widths the columns have.
constexpr int NumberWidth = 48;
constexpr int NameWidth = 120;
constexpr int SlotWidth = 22;
// Manhattan distance in pixels the mouse must travel with the left button down before a press
// becomes a drag.
constexpr int DragDistance = 4;
// CommitRename cuts a new name to this many bytes of its encoded form.
constexpr std::size_t MaxListName = 254;
// The drag's data carries the dragged sequence's index as decimal text; drag events without this
// format are ignored.
const char *const SequenceMime = "application/x-brtv-sequence";

// Step kinds' colours: tempo lime, scene time aqua, beat yellow, manual fuchsia.
TColor StepColour(int kind)
{
    switch (kind) {
    case 0: return 0x00FF00;
    case 1: return 0xFFFF00;
    case 2: return 0x00FFFF;
    case 3: return 0xFF00FF;
    default: return 0xFFFFFF;
    }
}

// Gives null for every index outside 0..SequenceCount-1, so callers can pass the -1 that
// SequenceOfCell yields for cells with no sequence.
const SequenceRecord *SequenceOrNull(int index)
{
    return index >= 0 && index < SequenceCount ? Sequences[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace

// Draws the cells of both grids from the show's sequences and slots; names are edited
// through a line edit whose result goes back to the list, never into the grid's model.
class SequenceCellPainter : public QStyledItemDelegate {
public:
    // cues picks the cue grid's scheme: number and name only in columns 0 and 1, then one column
    // per slot; otherwise number and name columns alternate across every pair.
    SequenceCellPainter(TSequencesList *list, bool cues) : QStyledItemDelegate(list), list_(list), cues_(cues) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const int row = index.row(), column = index.column();
        p->save();
        p->setClipRect(r);
        // Row 0 is the header in both grids.
        if (row == 0) {
            p->fillRect(r, option.palette.button());
            QString caption;
            // In the sequence grid each even column is captioned "NN" and each odd one "Name"; in
            // the cue grid only columns 0 and 1 are, and slot columns are numbered from 1, so
            // column 2 reads "1".
            if (column % 2 == 0 && (!cues_ || column == 0))
                caption = QStringLiteral("NN");
            else if (column % 2 == 1 && (!cues_ || column == 1))
                caption = QStringLiteral("Name");
            if (cues_ && column >= 2)
                caption = QString::number(column - 1);
            p->setPen(option.palette.buttonText().color());
            p->drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | (cues_ && column >= 2 ? Qt::AlignHCenter : Qt::AlignLeft), caption);
            p->restore();
            return;
        }
        // A cue row r shows sequence r-1 below the header; a sequence grid cell is mapped through
        // the current layout. Cells with no sequence are painted plain white.
        const int sequence = cues_ ? row - 1 : SequenceOfCell(list_->layout_, column, row, SequenceCount);
        const SequenceRecord *seq = SequenceOrNull(sequence);
        const bool selected = option.state & QStyle::State_Selected;
        if (!seq) {
            p->fillRect(r, Qt::white);
            p->restore();
            return;
        }
        const bool numberCell = cues_ ? column == 0 : column % 2 == 0;
        const bool nameCell = cues_ ? column == 1 : column % 2 == 1;
        if (numberCell) {
            p->fillRect(r, toQColor(StepColour(StepModeOf(seq->modes))));
            // separator_ comes from the face sizes and splits the number cell: the 1-based
            // sequence number on the left, its scene count on the right, so index 0 with 12 scenes
            // reads "1" and "12".
            const int sep = r.left() + list_->separator_;
            p->setPen(Qt::black);
            p->drawText(QRect(r.left() + 3, r.top(), sep - r.left() - 4, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                        QString::number(sequence + 1));
            p->drawText(QRect(sep + 3, r.top(), r.right() - sep - 3, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                        QString::number(seq->sceneCount));
            p->setPen(Qt::blue);
            p->drawLine(sep, r.top(), sep, r.bottom());
            p->setPen(Qt::red);
            p->drawLine(r.left(), r.top(), r.left(), r.bottom());
        } else if (nameCell) {
            p->fillRect(r, selected ? option.palette.highlight().color() : QColor(Qt::white));
            p->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
            p->drawText(r.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, platform::FromBytes(seq->name));
            p->setPen(Qt::gray);
            p->drawLine(r.left(), r.top(), r.left(), r.bottom());
        } else {
            p->fillRect(r, selected ? option.palette.highlight().color().lighter(170) : QColor(Qt::white));
            // Slot columns start at 2; the mark is drawn only while that slot is active and
            // playing this very sequence.
            const int slot = column - 2;
            const PlayerSlot &ps = PlayerSlots[static_cast<std::size_t>(slot)];
            if (ps.active && ps.sequence == sequence) {
                // The slot mark: a green disc with a play arrow.
                const int d = std::min(r.width(), r.height()) - 6;
                const QRect disc(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
                p->setRenderHint(QPainter::Antialiasing);
                p->setPen(QPen(toQColor(clGreen).darker(150), 1));
                p->setBrush(toQColor(clLime));
                p->drawEllipse(disc);
                p->setBrush(Qt::black);
                p->setPen(Qt::NoPen);
                const QPointF c = QRectF(disc).center();
                // The arrow's half-height is a quarter of the diameter: with d of 12, a is 3 and
                // the triangle spans from about 2.1 left of centre to 3 right of it.
                const qreal a = d / 4.0;
                p->drawPolygon(QPolygonF({QPointF(c.x() - a * 0.7, c.y() - a), QPointF(c.x() + a, c.y()),
                                          QPointF(c.x() - a * 0.7, c.y() + a)}));
            }
        }
        // Selected number and slot cells get a dotted frame; a selected name cell shows its
        // selection by its fill alone.
        if (selected && (numberCell || !nameCell)) {
            p->setPen(QPen(Qt::black, 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(1, 1, -2, -2));
        }
        p->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Only name cells of the sequence grid get an editor; a null editor keeps every other cell
        // read-only even while edit triggers are on.
        if (cues_ || !IsNameColumn(index.column()))
            return nullptr;
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("InplaceEdit"));
        edit->setFrame(false);
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The text comes from the sequence's stored name, since the grid's model holds no text.
        const SequenceRecord *seq = SequenceOrNull(SequenceOfCell(list_->layout_, index.column(), index.row(), SequenceCount));
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(seq ? platform::FromBytes(seq->name) : QString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The model argument is never written; CommitRename decides whether the new name is kept.
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            list_->CommitRename(index.row(), index.column(), edit->text());
    }

    // eventFilter checks this to block drag starts and Delete or Insert while a name editor is
    // open.
    bool Editing() const { return CellEditorOpen(list_->GridSeq); }

private:
    TSequencesList *list_;
    bool cues_;
};

TSequencesList::TSequencesList(QWidget *parent) : QWidget(parent, Qt::Window), ui(new Ui::TSequencesList)
{
    ui->setupUi(this);
    GridSeq = ui->GridSeq;
    GridMultiSeq = ui->GridMultiSeq;
    SetupGrid(GridSeq);
    SetupGrid(GridMultiSeq);
    // The sequence grid's painter is kept in seqPainter_ for its Editing check; both painters are
    // parented to the list.
    seqPainter_ = new SequenceCellPainter(this, false);
    GridSeq->setItemDelegate(seqPainter_);
    WatchCellEditors(GridSeq);
    GridMultiSeq->setItemDelegate(new SequenceCellPainter(this, true));
    // A placeholder size until FormResize lays the grid out for the window.
    GridSeq->setColumnCount(2);
    GridSeq->setRowCount(2);
    GridSeq->setColumnWidth(0, NumberWidth);
    GridSeq->setColumnWidth(1, NameWidth);
    // The cue grid's columns are fixed at the two sequence columns plus one per player slot.
    GridMultiSeq->setColumnCount(2 + PlayerSlotCount);
    GridMultiSeq->setColumnWidth(0, NumberWidth);
    GridMultiSeq->setColumnWidth(1, NameWidth);
    for (int j = 0; j < PlayerSlotCount; ++j)
        GridMultiSeq->setColumnWidth(2 + j, SlotWidth);
    // Only the header row until SetMultiRows adds one row per sequence.
    GridMultiSeq->setRowCount(1);
    GridMultiSeq->hide();
    // Mouse and drag events are filtered on the viewport, key releases on GridSeq, and key presses
    // on GridMultiSeq.
    GridSeq->viewport()->setAcceptDrops(true);
    GridSeq->viewport()->installEventFilter(this);
    GridSeq->installEventFilter(this);
    GridMultiSeq->installEventFilter(this);
    // Delete and Insert act on their release, Space and Enter toggle a slot.
    platform::DeclareOwnKeys(GridSeq, {Qt::Key_Delete, Qt::Key_Insert});
    platform::DeclareOwnKeys(GridMultiSeq, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter});
    // Sets separator_ and the row heights, which the painters need before the first paint.
    ApplyFaceSizes();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    DoubleSize1 = PopupMenu1->addAction(QStringLiteral("Double Size"));
    DoubleSize1->setObjectName(QStringLiteral("DoubleSize1"));
    DoubleSize1->setCheckable(true);
    connect(DoubleSize1, &QAction::triggered, this, [this] { DoubleSizeClick(); });
    GridSeq->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridSeq, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(GridSeq->viewport()->mapToGlobal(at)); });

    connect(GridSeq, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { GridSeqSelectCell(row, column); });
    connect(GridMultiSeq, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { GridMultiSeqSelectCell(row, column); });
    // A click on a slot cell below the header toggles that slot; clicks in the header or columns 0
    // and 1 only move the current cell.
    connect(GridMultiSeq, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column >= 2 && row >= 1)
            ToggleSlot(column - 2, row - 1);
    });

    RegForm1 = new TRegForm(this);
    RegForm1->Loaded();

    WindowSeamTable &seams = WindowSeams();
    // Hooks are owned by the list so the destructor can release all of them at once.
    InstallHook(this, seams.sequencesListCheckEditing, [this] { CheckEditing(); });
    // A refresh while the window is hidden is skipped; showEvent runs FormActivate anyway.
    InstallHook(this, seams.sequencesListRefresh, [this] {
        if (isVisible())
            FormActivate();
    });
    InstallHook(this, seams.refreshMultiSeqCell,
                [this](int slot, int row, int previousRow) { RefreshMultiSeqCell(slot, row, previousRow); });
}

TSequencesList::~TSequencesList()
{
    // Hooks go first so no seam call can reach the list while its grids are being freed.
    ReleaseOwnedHooks(this);
    if (SequencesList == this)
        SequencesList = nullptr;
    delete ui;
}

void TSequencesList::SetupGrid(QTableWidget *grid)
{
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumSectionSize(8);
    grid->verticalHeader()->setMinimumSectionSize(8);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts off; SetEditing turns the triggers on only for name cells while not playing.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setTabKeyNavigation(false);
}

void TSequencesList::ApplyFaceSizes()
{
    // Both grids share one font size and row height, so switching faces keeps the same face size.
    const GridFaceSizes face = FaceSizes(doubleSize_);
    separator_ = face.separator;
    for (QTableWidget *grid : {GridSeq, GridMultiSeq}) {
        QFont f = grid->font();
        f.setPointSize(face.fontPoints);
        grid->setFont(f);
        grid->verticalHeader()->setDefaultSectionSize(face.rowHeight);
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->setRowHeight(r, face.rowHeight);
    }
}

// ---- faces ----------------------------------------------------------------------------------

void TSequencesList::FormActivate()
{
    // CheckEditing runs before the face changes, as it does on hide and close.
    CheckEditing();
    if (AskSeam(WindowSeams().multiSeqMenuChecked)) {
        // The cue face rebuilds its rows for the current sequence count and leaves the sequence
        // grid's layout as it was.
        SetMultiRows();
        GridSeq->hide();
        GridMultiSeq->show();
        GridMultiSeq->viewport()->update();
        setWindowTitle(QStringLiteral("Cues"));
        return;
    }
    GridMultiSeq->hide();
    GridSeq->show();
    FormResize();
    GridSeq->viewport()->update();
    ShowSequenceCell(CurSequence);
    setWindowTitle(QStringLiteral("Sequences"));
}

void TSequencesList::SetMultiRows()
{
    // Signals are blocked so changing rows fires no currentCellChanged, which would select a
    // sequence through GridMultiSeqSelectCell. With 5 sequences the grid gets 6 rows.
    const QSignalBlocker block(GridMultiSeq);
    GridMultiSeq->setRowCount(SequenceCount + 1);
    const int h = FaceSizes(doubleSize_).rowHeight;
    for (int r = 0; r < GridMultiSeq->rowCount(); ++r)
        GridMultiSeq->setRowHeight(r, h);
}

void TSequencesList::CheckEditing()
{
    TakeCellEditors(GridSeq);
}

void TSequencesList::SetEditing(bool on)
{
    // Name editing is possible only while this is on; every caller passes false while playing or
    // off a name column.
    GridSeq->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
}

void TSequencesList::FormResize()
{
    // Nothing to lay out while the cue face is showing.
    if (GridMultiSeq->isVisible() && !GridSeq->isVisible())
        return;
    SequenceGridRoom room;
    // While the viewport still has no width the client width is given as 0.
    room.clientWidth = GridSeq->viewport()->width() > 0 ? GridSeq->width() - 2 * GridSeq->frameWidth() : 0;
    room.clientHeight = GridSeq->height() - 2 * GridSeq->frameWidth();
    room.rowHeight = FaceSizes(doubleSize_).rowHeight;
    room.lineWidth = 0;   // a row's height holds its grid line here
    room.numberWidth = GridSeq->columnWidth(0);
    room.nameWidth = GridSeq->columnWidth(1);
    // An empty result leaves the grid as it was.
    const auto g = LayOutSequenceGrid(room, SequenceCount);
    if (!g)
        return;
    // An unchanged layout returns early so the current cell and scroll position are left alone.
    if (g->rows == GridSeq->rowCount() && g->Columns() == GridSeq->columnCount() && g->rows == layout_.rows &&
        g->pairs == layout_.pairs)
        return;
    // GridSeqSelectCell ignores cell changes while relayout_ is set.
    relayout_ = true;
    // Widths are read before the column count changes, since new columns would not carry them.
    const int numberWidth = room.numberWidth, nameWidth = room.nameWidth;
    layout_ = *g;
    {
        const QSignalBlocker block(GridSeq);
        GridSeq->setRowCount(layout_.rows);
        GridSeq->setColumnCount(layout_.Columns());
        for (int c = 0; c < layout_.Columns(); ++c)
            GridSeq->setColumnWidth(c, c % 2 == 0 ? numberWidth : nameWidth);
        for (int r = 0; r < layout_.rows; ++r)
            GridSeq->setRowHeight(r, room.rowHeight);
    }
    relayout_ = false;
    // A sequence's cell depends on the layout, so the current sequence's cell is placed again.
    ShowSequenceCell(CurSequence);
}

void TSequencesList::ShowSequenceCell(int index)
{
    // An index with no sequence leaves the grid untouched.
    if (!SequenceOrNull(index))
        return;
    const GridCell cell = NumberCellOf(layout_, index);
    // The cursor keeps its column kind: on a name column it lands on the sequence's name cell, one
    // column right of its number cell.
    const int column = cell.column + (IsNameColumn(GridSeq->currentColumn()) ? 1 : 0);
    {
        const QSignalBlocker block(GridSeq);
        // Blocked so placing the cell does not call GridSeqSelectCell and select the sequence back
        // in the main window.
        GridSeq->setCurrentCell(cell.row, column);
    }
    SetEditing(!Playing.load() && IsNameColumn(column));
    // Out of view, the cell is scrolled to about the middle.
    const QModelIndex at = GridSeq->model()->index(cell.row, column);
    if (!GridSeq->viewport()->rect().contains(GridSeq->visualRect(at)))
        GridSeq->scrollTo(at, QAbstractItemView::PositionAtCenter);
    GridSeq->viewport()->update();
}

void TSequencesList::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    FormResize();
}

// ---- the sequence grid ----------------------------------------------------------------------

void TSequencesList::GridSeqSelectCell(int row, int column)
{
    // Ignored during relayout, with no sequences, or when Qt reports no current cell (-1).
    if (relayout_ || SequenceCount == 0 || row < 0 || column < 0)
        return;
    const int sequence = SequenceOfCell(layout_, column, row, SequenceCount);
    // Choosing the header or a cell past the last sequence snaps the cursor back to the current
    // sequence.
    if (sequence < 0) {
        // Cells beyond the last sequence and the header cannot be chosen.
        ShowSequenceCell(CurSequence);
        return;
    }
    SetEditing(!Playing.load() && IsNameColumn(column));
    // The main window is told only when the sequence actually changes.
    if (MainForm && sequence != CurSequence)
        MainForm->SelectSequenceFromList(sequence);
    GridSeq->viewport()->update();
}

void TSequencesList::CommitRename(int row, int column, const QString &text)
{
    const int sequence = SequenceOfCell(layout_, column, row, SequenceCount);
    SequenceRecord *seq = SequenceAt(sequence);
    // Renames are refused while playing or when AccessLevel is above 1.
    if (!seq || Playing.load() || AccessLevel > 1)
        return;
    std::string bytes = platform::ToBytes(text);
    if (bytes.size() > MaxListName)
        bytes.resize(MaxListName);
    seq->name = bytes;
    // Marks the show as changed, then the main window's sequence box gets the new name and the
    // sequence is selected there.
    ShowModified = 1;
    if (MainForm) {
        MainForm->SetSequenceBoxName(sequence, platform::FromBytes(bytes));
        MainForm->SelectSequenceFromList(sequence);
    }
    // An open play list names its lines' sequences anew, as after the main window's rename.
    if (AskSeam(WindowSeams().playListVisible))
        CallSeam(WindowSeams().programFormFullBuild);
    GridSeq->viewport()->update();
}

void TSequencesList::RewriteSequenceBox()
{
    if (!MainForm)
        return;
    // After a move every index may have shifted, so all names are written again, up to the smaller
    // of the two counts.
    for (int i = 0; i < SequenceCount && i < MainForm->SequenceBoxCount(); ++i)
        MainForm->SetSequenceBoxName(i, platform::FromBytes(Sequences[static_cast<std::size_t>(i)]->name), true);
}

bool TSequencesList::GridSeqDragOver(QObject *source, int row, int column)
{
    QObject *grid = source;
    // A drag from a grid's viewport has the viewport as source; its parent is taken in its place.
    if (grid && !qobject_cast<QTableWidget *>(grid) && grid->parent())
        grid = grid->parent();   // a grid's viewport stands for its grid
    // Only drags from a table grid are taken, and never over the header row.
    if (!qobject_cast<QTableWidget *>(grid) || row < 1)
        return false;
    // Edit triggers go off during a drag so the drop cannot open a name editor.
    SetEditing(false);
    const int target = SequenceOfCell(layout_, column, row, SequenceCount);
    // The one refused target is the dragged sequence's own cell in this grid.
    return !(grid == GridSeq && target >= 0 && target == DragSource);
}

void TSequencesList::GridSeqDragDrop(QObject *source, int row, int column)
{
    Q_UNUSED(source);
    // DragSource is cleared before any check, so no refused or failed drop leaves it set.
    const int from = DragSource;
    DragSource = -1;
    if (Playing.load() || AccessLevel > 1 || from < 0 || from >= SequenceCount)
        return;
    // A drop on a cell with no sequence moves to the end: with 10 sequences it goes to index 9.
    int to = SequenceOfCell(layout_, column, row, SequenceCount);
    if (to < 0)
        to = SequenceCount - 1;
    // Nothing changes when the place is the same or MoveSequence refuses.
    if (to == from || !MoveSequence(from, to))
        return;
    ShowModified = 1;
    RewriteSequenceBox();
    if (MainForm)
        MainForm->SelectSequenceFromList(to);
    ShowSequenceCell(to);
    GridSeq->viewport()->update();
    // Other windows hear of the move only after the list and the main window show it.
    CallSeam(WindowSeams().cueListSequenceMoved, from, to);
}

void TSequencesList::StartDrag()
{
    // Cleared first so moves during and after the drag start no second one; exec blocks until the
    // drop or cancel.
    pressed_ = false;
    auto *drag = new QDrag(GridSeq);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(SequenceMime), QByteArray::number(DragSource));
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

bool TSequencesList::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == GridSeq->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(e);
            // A left press while not playing records the sequence under the mouse as the drag
            // source; the press is not consumed, so the grid still moves its cursor.
            if (m->button() == Qt::LeftButton && !Playing.load()) {
                const QModelIndex at = GridSeq->indexAt(m->position().toPoint());
                DragSource = at.isValid() ? SequenceOfCell(layout_, at.column(), at.row(), SequenceCount) : -1;
                // A drag can start only from a cell holding a sequence and while no name editor is
                // open.
                pressed_ = DragSource >= 0 && !seqPainter_->Editing();
                pressAt_ = m->position().toPoint();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *m = static_cast<QMouseEvent *>(e);
            // The drag starts once the mouse has moved DragDistance: 3 right and 1 down makes 4
            // and starts it. The move is consumed so the grid does not also act on it.
            if (pressed_ && (m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - pressAt_).manhattanLength() >= DragDistance) {
                StartDrag();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = false;
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *d = static_cast<QDragMoveEvent *>(e);
            // Drags of anything else are refused and consumed.
            if (!d->mimeData()->hasFormat(QString::fromLatin1(SequenceMime))) {
                d->ignore();
                return true;
            }
            const QModelIndex at = GridSeq->indexAt(d->position().toPoint());
            // Outside any cell the position counts as row 1, column -1, so it is not refused as
            // the header row.
            const bool ok =
                GridSeqDragOver(d->source(), at.isValid() ? at.row() : 1, at.isValid() ? at.column() : -1);
            // The list takes every sequence's enter, also over the dragged sequence's own
            // cell where a drag starts: Qt sends moves and the drop only to a widget that
            // took the enter. Each move then says whether its cell takes the drop.
            if (ok || e->type() == QEvent::DragEnter)
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(e);
            if (!d->mimeData()->hasFormat(QString::fromLatin1(SequenceMime)))
                return false;
            // The source index is read back from the drag's data, as the press that set DragSource
            // may not belong to this drop.
            DragSource = d->mimeData()->data(QString::fromLatin1(SequenceMime)).toInt();
            const QModelIndex at = GridSeq->indexAt(d->position().toPoint());
            // Outside any cell row and column are -1; GridSeqDragDrop sends any spot with no
            // sequence to the last place.
            GridSeqDragDrop(d->source(), at.isValid() ? at.row() : -1, at.isValid() ? at.column() : -1);
            d->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
    } else if (watched == GridSeq && e->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Delete and Insert delete or add a sequence only away from name columns and with no
        // editor open, so in a name they stay plain keys.
        if (!Playing.load() && !seqPainter_->Editing() &&
            !IsNameColumn(GridSeq->currentColumn()) && MainForm) {
            if (k->key() == Qt::Key_Delete)
                MainForm->DelSeqClick();
            else if (k->key() == Qt::Key_Insert)
                MainForm->NewSeqClick();
        }
    } else if (watched == GridMultiSeq && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // On a slot cell below the header these keys toggle the slot, and the key is consumed so
        // the grid does not also act on it.
        if ((k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            GridMultiSeq->currentColumn() >= 2 && GridMultiSeq->currentRow() >= 1) {
            ToggleSlot(GridMultiSeq->currentColumn() - 2, GridMultiSeq->currentRow() - 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TSequencesList::DoubleSizeClick()
{
    // Double size switches only from the sequence face.
    if (GridMultiSeq->isVisible() && !GridSeq->isVisible())
        return;
    doubleSize_ = !doubleSize_;
    DoubleSize1->setChecked(doubleSize_);
    // Doubling multiplies by 2 and halving divides, so a 48-pixel number column goes to 96 and
    // back to 48.
    const auto scale = [this](int v) { return doubleSize_ ? v * 2 : v / 2; };
    ApplyFaceSizes();
    for (QTableWidget *grid : {GridSeq, GridMultiSeq})
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setColumnWidth(c, scale(grid->columnWidth(c)));
    // A zero layout fails FormResize's equality check, so the grid is rebuilt for the new sizes.
    layout_ = SequenceGridLayout{0, 0};   // forces the grid to be laid out again
    resize(scale(width()), scale(height()));
    FormResize();
}

// ---- the cue grid ---------------------------------------------------------------------------

void TSequencesList::GridMultiSeqSelectCell(int row, int column)
{
    // Row 0 is the header, giving -1, which finds no sequence and does nothing.
    const int sequence = row - 1;
    const SequenceRecord *seq = SequenceOrNull(sequence);
    if (!seq || !MainForm)
        return;
    if (sequence != CurSequence)
        MainForm->SelectSequenceFromList(sequence);
    // Only column 0 goes on to the tempo controls; other columns just select.
    if (column != 0)
        return;
    // The tempo box and button are shown only for a sequence whose step mode is 0; its value is
    // set with signals blocked so the main window sees no user edit.
    const bool tempo = StepModeOf(seq->modes) == 0;
    if (MainForm->DUpDownTempo) {
        if (tempo) {
            const QSignalBlocker block(MainForm->DUpDownTempo);
            MainForm->DUpDownTempo->setValue(static_cast<int>(seq->tempo));
        }
        MainForm->DUpDownTempo->setVisible(tempo);
    }
    if (MainForm->DTempoButton)
        MainForm->DTempoButton->setVisible(tempo);
}

void TSequencesList::GridMultiSeqClick(int row, int column)
{
    // Does what the cellClicked handler does, after first making the cell current.
    GridMultiSeq->setCurrentCell(row, column);
    if (column >= 2 && row >= 1)
        ToggleSlot(column - 2, row - 1);
}

void TSequencesList::ToggleSlot(int slot, int sequence)
{
    // Out-of-range slots and rows with no sequence are ignored.
    if (slot < 0 || slot >= PlayerSlotCount || !SequenceOrNull(sequence))
        return;
    const PlayerSlot &ps = PlayerSlots[static_cast<std::size_t>(slot)];
    const int previous = ps.sequence;
    // The free function ToggleSlot decides from the slot's sequence and state whether it ends up
    // on.
    const SlotToggle t = ::ToggleSlot(ps.sequence, ps.active != 0, sequence);
    if (!t.on) {
        CallSeam(WindowSeams().setMultiSeqSlotOn, slot, false);
    } else {
        // The slot is given its sequence before it is switched on.
        CallSeam(WindowSeams().setMultiSeqSlotSequence, slot, sequence);
        CallSeam(WindowSeams().setMultiSeqSlotOn, slot, true);
    }
    // When switching on, the slot's earlier sequence is passed so its old mark is repainted; when
    // switching off, 0 is passed.
    RefreshMultiSeqCell(slot, sequence, t.on ? previous : 0);
    GridMultiSeq->viewport()->update();
}

void TSequencesList::RefreshMultiSeqCell(int slot, int row, int previousRow)
{
    // row is a sequence index; nothing is done while the cue grid is not on screen.
    if (!isVisible() || row < 0 || slot < 0 || slot >= PlayerSlotCount || GridMultiSeq->isHidden())
        return;
    const int gridRow = row + 1;
    if (gridRow >= GridMultiSeq->rowCount())
        return;
    {
        const QSignalBlocker block(GridMultiSeq);
        // Blocked so moving the cursor does not select the sequence again.
        GridMultiSeq->setCurrentCell(gridRow, slot + 2);
    }
    const int first = GridMultiSeq->rowAt(0);
    const int last = GridMultiSeq->rowAt(GridMultiSeq->viewport()->height() - 1);
    // A row out of view is scrolled to about the middle: with rows 1 to 11 visible, row 30 of 50
    // gives visible 10 and top clamp(25, 1, 40) = 25.
    if (first >= 0 && (gridRow < first || (last >= 0 && gridRow > last))) {
        const int visible = std::max(1, (last < 0 ? GridMultiSeq->rowCount() : last) - first);
        const int top = std::clamp(gridRow - visible / 2, 1, std::max(1, GridMultiSeq->rowCount() - visible));
        GridMultiSeq->verticalScrollBar()->setValue(top);
    }
    const QModelIndex cell = GridMultiSeq->model()->index(gridRow, slot + 2);
    GridMultiSeq->update(cell);
    // The slot's header cell is repainted too.
    GridMultiSeq->update(GridMultiSeq->model()->index(0, slot + 2));
    // The cell where the slot's mark was before is repainted so the old mark goes away.
    if (previousRow != row && previousRow >= 0 && previousRow + 1 < GridMultiSeq->rowCount())
        GridMultiSeq->update(GridMultiSeq->model()->index(previousRow + 1, slot + 2));
}

// ---- window events --------------------------------------------------------------------------

void TSequencesList::SetToolItems(bool on)
{
    if (!MainForm)
        return;
    // Sets the main window's check marks for this list's menu items and buttons.
    MainForm->CheckSequenceListItems(on);
}

void TSequencesList::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The check marks go on before FormActivate picks the face.
    SetToolItems(true);
    FormActivate();
}

void TSequencesList::hideEvent(QHideEvent *e)
{
    CheckEditing();
    QWidget::hideEvent(e);
    // A hide the system makes on its own leaves the check marks on; only a hide the program asks
    // for clears them.
    if (!e->spontaneous())
        SetToolItems(false);
}

void TSequencesList::closeEvent(QCloseEvent *e)
{
    bool canClose = true;
    // RegForm1 gets its close query first, then editing is checked, the check marks are cleared
    // and the close is accepted.
    RegForm1->CloseQuery(this, canClose);
    CheckEditing();
    SetToolItems(false);
    e->accept();
}
