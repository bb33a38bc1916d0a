/*
 * Shows the fixture groups as a tree and lets the user add, remove and rename groups, remove
 * fixtures from groups, and pick a group for the main form. Each top-level item is the group at
 * the same index in Groups, named from its record, and its children are that group's members from
 * GroupMembers, shown by the fixture's user header. Rebuild recreates the whole tree from these
 * tables on show and after adding or renaming through the dialog; other changes delete single
 * items so the tree stays in step. building_ is set around every change made by code, so that
 * itemChanged is handled as a user rename only for real edits of a group name. Destroying the
 * window also clears the group table.
 */
#include "TMasterGroups.h"
#include "ui_MasterGroups.h"

#include "FixtureArea.h"
#include "FixtureGroups.h"
#include "MainForm.h"
#include "SequenceEditing.h"
#include "StartupState.h"
#include "WindowSeams.h"

#include "controls/CellEditors.h"
#include "controls/RegForm.h"
#include "controls/SpeedButton.h"
#include "platform/MsgBox.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QTreeWidget>

TMasterGroups *MasterGroups = nullptr;

namespace {

// Title of the delete confirmation box.
const char *const AppCaption = "Brantoval-1024";

bool GroupsLocked()
{
    // Access level 2 and above locks all group changes.
    return AccessLevel >= 2;
}

// The buttons' pictures: a plus and a minus.
QImage Sign(bool plus)
{
    // A 16x16 transparent picture with a 12x3 horizontal bar; the plus adds a 3x12 vertical bar
    // and is green, the minus is red.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(QRect(2, 7, 12, 3), plus ? QColor(0, 128, 0) : QColor(128, 0, 0));
    if (plus)
        p.fillRect(QRect(7, 2, 3, 12), QColor(0, 128, 0));
    return img;
}

int GroupIndexOf(const QTreeWidgetItem *node)
{
    if (!node)
        return -1;
    // A fixture item's group is its parent, a group item is its own top; its position among the
    // top-level items is the group index, or -1 for a null or detached item.
    const QTreeWidgetItem *top = node->parent() ? node->parent() : node;
    return top->treeWidget() ? top->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(top)) : -1;
}

} // namespace

TMasterGroups::TMasterGroups(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui(new Ui::TMasterGroups)
{
    ui->setupUi(this);
    ui->PlusGroup->SetGlyph(Sign(true));
    ui->PlusGroup->SetHintText(QByteArray("Add Group"));
    ui->MinusGroup->SetGlyph(Sign(false));
    ui->MinusGroup->SetHintText(QByteArray("Remove Group/Fixture"));
    // Only top-level items are ever made editable, through SetGroupsEditable.
    ui->TreeView1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    ui->TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    WatchCellEditors(ui->TreeView1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Add1 = PopupMenu1->addAction(QStringLiteral("Add"));
    Add1->setObjectName(QStringLiteral("Add1"));
    Delete1 = PopupMenu1->addAction(QStringLiteral("Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    Rename1 = PopupMenu1->addAction(QStringLiteral("Rename"));
    Rename1->setObjectName(QStringLiteral("Rename1"));
    connect(Add1, &QAction::triggered, this, [this] { PlusGroupClick(); });
    connect(Delete1, &QAction::triggered, this, [this] { MinusGroupClick(); });
    connect(Rename1, &QAction::triggered, this, [this] { Rename1Click(); });
    connect(ui->TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(ui->TreeView1->viewport()->mapToGlobal(at)); });

    connect(ui->PlusGroup, &TSpeedButton::OnClick, this, [this] { PlusGroupClick(); });
    connect(ui->MinusGroup, &TSpeedButton::OnClick, this, [this] { MinusGroupClick(); });
    connect(ui->TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { TreeView1Click(item); });
    connect(ui->TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // Changes made by code, and any change to a fixture item, are ignored; only a user edit of
        // a group name is passed on as a rename.
        if (!building_ && item && !item->parent())
            TreeView1Edited(item);
    });

    RegForm1 = new TRegForm(this);
    RegForm1->Loaded();
}

TMasterGroups::~TMasterGroups()
{
    // Closing the tool for good empties the shared group table as well.
    Groups.clear();
    GroupCount = 0;
    if (MasterGroups == this)
        MasterGroups = nullptr;
    delete ui;
}

void TMasterGroups::Rebuild()
{
    building_ = true;
    QTreeWidget *tree = ui->TreeView1;
    tree->clear();
    // Bounded by both GroupCount and the vector's size, so a count larger than the vector cannot
    // index past its end.
    for (int g = 0; g < GroupCount && g < static_cast<int>(Groups.size()); ++g) {
        auto *node = new QTreeWidgetItem(tree, QStringList(platform::FromBytes(Groups[static_cast<std::size_t>(g)].name)));
        for (int f : GroupMembers(g))
            new QTreeWidgetItem(node, QStringList(platform::FromBytes(Fixtures[static_cast<std::size_t>(f)].userHeader)));
        node->setExpanded(true);
    }
    building_ = false;
}

void TMasterGroups::SetGroupsEditable(bool editable)
{
    // setFlags emits itemChanged, which must not be taken as a rename.
    building_ = true;
    for (int g = 0; g < ui->TreeView1->topLevelItemCount(); ++g) {
        QTreeWidgetItem *node = ui->TreeView1->topLevelItem(g);
        node->setFlags(editable ? node->flags() | Qt::ItemIsEditable : node->flags() & ~Qt::ItemIsEditable);
    }
    building_ = false;
}

int TMasterGroups::FindSelected() const
{
    const QTreeWidgetItem *node = ui->TreeView1->currentItem();
    if (!node || !node->parent())
        return -1;
    // Maps the current fixture item, by its group index and its position in the group, to a
    // fixture index; a group item or no current item gives -1.
    return FindGroupMember(GroupIndexOf(node), node->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(node)));
}

void TMasterGroups::PlusGroupClick()
{
    // Nothing changes when groups are locked or AddGroupFromLinks reports no group was added;
    // otherwise the new group is the last top-level item.
    if (GroupsLocked() || !AddGroupFromLinks())
        return;
    Rebuild();
    const QSignalBlocker block(ui->TreeView1);
    ui->TreeView1->setCurrentItem(ui->TreeView1->topLevelItem(GroupCount - 1));
}

void TMasterGroups::MinusGroupClick()
{
    QTreeWidgetItem *node = ui->TreeView1->currentItem();
    if (GroupsLocked() || !node)
        return;
    // A group item removes the whole group, after confirmation.
    if (!node->parent()) {
        RemoveGroupNode(node, true);
        return;
    }
    const int g = GroupIndexOf(node);
    const int f = FindSelected();
    if (f < 0)
        return;
    // RemoveFixtureFromGroup reports whether this was the group's last member; the emptied group
    // is then removed too, without asking.
    const bool last = RemoveFixtureFromGroup(g, f);
    if (MainForm) {
        MainForm->PaintDev(f);
        MainForm->DrawDev();
        MainForm->Select(f);
        MainForm->UpdateFixtureMenus();
    }
    // The parent is taken before the child item is deleted.
    QTreeWidgetItem *group = node->parent();
    delete node;
    if (!last)
        return;
    ui->TreeView1->setCurrentItem(group);
    RemoveGroupNode(group, false);
}

void TMasterGroups::RemoveGroupNode(QTreeWidgetItem *node, bool ask)
{
    if (ask && (ConfirmOptions & ConfirmGroupDelete) &&
        platform::MessageBox(AppCaption, "Delete GROUP, are you sure?", platform::Buttons::YesNo) !=
            platform::Answer::Yes)
        return;
    // The tree item is deleted only when RemoveGroup succeeds, so tree positions keep matching
    // group indices.
    if (!RemoveGroup(GroupIndexOf(node)))
        return;
    delete node;
    if (MainForm)
        MainForm->MasterOffClick();
}

void TMasterGroups::TreeView1Click(QTreeWidgetItem *item)
{
    if (!item)
        return;
    ui->TreeView1->setCurrentItem(item);
    int g = GroupIndexOf(item);
    int f = -1;
    if (item->parent()) {
        // Clicking a fixture locks group-name editing; clicking a group allows it unless groups
        // are locked.
        SetGroupsEditable(false);
        f = FindSelected();
    } else {
        SetGroupsEditable(!GroupsLocked());
        const std::vector<int> members = GroupMembers(g);
        // For a group click the fixture to select is its first member, or fixture 0 for an empty
        // group.
        f = members.empty() ? 0 : members.front();
    }
    // The group is selected and all fixtures repainted only for an existing group with a fixture
    // index and a main form.
    if (f >= 0 && GroupAt(g) && MainForm) {
        SelectGroup(g);
        MainForm->UpdateFixtureMenus();
        for (int i = 0; i < FixtureCount; ++i)
            MainForm->PaintDev(i);
        MainForm->Select(f);
        MainForm->DrawDev();
        MainForm->PaintPanelLeft->update();
        CallSeam(WindowSeams().graphEditRefresh);
    }
    // The seam is called on every click on an item, whether or not a group was selected.
    CallSeam(WindowSeams().phisMastActivate);
}

void TMasterGroups::TreeView1Edited(QTreeWidgetItem *item)
{
    const int g = GroupIndexOf(item);
    GroupRecord *group = GroupAt(g);
    if (!group)
        return;
    // When locked, the edit is undone by writing the stored name back.
    if (GroupsLocked()) {
        building_ = true;
        item->setText(0, platform::FromBytes(group->name));
        building_ = false;
        return;
    }
    RenameGroup(g, platform::ToBytes(item->text(0)));
    building_ = true;
    // The item then shows the name as stored in the group record after RenameGroup, not the raw
    // typed text.
    item->setText(0, platform::FromBytes(group->name));
    building_ = false;
}

void TMasterGroups::Rename1Click()
{
    QTreeWidgetItem *node = ui->TreeView1->currentItem();
    const int g = GroupIndexOf(node);
    const GroupRecord *group = GroupAt(g);
    const auto &dialog = WindowSeams().seqNameDialog;
    if (GroupsLocked() || !group || !dialog)
        return;
    std::string name = group->name;
    int choice = 1;
    if (!dialog("Group Name", name, false, choice))
        return;
    RenameGroup(g, name);
    Rebuild();
}

void TMasterGroups::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Rebuild();
}

void TMasterGroups::closeEvent(QCloseEvent *e)
{
    bool canClose = true;
    RegForm1->CloseQuery(this, canClose);
    // The tree is emptied on close and rebuilt by showEvent.
    ui->TreeView1->clear();
    if (MainForm)
        MainForm->SetToolState("Groups", "GroupsButton", false);
    e->accept();
}

void TMasterGroups::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Keeps the tree at its own top edge and stretches it over the full width and the remaining
    // height.
    ui->TreeView1->setGeometry(0, ui->TreeView1->y(), width(), height() - ui->TreeView1->y());
}
