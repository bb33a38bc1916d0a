// The "Plan" page of the fixture area: the stage picture with one icon and one name label
// per fixture. Icons are dragged into place, turned and mirrored by double clicks, fixtures
// are taken by a Ctrl or Shift rectangle, and the fixtures can be spread over up to 16
// pages chosen in the page column at the left.
#include "MainForm.h"
#include "FileWrites.h"
#include "ui_MainForm.h"

#include "FixtureArea.h"
#include "PatchLoader.h"
#include "PlayState.h"
#include "RecentFiles.h"
#include "ShowFile.h"
#include "ShowModel.h"
#include "StagePlan.h"
#include "StartupState.h"
#include "WindowSeams.h"

#include "controls/SpeedButton.h"
#include "controls/TColor.h"
#include "fixtures/TDesign.h"
#include "fixtures/TPanelWidgets.h"

#include "platform/Files.h"
#include "platform/ImageFile.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pixel width of both the page column widget and its single table column.
constexpr int PageColumnWidth = 16;
// Labels whose text is wider than this are word-wrapped onto further lines instead of growing
// wider.
constexpr int LabelMaxWidth = 80;

// Ctrl is tested first, so Ctrl+Shift counts as 1. A plain click is 0. The result is passed to
// DevT1Click as the click kind.
int KindOfPlanClick(Qt::KeyboardModifiers mods)
{
    if (mods & Qt::ControlModifier)
        return 1;
    if (mods & Qt::ShiftModifier)
        return 2;
    return 0;
}

int TagOf(QObject *o)
{
    // Objects that are not TControlProps yield -1.
    if (auto *props = dynamic_cast<TControlProps *>(o))
        return props->Tag();
    return -1;
}

// Hands the picture's paint and mouse events to the main window.
class WallImageFilter : public QObject {
public:
    // The form is the QObject parent, so the filter is deleted with the form.
    explicit WallImageFilter(TMainForm *form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint: {
            // The whole widget is painted from the plan picture, and returning true keeps the
            // widget's own paint from running. This matches the WA_OpaquePaintEvent set in
            // PlanCreate.
            QPainter p(static_cast<QWidget *>(watched));
            form_->WallImagePaint(p);
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            // Positions are local to the picture widget, the same coordinates the selection
            // rectangle is kept in.
            form_->WallImageMouseDown(e->position().toPoint(), e->button(), e->modifiers());
            return true;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            // Moves pass buttons(), the set of held buttons, while press and release pass
            // button(), the one button that changed.
            form_->WallImageMouseMove(e->position().toPoint(), e->buttons());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            form_->WallImageMouseUp(e->position().toPoint(), e->button());
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    TMainForm *form_;
};

// The mouse on a fixture's icon or label; the fixture is the widget's Tag.
class PlanWidgetFilter : public QObject {
public:
    explicit PlanWidgetFilter(TMainForm *form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A single filter instance serves both the icon and the label of one fixture. The two are
        // told apart by type, and the fixture comes from the widget's Tag.
        const bool isLabel = dynamic_cast<TLabel *>(watched) != nullptr;
        const int fixture = TagOf(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (isLabel)
                form_->LabsMouseDown(fixture, e->button(), e->modifiers());
            else
                form_->Image8MouseDown(fixture, e->position().toPoint(), e->button(), e->modifiers());
            // The pop-up opens only after the handler above has run, which for a right click
            // selects the fixture. It opens at the cursor's global position.
            if (e->button() == Qt::RightButton && form_->DeviceMenu)
                form_->DeviceMenu->popup(e->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseMove:
            // Labels ignore moves, releases and double clicks, but those events are still
            // consumed.
            if (!isLabel)
                form_->Image8MouseMove(fixture, static_cast<QMouseEvent *>(event)->position().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            if (!isLabel)
                form_->Image8MouseUp(fixture, static_cast<QMouseEvent *>(event)->button());
            return true;
        case QEvent::MouseButtonDblClick:
            if (!isLabel && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                form_->Image8MouseDblClick(fixture);
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    TMainForm *form_;
};

// Resizes of the page remember the plan's size.
class PlanResizeFilter : public QObject {
public:
    explicit PlanResizeFilter(TMainForm *form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Not consumed: the page still gets its own resize handling after the size is recorded.
        if (event->type() == QEvent::Resize)
            form_->PlanResize();
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm *form_;
};

FixtureRecord *PlanFixture(int fixture)
{
    // nullptr for an invalid index, and every caller below checks for it before use.
    return FixtureIndexValid(fixture) ? &Fixtures[static_cast<std::size_t>(fixture)] : nullptr;
}

// Sizes a plan label to its text in its font (word-wrapped beyond a width) and centres
// it under its icon.
void FitPlanLabel(const FixtureRecord &f)
{
    auto *label = dynamic_cast<TLabel *>(f.planLabel);
    if (!label)
        return;
    const QFontMetrics fm(toQFont(label->Font()));
    const QString text = platform::FromBytes(f.userHeader);
    // The text advance plus 6 is clamped to 8..80. An advance of 30 gives 36; an advance of 120
    // gives 80, and the text wraps.
    const int width = std::clamp(fm.horizontalAdvance(text) + 6, 8, LabelMaxWidth);
    // Measures the wrapped text inside the chosen width. The 1000-pixel tall box keeps the
    // measurement from being cut off, and 2 is added for margins.
    const int height = fm.boundingRect(QRect(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text).height() + 2;
    // Never less than one line high, so a label with empty text is still visible.
    label->resize(width, std::max(height, fm.height() + 2));
    // Uses the icon's live position when the icon exists, which can differ from planX/planY while
    // it is being dragged. Otherwise the stored position is used.
    const QPoint icon = f.planIcon ? f.planIcon->pos() : QPoint(f.planX, f.planY);
    const PlanPoint at = PlanLabelPosition(icon.x(), icon.y(), label->width());
    label->move(at.x, at.y);
}

QFrame *SelectionFrame(QWidget *parent, const char *name)
{
    // A dotted frame drawn around the selected fixture's icon or label. It ignores the mouse so
    // clicks reach the fixture widgets beneath it, and it stays hidden until PlaceSelectionFrames
    // shows it.
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setStyleSheet(QStringLiteral("QFrame { border: 2px dotted yellow; background: transparent; }"));
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    f->hide();
    return f;
}

} // namespace

// ---- creation ----------------------------------------------------------------------------

void TMainForm::PlanCreate()
{
    // Safe to call repeatedly; CreatePlanWidgets and SetPlanPages call it every time before
    // touching the plan widgets.
    if (planCreated_)
        return;
    planCreated_ = true;
    QWidget *wall = ui->WallImage;
    // The filter paints every pixel of the widget, so Qt need not clear the background first.
    wall->setAttribute(Qt::WA_OpaquePaintEvent);
    // With tracking off, moves arrive only while a button is held, which is the only time
    // WallImageMouseMove acts on them.
    wall->setMouseTracking(false);
    wall->installEventFilter(new WallImageFilter(this));
    ui->Plan->installEventFilter(new PlanResizeFilter(this));

    // The page column left of the picture, hidden while the plan has one page.
    MultiPlans = new QTableWidget(0, 1, ui->Plan);
    MultiPlans->setObjectName(QStringLiteral("MultiPlans"));
    MultiPlans->horizontalHeader()->hide();
    MultiPlans->verticalHeader()->hide();
    MultiPlans->setColumnWidth(0, PageColumnWidth);
    MultiPlans->setFixedWidth(PageColumnWidth);
    MultiPlans->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MultiPlans->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MultiPlans->setFrameShape(QFrame::NoFrame);
    MultiPlans->setShowGrid(true);
    MultiPlans->setStyleSheet(QStringLiteral("QTableWidget { font-size: 10px; } QTableWidget::item { padding: 0px; }"));
    MultiPlans->setSelectionMode(QAbstractItemView::SingleSelection);
    MultiPlans->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MultiPlans->hide();
    // Reacts to cellPressed rather than to selection changes. MultiPlansSelectCell blocks the
    // table's signals while it sets the current cell itself.
    connect(MultiPlans, &QTableWidget::cellPressed, this, [this](int row, int) { MultiPlansSelectCell(row); });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // ScrollPlan is moved out of PlanLayout into a horizontal row, with the page column at its
    // left, and that row is added back to PlanLayout.
    ui->PlanLayout->removeWidget(ui->ScrollPlan);
    row->addWidget(MultiPlans);
    row->addWidget(ui->ScrollPlan);
    ui->PlanLayout->addLayout(row);

    // The picture's pop-up.
    PlanPopup = new QMenu(this);
    PlanPopup->setObjectName(QStringLiteral("PlanPopup"));
    // Builds one action owned by the form whose triggered signal calls the given member handler.
    auto item = [this](const char *name, const char *text, void (TMainForm::*handler)()) {
        auto *a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    EditPlan1 = item("EditPlan1", "Change Plan Image", &TMainForm::EditPlan1Click);
    MultiPagePlan = item("MultiPagePlan", "Multi-Page Plan", &TMainForm::MultiPagePlanClick);
    // Checkable: Qt flips the check before triggered fires, so MultiPagePlanClick reads the new
    // state.
    MultiPagePlan->setCheckable(true);
    AddPlanPage = item("AddPlanPage", "Add Plan Page", &TMainForm::AddPlanPageClick);
    RemovePlanPage = item("RemovePlanPage", "Remove Plan Page", &TMainForm::RemovePlanPageClick);
    PlaceOnPage = item("PlaceOnPage", "Place On Page", &TMainForm::PlaceOnPageClick);
    PlanPopup->addAction(EditPlan1);
    PlanPopup->addAction(ui->UnlockIcons);
    PlanPopup->addSeparator();
    PlanPopup->addAction(MultiPagePlan);
    PlanPopup->addAction(AddPlanPage);
    PlanPopup->addAction(RemovePlanPage);
    PlanPopup->addAction(PlaceOnPage);
    // The page items start hidden; SetPlanPages shows them only while the plan has pages.
    for (QAction *a : {AddPlanPage, RemovePlanPage, PlaceOnPage})
        a->setVisible(false);

    // The frames are children of the picture, so they scroll with it and share the icons'
    // coordinates.
    BackDeviceIcon = SelectionFrame(wall, "BackDeviceIcon");
    BackDeviceLab = SelectionFrame(wall, "BackDeviceLab");
}

// ---- the picture -------------------------------------------------------------------------

void TMainForm::WallImagePaint(QPainter &p)
{
    // Stretches the bitmap to the widget's rect. Both loaders resize the widget to the bitmap, so
    // it is normally drawn 1:1.
    p.drawImage(ui->WallImage->rect(), planBitmap_);
    // The dotted rectangle appears only during a Shift or Ctrl drag, which set rectangleShown_.
    if (rectangleShown_) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(PlanRectangle());
    }
}

void TMainForm::PlanResize()
{
    // Resize events can still arrive once destroyed_ is set, and they are ignored then.
    if (destroyed_)
        return;
    planAreaWidth_ = ui->Plan->width();
    planAreaHeight_ = ui->Plan->height();
}

bool TMainForm::LoadPlanBitmap(const std::string &path)
{
    QImage img;
    // On failure the current picture and the widget stay unchanged.
    if (!platform::LoadImageFile(path, img))
        return false;
    planBitmap_ = img;
    ui->WallImage->resize(planBitmap_.size());
    ui->WallImage->update();
    return true;
}

void TMainForm::EditPlan1Click()
{
    // Only access level 0 may change the plan picture.
    if (AccessLevel != 0)
        return;
    auto chosen = platform::OpenFileDialog("Change Plan Image", "Bitmaps (*.bmp)|*.bmp");
    if (!chosen)
        return;
    QImage img;
    if (!platform::LoadImageFile(*chosen, img))
        return;
    // The picture itself is kept beside the program, written from the loaded bitmap.
    const std::string kept = platform::ProgramFolder() + "PlanImg.bmp";
    // The copy beside the program is written first. When that write fails, the picture, PlanPath
    // and the modified flag are all left as they were.
    const bool saved = WriteFileOrTell(kept, [&img](const std::string &temp) {
        return img.save(QString::fromStdString(temp), "BMP");
    });
    if (!saved)
        return;
    planBitmap_ = img;
    // The show records the chosen file's path through AbsoluteShowPath, while the picture in use
    // is the one just loaded.
    PlanPath = AbsoluteShowPath(*chosen);
    ui->WallImage->resize(planBitmap_.size());
    ui->WallImage->update();
    ShowModified = 1;
    LeftPageControlChange(FixtureAreaPage);
}

QRect TMainForm::PlanRectangle() const
{
    // normalized() lets a drag go up or left: anchor (50,40) with corner (10,10) gives the
    // rectangle from (10,10) to (50,40).
    return QRect(rectAnchor_, rectCorner_).normalized();
}

void TMainForm::WallImageMouseDown(const QPoint &at, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (button == Qt::RightButton) {
        PlanPopup->popup(ui->WallImage->mapToGlobal(at));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // Here Shift is tested before Ctrl, the reverse of KindOfPlanClick. Shift gives a manual
    // rectangle, Ctrl a link rectangle, and a plain drag scrolls.
    if (mods & Qt::ShiftModifier)
        PlanDragMode = PlanRectManual;
    else if (mods & Qt::ControlModifier)
        PlanDragMode = PlanRectLink;
    else
        PlanDragMode = PlanRectScroll;
    rectAnchor_ = rectCorner_ = at;
    // Scrolling works in global coordinates, because the picture itself moves as it scrolls and
    // local positions would shift under the mouse.
    scrollFrom_ = ui->WallImage->mapToGlobal(at);
    rectangleShown_ = PlanDragMode != PlanRectScroll;
    ui->WallImage->update();
}

void TMainForm::WallImageMouseMove(const QPoint &at, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    if (PlanDragMode != PlanRectScroll) {
        rectCorner_ = at;
        ui->WallImage->update();
        return;
    }
    // Scrolling: the picture follows the mouse when it is larger than the view.
    const QPoint global = ui->WallImage->mapToGlobal(at);
    // Each move's travel is taken from the last position. For example, moving 5 pixels right
    // lowers the horizontal bar by 5, so the picture follows the mouse.
    const QPoint travel = global - scrollFrom_;
    scrollFrom_ = global;
    QScrollBar *h = ui->ScrollPlan->horizontalScrollBar();
    QScrollBar *v = ui->ScrollPlan->verticalScrollBar();
    h->setValue(std::clamp(h->value() - travel.x(), h->minimum(), h->maximum()));
    v->setValue(std::clamp(v->value() - travel.y(), v->minimum(), v->maximum()));
}

void TMainForm::WallImageMouseUp(const QPoint &at, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const int mode = PlanDragMode;
    // The mode is reset before any return, so the next press starts from scrolling.
    PlanDragMode = PlanRectScroll;
    if (mode == PlanRectScroll)
        return;
    rectCorner_ = at;
    rectangleShown_ = false;
    ui->WallImage->update();
    // QRect's right() and bottom() are its inclusive edge pixels.
    const QRect r = PlanRectangle();
    const bool multi = MultiPagePlan->isChecked();
    // Each fixture returned is clicked with the rectangle mode as its click kind. In multi-page
    // mode, only the page shown and the page count are passed along.
    for (int fixture : FixturesInPlanRectangle(r.left(), r.top(), r.right(), r.bottom(), mode, multi, PlanPageShown(),
                                               MultiPlans->rowCount()))
        DevT1Click(fixture, mode);
}

// ---- icons and labels --------------------------------------------------------------------

void TMainForm::CreatePlanWidgets(int fixture, int sharesWith)
{
    // The plan is built lazily, so widgets can be created before the Plan page was ever set up.
    PlanCreate();
    FixtureRecord *f = PlanFixture(fixture);
    if (!f)
        return;
    auto *icon = new TImage(ui->WallImage);
    // A PlanIconSize square at the fixture's stored position.
    icon->setGeometry(f->planX, f->planY, PlanIconSize, PlanIconSize);
    icon->SetTransparent(true);
    icon->SetTag(fixture);
    const FixtureRecord *shared = PlanFixture(sharesWith);
    // The picture is copied from the sharesWith fixture's icon when that fixture has one, else
    // from the panel's DevIcon. Otherwise the icon has no picture.
    if (auto *from = shared ? dynamic_cast<TImage *>(shared->planIcon) : nullptr)
        icon->SetPicture(from->Picture());
    else if (f->panel && f->panel->DevIcon)
        icon->SetPicture(f->panel->DevIcon->Picture());
    f->planIcon = icon;
    // Must follow the assignment to planIcon, because ApplyIconOrientation finds the icon through
    // the record.
    ApplyIconOrientation(fixture, f->iconOrientation);
    // The panel's device name when there is a panel, else deviceName when set, else an empty name.
    const std::string panelName = f->panel ? f->panel->DeviceName : (f->deviceName ? *f->deviceName : std::string());
    icon->setToolTip(platform::DisplayText(FixturePlanHint(fixture, panelName)));

    auto *label = new TLabel(ui->WallImage);
    label->SetColor(0x008000);
    TFontSettings font;
    font.Height = -11;   // 8 point
    font.Color = clWhite;
    label->SetFont(font);
    label->SetAlignment(taCenter);
    label->SetWordWrap(true);
    label->SetTransparent(false);
    label->SetCaption(QByteArray::fromStdString(f->userHeader));
    label->SetTag(fixture);
    f->planLabel = label;
    FitPlanLabel(*f);

    // One filter per fixture, owned by the form and shared by the fixture's icon and label.
    auto *filter = new PlanWidgetFilter(this);
    icon->installEventFilter(filter);
    label->installEventFilter(filter);
    // Icons and labels go with the picture when the window goes: the records then hold no
    // stale pointer for a later release.
    for (QWidget *w : {static_cast<QWidget *>(icon), static_cast<QWidget *>(label)})
        connect(w, &QObject::destroyed, filter, [](QObject *gone) {
            // Every record is scanned, so a pointer to the destroyed widget is cleared wherever it
            // is held.
            for (FixtureRecord &r : Fixtures) {
                if (r.planIcon == gone)
                    r.planIcon = nullptr;
                if (r.planLabel == gone)
                    r.planLabel = nullptr;
            }
        });
    PaintPlanLabel(fixture);
    // In multi-page mode the widgets are visible only when the fixture's page is the page shown.
    // Solo is not considered at this point.
    const bool shown = !MultiPagePlan->isChecked() || PlanPageOf(fixture, MultiPlans->rowCount()) == PlanPageShown();
    icon->setVisible(shown);
    label->setVisible(shown);
}

void TMainForm::FreePlanWidgets(int fixture)
{
    FixtureRecord *f = PlanFixture(fixture);
    if (!f)
        return;
    // A drag on this fixture is dropped, so later mouse moves never reach the deleted icon.
    if (DraggedIcon == fixture) {
        DraggingIcon = 0;
        DraggedIcon = -1;
    }
    // Deleting fires the destroyed handlers, which clear these pointers as well. The explicit
    // nulls keep the record right on their own.
    delete f->planIcon;
    delete f->planLabel;
    f->planIcon = nullptr;
    f->planLabel = nullptr;
    // The selection frames are hidden only when the freed fixture is the selected one.
    if (BackDeviceIcon && fixture == SelectedFixture) {
        BackDeviceIcon->hide();
        BackDeviceLab->hide();
    }
}

void TMainForm::ApplyIconOrientation(int fixture, int orientation)
{
    FixtureRecord *f = PlanFixture(fixture);
    auto *icon = f ? dynamic_cast<TImage *>(f->planIcon) : nullptr;
    // Icons whose DevIcon IsIcon, or fixtures without a panel or DevIcon, keep their picture
    // unturned.
    if (!icon || !f->panel || !f->panel->DevIcon || f->panel->DevIcon->IsIcon())
        return;
    const QImage src = f->panel->DevIcon->Picture().convertToFormat(QImage::Format_ARGB32);
    QImage dst(PlanIconSize, PlanIconSize, QImage::Format_ARGB32);
    dst.fill(Qt::transparent);
    // Only the top-left PlanIconSize square of the source is copied, so larger pictures are
    // cropped and smaller ones leave transparent space.
    const int w = std::min(src.width(), PlanIconSize), h = std::min(src.height(), PlanIconSize);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // OrientedPixel gives each source pixel's place in the destination for the
            // orientation, one of the 8 values that double clicks cycle through.
            const PlanPoint to = OrientedPixel(x, y, orientation);
            dst.setPixel(to.x, to.y, src.pixel(x, y));
        }
    icon->SetPicture(dst);
}

void TMainForm::Image8MouseDown(int fixture, const QPoint &at, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    FixtureRecord *f = PlanFixture(fixture);
    if (!f || !f->planIcon)
        return;
    if (button == Qt::RightButton) {
        Select(fixture);
        return;   // the fixture menu follows
    }
    if (button != Qt::LeftButton)
        return;
    // Dragging starts only while UnlockIcons is unchecked. The same check blocks turning in
    // Image8MouseDblClick.
    if (!ui->UnlockIcons->isChecked()) {
        DraggingIcon = 1;
        DraggedIcon = fixture;
        // The grab point inside the icon, so the icon keeps the same offset under the mouse while
        // it moves.
        dragGrab_ = at;
        f->planIcon->raise();
        if (f->planLabel)
            f->planLabel->raise();
    }
    const int kind = KindOfPlanClick(mods);
    // Ctrl with UserRedMaster1 checked selects the fixture and opens its master PlanIconSize+2
    // pixels right of the icon, in Panel2 coordinates, instead of a click.
    if (kind == 1 && ui->UserRedMaster1->isChecked()) {
        Select(fixture);
        ShowUserRedMaster(fixture, f->planIcon->mapTo(ui->Panel2, QPoint(PlanIconSize + 2, 0)));
    } else {
        DevT1Click(fixture, kind);
    }
    // The seam runs after every left click on an icon, whether or not a drag started.
    CallSeam(WindowSeams().trackEditRefresh);
}

void TMainForm::Image8MouseMove(int fixture, const QPoint &at)
{
    FixtureRecord *f = PlanFixture(fixture);
    if (!DraggingIcon || DraggedIcon != fixture || !f || !f->planIcon)
        return;
    // at is local to the icon. An icon at (100,50) grabbed at (5,5), with the mouse now at (12,9)
    // in it, moves to (107,54) before clamping.
    const QPoint want = f->planIcon->pos() + at - dragGrab_;
    // The position is clamped so the icon stays inside the picture.
    const PlanPoint to = ClampIconPosition(want.x(), want.y(), ui->WallImage->width(), ui->WallImage->height());
    f->planIcon->move(to.x, to.y);
    if (f->planLabel) {
        const PlanPoint l = PlanLabelPosition(to.x, to.y, f->planLabel->width());
        f->planLabel->move(l.x, l.y);
    }
}

void TMainForm::Image8MouseUp(int fixture, Qt::MouseButton button)
{
    FixtureRecord *f = PlanFixture(fixture);
    if (button != Qt::LeftButton || !DraggingIcon || DraggedIcon != fixture || !f || !f->planIcon)
        return;
    // The position is stored only on release; during the drag only the widget moves. It is
    // narrowed to int16.
    f->planX = static_cast<std::int16_t>(f->planIcon->x());
    f->planY = static_cast<std::int16_t>(f->planIcon->y());
    DraggingIcon = 0;
    DraggedIcon = -1;
    PlaceSelectionFrames();
    ShowModified = 1;
}

void TMainForm::Image8MouseDblClick(int fixture)
{
    FixtureRecord *f = PlanFixture(fixture);
    if (!f || ui->UnlockIcons->isChecked())
        return;
    DevT1Click(fixture, 0);
    // Cycles through 0..7, so 7 goes back to 0.
    f->iconOrientation = static_cast<std::uint8_t>((f->iconOrientation + 1) % 8);
    ApplyIconOrientation(fixture, f->iconOrientation);
    // The orientation is part of the show.
    ShowModified = 1;
}

void TMainForm::LabsMouseDown(int fixture, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // Labels need only a valid index, not an existing icon.
    if (!FixtureIndexValid(fixture))
        return;
    if (button == Qt::RightButton) {
        Select(fixture);
        return;
    }
    if (button == Qt::LeftButton)
        DevT1Click(fixture, KindOfPlanClick(mods));
}

void TMainForm::PaintPlanLabel(int fixture)
{
    FixtureRecord *f = PlanFixture(fixture);
    auto *label = f ? dynamic_cast<TLabel *>(f->planLabel) : nullptr;
    if (!label)
        return;
    const bool selected = fixture == SelectedFixture;
    // The background comes from FixtureColour. The selected fixture gets black bold text, every
    // other fixture white regular text.
    label->SetColor(FixtureColour(fixture));
    TFontSettings font = label->Font();
    font.Color = selected ? clBlack : clWhite;
    font.Style = selected ? fsBold : 0;
    label->SetFont(font);
    // Refitted because bold text can be wider than regular text.
    FitPlanLabel(*f);
    if (selected)
        PlaceSelectionFrames();
}

void TMainForm::PlaceSelectionFrames()
{
    if (!BackDeviceIcon)
        return;
    const FixtureRecord *f = PlanFixture(SelectedFixture);
    // The frames follow the selected icon's visibility, and are hidden when nothing is selected or
    // its icon is on another page.
    const bool shown = f && f->planIcon && !f->planIcon->isHidden();
    BackDeviceIcon->setVisible(shown);
    // The label frame also needs a label to surround.
    BackDeviceLab->setVisible(shown && f->planLabel);
    if (!shown)
        return;
    BackDeviceIcon->setGeometry(f->planIcon->geometry().adjusted(-2, -2, 2, 2));
    // Each frame is 2 pixels larger on every side and stacked just under its widget, so the dotted
    // border shows around it but not over it.
    BackDeviceIcon->stackUnder(f->planIcon);
    if (f->planLabel) {
        BackDeviceLab->setGeometry(f->planLabel->geometry().adjusted(-2, -2, 2, 2));
        BackDeviceLab->stackUnder(f->planLabel);
    }
}

// ---- pages -------------------------------------------------------------------------------

int TMainForm::PlanPageShown() const
{
    // With no table or no current row, page 0 is taken.
    const int row = MultiPlans ? MultiPlans->currentRow() : -1;
    return row < 0 ? 0 : row;
}

void TMainForm::SetPlanPages(int rows)
{
    PlanCreate();
    // 0 means a single-page plan. The table still keeps one row, but stays hidden with its page
    // items.
    rows = std::clamp(rows, 0, MaxPlanPages);
    MultiPlans->setRowCount(std::max(rows, 1));
    for (int r = 0; r < MultiPlans->rowCount(); ++r) {
        // setItem replaces any existing item, so running this again relabels every row. Rows are
        // labelled by consecutive character codes starting at 65.
        auto *cell = new QTableWidgetItem(QString(QChar(65 + r)));
        cell->setTextAlignment(Qt::AlignCenter);
        MultiPlans->setItem(r, 0, cell);
        MultiPlans->setRowHeight(r, 18);
    }
    const bool on = rows > 0;
    MultiPagePlan->setChecked(on);
    MultiPlans->setVisible(on);
    for (QAction *a : {AddPlanPage, RemovePlanPage, PlaceOnPage})
        a->setVisible(on);
    if (on) {
        // Turning pages on always starts at the first page.
        MultiPlansSelectCell(0);
    } else {
        for (const FixtureRecord &f : Fixtures) {
            // On a single page every fixture is shown unless Solo is on, in which case only the
            // selected fixture is shown.
            if (f.planIcon)
                f.planIcon->setVisible(!SoloOn || &f == PlanFixture(SelectedFixture));
            if (f.planLabel)
                f.planLabel->setVisible(!SoloOn || &f == PlanFixture(SelectedFixture));
        }
        PlaceSelectionFrames();
    }
}

void TMainForm::MultiPagePlanClick()
{
    // The item toggles its own check.
    SetPlanPages(MultiPagePlan->isChecked() ? 1 : 0);
}

void TMainForm::AddPlanPageClick()
{
    // At most MaxPlanPages rows, and only in multi-page mode.
    if (!MultiPagePlan->isChecked() || MultiPlans->rowCount() >= MaxPlanPages)
        return;
    const int row = MultiPlans->rowCount();
    MultiPlans->insertRow(row);
    auto *cell = new QTableWidgetItem(QString(QChar(65 + row)));
    cell->setTextAlignment(Qt::AlignCenter);
    MultiPlans->setItem(row, 0, cell);
    MultiPlans->setRowHeight(row, 18);
}

void TMainForm::RemovePlanPageClick()
{
    if (!MultiPagePlan->isChecked())
        return;
    const int rows = MultiPlans->rowCount();
    // Removing the only page ends multi-page mode.
    if (rows <= 1) {
        SetPlanPages(0);
        return;
    }
    MultiPlans->removeRow(rows - 1);
    // MoveFixturesOffPages receives the removed page's index after its row is gone. The new last
    // page is then shown.
    MoveFixturesOffPages(rows - 1);
    MultiPlansSelectCell(rows - 2);
}

void TMainForm::PlaceOnPageClick()
{
    if (!MultiPagePlan->isChecked())
        return;
    // Arms placement: the next cell press places fixtures on that page and disarms.
    PlacingOnPage = 1;
    MultiPlans->setCursor(Qt::DragMoveCursor);
}

void TMainForm::MultiPlansSelectCell(int row)
{
    if (row < 0 || row >= MultiPlans->rowCount())
        return;
    if (PlacingOnPage) {
        PlacingOnPage = 0;
        MultiPlans->unsetCursor();
        // The armed state is cleared even when the access level refuses placement. Only a
        // placement count above 0 marks the show modified.
        if (AccessLevel <= 1 && PlaceFixturesOnPage(row) > 0)
            ShowModified = 1;
    }
    {
        // Signals are blocked while the current cell is set from code.
        const QSignalBlocker block(MultiPlans);
        MultiPlans->setCurrentCell(row, 0);
    }
    ShowPlanPage(row);
}

void TMainForm::ShowPlanPage(int page)
{
    const int pages = MultiPlans->rowCount();
    // Bounded by both FixtureCount and the vector size.
    for (int i = 0; i < FixtureCount && i < static_cast<int>(Fixtures.size()); ++i) {
        const FixtureRecord &f = Fixtures[static_cast<std::size_t>(i)];
        // Solo shows only the selected fixture, and only when it is on this page.
        const bool shown = PlanPageOf(i, pages) == page && (!SoloOn || i == SelectedFixture);
        if (f.planIcon)
            f.planIcon->setVisible(shown);
        if (f.planLabel)
            f.planLabel->setVisible(shown);
    }
    PlaceSelectionFrames();
}
