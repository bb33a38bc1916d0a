// Commands that reach the main window from outside its own controls: engine messages,
// the bump keys of the physical masters, device notices; and the window's own odds and
// ends around them: the recent shows, the access level, the auto-backup, the tool-window
// toggles, the multi-sequence player switch and the right-button popups.
#include "MainForm.h"
#include "ui_MainForm.h"

#include "ApplicationFilters.h"
#include "OwnedHooks.h"

#include "AccessRecordStore.h"
#include "AutoBackup.h"
#include "EngineMessages.h"
#include "LookSwitch.h"
#include "OutputEngine.h"
#include "PlayControl.h"
#include "PlayState.h"
#include "RecentFiles.h"
#include "SceneFixtures.h"
#include "ShowModel.h"
#include "StartupState.h"
#include "ToolWindows.h"
#include "WindowSeams.h"

#include "TAccessF.h"
#include "TAudSynch.h"
#include "TCueListF.h"
#include "TDebugForm.h"
#include "TMasterGroups.h"
#include "TMultiSeq.h"
#include "TMusicPlayer.h"
#include "TPhisMast.h"
#include "TProgramForm.h"
#include "TRecordF.h"
#include "TSequencesList.h"

#include "controls/SpeedButton.h"
#include "controls/TColor.h"

#include "platform/DialogStacking.h"
#include "platform/Files.h"
#include "platform/MsgBox.h"
#include "platform/OwnKeys.h"
#include "platform/VirtualKeys.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>

namespace {

// The one message number Dispatch acts on; every other number it receives is ignored.
constexpr unsigned DeviceChangeMessage = 0x219;
// The first group index for the transport-bar buttons that keep a check mark. Each such button
// takes the next index in table order, so the eight that qualify get 20 through 27 and no two
// share a group.
constexpr int ToolButtonGroupBase = 20;

// The application's event filter, handed to ApplicationEvents1Message.
class ApplicationKeyHook : public QObject {
public:
    // Parented to the form, so the hook is destroyed along with the main window.
    explicit ApplicationKeyHook(TMainForm *form) : QObject(form), form_(form) {}

protected:
    // The shared-shortcut test runs first and short-circuits. A key it consumes never reaches the
    // bump-release logic, and a true from either test swallows the event for every other receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (form_->SharedShortcutEvent(watched, event) || form_->ApplicationEvents1Message(event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm *form_;
};

} // namespace

// A tool window shown, hidden or asked for its visibility through its registry entry.
bool ToolWindowVisible(const std::string &name)
{
    // A registry entry's own visibility callback wins over its window's visibility. A name that is
    // not registered reads as hidden.
    const ToolWindowEntry *e = ToolWindows().Find(name);
    if (!e)
        return false;
    if (e->visible)
        return e->visible();
    return e->window && e->window->isVisible();
}

// The entry's show and hide hooks take precedence. Without them the window is shown and raised, or
// closed. An unknown name does nothing in either direction.
void ShowToolWindow(const std::string &name, bool on)
{
    const ToolWindowEntry *e = ToolWindows().Find(name);
    if (!e)
        return;
    if (on) {
        if (e->show)
            e->show();
        else if (e->window) {
            e->window->show();
            e->window->raise();
        }
    } else {
        if (e->hide)
            e->hide();
        else if (e->window)
            e->window->close();
    }
}

namespace {

// Runs a window modally: its own hook, else the registered window as a modal window,
// above the windows that stay on top and closed by Escape.
void RunToolModal(const char *name)
{
    // A name without an entry is ignored, and so is an entry with neither a modal hook nor a
    // window.
    const ToolWindowEntry *e = ToolWindows().Find(name);
    if (!e)
        return;
    if (e->runModal) {
        e->runModal();
    } else if (e->window) {
        platform::ShowModalWindow(*e->window);
    }
}

// One menu item or tool button and the window it stands for.
struct ToolItem {
    // Object name of the menu action. It is null only for the debug entry, which gets a button but
    // no menu item.
    const char *action;
    const char *caption;
    const char *shortcut;
    const char *window;        // registry name; null when the item needs none
    const char *button;        // tool button, or null
    const char *buttonCaption;
    // Member called when the item or its button is clicked, after the toggle undo described where
    // the connections are made.
    void (TMainForm::*handler)();
};

// Table order is also the order of the View items and of the transport buttons. Entries without a
// button get only a menu item, and an entry whose action already exists in the form reuses it.
const ToolItem ToolItems[] = {
    {"PhisicalMaster", "Physical Master and Dimmer", nullptr, "PhisMast", "PhisMastButton", "PM",
     &TMainForm::PhisicalMasterClick},
    {"MultiSeqPlayer", "Multi Sequence Player", "F8", "MultiSeq", "MSPlay", "MSP", &TMainForm::MultiSeqPlayerClick},
    {"MusPlay1", "Media Player", "F5", "MusicPlayer", "MusPlay", "MP", &TMainForm::MusPlayClick},
    {"PlayList1", "View Play List", "F6", "ProgramForm", "PlayL", "PL", &TMainForm::PlayList1Click},
    {"CueListM", "Cue List", "F9", "CueListF", "CueListB", "CL", &TMainForm::CueListMClick},
    {"Groups", "Groups", nullptr, "MasterGroups", "GroupsButton", "G", &TMainForm::GroupsClick},
    {"GraphEd", "Values/Time Editor", nullptr, "GraphEdit", "GrEd", "V/T", &TMainForm::GraphEdClick},
    {"TrackEdit", "Track Editor", nullptr, "TrackEdit", "TrEd", "TE", &TMainForm::OnTrackEditClick},
    {"Monitor1", "Monitor", nullptr, nullptr, nullptr, nullptr, &TMainForm::Monitor1Click},
    {"Sliders1", "Sliders", nullptr, nullptr, nullptr, nullptr, &TMainForm::Sliders1Click},
    {"Plan1", "Plan", nullptr, nullptr, nullptr, nullptr, &TMainForm::Plan1Click},
    {"SynchSetup", "Synch and Hardware", nullptr, "AudSynch", nullptr, nullptr, &TMainForm::SynchSetupClick},
    {"HotKeys1", "Hot Keys", nullptr, "HotKeys", nullptr, nullptr, &TMainForm::HotKeys1Click},
    {"Access", "Access", nullptr, "Access", nullptr, nullptr, &TMainForm::AccessClick},
    {"Record1", nullptr, nullptr, "Recorder", nullptr, nullptr, &TMainForm::RecordClick},
    {nullptr, nullptr, nullptr, "DebugForm", "DebugButton", "?", &TMainForm::DebugButtonClick},
};

// Items whose check mark follows their window: a click leaves the mark to the handler.
bool KeepsCheck(const ToolItem &t)
{
    // Checked case by case, eight entries qualify: PhisicalMaster, MultiSeqPlayer, MusPlay1,
    // PlayList1, CueListM, Groups, GraphEd and TrackEdit. Entries without a button or window, and
    // the debug button, never do.
    return t.button && t.window && std::string(t.button) != "DebugButton";
}

QString HotCueName(int i)
{
    // The slot index is zero-based and the name one-based, so slot 0 becomes "Cue1".
    return QStringLiteral("Cue%1").arg(i + 1);
}

} // namespace

// ---- creation ---------------------------------------------------------------------------

void TMainForm::MessagesCreate()
{
    // A second run would add duplicate buttons, menus and connections, so only the first call does
    // anything.
    if (messagesCreated_)
        return;
    messagesCreated_ = true;

    // Tool-window items under "View", their buttons on the transport bar.
    auto *bar = static_cast<QHBoxLayout *>(ui->TransportControl->layout());
    // New buttons go just before the DMX-output control, each one advancing the insert position so
    // table order is kept. If that control is missing (index -1), each button is appended at the
    // end instead.
    int buttonAt = bar->indexOf(ui->EnaDMXout);
    ui->ViewMenu->addSeparator();
    int group = ToolButtonGroupBase;
    for (const ToolItem &t : ToolItems) {
        QAction *a = nullptr;
        if (t.action) {
            // Actions already defined in the form are reused. Only missing ones are created, and
            // those get a caption, a shortcut and their checkability from the table.
            a = findChild<QAction *>(QString::fromLatin1(t.action));
            if (!a) {
                a = new QAction(QString::fromLatin1(t.caption), this);
                a->setObjectName(QString::fromLatin1(t.action));
                if (t.shortcut)
                    a->setShortcut(QKeySequence(QString::fromLatin1(t.shortcut)));
                a->setCheckable(KeepsCheck(t));
                ui->ViewMenu->addAction(a);
                addAction(a);
            }
            auto handler = t.handler;
            // Checkability is read from the action itself, so a reused action from the form
            // decides this, not KeepsCheck.
            const bool keeps = a->isCheckable();
            // Qt has already flipped a checkable action when triggered fires, and this flip
            // restores the pre-click state. For example, an unchecked item is clicked, Qt checks
            // it, and the lambda unchecks it. ToggleToolWindow then reads it as unchecked, picks
            // on=true, and SetToolState checks it again.
            connect(a, &QAction::triggered, this, [this, a, handler, keeps] {
                if (keeps)
                    a->setChecked(!a->isChecked());   // the handler sets the mark
                (this->*handler)();
            });
        }
        if (t.button) {
            auto *b = new TSpeedButton(ui->TransportControl);
            b->setObjectName(QString::fromLatin1(t.button));
            b->setFixedSize(28, 28);
            b->SetCaption(QByteArray(t.buttonCaption));
            // Only the debug entry has no caption, hence its fixed tooltip.
            b->setToolTip(t.caption ? QString::fromLatin1(t.caption) : QStringLiteral("Debug"));
            if (KeepsCheck(t)) {
                // Only buttons that follow a window get a group and allow all up. Those two
                // settings are what later marks a button for the down-state undo in its click
                // handler.
                b->SetGroupIndex(group++);
                b->SetAllowAllUp(true);
            }
            bar->insertWidget(buttonAt >= 0 ? buttonAt++ : bar->count(), b);
            auto handler = t.handler;
            connect(b, &TSpeedButton::OnClick, this, [this, b, handler] {
                // AllowAllUp stands in for KeepsCheck here, since only those buttons had it set.
                if (b->AllowAllUp())
                    b->SetDown(!b->Down());   // the handler sets the state
                (this->*handler)();
            });
        }
    }

    // "Hot Cues": Cue1..Cue32.
    QMenu *hotCues = ui->ViewMenu->addMenu(QStringLiteral("Hot Cues"));
    // Named so UpdateToolWindowItems can find the menu and enable it only while a cue list is
    // registered.
    hotCues->setObjectName(QStringLiteral("HotCues"));
    for (int i = 0; i < PlayerSlotCount; ++i) {
        QAction *a = hotCues->addAction(HotCueName(i));
        a->setObjectName(HotCueName(i));
        a->setData(i);
        // The zero-based slot is captured by value, so each item selects its own cue.
        connect(a, &QAction::triggered, this, [this, i] { Cue1Click(i); });
    }
    // The cue actions are also added to the window itself.
    addActions(hotCues->actions());

    // The hidden bump items; their shortcuts are the masters' hot keys.
    PhysicalMasterControl = ui->MainMenu->addMenu(QStringLiteral("Physical Master Control"));
    PhysicalMasterControl->setObjectName(QStringLiteral("PhysicalMasterControl"));
    // Only the menu entry is hidden.
    PhysicalMasterControl->menuAction()->setVisible(false);
    for (int i = 0; i < PhysicalMasterCount; ++i) {
        QAction *a = PhysicalMasterControl->addAction(QStringLiteral("Physical Master%1 Bump").arg(i + 1));
        a->setObjectName(QStringLiteral("PMst%1").arg(i + 1));
        a->setData(i);
        // The zero-based master index is stored twice: as action data and as a "Tag" property.
        a->setProperty("Tag", i);
        // The menu is hidden, not the item: a hidden item's shortcut would not fire.
        // A held key bumps once.
        a->setAutoRepeat(false);
        // A shortcut press starts the bump through PMst1Click. The matching release is caught by
        // the application filter through the record's keyHeld flag.
        connect(a, &QAction::triggered, this, [this, i] { PMst1Click(i); });
        // Kept so UpdateBumpShortcuts can reassign the key when a master's hot key changes.
        PhysicalMasterBump[i] = a;
        addAction(a);
    }
    // Must run after the array is filled, since it skips null entries.
    UpdateBumpShortcuts();
    // Installed only after the bump actions exist, because the filter's release handling pairs
    // with their presses.
    InstallApplicationFilter(this, new ApplicationKeyHook(this));

    // Right-button popups of the show and sequence areas.
    WhatCanShow = new QMenu(this);
    WhatCanShow->setObjectName(QStringLiteral("WhatCanShow"));
    // Rebuilt from the main "Show" menu just before each display, so check and enable states match
    // the menu at that moment.
    connect(WhatCanShow, &QMenu::aboutToShow, this, [this] { FillPopupFrom(WhatCanShow, QStringLiteral("Show")); });
    WhatCanSeq = new QMenu(this);
    WhatCanSeq->setObjectName(QStringLiteral("WhatCanSeq"));
    connect(WhatCanSeq, &QMenu::aboutToShow, this,
            [this] { FillPopupFrom(WhatCanSeq, QStringLiteral("Sequences")); });

    // A right-click on the emulator button brings an off-screen visualiser back, via
    // EmulatorMouseDown.
    ui->EmulatorButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->EmulatorButton, &QWidget::customContextMenuRequested, this, [this] { EmulatorMouseDown(); });

    BackupTimer = new QTimer(this);
    BackupTimer->setObjectName(QStringLiteral("BackupTimer"));
    // The default interval applies, and the timer runs from creation on.
    BackupTimer->setInterval(DefaultAutoBackupIntervalMs);
    connect(BackupTimer, &QTimer::timeout, this, [this] { BackupTimerTimer(); });
    BackupTimer->start();

    // A provider already set elsewhere is left in place; the hook answers from the multi-sequence
    // item's check mark.
    if (!WindowSeams().multiSeqMenuChecked)
        InstallHook(this, WindowSeams().multiSeqMenuChecked, [this] {
            QAction *a = MessagesAction("MultiSeqPlayer");
            return a && a->isChecked();
        });
    // The sequence list is shown on top of the main window and hidden again.
    if (!WindowSeams().sequencesListToggle)
        WindowSeams().sequencesListToggle = [] { ShowToolWindow("SequencesList", !ToolWindowVisible("SequencesList")); };
    // Every registry change re-enables the items; the direct call sets the initial state.
    InstallHook(this, ToolWindows().changed, [this] { UpdateToolWindowItems(); });
    UpdateToolWindowItems();
}

QAction *TMainForm::MessagesAction(const char *name) const
{
    // A recursive search by object name. It returns null when nothing matches, and every caller
    // checks for that.
    return findChild<QAction *>(QString::fromLatin1(name));
}

QWidget *TMainForm::MessagesWidget(const char *name) const
{
    return findChild<QWidget *>(QString::fromLatin1(name));
}

void TMainForm::UpdateToolWindowItems()
{
    for (const ToolItem &t : ToolItems) {
        if (!t.window)
            continue;
        // An item and its button are usable only while their window is registered.
        bool exists = ToolWindows().Has(t.window);
        if (std::string(t.window) == "AudSynch")
            exists = exists || AudSynch;
        if (t.action)
            if (QAction *a = MessagesAction(t.action))
                a->setEnabled(exists);
        if (t.button)
            if (QWidget *b = MessagesWidget(t.button))
                b->setEnabled(exists);
    }
    const bool cues = ToolWindows().Has("CueListF");
    if (QMenu *hot = findChild<QMenu *>(QStringLiteral("HotCues")))
        hot->setEnabled(cues);
    // The popups sit on the show and sequence areas once those exist.
    const std::pair<const char *, QMenu *> areas[] = {{"Show", WhatCanShow}, {"Sequence", WhatCanSeq}};
    for (const auto &[name, popup] : areas) {
        QWidget *w = MessagesWidget(name);
        if (!w || !popup || w->property("brtvPopup").toBool())
            continue;
        w->setProperty("brtvPopup", true);
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu *menu = popup;
        connect(w, &QWidget::customContextMenuRequested, this,
                [w, menu](const QPoint &pos) { menu->popup(w->mapToGlobal(pos)); });
    }
}

void TMainForm::RegisterStartupToolWindows()
{
    // The recorder is made, run modally and freed on each use.
    ToolWindows().Register("Recorder", ToolWindowEntry{nullptr, {}, {}, {}, [] {
                               // A stack object parented to MainForm, destroyed when the modal run
                               // returns.
                               TRecordF recorder(MainForm);
                               platform::RunModalDialog(recorder);
                           }});
    const std::pair<const char *, QWidget *> windows[] = {
        {"PhisMast", PhisMast},         {"MultiSeq", MultiSeq},         {"MusicPlayer", MusicPlayer},
        {"ProgramForm", ProgramForm},   {"SequencesList", SequencesList}, {"CueListF", CueListF},
        {"MasterGroups", MasterGroups}, {"AudSynch", AudSynch},         {"DebugForm", DebugForm}};
    // Null windows are not registered, which leaves their items and buttons disabled through
    // UpdateToolWindowItems.
    for (const auto &[name, w] : windows)
        if (w)
            ToolWindows().Register(name, ToolWindowEntry{w, {}, {}, {}, {}});
    // The access dialog is made, run and freed on each use.
    ToolWindows().Register("Access", ToolWindowEntry{nullptr, {}, {}, {}, [] {
                               TAccessF dialog(MainForm);
                               platform::RunModalDialog(dialog);
                           }});
    ToolWindows().Register("HotKeys", ToolWindowEntry{nullptr, {}, {}, {}, [] {
                                                          // The hook does nothing while MainForm is null.
                                                          if (MainForm)
                                                              MainForm->RunHotKeyForm();
                                                      }});
}

// ---- engine messages --------------------------------------------------------------------

std::intptr_t TMainForm::AppMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // A fresh handler set is built for every message and handed to the shared dispatcher.
    return HandleEngineMessage(msg, wParam, lParam, EngineMessageHandlers());
}

EngineMessageActions TMainForm::EngineMessageHandlers()
{
    EngineMessageActions a;
    a.blackOut = [this] { BlackOutClick(); };
    a.tempoChanged = [this] {
        if (const SequenceRecord *seq = CurrentSequenceRecord()) {
            // Blocks the spin box's change signal, so setting the tempo from the engine doesn't
            // feed back as a user edit.
            const QSignalBlocker block(ui->UpDownTempo);
            ui->UpDownTempo->setValue(static_cast<int>(UsableTempo(seq->tempo)));
        }
    };
    a.favourite = [this] { FavourClick(); };
    a.goToPlayScene = [this] {
        // The zero-based scene is shown one-based, so PlayScene 4 becomes "5". Return is then sent
        // as if typed, so the usual scene-entry path does the work.
        ui->SceneNum->setText(QString::number(PlayScene + 1));
        SceneNumKeyPress(Qt::Key_Return);
        CallSeam(WindowSeams().graphEditMarker);
    };
    a.multiSeqSlot = [](std::intptr_t slot, bool on) {
        // Slots outside 0 to PlayerSlotCount-1 are dropped.
        if (slot >= 0 && slot < PlayerSlotCount && WindowSeams().setMultiSeqSlotOn)
            WindowSeams().setMultiSeqSlotOn(static_cast<int>(slot), on);
    };
    a.playStop = [this] { Play1Click(); };
    a.slowTick = [this] {
        // The counter only grows and is shown as "Z n" in the tab header. The UsbCorrecting flag
        // stops a tick that arrives during a correction from starting a nested one.
        ++ErrorCountZ;
        EmulatorOff();
        if (!UsbCorrecting) {
            UsbCorrecting = 1;
            USBCorrect();
            UsbCorrecting = 0;
        }
        ui->TabHeader->setText(QStringLiteral("Z %1").arg(ErrorCountZ));
    };
    a.select = [this] {
        // Held to the end of the handler, so the scene save and the sequence switch reach the
        // stage as one step.
        LookSwitch change;
        if (MultiSeqRunning.load()) {
            // In multi-sequence mode PlaySequence is read as a cue index bounded by CueCount, and
            // the single-sequence path is skipped.
            if (PlaySequence >= 0 && PlaySequence < CueCount && WindowSeams().selectCue)
                WindowSeams().selectCue(PlaySequence);
            return;
        }
        if (PlaySequence < 0 || PlaySequence >= SequenceCount)
            return;
        // The current fixtures are stored in the scene before the sequence changes.
        FixturesToScene();
        SelectSequence(PlaySequence);
    };
    return a;
}

void TMainForm::USBCorrect()
{
    CorrectUsbInterface();
}

void TMainForm::Dispatch(unsigned msg, unsigned wParam)
{
    if (msg == DeviceChangeMessage)
        DeviceChange(wParam);
}

// ---- recent shows -----------------------------------------------------------------------

void TMainForm::ShowRecentFiles()
{
    // Exactly RecentFileCount entries are read into the five fixed File items. An empty path hides
    // its item.
    const RecentFileList files = ReadRecentFiles();
    QAction *items[RecentFileCount] = {ui->File1, ui->File2, ui->File3, ui->File4, ui->File5};
    for (int i = 0; i < RecentFileCount; ++i) {
        const std::string &path = files[static_cast<std::size_t>(i)];
        items[i]->setText(platform::FromBytes(EscapedMenuCaption(path)));
        // The raw path goes into the item's data, separately from the escaped caption, so
        // File1Click opens the exact bytes stored.
        items[i]->setData(QByteArray::fromStdString(path));
        items[i]->setVisible(!path.empty());
    }
}

void TMainForm::AddRecentFile(const std::string &path)
{
    // The path is made absolute before it is stored, and the menu is then rebuilt from the stored
    // list.
    ShowFileName = AbsoluteShowPath(path);
    StoreRecentFile(ShowFileName);
    ShowRecentFiles();
}

void TMainForm::File1Click(int index)
{
    QAction *items[RecentFileCount] = {ui->File1, ui->File2, ui->File3, ui->File4, ui->File5};
    // The index is checked before the array is read. A blank slot or a file that no longer exists
    // is silently ignored.
    if (index < 0 || index >= RecentFileCount)
        return;
    const std::string path = items[index]->data().toByteArray().toStdString();
    if (path.empty() || !platform::PathExists(path))
        return;
    OpenNamedShow(path);
}

// ---- access level -----------------------------------------------------------------------

void TMainForm::LoadAccessLevel()
{
    // A damaged record keeps the program locked; the operator is told once, here.
    const AccessRecordReading::State read = LoadAccessRecord();
    // Only the Damaged and Lost states show a message; any other state loads quietly.
    if (read == AccessRecordReading::State::Damaged || read == AccessRecordReading::State::Lost)
        platform::ShowMessage("Brantoval-1024", DamagedAccessRecordText(read));
    ShowAccessLevel();
}

void TMainForm::ShowAccessLevel()
{
    struct Look {
        const char *caption;
        TColor colour;
    };
    // A level beyond 3 forbids as much as 3 and shows as such.
    static const Look looks[] = {{"", clBtnFace}, {"L", clLime}, {"M", clYellow}, {"H", clRed}};
    // Clamped, so level 5 looks like level 3, "H" on red. Level 0 has an empty caption.
    const Look &look = looks[AccessLevel > 3 ? 3 : AccessLevel];
    ui->Protlevel->setText(QString::fromLatin1(look.caption));
    // Level 0 clears the style sheet, which returns the label to its default look.
    if (AccessLevel == 0)
        ui->Protlevel->setStyleSheet(QString());
    else
        ui->Protlevel->setStyleSheet(QStringLiteral("background-color: %1;").arg(toQColor(look.colour).name()));
}

void TMainForm::AccessClick()
{
    // The dialog runs modally, so the level shown is the one it left.
    RunToolModal("Access");
    ShowAccessLevel();
    // A lock that forbids editing ends the editors already open, not only their opening.
    if (AccessLevel >= 2)
        CallSeam(WindowSeams().closeSequenceEditors);
}

// ---- auto-backup ------------------------------------------------------------------------

void TMainForm::BackupTimerTimer()
{
    // Each timer tick runs one backup through RunAutoBackup.
    RunAutoBackup();
}

// ---- bump keys --------------------------------------------------------------------------

void TMainForm::UpdateBumpShortcuts()
{
    for (int i = 0; i < PhysicalMasterCount; ++i) {
        if (!PhysicalMasterBump[i])
            continue;
        const std::uint8_t vk = PhysicalMasters[static_cast<std::size_t>(i)].hotKey;
        const QKeyCombination key = platform::QtKeyFromVirtualKey(vk);
        // A hot key of 0, or one with no Qt key, clears the shortcut, so that master can't be
        // bumped from the keyboard.
        PhysicalMasterBump[i]->setShortcut(vk && key.key() != Qt::Key_unknown ? QKeySequence(key) : QKeySequence());
    }
}

bool TMainForm::ApplicationEvents1Message(QEvent *event)
{
    // Only key releases are examined; presses arrive as the bump actions' shortcuts.
    if (event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Auto-repeat sends a release before every repeated press: the key is still held.
    if (key->isAutoRepeat())
        return false;
    const std::uint8_t vk = platform::VirtualKeyFromQt(key->key(), key->modifiers());
    // Keys with no virtual-key code can't be any master's hot key.
    if (vk == 0)
        return false;
    // A modal window keeps its keys, and so does a control that handles the key itself;
    // a bump held since before either had the keyboard is still released.
    bool handled = false;
    const bool kept = QApplication::activeModalWidget() != nullptr ||
                      platform::IsOwnKey(QApplication::focusWidget(), *key);
    // Only the first held master with this key is released. Masters sharing the key but not held
    // are skipped, yet they still count as handled. For example, a release of a master's key with
    // no modal window open returns true and is swallowed, even if that master was never pressed.
    for (int i = 0; i < PhysicalMasterCount; ++i) {
        PhysicalMasterRecord &m = PhysicalMasters[static_cast<std::size_t>(i)];
        if (m.hotKey != vk)
            continue;
        handled = true;
        if (!m.keyHeld)
            continue;
        m.keyHeld = 0;
        if (PhisMast && WindowSeams().bumpUp)
            WindowSeams().bumpUp(i);
        break;
    }
    return handled && !kept;
}

void TMainForm::PMst1Click(int tag)
{
    // Out-of-range tags from stale actions are dropped.
    if (tag < 0 || tag >= PhysicalMasterCount)
        return;
    PhysicalMasterRecord &m = PhysicalMasters[static_cast<std::size_t>(tag)];
    // keyHeld makes the press one-shot. A second trigger before the release sends no second bump
    // down, and the filter clears the flag on release.
    if (m.keyHeld)
        return;
    m.keyHeld = 1;
    // The bump is sent only while the physical-master window exists and a bump hook is set; the
    // held flag is set either way.
    if (PhisMast && WindowSeams().bumpDown)
        WindowSeams().bumpDown(tag);
}

// ---- window toggles ---------------------------------------------------------------------

void TMainForm::SetToolState(const char *action, const char *button, bool on)
{
    // A missing item or a widget that isn't a TSpeedButton is simply skipped.
    if (QAction *a = MessagesAction(action))
        a->setChecked(on);
    if (auto *b = qobject_cast<TSpeedButton *>(MessagesWidget(button)))
        b->SetDown(on);
}

// Shows or hides a registered window; the item's check mark (or, with `byVisibility`,
// the window's own visibility) says which, and the item and button follow.
void TMainForm::ToggleToolWindow(const char *window, const char *action, const char *button, bool byVisibility)
{
    // An unregistered window leaves the item and button untouched.
    if (!ToolWindows().Has(window))
        return;
    QAction *a = MessagesAction(action);
    // With byVisibility the window's real state decides, which stays correct if the window was
    // closed by its own frame. Otherwise the item's check mark decides, and a missing item reads
    // as unchecked, so the window opens.
    const bool on = byVisibility ? !ToolWindowVisible(window) : !(a && a->isChecked());
    ShowToolWindow(window, on);
    SetToolState(action, button, on);
}

void TMainForm::PhisicalMasterClick() { ToggleToolWindow("PhisMast", "PhisicalMaster", "PhisMastButton", false); }
void TMainForm::MusPlayClick() { ToggleToolWindow("MusicPlayer", "MusPlay1", "MusPlay", true); }
void TMainForm::PlayList1Click() { ToggleToolWindow("ProgramForm", "PlayList1", "PlayL", true); }

void TMainForm::ShowCueList(bool on)
{
    ShowToolWindow("CueListF", on);
    SetToolState("CueListM", "CueListB", on);
}

void TMainForm::CueListMClick()
{
    // Needs at least one sequence and a registered cue list.
    if (SequenceCount < 1 || !ToolWindows().Has("CueListF"))
        return;
    LookSwitch change;   // the player switched on reaches the stage as one step
    QAction *a = MessagesAction("CueListM");
    const bool on = !(a && a->isChecked());
    // Opening the cue list first switches the multi-sequence player on if it is off. Closing it
    // leaves the player as it is.
    if (on && !MultiSeqRunning.load())
        MultiSeqPlayerClick();
    ShowCueList(on);
}

void TMainForm::Cue1Click(int tag)
{
    // Invalid slots and a missing cue list are ignored.
    if (tag < 0 || tag >= PlayerSlotCount || !ToolWindows().Has("CueListF"))
        return;
    // The player switched on and the cue applied reach the stage as one step.
    LookSwitch change;
    QAction *a = MessagesAction("CueListM");
    // If the cue list isn't open yet, it is opened first, which also starts the player, so the cue
    // is selected in the running player.
    if (!(a && a->isChecked()))
        CueListMClick();
    if (WindowSeams().selectCue)
        WindowSeams().selectCue(tag);
}

void TMainForm::GroupsClick() { ToggleToolWindow("MasterGroups", "Groups", "GroupsButton", false); }

void TMainForm::RecordClick()
{
    // The recorder opens only at levels 0 and 1.
    if (AccessLevel <= 1)
        RunToolModal("Recorder");
}

void TMainForm::HotKeys1Click()
{
    // Hot-key editing is allowed only at level 0.
    if (AccessLevel != 0)
        return;
    RunToolModal("HotKeys");
}

void TMainForm::DebugButtonClick()
{
    RunToolModal("DebugForm");
}

void TMainForm::GraphEdClick()
{
    // Refused at level 2 or above, without fixtures or sequences, while the multi-sequence player
    // runs, or when no editor is registered.
    if (AccessLevel >= 2 || FixtureCount < 1 || SequenceCount < 1 || MultiSeqRunning.load() ||
        !ToolWindows().Has("GraphEdit"))
        return;
    // The editor's entry hides the work area and docks the editor in its place.
    ShowToolWindow("GraphEdit", true);
}

namespace {
// Presses a page button of the fixture area; without it the page is shown directly.
void PressPage(QWidget *form, QStackedWidget *pages, const char *button, int page)
{
    // A found button is clicked, so its own handler switches the page. Only when no button is
    // found does the stack change directly.
    QWidget *w = form->findChild<QWidget *>(QString::fromLatin1(button));
    if (auto *sb = qobject_cast<TSpeedButton *>(w))
        sb->Click();
    else if (auto *ab = qobject_cast<QAbstractButton *>(w))
        ab->click();
    else
        pages->setCurrentIndex(page);
}
} // namespace

// The three views map to pages 0, 1 and 2 of the left stack.
void TMainForm::Monitor1Click() { PressPage(this, ui->LeftPages, "SpeedButton3", 0); }
void TMainForm::Sliders1Click() { PressPage(this, ui->LeftPages, "SpeedButton4", 1); }
void TMainForm::Plan1Click() { PressPage(this, ui->LeftPages, "SpeedButton6", 2); }

void TMainForm::EmulatorMouseDown()
{
    const ToolWindowEntry *e = ToolWindows().Find("Visualiser");
    // Only a registered visualiser with a window is considered.
    if (!e || !e->window)
        return;
    const QRect frame = e->window->frameGeometry();
    // If any screen overlaps the frame, the window is left where it is. Otherwise it is moved to
    // (0,0), bringing back a window stranded on a detached screen.
    for (QScreen *s : QGuiApplication::screens())
        if (s->geometry().intersects(frame))
            return;
    e->window->move(0, 0);
}

// ---- multi-sequence player --------------------------------------------------------------

void TMainForm::SetSingleSequenceAreaShown(bool shown)
{
    // One flag hides or shows the single-sequence widgets and editor items, and disables or
    // enables the sequence and scene load/save items.
    for (const char *name : {"CrossSplitter", "SequenceGroupBox", "SceneGroupBox", "SPlayer", "GrEd", "TrEd"})
        if (QWidget *w = MessagesWidget(name))
            w->setVisible(shown);
    for (const char *name : {"GraphEd", "TrackEdit"})
        if (QAction *a = MessagesAction(name))
            a->setVisible(shown);
    for (const char *name : {"LoadSeq", "SaveSeq", "LoadScene", "SaveScene"})
        if (QAction *a = MessagesAction(name))
            a->setEnabled(shown);
    for (QAction *a : ui->MainMenu->actions()) {
        if (!a->menu())
            continue;
        // Mnemonic ampersands are removed, so "&Sequences" matches "Sequences".
        const QString title = a->text().remove(QLatin1Char('&'));
        if (title == QLatin1String("Sequences") || title == QLatin1String("Scenes"))
            a->setEnabled(shown);
    }
}

void TMainForm::MultiSeqPlayerClick()
{
    if (SequenceCount < 1)
        return;
    // Stopping one player, restoring the remembered sequence and starting the other
    // reach the stage as one step: the levels of the sequence restored on the way never
    // reach the output.
    LookSwitch change;
    QAction *item = MessagesAction("MultiSeqPlayer");
    const bool wasPlaying = Playing.load() != 0;
    if (!MultiSeqRunning.load()) {
        // The sequence in use is remembered so switching off can return to it.
        multiSeqSavedSequence_ = CurSequence;
        CallSeam(WindowSeams().closeSequenceEditors);
        FixturesToScene();
        // Single-sequence playback, foreground or background, is stopped before the switch.
        // wasPlaying then carries the playing state over to the multi-sequence player.
        if (wasPlaying || PlayInBackground.load())
            StopClick();
        if (item)
            item->setChecked(true);
        SetSingleSequenceAreaShown(false);
        if (WindowSeams().audSynchFullControl)
            WindowSeams().audSynchFullControl(false);
        CallSeam(WindowSeams().sequencesListRefresh);
        if (WindowSeams().multiSeqDock)
            WindowSeams().multiSeqDock(true);
        // The running flag is raised only after the interface has switched.
        MultiSeqRunning.store(1);
        SetToolState("MultiSeqPlayer", "MSPlay", true);
        if (wasPlaying)
            CallSeam(WindowSeams().multiSeqPlay);
        return;
    }
    // Switching off: the tempo control and tempo button are hidden, and the multi-sequence player
    // is stopped if it was playing.
    DUpDownTempo->hide();
    DTempoButton->hide();
    if (wasPlaying)
        CallSeam(WindowSeams().multiSeqStop);
    // Cleared unconditionally, so RefreshClick and PlayClick below start from stopped.
    Playing.store(0);
    // The remembered sequence is restored only if it is still in range. Signals are blocked, so
    // the combo box change isn't handled as a user selection.
    if (multiSeqSavedSequence_ >= 0 && multiSeqSavedSequence_ < SequenceCount) {
        CurSequence = multiSeqSavedSequence_;
        const QSignalBlocker block(ui->Sequence);
        ui->Sequence->setCurrentIndex(CurSequence);
    }
    if (item)
        item->setChecked(false);
    if (WindowSeams().multiSeqDock)
        WindowSeams().multiSeqDock(false);
    // 74 pixels at 96 dpi, scaled by the screen's dpi; at 144 dpi that is 111.
    ui->TransportControl->setMinimumHeight(74 * logicalDpiY() / 96);
    SetSingleSequenceAreaShown(true);
    if (WindowSeams().audSynchFullControl)
        WindowSeams().audSynchFullControl(true);
    MultiSeqRunning.store(0);
    RefreshClick();
    CallSeam(WindowSeams().sequencesListRefresh);
    SetToolState("MultiSeqPlayer", "MSPlay", false);
    QAction *cues = MessagesAction("CueListM");
    // The cue list belongs to the multi-sequence player, so it is closed along with it.
    if (cues && cues->isChecked())
        ShowCueList(false);
    // Playback resumes in single-sequence mode if the multi-sequence player was playing.
    if (wasPlaying)
        PlayClick();
}

// ---- popups and hints -------------------------------------------------------------------

void TMainForm::FillPopupFrom(QMenu *popup, const QString &menuTitle)
{
    // The popup is emptied each time. If several main-menu entries share the title, the last one
    // wins, and with none the popup stays empty.
    popup->clear();
    QMenu *source = nullptr;
    for (QAction *a : ui->MainMenu->actions())
        if (a->menu() && a->text().remove(QLatin1Char('&')) == menuTitle)
            source = a->menu();
    if (!source)
        return;
    // Maps each action group in the source menu to its twin in the popup, so exclusive choices
    // stay exclusive among the copies.
    std::map<QActionGroup *, QActionGroup *> groups;
    for (QAction *from : source->actions()) {
        if (from->isSeparator()) {
            popup->addSeparator()->setVisible(from->isVisible());
            continue;
        }
        QAction *copy = popup->addAction(from->text());
        copy->setCheckable(from->isCheckable());
        copy->setChecked(from->isChecked());
        copy->setEnabled(from->isEnabled());
        copy->setVisible(from->isVisible());
        copy->setData(from->data());
        if (QActionGroup *g = from->actionGroup()) {
            QActionGroup *&mine = groups[g];
            if (!mine) {
                mine = new QActionGroup(popup);
                mine->setExclusionPolicy(g->exclusionPolicy());
            }
            mine->addAction(copy);
        }
        // Triggering a copy triggers the original, so the menu's own handlers do the work. The
        // original is the connection context, so the link ends if the original is destroyed.
        connect(copy, &QAction::triggered, from, [from] { from->trigger(); });
    }
}

void TMainForm::ShHint(const QString &hint)
{
    // The hint text becomes the BlackOut1 button's caption.
    ui->BlackOut1->SetCaption(platform::ToBytes(hint).c_str());
}
