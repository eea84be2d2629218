/*
 * Edits each user's access rights to the menu modules. A combo lists the users, and the grid shows
 * one row per menu item for the chosen user, as given by SyncUserRights: Module, Lecture and
 * Ecriture are visible, and hidden columns hold the stored right id, level, rights key, read and
 * write flags, a changed marker and the child count. Double-clicks change the flags of every row
 * sharing a key and mark those rows changed. Enregistrer writes each changed key once through
 * TAccountStore and rereads what was stored, while Annuler reloads. The chosen user is kept in the
 * ini file from one opening to the next.
 */
#include "security/USecure.h"

#include "security/AccountStore.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/IniFile.h"
#include "ui/FormKit.h"
#include "ui/ListRecordPattern.h"
#include "core/MessageBox.h"
#include "data/WriteGuard.h"
#include "security/UUsers.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Item-data roles of the user combo: the user's id and type, set by FillUsers and read back by
// ChosenUser and ChosenUserType.
constexpr int kUserIdRole = Qt::UserRole;
constexpr int kUserTypeRole = Qt::UserRole + 1;

// Returns the text of a grid cell, or an empty string where the cell has no item, so a lookup on a
// missing item compares as empty instead of dereferencing null.
QString Cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Draws the rights grid: level-1 modules red on yellow, modules with sub-items
// navy on grey, the read and write answers bold in green (OUI) or red, centred.
class SecureGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The constructor creates the delegate with the grid as its parent, so this cast reaches
        // the grid whose hidden level and child-count cells are read below.
        const auto* grid = static_cast<const QTableWidget*>(parent());
        const int row = index.row();
        const int column = index.column();
        QString text = index.data().toString();
        QFont font = option.font;
        QColor fg = option.palette.color(QPalette::Text);
        QColor bg = option.palette.color(QPalette::Base);
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;

        if (column == TfrmSecure::colModule) {
            const int level = Cell(grid, row, TfrmSecure::colLevel).toInt();
            const QString children = Cell(grid, row, TfrmSecure::colNbChild);
            // A level-1 row gets the red-on-yellow style whatever its child count. Otherwise the
            // child count is compared as text: "1" or "12" sort after "0" and get the navy-on-grey
            // style, while "0" and an empty cell do not.
            if (level == 1) {
                font = QFont(QStringLiteral("Arial"), 12);
                font.setBold(true);
                font.setUnderline(true);
                fg = QColor(255, 0, 0);
                bg = QColor(253, 241, 159);
            } else if (children > QLatin1String("0")) {
                font = QFont(QStringLiteral("Arial"), 10);
                font.setBold(true);
                fg = QColor(0, 0, 128);
                bg = QColor(207, 207, 207);
            }
        } else if (column == TfrmSecure::colRead || column == TfrmSecure::colWrite) {
            font.setBold(true);
            text = text.trimmed();
            // Any text other than OUI after trimming, NON included, is drawn in red.
            fg = text == QLatin1String("OUI") ? QColor(0, 128, 0) : QColor(255, 0, 0);
            align = Qt::AlignCenter;
        }
        // Selection colours are applied last, so a selected OUI cell shows the palette's highlight
        // colours instead of green.
        if (option.state & QStyle::State_Selected) {
            bg = option.palette.color(QPalette::Highlight);
            fg = option.palette.color(QPalette::HighlightedText);
        }
        painter->save();
        painter->fillRect(option.rect, bg);
        painter->setFont(font);
        painter->setPen(fg);
        // Left-aligned text is inset 3 pixels from the cell edge, while the centred read and write
        // answers use the whole cell.
        const QRect r = align & Qt::AlignLeft ? option.rect.adjusted(3, 0, 0, 0) : option.rect;
        painter->drawText(r, int(align), text);
        painter->restore();
    }
};

} // namespace

TfrmSecure::TfrmSecure(QMenuBar* mainMenu, QWidget* parent)
    : QDialog(parent), m_menu(mainMenu)
{
    setObjectName(QStringLiteral("frmSecure"));
    setWindowTitle(QStringLiteral("Gestion de la sécurité"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lUser = new QLabel(QStringLiteral("Utilisateur : "), this);
    cmbUser = new QComboBox(this);
    cmbUser->setObjectName(QStringLiteral("cmbUser"));
    cmbUser->setMinimumWidth(240);
    lUser->setBuddy(cmbUser);

    btnUsers = MakeButton(this, "btnUsers", QStringLiteral("Utilisateurs"), QStringLiteral("Mise à jour des  utilisateurs"));
    btnPost = MakeButton(this, "btnPost", QStringLiteral("Enregistrer"), QStringLiteral("Enregistrer les modifications"));
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("Annuler"), QStringLiteral("Annuler les modifications"));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("Fermer"), QStringLiteral("Quitter cet écran"));

    auto* top = new QHBoxLayout;
    top->addWidget(lUser);
    top->addWidget(cmbUser, 1);
    top->addSpacing(10);
    top->addWidget(btnUsers);
    top->addWidget(btnPost);
    top->addWidget(btnCancel);
    top->addWidget(btnClose);

    grdSecure = new QTableWidget(0, colCount, this);
    grdSecure->setObjectName(QStringLiteral("grdSecure"));
    grdSecure->setItemDelegate(new SecureGridDelegate(grdSecure));
    grdSecure->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdSecure->setSelectionMode(QAbstractItemView::SingleSelection);
    // Users cannot edit cells in place; the flags change only through grdSecureDblClick.
    grdSecure->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSecure->verticalHeader()->setVisible(false);
    grdSecure->verticalHeader()->setDefaultSectionSize(22);
    grdSecure->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdSecure->setContextMenuPolicy(Qt::CustomContextMenu);
    grdSecure->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport filter lets LayoutColumns follow viewport resizes that the dialog's own
    // resizeEvent does not see, such as the vertical scroll bar appearing or going.
    grdSecure->viewport()->installEventFilter(this);
    // One title per column, in column order; the hidden columns keep their field names as titles.
    const char* titles[colCount] = {"N°", "ID_SECUR", "TV_LEVEL", "OBJECT_NAME", "Module", "Lecture", "Ecriture",
                                    "R", "W", "M", "NB_CHILD"};
    for (int c = 0; c < colCount; ++c) {
        auto* h = new QTableWidgetItem(QString::fromUtf8(titles[c]));
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        if (c == colNo)
            align = Qt::AlignRight | Qt::AlignVCenter;
        else if (c == colRead || c == colWrite)
            align = Qt::AlignCenter;
        h->setTextAlignment(align);
        grdSecure->setHorizontalHeaderItem(c, h);
    }
    // The hidden columns carry what the delegate, the toggle and the save read: right id, level,
    // key, the two flags, the changed marker and the child count.
    for (int c : {colIdSecur, colLevel, colName, colReadFlag, colWriteFlag, colChanged, colNbChild})
        grdSecure->setColumnHidden(c, true);

    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    // The actions are shared: BindButton ties the top buttons to them, and the same actions fill
    // the grid's context menu.
    mnUsers = MakeCommand(this, "mnUsers", QStringLiteral("Mise à jour des  utilisateurs"), [this] { btnUsersClick(); });
    mnPost = MakeCommand(this, "mnPost", QStringLiteral("Enregistrer"), [this] { btnPostClick(); });
    mnCancel = MakeCommand(this, "mnCancel", QStringLiteral("Annuler"), [this] { btnCancelClick(); });
    PopMenu->addAction(mnUsers);
    PopMenu->addSeparator();
    PopMenu->addActions({mnPost, mnCancel});
    BindButton(btnUsers, mnUsers);
    BindButton(btnPost, mnPost);
    BindButton(btnCancel, mnCancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(grdSecure, 1);
    resize(600, 640);

    // The combo change and the double-click handler both run through the Guarded and RunGuarded
    // wrappers.
    connect(cmbUser, &QComboBox::activated, this, Guarded([this] { cmbUserChange(); }));
    connect(grdSecure, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { RunGuarded([=, this] { grdSecureDblClick(row, column); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(grdSecure, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopMenu->popup(grdSecure->viewport()->mapToGlobal(pos)); });
}

TfrmSecure::~TfrmSecure()
{
    // Detaches the filter when destruction begins, so the viewport stops sending its events to
    // this dialog.
    grdSecure->viewport()->removeEventFilter(this);
}

void TfrmSecure::Execute(QMenuBar* mainMenu, QWidget* parent)
{
    // The dialog lives on the stack; exec blocks until it closes, and the dialog is destroyed on
    // return.
    TfrmSecure dlg(mainMenu, parent);
    dlg.exec();
}

void TfrmSecure::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Columns are laid out on every showing, but FormShow, which reads the rights and fills the
    // combo, runs only on the first.
    LayoutColumns();
    if (!m_shown) {
        m_shown = true;
        RunGuarded([this] { FormShow(); });
    }
}

void TfrmSecure::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutColumns();
}

bool TfrmSecure::eventFilter(QObject* watched, QEvent* event)
{
    // The visible width changes with the window and with the vertical scroll bar.
    if (watched == grdSecure->viewport() && event->type() == QEvent::Resize)
        LayoutColumns();
    return QDialog::eventFilter(watched, event);
}

void TfrmSecure::LayoutColumns()
{
    // "Module" takes what the other columns leave of the visible width, so the
    // grid never scrolls sideways.
    grdSecure->setColumnWidth(colNo, 40);
    grdSecure->setColumnWidth(colRead, 60);
    grdSecure->setColumnWidth(colWrite, 60);
    // For example, a viewport 580 pixels wide gives Module 580 − 40 − 120 = 420, while one 200
    // wide would give 40, which is raised to the 100 minimum.
    grdSecure->setColumnWidth(colModule, qMax(100, grdSecure->viewport()->width() - 40 - 2 * 60));
}

void TfrmSecure::FillUsers(int selectId)
{
    // Rebuilds the combo from the store's users, each item carrying the user's id and type; the
    // signal blocker keeps the rebuild from emitting the combo's signals.
    const QList<TRightsUser> users = m_users.UsersForRights();
    const QSignalBlocker block(cmbUser);
    cmbUser->clear();
    for (const TRightsUser& user : users) {
        cmbUser->addItem(user.nomPrenom);
        const int i = cmbUser->count() - 1;
        cmbUser->setItemData(i, user.id, kUserIdRole);
        cmbUser->setItemData(i, user.type, kUserTypeRole);
    }
    // findData returns -1 when selectId is not a listed user (or is -1 itself), which leaves no
    // current item; ChosenUser then reports -1.
    cmbUser->setCurrentIndex(cmbUser->findData(selectId, kUserIdRole));
}

int TfrmSecure::ChosenUser() const
{
    return cmbUser->currentIndex() < 0 ? -1 : cmbUser->currentData(kUserIdRole).toInt();
}

int TfrmSecure::ChosenUserType() const
{
    // With no current item the type is 0, the same value as a user of type 0, which is the first
    // entry (MANAGER) of the user form's type list.
    return cmbUser->currentIndex() < 0 ? 0 : cmbUser->currentData(kUserTypeRole).toInt();
}

void TfrmSecure::SetSaveEnabled(bool enabled)
{
    // Without the write right, save and cancel stay disabled whatever the caller asks for.
    mnPost->setEnabled(enabled && m_canWrite);
    mnCancel->setEnabled(enabled && m_canWrite);
}

void TfrmSecure::FormShow()
{
    // m_canWrite is fixed at the first showing from the session user's right on the security item;
    // the users command and the save commands follow it.
    m_canWrite = CanWrite(MenuItem::mnSecurite, CurrentUserId);
    mnUsers->setEnabled(m_canWrite);
    SetSaveEnabled(m_canWrite);
    // The last chosen user id comes from section SEC, key ID_USER, which done writes back; it is
    // -1 when absent.
    FillUsers(IniReadInteger(IniPath, QStringLiteral("SEC"), QStringLiteral("ID_USER"), -1));
    // A remembered user who no longer exists leaves the editor empty: no rows
    // are ever made for a user who is not in T_USERS.
    if (ChosenUser() != -1)
        LoadUserRights(ChosenUser());
}

void TfrmSecure::cmbUserChange()
{
    const int id = ChosenUser();
    if (id != -1)
        LoadUserRights(id);
}

// Sets the visible OUI/NON answers for the delegate and the hidden 1/0 flags read by the toggle
// and the save, keeping the two in step; a cell without an item is skipped.
void TfrmSecure::SetRowAccess(int row, bool read, bool write)
{
    auto set = [this, row](int column, const QString& text) {
        QTableWidgetItem* item = grdSecure->item(row, column);
        if (item)
            item->setText(text);
    };
    set(colRead, read ? QStringLiteral("OUI") : QStringLiteral("NON"));
    set(colWrite, write ? QStringLiteral("OUI") : QStringLiteral("NON"));
    set(colReadFlag, read ? QStringLiteral("1") : QStringLiteral("0"));
    set(colWriteFlag, write ? QStringLiteral("1") : QStringLiteral("0"));
}

void TfrmSecure::LoadUserRights(int userId)
{
    // SyncUserRights gives one entry per menu item for this user, in grid order. m_loadedUser then
    // records whose rights the grid holds, and btnPostClick writes to that user.
    const QList<UserRight> rights = SyncUserRights(m_menu, userId);
    m_loadedUser = userId;
    // The old items are dropped before the row count is set, so every cell below receives a fresh
    // item.
    grdSecure->clearContents();
    grdSecure->setRowCount(int(rights.size()));
    for (int row = 0; row < rights.size(); ++row) {
        const UserRight& r = rights[row];
        // Level 2 descriptions are indented by four spaces and level 3 by ten; other levels get no
        // indent.
        const QString indent = r.item.level == 2 ? QString(4, QLatin1Char(' '))
                             : r.item.level == 3 ? QString(10, QLatin1Char(' ')) : QString();
        // A negative idSecur leaves the id cell empty, and btnPostClick skips rows whose id cell
        // is not numeric, so such rows are never written.
        const QString texts[colCount] = {
            QString::number(row + 1),
            r.idSecur >= 0 ? QString::number(r.idSecur) : QString(),
            QString::number(r.item.level),
            r.item.key,
            indent + r.item.description,
            QString(), QString(), QString(), QString(),
            QStringLiteral("0"),
            QString::number(r.item.childCount)};
        for (int c = 0; c < colCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Only the three visible columns can be selected; the hidden cells are merely enabled.
            const bool selectable = c == colModule || c == colRead || c == colWrite;
            item->setFlags(selectable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
            grdSecure->setItem(row, c, item);
        }
        // typeAcces 0 gives NON/NON, 1 gives OUI/NON, and 2 or more gives OUI/OUI.
        SetRowAccess(row, r.typeAcces >= 1, r.typeAcces >= 2);
    }
    // A fresh load holds no changes, so save and cancel start disabled.
    SetSaveEnabled(false);
}

void TfrmSecure::grdSecureDblClick(int row, int column)
{
    // Only the read and write columns toggle; double-clicks elsewhere do nothing.
    if (column != colRead && column != colWrite)
        return;
    if (!m_canWrite)
        DenyWriteAccess();
    if (row < 0 || row >= grdSecure->rowCount())
        return;
    const QString key = Cell(grdSecure, row, colName);
    // For a user of type 0, any change to the security item's right, whether granting or removing,
    // needs two Yes answers. No to either leaves the flags as they were.
    if (key == RightsKey(MenuItem::mnSecurite) && ChosenUserType() == 0) {
        const QString warning =
            QStringLiteral("Vous êtes en train de retirer les droits de sécurité pour un utilisateur de type "
                           "\"MANAGER\" !\r\rSi vous continuer, cet utilisateur n'aura plus la possibilité de "
                           "contrôler les accés aux différents modules de Vorel !\r\rEtes-vous sûr de vouloir "
                           "continuer ?");
        if (ShowMessageBox(warning, mtWarning, MsgButton::Yes | MsgButton::No) != mrYes)
            return;
        if (ShowMessageBox(QStringLiteral("Confirmer la modification de l'accés au module de sécurité.\r\rConfirmer ?"),
                           mtConfirmation, MsgButton::Yes | MsgButton::No) != mrYes)
            return;
    }
    bool read = Cell(grdSecure, row, colReadFlag) == QLatin1String("1");
    bool write = Cell(grdSecure, row, colWriteFlag) == QLatin1String("1");
    // Clicking Lecture turns NON into OUI and leaves write unchanged, while OUI clears both flags.
    // Clicking Ecriture flips write alone, even with read off. For example, from NON/NON a click
    // on Ecriture shows NON/OUI, which the save stores as no access.
    if (column == colRead) {
        if (!read)
            read = true;
        else
            read = write = false;
    } else {
        write = !write;
    }
    // Items sharing a key share its right: every row of the key shows the change.
    for (int r = 0; r < grdSecure->rowCount(); ++r) {
        if (Cell(grdSecure, r, colName) != key)
            continue;
        SetRowAccess(r, read, write);
        // Every row of the key is marked changed, but the save writes each key only once.
        grdSecure->item(r, colChanged)->setText(QStringLiteral("1"));
    }
    grdSecure->viewport()->update();
    SetSaveEnabled(true);
}

void TfrmSecure::btnPostClick()
{
    if (!m_canWrite)
        DenyWriteAccess();
    // Nothing is written while no user's rights are loaded.
    if (m_loadedUser == -1)
        return;
    TAccountStore users;
    {
        // All changed keys are written under one write guard and committed together after the
        // loop.
        TWriteGuard write;
        QSet<QString> done;
        for (int row = 0; row < grdSecure->rowCount(); ++row) {
            if (Cell(grdSecure, row, colChanged) != QLatin1String("1"))
                continue;
            bool numeric = false;
            // The id cell is only tested for being numeric; its value is not used, because the
            // store is addressed by user and key.
            Cell(grdSecure, row, colIdSecur).toLongLong(&numeric);
            const QString key = Cell(grdSecure, row, colName);
            // Later rows of a key already written are skipped. The toggle set every row of a key
            // alike, so the first changed row speaks for all of them.
            if (!numeric || done.contains(key))
                continue;
            done.insert(key);
            const bool read = Cell(grdSecure, row, colReadFlag) == QLatin1String("1");
            const bool write = Cell(grdSecure, row, colWriteFlag) == QLatin1String("1");
            // Write without read is no access.
            const int access = !read ? 0 : (write ? 2 : 1);
            // For example, flags 1/1 store access 2, 1/0 store 1, and 0/1 and 0/0 store 0.
            users.SetAccess(m_loadedUser, key, access);
        }
        write.Commit();
    }
    // The grid shows what is stored now (a write without read was stored as no access).
    QHash<QString, int> stored;
    // Rights are read back after the commit. Rows whose key is not stored keep the values shown,
    // and every row's changed marker is cleared.
    for (const TRightsRow& r : users.RightsRows(m_loadedUser))
        stored.insert(r.key, r.access);
    for (int row = 0; row < grdSecure->rowCount(); ++row) {
        const auto it = stored.constFind(Cell(grdSecure, row, colName));
        if (it != stored.constEnd())
            SetRowAccess(row, *it >= 1, *it >= 2);
        grdSecure->item(row, colChanged)->setText(QStringLiteral("0"));
    }
    grdSecure->viewport()->update();
    SetSaveEnabled(false);
}

void TfrmSecure::btnCancelClick()
{
    // Rereads the chosen user's rights, discarding unsaved toggles; does nothing while no user is
    // chosen.
    const int id = ChosenUser();
    if (id != -1)
        LoadUserRights(id);
}

void TfrmSecure::btnUsersClick()
{
    {
        // The user form is scoped so it is destroyed before the combo is rebuilt; IdUser -1
        // matches no user, so the form opens on its first row.
        TfrmUsers form(this);
        form.IdUser = -1;
        form.exec();
    }
    // The same user stays selected while he still exists, and his grid, unsaved toggles included,
    // is left as it was.
    FillUsers(ChosenUser());
    if (ChosenUser() == -1) {
        // The user shown was deleted in the user form.
        m_loadedUser = -1;
        grdSecure->setRowCount(0);
        SetSaveEnabled(false);
    }
}

void TfrmSecure::done(int result)
{
    const int chosen = ChosenUser();
    // The id is stored even when it is -1, so the next opening starts with no user chosen.
    RunGuarded([chosen] { IniWriteInteger(IniPath, QStringLiteral("SEC"), QStringLiteral("ID_USER"), chosen); });
    QDialog::done(result);
}
