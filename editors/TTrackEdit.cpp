/*
 * A tool window for editing one fixture's pan and tilt path across a chosen range of scenes, drawn
 * on a 256 by 256 field. FormActivate fills the scene range and the fixture list, and SelectRow
 * takes a fixture through TrackTakeFixture. The field's painting and mouse events arrive through
 * the event filter and become calls to TrackMovePoint, TrackMoveBox and TrackCatch. Mouse edits,
 * generator pages and mirroring end in Changed, which enables Restore and pushes the scene to the
 * fixtures and the output. The window shares globals such as TrackEdit, TrackZoom, TrackFirst,
 * TrackLast, PencilOn and PencilScene, and CloseStep commits pending edits and stores the window's
 * place before it is deleted.
 */
#include "TTrackEdit.h"
#include "ui_TrackEdit.h"

#include "TGraphEdit.h"
#include "ValueChart.h"

#include "app/FixtureArea.h"
#include "app/MainForm.h"
#include "app/OutputEngine.h"
#include "app/PlayState.h"
#include "app/SceneFixtures.h"
#include "app/SequenceEditing.h"

#include "controls/RegForm.h"

#include "platform/MsgBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>

// The constructor sets this pointer, and the destructor or closeEvent clears it, so MakeTrackEdit
// builds a new window only when none is alive.
TTrackEdit *TrackEdit = nullptr;

namespace {
bool placeRestored = false;   // the settings store's place is taken once per run
} // namespace

// Returns the live window or constructs one; the constructor itself stores the new object into
// TrackEdit.
TTrackEdit *MakeTrackEdit()
{
    if (!TrackEdit)
        new TTrackEdit;
    return TrackEdit;
}

TTrackEdit::TTrackEdit(QWidget *parent) : QWidget(parent), ui(new Ui::TTrackEdit)
{
    ui->setupUi(this);
    TrackEdit = this;
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    RegForm1 = new TRegForm(this);
    const TrackPlace &p = TrackWindowPlace;
    setGeometry(p.left, p.top, p.width, p.height);
    // Only the first window of a run calls Loaded; later windows only use the place CloseStep last
    // wrote into TrackWindowPlace.
    if (!placeRestored) {
        RegForm1->Loaded();
        placeRestored = true;
    }
    // Never larger than the screen, and on it.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect avail = s->availableGeometry();
        QRect g = geometry();
        g.setWidth(std::min(g.width(), avail.width()));
        g.setHeight(std::min(g.height(), avail.height()));
        // The width is capped first, so the clamp bounds never cross. Example: available 0..1919
        // and width 400 give a left edge of at most 1920-400=1520, keeping the right edge at 1919.
        g.moveLeft(std::clamp(g.left(), avail.left(), avail.right() - g.width() + 1));
        g.moveTop(std::clamp(g.top(), avail.top(), avail.bottom() - g.height() + 1));
        setGeometry(g);
    }
    ui->Field->installEventFilter(this);
    ui->Field->setMouseTracking(true);
    ui->Field->setAutoFillBackground(false);

    // FieldMouse shows or hides actions()[0] and actions()[1] by position, so From Scene and To
    // Scene must stay the first two actions added.
    FieldPopup = new QMenu(this);
    // rightScene_ is zero-based and the spin boxes are one-based, hence the +1.
    QAction *from = FieldPopup->addAction(QStringLiteral("From Scene"), this, [this] {
        if (rightScene_ >= 0)
            ui->From->setValue(rightScene_ + 1);
    });
    from->setObjectName(QStringLiteral("FromScene"));
    QAction *to = FieldPopup->addAction(QStringLiteral("To Scene"), this, [this] {
        if (rightScene_ >= 0)
            ui->To->setValue(rightScene_ + 1);
    });
    to->setObjectName(QStringLiteral("ToScene"));
    QAction *all = FieldPopup->addAction(QStringLiteral("View All"), this, [this] {
        ui->From->setValue(1);
        ui->To->setValue(ui->To->maximum());
    });
    all->setObjectName(QStringLiteral("ViewAll"));
    // Cancel is not in the popup; it is added to the window so its Ctrl+Z shortcut reaches
    // UndoClick.
    auto *cancel = new QAction(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    addAction(cancel);
    connect(cancel, &QAction::triggered, this, &TTrackEdit::UndoClick);

    // SetZoom clamps to 1..4, so Plus at 4 stays 4 and Minus at 1 gives 0, which is raised back to
    // 1.
    connect(ui->Plus, &QToolButton::clicked, this, [this] { SetZoom(TrackZoom * 2); });
    connect(ui->Minus, &QToolButton::clicked, this, [this] { SetZoom(TrackZoom / 2); });
    // Keeps From no greater than To. The corrective setValue emits valueChanged again, so
    // RangeChanged then runs once inside the nested call and once here.
    connect(ui->From, &QSpinBox::valueChanged, this, [this] {
        if (ui->From->value() > ui->To->value())
            ui->From->setValue(ui->To->value());
        RangeChanged();
    });
    connect(ui->To, &QSpinBox::valueChanged, this, [this] {
        if (ui->To->value() < ui->From->value())
            ui->To->setValue(ui->From->value());
        RangeChanged();
    });
    // The index i is both the page number in Pages and the case number in ApplyGenerator, so the
    // two arrays must keep this order.
    QToolButton *tools[] = {ui->ResizeTool, ui->RotateTool, ui->LineTool, ui->PolygonTool, ui->CircleTool, ui->StarTool};
    for (int i = 0; i < 6; ++i)
        connect(tools[i], &QToolButton::clicked, this, [this, i] { ShowPage(i); });
    QPushButton *applies[] = {ui->ResizeApply, ui->RotateApply, ui->LineApply, ui->PolygonApply, ui->CircleApply, ui->StarApply};
    for (int i = 0; i < 6; ++i)
        connect(applies[i], &QPushButton::clicked, this, [this, i] { ApplyGenerator(i); });
    connect(ui->MirrorPan, &QPushButton::clicked, this, [this] { Mirror(0); });
    connect(ui->MirrorTilt, &QPushButton::clicked, this, [this] { Mirror(1); });
    connect(ui->Restore, &QPushButton::clicked, this, &TTrackEdit::UndoClick);
    // The main window's Monitor and panel show the values the edit left on the fixtures.
    connect(ui->OKButton, &QPushButton::clicked, this, [this] {
        close();
        if (MainForm)
            MainForm->Reselect(SelectedFixture);
    });
    connect(ui->PencilButton, &QToolButton::clicked, this, &TTrackEdit::PencilClick);
    connect(ui->DevList, &QTableWidget::cellClicked, this, [this](int row, int) { SelectRow(row, true); });
    ui->CircleTool->setChecked(true);
    // Page 4 is the circle page, matching the checked CircleTool.
    ShowPage(4);
    // Restore being enabled serves as the flag for an edit not yet restored; SelectRow, CloseStep
    // and RestoreEnabled read it.
    ui->Restore->setEnabled(false);
}

TTrackEdit::~TTrackEdit()
{
    if (TrackEdit == this)
        TrackEdit = nullptr;
    // Clears pencil mode so it does not stay set after the window is gone.
    PencilOn = false;
    delete ui;
}

bool TTrackEdit::RestoreEnabled() const
{
    return ui->Restore->isEnabled();
}

// ---- set-up ----------------------------------------------------------------------------

void TTrackEdit::FormActivate()
{
    TrackInactive = false;
    // DevT1Click, called from SelectRow, can lead back here; listClicking_ and settingUp_ keep
    // that nested activation from rebuilding the window mid-setup.
    if (listClicking_ || settingUp_)
        return;
    const SequenceRecord *seq = CurrentSequenceRecord();
    // With no sequence, no current record or no valid selected fixture, the window closes instead
    // of showing an empty field.
    if (SequenceCount < 1 || !seq || !FixtureIndexValid(SelectedFixture)) {
        hide();
        close();
        return;
    }
    settingUp_ = true;
    // The pencil is offered only while nothing plays and the sequence has more than one scene.
    ui->PencilButton->setVisible(!Playing.load() && seq->sceneCount > 1);
    SetZoom(TrackZoom);
    TrackTakeSequence(CurSequence);
    {
        // Signals are blocked so the From/To lambdas do not clamp or call RangeChanged against
        // half-set ranges.
        const QSignalBlocker b1(ui->From), b2(ui->To);
        // std::max keeps the range valid when the sequence has zero scenes.
        ui->From->setRange(1, std::max(1, static_cast<int>(seq->sceneCount)));
        ui->To->setRange(1, std::max(1, static_cast<int>(seq->sceneCount)));
        ui->From->setValue(1);
        ui->To->setValue(seq->sceneCount);
    }
    {
        const QSignalBlocker block(ui->DevList);
        ui->DevList->setRowCount(FixtureCount);
        for (int i = 0; i < FixtureCount; ++i) {
            auto *item = new QTableWidgetItem(platform::FromBytes(FixtureName(Fixtures[static_cast<std::size_t>(i)])));
            ui->DevList->setItem(i, 0, item);
        }
        ui->DevList->resizeRowsToContents();
    }
    // A negative selection falls back to row 0; fromList false keeps the main window from being
    // told again.
    const int row = SelectedFixture >= 0 ? SelectedFixture : 0;
    ui->DevList->setCurrentCell(row, 0);
    SelectRow(row, false);
    settingUp_ = false;
}

void TTrackEdit::SelectRow(int row, bool fromList)
{
    if (row < 0 || row >= FixtureCount)
        return;
    // An unrestored edit is pushed to the fixtures before another fixture is taken, and Restore is
    // disabled so it cannot act on the new fixture.
    if (ui->Restore->isEnabled())
        SceneToFixtures();
    TrackTakeFixture(row);
    boxShown_ = false;
    ui->Restore->setEnabled(false);
    if (fromList && MainForm) {
        // listClicking_ stays set while the main window and graph editor react, so FormActivate
        // returns early if it is triggered meanwhile.
        listClicking_ = true;
        MainForm->DevT1Click(row, 0);
        if (GraphEdit)
            GraphEdit->SelectFixtureRow(row, true);
        listClicking_ = false;
    }
    const FixtureRecord &f = Fixtures[static_cast<std::size_t>(row)];
    // Group is offered only in a nonzero TrackMode with the master link active and both the pan
    // and tilt channel states equal to 2; otherwise it is also unchecked.
    const bool group = TrackMode != 0 && MasterLinkActive && f.states[TrackPan] == 2 && f.states[TrackTilt] == 2;
    if (!group)
        ui->Group->setChecked(false);
    ui->Group->setVisible(group);
    ui->PencilButton->setEnabled(TrackMode != 0);
    ui->Field->update();
}

void TTrackEdit::RangeChanged()
{
    // Spin boxes count from 1 and the track range from 0: From 3 and To 5 give TrackFirst 2 and
    // TrackLast 4.
    TrackFirst = ui->From->value() - 1;
    TrackLast = ui->To->value() - 1;
    // The selection box belongs to points of the old range, so it is dropped.
    boxShown_ = false;
    ui->Field->update();
}

void TTrackEdit::SetZoom(int zoom)
{
    TrackZoom = std::clamp(zoom, 1, 4);
    // The extra pixel holds the last grid line at 256*zoom: zoom 2 gives 513 pixels with lines
    // from 0 to 512.
    ui->Field->setFixedSize(256 * TrackZoom + 1, 256 * TrackZoom + 1);
    ui->Field->update();
}

void TTrackEdit::ShowPage(int page)
{
    ui->Pages->setCurrentIndex(page);
}

// ---- close -------------------------------------------------------------------------------

void TTrackEdit::CloseStep()
{
    // A pending edit is committed before the place is stored; TrackPlace takes height, width, left
    // and top in that order.
    if (ui->Restore->isEnabled())
        SceneToStage();
    const QRect g = geometry();
    TrackWindowPlace = TrackPlace{g.height(), g.width(), g.left(), g.top()};
}

void TTrackEdit::FormDeactivate()
{
    EndPencil();
    CloseStep();
    TrackInactive = true;
}

void TTrackEdit::closeEvent(QCloseEvent *event)
{
    EndPencil();
    CloseStep();
    bool canClose = true;
    // canClose is not read afterwards; the close is accepted in every case.
    RegForm1->CloseQuery(this, canClose);
    event->accept();
    // Gone for the program at once; the form itself goes when its close has returned.
    if (TrackEdit == this)
        TrackEdit = nullptr;
    deleteLater();
}

// ---- painting ----------------------------------------------------------------------------

bool TTrackEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Field has no paint code of its own; returning true here stops its default painting, while
    // mouse events are passed on after FieldMouse has seen them.
    if (watched == ui->Field) {
        if (event->type() == QEvent::Paint) {
            QPainter p(ui->Field);
            PaintField(p);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease)
            FieldMouse(event);
    }
    return QWidget::eventFilter(watched, event);
}

void TTrackEdit::PaintField(QPainter &p)
{
    const int z = TrackZoom;
    p.fillRect(ui->Field->rect(), Qt::white);
    if (!TrackUsable())
        return;
    p.setPen(QColor(0x80, 0x80, 0x80));
    // Grid lines every 16 units give 17 lines in each direction; the black lines mark the centre
    // at 128.
    for (int i = 0; i <= 256; i += 16) {
        p.drawLine(i * z, 0, i * z, 256 * z);
        p.drawLine(0, i * z, 256 * z, i * z);
    }
    p.setPen(Qt::black);
    p.drawLine(128 * z, 0, 128 * z, 256 * z);
    p.drawLine(0, 128 * z, 256 * z, 128 * z);
    // The saved path, the one "Restore" returns to.
    QPolygon saved, current;
    for (int s = TrackFirst; s <= TrackLast; ++s) {
        // The saved vectors can be shorter than the range; scenes beyond them are left out of the
        // grey line but still drawn in red.
        if (s < static_cast<int>(SavedPan16.size()) && s < static_cast<int>(SavedTilt16.size()))
            saved << QPoint(SavedPan16[static_cast<std::size_t>(s)] * z / 256, SavedTilt16[static_cast<std::size_t>(s)] * z / 256);
        current << QPoint(TrackValue(TrackFixture, s, Axis::Pan) * z / 256, TrackValue(TrackFixture, s, Axis::Tilt) * z / 256);
    }
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawPolyline(saved);
    p.setPen(Qt::red);
    p.drawPolyline(current);
    QFont small = p.font();
    small.setPointSize(7);
    p.setFont(small);
    for (int s = TrackFirst; s <= TrackLast; ++s) {
        // Points use the coarse values, so they can sit slightly off the red line drawn from
        // full-precision values.
        const int x = TrackCoarse(TrackFixture, s, Axis::Pan) * z, y = TrackCoarse(TrackFixture, s, Axis::Tilt) * z;
        p.fillRect(QRect(x - 2, y - 2, 4, 4), Qt::blue);
        p.setPen(Qt::darkBlue);
        // The number beside the point, kept on the field near its edges.
        const int tx = x > 256 * z - 24 ? x - 20 : x + 3;
        const int ty = y < 12 ? y + 12 : y - 3;
        p.drawText(tx, ty, QString::number(s + 1));
    }
    if (banding_) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The band is kept in widget pixels and normalized so a drag in any direction draws
        // correctly.
        p.drawRect(QRect(band0_, band1_).normalized());
    }
    if (boxShown_) {
        p.save();
        // XOR drawing lets the box show over any colour of grid or path.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(QColor(Qt::magenta), 1));
        p.setBrush(QColor(Qt::yellow));
        // box_ is in field units and is scaled by the zoom here.
        p.drawRect(QRect(QPoint(box_.left * z, box_.top * z), QPoint(box_.right * z, box_.bottom * z)));
        p.restore();
    }
}

// ---- mouse -------------------------------------------------------------------------------

QPoint TTrackEdit::FieldPoint(const QPoint &at) const
{
    // Pixels are divided by the zoom and clamped to the field: x=513 at zoom 2 gives 256, clamped
    // to 255.
    return QPoint(std::clamp(at.x() / TrackZoom, 0, 255), std::clamp(at.y() / TrackZoom, 0, 255));
}

void TTrackEdit::OutputPoint(int scene)
{
    // While playing, the output is left alone; edits reach the fixtures only through Changed.
    if (Playing.load() || !FixtureIndexValid(TrackFixture))
        return;
    const FixtureRecord &f = Fixtures[static_cast<std::size_t>(TrackFixture)];
    // The pan and tilt channels sit at the fixture's start plus the TrackPan and TrackTilt
    // offsets.
    SetChannelLevel(f.start + TrackPan, static_cast<std::uint8_t>(TrackCoarse(TrackFixture, scene, Axis::Pan)));
    SetChannelLevel(f.start + TrackTilt, static_cast<std::uint8_t>(TrackCoarse(TrackFixture, scene, Axis::Tilt)));
}

void TTrackEdit::ShowValues(int scene)
{
    // A negative scene clears both readouts.
    if (scene < 0) {
        ui->PanValue->clear();
        ui->TiltValue->clear();
        return;
    }
    ui->PanValue->setText(QString::number(TrackCoarse(TrackFixture, scene, Axis::Pan)));
    ui->TiltValue->setText(QString::number(TrackCoarse(TrackFixture, scene, Axis::Tilt)));
}

void TTrackEdit::FieldMouse(QEvent *event)
{
    auto *e = static_cast<QMouseEvent *>(event);
    if (!TrackUsable())
        return;
    const QPoint raw = e->position().toPoint();
    const QPoint at = FieldPoint(raw);
    // Shift and Control are passed on as keepPan and keepTilt to the move functions.
    const bool keepPan = e->modifiers() & Qt::ShiftModifier, keepTilt = e->modifiers() & Qt::ControlModifier;
    const QEvent::Type type = event->type();

    // In pencil mode each move sets the point of PencilScene; a left release fixes it and steps to
    // the next scene, moving the main window's scene slider with it.
    if (PencilOn) {
        if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            TrackMovePoint(PencilScene, at.x(), at.y(), keepPan, keepTilt);
            OutputPoint(PencilScene);
            ShowValues(PencilScene);
            ui->Field->update();
        }
        if (type != QEvent::MouseButtonRelease || e->button() != Qt::LeftButton)
            return;
        ShowValues(-1);
        // Example: with TrackFirst 0 and TrackLast 3, four left releases set scenes 0 to 3 and the
        // fourth ends the pencil.
        if (PencilScene >= TrackLast) {
            Changed();
            EndPencil();
            return;
        }
        ++PencilScene;
        Changed();
        if (MainForm) {
            MainForm->SetSceneSlider(PencilScene);
            MainForm->SliderSceneChange();
        }
        return;
    }

    if (type == QEvent::MouseButtonPress) {
        // A left press inside the shown box starts dragging it; outside, the box is dropped and
        // the press falls through to the point hit test.
        if (boxShown_ && e->button() == Qt::LeftButton) {
            if (box_.Contains(at.x(), at.y())) {
                boxDragging_ = true;
                boxGrab_ = at;
                return;
            }
            boxShown_ = false;
            ui->Field->unsetCursor();
        }
        // TrackPointAt returns a negative value when no point is under the mouse.
        const int scene = TrackPointAt(at.x(), at.y());
        if (scene >= 0) {
            ShowValues(scene);
            if (e->button() == Qt::RightButton) {
                rightScene_ = scene;
                FieldPopup->actions()[0]->setVisible(true);
                FieldPopup->actions()[1]->setVisible(true);
                FieldPopup->popup(ui->Field->mapToGlobal(raw));
            } else if (e->button() == Qt::LeftButton) {
                dragScene_ = scene;
            }
            return;
        }
        // A right press on empty field offers only View All.
        if (e->button() == Qt::RightButton) {
            FieldPopup->actions()[0]->setVisible(false);
            FieldPopup->actions()[1]->setVisible(false);
            FieldPopup->popup(ui->Field->mapToGlobal(raw));
            return;
        }
        if (e->button() == Qt::LeftButton) {
            banding_ = true;
            band0_ = band1_ = raw;
        }
        return;
    }
    if (type == QEvent::MouseMove) {
        if (dragScene_ >= 0) {
            TrackMovePoint(dragScene_, at.x(), at.y(), keepPan, keepTilt);
            OutputPoint(dragScene_);
            ShowValues(dragScene_);
            ui->Field->update();
        } else if (boxDragging_) {
            // boxGrab_ moves only when TrackMoveBox reports a move, so a refused step is carried
            // into the next delta.
            if (TrackMoveBox(box_, at.x() - boxGrab_.x(), at.y() - boxGrab_.y(), keepPan, keepTilt)) {
                boxGrab_ = at;
                // The first selected scene stands for the whole box in the output and readouts.
                const int first = TrackSelected.empty() ? -1 : TrackSelected.front();
                if (first >= 0) {
                    OutputPoint(first);
                    ShowValues(first);
                }
            }
            ui->Field->update();
        } else if (banding_) {
            band1_ = raw;
            ui->Field->update();
        }
        return;
    }
    // Release.
    if (dragScene_ >= 0) {
        // The final move uses the release position, then Changed commits it.
        TrackMovePoint(dragScene_, at.x(), at.y(), keepPan, keepTilt);
        dragScene_ = -1;
        Changed();
    } else if (boxDragging_) {
        boxDragging_ = false;
        // The release delta is applied and Changed runs whether or not TrackMoveBox moved
        // anything.
        TrackMoveBox(box_, at.x() - boxGrab_.x(), at.y() - boxGrab_.y(), keepPan, keepTilt);
        Changed();
    } else if (banding_) {
        banding_ = false;
        const QPoint a = FieldPoint(band0_), b = FieldPoint(raw);
        // TrackCatch fills box_ from the band's corners; its result decides whether the box is
        // shown.
        boxShown_ = TrackCatch(a.x(), a.y(), b.x(), b.y(), box_);
        if (boxShown_)
            ui->Field->setCursor(Qt::SizeAllCursor);
    }
    ShowValues(-1);
    ui->Field->update();
}

void TTrackEdit::Changed()
{
    ui->Restore->setEnabled(true);
    ShowModified = 1;
    // The fixtures follow the edited scene at once: the main window stores their values
    // into the current scene whenever it leaves it, which would undo the edit.
    SceneToStage();
    ui->Field->update();
}

// The fixtures take the edited scene and, while nothing plays, the output follows.
void TTrackEdit::SceneToStage()
{
    SceneToFixtures();
    if (MainForm)
        MainForm->EditedSceneToOutput();
}

// ---- pencil --------------------------------------------------------------------------------

void TTrackEdit::PencilClick()
{
    // A second click, TrackMode 0 or an unusable track turns the pencil off instead of on.
    if (PencilOn || TrackMode == 0 || !TrackUsable()) {
        EndPencil();
        return;
    }
    PencilOn = true;
    ui->PencilButton->setChecked(true);
    // The fixture list and scene range are locked so the fixture and TrackLast stay fixed while
    // the pencil walks the scenes.
    ui->DevList->setEnabled(false);
    ui->VisibleScenes->setEnabled(false);
    PencilScene = TrackFirst;
    ui->Field->setCursor(PencilCursor());
    if (MainForm) {
        MainForm->SetSceneSlider(PencilScene);
        MainForm->SliderSceneChange();
    }
}

// Safe to call when the pencil is already off; deactivation and closing call it every time.
void TTrackEdit::EndPencil()
{
    PencilOn = false;
    ui->PencilButton->setChecked(false);
    ui->DevList->setEnabled(true);
    ui->VisibleScenes->setEnabled(true);
    ui->Field->unsetCursor();
}

// ---- generators and restore ---------------------------------------------------------------

void TTrackEdit::UpdateVisible()
{
    Changed();
    // Edits of a group cannot be restored.
    if (ui->Group->isChecked() && MasterLinkActive)
        ui->Restore->setEnabled(false);
}

void TTrackEdit::ApplyGenerator(int page)
{
    // The group flag needs Group both visible and checked, so a checkbox left checked but hidden
    // by SelectRow has no effect.
    const bool group = ui->Group->isVisible() && ui->Group->isChecked();
    bool done = false;
    switch (page) {
    case 0: done = TrackResize(ui->XPercent->value(), ui->YPercent->value(), group); break;
    case 1: done = TrackRotate(ui->Angle->value(), group); break;
    case 2: done = TrackLine(group); break;
    case 3: done = TrackPolygon(ui->PolySize->value(), ui->Vertex->value(), group); break;
    case 4: done = TrackCircle(ui->CircleSize->value(), ui->CircleFactor->value(), group); break;
    case 5: done = TrackStar(ui->DOut->value(), ui->DIn->value(), group); break;
    default: break;
    }
    // Generators return false when nothing changed, leaving Restore and the fixtures as they were.
    if (done)
        UpdateVisible();
}

void TTrackEdit::Mirror(int axis)
{
    const bool group = ui->Group->isVisible() && ui->Group->isChecked();
    if (TrackMirror(axis == 0 ? Axis::Pan : Axis::Tilt, group))
        UpdateVisible();
}

void TTrackEdit::UndoClick()
{
    // When TrackRestore reports nothing restored, Restore stays enabled and nothing is pushed to
    // the fixtures.
    if (!TrackRestore())
        return;
    ui->Restore->setEnabled(false);
    SceneToStage();
    ui->Field->update();
}
