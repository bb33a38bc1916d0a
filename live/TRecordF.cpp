/*
 * Records changes on the DMX input into a recording file, shows a counter, a clock and a live
 * table of input levels, and later stores the recording as scenes of a sequence. Start creates a
 * DmxRecordWriter and a message window whose callback, AppMessage, writes each posted input
 * snapshot in serial order; stop finishes the file with InputClock and releases the window. A 100
 * ms timer refreshes the counters while recording and the table while it is shown. UpdClick splits
 * the finished file into (state, end time) pairs and fills one scene per pair, starting at a new
 * or appended scene. The globals RecordingOn, RecorderWindow, RecordCount and InputClock are set
 * on start and RecordingOn and RecorderWindow are cleared on stop.
 */
#include "TRecordF.h"
#include "FileWrites.h"
#include "platform/Files.h"
#include "ui_RecordF.h"

#include "DmxRecording.h"

#include "BinaryStream.h"
#include "EngineHold.h"
#include "LevelPipeline.h"
#include "MainForm.h"
#include "OutputEngine.h"
#include "PlayState.h"
#include "SceneFixtures.h"
#include "SequenceEditing.h"
#include "ShowFile.h"
#include "ShowModel.h"

#include "controls/RegForm.h"
#include "platform/Files.h"
#include "platform/MsgBox.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <new>

// The one live dialog; set by the constructor and cleared by the destructor only while it still
// points at that dialog.
TRecordF *RecordF = nullptr;
// Starts at 1, so a first dialog checks PlaceOut1; being global, the choice carries over to later
// dialogs.
std::uint8_t PlaceIntoLow = 1;

namespace {
const char *const Caption = "Brantoval-1024";
constexpr int ViewColumns = 8;
constexpr int ViewRows = 6;   // at least; more where the window has room
constexpr int ViewRowHeight = 23;
// Widths in pixels at 96 dpi; SetViewShown scales them, so at 144 dpi the wide window is 418 * 144
// / 96 = 627 pixels.
constexpr int WideWidth = 418;
constexpr int NarrowWidth = 196;

// The main window's scene slider onto `scene`, and the scene change it makes.
void MoveSceneSlider(int scene)
{
    // The slider is set first and the change handler is then called directly.
    MainForm->SetSceneSlider(scene, true);
    MainForm->SliderSceneChange();
}
} // namespace

TRecordF::TRecordF(QWidget *parent) : QDialog(parent), ui(new Ui::TRecordF)
{
    ui->setupUi(this);
    RecordF = this;
    TimerRec = new QTimer(this);
    TimerRec->setObjectName(QStringLiteral("TimerRec"));
    // Ten ticks a second drive both the counters and the live table.
    TimerRec->setInterval(100);
    connect(TimerRec, &QTimer::timeout, this, [this] { TimerRecTimer(); });

    // Grouped, the two checkable buttons are exclusive: checking one unchecks the other.
    auto *recordButtons = new QButtonGroup(this);
    recordButtons->addButton(ui->StartRecord);
    recordButtons->addButton(ui->StopRecord);
    connect(ui->StartRecord, &QPushButton::clicked, this, [this] { StartRecordClick(); });
    connect(ui->StopRecord, &QPushButton::clicked, this, [this] { StopRecordClick(); });
    connect(ui->Upd, &QPushButton::clicked, this, [this] { UpdClick(); });
    connect(ui->PlaceOut1, &QRadioButton::clicked, this, [this] { PlaceClick(); });
    connect(ui->PlaceOut2, &QRadioButton::clicked, this, [this] { PlaceClick(); });
    connect(ui->LabelButton1, &QPushButton::clicked, this, [this] { LabelButton1Click(); });
    connect(ui->ScrollBar1, &QScrollBar::valueChanged, this, [this] { ui->PaintBox1->update(); });
    // The paint box has no paint code of its own; eventFilter paints it and refits its rows on
    // resize.
    ui->PaintBox1->installEventFilter(this);
    // PaintView fills the whole rectangle itself, so Qt need not clear it first.
    ui->PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);

    (PlaceIntoLow ? ui->PlaceOut1 : ui->PlaceOut2)->setChecked(true);
    // The dialog opens narrow with the table hidden and the timer stopped.
    SetViewShown(false);
    RegForm1 = new TRegForm(this);
    RegForm1->Loaded();
}

TRecordF::~TRecordF()
{
    // A recording in progress ends with the window, and its file goes.
    StopRecordClick();
    // The file goes whether or not anything was recorded, and whether or not Store used it.
    platform::RemoveFile(RecordPath());
    if (RecordF == this)
        RecordF = nullptr;
    delete ui;
}

std::string TRecordF::RecordPath() const
{
    return platform::ProgramFolder() + RecordFileName;
}

void TRecordF::StartRecordClick()
{
    // A second start while recording is ignored, keeping the open writer.
    if (Recording())
        return;
    // Store stays off while the file is being written; stop turns it back on.
    ui->Upd->setEnabled(false);
    {
        // The writer, the message window and the shared counters are all set up inside the hold's
        // scope, and the buttons and timer only after it ends.
        HoldEngine hold;
        try {
            writer_ = std::make_unique<DmxRecordWriter>(RecordPath(), DmxInPrev);
        } catch (const StreamError &) {
            // errno is read before anything else can change it.
            platform::NoteWriteError(errno);
            writer_.reset();
        }
        if (writer_) {
            window_ = platform::AllocateMessageWindow(
                [this](std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
                    return AppMessage(msg, wParam, lParam);
                });
            RecorderWindow = window_;
            RecordCount = 0;
            InputClock = 0;
            // Starting from the current serial, only snapshots posted after the start are written.
            lastSerial_ = InputSnapshotSerial.load();
            RecordingOn = 1;
        }
    }
    // On failure the buttons go back to Stop and the user is told; no window or timer was started.
    if (!writer_) {
        ui->StopRecord->setChecked(true);
        TellWriteFailure(RecordPath());
        return;
    }
    ui->StartRecord->setChecked(true);
    TimerRec->start();
}

void TRecordF::StopRecordClick()
{
    if (!Recording())
        return;
    // The globals are cleared and the window released before the writer finishes, so the recording
    // is off before the file's last write.
    RecordingOn = 0;
    RecorderWindow = 0;
    platform::ReleaseMessageWindow(window_);
    window_ = 0;
    ui->StopRecord->setChecked(true);
    ui->Upd->setEnabled(true);
    // The counters are shown once more with their final values, before the count is bumped below.
    ShowCounters();
    try {
        writer_->Finish(InputClock);
    } catch (const StreamError &) {
        platform::NoteWriteError(errno);
        TellWriteFailure(RecordPath());
        // Marks this failure as told, so an AppMessage that called the stop does not tell it a
        // second time.
        writeFailureTold_ = true;
    }
    writer_.reset();
    // The changes become pairs: the count of changes plus one, so 5 written changes give 6.
    RecordCount += 1;
    // The timer keeps running while the live table still needs it.
    if (!InputViewOn)
        TimerRec->stop();
}

std::intptr_t TRecordF::AppMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Any other message, parameter, or a message arriving after the stop is ignored.
    if (msg != RecordInputMessage || lParam != InputChangedParam || !Recording())
        return 0;
    // Every snapshot after the last one written, up to the posted one, in order; one the
    // tick has already reused is gone.
    const std::uint32_t posted = static_cast<std::uint32_t>(wParam);
    // Unsigned subtraction survives serial wraparound: last 0xFFFFFFFE and posted 1 give 3; a
    // difference above 0x7FFFFFFF means an older serial and is dropped, as is one equal to the
    // last.
    const std::uint32_t ahead = posted - lastSerial_;
    if (ahead == 0 || ahead > 0x7FFFFFFFu)
        return 0;
    // With InputSnapshotCount 64, last 10 and posted 100, ahead is 90, so writing starts at 37 and
    // covers the 64 kept snapshots 37 to 100; otherwise it starts right after the last one
    // written.
    std::uint32_t serial = ahead > InputSnapshotCount ? posted - InputSnapshotCount + 1 : lastSerial_ + 1;
    for (;; ++serial) {
        const InputSnapshot &shot = InputSnapshotAt(serial);
        try {
            writer_->Change(shot.clock, shot.levels);
        } catch (const StreamError &) {
            // Told once: the stop's own last write fails the same way or not at all.
            const int error = errno;
            // The serial moves to the posted one before stopping, so nothing of this batch is
            // retried.
            lastSerial_ = posted;
            StopRecordClick();
            if (!writeFailureTold_) {
                platform::NoteWriteError(error);
                TellWriteFailure(RecordPath());
            }
            // Cleared so the next recording tells its own failures.
            writeFailureTold_ = false;
            return 0;
        }
        lastSerial_ = serial;
        // The recording ends itself once MaxRecordedChanges changes are written.
        if (++RecordCount >= MaxRecordedChanges) {
            StopRecordClick();
            return 0;
        }
        if (serial == posted)
            break;
    }
    return 0;
}

void TRecordF::UpdClick()
{
    if (!MainForm)
        return;
    // Any running player is stopped first, so the scenes are changed while nothing plays.
    if (MultiSeqRunning.load())
        MainForm->MultiSeqPlayerClick();
    if (Playing.load())
        MainForm->StopClick();
    // Store is disabled here and re-enabled only by the next stop, so one recording is stored at
    // most once.
    ui->Upd->setEnabled(false);
    // Nothing recorded since the dialog opened: nothing to store.
    if (RecordCount == 0)
        return;

    int s0 = -1;
    SequenceRecord *seq = nullptr;
    std::vector<RecordedPair> pairs;
    {
        HoldEngine hold;
        if (ui->CreateNew->isChecked()) {
            const int before = SequenceCount;
            MainForm->NewSequence(false);
            // NewSequence's failure shows only as an unchanged sequence count.
            if (SequenceCount == before)
                return;
            // The new sequence has become the current one; it gets fixed tempo, fade, cycle flag
            // and modes.
            seq = Sequences[static_cast<std::size_t>(CurSequence)];
            seq->tempo = 120;
            seq->commonFade = 50;
            seq->flags = SeqFlagCycle;
            seq->modes = 1;   // scene time, fade kind 0
        } else {
            if (CurSequence < 0 || CurSequence >= SequenceCount)
                return;
            seq = Sequences[static_cast<std::size_t>(CurSequence)];
            const int before = seq->sceneCount;
            // The slider goes to the last scene before NewSceneClick, which is then judged only by
            // the scene count growing.
            if (before > 0)
                MoveSceneSlider(before - 1);
            MainForm->NewSceneClick();
            if (seq->sceneCount == before)
                return;
        }
        s0 = CurScene;
        // The scene the recording begins at must exist before its levels are cleared.
        if (s0 < 0 || s0 >= seq->sceneCount || !seq->scenes[s0])
            return;
        std::memset(seq->scenes[s0]->levels, 0, sizeof seq->scenes[s0]->levels);

        try {
            // If the split fails, pairs stays empty, so RecordCount becomes 0 and only the cleared
            // scene remains.
            pairs = SplitRecordingFile(platform::ProgramFolder());
        } catch (const StreamError &) {
            TellWriteFailure(platform::ProgramFolder() + RecordFileName);
        }
        RecordCount = static_cast<int>(pairs.size());
        // A sequence holds at most MaxScenes scenes: the rest of the recording is cut.
        const std::size_t room = static_cast<std::size_t>(MaxScenes - s0);
        // With s0 three short of MaxScenes, room is 3, so a 5-pair recording keeps its first 3
        // pairs.
        if (pairs.size() > room) {
            pairs.resize(room);
            platform::ShowMessage(Caption, LimitMessage(NewSceneLimitText, MaxScenes));
        }
        // Scene s0 already exists, so one scene is added for each pair after the first, named from
        // the next number, e.g. "SCENE 4" when three scenes exist; the name's last element is
        // never written.
        for (std::size_t i = 1; i < pairs.size(); ++i) {
            auto *scene = new (std::nothrow) SceneRecord;
            if (!scene) {
                if (ShowFileEvents().memoryAllocationError)
                    ShowFileEvents().memoryAllocationError();
                return;
            }
            const std::string name = "SCENE " + std::to_string(seq->sceneCount + 1);
            std::copy_n(name.begin(), std::min(name.size(), scene->name.size() - 1), scene->name.begin());
            seq->scenes[seq->sceneCount] = scene;
            seq->sceneCount = static_cast<std::int16_t>(seq->sceneCount + 1);
        }
        // Each pair is filled with the previous pair's end time, 0 for the first, so each scene
        // knows where its stretch began.
        std::uint32_t previous = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            FillRecordedScene(*seq->scenes[s0 + static_cast<int>(i)], pairs[i], previous, PlaceIntoLow != 0);
            previous = pairs[i].end;
        }
        // The fixtures take the first recorded scene as the edit, so that selecting the
        // sequence stores the recorded levels and not the edit made before.
        SceneToFixtures();
        ShowModified = 1;
    }
    // Selection and the slider move happen after the hold ends, landing on the first recorded
    // scene.
    MainForm->SelectSequence(CurSequence);
    MoveSceneSlider(s0);
}

void TRecordF::PlaceClick()
{
    // PlaceOut1 means 1, levels 0-511; PlaceOut2 means 0.
    PlaceIntoLow = ui->PlaceOut1->isChecked() ? 1 : 0;
}

void TRecordF::SetViewShown(bool on)
{
    InputViewOn = on;
    ui->ViewPanel->setVisible(on);
    ui->LabelButton1->setText(on ? QStringLiteral("Hide<<\nDMX IN") : QStringLiteral("Show>>\nDMX IN"));
    const int width = (on ? WideWidth : NarrowWidth) * logicalDpiX() / 96;
    setFixedWidth(width);
    // Widening can push the window past the screen edge, so its position is checked each time.
    KeepOnScreen();
    // Hiding the table stops the timer only when no recording needs the counters.
    if (on)
        TimerRec->start();
    else if (!Recording())
        TimerRec->stop();
}

// The wide window grows to the right; near the screen's right edge it moves left, so the
// live view and the window's own buttons stay in sight.
void TRecordF::KeepOnScreen()
{
    QScreen *screen = this->screen();
    if (!screen || !isVisible())
        return;
    const QRect area = screen->availableGeometry();
    // The widget width plus the frame's extra width, which can differ from the frame width before
    // a resize takes effect.
    const int frameWidth = width() + std::max(0, frameGeometry().width() - geometry().width());
    // How far the frame's right edge passes the screen area: with left 1700, width 430 and area
    // right 1919, over is 210 and the window moves 210 pixels left, never past the area's left
    // edge.
    const int over = frameGeometry().left() + frameWidth - (area.right() + 1);
    if (over > 0)
        move(std::max(area.left(), pos().x() - over), pos().y());
}

void TRecordF::LabelButton1Click()
{
    SetViewShown(!InputViewOn);
}

void TRecordF::FormActivate()
{
    // Showing the dialog reapplies the table state, so width, label and timer match InputViewOn.
    SetViewShown(InputViewOn);
}

void TRecordF::ShowCounters()
{
    ui->Dig->setText(QString::number(RecordCount));
    ui->Time->setText(QString::fromStdString(RecordClockText(InputClock)));
}

void TRecordF::TimerRecTimer()
{
    if (Recording())
        ShowCounters();
    if (InputViewOn)
        ui->PaintBox1->update();
}

void TRecordF::PaintView()
{
    QPainter p(ui->PaintBox1);
    p.fillRect(ui->PaintBox1->rect(), palette().window());
    const double scale = logicalDpiX() / 96.0;
    QFont numbers = font();
    numbers.setPointSize(7);
    QFont values = font();
    values.setPointSize(8);
    // The scroll value counts rows, so value 3 starts the table at channel 24.
    const int first = ui->ScrollBar1->value() * ViewColumns;
    const int rows = ShownViewRows();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < ViewColumns; ++col) {
            const int channel = first + row * ViewColumns + col;
            // Cells past the last input channel stay blank in the last row.
            if (channel >= MaxInputChannels)
                continue;
            // Each cell is 24 by 23 units at 96 dpi: a 10-unit channel number above a 13-unit
            // level.
            const int x = int((col * 24) * scale);
            const int y = int((row * ViewRowHeight) * scale);
            p.setFont(numbers);
            p.setPen(Qt::blue);
            p.drawText(QRect(x, y, int(24 * scale), int(10 * scale)), Qt::AlignCenter,
                       QString::asprintf("%03d", channel + 1));
            const std::uint8_t v = DmxInPrev[channel];
            p.setFont(values);
            // A nonzero level is red, zero is grey.
            p.setPen(v ? QColor(Qt::red) : QColor(0xC0, 0xC0, 0xC0));
            p.drawText(QRect(x, y + int(10 * scale), int(24 * scale), int(13 * scale)), Qt::AlignCenter,
                       QString::asprintf("%03d", v));
        }
    }
}

int TRecordF::ShownViewRows() const
{
    // At least 1, so the division below cannot be by zero.
    const int rowHeight = std::max(1, int(ViewRowHeight * logicalDpiX() / 96.0));
    // The table shows at least ViewRows rows, more when the box is taller.
    return std::max(ViewRows, ui->PaintBox1->height() / rowHeight);
}

// The table takes the height the window gives it: as many rows as fit, the scroll bar
// stepping by a page of them.
void TRecordF::FitViewRows()
{
    const int rows = ShownViewRows();
    // The last scroll value leaves the final rows filling the view: with 512 channels there are 64
    // rows, so 6 shown rows give a maximum of 58.
    ui->ScrollBar1->setMaximum(std::max(0, (MaxInputChannels + ViewColumns - 1) / ViewColumns - rows));
    ui->ScrollBar1->setPageStep(rows);
}

bool TRecordF::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == ui->PaintBox1 && e->type() == QEvent::Paint) {
        PaintView();
        // The paint is consumed here; resize is passed on after refitting.
        return true;
    }
    if (watched == ui->PaintBox1 && e->type() == QEvent::Resize)
        FitViewRows();
    return QDialog::eventFilter(watched, e);
}

void TRecordF::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TRecordF::closeEvent(QCloseEvent *e)
{
    bool canClose = true;
    // RegForm1 can veto the close, which then ignores the event.
    RegForm1->CloseQuery(this, canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
