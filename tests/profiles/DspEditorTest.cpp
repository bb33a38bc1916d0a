// The profile editor and its design surface: captions, change detection, the channel
// table and property edits, TEST output, placing, moving, sizing, snapping, copying and
// deleting elements, loading and saving, the file preview, and the sample profiles.
#include "EditorDriver.h"
#include "ProfileBuilder.h"
#include "SampleProfiles.h"

#include "LevelPipeline.h"
#include "app/Application.h"
#include "app/MainForm.h"
#include "app/WindowSeams.h"
#include "ShowModel.h"
#include "PlayState.h"
#include "OutputEngine.h"
#include "PatchLoader.h"
#include "common/ProgramFolder.h"
#include "common/TestFiles.h"
#include "controls/Buttons.h"
#include "controls/ColourMixer.h"
#include "controls/CursorSeam.h"
#include "controls/Faders.h"
#include "controls/Knob.h"
#include "controls/OpenPreviewDialog.h"
#include "controls/PanTiltPad.h"
#include "controls/SpinEdits.h"
#include "fixtures/ProfileFile.h"
#include "fixtures/TDesign.h"
#include "fixtures/TPanelWidgets.h"
#include "fixtures/TSetup.h"
#include "ui_MainForm.h"
#include "ui_Setup.h"
#include "visualiser/TFixForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Fixture for the editor tests. Each test gets a fresh program folder with bin/Devices, a box log
// that Boxes reads back, and zeroed DMX output levels.
class DspEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testfiles::FreshFolder("brtv-dsp");
        // UseProgramFolder points the program at root and returns the path of the log of shown
        // questions.
        log = testfiles::UseProgramFolder(root);
        fs::create_directories(root / "bin" / "Devices");
        // Zeroing the shared output table lets tests compare levels against 0 or against what they
        // alone sent.
        std::fill(std::begin(DmxOutLevels), std::end(DmxOutLevels), std::uint8_t(0));
    }
    void TearDown() override
    {
        // Undoes the cursor hook that the paste test installs and the other process-wide settings,
        // so no test sees another test's state.
        setCursorHooks(nullptr, nullptr);
        unsetenv("BRTV_BOX_LOG");
        platform::ResetAnswers();
        platform::SetProgramFolder("");
        fs::remove_all(root);
    }
    std::string Bin(const std::string &name) const { return (root / "bin" / name).string(); }
    std::string Boxes() const { return testfiles::Read(log); }
    // The committed sample profiles, in the source tree named by BRTV_SOURCE_DIR.
    static std::string SourceDevices() { return std::string(std::getenv("BRTV_SOURCE_DIR")) + "/fixtures/Devices/"; }
    static std::string PngFolder()
    {
        // Screenshots go to a png folder beside the build folder named by BRTV_BIN_DIR, created if
        // missing.
        const std::string dir = std::string(std::getenv("BRTV_BIN_DIR")) + "/../png";
        QDir().mkpath(QString::fromStdString(dir));
        return dir + "/";
    }

    fs::path root;
    std::string log;
};

} // namespace

TEST_F(DspEditorTest, SamplesAreMadeByTheEditorAndMatchTheCommittedFiles)
{
    const std::string folder = (root / "samples").string();
    fs::create_directories(folder);
    for (const auto &s : SampleProfiles()) {
        SCOPED_TRACE(s.file);
        // MakeSample builds the named profile in the editor and returns the bytes it saved.
        const QByteArray made = MakeSample(s.file, folder);
        ASSERT_FALSE(made.isEmpty());
        // With BRTV_WRITE_SAMPLES set, the committed file is overwritten first. The comparison
        // below then checks only that writing and reading agree.
        if (std::getenv("BRTV_WRITE_SAMPLES")) {
            ASSERT_TRUE(WriteWholeFile(SourceDevices() + s.file, made));
        }
        QByteArray committed;
        ASSERT_TRUE(ReadWholeFile(SourceDevices() + s.file, committed));
        EXPECT_EQ(made, committed);
    }
    // The only question: the load's New about the elements just made.
    const std::string boxes = Boxes();
    int asked = 0, shown = 0;
    // Counts every "DSP|" line and, among them, those whose text starts with "Panel was modified".
    // The 23-character form covers a text that continues with CR LF.
    for (std::size_t at = boxes.find("DSP|"); at != std::string::npos; at = boxes.find("DSP|", at + 1)) {
        ++shown;
        asked += boxes.compare(at, 23, "DSP|Panel was modified\r") == 0 || boxes.compare(at, 22, "DSP|Panel was modified") == 0;
    }
    // Three questions for three samples, each of them the modified-panel question.
    EXPECT_EQ(shown, 3) << boxes;
    EXPECT_EQ(asked, 3) << boxes;
}

TEST_F(DspEditorTest, MovingHeadSampleGivesTheRunTimePanelItsChannelsAndFades)
{
    // Every channel starts at FadeJump, so the checks after the second load show which kinds that
    // load set.
    std::fill(std::begin(FadeKind), std::end(FadeKind), FadeJump);
    DesignCount = 1;
    TDesign panel;
    // Loaded with the third argument true. The second load below uses false, and the fade kinds
    // are checked after it.
    panel.LoadForm(SourceDevices() + "MovingHead.dsp", 0, true);
    int pan = -1, tilt = -1, panFine = -1, tiltFine = -1;
    panel.GetPanTilt(pan, tilt);
    ASSERT_TRUE(panel.GetFinePanTilt(panFine, tiltFine));
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(panFine, 1);
    EXPECT_EQ(tilt, 2);
    EXPECT_EQ(tiltFine, 3);
    EXPECT_EQ(panel.ColorChannel, 4);
    EXPECT_EQ(panel.GoboChannel, 5);
    EXPECT_EQ(panel.ColorValues[1], 0);    // white
    EXPECT_EQ(panel.ColorValues[2], 32);   // red
    EXPECT_EQ(panel.ColorValues[3], 64);   // green
    EXPECT_EQ(panel.ColorValues[4], 96);   // blue
    EXPECT_EQ(panel.DeviceName, "Moving Head");
    EXPECT_DOUBLE_EQ(panel.IconParams.beam, 15.0);
    EXPECT_DOUBLE_EQ(panel.IconParams.pan, 540.0);
    EXPECT_DOUBLE_EQ(panel.IconParams.tilt, 270.0);
    EXPECT_EQ(panel.IconParams.type, KindMovingHead);
    EXPECT_EQ(panel.Elements.size(), 14u);

    TDesign first;
    first.LoadForm(SourceDevices() + "MovingHead.dsp", 0, false);
    // Channels 0 to 3 hold pan, fine pan, tilt and fine tilt, so they become coarse/fine 16-bit
    // pairs. Colour channel 4 stays at jump, and channel 6 fades in 8 bits.
    EXPECT_EQ(FadeKind[0], Fade16Coarse);
    EXPECT_EQ(FadeKind[1], Fade16Fine);
    EXPECT_EQ(FadeKind[2], Fade16Coarse);
    EXPECT_EQ(FadeKind[3], Fade16Fine);
    EXPECT_EQ(FadeKind[4], FadeJump);
    EXPECT_EQ(FadeKind[6], Fade8Bit);
    EXPECT_EQ(Boxes().find("DSP|"), std::string::npos) << Boxes();
}

TEST_F(DspEditorTest, EachSampleLoadedInTheEditorClosesWithoutAQuestion)
{
    for (const auto &s : SampleProfiles()) {
        SCOPED_TRACE(s.file);
        {
            EditorDriver d;
            d.Load(SourceDevices() + s.file);
            EXPECT_EQ(d.ed.DeviceName, s.name);
            EXPECT_EQ(d.ed.windowTitle().toStdString(), std::string(DspEditorCaption) + "- " + s.file);
            EXPECT_TRUE(d.ed.LockElements->isChecked());
            d.ed.close();
        }
        EXPECT_EQ(Boxes().find("DSP|"), std::string::npos) << Boxes();
        // The editor's temp$$$$.dsp in bin must not outlive the editor.
        EXPECT_FALSE(fs::exists(Bin("temp$$$$.dsp")));
    }
}

TEST_F(DspEditorTest, Pictures)
{
    EditorDriver d;
    d.Load(SourceDevices() + "MovingHead.dsp");
    d.ed.SnapToGrid->setChecked(true);
    d.Click(20, 40);   // the pad
    d.ed.grab().save(QString::fromStdString(PngFolder() + "dspeditor-design.png"));
    d.surface.grab().save(QString::fromStdString(PngFolder() + "dspeditor-surface.png"));
    d.ed.SpeedButton11->click();
    for (int c = 0; c < 8; ++c)
        d.ed.MonitorRePaint(c, 16 * c);
    d.ed.grab().save(QString::fromStdString(PngFolder() + "dspeditor-test.png"));
    d.surface.grab().save(QString::fromStdString(PngFolder() + "dspeditor-surface-test.png"));
    d.ed.SpeedButton11->click();
    d.Click(30, 350);   // a gobo button
    // The click at (30, 350) selects an image button, whose property panel is grabbed next.
    EXPECT_EQ(d.surface.Elements[std::size_t(d.surface.Selected)].kind, ElImageButton);
    d.ed.grab().save(QString::fromStdString(PngFolder() + "dspeditor-image-panel.png"));
    d.Click(330, 500);
    d.Insert(ElMultiButton, 220, 450);
    d.ed.grab().save(QString::fromStdString(PngFolder() + "dspeditor-multi-panel.png"));
    // The editor and its surface must fit within 800x600 in every state grabbed above.
    EXPECT_LE(d.ed.width(), 800);
    EXPECT_LE(d.ed.height(), 600);
    EXPECT_LE(d.surface.width(), 800);
    EXPECT_LE(d.surface.height(), 600);
}

// The program as `main` starts it: the start dialog's profile-editor choice opens the
// editor; a profile made there, tried in TEST mode and saved into "Devices" is in the
// catalogue when the start dialog comes back.
TEST_F(DspEditorTest, StartDialogChoiceOpensTheEditorAndASavedProfileJoinsTheCatalogue)
{
    // Resets globals and window seams that an earlier test may have changed, since
    // CreateProgramWindows reads them.
    ShowModified = 0;
    EngineBusy = 0;
    WindowSeams() = WindowSeamTable{};
    bool ran = false;
    // The callback runs when the editor is next shown. The whole edit therefore happens while
    // CreateProgramWindows is still running the start dialog's flow.
    TDSPform::ActOnNextShow([&](TDSPform &ed) {
        ran = true;
        EXPECT_TRUE(ed.isVisible());
        EXPECT_TRUE(ed.Designf->isVisible());
        EXPECT_EQ(ed.windowTitle().toStdString(), DspEditorCaption);
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Panels Designer"));
        // Four channels, "Aim of Channel" of row 3 opened by clicks, then a sample loaded:
        // the list closes and row 1 shows the loaded "Pan".
        ed.UpDownMask->setValue(4);
        // Centre of a channel-table cell in viewport coordinates, for real mouse clicks.
        const auto cell = [&ed](int row, int col) { return ed.GridChan->visualItemRect(ed.GridChan->item(row, col)).center(); };
        QTest::mouseClick(ed.GridChan->viewport(), Qt::LeftButton, {}, cell(3, 1));
        QTest::mouseClick(ed.GridChan->viewport(), Qt::LeftButton, {}, cell(3, 2));
        ASSERT_TRUE(ed.Function->isVisible());
        // The load's file dialog takes this path.
        platform::QueueAnswers({SourceDevices() + "MovingHead.dsp"});
        ed.LoadClick();
        EXPECT_FALSE(ed.Function->isVisible());
        EXPECT_EQ(ed.GridChan->item(1, 2)->text(), QStringLiteral("Pan"));
        ed.New1Click();
        // Selects a cell of the new profile and gives that channel the dimmer function.
        ed.GridChanSelectCell(2, 1);
        ed.FunctionChange(FnDimmer);
        ed.ToolButtons[ElSlider]->click();
        // Places the chosen slider tool at (16, 24) with a press and release on the surface mask.
        ed.Designf->FullMaskMouseDown(Qt::LeftButton, 16, 24);
        ed.Designf->FullMaskMouseUp(Qt::LeftButton, 16, 24);
        ed.DeviceNameEdit->setText(QStringLiteral("E2E Dimmer"));
        // setText alone does not reach the editor's name handler, so the handler is called
        // directly.
        ed.DeviceNameChange(QStringLiteral("E2E Dimmer"));
        ed.SpeedButton11->click();
        // Start channel 1 is output slot 0, so the fader's 200 appears in DmxOutLevels[0].
        EditorDriver::Type(ed.StartCh, QStringLiteral("1"));
        auto *fader = dynamic_cast<TSlider *>(ed.Designf->Elements.at(0).control.data());
        ASSERT_NE(fader, nullptr);
        fader->SetPosition(200);
        // SetPosition only moves the fader; the surface's change handler is what sends the level.
        ed.Designf->SliderChange(fader);
        EXPECT_EQ(DmxOutLevels[0], 200);
        // The answer has no extension, and the caption below shows ".dsp" added.
        platform::QueueAnswers({Bin("Devices/E2E")});
        ed.SaveClick();
        EXPECT_EQ(ed.windowTitle().toStdString(), std::string(DspEditorCaption) + "- E2E.dsp");
        // Closing asks (a saved profile is not one loaded from a file); then New Show.
        platform::QueueAnswers({"No", "1"});
        ed.close();
    });
    // These answers are taken by the startup questions, "5" being the start dialog's
    // profile-editor choice.
    platform::QueueAnswers({"Yes", "5"});
    char arg0[] = "brantoval";
    char *argv[] = {arg0, nullptr};
    ASSERT_TRUE(CreateProgramWindows(1, argv));
    // Stops the output timer, so it does not run while the results are checked.
    StopOutputTimer();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(fs::exists(Bin("Devices/E2E.dsp")));
    bool listed = false;
    // The catalogue is read again after the editor closes, so the new profile is listed.
    for (const auto &t : DeviceTypes)
        listed = listed || t.deviceName == "E2E Dimmer";
    EXPECT_TRUE(listed);
    EXPECT_NE(Boxes().find("DSP|Panel was modified"), std::string::npos) << Boxes();
    // The editor's display name does not outlast the editor.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), QStringLiteral("Panels Designer"));
    EXPECT_FALSE(fs::exists(Bin("copyel$$.tmp")));
    DestroyProgramWindows();
    WindowSeams() = WindowSeamTable{};
}

// The patch window's "Call FTE" on a listed sample opens that profile in the editor; the
// catalogue is read again when the editor closes, so a profile saved meanwhile is listed.
TEST_F(DspEditorTest, PatchWindowCallsTheEditorOnTheSelectedSample)
{
    ShowModified = 0;
    EngineBusy = 0;
    AccessLevel = 0;
    WindowSeams() = WindowSeamTable{};
    // Copied so that the patch window's list holds exactly the three samples.
    for (const auto &s : SampleProfiles())
        fs::copy_file(SourceDevices() + s.file, Bin("Devices/" + s.file));
    platform::QueueAnswers({"Yes", "1"});
    char arg0[] = "brantoval";
    char *argv[] = {arg0, nullptr};
    ASSERT_TRUE(CreateProgramWindows(1, argv));
    StopOutputTimer();

    QStringList listed, after;
    std::string caption;
    int channels = 0;
    bool editorShown = false;
    // Runs when the Setup dialog opens from the DMXChannels action, and drives it while it is
    // modal.
    platform::ActOnNextDialog("Setup", [&](QDialog &d) {
        auto &setup = static_cast<TSetup &>(d);
        for (int i = 0; i < setup.ui->ListView->count(); ++i)
            listed << setup.ui->ListView->item(i)->text();
        const auto found = setup.ui->ListView->findItems(QStringLiteral("Moving Head"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        setup.ListViewClick(found.front());
        TDSPform::ActOnNextShow([&](TDSPform &ed) {
            editorShown = ed.isVisible();
            caption = ed.windowTitle().toStdString();
            channels = ed.ChannelCount;
            // Saved beside the others while the editor is up.
            fs::copy_file(SourceDevices() + "Dimmer.dsp", Bin("Devices/Zoom.dsp"));
            ed.close();
        });
        // Opens the editor on the selected profile and returns after the editor closes. The list
        // is then read again and includes Zoom.
        setup.CallFTEClick();
        for (int i = 0; i < setup.ui->ListView->count(); ++i)
            after << setup.ui->ListView->item(i)->text();
        // Closing Setup lets trigger() return.
        setup.ExitClick();
    });
    MainForm->ui->DMXChannels->trigger();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Dimmer"), QStringLiteral("Moving Head"), QStringLiteral("RGB Colour")}));
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(caption, std::string(DspEditorCaption) + "- MovingHead.dsp");
    EXPECT_EQ(channels, 8);
    EXPECT_EQ(Boxes().find("DSP|"), std::string::npos) << Boxes();
    // The three samples plus the Zoom copy.
    EXPECT_EQ(DeviceTypes.size(), 4u);
    EXPECT_EQ(after.size(), 4);
    DestroyProgramWindows();
    WindowSeams() = WindowSeamTable{};
}

// A profile with a pan/tilt pad made in the designer, opened through the main window's
// patch window ("Call FTE"): closed untouched it asks nothing and the file stays as it
// was; with one element moved it asks. The ball is shown in silver all the same.
TEST_F(DspEditorTest, PadProfileCalledFromThePatchWindowAsksOnlyAfterAChange)
{
    {
        // Built in its own scope, so this editor is closed before the program starts.
        EditorDriver d;
        d.Count(3);
        d.Channel(0, FnPan);
        d.Channel(1, FnTilt);
        d.Channel(2, FnDimmer);
        d.Name(QStringLiteral("Pad Head"));
        d.Insert(ElFieldXY, 10, 10);
        d.Insert(ElSlider, 300, 10);
        d.Save(Bin("Devices/padhead.dsp"));
    }
    QByteArray original;
    ASSERT_TRUE(ReadWholeFile(Bin("Devices/padhead.dsp"), original));
    // The silver ball is for display only and never reaches the saved file.
    ASSERT_EQ(original.indexOf("clSilver"), -1);
    // Removing the log leaves only the questions asked from here on.
    fs::remove(log);

    ShowModified = 0;
    EngineBusy = 0;
    AccessLevel = 0;
    WindowSeams() = WindowSeamTable{};
    platform::QueueAnswers({"Yes", "1"});
    char arg0[] = "brantoval";
    char *argv[] = {arg0, nullptr};
    ASSERT_TRUE(CreateProgramWindows(1, argv));
    StopOutputTimer();

    // Opens the profile from the patch window and runs `inEditor` on the shown editor.
    auto callFte = [&](const std::function<void(TDSPform &)> &inEditor) {
        // Set when the editor callback runs, so a Setup flow that never reaches the editor fails
        // the test.
        bool shown = false;
        platform::ActOnNextDialog("Setup", [&](QDialog &dlg) {
            auto &setup = static_cast<TSetup &>(dlg);
            const auto found = setup.ui->ListView->findItems(QStringLiteral("Pad Head"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            setup.ListViewClick(found.front());
            TDSPform::ActOnNextShow([&](TDSPform &ed) {
                shown = true;
                inEditor(ed);
            });
            setup.CallFTEClick();
            setup.ExitClick();
        });
        MainForm->ui->DMXChannels->trigger();
        EXPECT_TRUE(shown);
    };

    callFte([&](TDSPform &ed) {
        ASSERT_EQ(ed.Designf->Elements.size(), 2u);
        auto *pad = dynamic_cast<TFieldXY *>(ed.Designf->Elements[0].control.data());
        ASSERT_NE(pad, nullptr);
        // The ball shows silver while the pad's colour stays the button face.
        EXPECT_EQ(pad->BallColor(), 0xC0C0C0u);
        EXPECT_EQ(pad->Color(), TColor(clBtnFace));
        const QString grabs = QString::fromLocal8Bit(std::getenv("BRTV_BIN_DIR")) + QStringLiteral("/grabs");
        QDir().mkpath(grabs);
        ed.grab().save(grabs + QStringLiteral("/profile-pad-loaded.png"));
        ed.close();
    });
    EXPECT_EQ(Boxes().find("DSP|"), std::string::npos) << Boxes();
    EXPECT_FALSE(fs::exists(Bin("temp$$$$.dsp")));

    callFte([&](TDSPform &ed) {
        // A press and release at (40, 40) selects the pad. Ctrl+Right then moves it, which counts
        // as a change, and "No" declines saving.
        ed.Designf->FullMaskMouseDown(Qt::LeftButton, 40, 40);
        ed.Designf->FullMaskMouseUp(Qt::LeftButton, 40, 40);
        EXPECT_TRUE(ed.Designf->FormKeyDown(Qt::Key_Right, Qt::ControlModifier));   // moved by one
        platform::QueueAnswers({"No"});
        ed.close();
    });
    EXPECT_NE(Boxes().find("DSP|Panel was modified\r\nSave ?|No"), std::string::npos) << Boxes();

    // Neither close wrote the file.
    QByteArray after;
    ASSERT_TRUE(ReadWholeFile(Bin("Devices/padhead.dsp"), after));
    EXPECT_EQ(after, original);

    // A number typed into a channel's "Default State" cell and not entered: Escape drops it
    // and the close asks nothing; "New Panel" and the window's close take it first and ask,
    // and Yes saves it into the file.
    auto typeDefault = [](TDSPform &ed, int channel, const QString &text) {
        // Clicks the channel's "Default State" cell (row channel+1, column 3), types text and
        // returns the visible line editor. The text is therefore still uncommitted when the caller
        // acts.
        QTableWidget *grid = ed.GridChan;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(channel + 1, 3)).center());
        QTest::keyClicks(grid, text);
        QLineEdit *typed = nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                typed = e;
        EXPECT_TRUE(typed && typed->text() == text);
        return typed;
    };
    auto defaults = [&] {
        // Reads only the header of the saved file and returns the default states of its three
        // channels.
        DspProfile profile;
        EXPECT_EQ(ReadDspHeaderFile(Bin("Devices/padhead.dsp"), profile), DspReadResult::Ok);
        return std::vector<int>(profile.defaults, profile.defaults + 3);
    };
    fs::remove(log);
    callFte([&](TDSPform &ed) {
        QLineEdit *typed = typeDefault(ed, 2, QStringLiteral("9"));
        ASSERT_NE(typed, nullptr);
        QTest::keyClick(typed, Qt::Key_Escape);
        // Escape drops the typed 9, so the stored state stays -1 and the close asks nothing.
        EXPECT_EQ(ed.DefaultStates[2], -1);
        ed.close();
    });
    EXPECT_EQ(Boxes().find("DSP|"), std::string::npos) << Boxes();
    callFte([&](TDSPform &ed) {
        typeDefault(ed, 2, QStringLiteral("7"));
        // "Yes" to saving, then the save dialog takes the profile's own path, so New writes the
        // typed 7 into padhead.dsp.
        platform::QueueAnswers({"Yes", Bin("Devices/padhead.dsp")});
        QTest::mouseClick(ed.NewButton, Qt::LeftButton);
        EXPECT_EQ(ed.ChannelCount, 1);   // the new profile
        ed.close();                      // nothing made since: nothing asked
    });
    const std::string asked = Boxes();
    const std::size_t question = asked.find("DSP|Panel was modified\r\nSave ?|Yes");
    EXPECT_NE(question, std::string::npos) << asked;
    // Exactly one question was asked: the close after New asks nothing.
    EXPECT_EQ(asked.find("DSP|", question + 1), std::string::npos) << asked;
    EXPECT_EQ(defaults(), (std::vector<int>{-1, -1, 7}));
    callFte([&](TDSPform &ed) {
        // The 7 saved by New is read back when the profile is opened again.
        EXPECT_EQ(ed.DefaultStates[2], 7);
        typeDefault(ed, 1, QStringLiteral("5"));
        // The close commits the typed 5, asks, and saves on Yes, so channel 1 gets 5 while channel
        // 2 keeps 7.
        platform::QueueAnswers({"Yes", Bin("Devices/padhead.dsp")});
        ed.close();
    });
    EXPECT_EQ(defaults(), (std::vector<int>{-1, 5, 7}));
    DestroyProgramWindows();
    WindowSeams() = WindowSeamTable{};
}

TEST_F(DspEditorTest, CaptionsAndChangeQuestions)
{
    {
        EditorDriver d;
        // Before New, the caption ends in a blank; New names the profile ".\\Unnamed.dsp".
        EXPECT_EQ(d.ed.windowTitle().toStdString(), "Device Service Panels Designer ");
        EXPECT_EQ(d.surface.windowTitle().toStdString(), "Service Panel");
        d.ed.New1Click();
        EXPECT_EQ(d.ed.windowTitle().toStdString(), "Device Service Panels Designer - .\\Unnamed.dsp");
        d.ed.close();   // nothing made: nothing asked
    }
    EXPECT_EQ(Boxes().find("DSP|"), std::string::npos);
    {
        EditorDriver d;
        d.Insert(ElKnob, 20, 30);
        d.Save(Bin("Devices/knob.dsp"));
        // A saved profile still counts as made here, not as loaded.
        platform::QueueAnswers({"No"});
        d.ed.close();
    }
    EXPECT_NE(Boxes().find("DSP|Panel was modified\r\nSave ?|No"), std::string::npos) << Boxes();
    fs::remove(log);
    {
        EditorDriver d;
        d.Load(Bin("Devices/knob.dsp"));
        d.Click(25, 35);
        EXPECT_TRUE(d.surface.FormKeyDown(Qt::Key_Right, Qt::ControlModifier));   // moved by one
        platform::QueueAnswers({"No"});
        d.ed.close();
    }
    EXPECT_NE(Boxes().find("DSP|Panel was modified"), std::string::npos) << Boxes();
    EXPECT_FALSE(fs::exists(Bin("temp$$$$.dsp")));
}

TEST_F(DspEditorTest, TypedNumbersAreLimited)
{
    EditorDriver d;
    d.Count(4);
    auto *knob = dynamic_cast<TKnobL *>(d.Insert(ElKnob, 20, 30));
    ASSERT_NE(knob, nullptr);
    // channel[0] is the knob's first channel field. Its text counts from 1, while the Tag byte
    // counts from 0.
    QLineEdit *channel = d.Panel(ElKnob).channel[0];
    // 40 is clamped to 32, shown as 32 and stored as 31. The 0 below is raised to 1 and stored as
    // 0.
    EditorDriver::Type(channel, QStringLiteral("40"));
    EXPECT_EQ(channel->text(), QStringLiteral("32"));
    EXPECT_EQ(TagByte(knob->Tag(), 0), 31);
    EditorDriver::Type(channel, QStringLiteral("0"));
    EXPECT_EQ(channel->text(), QStringLiteral("1"));
    EXPECT_EQ(TagByte(knob->Tag(), 0), 0);
    // Max is capped at 255.
    EditorDriver::Type(d.Panel(ElKnob).max, QStringLiteral("300"));
    EXPECT_EQ(knob->Max(), 255);

    // 300 is clamped to 255 in DefaultStates[0].
    d.ed.GridChanSetEditText(3, 1, QStringLiteral("300"));
    EXPECT_EQ(d.ed.DefaultStates[0], 255);
    // A negative black-out state is stored as -1 and shown as "-" in the table.
    d.ed.GridChanSetEditText(4, 1, QStringLiteral("-5"));
    EXPECT_EQ(d.ed.BlackOutStates[0], -1);
    EXPECT_EQ(d.ed.GridChan->item(1, 4)->text(), QStringLiteral("-"));

    // Marks channel 2 as used, so selecting its function cell opens the list.
    d.ed.GridChanClick(1, 2);   // channel 2 used
    d.ed.GridChanSelectCell(2, 2);
    EXPECT_TRUE(d.ed.Function->isVisible());
    d.ed.FunctionChange(FnDimmer);
    // Bit 1 of SmoothMask belongs to channel 2. Dimmer clears it, and tilt sets it.
    EXPECT_FALSE((d.ed.SmoothMask >> 1) & 1);
    d.ed.FunctionChange(FnTilt);
    EXPECT_TRUE((d.ed.SmoothMask >> 1) & 1);
    EXPECT_EQ(d.ed.Functions[1], FnTilt);
    // New starts without smooth channels: none of the last profile's hidden bits remain.
    platform::QueueAnswers({"No"});
    d.ed.New1Click();
    // After New there is one channel, only channel 1 is used, and no smooth bit remains.
    EXPECT_EQ(d.ed.SmoothMask, 0u);
    EXPECT_EQ(d.ed.ChannelCount, 1);
    EXPECT_EQ(d.ed.UsedMask, 1u);
    knob = dynamic_cast<TKnobL *>(d.Insert(ElKnob, 20, 30));
    channel = d.Panel(ElKnob).channel[0];

    // Geometry fields act only while they have the focus, and clamp to the surface.
    d.ed.activateWindow();
    // Typing 999 is checked only if the field took focus, which a headless run may not give. With
    // focus, the knob's x is clamped to the panel width.
    QLineEdit *left = d.Panel(ElKnob).left;
    EditorDriver::Type(left, QStringLiteral("999"));
    if (left->hasFocus()) {
        EXPECT_EQ(left->text().toInt(), d.surface.MainPanel->width());
        EXPECT_EQ(knob->x(), d.surface.MainPanel->width());
    }
    left->clearFocus();
    d.ed.SnapToGrid->setFocus();
    left->setText(QStringLiteral("5"));
    // Without focus, even an emitted textEdited leaves the knob where it is.
    emit left->textEdited(QStringLiteral("5"));
    EXPECT_NE(knob->x(), 5);
}

TEST_F(DspEditorTest, TestModeSendsToTheOutputAndMarksUnusedChannels)
{
    EditorDriver d;
    d.Count(3);
    // Marks channel 3 as used, so the knob set to channel 3 below sends its level.
    d.ed.GridChanClick(1, 3);   // channel 3 used
    auto *knob = dynamic_cast<TKnobL *>(d.Insert(ElKnob, 20, 30));
    EditorDriver::Type(d.Panel(ElKnob).channel[0], QStringLiteral("3"));
    d.ed.SpeedButton11->click();
    // TEST mode hides the selection mask and clears the selection.
    EXPECT_TRUE(d.ed.TestMode());
    EXPECT_EQ(d.ed.SpeedButton11->text(), QStringLiteral("DESIGN"));
    EXPECT_TRUE(d.surface.FullMask->isHidden());
    EXPECT_EQ(d.surface.Selected, -1);
    // Start 101 is output slot 100, so the knob on channel 3 sends to slot 102. TestValues keeps
    // the level per panel channel.
    EditorDriver::Type(d.ed.StartCh, QStringLiteral("101"));
    knob->SetPosition(128);
    d.surface.KnobChange(knob);
    EXPECT_EQ(DmxOutLevels[102], 128);
    EXPECT_EQ(d.ed.TestValues[2], 128);
    const QImage monitor = d.ed.Monitor->grab().toImage();
    EXPECT_EQ(monitor.pixelColor(21, 51), QColor(Qt::white));
    EXPECT_EQ(monitor.pixelColor(44, 65), QColor(Qt::white));

    // An element on a channel that is not used: reported, counted and marked, not sent.
    EditorDriver::Type(d.ed.StartCh, QStringLiteral("101"));
    // Tag 4 is channel 5, past the three channels. The box names 5, the count grows to 5 and
    // channel 5 becomes used, but slot 104 gets nothing.
    knob->SetTag(4);
    d.surface.KnobChange(knob);
    EXPECT_NE(Boxes().find("DSP|Incorrect Number or Mask of DMX channels - 5"), std::string::npos);
    EXPECT_EQ(d.ed.ChannelCount, 5);
    EXPECT_EQ(d.ed.UpDownMask->value(), 5);
    EXPECT_TRUE(d.ed.Used(4));
    EXPECT_EQ(DmxOutLevels[104], 0);
    // A Tag byte past the table: only the message, no bit and no shift past 31.
    knob->SetTag(200);
    d.surface.KnobChange(knob);
    EXPECT_NE(Boxes().find("channels - 201"), std::string::npos);
    EXPECT_EQ(d.ed.ChannelCount, 5);

    d.Count(8);
    // With 8 channels the start is limited to 505, so slot 504 plus 8 channels ends at slot 511.
    // The 0 below is raised to 1, which is slot 0.
    EditorDriver::Type(d.ed.StartCh, QStringLiteral("600"));
    EXPECT_EQ(d.ed.StartCh->text(), QStringLiteral("505"));
    EXPECT_EQ(d.ed.TestStart, 504);
    EditorDriver::Type(d.ed.StartCh, QStringLiteral("0"));
    EXPECT_EQ(d.ed.StartCh->text(), QStringLiteral("1"));
    EXPECT_EQ(d.ed.TestStart, 0);

    // "B" sends the black-out states of used channels only, and only those >= 0.
    std::fill(std::begin(DmxOutLevels), std::end(DmxOutLevels), std::uint8_t(7));
    // All levels start at 7, so untouched slots stand out. State 0 on used channel 1 is sent, and
    // -1 is skipped. State 9 on channel 5, used since the step above, is sent, and 3 on unused
    // channel 6 is skipped.
    d.ed.BlackOutStates[0] = 0;
    d.ed.BlackOutStates[2] = -1;
    d.ed.BlackOutStates[4] = 9;
    d.ed.BlackOutStates[5] = 3;   // not used
    d.surface.BlackOutClick(nullptr);
    EXPECT_EQ(DmxOutLevels[0], 0);
    EXPECT_EQ(DmxOutLevels[2], 7);
    EXPECT_EQ(DmxOutLevels[4], 9);
    EXPECT_EQ(DmxOutLevels[5], 7);

    // A second click leaves TEST mode and shows the mask again.
    d.ed.SpeedButton11->click();
    EXPECT_FALSE(d.surface.FullMask->isHidden());
    EXPECT_EQ(d.ed.SpeedButton11->text(), QStringLiteral("TEST"));
}

TEST_F(DspEditorTest, PlacingSelectingAndDeletingElements)
{
    EditorDriver d;
    auto *box = d.Insert(ElGroupBox, 16, 24);
    ASSERT_NE(box, nullptr);
    // A group box is disabled while designing; the loading test checks the same after a load.
    EXPECT_FALSE(box->isEnabled());
    auto *knob = d.Insert(ElKnob, 40, 60);
    // A knob placed inside the box becomes its child at box-relative (40-16, 60-24) = (24, 36).
    EXPECT_EQ(knob->parentWidget(), box);
    EXPECT_EQ(knob->pos(), QPoint(24, 36));
    d.Click(300, 300);   // empty space
    EXPECT_EQ(d.surface.Selected, -1);
    auto *label = d.Insert(ElLabel, 250, 250);
    EXPECT_EQ(label->parentWidget(), d.surface.MainPanel);
    // Sized to its caption, also after the caption is typed.
    const QFontMetrics fm(label->font());
    // A new label is sized to its "Untitled" caption, and the width field follows the label.
    EXPECT_EQ(label->width(), fm.horizontalAdvance(QStringLiteral("Untitled")));
    EXPECT_EQ(d.Panel(ElLabel).width->text(), QString::number(label->width()));
    EditorDriver::Type(d.Panel(ElLabel).caption, QStringLiteral("Shutter and Strobe"));
    EXPECT_EQ(label->width(), fm.horizontalAdvance(QStringLiteral("Shutter and Strobe")));
    EXPECT_EQ(d.Panel(ElLabel).width->text(), QString::number(label->width()));
    const QString grabs = QString::fromLocal8Bit(std::getenv("BRTV_BIN_DIR")) + QStringLiteral("/grabs");
    QDir().mkpath(grabs);
    d.surface.grab().save(grabs + QStringLiteral("/designer-label-placed.png"));
    // CompList has one line per element, numbered from 1 and followed by the kind.
    EXPECT_EQ(d.ed.CompList->count(), 3);
    EXPECT_EQ(d.ed.CompList->item(1)->text(), QStringLiteral("2 Knob"));

    d.Click(20, 28);   // the box's edge, outside the knob
    EXPECT_EQ(d.surface.SelectedControl(), box);
    QPointer<QWidget> knobGuard(knob);
    // Deleting the box also deletes the knob inside it, as the null QPointer shows. Only the label
    // remains.
    d.surface.DeleteClick();
    EXPECT_TRUE(knobGuard.isNull());
    ASSERT_EQ(d.surface.Elements.size(), 1u);
    EXPECT_EQ(d.surface.Elements[0].control, label);
    EXPECT_EQ(d.ed.CompList->count(), 1);

    // A box deletes also an element listed before it that it holds.
    auto *box2 = d.Insert(ElGroupBox, 16, 200);
    auto *inner = d.Insert(ElColorButton, 30, 230);
    // Moves the inner button ahead of its box in Elements, so deleting the box must also remove an
    // element listed before it.
    d.surface.Elements.insert(d.surface.Elements.begin(), d.surface.Elements.back());
    d.surface.Elements.pop_back();
    QPointer<QWidget> innerGuard(inner);
    d.Click(18, 202);
    EXPECT_EQ(d.surface.SelectedControl(), box2);
    d.surface.DeleteClick();
    EXPECT_TRUE(innerGuard.isNull());
    EXPECT_EQ(d.surface.Elements.size(), 1u);
}

TEST_F(DspEditorTest, MovingSizingSnappingAndLocking)
{
    // SnapToGrid rounds to the nearest multiple of 8, a tie going up: 13 gives 16, 11 gives 8, 12
    // gives 16, -3 gives 0 and -5 gives -8.
    EXPECT_EQ(SnapToGrid(13), 16);
    EXPECT_EQ(SnapToGrid(11), 8);
    EXPECT_EQ(SnapToGrid(12), 16);
    EXPECT_EQ(SnapToGrid(-3), 0);
    EXPECT_EQ(SnapToGrid(-5), -8);

    EditorDriver d;
    QWidget *knob = d.Insert(ElKnob, 40, 40);
    ASSERT_EQ(knob->geometry(), QRect(40, 40, 40, 40));
    // Sizer 4 (the right edge) dragged past the left edge.
    d.surface.SizerMouseDown(4, Qt::LeftButton, 80, 60);
    d.surface.SizerMouseMove(4, 50, 60);
    d.surface.SizerMouseUp(4, Qt::LeftButton, 20, 60);
    EXPECT_EQ(knob->geometry(), QRect(20, 40, 20, 40));
    // Sizer 7 sits 3 pixels inside the bottom-right corner, at (37, 77).
    EXPECT_EQ(d.surface.Sizers[7]->pos(), QPoint(20 + 20 - 3, 40 + 40 - 3));

    // Dragging with snapping: x 13 stores 16.
    d.ed.SnapToGrid->setChecked(true);
    // From x 20, a drag of -7 gives 13, stored as 16. The next drag of -5 from 16 gives 11, stored
    // as 8.
    d.surface.FullMaskMouseDown(Qt::LeftButton, 25, 45);
    d.surface.FullMaskMouseMove(18, 45);
    d.surface.FullMaskMouseUp(Qt::LeftButton, 18, 45);
    EXPECT_EQ(knob->x(), 16);
    d.surface.FullMaskMouseDown(Qt::LeftButton, 20, 45);
    d.surface.FullMaskMouseUp(Qt::LeftButton, 15, 45);   // 11
    EXPECT_EQ(knob->x(), 8);

    // Keys: Shift sizes, Ctrl moves, by 8 with snapping.
    knob->resize(40, 40);
    d.surface.Select(0);
    // Shift+Left shrinks the width by 8 with snapping (40 to 32) and by 1 without it (32 to 31).
    d.surface.FormKeyDown(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(knob->width(), 32);
    d.ed.SnapToGrid->setChecked(false);
    d.surface.FormKeyDown(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(knob->width(), 31);

    // Locked: drags and sizers change nothing; Ctrl and Shift arrows still do.
    d.ed.LockElements->setChecked(true);
    const QRect before = knob->geometry();
    d.surface.FullMaskMouseDown(Qt::LeftButton, before.x() + 5, before.y() + 5);
    d.surface.FullMaskMouseMove(before.x() + 50, before.y() + 50);
    d.surface.FullMaskMouseUp(Qt::LeftButton, before.x() + 50, before.y() + 50);
    // Sizer 7 dragged 30 down and right is ignored while locked.
    d.surface.SizerMouseDown(7, Qt::LeftButton, before.right(), before.bottom());
    d.surface.SizerMouseUp(7, Qt::LeftButton, before.right() + 30, before.bottom() + 30);
    EXPECT_EQ(knob->geometry(), before);
    d.surface.FormKeyDown(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(knob->y(), before.y() + 1);
    d.surface.FormKeyDown(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(knob->width(), before.width() + 1);

    // Plain arrows walk the list and stop at its ends.
    d.ed.LockElements->setChecked(false);
    d.Insert(ElLabel, 200, 200);
    // Right moves the selection from 0 to 1. Up twice goes back to 0 and stays there at the start
    // of the list.
    d.surface.FormKeyDown(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(d.surface.Selected, 1);
    d.surface.FormKeyDown(Qt::Key_Up, Qt::NoModifier);
    d.surface.FormKeyDown(Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(d.surface.Selected, 0);
    EXPECT_EQ(d.ed.CompList->currentRow(), 0);
}

TEST_F(DspEditorTest, CopyPasteAndDuplicate)
{
    EditorDriver d;
    auto *box = d.Insert(ElGroupBox, 16, 24);
    // A new group box is 185x105.
    ASSERT_EQ(box->size(), QSize(185, 105));
    d.Click(300, 300);
    auto *multi = dynamic_cast<TMultiButton *>(d.Insert(ElMultiButton, 250, 200));
    ASSERT_NE(multi, nullptr);
    // Channel values start at -1 and run over all 32 entries, so negative values and the last
    // entry must survive copy and paste.
    for (int i = 0; i < 32; ++i)
        multi->SetChannels(i, short(i * 7 - 1));
    d.surface.CopyClick();
    // CopyClick writes the copied element to copyel$$.tmp in bin.
    EXPECT_TRUE(fs::exists(Bin("copyel$$.tmp")));

    d.Click(20, 28);   // the box is current
    const QPoint at = d.surface.FullMask->mapToGlobal(QPoint(300, 50));
    // The cursor hook makes the paste position the global point of (300, 50) on the mask.
    setCursorHooks([at] { return at; }, nullptr);
    d.surface.PasteClick();
    auto *pasted = dynamic_cast<TMultiButton *>(d.surface.SelectedControl());
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, multi);
    EXPECT_EQ(d.surface.Elements.back().kind, ElMultiButton);
    // With the box current, the paste goes into the box, at (0, 26) within it.
    EXPECT_EQ(pasted->parentWidget(), box);
    EXPECT_EQ(pasted->pos(), QPoint(0, 26));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(pasted->GetChannels(i), i * 7 - 1);

    // A short stream (a label with no property of its own) is pasted as well.
    d.Click(300, 300);
    auto *label = d.Insert(ElLabel, 200, 300);
    // A fourteen-byte clipboard holding a label with no properties of its own still pastes one
    // element.
    ASSERT_TRUE(WriteWholeFile(Bin("copyel$$.tmp"), QByteArray("TPF0\x06TLabel\x00\x00\x00", 14)));
    const std::size_t n = d.surface.Elements.size();
    d.surface.PasteClick();
    EXPECT_EQ(d.surface.Elements.size(), n + 1);
    EXPECT_NE(d.surface.SelectedControl(), label);

    // Clipboards that are no element paste nothing.
    for (const QByteArray &bad : {QByteArray("TPF0\x09TNotAThi"), QByteArray("TPF0\x05TKnob"), QByteArray("XXXX\x06TKnobL"),
                                  QByteArray("TPF0\x30TKnobL")}) {
        // Each of these clipboards is rejected, and the element count stays at n + 1.
        ASSERT_TRUE(WriteWholeFile(Bin("copyel$$.tmp"), bad));
        d.surface.PasteClick();
        EXPECT_EQ(d.surface.Elements.size(), n + 1);
    }
    // A stream cut after its class name keeps the element and reports the reader's error.
    ASSERT_TRUE(WriteWholeFile(Bin("copyel$$.tmp"), QByteArray("TPF0\x06TKnobL\x00", 12)));
    // The cut stream still adds a knob, and an error box captioned Brantoval-1024 is shown.
    d.surface.PasteClick();
    EXPECT_EQ(d.surface.Elements.size(), n + 2);
    EXPECT_NE(Boxes().find("Brantoval-1024|"), std::string::npos) << Boxes();

    // Duplicate keeps a knob's binding, range and brush, at the original's right edge.
    auto *knob = dynamic_cast<TKnobL *>(d.Insert(ElKnob, 100, 400));
    // The Tag 0x0305, the range 10..200 and the brush colour must all carry over to the copy.
    knob->SetTag(0x0305);
    knob->SetParams(knob->Position(), 10, 200);
    knob->Brush().SetColor(0x123456);
    d.surface.DuplicateClick();
    auto *copy = dynamic_cast<TKnobL *>(d.surface.SelectedControl());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, knob);
    EXPECT_EQ(copy->Tag(), 0x0305);
    EXPECT_EQ(copy->Min(), 10);
    EXPECT_EQ(copy->Max(), 200);
    EXPECT_EQ(copy->Brush().Color, 0x123456u);
    // The copy is placed against the original's right edge, at the same height.
    EXPECT_EQ(copy->pos(), QPoint(knob->x() + knob->width(), knob->y()));

    d.ed.close();
    // Releasing the form removes the clipboard file.
    d.form.reset();
    EXPECT_FALSE(fs::exists(Bin("copyel$$.tmp")));
}

TEST_F(DspEditorTest, LoadingAndSavingKeepTheProfile)
{
    ProfileBuilder b;
    // Channel 0 is pan with default state 128; channel 1 is tilt.
    b.Channel(0, FnPan, true, 128, 0);
    b.Channel(1, FnTilt, true);
    b.header.count = 2;
    b.header.name = "Builder";
    // With flags 0 in the icon parameters, Pan Invert is off after the load, although it is
    // checked before loading.
    b.params.flags = 0;
    auto *pad = b.Add<TFieldXY>(ElFieldXY, 10, 30, 0x0100);
    pad->SetColor(0x00FF00);
    // The builder's order is pad, box, knob, label. The saved file read back below has pad, label,
    // box, knob.
    auto *box = new TGroupBox(&b.surface);
    box->move(10, 200);
    box->setEnabled(false);
    b.list.push_back(PanelElement{ElGroupBox, box});
    b.Add<TKnobL>(ElKnob, 8, 20, 1, box);
    b.Add<TLabel>(ElLabel, 200, 20, 0);
    const std::string path = b.Save(b.Bytes(), "builder.dsp");

    EditorDriver d;
    d.ed.PanInvert->setChecked(true);
    d.Load(path);
    EXPECT_TRUE(d.ed.LockElements->isChecked());
    EXPECT_EQ(d.ed.ChannelCount, 2);
    EXPECT_EQ(d.ed.DeviceName, "Builder");
    EXPECT_EQ(d.ed.DefaultStates[0], 128);
    ASSERT_EQ(d.surface.Elements.size(), 4u);
    auto *loadedPad = dynamic_cast<TFieldXY *>(d.surface.Elements[0].control.data());
    ASSERT_NE(loadedPad, nullptr);
    // Shown in silver; the colour of the file is what is written back.
    EXPECT_EQ(loadedPad->BallColor(), 0xC0C0C0u);
    EXPECT_EQ(loadedPad->Color(), 0x00FF00u);
    EXPECT_FALSE(d.surface.Elements[2].control->isEnabled());   // the box, while designing
    // The hint carried no flags: Pan Invert as the file says.
    EXPECT_FALSE(d.ed.PanInvert->isChecked());

    d.Save(Bin("Devices/one.dsp"));
    d.ed.SpeedButton11->click();   // TEST mode alone is no change
    d.Save(Bin("Devices/two.dsp"));
    QByteArray one, two;
    ASSERT_TRUE(ReadWholeFile(Bin("Devices/one.dsp"), one));
    ASSERT_TRUE(ReadWholeFile(Bin("Devices/two.dsp"), two));
    // Byte-equal files show that the TEST toggle between the two saves changed nothing.
    EXPECT_EQ(one, two);
    // Surface elements first, then the box with its knob.
    DspProfile header;
    TImage icon;
    DspIconParams params;
    QWidget surface;
    std::vector<PanelElement> list;
    ASSERT_EQ(ReadDspProfile(one, header, icon, params, &surface, list, {}), ProfileReadResult::Ok);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind, ElFieldXY);
    EXPECT_EQ(list[1].kind, ElLabel);
    EXPECT_EQ(list[2].kind, ElGroupBox);
    EXPECT_EQ(list[3].kind, ElKnob);
    // Pins the four-byte markers "BLCO" and "SMTH" at these offsets of the saved file.
    EXPECT_EQ(one.mid(105, 4), QByteArray("BLCO"));
    EXPECT_EQ(one.mid(173, 4), QByteArray("SMTH"));
}

TEST_F(DspEditorTest, BadFilesAndFailedSaves)
{
    EditorDriver d;
    ASSERT_TRUE(WriteWholeFile(Bin("Devices/bad.dsp"), QByteArray("XXXX and more bytes than a header")));
    // A file with the wrong start gives "Not DSP Format", and the name falls back to "Undefined".
    d.Load(Bin("Devices/bad.dsp"));
    EXPECT_NE(Boxes().find("DSP|Not DSP Format !!!"), std::string::npos);
    EXPECT_EQ(d.ed.DeviceName, "Undefined");
    EXPECT_FALSE(d.ed.LoadedFromFile);

    d.Load(Bin("Devices/missing.dsp"));
    EXPECT_NE(Boxes().find("DSP|Cannot open file \"" + Bin("Devices/missing.dsp") + "\""), std::string::npos);

    // A cut element stream keeps the elements read before it.
    const std::string sample = SourceDevices() + "MovingHead.dsp";
    QByteArray bytes;
    ASSERT_TRUE(ReadWholeFile(sample, bytes));
    // Drops the last 20 bytes. The channels and the elements before the cut still load, but the
    // profile is not marked as loaded from a file.
    ASSERT_TRUE(WriteWholeFile(Bin("Devices/cut.dsp"), bytes.left(bytes.size() - 20)));
    d.Load(Bin("Devices/cut.dsp"));
    EXPECT_NE(Boxes().find("DSP|Format ERROR!!!"), std::string::npos);
    EXPECT_EQ(d.ed.ChannelCount, 8);
    EXPECT_GT(d.surface.Elements.size(), 5u);
    EXPECT_FALSE(d.ed.LoadedFromFile);
    EXPECT_EQ(d.ed.windowTitle().toStdString(), std::string(DspEditorCaption) + "- cut.dsp");

    // A save that cannot be written leaves file name, path and caption alone.
    platform::QueueAnswers({"No"});
    // New is answered No, so the failed save below starts from an unnamed profile.
    d.ed.New1Click();
    const QString caption = d.ed.windowTitle();
    d.Save(Bin("no/such/folder/x.dsp"));
    EXPECT_NE(Boxes().find("DSP|Cannot create file \"" + Bin("no/such/folder/x.dsp") + "\""), std::string::npos);
    EXPECT_EQ(d.ed.windowTitle(), caption);
    // The path stays empty after the failed save.
    EXPECT_EQ(d.ed.ProfilePath, "");

    // An icon that is not 32x32 is refused.
    QImage(16, 16, QImage::Format_RGB32).save(QString::fromStdString(Bin("small.bmp")), "BMP");
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(QString::fromStdString(Bin("red.bmp")), "BMP");
    // A 32x32 red bitmap is accepted as the icon.
    platform::QueueAnswers({Bin("red.bmp")});
    d.ed.DevIconLoadClick();
    EXPECT_EQ(d.ed.DevIcon->Picture().pixelColor(5, 5), QColor(Qt::red));
    platform::QueueAnswers({Bin("small.bmp")});
    d.ed.DevIconLoadClick();
    EXPECT_NE(Boxes().find("DSP|Size of Device Icon must be 32*32 pixels"), std::string::npos);
    // The refused icon leaves the previous picture in place, equal to IconLast.
    EXPECT_EQ(d.ed.DevIcon->Picture(), d.ed.IconLast->Picture());
}

TEST_F(DspEditorTest, FilePreviewShowsTheProfilesPanel)
{
    EditorDriver d;
    TKpOpenPreviewDialog dialog;
    // Only .dsp files get the custom preview, which calls the editor's FilePreview.
    dialog.SetCustomPreviewExt({QStringLiteral("dsp")});
    dialog.OnPreview = [&d](TKpOpenPreviewDialog *sender, const std::string &ext) { d.ed.FilePreview(sender, ext); };
    const QString sample = QString::fromStdString(SourceDevices() + "MovingHead.dsp");
    dialog.setDirectory(QFileInfo(sample).absolutePath());
    dialog.selectFile(sample);
    // Emitting currentChanged runs the preview. The caption takes the device name, the image is
    // drawn and a FixForm is created.
    emit dialog.currentChanged(sample);
    EXPECT_EQ(dialog.GetCaption(), "Moving Head");
    ASSERT_NE(dialog.FPreviewImage, nullptr);
    EXPECT_FALSE(dialog.FPreviewImage->pixmap().isNull());
    EXPECT_NE(FixForm, nullptr);
    // PreviewClosed deletes the FixForm and the preview's elements.
    d.ed.PreviewClosed();
    EXPECT_EQ(FixForm, nullptr);
    EXPECT_TRUE(d.ed.PreviewElements.empty());

    ASSERT_TRUE(WriteWholeFile(Bin("Devices/other.dsp"), QByteArray("ABCD not a profile")));
    const QString other = QString::fromStdString(Bin("Devices/other.dsp"));
    dialog.SetCaption("Preview");
    // A .dsp file that is not a profile leaves the caption as it was and shows no image and no
    // FixForm.
    emit dialog.currentChanged(other);
    EXPECT_EQ(dialog.GetCaption(), "Preview");
    EXPECT_TRUE(dialog.FPreviewImage->pixmap().isNull());
    EXPECT_EQ(FixForm, nullptr);

    // A profile that cannot be read fails the preview.
    ASSERT_TRUE(WriteWholeFile(Bin("Devices/cut.dsp"), QByteArray("DSL0\x02", 5)));
    // Five bytes cannot be read as a profile, so an "Error Preview" box is shown.
    emit dialog.currentChanged(QString::fromStdString(Bin("Devices/cut.dsp")));
    EXPECT_NE(Boxes().find("|Error Preview|"), std::string::npos) << Boxes();
}

TEST_F(DspEditorTest, SamplesReachTheProgramFolderOnceAndFillTheCatalogue)
{
    // The build's copy step: missing samples are copied, an edited one is kept.
    const std::string devices = Bin("Devices");
    ASSERT_TRUE(WriteWholeFile(devices + "/Dimmer.dsp", QByteArray("edited")));
    // Runs the build's copy script through cmake. Missing samples are copied, and the edited
    // Dimmer.dsp is kept.
    const std::string command = std::string("cmake -DSRC=") + SourceDevices() + " -DDST=" + devices + " -P " +
                                std::getenv("BRTV_SOURCE_DIR") + "/fixtures/CopyMissingProfiles.cmake";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QByteArray kept;
    ASSERT_TRUE(ReadWholeFile(devices + "/Dimmer.dsp", kept));
    EXPECT_EQ(kept, QByteArray("edited"));
    EXPECT_TRUE(fs::exists(devices + "/MovingHead.dsp"));
    EXPECT_TRUE(fs::exists(devices + "/RGBColour.dsp"));

    // Restores Dimmer.dsp, so the catalogue reads all three samples.
    fs::copy_file(SourceDevices() + "Dimmer.dsp", devices + "/Dimmer.dsp", fs::copy_options::overwrite_existing);
    LoadDeviceProfiles();
    // The catalogue order is Dimmer, Moving Head, RGB Colour, with 8 and 4 channels for the last
    // two.
    ASSERT_EQ(DeviceTypes.size(), 3u);
    EXPECT_EQ(DeviceTypes[0].deviceName, "Dimmer");
    EXPECT_EQ(DeviceTypes[1].deviceName, "Moving Head");
    EXPECT_EQ(DeviceTypes[2].deviceName, "RGB Colour");
    EXPECT_EQ(DeviceTypes[1].channelCount, 8);
    EXPECT_EQ(DeviceTypes[2].channelCount, 4);
    // A Devices folder holding profiles raises no "no one dsp" box.
    EXPECT_EQ(Boxes().find("no one dsp"), std::string::npos) << Boxes();
}
