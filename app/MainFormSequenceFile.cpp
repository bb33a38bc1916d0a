// The file items of the Sequences and Scenes menus: one sequence or one scene saved to
// and loaded from its own file, the sequence clipboard file, and the preview of the
// show-open dialog.
#include "MainForm.h"
#include "FileWrites.h"
#include "ui_MainForm.h"

#include "PatchLoader.h"
#include "PlayState.h"
#include "SceneFixtures.h"
#include "SequenceEditing.h"
#include "SequenceFile.h"
#include "ShowFile.h"
#include "ShowModel.h"
#include "ShowPreview.h"
#include "StagePlan.h"
#include "StartupState.h"
#include "WindowSeams.h"

#include "controls/OpenPreviewDialog.h"

#include "platform/Files.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QTextEdit>

#include <memory>

namespace {

const char *const AppCaption = "Brantoval-1024";
const char *const SequenceFilter = "DMX Sequence(*.sqn)|*.SQN";
const char *const SceneFilter = "DMX Scene(*.scn)|*.SCN";
// Dialogs start in the current working directory.
const char *const StartFolder = ".";

bool FileCommandsLocked()
{
    // File items are refused above access level 1 and while Playing is set.
    return AccessLevel > 1 || Playing.load();
}

std::string ClipboardPath()
{
    return platform::ProgramFolder() + SequenceClipboardFile;
}

// Writes `path` through the atomic writer; "Error writing file" when that fails, and
// the file that was there stays.
void WriteThroughWriter(const std::string &path, const std::function<void(BinaryStream &)> &write)
{
    WriteStreamFileOrTell(path, write, {AppCaption, "Error writing file"});
}

void ReadError()
{
    platform::ShowMessage(AppCaption, "Error reading file");
}

// The save dialog, then `write` into the chosen name cut at its first point + `extension`.
void SaveChosen(const char *title, const char *filter, const char *extension,
                const std::function<void(BinaryStream &)> &write)
{
    auto chosen = platform::SaveFileDialog(title, filter, StartFolder);
    // A cancelled dialog writes nothing. A chosen "show.v2.txt" is written as "show.sqn" for
    // sequences.
    if (chosen)
        WriteThroughWriter(NameCutAtFirstPoint(*chosen, extension), write);
}

// A sequence file holds at most 16384 scene records of 1052 bytes; a scene file one record
// of at most 64 KB of levels.
constexpr std::uint64_t SequenceFileLimit = 32u << 20;
// 16384 × 1052 = 17,235,968 bytes, under the 33,554,432-byte sequence limit. A 64 KB scene record
// fits within 1,048,576 bytes.
constexpr std::uint64_t SceneFileLimit = 1u << 20;

// The file opened for reading, or "Error reading file" and nothing.
std::unique_ptr<FileStream> OpenForReading(const std::string &path, std::uint64_t limit)
{
    // A StreamError from opening becomes the read-error message and nullptr, and every caller
    // returns on nullptr.
    try {
        return std::make_unique<FileStream>(path, FileStream::ReadOnly, limit);
    } catch (const StreamError &) {
        ReadError();
        return nullptr;
    }
}

} // namespace

void TMainForm::SequenceFilesCreate()
{
    if (sequenceFilesCreated_)
        return;
    sequenceFilesCreated_ = true;
    // Pairs each menu action with its handler, and each pair is connected through the member
    // pointer.
    struct Item {
        QAction *action;
        void (TMainForm::*handler)();
    } items[] = {{ui->LoadSeq, &TMainForm::LoadSeqClick},         {ui->SaveSeq, &TMainForm::SaveSeqClick},
                 {ui->LoadScene, &TMainForm::LoadSceneClick},     {ui->SaveScene, &TMainForm::SaveSceneClick},
                 {ui->CopySequence, &TMainForm::CopySequenceClick}, {ui->InsertSequence, &TMainForm::InsertSequenceClick}};
    for (const Item &it : items)
        connect(it.action, &QAction::triggered, this, [this, h = it.handler] { (this->*h)(); });
    // Load's enabled state is recomputed each time the Scenes menu is about to open.
    connect(ui->ScenesMenu, &QMenu::aboutToShow, this, [this] { UpdateSceneFileItems(); });
}

// Scenes "Load" needs a sequence to load into and the single-sequence player.
void TMainForm::UpdateSceneFileItems()
{
    ui->LoadScene->setEnabled(SequenceCount > 0 && !MultiSeqRunning.load());
}

void TMainForm::LoadSeqClick()
{
    if (FileCommandsLocked())
        return;
    FixturesToScene();
    auto chosen = platform::OpenFileDialog("Load Sequence File", SequenceFilter, StartFolder);
    if (!chosen)
        return;
    LoadSequenceFrom(NameCutAtFirstPoint(*chosen, ".sqn"));
}

// Reads the whole file into a staging record first; only a complete read becomes a new
// sequence after the current one.
void TMainForm::LoadSequenceFrom(const std::string &path)
{
    std::unique_ptr<FileStream> file = OpenForReading(path, SequenceFileLimit);
    // At MaxSequences the load stops without a message, after the file was opened.
    if (!file || SequenceCount >= MaxSequences)
        return;
    StagedSequence staged;
    switch (ReadSequenceFile(*file, staged)) {
    case SequenceReadResult::Ok:
        break;
    case SequenceReadResult::Bad:
        ReadError();
        return;
    case SequenceReadResult::NoMemory:
        ShowFileEvents().memoryAllocationError();
        return;
    }
    // The file is closed before the new sequence is made.
    file.reset();
    const int before = SequenceCount;
    // The flag is raised only for this NewSeqClick call and cleared right after it.
    SequenceFromFile = 1;
    NewSeqClick();
    SequenceFromFile = 0;
    // Success is judged by growth of SequenceCount, not by anything NewSeqClick returns.
    SequenceRecord *seq = SequenceCount > before ? SequenceAt(CurSequence) : nullptr;
    if (!seq)
        return;   // refused (background play): the staging record goes
    staged.MoveInto(*seq);
    ui->Sequence->setItemText(CurSequence, platform::FromBytes(seq->name));
    ui->Sequence->setEditText(platform::FromBytes(seq->name));
    // No scene is current in the new sequence until SequenceChange runs.
    CurScene = -1;
    SequenceChange();
    ShowModified = 1;
}

void TMainForm::SaveSeqClick()
{
    if (FileCommandsLocked() || !CurrentSequenceRecord())
        return;
    FixturesToScene();
    const SequenceRecord *seq = CurrentSequenceRecord();
    SaveChosen("Save Sequence As...", SequenceFilter, ".sqn", [seq](BinaryStream &s) { WriteSequenceFile(s, *seq); });
}

void TMainForm::LoadSceneClick()
{
    if (FileCommandsLocked() || MultiSeqRunning.load() || !CurrentSequenceRecord())
        return;
    FixturesToScene();
    auto chosen = platform::OpenFileDialog("Load Scene File", SceneFilter, StartFolder);
    if (!chosen)
        return;
    std::unique_ptr<FileStream> file = OpenForReading(NameCutAtFirstPoint(*chosen, ".scn"), SceneFileLimit);
    SequenceRecord *seq = CurrentSequenceRecord();
    // A full scene table ends the load silently once the file is open.
    if (!file || !seq || SceneTableFull(*seq))
        return;
    // Staged on the heap; a scene record can hold up to 64 KB of levels.
    auto staged = std::make_unique<SceneRecord>();
    if (!ReadSceneFile(*file, *staged)) {
        ReadError();
        return;
    }
    const int before = seq->sceneCount;
    NewSceneClick();
    SceneRecord *scene = CurrentSceneRecord();
    // Same growth check as for sequences: an unchanged scene count means NewSceneClick refused.
    if (seq->sceneCount == before || !scene)
        return;
    *scene = *staged;
    ui->Scene->setText(platform::FromBytes(SceneNameBytes(*scene)));
    SceneToAllFixtureChannels(*scene);
    SetDevices();
    ShowCurrentScene();
    CallSeam(WindowSeams().editorsSceneChanged);
    ShowModified = 1;
}

void TMainForm::SaveSceneClick()
{
    if (FileCommandsLocked() || !CurrentSceneRecord())
        return;
    FixturesToScene();
    const SceneRecord *scene = CurrentSceneRecord();
    SaveChosen("Save Scene As...", SceneFilter, ".scn", [scene](BinaryStream &s) { WriteSceneFile(s, *scene); });
}

void TMainForm::CopySequenceClick()
{
    if (FileCommandsLocked() || !CurrentSequenceRecord())
        return;
    FixturesToScene();
    const SequenceRecord *seq = CurrentSequenceRecord();
    WriteThroughWriter(ClipboardPath(), [seq](BinaryStream &s) { WriteSequenceFile(s, *seq); });
}

void TMainForm::InsertSequenceClick()
{
    if (FileCommandsLocked())
        return;
    const std::string path = ClipboardPath();
    // A missing clipboard file does nothing and shows no message.
    if (!platform::FileExists(path))
        return;
    FixturesToScene();
    LoadSequenceFrom(path);
}

// ---- the show-open dialog ----------------------------------------------------------------

void TMainForm::OpenDialogPreview(TKpOpenPreviewDialog *dialog, const std::string &extension)
{
    dialog->SetCaption(ShowPreviewCaption(extension));
    if (!ShowPreviewable(extension))
        return;
    QTextEdit *text = dialog->FPreviewText;
    QFont font(QStringLiteral("Courier New"), 8);
    // When the named font does not resolve to a fixed-pitch font, the system fixed font is used at
    // the same 8 points.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(8);
    }
    text->setFont(font);
    text->setLineWrapMode(QTextEdit::NoWrap);
    std::vector<std::string> lines;
    // A read failure leaves the preview empty without a message.
    try {
        FileStream file(platform::ToBytes(dialog->SelectedPath()), FileStream::ReadOnly);
        lines = ShowPreviewLines(file);
    } catch (const StreamError &) {
    }
    QStringList shown;
    for (const std::string &line : lines)
        shown << platform::FromBytes(line);
    text->setPlainText(shown.join(QLatin1Char('\n')));
}

void TMainForm::OpenDialogClose() {}

// A show was made or opened: the file items work again and the plan takes the pages its
// fixtures are on.
void TMainForm::ShowFileChanged(bool opened)
{
    for (QAction *a : {ui->LoadSeq, ui->SaveSeq, ui->LoadScene, ui->SaveScene})
        a->setEnabled(true);
    // The plan gets one page more than the highest one used: a highest page of 2 gives 3 pages. A
    // new show, or a highest page of 0, gives a single-page plan.
    const int highest = opened ? HighestPlanPage() : 0;
    SetPlanPages(highest > 0 ? highest + 1 : 0);
    CallSeam(WindowSeams().cueListRefill);
}

void TMainForm::SetUpShowOpenDialog(TKpOpenPreviewDialog &dialog)
{
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setWindowTitle(QString::fromLatin1(ShowOpenTitle));
    dialog.setNameFilters(platform::FileDialogFilters(ShowOpenFilter));
    // These two extensions get the custom text preview.
    dialog.SetCustomPreviewExt({QStringLiteral("d1k"), QStringLiteral("dmx")});
    dialog.OnPreview = [this](TKpOpenPreviewDialog *sender, const std::string &extension) {
        OpenDialogPreview(sender, extension);
    };
    connect(&dialog, &QDialog::finished, this, [this] { OpenDialogClose(); });
}

std::optional<std::string> TMainForm::ChooseShowToOpen()
{
    TKpOpenPreviewDialog dialog(this);
    SetUpShowOpenDialog(dialog);
    // The dialog lives only for this call, and its connections go with it.
    return dialog.Execute();
}
