// Modal dialogs, file dialogs and colour and font choices with widgets, and the real
// message boxes and file dialogs behind platform/Boxes.h (InstallScreenDialogs). Scripted
// like the boxes: while answers are scripted (BRTV_ANSWERS, QueueAnswers) nothing is
// shown and every answer goes to the box log (BRTV_BOX_LOG).
#pragma once

#include "Boxes.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include <functional>

class QDialog;
class QFileDialog;

namespace platform {

// Makes boxes and file dialogs show on the screen (the program does so at start-up).
void InstallScreenDialogs();

// Runs a modal dialog and returns its result code. Scripted: the next answer, when a
// number, is the result (OK counts 1, Cancel 0); no answer left gives 0.
int RunModalDialog(QDialog &dialog);
// Tests: the next modal dialog whose objectName is `objectName` runs for real under
// RunModalDialog even while answers are scripted; `action` is called once it is shown
// and drives it (clicks, drops, closing). The boxes it asks stay scripted.
void ActOnNextDialog(const std::string &objectName, std::function<void(QDialog &)> action);
// Tests: disarms what ActOnNextDialog armed for `objectName` and no dialog has run yet, so
// that an action whose dialog never came cannot act on a later one.
void DisarmDialogActions(const std::string &objectName);

// Runs a file dialog the caller has set up: the chosen path, or nothing when cancelled.
// Scripted like OpenFileDialog (the next answer is the path, `title` goes to the log).
std::optional<std::string> RunFileDialog(QFileDialog &dialog);

// Opens a document with the desktop's default program. Tests may replace the opener.
void OpenDocument(const std::string &path);
void SetDocumentOpener(std::function<void(const std::string &path)> opener);

// The dialog's name filters for "Text|*.a;*.b|...": "Text (*.a *.b)", one a pair. A text
// that already ends in its pattern in parentheses ("Show(*.d1k)|*.d1k") stands as it is.
QStringList FileDialogFilters(const std::string &filter);

// The colour and font dialogs, preset with `initial`: the chosen value, or nothing when
// cancelled. Colours are 0x00BBGGRR. Scripted: a number is the colour (decimal or 0x..),
// "Family,points[,bold][,italic]" the font, "Cancel" (or no answer left) no change.
std::optional<unsigned> ChooseColor(unsigned initial);
std::optional<QFont> ChooseFont(const QFont &initial);

} // namespace platform
