/*
 * Tests TKpOpenPreviewDialog offscreen: which extensions reach OnPreview and how the text and
 * image panes are shown, how a throwing handler is reported, scripted Execute, and the layout of
 * the shown dialog. Each test points BRTV_BOX_LOG at a log in its temporary folder and clears the
 * queued answers before and after, so boxes and file dialogs are recorded and answered from the
 * test's own queue.
 */
#include "controls/OpenPreviewDialog.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

struct PreviewDialogTest : ::testing::Test {
    QTemporaryDir dir;
    std::string log;
    void SetUp() override
    {
        log = dir.filePath(QStringLiteral("box.log")).toStdString();
        setenv("BRTV_BOX_LOG", log.c_str(), 1);
        platform::ResetAnswers();
    }
    void TearDown() override
    {
        platform::ResetAnswers();
        unsetenv("BRTV_BOX_LOG");
    }
    // Writes one byte so that the path exists as a regular file.
    QString MakeFile(const QString &name)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return f.fileName();
    }
    std::string Log() const
    {
        std::ifstream in(log);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Emits the file dialog's selection signal directly instead of clicking in its list.
    static void Select(TKpOpenPreviewDialog &d, const QString &path)
    {
        emit d.currentChanged(path);
    }
};

TEST_F(PreviewDialogTest, UpperCaseExtensionIsPreviewedThroughTheLowerCaseEntry)
{
    TKpOpenPreviewDialog d;
    d.SetCustomPreviewExt({QStringLiteral("d1k"), QStringLiteral("dmx")});
    std::vector<std::string> calls;
    d.OnPreview = [&](TKpOpenPreviewDialog *sender, const std::string &ext) {
        EXPECT_EQ(sender, &d);
        calls.push_back(ext);
        sender->FPreviewText->setPlainText(QStringLiteral("Fixtures: 3"));
        sender->SetCaption("Show");
    };
    Select(d, MakeFile(QStringLiteral("SHOW.D1K")));
    // The handler receives the extension in lower case although the file name is upper case.
    EXPECT_EQ(calls, std::vector<std::string>{"d1k"});
    EXPECT_FALSE(d.FPreviewText->isHidden());
    EXPECT_TRUE(d.FPreviewImage->isHidden());
    EXPECT_EQ(d.GetCaption(), "Show");
    EXPECT_EQ(d.FPreviewText->toPlainText(), QStringLiteral("Fixtures: 3"));

    // Not a listed extension, a missing file, a folder: empty text pane, no call.
    Select(d, MakeFile(QStringLiteral("notes.txt")));
    // The file does not exist, and the folder next bears a listed extension, yet neither reaches
    // the handler.
    Select(d, dir.filePath(QStringLiteral("gone.d1k")));
    QDir(dir.path()).mkdir(QStringLiteral("folder.d1k"));
    Select(d, dir.filePath(QStringLiteral("folder.d1k")));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(d.FPreviewText->toPlainText().isEmpty());
    EXPECT_FALSE(d.FPreviewText->isHidden());
    EXPECT_TRUE(d.FPreviewImage->isHidden());
}

TEST_F(PreviewDialogTest, ImageOnlyHandlerGetsTheImageShownAndANewImageEachTime)
{
    TKpOpenPreviewDialog d;
    d.SetCustomPreviewExt({QStringLiteral("dsp")});
    QPointer<QLabel> previous;
    int calls = 0;
    d.OnPreview = [&](TKpOpenPreviewDialog *sender, const std::string &) {
        // From the second call on, the QLabel seen last time must already have been destroyed.
        if (calls++) {
            EXPECT_TRUE(previous.isNull()) << "the old image is freed";
        }
        previous = sender->FPreviewImage;
        QPixmap p(32, 32);
        p.fill(Qt::red);
        sender->FPreviewImage->setPixmap(p);
    };
    QString path = MakeFile(QStringLiteral("spot.dsp"));
    Select(d, path);
    Select(d, path);
    EXPECT_FALSE(d.FPreviewImage->isHidden());
    EXPECT_TRUE(d.FPreviewText->isHidden());
    EXPECT_EQ(d.FPreviewImage->objectName(), QStringLiteral("FPreviewImage"));
}

TEST_F(PreviewDialogTest, ThrowingHandlerSaysErrorPreviewAndLeavesAnEmptyPane)
{
    // With no answers queued, the box takes its default answer; the log must show exactly one box,
    // "Error Preview" answered with OK, and the half-written text must be cleared.
    platform::QueueAnswers({});
    TKpOpenPreviewDialog d;
    d.SetCustomPreviewExt({QStringLiteral("d1k")});
    d.OnPreview = [](TKpOpenPreviewDialog *sender, const std::string &) {
        sender->FPreviewText->setPlainText(QStringLiteral("half"));
        throw std::runtime_error("bad show");
    };
    Select(d, MakeFile(QStringLiteral("a.d1k")));
    EXPECT_EQ(Log(), "|Error Preview|OK\n");
    EXPECT_TRUE(d.FPreviewText->toPlainText().isEmpty());
    EXPECT_FALSE(d.FPreviewText->isHidden());
}

TEST_F(PreviewDialogTest, ExtensionListIsCopiedOnlyWhenDifferent)
{
    TKpOpenPreviewDialog d;
    QStringList a{QStringLiteral("d1k"), QStringLiteral("dmx")};
    d.SetCustomPreviewExt(a);
    const QStringList *held = &d.CustomPreviewExtensions();
    d.SetCustomPreviewExt(a);
    EXPECT_EQ(&d.CustomPreviewExtensions(), held);
    EXPECT_EQ(d.CustomPreviewExtensions(), a);
    d.SetCustomPreviewExt({QStringLiteral("dsp")});
    EXPECT_EQ(d.CustomPreviewExtensions(), QStringList{QStringLiteral("dsp")});
    // Without a handler setting one, the caption stays "Preview".
    EXPECT_EQ(d.GetCaption(), "Preview");
}

TEST_F(PreviewDialogTest, ScriptedExecuteReturnsTheAnsweredPath)
{
    // The queued answers are consumed in order, one per Execute; "Cancel" yields nullopt.
    platform::QueueAnswers({"/shows/one.d1k", "Cancel"});
    TKpOpenPreviewDialog d;
    d.setWindowTitle(QStringLiteral("Open File Show"));
    EXPECT_EQ(d.Execute(), std::optional<std::string>("/shows/one.d1k"));
    EXPECT_EQ(d.Execute(), std::nullopt);
    EXPECT_NE(Log().find("Open File Show|(file dialog)|/shows/one.d1k"), std::string::npos);
}

TEST_F(PreviewDialogTest, ShownDialogHasThePaneRightOfTheList)
{
    TKpOpenPreviewDialog d;
    d.setDirectory(dir.path());
    d.show();
    QApplication::processEvents();
    // The file list is found by its object name; the pane must start at or right of its right
    // edge, with the caption panel above the pane.
    auto *list = d.findChild<QWidget *>(QStringLiteral("splitter"));
    ASSERT_TRUE(list);
    QPoint listRight = list->mapTo(&d, QPoint(list->width(), 0));
    QPoint paneLeft = d.PreviewBox->mapTo(&d, QPoint(0, 0));
    EXPECT_GE(paneLeft.x(), listRight.x());
    EXPECT_LT(d.CaptionPanel->mapTo(&d, QPoint(0, 0)).y(), paneLeft.y());
    // When BRTV_GRAB_DIR is set, a picture of the dialog is saved there for inspection.
    if (const char *grab = std::getenv("BRTV_GRAB_DIR"))
        d.grab().save(QDir(QString::fromLocal8Bit(grab)).filePath(QStringLiteral("previewdialog.png")));
    d.hide();
}

} // namespace
