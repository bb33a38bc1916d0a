// What the tool windows ask of the main window: each operation names what it does, so
// that the tool windows never reach into this window's form.
#include "MainForm.h"
#include "ui_MainForm.h"

#include "controls/Buttons.h"
#include "controls/SpeedButton.h"
#include "controls/SpinEdits.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// A cross-fade as the main window shows it: disabled for 0, else its time.
void SetCrossFade(TSpeedButton *disable, TTimeEdit *time, std::int32_t fade)
{
    // A fade of 0 shows only as the pressed disable button. The time edit is then greyed but keeps
    // whatever value it last had, because SetValue runs only for a nonzero fade. For example, fade
    // 0 leaves the old time shown; fade 500 releases the button, enables the edit and sets it to
    // 500.
    disable->SetDown(fade == 0);
    time->setEnabled(fade != 0);
    if (fade != 0)
        time->SetValue(fade);
}
} // namespace

QList<QAction *> TMainForm::PlayAndGoActions() const
{
    return {ui->Play1, ui->GO};
}

QAction *TMainForm::ShowMenuAction() const
{
    // Matches the top-level menu by its visible text with every '&' removed, so "&Show" and
    // "Sh&ow" both match. Actions without a submenu are skipped, and nullptr comes back when
    // nothing matches.
    for (QAction *a : ui->MainMenu->actions())
        if (a->menu() && a->text().remove(QLatin1Char('&')) == QLatin1String("Show"))
            return a;
    return nullptr;
}

QWidget *TMainForm::TransportArea() const
{
    return ui->TransportControl;
}

void TMainForm::DockInWorkArea(QWidget *panel)
{
    QVBoxLayout *central = ui->CentralLayout;
    // indexOf gives -1 when WorkArea is not in the central layout, and the panel is then appended
    // at the end. Stretch 1 lets the panel take the room that the hidden WorkArea leaves.
    const int at = central->indexOf(ui->WorkArea);
    ui->WorkArea->hide();
    central->insertWidget(at < 0 ? central->count() : at, panel, 1);
}

void TMainForm::UndockFromWorkArea(QWidget *panel)
{
    // removeWidget only takes the panel out of the layout. Its parent and visibility stay as they
    // were, and WorkArea is shown again in its old slot.
    ui->CentralLayout->removeWidget(panel);
    ui->WorkArea->show();
}

void TMainForm::EnableTransport(bool enabled)
{
    ui->Play->setEnabled(enabled);
    ui->Stop->setEnabled(enabled);
}

void TMainForm::ShowPlayTimes(const QString &time, const QString &tick)
{
    ui->Label1->setText(tick);
    ui->Time->setText(time);
}

void TMainForm::ClearPlayTimes()
{
    ui->Time->clear();
    ui->Label1->clear();
}

void TMainForm::PressBlackOut(bool down)
{
    // The button is put in the requested state before the click handler runs, so the handler
    // always runs with the new state already set.
    ui->BlackOut1->SetDown(down);
    BlackOut1Click();
}

void TMainForm::SetFavouriteDown(bool down)
{
    ui->Favourite->SetDown(down);
}

void TMainForm::SetFavouriteCrossFade(std::int32_t fade)
{
    // TransportCreate is called before every use of the cross-fade controls, here and in
    // SetSequenceCrossFade.
    TransportCreate();
    SetCrossFade(ui->DisaFavorite, ui->CrossFadeFavorite, fade);
}

void TMainForm::SetSequenceCrossFade(std::int32_t fade)
{
    TransportCreate();
    SetCrossFade(ui->DisaSequence, ui->CrossFadeSeq, fade);
}

bool TMainForm::SequenceCrossFadeDisabled() const
{
    return ui->DisaSequence->Down();
}

long TMainForm::SequenceCrossFadeTime() const
{
    return ui->CrossFadeSeq->GetValue();
}

int TMainForm::SequenceBoxCount() const
{
    return ui->Sequence->count();
}

QString TMainForm::SequenceBoxName(int index) const
{
    return ui->Sequence->itemText(index);
}

void TMainForm::SetSequenceBoxName(int index, const QString &name, bool quietly)
{
    // A QSignalBlocker on nullptr blocks nothing, so with quietly false the combo box still emits
    // its change signals. The blocker lifts itself when the scope ends.
    const QSignalBlocker block(quietly ? ui->Sequence : nullptr);
    ui->Sequence->setItemText(index, name);
}

void TMainForm::SetSceneSlider(int scene, bool quietly)
{
    const QSignalBlocker block(quietly ? ui->SliderScene : nullptr);
    ui->SliderScene->setValue(scene);
}

void TMainForm::SetSceneTimeQuietly(long value)
{
    // Blocks unconditionally, so listeners on the edit never react to this programmatic set.
    // SetFadeTimeQuietly does the same.
    const QSignalBlocker block(ui->TimeEditSc);
    ui->TimeEditSc->SetValue(value);
}

void TMainForm::SetFadeTimeQuietly(long value)
{
    const QSignalBlocker block(ui->FadeTime);
    ui->FadeTime->SetValue(value);
}

bool TMainForm::FadeButtonDown() const
{
    return ui->FadeButton->Down();
}

void TMainForm::CheckSequenceListItems(bool on)
{
    // The two sequence-list toggles are always set together so they never disagree.
    ui->SeqList1->setChecked(on);
    ui->SeqL->setChecked(on);
}

void TMainForm::UncheckEmulator()
{
    // Returns when ui is null, so this can be called when the form has no ui.
    if (!ui)
        return;
    ui->Emulator->setChecked(false);
    ui->EmulatorButton->setChecked(false);
}
