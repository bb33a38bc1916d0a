/*
 * Shows the operator's message boxes and file, colour and font dialogs on screen, and lets tests
 * and scripted runs answer them instead. ScreenDialogs routes Box, OpenFile and SaveFile to the Qt
 * dialogs below and is installed with InstallScreenDialogs. RunModalDialog first serves actions
 * queued by ActOnNextDialog under a dialog's object name, then scripted answers, and only then
 * shows the dialog. Every dialog shown here runs its exec inside a DialogStacking. OpenDocument
 * hands paths to an opener set by SetDocumentOpener before falling back to the desktop.
 */
#include "MsgBox.h"

#include "DialogStacking.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QDesktopServices>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <deque>

namespace platform {

namespace {

// The boxes and file dialogs the operator sees.
Answer ScreenMessageBox(const std::string &caption, const std::string &text, Buttons buttons)
{
    QMessageBox::StandardButtons qb;
    switch (buttons) {
    case Buttons::Ok: qb = QMessageBox::Ok; break;
    case Buttons::OkCancel: qb = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: qb = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: qb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    // Only a plain Ok box gets the information icon; any box with a choice gets the question icon.
    QMessageBox box(buttons == Buttons::Ok ? QMessageBox::Information : QMessageBox::Question,
                    FromBytes(caption), DisplayText(text), qb, DialogParent());
    // Wide enough for a window manager to show the whole caption beside its buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        // The title is measured in a bold copy of the box font, and 120 pixels are added for the
        // buttons beside it.
        const int wanted = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 120;
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    int r;
    {
        DialogStacking stacking(box);
        r = box.exec();
    }
    // Yes, No and Cancel map straight across. Any other result, such as Ok or a box closed without
    // a button, gives Ok for an Ok box and DefaultAnswer(buttons) otherwise.
    Answer answer = r == QMessageBox::Yes ? Answer::Yes
                  : r == QMessageBox::No ? Answer::No
                  : r == QMessageBox::Cancel ? Answer::Cancel
                                             : (buttons == Buttons::Ok ? Answer::Ok : DefaultAnswer(buttons));
    // Without this, pressing Ok in an OkCancel box would fall through to DefaultAnswer above.
    if (r == QMessageBox::Ok)
        answer = Answer::Ok;
    return answer;
}

// An action queued for the next dialog whose object name matches; it runs once that dialog is
// showing.
struct DialogAction {
    std::string objectName;
    std::function<void(QDialog &)> action;
};
std::deque<DialogAction> &DialogActions()
{
    // Kept in the order queued: the first match is used and removed, so two actions for one name
    // serve two dialogs in turn.
    static std::deque<DialogAction> actions;
    return actions;
}
std::function<void(const std::string &)> &DocumentOpener()
{
    static std::function<void(const std::string &)> opener;
    return opener;
}
} // namespace

void ActOnNextDialog(const std::string &objectName, std::function<void(QDialog &)> action)
{
    DialogActions().push_back({objectName, std::move(action)});
}

void DisarmDialogActions(const std::string &objectName)
{
    // Removes every queued action with this name and leaves the others in order.
    auto &actions = DialogActions();
    std::erase_if(actions, [&](const DialogAction &a) { return a.objectName == objectName; });
}

void OpenDocument(const std::string &path)
{
    if (DocumentOpener()) {
        DocumentOpener()(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void SetDocumentOpener(std::function<void(const std::string &path)> opener)
{
    DocumentOpener() = std::move(opener);
}

int RunModalDialog(QDialog &dialog)
{
    auto &actions = DialogActions();
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        if (it->objectName != dialog.objectName().toStdString())
            continue;
        // Moved out before erase, which invalidates it. The loop returns right after, so the
        // invalid iterator is never advanced.
        auto action = std::move(it->action);
        actions.erase(it);
        QPointer<QDialog> guard(&dialog);
        // A zero timer with the dialog as context fires once exec's event loop runs. The guard
        // skips the action if the dialog is already gone.
        QTimer::singleShot(0, &dialog, [guard, action] {
            if (guard)
                action(*guard);
        });
        DialogStacking stacking(dialog);
        return dialog.exec();
    }
    if (ScriptedMode()) {
        int result = 0;
        // OK or Yes gives 1, Cancel or No gives 0, and anything else goes through atoi, which
        // gives 0 for text that is not a number. With no answer left the result stays 0.
        if (auto next = NextScriptedAnswer()) {
            if (AnswerIs(*next, "OK") || AnswerIs(*next, "Yes")) result = 1;
            else if (AnswerIs(*next, "Cancel") || AnswerIs(*next, "No")) result = 0;
            else result = std::atoi(next->c_str());
        }
        LogBox(ToBytes(dialog.windowTitle()), "(dialog)", std::to_string(result).c_str());
        return result;
    }
    DialogStacking stacking(dialog);
    return dialog.exec();
}

QStringList FileDialogFilters(const std::string &filter)
{
    // Takes description|pattern pairs. For example "Sounds|*.wav;*.mp3|All|*.*" yields "Sounds
    // (*.wav *.mp3)" and "All (*.*)". A final unpaired part is dropped by the i + 1 < size test.
    const QStringList parts = FromBytes(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
        // A description that already ends in its own "(pattern)" is not given a second copy.
        QString text = parts[i].endsWith(pattern) ? parts[i] : parts[i] + QLatin1Char(' ') + pattern;
        // The dialog separates the patterns in parentheses with blanks.
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        out << text.left(open) + text.mid(open).replace(QLatin1Char(';'), QLatin1Char(' '));
    }
    return out;
}

namespace {
QString QtFilter(const std::string &filter)
{
    return FileDialogFilters(filter).join(QLatin1String(";;"));
}
} // namespace

std::optional<std::string> RunFileDialog(QFileDialog &dialog)
{
    // Scripted runs show nothing: the window title picks the next scripted path.
    if (ScriptedMode())
        return NextScriptedPath(ToBytes(dialog.windowTitle()));
    DialogStacking stacking(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

namespace {

std::optional<std::string> ScreenOpenFileDialog(const std::string &title, const std::string &filter,
                                                const std::string &folder, int *filterIndex)
{
    const QStringList filters = FileDialogFilters(filter);
    QFileDialog dialog(DialogParent(), FromBytes(title), FromBytes(folder), filters.join(QLatin1String(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    {
        DialogStacking stacking(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
    }
    if (filterIndex)
        *filterIndex = std::max<int>(1, filters.indexOf(dialog.selectedNameFilter()) + 1);
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> ScreenSaveFileDialog(const std::string &title, const std::string &filter,
                                                const std::string &fileName)
{
    QFileDialog dialog(DialogParent(), FromBytes(title), FromBytes(fileName), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    DialogStacking stacking(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

class ScreenDialogs final : public OperatorDialogs {
public:
    Answer Box(const std::string &caption, const std::string &text, Buttons buttons) override
    {
        return ScreenMessageBox(caption, text, buttons);
    }
    std::optional<std::string> OpenFile(const std::string &title, const std::string &filter,
                                        const std::string &folder, int *filterIndex) override
    {
        return ScreenOpenFileDialog(title, filter, folder, filterIndex);
    }
    std::optional<std::string> SaveFile(const std::string &title, const std::string &filter,
                                        const std::string &fileName) override
    {
        return ScreenSaveFileDialog(title, filter, fileName);
    }
};

} // namespace

void InstallScreenDialogs()
{
    // Static so the pointer given to SetOperatorDialogs stays valid for the whole program.
    static ScreenDialogs dialogs;
    SetOperatorDialogs(&dialogs);
}

std::optional<unsigned> ChooseColor(unsigned initial)
{
    if (ScriptedMode()) {
        auto next = NextScriptedAnswer();
        const std::string shown = next ? *next : "Cancel";
        LogBox("Color", "(colour dialog)", shown.c_str());
        if (!next)
            return std::nullopt;
        bool ok = false;
        // Base 0 accepts decimal or 0x-prefixed hex. The mask keeps the low 24 bits, so
        // "0x1FF00FF" gives 0xFF00FF.
        const unsigned v = QString::fromStdString(*next).toUInt(&ok, 0);
        if (!ok)
            return std::nullopt;
        return v & 0xFFFFFFu;
    }
    // The colour is packed with red in the low byte and blue in the third. For example, 0x0000FF
    // starts the dialog on pure red (255, 0, 0).
    const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
    QColorDialog dialog(start, DialogParent());
    {
        DialogStacking stacking(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
    }
    const QColor c = dialog.selectedColor();
    if (!c.isValid())
        return std::nullopt;
    // Packed back the same way: red in the low byte, green in the second, blue in the third.
    return unsigned(c.red()) | (unsigned(c.green()) << 8) | (unsigned(c.blue()) << 16);
}

std::optional<QFont> ChooseFont(const QFont &initial)
{
    if (ScriptedMode()) {
        auto next = NextScriptedAnswer();
        const std::string shown = next ? *next : "Cancel";
        LogBox("Font", "(font dialog)", shown.c_str());
        if (!next || AnswerIs(*next, "Cancel"))
            return std::nullopt;
        // Expects "family, points[, bold][, italic]", for example "Arial, 12, bold". Flags are
        // matched case-insensitively and unknown ones are ignored.
        const QStringList parts = QString::fromStdString(*next).split(QLatin1Char(','));
        bool ok = false;
        const int points = parts.size() > 1 ? parts[1].trimmed().toInt(&ok) : 0;
        // An empty family, a missing or non-numeric size, or a size of zero or less counts as
        // Cancel.
        if (parts[0].trimmed().isEmpty() || !ok || points <= 0)
            return std::nullopt;
        QFont f(parts[0].trimmed());
        f.setPointSize(points);
        for (int i = 2; i < parts.size(); ++i) {
            if (parts[i].trimmed().compare(QLatin1String("bold"), Qt::CaseInsensitive) == 0)
                f.setBold(true);
            if (parts[i].trimmed().compare(QLatin1String("italic"), Qt::CaseInsensitive) == 0)
                f.setItalic(true);
        }
        return f;
    }
    QFontDialog dialog(initial, DialogParent());
    DialogStacking stacking(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

} // namespace platform
