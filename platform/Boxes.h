// Message boxes and file dialogs as the show core asks them, without widgets. Every
// question goes through here, so tests can answer it: while the environment variable
// BRTV_ANSWERS is set (or answers were queued with QueueAnswers), boxes and dialogs take
// their answers in order from that comma list instead of showing anything. BRTV_BOX_LOG
// names a file that gets one line "caption|text|answer" per box.
//
// What shows them on the screen is an OperatorDialogs the program installs at start-up
// (InstallScreenDialogs in platform/MsgBox.h, with widgets). Without one, a box that is
// not scripted takes its default answer and a file dialog is cancelled, both logged.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// Shows a box with the system's own text; "\r\n" in the text becomes a line break.
// Scripted, an OK-only box takes the next answer only when it is "OK".
Answer MessageBox(const std::string &caption, const std::string &text, Buttons buttons);
// A box with only OK.
inline void ShowMessage(const std::string &caption, const std::string &text)
{
    MessageBox(caption, text, Buttons::Ok);
}

// File dialogs: the chosen path, or nothing when cancelled. Scripted: the next answer is
// the path ("Cancel" or no answer left cancels). `filter` is "Text|*.ext|Text|*.ext".
// `filterIndex`, when given, gets the chosen filter (1-based); scripted, the first filter
// whose pattern matches the answer's file name (without regard to case), else 1.
std::optional<std::string> OpenFileDialog(const std::string &title, const std::string &filter,
                                          const std::string &folder = {}, int *filterIndex = nullptr);
std::optional<std::string> SaveFileDialog(const std::string &title, const std::string &filter,
                                          const std::string &fileName = {});

// What shows a box or a file dialog to the operator; called only when not scripted. The
// box log is written by the caller.
class OperatorDialogs {
public:
    virtual ~OperatorDialogs() = default;
    virtual Answer Box(const std::string &caption, const std::string &text, Buttons buttons) = 0;
    virtual std::optional<std::string> OpenFile(const std::string &title, const std::string &filter,
                                                const std::string &folder, int *filterIndex) = 0;
    virtual std::optional<std::string> SaveFile(const std::string &title, const std::string &filter,
                                                const std::string &fileName) = 0;
};
// Installs what shows boxes and dialogs (null: none); it must outlive every question.
void SetOperatorDialogs(OperatorDialogs *dialogs);

// True while answers are scripted.
bool ScriptedMode();
// The next scripted answer, trimmed, when scripted; consumes it.
std::optional<std::string> NextScriptedAnswer();
// The answer of a box closed without a button, or that nobody is there to show.
Answer DefaultAnswer(Buttons buttons);
// Whether an answer names `name` ("Yes", "OK", ...), without regard to case.
bool AnswerIs(const std::string &answer, const char *name);
// Scripted file dialogs: the next answer as the chosen path, logged under `title`.
std::optional<std::string> NextScriptedPath(const std::string &title);
// One line "caption|text|answer" in the box log, when BRTV_BOX_LOG names one.
void LogBox(const std::string &caption, const std::string &text, const char *answer);

// Queues answers for the current process (tests); turns the scripted mode on.
void QueueAnswers(const std::vector<std::string> &answers);
// Forgets queued answers and rereads BRTV_ANSWERS on the next box.
void ResetAnswers();

// Converts 8-bit text as kept in memory and files (Windows-1252 where it defines the
// byte, Latin-1 otherwise) for display, and back.
QString FromBytes(const std::string &bytes);
std::string ToBytes(const QString &text);
// Turns "\r\n" into a line break for display.
QString DisplayText(const std::string &bytes);

} // namespace platform
