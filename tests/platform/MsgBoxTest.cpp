/*
 * Tests of the message box and dialog layer. Answers queued with QueueAnswers are taken in order
 * by MessageBox, RunModalDialog and the file dialogs, and nothing is shown. With BRTV_BOX_LOG set,
 * each question is appended to that file as "caption|text|answer". Without queued answers the
 * calls go to the OperatorDialogs object set with SetOperatorDialogs, or take fixed defaults when
 * none is set. Helper functions convert 8-bit text to and from QString and turn profile filter
 * strings into Qt dialog filters.
 */
#include "platform/MsgBox.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

TEST(MsgBox, ScriptedAnswersAreTakenInOrderAndLogged)
{
    std::string log = (std::filesystem::temp_directory_path() / ("brtv-box-" + std::to_string(::getpid()))).string();
    // Removes a log from an earlier run, so the first line read back belongs to this test.
    std::remove(log.c_str());
    setenv("BRTV_BOX_LOG", log.c_str(), 1);
    platform::ResetAnswers();
    // Traced: "Cancel" answers the three-button box, and "yes" gives Yes, so matching ignores
    // case. The first "OK" is not offered by a Yes/No box, which then returns its default No. The
    // second "OK" answers the first OK box. The next OK box sees "3", leaves it queued and returns
    // Ok. The dialog then takes "3" and the open dialog takes the path.
    platform::QueueAnswers({"Cancel", "yes", "OK", "OK", "3", "/tmp/show.d1k"});
    using platform::Answer;
    using platform::Buttons;
    EXPECT_EQ(platform::MessageBox("Brantoval-1024", "The Show was modified. Save file ?", Buttons::YesNoCancel),
              Answer::Cancel);
    EXPECT_EQ(platform::MessageBox("C", "q", Buttons::YesNo), Answer::Yes);
    // An answer the box does not offer counts as the box's default.
    EXPECT_EQ(platform::MessageBox("C", "q", Buttons::YesNo), Answer::No);
    // An OK-only box takes an "OK" but leaves any other answer for the next question.
    EXPECT_EQ(platform::MessageBox("C", "notice", Buttons::Ok), Answer::Ok);
    EXPECT_EQ(platform::MessageBox("C", "notice", Buttons::Ok), Answer::Ok);
    QDialog dialog;
    dialog.setWindowTitle("Start");
    // RunModalDialog returns the queued number as the dialog's result and does not show the
    // dialog.
    EXPECT_EQ(platform::RunModalDialog(dialog), 3);
    EXPECT_EQ(platform::OpenFileDialog("Open File Show", "a|*.d1k").value_or(""), "/tmp/show.d1k");
    // With no answers left: No, OK for an OK-only box, 0 for a dialog, cancel for a file.
    EXPECT_EQ(platform::MessageBox("C", "q", Buttons::YesNo), Answer::No);
    EXPECT_EQ(platform::MessageBox("C", "q", Buttons::Ok), Answer::Ok);
    EXPECT_EQ(platform::RunModalDialog(dialog), 0);
    EXPECT_FALSE(platform::SaveFileDialog("Save", "a|*.d1k"));
    // Clearing the log variable and the queue before reading keeps later tests from writing here
    // or taking leftover answers.
    unsetenv("BRTV_BOX_LOG");
    platform::ResetAnswers();

    std::ifstream in(log);
    std::string first;
    std::getline(in, first);
    // Only the first line is checked: the three-button question together with the answer it took.
    EXPECT_EQ(first, "Brantoval-1024|The Show was modified. Save file ?|Cancel");
    std::remove(log.c_str());
}

TEST(MsgBox, EightBitTextSurvivesDisplayConversion)
{
    std::string all;
    // All 255 nonzero byte values must come back unchanged after FromBytes and then ToBytes.
    for (int i = 1; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(platform::ToBytes(platform::FromBytes(all)), all);
    // Byte 0x80 becomes U+20AC, not U+0080, so the mapping is not plain Latin-1.
    EXPECT_EQ(platform::FromBytes("\x80").at(0).unicode(), 0x20AC);
    // DisplayText turns CR LF into a single newline.
    EXPECT_EQ(platform::DisplayText("a\r\nb"), QStringLiteral("a\nb"));
}

TEST(MsgBox, FileDialogFiltersKeepATextThatAlreadyNamesItsPattern)
{
    using platform::FileDialogFilters;
    // The filter string alternates text and pattern. The first text already ends in its own
    // pattern and is kept as it is; the second gets " (*.dmx)" appended.
    EXPECT_EQ(FileDialogFilters("Brantoval-1024(*.d1k)|*.d1k|Halvenor files|*.dmx"),
              QStringList({QStringLiteral("Brantoval-1024(*.d1k)"), QStringLiteral("Halvenor files (*.dmx)")}));
    // Several patterns: blanks between them, as the dialog reads them, in either form.
    EXPECT_EQ(FileDialogFilters("Text|*.a;*.b"), QStringList({QStringLiteral("Text (*.a *.b)")}));
    EXPECT_EQ(FileDialogFilters("All (*.bmp;*.ico)|*.bmp;*.ico|Icons (*.ico)|*.ico"),
              QStringList({QStringLiteral("All (*.bmp *.ico)"), QStringLiteral("Icons (*.ico)")}));
    // A text naming another pattern is not taken for this one; a lone text is dropped.
    EXPECT_EQ(FileDialogFilters("Old (*.x)|*.y|Lone"), QStringList({QStringLiteral("Old (*.x) (*.y)")}));
}

TEST(MsgBox, ScriptedOpenDialogReportsTheFilterMatchingTheAnswer)
{
    const char *filter = "Objects(*.cr3)|*.cr3|Libraries(*.3dx)|*.3dx";
    // Traced: "/a/Lib.3DX" matches *.3dx, the second filter, and "/a/b.cr3" matches the first.
    // "/a/c.txt" matches none and is reported as 1. "Cancel" makes the dialog return nullopt.
    platform::QueueAnswers({"/a/Lib.3DX", "/a/b.cr3", "/a/c.txt", "Cancel"});
    int index = 0;
    EXPECT_EQ(platform::OpenFileDialog("Load", filter, "/a", &index), std::optional<std::string>("/a/Lib.3DX"));
    // filterIndex counts from 1.
    EXPECT_EQ(index, 2) << "without regard to case";
    EXPECT_TRUE(platform::OpenFileDialog("Load", filter, "/a", &index));
    EXPECT_EQ(index, 1);
    index = 0;
    EXPECT_TRUE(platform::OpenFileDialog("Load", filter, "/a", &index));
    EXPECT_EQ(index, 1) << "no filter matches: the first";
    EXPECT_FALSE(platform::OpenFileDialog("Load", filter, "/a", &index));
    platform::ResetAnswers();
}

// Not scripted, boxes and file dialogs go to what the program installed and are logged
// as before; with nothing installed a box takes its default answer and a file dialog is
// cancelled, both logged.
TEST(MsgBox, UnscriptedQuestionsGoToTheInstalledDialogs)
{
    // Records each call so the test can check that caption, text, filter, folder and suggested
    // name reach the installed dialogs unchanged. It answers Yes to boxes, returns a fixed path
    // with filter 2 for opens, and cancels saves.
    struct Recorder final : platform::OperatorDialogs {
        std::vector<std::string> asked;
        platform::Answer Box(const std::string &caption, const std::string &text, platform::Buttons) override
        {
            asked.push_back("box " + caption + "|" + text);
            return platform::Answer::Yes;
        }
        std::optional<std::string> OpenFile(const std::string &title, const std::string &filter,
                                            const std::string &folder, int *filterIndex) override
        {
            asked.push_back("open " + title + "|" + filter + "|" + folder);
            if (filterIndex)
                *filterIndex = 2;
            return "/x/a.d1k";
        }
        std::optional<std::string> SaveFile(const std::string &title, const std::string &, const std::string &name) override
        {
            asked.push_back("save " + title + "|" + name);
            return std::nullopt;
        }
    } recorder;
    std::string log = (std::filesystem::temp_directory_path() / ("brtv-ask-" + std::to_string(::getpid()))).string();
    std::remove(log.c_str());
    setenv("BRTV_BOX_LOG", log.c_str(), 1);
    // Cleared together with the queue, so no scripted answer is left and every question below goes
    // to the installed dialogs.
    unsetenv("BRTV_ANSWERS");
    platform::ResetAnswers();
    platform::SetOperatorDialogs(&recorder);
    using platform::Answer;
    using platform::Buttons;
    EXPECT_EQ(platform::MessageBox("DSP", "Panel was modified\r\nSave ?", Buttons::YesNoCancel), Answer::Yes);
    int index = 0;
    EXPECT_EQ(platform::OpenFileDialog("Open", "Show|*.d1k|All|*.*", "/x", &index).value_or(""), "/x/a.d1k");
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(platform::SaveFileDialog("Save", "Show|*.d1k", "b.d1k"));
    EXPECT_EQ(recorder.asked, (std::vector<std::string>{"box DSP|Panel was modified\r\nSave ?",
                                                        "open Open|Show|*.d1k|All|*.*|/x", "save Save|b.d1k"}));

    // With no dialogs installed, a Yes/No box gives No, an OK/Cancel box gives Cancel, and a file
    // dialog is cancelled.
    platform::SetOperatorDialogs(nullptr);
    EXPECT_EQ(platform::MessageBox("C", "q", Buttons::YesNo), Answer::No);
    EXPECT_EQ(platform::MessageBox("C", "q", Buttons::OkCancel), Answer::Cancel);
    EXPECT_FALSE(platform::OpenFileDialog("Open", "Show|*.d1k"));
    // Puts the on-screen dialogs back for the tests that follow.
    platform::InstallScreenDialogs();
    unsetenv("BRTV_BOX_LOG");

    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    // The expected log holds the installed box's question with its Yes, but no line for the
    // recorder's file dialogs. The open dialog cancelled for lack of dialogs is logged with "(file
    // dialog)" in place of its text.
    EXPECT_EQ(all.str(), "DSP|Panel was modified\r\nSave ?|Yes\nC|q|No\nC|q|Cancel\nOpen|(file dialog)|Cancel\n");
    std::remove(log.c_str());
}
