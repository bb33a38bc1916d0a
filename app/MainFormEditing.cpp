// The "Sequences" and "Scenes" areas of the main window: creating, deleting, splitting,
// merging and renaming sequences, inserting, deleting, stepping and naming scenes, the
// scene clipboard, the hot sequences and the show name. The table work is done by
// SequenceEditing; these handlers check the guards and keep the controls in step.
#include "MainForm.h"
#include "ui_MainForm.h"

#include "OwnedHooks.h"

#include "EngineHold.h"
#include "OutputEngine.h"
#include "PlayControl.h"
#include "PlayState.h"
#include "SceneFixtures.h"
#include "SequenceEditing.h"
#include "ShowFile.h"
#include "ShowModel.h"
#include "StartupState.h"
#include "WindowSeams.h"

#include "controls/SpeedButton.h"
#include "fixtures/TDesign.h"

#include "platform/MsgBox.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// Title of every message box raised from this file, both the limit notices and the delete
// confirmations.
const char *const AppCaption = "Brantoval-1024";
// Longest sequence name kept, in bytes: CutSequenceName trims anything longer before it reaches
// the table or the combo box.
constexpr std::size_t MaxSequenceName = 255;

// Calls a function with the button of every mouse release (or, with `onPress`, of every
// press) on the watched widget; the event goes on to the widget as usual.
class MouseButtonFilter : public QObject {
public:
    // The filter is parented to the widget it watches, so it is deleted with that widget, and `f`
    // is moved in to be called for each matching event.
    MouseButtonFilter(QObject *parent, QEvent::Type type, std::function<void(Qt::MouseButton)> f)
        : QObject(parent), type_(type), f_(std::move(f))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the one event type given at construction is reported; the cast to QMouseEvent holds
        // because both uses in this file pass a mouse press or release type.
        if (event->type() == type_)
            f_(static_cast<QMouseEvent *>(event)->button());
        // The base filter returns false, so the event still reaches the watched widget and its
        // normal click handling is not lost.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void(Qt::MouseButton)> f_;
};

// Access levels 0 and 1 may edit the show; any higher level makes every guarded handler below
// return without changing anything.
bool EditingLocked()
{
    return AccessLevel > 1;
}

// The sequence table must not change under a running player; background play goes on
// while the table is edited (the table operations hold the engine and move its indices).
bool EngineRunsSequences()
{
    // Both flags are atomics read with load(), so the check sees the player's current state
    // without a lock.
    return Playing.load() || MultiSeqRunning.load();
}

// The name dialog, or the default text and the first choice when there is none yet.
// `choice` comes in as the dialog's preselection (3 offers "Inherited").
bool AskName(const char *label, std::string &text, bool firstSceneChoice, int &choice)
{
    // The seam is a callable in WindowSeams; an empty one means no name dialog has been installed.
    const auto &dialog = WindowSeams().seqNameDialog;
    if (!dialog) {
        // Without a dialog the text stays as the caller passed it, the first choice is taken and
        // the answer counts as confirmed, so callers go on as if the user pressed OK.
        choice = 1;
        return true;
    }
    // The dialog may rewrite both `text` and `choice`; RenameSeqClick and RenameScene2Click stop
    // on false, while NewSequence and SplitSequence1Click ignore the result and use whatever text
    // comes back.
    return dialog(label, text, firstSceneChoice, choice);
}

std::string SequenceDefaultName(int number)
{
    // Example: with three sequences in the table NewSequence calls this with 3 and offers
    // "SEQUENCE 3" as the name.
    return "SEQUENCE " + std::to_string(number);
}

std::string CutSequenceName(const std::string &name)
{
    // Names up to MaxSequenceName bytes pass unchanged; a 300-byte name keeps its first 255 bytes.
    return name.substr(0, std::min(name.size(), MaxSequenceName));
}

// A fixture channel's default from its type's panel, -1 when there is none.
int PanelDefault(int fixture, int channel)
{
    // Out-of-range fixture indices give -1 instead of reading past the end of Fixtures.
    if (fixture < 0 || fixture >= static_cast<int>(Fixtures.size()))
        return -1;
    const TDesign *panel = Fixtures[static_cast<std::size_t>(fixture)].panel;
    // A fixture without a panel, or a channel outside the panel's DspChannels range, also yields
    // the "no default" value -1.
    if (!panel || channel < 0 || channel >= DspChannels)
        return -1;
    // The default comes from the panel's DefaultStates array for that channel.
    return panel->DefaultStates[channel];
}

void ReportMemoryError()
{
    // The allocation-error hook is optional; without it a failed insert is silently dropped.
    if (ShowFileEvents().memoryAllocationError)
        ShowFileEvents().memoryAllocationError();
}

void ShowLimit(const char *text)
{
    // Composes the given text with MaxSequences through LimitMessage and shows it under the
    // application caption.
    platform::ShowMessage(AppCaption, LimitMessage(text, MaxSequences));
}

void TableEdited()
{
    // Each structural table change invalidates the undo block and marks the show modified; renames
    // and name edits below set only ShowModified and leave the undo block alone.
    UndoBlockValid = 0;
    ShowModified = 1;
}

} // namespace

void TMainForm::EditingCreate()
{
    // Every handler calls this first, so the signal wiring is done exactly once whichever entry
    // point runs first; the flag is set before TransportCreate so a re-entrant call from there
    // returns at once.
    if (editingCreated_)
        return;
    editingCreated_ = true;
    TransportCreate();

    // Each button and its menu action run the same handler, so the guards inside the handlers
    // cover both paths.
    connect(ui->NewSeq, &QPushButton::clicked, this, [this] { NewSeqClick(); });
    connect(ui->NewSeq1, &QAction::triggered, this, [this] { NewSeqClick(); });
    connect(ui->DelSeq, &QPushButton::clicked, this, [this] { DelSeqClick(); });
    connect(ui->DelSeq1, &QAction::triggered, this, [this] { DelSeqClick(); });
    connect(ui->SplitSequence1, &QAction::triggered, this, [this] { SplitSequence1Click(); });
    connect(ui->MergeSequences1, &QAction::triggered, this, [this] { MergeSequences1Click(); });
    connect(ui->RenameSeq, &QAction::triggered, this, [this] { RenameSeqClick(); });
    // QComboBox::activated fires only on a user choice, not on setCurrentIndex, so only picks in
    // the box are tagged Box and save the fixtures' edit first.
    connect(ui->Sequence, &QComboBox::activated, this, [this] { SequenceChangeFrom(ChangeSource::Box); });
    // A release picks the step direction: SeqNumMouseUp goes back on the right button and forward
    // on any other.
    ui->SeqNum->installEventFilter(new MouseButtonFilter(ui->SeqNum, QEvent::MouseButtonRelease,
                                                         [this](Qt::MouseButton b) { SeqNumMouseUp(b); }));
    connect(ui->SeqL, &QPushButton::clicked, this, [this] { SeqListClick(); });
    connect(ui->SeqList1, &QAction::triggered, this, [this] { SeqListClick(); });

    connect(ui->NewScene, &QPushButton::clicked, this, [this] { NewSceneClick(); });
    connect(ui->NewScene1, &QAction::triggered, this, [this] { NewSceneClick(); });
    // Only a right press opens the make-several-scenes dialog; left clicks still arrive through
    // the clicked signal above.
    ui->NewScene->installEventFilter(new MouseButtonFilter(ui->NewScene, QEvent::MouseButtonPress,
                                                           [this](Qt::MouseButton b) {
                                                               if (b == Qt::RightButton)
                                                                   NewSceneMouseDown();
                                                           }));
    connect(ui->DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(ui->DeleteScene1, &QAction::triggered, this, [this] { DeleteButtonClick(); });
    // The menu items (and their hot keys) do what the buttons do: the stage follows.
    connect(ui->NextScene, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(ui->PrevScene, &QPushButton::clicked, this, [this] { PrevClick(); });
    connect(ui->NextScene1, &QAction::triggered, this, [this] { NextClick(); });
    connect(ui->PrevScene1, &QAction::triggered, this, [this] { PrevClick(); });
    // Only Return typed in the box triggers a jump; SceneNumKeyPress also accepts Enter when
    // called directly.
    connect(ui->SceneNum, &QLineEdit::returnPressed, this, [this] { SceneNumKeyPress(Qt::Key_Return); });
    // valueChanged also fires on setValue from code, which is why every place here that sets the
    // slider itself blocks its signals and calls SliderSceneChange explicitly.
    connect(ui->SliderScene, &QSlider::valueChanged, this, [this] { SliderSceneChange(); });
    // textEdited fires only on typing, so setting the scene name from code does not write it back
    // into the scene.
    connect(ui->Scene, &QLineEdit::textEdited, this, [this] { SceneChange(); });
    connect(ui->RenameScene2, &QAction::triggered, this, [this] { RenameScene2Click(); });
    connect(ui->CopyButton, &QPushButton::clicked, this, [this] { CopyButtonClick(); });
    connect(ui->CopyScene1, &QAction::triggered, this, [this] { CopyButtonClick(); });
    connect(ui->InsertButton, &QPushButton::clicked, this, [this] { InsertButtonClick(); });
    connect(ui->InsertScene1, &QAction::triggered, this, [this] { InsertButtonClick(); });
    connect(ui->ReplaceButton, &QPushButton::clicked, this, [this] { ReplaceButtonClick(); });
    connect(ui->ReplaceScene1, &QAction::triggered, this, [this] { ReplaceButtonClick(); });
    connect(ui->SpeedButton5, &QToolButton::clicked, this, [this] { RefreshClick(); });
    connect(ui->Refresh1, &QAction::triggered, this, [this] { RefreshClick(); });
    connect(ui->Show, &QLineEdit::textEdited, this, [this] { ShowChange(); });

    // One hot-sequence action per player slot, named and labelled S0, S1 and so on; the slot index
    // is both stored as data and captured for S0Click.
    for (int n = 0; n < PlayerSlotCount; ++n) {
        QAction *item = ui->HotSequences->addAction(QStringLiteral("S%1").arg(n));
        item->setObjectName(QStringLiteral("S%1").arg(n));
        item->setData(n);
        connect(item, &QAction::triggered, this, [this, n] { S0Click(n); });
    }
    // Adding the menus' actions to the form keeps their keyboard shortcuts working while the menus
    // are closed.
    addActions(ui->SequencesMenu->actions());
    addActions(ui->ScenesMenu->actions());

    // Insert and Replace appear with the first copy.
    ui->InsertButton->hide();
    ui->ReplaceButton->hide();
    // A range of 0..0 until ShowCurrentScene sets it from a sequence's scene count.
    ui->SliderScene->setRange(0, 0);

    // The display timer makes the box follow the played sequence.
    if (!WindowSeams().sequenceChange)
        InstallHook(this, WindowSeams().sequenceChange, [this](int index) { SelectSequence(index); });
}

// ---- showing the current sequence and scene ---------------------------------------------

void TMainForm::SetSequenceControlsVisible(bool visible)
{
    // These four controls need a current sequence; they are hidden together when the table is
    // empty.
    for (QWidget *w : {static_cast<QWidget *>(ui->Sequence), static_cast<QWidget *>(ui->SeqNum),
                       static_cast<QWidget *>(ui->DelSeq), static_cast<QWidget *>(ui->NewScene)})
        w->setVisible(visible);
}

void TMainForm::SetSceneControlsVisible(bool visible)
{
    // The slider's visibility below depends on the current sequence's scene count, so the record
    // is read before the loop.
    const SequenceRecord *seq = CurrentSequenceRecord();
    for (QWidget *w : {static_cast<QWidget *>(ui->SceneNum), static_cast<QWidget *>(ui->Scene),
                       static_cast<QWidget *>(ui->DeleteButton), static_cast<QWidget *>(ui->NextScene),
                       static_cast<QWidget *>(ui->PrevScene), static_cast<QWidget *>(ui->CopyButton),
                       static_cast<QWidget *>(ui->SpeedButton5)})
        w->setVisible(visible);
    // The slider is only shown for two or more scenes; with one scene there is nothing to slide
    // between.
    ui->SliderScene->setVisible(visible && seq && seq->sceneCount > 1);
    // Replace is shown only once Insert is, that is after the first copy into the scene clipboard.
    ui->ReplaceButton->setVisible(visible && !ui->InsertButton->isHidden());
}

void TMainForm::ShowSequenceSettings()
{
    // Nothing to show without a current sequence; the controls keep their last state.
    SequenceRecord *seq = CurrentSequenceRecord();
    if (!seq)
        return;
    // The step mode is decoded from the sequence's mode bits and handed to the sync control.
    ExtSynchSet(StepModeOf(seq->modes));
    const bool fades = seq->flags & SeqFlagFade;
    // The fade button and its companion controls follow the sequence's fade flag; the fade mode is
    // only pushed when fades are on.
    ui->UseFade->SetDown(fades);
    for (QWidget *w : {static_cast<QWidget *>(ui->FadeTime), static_cast<QWidget *>(ui->FadeButton),
                       static_cast<QWidget *>(ui->FadeTimeLabel), static_cast<QWidget *>(ui->ButtonNonSmooth)})
        w->setVisible(fades);
    if (fades)
        ExtFadeSet(FadeModeOf(seq->modes));
    ui->CycleButton->SetDown(seq->flags & SeqFlagCycle);
    // Any non-zero jump timing shows the non-smooth button as down.
    ui->ButtonNonSmooth->SetDown(seq->jumpTiming != 0);
    // The number box is 1-based: CurSequence 0 shows "1".
    ui->SeqNum->setText(QString::number(CurSequence + 1));
}

void TMainForm::ShowCurrentScene()
{
    const SequenceRecord *seq = CurrentSequenceRecord();
    const SceneRecord *scene = CurrentSceneRecord();
    // With no sequence or scene only the position-memory label is cleared; the scene controls are
    // left for the caller to hide.
    if (!seq || !scene) {
        ui->PMLabel->clear();
        return;
    }
    {
        // Blocked so that setRange, which may clamp the slider's value, does not run
        // SliderSceneChange and move CurScene behind this method's back.
        const QSignalBlocker block(ui->SliderScene);
        // With three scenes the range becomes 0..2; the max with 0 keeps a valid range if the
        // count is zero.
        ui->SliderScene->setRange(0, std::max(seq->sceneCount - 1, 0));
    }
    // Visibility follows the scene number box, which SetSceneControlsVisible shows or hides, plus
    // the two-scene rule.
    ui->SliderScene->setVisible(!ui->SceneNum->isHidden() && seq->sceneCount > 1);
    ShowSceneOnDisplay(CurScene);
    ShowPositionLabel();
}

void TMainForm::FillSequenceBox()
{
    EditingCreate();
    {
        // ShowLoading makes SequenceChangeFrom return early while the box is refilled; the
        // previous value is restored, so a fill during a show load leaves the load flag set.
        const std::uint8_t saved = ShowLoading.load();
        ShowLoading.store(1);
        // Blocking the box keeps clear() and addItem from emitting index changes into other
        // listeners.
        const QSignalBlocker block(ui->Sequence);
        ui->Sequence->clear();
        for (int i = 0; i < SequenceCount; ++i) {
            const SequenceRecord *seq = SequenceAt(i);
            // A missing record still adds an empty item, so box index i always matches table index
            // i.
            ui->Sequence->addItem(platform::FromBytes(seq ? seq->name : std::string()));
        }
        ShowLoading.store(saved);
    }
    ui->Show->setText(platform::FromBytes(ShowNameBytes()));
    if (SequenceCount > 0) {
        // Selecting the first sequence runs the full sequence change, loading its first scene into
        // the fixtures.
        SelectSequence(0);
    } else {
        // An empty table leaves no current sequence or scene, marked by -1, and hides all their
        // controls.
        CurSequence = CurScene = -1;
        SetSequenceControlsVisible(false);
        SetSceneControlsVisible(false);
    }
}

void TMainForm::SelectSequence(int index)
{
    EditingCreate();
    // The index is checked against the box, whose items the handlers here keep equal in number and
    // order to the sequence table.
    if (index < 0 || index >= ui->Sequence->count())
        return;
    {
        const QSignalBlocker block(ui->Sequence);
        // Blocked so the box's own signals carry nothing; SequenceChange below does the work once.
        ui->Sequence->setCurrentIndex(index);
    }
    SequenceChange();
}

// ---- sequence change --------------------------------------------------------------------

void TMainForm::SequenceChange()
{
    // A Program change does not save the fixtures' edit into the old scene; callers that need
    // that, such as SeqNumMouseUp and S0Click, call FixturesToScene themselves.
    SequenceChangeFrom(ChangeSource::Program);
}

void TMainForm::SequenceChangeFrom(ChangeSource source)
{
    EditingCreate();
    // While a show is loading the box is being filled and the table is not settled, so the change
    // is ignored.
    if (ShowLoading.load())
        return;
    const int index = ui->Sequence->currentIndex();
    SequenceRecord *seq = SequenceAt(index);
    if (!seq)
        return;
    // During play the change is handed to the player path, which keeps the output running instead
    // of reloading the fixtures.
    if (Playing.load()) {
        SequenceChangeWhilePlaying(index);
        return;
    }
    // Only a user pick in the box saves the current fixture values into the scene being left.
    if (source == ChangeSource::Box)
        FixturesToScene();
    CurSequence = index;
    SetSequenceControlsVisible(true);
    // A sequence with scenes starts on scene 0, whose levels go to the fixtures and then out
    // through SetDevices; an empty sequence has no current scene (-1).
    if (seq->sceneCount > 0) {
        CurScene = 0;
        SceneToFixtures();
        SetDevices();
        SetSceneControlsVisible(true);
    } else {
        CurScene = -1;
        SetSceneControlsVisible(false);
    }
    ShowSequenceSettings();
    ShowCurrentScene();
    // A change that came from the sequence list does not refresh that list, which already shows
    // it.
    if (source != ChangeSource::SequenceList)
        CallSeam(WindowSeams().sequencesListRefresh);
    CallSeam(WindowSeams().editorsSequenceChanged);
}

// The play goes on in the new sequence: a cross-fade to its first scene, after which the
// next step plays scene 0. A sequence without scenes gets neither the cross-fade nor the
// first scene.
void TMainForm::SequenceChangeWhilePlaying(int index)
{
    // The play timer is stopped while the indices move, so a tick cannot run against a
    // half-switched sequence; its previous state decides the restart below.
    const bool timerWasOn = TimerFonPlay->isActive();
    TimerFonPlay->stop();
    SequenceRecord *seq = Sequences[static_cast<std::size_t>(index)];
    // A sequence counts as having scenes only if its first scene pointer is set as well.
    const bool hasScenes = seq->sceneCount > 0 && seq->scenes[0];
    if (hasScenes)
        MakeCrossFadeSequence(index, 0);
    {
        HoldEngine hold;   // the player's levels change below
        // Scene 0 is current only while the controls and output are set; the -1 at the end makes
        // the player's next step land on scene 0.
        CurScene = PlayScene = 0;
        CurSequence = PlaySequence = index;
        SetSequenceControlsVisible(true);
        SetSceneControlsVisible(hasScenes);
        ShowSequenceSettings();
        ShowCurrentScene();
        CallSeam(WindowSeams().sequencesListRefresh);
        CallSeam(WindowSeams().editorsSequenceChanged);
        const int step = StepModeOf(seq->modes);
        // Only step modes 2 and 3 put scene 0 on the output at once; other modes rely on the
        // cross-fade.
        if (hasScenes && (step == 2 || step == 3))
            PlaceSceneOnOutput(*seq->scenes[0]);
        // The next step and the fade end are one tick from now: with PlayClock 1000 and TickMs 25
        // both become 1025.
        NextStepTime = FadeEnd = PlayClock + TickMs;
        CurScene = PlayScene = -1;
    }
    // The timer restarts if it was running before or if play is still on.
    if (timerWasOn || Playing.load())
        TimerFonPlay->start();
}

// ---- sequence commands ------------------------------------------------------------------

void TMainForm::NewSeqClick()
{
    // The button and menu offer the first-scene choice in the name dialog.
    NewSequence(true);
}

void TMainForm::NewSequence(bool offerFirstScene)
{
    EditingCreate();
    if (EditingLocked() || EngineRunsSequences())
        return;
    // Lets the sequence-list window finish any edit in progress before the table changes under it.
    CallSeam(WindowSeams().sequencesListCheckEditing);
    // The open scene's edit is saved first, and its record is kept as `before`, the source
    // FillFirstScene can copy from for the new sequence's first scene.
    FixturesToScene();
    const SceneRecord *before = CurrentSceneRecord();
    if (SequenceTableFull()) {
        ShowLimit(SequenceLimitText);
        return;
    }
    // The new sequence goes right after the current one, or first when there is none: with
    // CurSequence 2 it lands at index 3.
    const int at = CurrentSequenceRecord() ? CurSequence + 1 : 0;
    // The record is in the table before the name is asked: whether a sequence existed is
    // decided here, and the dialog offers "Inherited" then.
    const bool hadSequence = SequenceCount > 0;
    SequenceRecord *seq = InsertNewSequence(at);
    if (!seq) {
        ReportMemoryError();
        return;
    }
    // SequenceCount already includes the new record, so with four sequences before the default
    // name is "SEQUENCE 5".
    std::string name = SequenceDefaultName(SequenceCount);
    // Choice 3 is preselected only when another sequence existed to inherit from.
    int choice = hadSequence ? 3 : 1;
    // While a show file is read, neither the name dialog nor the first scene is made here.
    if (!SequenceFromFile)
        AskName("Sequence Name", name, offerFirstScene, choice);
    seq->name = CutSequenceName(name);
    {
        const QSignalBlocker block(ui->Sequence);
        // The box gets the item at the same index as the table, signals blocked, so the change
        // handler does not run on the half-made sequence.
        ui->Sequence->insertItem(at, platform::FromBytes(seq->name));
        ui->Sequence->setCurrentIndex(at);
    }
    CurSequence = at;
    // With no current scene AddSceneAfterCurrent inserts the first scene at index 0.
    CurScene = -1;
    if (!SequenceFromFile) {
        SetSequenceControlsVisible(true);
        const bool made = AddSceneAfterCurrent(NewSceneLimitText, [choice, before](SceneRecord &scene) {
            FillFirstScene(scene, choice, before, PanelDefault);
        });
        // The full sequence change runs only when the first scene was made; a refused scene leaves
        // the empty sequence selected.
        if (made)
            SequenceChange();
        CallSeam(WindowSeams().sequencesListRefresh);
    }
    // The cue list is told of the insertion even during a file load, so its references shift with
    // the table.
    CallSeam(WindowSeams().cueListSequenceInserted, CurSequence);
    TableEdited();
}

void TMainForm::DelSeqClick()
{
    EditingCreate();
    if (EditingLocked() || EngineRunsSequences())
        return;
    const SequenceRecord *seq = CurrentSequenceRecord();
    if (!seq)
        return;
    // The question is only asked when the sequence has scenes and the confirm option bit is on;
    // any answer but Yes keeps the sequence.
    if (seq->sceneCount > 0 && (ConfirmOptions & ConfirmSequenceDelete) &&
        platform::MessageBox(AppCaption, "SEQUENCE not empty, remove all SCENES ?", platform::Buttons::YesNo) !=
            platform::Answer::Yes)
        return;
    const int deleted = CurSequence;
    // A background play of this very sequence ends with it.
    if (PlayInBackground.load() && PlaySequence == deleted)
        StopClick();
    // Removes the record from the table; the box item at the same index is removed below to keep
    // the two aligned.
    DeleteSequence(deleted);
    {
        const QSignalBlocker block(ui->Sequence);
        if (deleted < ui->Sequence->count())
            ui->Sequence->removeItem(deleted);
    }
    // Deleting the last sequence moves back one: with three sequences, deleting index 2 makes
    // CurSequence 1; otherwise the index now names the sequence that followed.
    if (deleted >= SequenceCount)
        CurSequence = deleted - 1;
    if (SequenceCount > 0) {
        SelectSequence(CurSequence);
    } else {
        SetSequenceControlsVisible(false);
        SetSceneControlsVisible(false);
        CurSequence = CurScene = -1;
        // With the table empty the sequence editors are closed, since they have no sequence left
        // to show.
        CallSeam(WindowSeams().closeSequenceEditors);
    }
    CallSeam(WindowSeams().sequencesListRefresh);
    CallSeam(WindowSeams().cueListSequenceDeleted, deleted);
    TableEdited();
}

void TMainForm::SplitSequence1Click()
{
    EditingCreate();
    // CurScene must be at least 1 so the current sequence keeps at least one scene after the
    // split.
    if (EditingLocked() || EngineRunsSequences() || !CurrentSequenceRecord() || CurScene < 1 ||
        !CurrentSceneRecord())
        return;
    if (SequenceTableFull()) {
        ShowLimit(SequenceLimitText);
        return;
    }
    // The edit of the scene that moves goes with it.
    FixturesToScene();
    // The new sequence is not in the table yet, hence the count plus one in its default name.
    std::string name = SequenceDefaultName(SequenceCount + 1);
    int choice = 1;
    // The name is asked before the table changes; the split then places the new sequence at
    // CurSequence + 1.
    AskName("Sequence Name", name, false, choice);
    const EditResult result = SplitSequence(CurSequence, CurScene);
    // Only a memory failure is reported; any other result that is not Done ends the command
    // silently.
    if (result == EditResult::NoMemory)
        ReportMemoryError();
    if (result != EditResult::Done)
        return;
    const int at = CurSequence + 1;
    // After a successful split the new record sits right after the current sequence, where it gets
    // the chosen name.
    Sequences[static_cast<std::size_t>(at)]->name = CutSequenceName(name);
    {
        const QSignalBlocker block(ui->Sequence);
        ui->Sequence->insertItem(at, platform::FromBytes(Sequences[static_cast<std::size_t>(at)]->name));
    }
    CurSequence = at;
    CurScene = -1;
    // CurScene is cleared first; SelectSequence then runs the sequence change, which starts the
    // new sequence on its scene 0.
    SelectSequence(at);
    CallSeam(WindowSeams().sequencesListRefresh);
    CallSeam(WindowSeams().cueListSequenceInserted, at);
    TableEdited();
}

void TMainForm::MergeSequences1Click()
{
    EditingCreate();
    // A merge needs a previous sequence to append the current one to.
    if (EditingLocked() || EngineRunsSequences() || !CurrentSequenceRecord() || CurSequence < 1)
        return;
    const SequenceRecord *prev = SequenceAt(CurSequence - 1);
    const SequenceRecord *seq = CurrentSequenceRecord();
    // The combined scene count must stay below MaxScenes: with 10 and 5 scenes the sum 15 is
    // checked before anything moves.
    if (prev->sceneCount + seq->sceneCount >= MaxScenes) {
        ShowLimit(MergeSceneLimitText);
        return;
    }
    FixturesToScene();
    const int old = CurSequence;
    // The current scene's index in the merged sequence: with 7 scenes before it and CurScene 2 the
    // target is 9; with no current scene it is 7, the first appended scene.
    const int target = prev->sceneCount + std::max(CurScene, 0);
    if (MergeWithPrevious(old) != EditResult::Done)
        return;
    {
        const QSignalBlocker block(ui->Sequence);
        if (old < ui->Sequence->count())
            ui->Sequence->removeItem(old);
    }
    // The merged sequence takes the previous index, which now holds all the scenes.
    CurSequence = old - 1;
    SelectSequence(CurSequence);
    const SequenceRecord *merged = CurrentSequenceRecord();
    if (merged && merged->sceneCount > 0) {
        {
            const QSignalBlocker block(ui->SliderScene);
            // The target is clamped to the last scene and set with the slider blocked, so
            // SliderSceneChange below runs exactly once.
            ui->SliderScene->setValue(std::min(target, merged->sceneCount - 1));
        }
        SliderSceneChange();
    }
    // The cue list is told the old index is gone, so later references move down.
    CallSeam(WindowSeams().cueListSequenceDeleted, old);
    TableEdited();
}

void TMainForm::RenameSeqClick()
{
    EditingCreate();
    SequenceRecord *seq = CurrentSequenceRecord();
    if (EditingLocked() || !seq)
        return;
    // The dialog starts from the name shown in the box.
    std::string name = platform::ToBytes(ui->Sequence->currentText());
    int choice = 1;
    if (!AskName("Sequence Name", name, false, choice))
        return;
    seq->name = CutSequenceName(name);
    ui->Sequence->setItemText(CurSequence, platform::FromBytes(seq->name));
    // A rename only marks the show modified; the undo block stays valid.
    ShowModified = 1;
    CallSeam(WindowSeams().sequencesListRefresh);
    // The program form is rebuilt only when the play list is visible.
    if (AskSeam(WindowSeams().playListVisible))
        CallSeam(WindowSeams().programFormFullBuild);
}

void TMainForm::SeqNumMouseUp(Qt::MouseButton button)
{
    EditingCreate();
    if (SequenceCount <= 0)
        return;
    // Right button goes back, any other forward, wrapping at the ends: with four sequences,
    // forward from index 3 goes to 0.
    const int index = button == Qt::RightButton ? PreviousWrapped(CurSequence, SequenceCount)
                                                : NextWrapped(CurSequence, SequenceCount);
    // The edit of the scene being left is saved before the switch.
    FixturesToScene();
    SelectSequence(index);
}

void TMainForm::S0Click(int tag)
{
    EditingCreate();
    if (tag < 0 || tag >= PlayerSlotCount)
        return;
    // While the multi-sequence player runs, a hot button toggles its player slot instead of
    // selecting a sequence.
    if (MultiSeqRunning.load()) {
        const PlayerSlot &slot = PlayerSlots[static_cast<std::size_t>(tag)];
        if (slot.active) {
            CallSeam(WindowSeams().setMultiSeqSlotOn, tag, false);
        } else {
            // Before switching a slot on it is given its own stored sequence again.
            CallSeam(WindowSeams().setMultiSeqSlotSequence, tag, static_cast<int>(slot.sequence));
            CallSeam(WindowSeams().setMultiSeqSlotOn, tag, true);
        }
        // The slot is read again after the seams, which may have changed it.
        const int sequence = PlayerSlots[static_cast<std::size_t>(tag)].sequence;
        CallSeam(WindowSeams().refreshMultiSeqCell, tag, sequence, sequence);
        return;
    }
    // Hot buttons beyond the sequence count do nothing.
    if (tag >= SequenceCount)
        return;
    FixturesToScene();
    SelectSequence(tag);
}

void TMainForm::SelectSequenceFromList(int index)
{
    EditingCreate();
    if (index < 0 || index >= ui->Sequence->count())
        return;
    FixturesToScene();
    {
        const QSignalBlocker block(ui->Sequence);
        ui->Sequence->setCurrentIndex(index);
    }
    // Tagged SequenceList so the change does not refresh the list it came from.
    SequenceChangeFrom(ChangeSource::SequenceList);
}

void TMainForm::SeqListClick()
{
    EditingCreate();
    CallSeam(WindowSeams().sequencesListToggle);
}

// ---- scene commands ---------------------------------------------------------------------

bool TMainForm::AddSceneAfterCurrent(const char *limitText, const std::function<void(SceneRecord &)> &fill)
{
    SequenceRecord *seq = CurrentSequenceRecord();
    if (!seq)
        return false;
    // A full scene table shows the caller's limit text and nothing is inserted.
    if (SceneTableFull(*seq)) {
        ShowLimit(limitText);
        return false;
    }
    // The new scene's index is worked out before the insert: with CurScene 2 it becomes 3, and
    // with no current scene it is 0.
    const int at = CurrentSceneRecord() ? CurScene + 1 : 0;
    SceneRecord *scene = InsertNewScene(*seq, CurScene);
    if (!scene) {
        ReportMemoryError();
        return false;
    }
    // An empty `fill` leaves the scene as InsertNewScene made it.
    if (fill)
        fill(*scene);
    CurScene = at;
    SetSceneControlsVisible(true);
    // The new scene's levels go to every fixture channel and then out to the devices before the
    // display is updated.
    SceneToAllFixtureChannels(*scene);
    SetDevices();
    ShowCurrentScene();
    CallSeam(WindowSeams().editorsSceneChanged);
    TableEdited();
    return true;
}

void TMainForm::NewSceneClick()
{
    EditingCreate();
    // No new scenes while either player runs, when editing is locked, or without a current
    // sequence.
    if (EditingLocked() || Playing.load() || MultiSeqRunning.load() || !CurrentSequenceRecord())
        return;
    // The current scene's edit is saved before a new scene is added after it.
    FixturesToScene();
    AddSceneAfterCurrent(NewSceneLimitText, {});
}

void TMainForm::NewSceneMouseDown()
{
    EditingCreate();
    const auto &dialog = WindowSeams().makeScenesDialog;
    if (!dialog || EditingLocked() || Playing.load() || MultiSeqRunning.load() || !CurrentSequenceRecord())
        return;
    int count = 0;
    if (!dialog(count) || count <= 0)
        return;
    // The editors are unhooked during the batch and hooked again before the last insert, so they
    // follow only the final scene.
    CallSeam(WindowSeams().editorsHooked, false);
    for (int i = 0; i < count; ++i) {
        if (i == count - 1)
            CallSeam(WindowSeams().editorsHooked, true);
        const SequenceRecord *seq = CurrentSequenceRecord();
        const int before = seq ? seq->sceneCount : 0;
        NewSceneClick();
        seq = CurrentSequenceRecord();
        // A refused insert leaves the count unchanged and ends the batch; the editors are hooked
        // again because the last round may never have been reached.
        if (!seq || seq->sceneCount == before) {
            CallSeam(WindowSeams().editorsHooked, true);
            break;
        }
    }
}

void TMainForm::DeleteButtonClick()
{
    EditingCreate();
    SequenceRecord *seq = CurrentSequenceRecord();
    if (EditingLocked() || Playing.load() || MultiSeqRunning.load() || !seq || !CurrentSceneRecord())
        return;
    if ((ConfirmOptions & ConfirmSceneDelete) &&
        platform::MessageBox(AppCaption, "Delete SCENE, are you sure?", platform::Buttons::YesNo) !=
            platform::Answer::Yes)
        return;
    // The scene is removed from the table; CurScene is then fixed to stay inside the shorter list.
    DeleteScene(*seq, CurScene);
    // Deleting the last scene moves back one: with three scenes, deleting index 2 makes CurScene
    // 1.
    if (CurScene >= seq->sceneCount)
        --CurScene;
    if (seq->sceneCount > 0) {
        // The scene now at the current index is loaded into the fixtures and sent out.
        SceneToAllFixtureChannels(*seq->scenes[CurScene]);
        SetDevices();
        SetSceneControlsVisible(true);
        ShowCurrentScene();
    } else {
        SetSceneControlsVisible(false);
        // Deleting the only scene deletes its sequence as well; DelSeqClick asks nothing because
        // the sequence now has no scenes.
        DelSeqClick();
    }
    CallSeam(WindowSeams().editorsSceneChanged);
    TableEdited();
}

void TMainForm::StepToScene(int scene, bool setDevices)
{
    // Without a record for the new index the fixtures keep their values and only the display is
    // refreshed.
    CurScene = scene;
    if (const SceneRecord *record = CurrentSceneRecord())
        SceneToAllFixtureChannels(*record);
    ShowCurrentScene();
    if (setDevices)
        SetDevices();
}

// One scene on (or back), wrapping around; the buttons also refuse while the
// multi-sequence player runs and send the fixtures' values after.
void TMainForm::StepSceneWrapped(bool forward, bool fromButton)
{
    EditingCreate();
    // Stepping is refused during play; only the buttons also refuse while the multi-sequence
    // player runs.
    if (Playing.load() || (fromButton && MultiSeqRunning.load()))
        return;
    const SequenceRecord *seq = CurrentSequenceRecord();
    if (!seq || seq->sceneCount == 0)
        return;
    FixturesToScene();
    // The edit is saved before the step; devices are only updated below, on the button path.
    StepToScene(forward ? NextWrapped(CurScene, seq->sceneCount) : PreviousWrapped(CurScene, seq->sceneCount), false);
    if (fromButton)
        SetDevices();
}

void TMainForm::NextSceneClick() { StepSceneWrapped(true, false); }
void TMainForm::PrevSceneClick() { StepSceneWrapped(false, false); }
void TMainForm::NextClick() { StepSceneWrapped(true, true); }
void TMainForm::PrevClick() { StepSceneWrapped(false, true); }

void TMainForm::SceneNumKeyPress(int key)
{
    EditingCreate();
    // Only Return or Enter commit the typed number.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const SequenceRecord *seq = CurrentSequenceRecord();
    if (!seq || seq->sceneCount <= 0)
        return;
    // Only the first five characters are read; text that is not a number gives 0, which the clamp
    // turns into scene 1.
    const int typed = ui->SceneNum->text().left(5).trimmed().toInt();
    // The number is kept between 1 and the scene count: 999 with 4 scenes becomes 4.
    const int number = std::clamp(typed, 1, static_cast<int>(seq->sceneCount));
    // With the slider shown the jump goes through it; with one scene it is hidden and only the box
    // is rewritten with the clamped number.
    if (!ui->SliderScene->isHidden()) {
        {
            const QSignalBlocker block(ui->SliderScene);
            ui->SliderScene->setValue(number - 1);
        }
        SliderSceneChange();
    } else {
        ui->SceneNum->setText(QString::number(number));
    }
}

void TMainForm::SliderSceneChange()
{
    EditingCreate();
    const SequenceRecord *seq = CurrentSequenceRecord();
    const int position = ui->SliderScene->value();
    // A position outside the current sequence's scenes is ignored.
    if (!seq || position < 0 || position >= seq->sceneCount)
        return;
    // The scene being left keeps its edit before CurScene moves.
    FixturesToScene();
    CurScene = position;
    SceneToFixtures();
    ShowCurrentScene();
    SetDevices();
}

void TMainForm::SceneChange()
{
    EditingCreate();
    SceneRecord *scene = CurrentSceneRecord();
    // Name edits are refused while editing is locked or during play.
    if (EditingLocked() || Playing.load() || !scene)
        return;
    SetSceneName(*scene, platform::ToBytes(ui->Scene->text()));
    ShowModified = 1;
    // The position-memory label and menu are refreshed when position memory is present.
    if (PositionMemoryPresent) {
        ShowPositionLabel();
        CallSeam(WindowSeams().positionMenuUpdate);
    }
}

void TMainForm::RenameScene2Click()
{
    EditingCreate();
    SceneRecord *scene = CurrentSceneRecord();
    if (EditingLocked() || !scene)
        return;
    std::string name = SceneNameBytes(*scene);
    int choice = 1;
    if (!AskName("Scene Name", name, false, choice))
        return;
    // The dialog may outlive the scene: only a scene still in the table is renamed.
    const SequenceRecord *seq = CurrentSequenceRecord();
    bool held = false;
    // The scene pointer is looked for among the current sequence's scenes; no match leaves the
    // name untouched.
    for (int i = 0; seq && i < seq->sceneCount && !held; ++i)
        held = seq->scenes[i] == scene;
    if (!held)
        return;
    SetSceneName(*scene, name);
    ShowModified = 1;
    // The name box is only rewritten if the renamed scene is still the current one.
    if (CurrentSceneRecord() == scene)
        ui->Scene->setText(platform::FromBytes(SceneNameBytes(*scene)));
}

void TMainForm::CopyButtonClick()
{
    EditingCreate();
    const SceneRecord *scene = CurrentSceneRecord();
    if (EditingLocked() || MultiSeqRunning.load() || !scene)
        return;
    // Once the clipboard holds a scene, Insert and Replace stay shown.
    SceneClipboard = *scene;
    ui->InsertButton->show();
    ui->ReplaceButton->show();
}

void TMainForm::ReplaceButtonClick()
{
    EditingCreate();
    SceneRecord *scene = CurrentSceneRecord();
    if (EditingLocked() || MultiSeqRunning.load() || !scene)
        return;
    *scene = SceneClipboard;
    SceneToAllFixtureChannels(*scene);
    SetDevices();
    ShowCurrentScene();
    CallSeam(WindowSeams().editorsSceneChanged);
    TableEdited();
}

void TMainForm::InsertButtonClick()
{
    EditingCreate();
    if (EditingLocked() || MultiSeqRunning.load())
        return;
    const SequenceRecord *seq = CurrentSequenceRecord();
    // A full scene table refuses the insert before anything is made.
    if (seq && SceneTableFull(*seq)) {
        ShowLimit(InsertSceneLimitText);
        return;
    }
    // Replace only a scene that was made here, never the one that was current.
    const int sequencesBefore = SequenceCount;
    const int scenesBefore = seq ? seq->sceneCount : 0;
    if (seq)
        NewSceneClick();
    else
        NewSeqClick();
    seq = CurrentSequenceRecord();
    // Something was made only if the sequence or scene count changed; the current scene is
    // replaced just then.
    const bool made = seq && (SequenceCount != sequencesBefore || seq->sceneCount != scenesBefore);
    if (made)
        ReplaceButtonClick();
}

void TMainForm::RefreshClick()
{
    EditingCreate();
    if (EditingLocked() || Playing.load() || MultiSeqRunning.load())
        return;
    // An open graph editor first restores its undo state.
    if (AskSeam(WindowSeams().graphEditOpen))
        CallSeam(WindowSeams().graphEditRestoreUndo);
    // The fixtures are loaded again from the current scene, dropping edits not yet saved into it,
    // and sent out.
    SceneToFixtures();
    SetDevices();
}

void TMainForm::ShowChange()
{
    EditingCreate();
    if (EditingLocked())
        return;
    // The show name is stored as bytes from the edit box.
    SetShowName(platform::ToBytes(ui->Show->text()));
    ShowModified = 1;
}
