// The sequence list, the sequence dialogs and the position memory editor through the
// real main window: commands, dialogs answered as an operator would, the show file, the
// device-sequence file and the output after a tick.
#include "transport/ProgramWindowTest.h"
#include "profiles/ProfileBuilder.h"
#include "fixtures/ShowFileTestSupport.h"

#include "app/FixtureArea.h"
#include "app/OutputEngine.h"
#include "app/PatchLoader.h"
#include "app/SequenceEditing.h"
#include "app/ShowFile.h"
#include "editors/TMakeScenes.h"
#include "editors/TPMScene.h"
#include "editors/TPosMem.h"
#include "editors/TSeqName.h"
#include "editors/TSeqStCopF.h"
#include "editors/TSequencesList.h"
#include "live/TMultiSeq.h"
#include "ui_MainForm.h"
#include "ui_MakeScenes.h"
#include "ui_PMScene.h"
#include "ui_PosMem.h"
#include "ui_SeqName.h"
#include "ui_SeqStCopF.h"

#include "controls/Buttons.h"
#include "controls/Faders.h"
#include "controls/PanTiltPad.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QDir>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace {

// Fixture on the main-window base: SetUp resets the show globals the tests read, and the helpers
// patch a two-head rig, fill two sequences, drive dialog controls and look up actions and scenes.
class SequenceListsWindowTest : public ProgramWindowTest {
protected:
    // Runs the base setup first and returns at once on a fatal failure there. Otherwise it empties
    // the device-sequence clipboard (no type, no scenes, no values), so any paste starts from
    // nothing.
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ConfirmOptions = 0x1F;
        SequenceFromFile = 0;
        DeviceSequenceType = -1;
        DeviceSequenceSceneCount = 0;
        DeviceSequenceValues.clear();
    }

    // Two moving heads (Pan, Tilt, Focus) at 0 and 16, the first selected.
    void PatchHeads()
    {
        // The XY field takes channels 0 and 1 through one tag and the slider takes channel 2. The
        // position editor test expects both its pad and its focus slider to be visible for this
        // profile.
        ProfileBuilder head;
        head.header.count = 3;
        head.header.name = "Head";
        head.Channel(0, FnPan);
        head.Channel(1, FnTilt);
        head.Channel(2, FnFocus);
        head.Add<TFieldXY>(ElFieldXY, 4, 4, MakeTag(0, 1));
        head.Add<TSlider>(ElSlider, 150, 4, MakeTag(2));
        // The profile is written under the test root's bin/Devices before LoadDeviceProfiles runs.
        // Overwrite lets a later call in the same root replace the file.
        std::filesystem::create_directories(root / "bin" / "Devices");
        std::filesystem::copy_file(head.Save("head.dsp"), root / "bin" / "Devices" / "head.dsp",
                                   std::filesystem::copy_options::overwrite_existing);
        LoadDeviceProfiles();
        // Exactly one type must load, so type index 0 below is this head.
        ASSERT_EQ(DeviceTypeCount, 1);
        // Both fixtures share type 0; the second starts at channel 16, which the paste test reads
        // as levels 16-18.
        PatchFixture(0, 0, "H1");
        PatchFixture(0, 16, "H2");
        BuildChannelMaps();
        BuildFixturePanels();
        // Fixture 0 is selected, so the position editor and the device-sequence copy act on it.
        form->Select(0);
    }
    // Two sequences of three scenes; scene k of sequence s holds 10 (k + 1) + c + 100 s on channel c.
    void TwoSequences()
    {
        // The show tables are cleared first, so the two sequences become indices 0 and 1.
        FreeShowTables();
        AddSequence("One", 3);
        AddSequence("Two", 3);
        // Worked values: s=0, k=0, c=0 gives 10; s=1, k=2, c=3 gives 30+3+100 = 133. The uint8_t
        // cast wraps larger sums, so s=1, k=2, c=200 gives 330, which is stored as 74.
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < MaxChannels; ++c)
                    Sequences[static_cast<std::size_t>(s)]->scenes[k]->levels[c] =
                        static_cast<std::uint8_t>(10 * (k + 1) + c + 100 * s);
        // Refills the main window's sequence combo, so it lists the two new sequences.
        form->FillSequenceBox();
    }
    // Moves the pad and then emits OnChange with the pad as sender, which is the path a user's
    // drag takes into the editor.
    static void MovePad(TPosMem &p, int x, int y)
    {
        p.ui->FieldXY->SetPosition(x, y);
        emit p.ui->FieldXY->OnChange(p.ui->FieldXY);
    }
    // Viewport coordinates of a cell's centre, used for QTest clicks on the table's viewport; the
    // cell must already be laid out.
    static QPoint CellCentre(QTableWidget *grid, int row, int column)
    {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    // Saves a screenshot only when BRTV_GRAB_DIR is set; without it the call does nothing.
    static void Keep(QWidget *w, const char *name)
    {
        if (const char *dir = std::getenv("BRTV_GRAB_DIR"))
            w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }
    // Finds a main-window action by its object name; the result is null if no such action exists.
    QAction *Action(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // Scene k of sequence s taken straight from the global table; callers pass only indices they
    // created.
    SceneRecord &Scene(int s, int k) { return *Sequences[static_cast<std::size_t>(s)]->scenes[k]; }
};

TEST_F(SequenceListsWindowTest, PositionMemoryIsEditedReferencedUpdatedAndKeptWithTheShow)
{
    PatchHeads();
    TwoSequences();
    ASSERT_TRUE(ui->CreatePosMem->isEnabled());

    // Registered before the trigger below, because the dialog opens modally from that trigger and
    // this callback answers it.
    platform::ActOnNextDialog("PosMem", [](QDialog &d) {
        auto &p = static_cast<TPosMem &>(d);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Position Memory"));
        EXPECT_TRUE(p.ui->FieldXY->isVisible());
        EXPECT_TRUE(p.ui->FocusSlider->isVisible());
        // Position 1 gets X 100 and Y 50, which are later read as channels 0 and 1 of position
        // scene 0.
        MovePad(p, 100, 50);
        QTest::mouseClick(p.ui->AddPosition, Qt::LeftButton);
        // Adding a position opens a second tab and makes it current; Current counts from 1, so it
        // reads 2.
        EXPECT_EQ(p.ui->TabControl->count(), 2);
        EXPECT_EQ(p.Current(), 2);
        MovePad(p, 200, 10);
        Keep(&p, "position-memory.png");
        QTest::mouseClick(p.ui->Close, Qt::LeftButton);
    });
    ui->CreatePosMem->trigger();
    // Each pad move landed in its own position scene, pan on channel 0 and tilt on channel 1.
    ASSERT_EQ(PositionSceneCount, 2);
    EXPECT_EQ(PositionScenes[0].levels[0], 100);
    EXPECT_EQ(PositionScenes[0].levels[1], 50);
    EXPECT_EQ(PositionScenes[1].levels[0], 200);
    EXPECT_EQ(PositionScenes[1].levels[1], 10);
    // The edit marks the show as modified.
    EXPECT_EQ(ShowModified, 1);
    // Back from the editor, the output shows the scene again.
    EXPECT_EQ(DmxOutLevels[0], Scene(0, 0).levels[0]);

    // Now that position memory exists, the assign action must be enabled.
    ASSERT_TRUE(ui->AssPosRef->isEnabled());
    platform::ActOnNextDialog("PMScene", [](QDialog &d) {
        auto &c = static_cast<TPMScene &>(d);
        // The label gives the range from 1 to PositionSceneCount, here 2.
        EXPECT_EQ(c.ui->Label1->text(), QStringLiteral("Select Number of Position Memory Scene 1-2"));
        // Choosing 2 is stored as-is in the current scene's positionRef.
        c.ui->UpDown1->SetPosition(2);
        QTest::mouseClick(c.ui->OK, Qt::LeftButton);
    });
    ui->AssPosRef->trigger();
    // The reference goes to scene 0 of sequence 0, the current scene.
    EXPECT_EQ(Scene(0, 0).positionRef, 2);

    // Scene 2's pan and tilt are kept to show that the update below leaves a scene without the
    // reference alone.
    const std::uint8_t second[2] = {Scene(0, 1).levels[0], Scene(0, 1).levels[1]};
    platform::ActOnNextDialog("PosMem", [](QDialog &d) {
        auto &p = static_cast<TPosMem &>(d);
        // Tab index 1 is position 2, and its pad shows the stored 200.
        p.ui->TabControl->setCurrentIndex(1);
        EXPECT_EQ(p.ui->FieldXY->GetX(), 200);
        MovePad(p, 30, 40);
        // UpdateThis stores the pad into position 2. Scene 0, which refers to it, takes 30 and 40,
        // while scene 1 keeps its levels.
        QTest::mouseClick(p.ui->UpdateThis, Qt::LeftButton);
        QTest::mouseClick(p.ui->Close, Qt::LeftButton);
    });
    ui->EditPosMem->trigger();
    EXPECT_EQ(Scene(0, 0).levels[0], 30);
    EXPECT_EQ(Scene(0, 0).levels[1], 40);
    EXPECT_EQ(Scene(0, 1).levels[0], second[0]);
    EXPECT_EQ(Scene(0, 1).levels[1], second[1]);

    // Round trip of save as, new show and load: the positions and the scene's reference must
    // survive it.
    const std::string show = (root / "positions.d1k").string();
    // The queued path answers the file dialog that the save command opens.
    platform::QueueAnswers({show});
    ui->SaveShowAs->trigger();
    ASSERT_TRUE(platform::FileExists(show)) << BoxLog();
    // Cleared before NewShow, so the show counts as saved.
    ShowModified = 0;
    ui->NewShow->trigger();
    // A new show holds no positions.
    EXPECT_EQ(PositionSceneCount, 0);
    platform::QueueAnswers({show});
    ui->LoadShow->trigger();
    ASSERT_EQ(PositionSceneCount, 2);
    EXPECT_EQ(PositionScenes[1].levels[0], 30);
    EXPECT_EQ(Scene(0, 0).positionRef, 2);
    // Scene 0 holds reference 2 again after loading, and the change action is enabled.
    EXPECT_TRUE(ui->ChangePosRef->isEnabled());
}

// The scene's "PM n" label follows every change of the current scene's position reference
// at once, not only when the scene is stepped.
TEST_F(SequenceListsWindowTest, PositionLabelFollowsAssignChangeAndRemoveAtOnce)
{
    PatchHeads();
    TwoSequences();
    // The window is shown and events are processed, so the label and any grab are really drawn.
    form->resize(1024, 740);
    form->show();
    QApplication::processEvents();
    // Adding one position and closing gives two positions.
    platform::ActOnNextDialog("PosMem", [](QDialog &d) {
        auto &p = static_cast<TPosMem &>(d);
        QTest::mouseClick(p.ui->AddPosition, Qt::LeftButton);
        QTest::mouseClick(p.ui->Close, Qt::LeftButton);
    });
    ui->CreatePosMem->trigger();
    ASSERT_EQ(PositionSceneCount, 2);
    // No scene has a reference yet, so the label is empty.
    EXPECT_EQ(ui->PMLabel->text(), QString());
    // Registers a chooser answer for the next opening only, so it is called right before each
    // action that opens the chooser.
    auto choose = [](int number) {
        platform::ActOnNextDialog("PMScene", [number](QDialog &d) {
            auto &c = static_cast<TPMScene &>(d);
            c.ui->UpDown1->SetPosition(number);
            QTest::mouseClick(c.ui->OK, Qt::LeftButton);
        });
    };

    choose(2);
    ui->AssPosRef->trigger();
    EXPECT_EQ(Scene(0, 0).positionRef, 2);
    EXPECT_EQ(ui->PMLabel->text(), QStringLiteral("PM 2"));
    // Saves a grab under BRTV_BIN_DIR/grabs only when that variable is set.
    if (const char *bin = std::getenv("BRTV_BIN_DIR")) {
        QDir().mkpath(QString::fromLocal8Bit(bin) + QStringLiteral("/grabs"));
        form->grab().save(QString::fromLocal8Bit(bin) + QStringLiteral("/grabs/position-label-assigned.png"));
    }
    // ChangePosRef opens the same chooser, and the label turns to PM 1 at once.
    choose(1);
    ui->ChangePosRef->trigger();
    EXPECT_EQ(ui->PMLabel->text(), QStringLiteral("PM 1"));
    // Another scene without a reference, and back.
    ui->SliderScene->setValue(1);
    // The handler is called directly after the slider moves, so the scene change has run before
    // the label is read.
    form->SliderSceneChange();
    EXPECT_EQ(ui->PMLabel->text(), QString());
    ui->SliderScene->setValue(0);
    form->SliderSceneChange();
    EXPECT_EQ(ui->PMLabel->text(), QStringLiteral("PM 1"));

    // Removing the reference sets positionRef to 0, empties the label and disables the remove
    // action.
    ui->RemPosRef->trigger();
    EXPECT_EQ(Scene(0, 0).positionRef, 0);
    EXPECT_EQ(ui->PMLabel->text(), QString());
    EXPECT_FALSE(ui->RemPosRef->isEnabled());

    // Removing the whole position memory takes the label with it.
    choose(2);
    ui->AssPosRef->trigger();
    EXPECT_EQ(ui->PMLabel->text(), QStringLiteral("PM 2"));
    // Yes answers the confirmation that RemPosMem asks.
    platform::QueueAnswers({"Yes"});
    ui->RemPosMem->trigger();
    // The memory is gone, and the label clears with it.
    EXPECT_EQ(PositionMemoryPresent, 0);
    EXPECT_EQ(ui->PMLabel->text(), QString());
}

TEST_F(SequenceListsWindowTest, FixtureSequenceGoesThroughTheFileIntoAnotherFixtureAndTheOutput)
{
    PatchHeads();
    TwoSequences();
    // Given without an extension; the saved file is read back as this path plus .sqd.
    const std::string path = (root / "head-range").string();
    platform::ActOnNextDialog("SeqStCopF", [&path](QDialog &d) {
        auto &f = static_cast<TSeqStCopF &>(d);
        EXPECT_EQ(f.ui->Label1->text(), QStringLiteral("Copy SEQUENCE state of device"));
        EXPECT_EQ(f.ui->FileButton->text(), QStringLiteral("Save file"));
        // Scenes 1 to 2 of the current sequence are copied for fixture 0.
        f.ui->EditFrom->SetPosition(1);
        f.ui->EditTo->SetPosition(2);
        platform::QueueAnswers({path});
        // The button reads Save file here, so the queued path answers a save dialog.
        QTest::mouseClick(f.ui->FileButton, Qt::LeftButton);
        Keep(&f, "device-sequence.png");
        QTest::mouseClick(f.ui->OK, Qt::LeftButton);
    });
    ui->CopyStSeq->trigger();
    const Bytes file = ReadFileBytes(path + ".sqd");
    // Size worked out: one byte, the 8-byte name head.dsp at offsets 1-8, three more bytes, then 3
    // channels by 2 scenes of values from offset 12, which makes 18 bytes.
    ASSERT_EQ(file.size(), 1u + 8 + 1 + 2 + 3 * 2);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 9), "head.dsp");
    // The copy also fills the clipboard: 2 scenes whose values equal the file's tail.
    EXPECT_EQ(DeviceSequenceSceneCount, 2);
    EXPECT_EQ(DeviceSequenceValues, Bytes(file.begin() + 12, file.end()));

    // Another fixture takes it from the file (the clipboard emptied first).
    DeviceSequenceValues.clear();
    // The clipboard is emptied, so the paste can take its values only from the file.
    DeviceSequenceSceneCount = 0;
    // Fixture 1, at channel 16, becomes the target.
    form->Select(1);
    platform::ActOnNextDialog("SeqStCopF", [&path](QDialog &d) {
        auto &f = static_cast<TSeqStCopF &>(d);
        // With an empty clipboard OK starts disabled. Loading the file enables it and sets
        // EditTo's maximum to the file's 2 scenes.
        EXPECT_FALSE(f.ui->OK->isEnabled());
        platform::QueueAnswers({path + ".sqd"});
        QTest::mouseClick(f.ui->FileButton, Qt::LeftButton);
        EXPECT_TRUE(f.ui->OK->isEnabled());
        EXPECT_EQ(f.ui->EditTo->Max(), 2);
        // The paste starts at scene 1, so scene indices 0 and 1 take the values.
        f.ui->EditFrom->SetPosition(1);
        QTest::mouseClick(f.ui->OK, Qt::LeftButton);
    });
    ui->PasteStSeq->trigger();
    // Channels 16-18 of scenes 0 and 1 now equal channels 0-2, since both fixtures use the same
    // profile.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(Scene(0, k).levels[16 + j], Scene(0, k).levels[j]) << k << " " << j;
    // Scene 3 lay outside the range, so by the fill formula its channel 16 stays 46 against 30 on
    // channel 0.
    EXPECT_NE(Scene(0, 2).levels[16], Scene(0, 2).levels[0]);
    // One tick puts current scene 0 on the output, so frame channels 16-18 show the pasted values.
    Tick();
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(DmxOutFrame[16 + j], Scene(0, 0).levels[j]) << j;

    // A named pipe or a file far larger than any device sequence in the file's place is
    // refused at once with the reader's message, and the clipboard stays (a helper lets a
    // reader held in open() go after 10 s, so the test ends either way).
    const std::string pipe = (root / "pipe.sqd").string(), huge = (root / "huge.sqd").string();
    // A FIFO: opening it for reading blocks until a writer opens it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // An empty file is grown to 3 << 29 bytes, which is 1.5 GiB, without writing any data.
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, std::uintmax_t(3) << 29);
    // Each trap is answered to the paste dialog's file button, and then the dialog is cancelled.
    for (const std::string &trap : {pipe, huge}) {
        // Only box messages logged after this mark count for this trap.
        const std::size_t logged = BoxLog().size();
        // Built for each trap on the pipe path, even for the huge file, and reset right after the
        // trigger. It bounds a read blocked in open to 10 s.
        std::optional<testfiles::PipeReleaser> letGo(std::in_place, pipe, std::chrono::seconds(10));
        const auto asked = std::chrono::steady_clock::now();
        platform::ActOnNextDialog("SeqStCopF", [&trap](QDialog &d) {
            auto &f = static_cast<TSeqStCopF &>(d);
            platform::QueueAnswers({trap});
            QTest::mouseClick(f.ui->FileButton, Qt::LeftButton);
            QTest::mouseClick(f.ui->Cancel, Qt::LeftButton);
        });
        ui->PasteStSeq->trigger();
        // Trigger to return must take under 2 s, far below the releaser's 10 s.
        const auto took = std::chrono::steady_clock::now() - asked;
        letGo.reset();
        EXPECT_LT(took, std::chrono::seconds(2)) << trap;
        // The reader's error box must appear in the log after the mark.
        EXPECT_NE(BoxLog().find("Brantoval-1024|Error reading file|OK", logged), std::string::npos) << trap;
        // The 2 scenes loaded by the earlier paste are still in the clipboard.
        EXPECT_EQ(DeviceSequenceSceneCount, 2);
    }
}

TEST_F(SequenceListsWindowTest, ListSelectsRenamesMovesAndFillsPlayerSlots)
{
    TwoSequences();
    // The seam records each reorder the list reports as a (from, to) pair.
    std::vector<std::pair<int, int>> moved;
    WindowSeams().cueListSequenceMoved = [&moved](int from, int to) { moved.emplace_back(from, to); };

    // SeqList1 shows the list and checks both this action and SeqL.
    ui->SeqList1->trigger();
    ASSERT_TRUE(SequencesList->isVisible());
    EXPECT_EQ(SequencesList->windowTitle(), QStringLiteral("Sequences"));
    EXPECT_TRUE(ui->SeqList1->isChecked());
    EXPECT_TRUE(ui->SeqL->isChecked());
    QTableWidget *grid = SequencesList->GridSeq;
    Keep(SequencesList, "sequence-list.png");

    // Sequence 2's number cell makes it current.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 2, 0));
    // Grid row 2 maps to sequence index 1, so the grid rows run one ahead of the indices.
    EXPECT_EQ(CurSequence, 1);
    EXPECT_EQ(ui->Sequence->currentIndex(), 1);

    // Its name cell is edited in place.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 2, 1));
    // edit opens the in-place editor for the name cell; the editor is then found by its object
    // name.
    grid->edit(grid->model()->index(2, 1));
    auto *edit = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Two"));
    edit->setText(QStringLiteral("Intro"));
    // Cleared so that only the rename can set the flag.
    ShowModified = 0;
    // CheckEditing commits the editor's text: the name, the combo item and the modified flag all
    // change.
    SequencesList->CheckEditing();
    EXPECT_EQ(Sequences[1]->name, "Intro");
    EXPECT_EQ(ui->Sequence->itemText(1), QStringLiteral("Intro"));
    EXPECT_EQ(ShowModified, 1);

    // Sequence 1 dropped on sequence 2; its own cell takes no drop.
    SequencesList->DragSource = 0;
    // Row 1 is sequence index 0's own row and refuses the drop; row 2 accepts it.
    EXPECT_FALSE(SequencesList->GridSeqDragOver(grid, 1, 1));
    EXPECT_TRUE(SequencesList->GridSeqDragOver(grid, 2, 0));
    // Index 0 dropped on row 2 moves to index 1: the combo reads Intro, One, CurSequence follows
    // to 1 and the seam gets (0, 1).
    SequencesList->GridSeqDragDrop(grid, 2, 0);
    EXPECT_EQ(ui->Sequence->itemText(0), QStringLiteral("Intro"));
    EXPECT_EQ(ui->Sequence->itemText(1), QStringLiteral("One"));
    EXPECT_EQ(CurSequence, 1);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(0, 1));

    // The cue face: a slot cell switches the slot on and off, the docked panel follows.
    Action("MultiSeqPlayer")->trigger();
    // The same window switches to its cue face, titled Cues.
    EXPECT_EQ(SequencesList->windowTitle(), QStringLiteral("Cues"));
    QTableWidget *cues = SequencesList->GridMultiSeq;
    ASSERT_TRUE(cues->isVisible());
    EXPECT_EQ(cues->rowCount(), 3);
    // Cell (1, 2) switches slot 0 on with sequence 0 and turns the docked panel's button white; a
    // second click turns both off.
    QTest::mouseClick(cues->viewport(), Qt::LeftButton, {}, CellCentre(cues, 1, 2));
    EXPECT_EQ(PlayerSlots[0].active, 1);
    EXPECT_EQ(PlayerSlots[0].sequence, 0);
    EXPECT_EQ(MultiSeq->OnOff[0]->Color(), clWhite);
    Keep(SequencesList, "cue-grid.png");
    QTest::mouseClick(cues->viewport(), Qt::LeftButton, {}, CellCentre(cues, 1, 2));
    EXPECT_EQ(PlayerSlots[0].active, 0);
    EXPECT_NE(MultiSeq->OnOff[0]->Color(), clWhite);
    // Triggering again returns the list to its sequence face.
    Action("MultiSeqPlayer")->trigger();
    EXPECT_EQ(SequencesList->windowTitle(), QStringLiteral("Sequences"));

    // Closing the list unchecks both actions.
    SequencesList->close();
    EXPECT_FALSE(ui->SeqList1->isChecked());
    EXPECT_FALSE(ui->SeqL->isChecked());

    // A new sequence named in the dialog, with a zero first scene.
    platform::ActOnNextDialog("SeqName", [](QDialog &d) {
        auto &n = static_cast<TSeqName &>(d);
        // Here the choice group and Inherited are shown, with Inherited preselected; the test
        // picks Zero and accepts with Return.
        EXPECT_TRUE(n.ui->RadioGroup1->isVisible());
        EXPECT_TRUE(n.ui->Inherited->isVisible());
        EXPECT_TRUE(n.ui->Inherited->isChecked());
        n.ui->Edit1->setText(QStringLiteral("Finale"));
        n.ui->Zero->setChecked(true);
        // Return in the name edit accepts the dialog.
        QTest::keyClick(n.ui->Edit1, Qt::Key_Return);
    });
    QTest::mouseClick(ui->NewSeq, Qt::LeftButton);
    // A third sequence appears, holding one scene with every channel at 0.
    ASSERT_EQ(SequenceCount, 3);
    EXPECT_EQ(Sequences[2]->name, "Finale");
    ASSERT_EQ(Sequences[2]->sceneCount, 1);
    for (int c = 0; c < MaxChannels; ++c)
        ASSERT_EQ(Scene(2, 0).levels[c], 0) << c;

    // The right button on "New": three scenes at once.
    platform::ActOnNextDialog("MakeScenes", [](QDialog &d) {
        auto &m = static_cast<TMakeScenes &>(d);
        m.ui->UpDown1->SetPosition(3);
        QTest::mouseClick(m.ui->OK, Qt::LeftButton);
    });
    // A right press and release on NewScene opens MakeScenes; 3 scenes are added to the single
    // one, giving 4.
    QTest::mousePress(ui->NewScene, Qt::RightButton);
    QTest::mouseRelease(ui->NewScene, Qt::RightButton);
    EXPECT_EQ(Sequences[2]->sceneCount, 4);
}

TEST_F(SequenceListsWindowTest, DialogsCutNamesClampNumbersAndShowOnlyWhatApplies)
{
    // Built directly with false, which hides the choice group.
    TSeqName name("Sequence Name", "SEQUENCE 2", false, 3);
    EXPECT_EQ(name.windowTitle(), QStringLiteral("Brantoval-1024"));
    EXPECT_EQ(name.ui->Label1->text(), QStringLiteral("Sequence Name"));
    EXPECT_TRUE(name.ui->RadioGroup1->isHidden());
    name.ui->Edit1->setText(QString(300, QLatin1Char('x')));
    // 300 characters are cut to 253 bytes.
    EXPECT_EQ(name.NameBytes(), std::string(253, 'x'));
    name.ui->Edit1->setText(QStringLiteral("\u20AC"));
    // A single non-ASCII character comes out as one byte.
    EXPECT_EQ(name.NameBytes(), std::string(1, '\x80'));
    // With true and 1 the group shows but Inherited is hidden; Choice is 1 by default and 2 once
    // Zero is checked.
    TSeqName first("Sequence Name", "S", true, 1);
    EXPECT_FALSE(first.ui->RadioGroup1->isHidden());
    EXPECT_TRUE(first.ui->Inherited->isHidden());
    EXPECT_EQ(first.Choice(), 1);
    first.ui->Zero->setChecked(true);
    EXPECT_EQ(first.Choice(), 2);
    Keep(&first, "sequence-name.png");
    // Cancel leaves the caller's choice alone.
    platform::QueueAnswers({"Cancel"});
    // Cancel returns false and leaves both out-arguments as they were.
    std::string text = "keep";
    int choice = 3;
    EXPECT_FALSE(WindowSeams().seqNameDialog("Sequence Name", text, true, choice));
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(text, "keep");

    TMakeScenes scenes;
    // Typing 300 is clamped to 256 at once, in the edit and in SceneCount alike.
    scenes.ui->UpDown1->Edit()->setText(QStringLiteral("300"));
    EXPECT_EQ(scenes.ui->UpDown1->Edit()->text(), QStringLiteral("256"));
    EXPECT_EQ(scenes.SceneCount(), 256);
    Keep(&scenes, "make-scenes.png");
    // Cancel makes makeScenesDialog return false.
    platform::ActOnNextDialog("MakeScenes", [](QDialog &d) { static_cast<TMakeScenes &>(d).ui->Cancel->click(); });
    int count = 0;
    EXPECT_FALSE(WindowSeams().makeScenesDialog(count));

    // Five positions; the constructor's 9 lies beyond that count and comes out as 5.
    PositionScenes.assign(5, PositionScene{});
    PositionScenes[4].name = "Stage left";
    PositionSceneCount = 5;
    TPMScene chooser(9);
    EXPECT_EQ(chooser.ui->Label1->text(), QStringLiteral("Select Number of Position Memory Scene 1-5"));
    EXPECT_EQ(chooser.ui->UpDown1->Min(), 1);
    EXPECT_EQ(chooser.ui->UpDown1->Max(), 5);
    EXPECT_EQ(chooser.Number(), 5);
    // The name label shows position 5's name.
    EXPECT_EQ(chooser.ui->NameLabel->text(), QStringLiteral("Stage left"));
    Keep(&chooser, "position-chooser.png");
    // Cancel makes pmSceneChoose return -1.
    platform::QueueAnswers({"Cancel"});
    EXPECT_EQ(WindowSeams().pmSceneChoose(2), -1);
}

TEST_F(SequenceListsWindowTest, PositionEditorOffersOnlyPanTiltFixturesAndItsOwnControls)
{
    // A dimmer profile without pan or tilt, and a four-channel profile with pan, tilt and their
    // fine channels.
    ProfileBuilder dim;
    dim.header.count = 2;
    dim.header.name = "Dim";
    dim.Channel(0, FnDimmer);
    dim.Channel(1, FnFocus);
    dim.Add<TSlider>(ElSlider, 4, 4, MakeTag(0));
    ProfileBuilder fine;
    fine.header.count = 4;
    fine.header.name = "Fine";
    fine.Channel(0, FnPan);
    fine.Channel(1, FnTilt);
    fine.Channel(2, FnPanFine);
    fine.Channel(3, FnTiltFine);
    fine.Add<TFieldXY>(ElFieldXY, 4, 4, MakeTag(0, 1));
    std::filesystem::create_directories(root / "bin" / "Devices");
    // No overwrite option is given, so these files must be new in this root.
    std::filesystem::copy_file(dim.Save("dim.dsp"), root / "bin" / "Devices" / "dim.dsp");
    std::filesystem::copy_file(fine.Save("fine.dsp"), root / "bin" / "Devices" / "fine.dsp");
    LoadDeviceProfiles();
    // Load order is not assumed: the Dim type's index is found by its name.
    const int dimType = DeviceTypes[0].deviceName == "Dim" ? 0 : 1;
    PatchFixture(dimType, 0, "D");
    // F starts at channel 8, so its four channels are levels 8-11.
    PatchFixture(1 - dimType, 8, "F");
    BuildChannelMaps();
    BuildFixturePanels();
    form->Select(0);
    TwoSequences();
    // One position is prepared directly, with the memory marked present.
    PositionScenes.assign(1, PositionScene{});
    PositionSceneCount = 1;
    PositionMemoryPresent = 1;

    TPosMem p;
    // Both fixtures are listed: Dim is grey and not selectable, while Fine is green and current.
    ASSERT_EQ(p.ui->DevList->count(), 2);
    EXPECT_EQ(p.ui->DevList->item(0)->background().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(p.ui->DevList->item(0)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(p.ui->DevList->item(1)->background().color(), QColor(0, 0xFF, 0));
    EXPECT_EQ(p.ui->DevList->currentRow(), 1);
    // Fine's fine channels put the pad into 16-bit mode, and the focus slider is hidden because
    // Fine has no focus channel.
    EXPECT_TRUE(p.ui->FieldXY->M16bit());
    EXPECT_TRUE(p.ui->FocusSlider->isHidden());
    // Coarse 12 and 34 and fine 56 and 78 land on channels 8-11 of the position and of the output.
    p.ui->FieldXY->SetPosition(12, 34);
    p.ui->FieldXY->SetFineX(56);
    p.ui->FieldXY->SetFineY(78);
    emit p.ui->FieldXY->OnChange(p.ui->FieldXY);
    const std::uint8_t expected[4] = {12, 34, 56, 78};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(PositionScenes[0].levels[8 + j], expected[j]) << j;
        EXPECT_EQ(DmxOutLevels[8 + j], expected[j]) << j;
    }
    // Dim's channel 1 stays 0, since only Fine was written.
    EXPECT_EQ(PositionScenes[0].levels[1], 0);
    // "Get Positions" and a removal refused for the last position.
    QTest::mouseClick(p.ui->GetPositions, Qt::LeftButton);
    EXPECT_EQ(PositionScenes[0].levels[8], Scene(0, 0).levels[8]);
    // Removing the only position is refused with a box, and the count stays 1.
    QTest::mouseClick(p.ui->RemovePosition, Qt::LeftButton);
    EXPECT_EQ(PositionSceneCount, 1);
    EXPECT_NE(BoxLog().find("This is the last position"), std::string::npos);
}

TEST_F(SequenceListsWindowTest, ListRefusesWhilePlayingKeysAndDoubleSizeAndCueCells)
{
    TwoSequences();
    // Sequences S3 to S5, one scene each, make five sequences in all.
    for (int i = 0; i < 3; ++i)
        AddSequence("S" + std::to_string(i + 3), 1);
    form->FillSequenceBox();
    ui->SeqList1->trigger();
    TSequencesList *list = SequencesList;
    QTableWidget *grid = list->GridSeq;

    // Rename: cut at 254 bytes; refused while playing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 1, 1));
    grid->edit(grid->model()->index(1, 1));
    auto *edit = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
    ASSERT_NE(edit, nullptr);
    // Here 300 characters are cut to 254 bytes.
    edit->setText(QString(300, QLatin1Char('n')));
    list->CheckEditing();
    EXPECT_EQ(Sequences[0]->name, std::string(254, 'n'));
    // While playing, both a rename and a drop are refused; the editor may not open at all, hence
    // the null check.
    Playing = 1;
    grid->edit(grid->model()->index(1, 1));
    edit = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
    if (edit) {
        edit->setText(QStringLiteral("late"));
        list->CheckEditing();
    }
    EXPECT_EQ(Sequences[0]->name, std::string(254, 'n'));
    list->DragSource = 0;
    list->GridSeqDragDrop(grid, 3, 0);
    EXPECT_EQ(Sequences[0]->name, std::string(254, 'n'));
    Playing = 0;

    // A drop beyond the last sequence moves to the end.
    list->DragSource = 0;
    // Row -1 drops beyond the end, so sequence 0 goes to index 4 and stays current.
    list->GridSeqDragDrop(grid, -1, -1);
    EXPECT_EQ(Sequences[4]->name, std::string(254, 'n'));
    EXPECT_EQ(CurSequence, 4);

    // Insert and Delete on a number cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 1, 0));
    // Row 1 is sequence index 0 again, after the move.
    ASSERT_EQ(CurSequence, 0);
    // OK answers Insert's question and Yes answers Delete's confirmation.
    platform::QueueAnswers({"OK"});
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(SequenceCount, 6);
    platform::QueueAnswers({"Yes"});
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(SequenceCount, 5);

    // Double size doubles rows, columns and the window, and comes back.
    const QSize size = list->size();
    const int width0 = grid->columnWidth(0);
    list->DoubleSize1->trigger();
    EXPECT_TRUE(list->DoubleSize());
    EXPECT_EQ(grid->rowHeight(0), 40);
    EXPECT_EQ(grid->columnWidth(0), 2 * width0);
    EXPECT_EQ(list->size(), size * 2);
    Keep(list, "sequence-list-double.png");
    list->DoubleSize1->trigger();
    EXPECT_EQ(grid->rowHeight(0), 20);
    EXPECT_EQ(list->size(), size);

    // Cue cells: nothing while hidden or for row < 0; the tempo twins follow the number
    // cell of a tempo sequence.
    Action("MultiSeqPlayer")->trigger();
    QTableWidget *cues = list->GridMultiSeq;
    // Row -1 changes nothing; refreshing row 3 with argument 2 makes cell (3, 5) current.
    list->RefreshMultiSeqCell(3, -1, 0);
    list->RefreshMultiSeqCell(3, 2, 0);
    EXPECT_EQ(cues->currentRow(), 3);
    EXPECT_EQ(cues->currentColumn(), 5);
    // Sequence 1 gets modes 0 and tempo 96, sequence 2 modes 3. Their number cells then show the
    // tempo spin box at 96 and hide both tempo controls, in that order.
    Sequences[1]->modes = 0;
    Sequences[1]->tempo = 96;
    Sequences[2]->modes = 3;
    QTest::mouseClick(cues->viewport(), Qt::LeftButton, {}, CellCentre(cues, 2, 0));
    EXPECT_EQ(CurSequence, 1);
    EXPECT_TRUE(form->DUpDownTempo->isVisibleTo(form));
    EXPECT_EQ(form->DUpDownTempo->value(), 96);
    QTest::mouseClick(cues->viewport(), Qt::LeftButton, {}, CellCentre(cues, 3, 0));
    EXPECT_FALSE(form->DUpDownTempo->isVisibleTo(form));
    EXPECT_FALSE(form->DTempoButton->isVisibleTo(form));
    // While the list is hidden, a refresh leaves the current column as it was.
    list->hide();
    const int column = cues->currentColumn();
    list->RefreshMultiSeqCell(9, 0, 0);
    EXPECT_EQ(cues->currentColumn(), column);
    // Switches the list back to its sequence face.
    Action("MultiSeqPlayer")->trigger();
}

} // namespace
