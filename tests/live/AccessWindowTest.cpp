// The access dialog through the real main window: setting a password with its level,
// lifting the lock, the session choice, the stored record across a restart, the demo-mode
// question at "Play (H)", its fit; then every level gate of the commands that exist,
// each forbidden silently from its level and working one level lower.
#include "transport/ProgramWindowTest.h"

#include "app/AccessRecordStore.h"
#include "app/FixtureArea.h"
#include "app/SceneFixtures.h"
#include "app/InterfaceBinding.h"
#include "app/LevelPipeline.h"
#include "app/SequenceEditing.h"
#include "app/StartDialog.h"
#include "app/ToolWindows.h"
#include "editors/TSequencesList.h"
#include "live/AccessLock.h"
#include "live/TAccessF.h"
#include "live/TCueListF.h"
#include "ui_AccessF.h"
#include "ui_StartDialog.h"
#include "ui_MainForm.h"

#include "platform/Settings.h"

#include "common/SmallDisk.h"

#include "controls/SpinEdits.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <iterator>
#include <vector>

namespace {

// The ten bytes Stored() is expected to return once "password" is set at the second level item.
// Lock(2, "password") must produce the same bytes, so they pin down MakeAccessRecord's output for
// that pair.
const std::vector<std::uint8_t> PasswordAtEdit = {2, 81, 95, 219, 233, 198, 180, 144, 112, 0};

// Drives the access dialog inside the live main window and inspects both the settings value and
// the in-memory AccessRecord.
class AccessWindowTest : public ProgramWindowTest {
protected:
    // The base class rebuilds the window, but AccessRecord and AccessRecordDamaged are globals.
    // Without zeroing them, a lock or damage flag from one test would carry into the next.
    void TearDown() override
    {
        std::fill(std::begin(AccessRecord), std::end(AccessRecord), std::uint8_t{0});
        AccessRecordDamaged = false;
        ProgramWindowTest::TearDown();
    }
    // findChild returns nullptr when no action has that object name, so callers that trigger the
    // result depend on the name existing in the form.
    QAction *Action(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // Reads the raw binary value from the settings store, not the in-memory copy. The tests can
    // then tell "stored for the next start" apart from "applied to this run".
    static std::vector<std::uint8_t> Stored()
    {
        platform::Settings reg;
        return reg.ReadBinary(MainWindowKey, AccessRecordValue);
    }
    // Puts a lock in both places a real start would have it: the settings value, flushed so a
    // restart or a fresh Settings object reads it, and the in-memory AccessRecord that the running
    // program checks.
    static void Lock(int level, const std::string &password)
    {
        const AccessRecordBytes r = MakeAccessRecord(level, password);
        platform::Settings reg;
        reg.WriteBinary(MainWindowKey, AccessRecordValue, std::vector<std::uint8_t>(r.begin(), r.end()));
        reg.Flush();
        std::copy(r.begin(), r.end(), std::begin(AccessRecord));
    }
    // Opens the dialog from the View menu and lets `drive` work it while it is shown.
    void WithDialog(std::function<void(TAccessF &)> drive)
    {
        // The hook may never fire if the action is disabled or opens nothing. `ran` makes that a
        // failure instead of a silent pass.
        bool ran = false;
        platform::ActOnNextDialog("AccessF", [&](QDialog &d) {
            ran = true;
            drive(static_cast<TAccessF &>(d));
            // Rejects the dialog if `drive` left it open, so the modal loop ends and trigger()
            // returns.
            if (d.isVisible())
                d.reject();
        });
        Action("Access")->trigger();
        EXPECT_TRUE(ran);
    }
    // Clears the field, then types key by key instead of calling setText, so the edit's key
    // handling runs. That handling does the lower-casing, the eight-character cap and the unlock
    // check on each change.
    static void Type(QLineEdit *edit, const char *text)
    {
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // A new password at level item `levelItem`, with or without the session box.
    void SetPassword(const char *password, int levelItem, bool session)
    {
        // Item 0 to 2 map to Level1 to Level3. The tests show item 1 yields AccessLevel 2 ("M")
        // and item 2 yields 3 ("H"), so the item index is one less than the level.
        WithDialog([&](TAccessF &f) {
            Type(f.ui->Edit2, password);
            QRadioButton *items[] = {f.ui->Level1, f.ui->Level2, f.ui->Level3};
            items[levelItem]->setChecked(true);
            f.ui->Session->setChecked(session);
            QTest::mouseClick(f.ui->Button1, Qt::LeftButton);
        });
    }
};

TEST_F(AccessWindowTest, NoLockSetsAPasswordInLowerCaseAndAppliesItForTheSession)
{
    // With no lock, the menu entry starts enabled.
    EXPECT_TRUE(Action("Access")->isEnabled());
    platform::QueueAnswers({"Yes"});   // no device: the hardware question of OK
    WithDialog([&](TAccessF &f) {
        // With no lock, the current-password row and the change button are hidden and the
        // new-password controls are usable at once, with the middle level preselected.
        EXPECT_TRUE(f.ui->Edit1->isHidden());
        EXPECT_TRUE(f.ui->Label1->isHidden());
        EXPECT_TRUE(f.ui->Button3->isHidden());
        EXPECT_TRUE(f.ui->Edit2->isEnabled());
        EXPECT_TRUE(f.ui->RadioGroup1->isEnabled());
        EXPECT_TRUE(f.ui->Level2->isChecked());
        EXPECT_EQ(f.width(), TAccessF::ChangeModeWidth);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Access"));
        EXPECT_EQ(f.property("HelpContext").toInt(), 1501);
        EXPECT_EQ(f.ui->Edit2->echoMode(), QLineEdit::Password);
        // SpeedButton1 toggles the new-password field from masked to plain text.
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(f.ui->Edit2->echoMode(), QLineEdit::Normal);
        // "PassWord" is typed key by key and comes out as "password": input is lower-cased as it
        // arrives.
        Type(f.ui->Edit2, "PassWord");
        EXPECT_EQ(f.ui->Edit2->text(), QStringLiteral("password"));
        // Three more keys after eight characters are dropped, so the text stays "password".
        QTest::keyClicks(f.ui->Edit2, QStringLiteral("xyz"));
        EXPECT_EQ(f.ui->Edit2->text(), QStringLiteral("password")) << "8 characters at most";
        f.ui->Session->setChecked(true);
        QTest::mouseClick(f.ui->Button1, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    // OK with Session checked does two things: it writes the record and it raises this run's level
    // to 2.
    EXPECT_EQ(Stored(), PasswordAtEdit);
    EXPECT_EQ(AccessLevel, 2);
    // The level indicator shows a letter and a yellow background for level 2, and its tooltip
    // names every state it can show.
    EXPECT_EQ(ui->Protlevel->text(), QStringLiteral("M"));
    EXPECT_TRUE(ui->Protlevel->styleSheet().contains(QStringLiteral("#ffff00"))) << ui->Protlevel->styleSheet().toStdString();
    EXPECT_EQ(ui->Protlevel->toolTip(),
              QStringLiteral("Access lock: blank at level 0, L, M or H when locked; View > Access changes the level"));
    EXPECT_NE(BoxLog().find("DMX hardware is inaccessible"), std::string::npos);
}

TEST_F(AccessWindowTest, RightPasswordLiftsTheLockForTheRunOnlyAndCancelChangesNothing)
{
    // Locks at level 2 with the same password. ShowAccessLevel is then called so the indicator
    // reflects the lock that was planted behind the window's back.
    Lock(2, "password");
    form->ShowAccessLevel();
    WithDialog([&](TAccessF &f) {
        EXPECT_FALSE(f.ui->Edit1->isHidden());
        EXPECT_FALSE(f.ui->Edit2->isEnabled());
        EXPECT_FALSE(f.ui->RadioGroup1->isEnabled());
        EXPECT_FALSE(f.ui->Button3->isEnabled());
        // The locked dialog is narrower than the change-mode width, because the change controls
        // are not yet unlocked.
        EXPECT_LT(f.width(), TAccessF::ChangeModeWidth);
        Type(f.ui->Edit1, "PASSWORD");   // typed in capitals, compared in lower case
        EXPECT_TRUE(f.ui->Edit2->isEnabled());
        EXPECT_FALSE(f.ui->Edit1->isEnabled());
        // Button2 is Cancel. Even after a correct password, it leaves both the level and the
        // stored record unchanged.
        QTest::mouseClick(f.ui->Button2, Qt::LeftButton);
    });
    EXPECT_EQ(AccessLevel, 2) << "cancelled";
    EXPECT_EQ(Stored(), PasswordAtEdit);

    platform::QueueAnswers({"Yes"});
    WithDialog([&](TAccessF &f) {
        // A wrong password keeps every change control disabled. The check runs on each keystroke,
        // so there is no separate submit.
        Type(f.ui->Edit1, "wrong");
        EXPECT_FALSE(f.ui->Edit2->isEnabled());
        EXPECT_FALSE(f.ui->RadioGroup1->isEnabled());
        EXPECT_FALSE(f.ui->Button3->isEnabled());
        // Once the password is right, the change button and the level group enable and the
        // password field locks.
        Type(f.ui->Edit1, "password");
        EXPECT_TRUE(f.ui->Button3->isEnabled());
        EXPECT_TRUE(f.ui->RadioGroup1->isEnabled());
        EXPECT_FALSE(f.ui->Edit1->isEnabled());
        // OK after unlocking, without entering change mode, drops this run to level 0 but keeps
        // the stored lock. That is why the indicator goes blank.
        QTest::mouseClick(f.ui->Button1, Qt::LeftButton);
    });
    EXPECT_EQ(AccessLevel, 0);
    EXPECT_EQ(Stored(), PasswordAtEdit) << "the stored lock stays for the next start";
    EXPECT_TRUE(ui->Protlevel->text().isEmpty());
    EXPECT_NE(BoxLog().find("DMX hardware is inaccessible\r\nContinue in demo mode ?|Yes"), std::string::npos) << BoxLog();
}

TEST_F(AccessWindowTest, WithoutTheSessionTheLevelWaitsForTheNextStartAndAnEmptyPasswordUnlocks)
{
    platform::QueueAnswers({"Yes"});
    // Session is unchecked here, so the record is stored but AccessLevel stays 0 for the current
    // run.
    SetPassword("password", 1, false);
    EXPECT_EQ(Stored(), PasswordAtEdit);
    EXPECT_EQ(AccessLevel, 0);
    EXPECT_TRUE(ui->Protlevel->text().isEmpty());

    // Zeroing the in-memory copy stands for a new process. The level after Restart can then come
    // only from the stored value.
    std::fill(std::begin(AccessRecord), std::end(AccessRecord), std::uint8_t{0});
    // One answer each for the two questions the restart asks.
    platform::QueueAnswers({"Yes", "1"});
    ASSERT_TRUE(Restart({}));
    EXPECT_EQ(AccessLevel, 2);
    EXPECT_EQ(ui->Protlevel->text(), QStringLiteral("M"));

    // Unlocked by the password, an empty new password removes the lock.
    platform::QueueAnswers({"Yes"});
    WithDialog([&](TAccessF &f) {
        Type(f.ui->Edit1, "password");
        // Button3 switches to change mode, widening the dialog to ChangeModeWidth and exposing the
        // new-password controls.
        QTest::mouseClick(f.ui->Button3, Qt::LeftButton);
        EXPECT_EQ(f.width(), TAccessF::ChangeModeWidth);
        f.ui->Session->setChecked(true);
        // Edit2 is left empty. OK then stores ten zero bytes and, with Session checked, clears
        // this run's level.
        QTest::mouseClick(f.ui->Button1, Qt::LeftButton);
    });
    EXPECT_EQ(Stored(), std::vector<std::uint8_t>(10, 0));
    EXPECT_EQ(AccessLevel, 0);
    // The stored zero record counts as no lock, so the next opening skips the current-password
    // row.
    WithDialog([&](TAccessF &f) { EXPECT_TRUE(f.ui->Edit1->isHidden()) << "opens unlocked"; });
}

// A damaged record keeps the program locked at the next start and no password, the
// empty one included, lifts it; the value stays as it was.
TEST_F(AccessWindowTest, DamagedRecordLocksAndNoTypedPasswordLiftsIt)
{
    {
        platform::Settings reg;
        // A string value is written where a binary record is expected. The restart treats it as
        // damaged.
        reg.WriteString(MainWindowKey, AccessRecordValue, "hex:");
        reg.Flush();
    }
    std::fill(std::begin(AccessRecord), std::end(AccessRecord), std::uint8_t{0});
    platform::QueueAnswers({"Yes", "1"});
    ASSERT_TRUE(Restart({}));
    // A damaged record leaves the program at level 2 and tells the operator once, with the box
    // text shown below.
    EXPECT_EQ(AccessLevel, 2);
    EXPECT_EQ(ui->Protlevel->text(), QStringLiteral("M"));
    const std::string told = "Brantoval-1024|The access record is damaged: the program stays locked.\r\n";
    EXPECT_NE(BoxLog().find(told), std::string::npos) << BoxLog();
    WithDialog([&](TAccessF &f) {
        EXPECT_FALSE(f.ui->Edit1->isHidden());
        // Each candidate is typed after "y", so the field really changes even for the empty
        // string. The unlock check therefore runs for every candidate, and none of them enables
        // the change controls.
        for (const char *typed : {"x", "", "password"}) {
            Type(f.ui->Edit1, "y");
            Type(f.ui->Edit1, typed);
            EXPECT_FALSE(f.ui->Button3->isEnabled()) << typed;
            EXPECT_FALSE(f.ui->Edit2->isEnabled()) << typed;
        }
        // Pressing OK while still locked neither lowers the level nor rewrites the damaged value.
        QTest::mouseClick(f.ui->Button1, Qt::LeftButton);
    });
    EXPECT_EQ(AccessLevel, 2);
    platform::Settings reg;
    EXPECT_EQ(reg.ReadString(MainWindowKey, AccessRecordValue), "hex:");
    // find and rfind agree only when the message occurs exactly once in the log.
    EXPECT_EQ(BoxLog().find(told), BoxLog().rfind(told)) << "said once";
}

// With the settings folder on a full disk a new password is not stored: the dialog says
// so and stays open, the level holds for this run only, and the next start (which reads
// the file again) is not locked, as it was told. The settings written at shut-down get one
// message however many of their writes failed.
TEST_F(AccessWindowTest, FullDiskTellsThePasswordIsNotStoredAndTheShutDownOnce)
{
    // The test needs a small mountable filesystem and is skipped where one cannot be made.
    testfiles::SmallDisk disk(root / "small");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    // Points the settings folder at the small disk before the restart, so the settings file is
    // created there.
    setenv("XDG_CONFIG_HOME", (root / "small").c_str(), 1);
    platform::QueueAnswers({"Yes", "1"});
    ASSERT_TRUE(Restart({}));
    const std::string settings = platform::SettingsFilePath();
    ASSERT_TRUE(std::filesystem::exists(settings));
    const std::vector<std::uint8_t> before = Stored();
    // The disk is filled only after the settings file exists. The next write then fails for lack
    // of space rather than a missing file.
    disk.Fill();

    platform::QueueAnswers({"Yes"});   // no device: the hardware question of OK
    // The expected box joins the write error with the not-stored notice and is answered OK.
    const std::string told = "Brantoval-1024|Error writing " + settings +
                             "\r\nNo space left on device\r\n" + AccessRecordNotStoredText + "|OK";
    WithDialog([&](TAccessF &f) {
        Type(f.ui->Edit2, "secret");
        f.ui->Level2->setChecked(true);
        f.ui->Session->setChecked(true);
        QTest::mouseClick(f.ui->Button1, Qt::LeftButton);
        EXPECT_NE(BoxLog().find(told), std::string::npos) << BoxLog();
        // On a failed store the dialog stays open instead of closing as though the level had been
        // saved.
        EXPECT_TRUE(f.isVisible()) << "not closed as if the level were set";
    });
    EXPECT_EQ(AccessLevel, 2) << "held for this run";
    // The stored value equals the pre-fill snapshot: nothing is queued to be written later.
    EXPECT_EQ(Stored(), before) << "nothing is kept to be written later";

    // Shut-down: the layout, the hardware values and the window positions fail; one box.
    ShowModified = 0;
    EXPECT_TRUE(form->close());
    DestroyProgramWindows();
    setenv("XDG_CONFIG_HOME", (root / "small" / ".").c_str(), 1);   // the next start reads the file
    platform::QueueAnswers({"Yes", "1"});
    ASSERT_TRUE(Restart({}));
    const std::string shutDown = "Brantoval-1024|Error writing " + settings + "\r\nNo space left on device|OK\n";
    const std::string boxes = BoxLog();
    // Several shut-down writes fail, yet the shut-down box must appear exactly once, hence the
    // find/rfind comparison.
    ASSERT_NE(boxes.find(shutDown), std::string::npos) << boxes;
    EXPECT_EQ(boxes.find(shutDown), boxes.rfind(shutDown)) << boxes;
    // The password never reached the file, so the restart runs unlocked.
    EXPECT_EQ(AccessLevel, 0) << "the restart is not locked, as the operator was told";
    EXPECT_EQ(ui->Protlevel->text(), QString());
    WithDialog([&](TAccessF &f) { EXPECT_TRUE(f.ui->Edit1->isHidden()) << "opens unlocked"; });
    // Frees the disk so the folder can be removed afterwards.
    disk.Free();
}

TEST_F(AccessWindowTest, PlayLevelForbidsTheHardwareAndTheDialogFitsTheScreen)
{
    platform::QueueAnswers({"Yes"});
    // Item 2 gives level 3 for this session, shown as "H".
    SetPassword("stage", 2, true);
    EXPECT_EQ(AccessLevel, 3);
    EXPECT_EQ(ui->Protlevel->text(), QStringLiteral("H"));
    platform::QueueAnswers({"Yes"});
    // At level 3, opening the interface reports hardware access as forbidden and offers demo mode.
    // The queued "Yes" answers that question.
    OpenInterface(InterfaceKind, false);
    EXPECT_NE(BoxLog().find("Access to DMX hardware is forbidden\r\nContinue in demo mode ?|Yes"), std::string::npos)
        << BoxLog();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    WithDialog([&](TAccessF &f) {
        // Screenshots are saved only when BRTV_GRAB_DIR is set. They play no part in the checks.
        if (const char *dir = std::getenv("BRTV_GRAB_DIR"))
            f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/access-locked.png"));
        Type(f.ui->Edit1, "stage");
        QTest::mouseClick(f.ui->Button3, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The change-mode dialog must fit both the available screen and a 1024 by 768 bound,
        // whichever is smaller in each direction.
        EXPECT_LE(f.frameGeometry().width(), std::min(screen.width(), 1024));
        EXPECT_LE(f.frameGeometry().height(), std::min(screen.height(), 768));
        // Collects the visible direct children only; widgets inside group boxes are judged through
        // their parent's rectangle.
        std::vector<QWidget *> shown;
        for (QObject *o : f.children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isHidden())
                shown.push_back(w);
        // Each visible child must lie fully inside the dialog and overlap no other. Every pair is
        // checked in both orders.
        for (QWidget *w : shown) {
            EXPECT_TRUE(f.rect().contains(w->geometry())) << w->objectName().toStdString();
            for (QWidget *other : shown)
                if (other != w) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << w->objectName().toStdString() << " / " << other->objectName().toStdString();
                }
        }
        if (const char *dir = std::getenv("BRTV_GRAB_DIR"))
            f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/access-change.png"));
    });
}

// ---- the level gates ----------------------------------------------------------------------

// One command: the level from which it is forbidden, what it needs beforehand (run
// unlocked), the answers its questions take, and the command itself.
struct Gate {
    // Used in the scoped trace, so a failure names the command and the level.
    const char *name;
    // The lowest level at which the command must change nothing. Every level below it must change
    // something.
    int from;
    // Runs at level 0 before the snapshot, to create what the command acts on, such as a copied
    // scene or an extra cue.
    std::function<void()> prepare;
    // Queued after prepare has run and its own answers are cleared, so only the command's
    // questions consume them.
    std::vector<std::string> answers;
    std::function<void()> run;
    // What shows its effect; empty: everything (the fingerprint below).
    std::function<std::string()> probe = {};
};

// Runs every gated command against a fresh show at each level, comparing a snapshot of everything
// observable.
class AccessGateTest : public AccessWindowTest {
protected:
    void SetUp() override
    {
        AccessWindowTest::SetUp();
        // Confirmations are switched off for the test and the previous options restored in
        // TearDown, so commands act without extra questions.
        savedConfirm = ConfirmOptions;
        ConfirmOptions = 0;
        // Stand-ins for the windows that other parts of the program provide.
        for (const char *name : {"HotKeys", "Recorder"})
            ToolWindows().Register(name, ToolWindowEntry{nullptr, {}, {}, {}, [this] { ++standIns; }});
        ToolWindows().Register("GraphEdit", ToolWindowEntry{nullptr, [this] { ++standIns; }, {}, [] { return false; }, {}});
        // Any rename dialog answers "RENAMED" with choice 1 and accepts, so renames act without a
        // real dialog and show in the sequence names.
        WindowSeams().seqNameDialog = [](const std::string &, std::string &text, bool, int &choice) {
            text = "RENAMED";
            choice = 1;
            return true;
        };
    }
    void TearDown() override
    {
        for (const char *name : {"HotKeys", "Recorder", "GraphEdit"})
            ToolWindows().Unregister(name);
        ConfirmOptions = savedConfirm;
        AccessWindowTest::TearDown();
    }
    // Drops answers left unused by one run so they cannot answer a later command's question.
    static void ClearAnswers()
    {
        platform::ResetAnswers();
        platform::QueueAnswers({});
    }
    // Two sequences of three scenes, a fixture of four channels at 0 with values off its
    // scene, nothing modified, the second scene current.
    void FreshShow()
    {
        transport_test::ResetPlayState();
        for (PlayerSlot &slot : PlayerSlots)
            slot = PlayerSlot{};
        // Two cycling sequences of three scenes each, and one fixture with four channels starting
        // at 0.
        transport_test::AddSequence(3, SeqFlagCycle);
        transport_test::AddSequence(3, SeqFlagCycle);
        transport_test::AddFixtureWith(0, {0, 0, 0, 0});
        form->SelectFirstFixture();
        form->FillSequenceBox();
        form->SelectSequence(0);
        ui->SceneNum->setText(QStringLiteral("2"));
        // Typing 2 and Return makes the second scene current through the same path a user takes.
        form->SceneNumKeyPress(Qt::Key_Return);
        // Fixture values are set to 3, away from the scene's levels. Commands that copy fixtures
        // into the scene or refresh them therefore produce a visible difference.
        for (int j = 0; j < 4; ++j)
            Fixtures[0].values[j] = 3;
        SceneClipboard = SceneRecord{};
        FixtureSceneClipboard = FixtureSceneClip{};
        // The show file sits in root, so saves land in the directory that Fingerprint lists.
        ShowFileName = (root / "gate.d1k").string();
        ShowFileState = 2;
        ShowModified = 0;
        // Reset after setup, so only calls made during the command are counted.
        standIns = 0;
    }
    // Everything a command may change: the tables, the clipboards, the show's name and
    // mark, the files on disk, the boxes and dialogs asked, the stand-ins called.
    std::string Fingerprint() const
    {
        std::ostringstream o;
        o << SequenceCount << '/' << CurSequence << '/' << CurScene << '\n';
        for (int i = 0; i < SequenceCount; ++i) {
            // The loop bound is SequenceCount, so only live sequence slots are printed.
            const SequenceRecord *q = Sequences[static_cast<std::size_t>(i)];
            o << q->name << ' ' << q->tempo << ' ' << int(q->flags) << ' ' << int(q->modes) << ' ' << q->sceneCount;
            for (int k = 0; k < q->sceneCount; ++k) {
                const SceneRecord *c = q->scenes[k];
                // The name is read as 16 bytes and then cut at its first NUL by c_str, which keeps
                // stale bytes after the terminator out of the snapshot.
                o << " [" << std::string(c->name.data(), 16).c_str() << ' ' << c->sceneTime << ' ' << c->fadeTime;
                for (int ch = 0; ch < 4; ++ch)
                    o << ' ' << int(c->levels[ch]);
                o << ']';
            }
            o << '\n';
        }
        for (int c = 0; c < CueCount; ++c)
            o << Cues[static_cast<std::size_t>(c)].name << ' ' << int(Cues[static_cast<std::size_t>(c)].on[0]) << ' ';
        o << FixtureCount;
        for (int f = 0; f < FixtureCount; ++f)
            for (int j = 0; j < 4; ++j)
                o << ' ' << int(Fixtures[static_cast<std::size_t>(f)].values[j]);
        for (int f = 0; f < FixtureCount; ++f)
            o << " p" << int(Fixtures[static_cast<std::size_t>(f)].planPage);
        o << '\n' << SceneClipboard.name.data() << ' ' << int(SceneClipboard.levels[0]) << ' '
          << FixtureSceneClipboard.type << '\n';
        o << ShowFileName << ' ' << int(ShowModified) << ' ' << standIns << '\n';
        // Every file under root except the log is listed by name. Saves, including sequence and
        // scene files, therefore count as changes.
        for (const auto &e : std::filesystem::recursive_directory_iterator(root))
            if (e.path().string() != log)
                o << e.path().filename().string() << ' ';
        // The box log is included, so a command that only shows a message still counts as having
        // acted.
        o << '\n' << BoxLog();
        return o.str();
    }

    std::uint8_t savedConfirm = 0;
    int standIns = 0;
};

TEST_F(AccessGateTest, EveryCommandIsSilentFromItsLevelAndWorksBelowIt)
{
    TMainForm *f = form;
    // The action is enabled before triggering. The gate must then come from the command itself,
    // not from a disabled menu entry.
    auto act = [this](const char *name) {
        return [this, name] {
            QAction *a = Action(name);
            ASSERT_TRUE(a) << name;
            a->setEnabled(true);
            a->trigger();
        };
    };
    // Opens the sequence list only if it is hidden, so a second call does not toggle it closed.
    auto openList = [this] {
        if (!SequencesList->isVisible())
            ui->SeqList1->trigger();
    };
    const std::string saveAs = (root / "as.d1k").string();
    const std::string seqFile = (root / "one.sqn").string();
    const std::string sceneFile = (root / "one.scn").string();
    // Each entry gives the first forbidden level: 1 for the setup commands, 2 for the show,
    // editing, transport, list, recorder, cue and plan commands.
    const std::vector<Gate> gates = {
        // Setup (L) and above.
        {"DMX channels", 1, {}, {"1"}, act("DMXChannels")},
        {"patch button", 1, {}, {"1"}, [f] { f->SpeedButton10Click(); }},
        {"Fixture OFF", 1, {}, {"Yes"}, act("DeviceOff")},
        {"Change Plan Image", 1, {}, {}, act("EditPlan1")},
        {"Hot Keys", 1, {}, {}, act("HotKeys1")},
        // Edit (M) and above: the show.
        {"New show", 2, {}, {"1"}, act("NewShow")},
        {"Save show", 2, {}, {}, act("SaveShow")},
        {"Save show as", 2, {}, {saveAs}, act("SaveShowAs")},
        // Forbidden, the question is skipped and the show counts as handled: only the
        // box tells.
        {"save question", 2, [] { ShowModified = 1; }, {"No"}, [f] { f->AskSaveModifiedShow(); },
         [this] { return BoxLog(); }},
        // Sequences and scenes.
        {"New sequence", 2, {}, {}, act("NewSeq1")},
        {"Delete sequence", 2, {}, {}, act("DelSeq1")},
        {"Split sequence", 2, {}, {}, act("SplitSequence1")},
        {"Merge sequences", 2, [f] { f->SelectSequence(1); }, {}, act("MergeSequences1")},
        {"Rename sequence", 2, {}, {}, act("RenameSeq")},
        {"Copy sequence", 2, {}, {}, act("CopySequence")},
        {"Insert sequence", 2, [f] { f->CopySequenceClick(); }, {}, act("InsertSequence")},
        {"Save sequence", 2, {}, {seqFile}, act("SaveSeq")},
        {"Load sequence", 2, [f, seqFile] {
             // Saves the current sequence first, with its own queued file name, so the load has a
             // file to read.
             platform::QueueAnswers({seqFile});
             f->SaveSeqClick();
         }, {seqFile}, act("LoadSeq")},
        {"New scene", 2, {}, {}, act("NewScene1")},
        {"Delete scene", 2, {}, {}, act("DeleteScene1")},
        {"Copy scene", 2, {}, {}, act("CopyScene1")},
        {"Insert scene", 2, [f] { f->CopyButtonClick(); }, {}, act("InsertScene1")},
        {"Replace scene", 2, [f] {
             f->CopyButtonClick();
             // Changes the copied scene's first level, so replacing the current scene with it
             // makes a real difference.
             SceneClipboard.levels[0] = 99;
         }, {}, act("ReplaceScene1")},
        {"Rename scene", 2, {}, {}, act("RenameScene2")},
        {"Save scene", 2, {}, {sceneFile}, act("SaveScene")},
        {"Load scene", 2, [f, sceneFile] {
             platform::QueueAnswers({sceneFile});
             f->SaveSceneClick();
             // The scene is saved from the second scene; then the first is made current before the
             // load runs.
             CurScene = 0;
         }, {sceneFile}, act("LoadScene")},
        {"Refresh", 2, {}, {}, act("Refresh1")},
        {"fixtures into the scene", 2, {}, {}, [] { FixturesToScene(); }},
        // Fixtures and scenes.
        {"Copy Fixture Scene", 2, {}, {}, act("CopyStSc")},
        {"Paste Fixture Scene", 2, [] {
             CopyFixtureScene(0);
             // Alters the copied fixture scene, so pasting it back differs from what is already
             // there.
             FixtureSceneClipboard.values[0] = 77;
         }, {}, act("PasteStSc")},
        {"Copy (Save) Fixture Sequence", 2, {}, {}, act("CopyStSeq")},
        {"Paste (Load) Fixture Sequence", 2, [f] {
             f->CopyStSeqClick();
             // Changes a level in the sequence after copying it, so pasting the copy back restores
             // a different value.
             Sequences[0]->scenes[2]->levels[1] = 1;
         }, {}, act("PasteStSeq")},
        // Transport.
        {"tempo", 2, {}, {}, [this] { ui->UpDownTempo->setValue(190); }},
        {"step kind", 2, {}, {}, [this] { ui->SynchButton->Click(); }},
        {"cycle", 2, {}, {}, [this] { ui->CycleButton->Click(); }},
        {"use fade", 2, {}, {}, [this] { ui->UseFade->Click(); }},
        {"fade kind", 2, {}, {}, [this] { ui->FadeButton->Click(); }},
        {"scene time", 2, {}, {}, [this, f] {
             ui->TimeEditSc->SetValue(4321);
             f->TimeEditScChange();
         }},
        // Editors and the recorder.
        {"Values/Time Editor", 2, {}, {}, act("GraphEd")},
        // The sequence list: renaming in place and moving by a drop.
        {"rename in the sequence list", 2, openList, {}, [] {
             QTableWidget *grid = SequencesList->GridSeq;
             grid->edit(grid->model()->index(1, 1));
             if (auto *edit = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit")))
                 edit->setText(QStringLiteral("LISTED"));
             SequencesList->CheckEditing();
         }},
        {"move in the sequence list", 2, openList, {}, [] {
             SequencesList->DragSource = 0;
             SequencesList->GridSeqDragDrop(SequencesList->GridSeq, 2, 0);
         }},
        {"Record", 2, {}, {}, act("Record1")},
        // Cues.
        {"Add cue", 2, {}, {}, [] { CueListF->CuePlusClick(); }},
        {"Delete cue", 2, [] { CueListF->CuePlusClick(); }, {}, [] { CueListF->CueMinusClick(); }},
        {"Rename cue", 2, [] { CueListF->CuePlusClick(); }, {}, [] { CueListF->Rename1Click(); }},
        {"Update cue", 2, [] {
             CueListF->CuePlusClick();
             // An active player slot is set up for the update to act on.
             PlayerSlots[0].active = 1;
         }, {}, [] { CueListF->UpdateLClick(); }},
        {"stage-plan page", 2, [f] {
             // Two plan pages exist and placing targets page 1. Selecting cell 1 is then expected
             // to move the fixture's page, which Fingerprint prints.
             f->SetPlanPages(2);
             f->PlacingOnPage = 1;
         }, {}, [f] { f->MultiPlansSelectCell(1); }},
    };

    for (const Gate &g : gates) {
        for (int level = 0; level <= 3; ++level) {
            SCOPED_TRACE(std::string(g.name) + " at level " + std::to_string(level));
            // Preparation and the first snapshot run at level 0, so they are never blocked by the
            // level under test.
            AccessLevel = 0;
            FreshShow();
            if (g.prepare)
                g.prepare();
            ClearAnswers();
            platform::QueueAnswers(g.answers);
            auto probe = [&] { return g.probe ? g.probe() : Fingerprint(); };
            const std::string before = probe();
            // Only the command runs at the tested level. The level goes back to 0 before the
            // second probe, so probing cannot be gated.
            AccessLevel = static_cast<std::uint8_t>(level);
            g.run();
            AccessLevel = 0;
            const std::string after = probe();
            ClearAnswers();
            // For a gate with from = 2: levels 2 and 3 must leave the snapshot equal, while levels
            // 0 and 1 must change it.
            if (level >= g.from)
                EXPECT_EQ(after, before) << "forbidden, yet it acted";
            else
                EXPECT_NE(after, before) << "allowed, yet nothing happened";
        }
    }

    // The start dialog hides the profile editor from level 1 and the new show from 2.
    for (int level = 0; level <= 3; ++level) {
        AccessLevel = static_cast<std::uint8_t>(level);
        // A new dialog is built after each level is set, so each one reflects that level.
        TStartDialog start(form);
        // SpeedButton4 is hidden from level 1 and SpeedButton1 from level 2.
        EXPECT_EQ(start.ui->SpeedButton4->isHidden(), level >= 1) << level;
        EXPECT_EQ(start.ui->SpeedButton1->isHidden(), level >= 2) << level;
    }
    // Restores level 0 so the fixture's tear-down and later tests run unlocked.
    AccessLevel = 0;
}

} // namespace
