/*
 * Window listing the users by name, first name and code, with commands to add or edit one through
 * TfrmUsers and to delete one through DeleteUserAsked. Both commands are refused without write
 * access to the users' menu item, which FormShow reads once. The grid's model reads its rows from
 * TAccountStore::ReadAll on every refresh and keys them on ID_USER, so after an edit the same user
 * can be found again. After each command the list is reread and the delete command's state is
 * recomputed from the rights and whether any row is left.
 */
#include "security/UListUsers.h"

#include "data/MenuItems.h"
#include "security/AccountStore.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "ui/ListRecordPattern.h"
#include "core/MessageBox.h"
#include "ui/QueryTableModel.h"
#include "security/Rights.h"
#include "security/UUsers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmListUsers::TfrmListUsers(QWidget* parent)
    : TListWindow(parent)
{
    setObjectName(QStringLiteral("frmListUsers"));
    setWindowTitle(QStringLiteral("Utilisateurs"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(560, 380);

    btnModif = MakeButton(this, "btnModif", QStringLiteral("Ajouter/Modifier"), QStringLiteral("Ajouter/Modifier"));
    btnDelete = MakeButton(this, "btnDelete", QStringLiteral("Supprimer"), QStringLiteral("Supprimer l'enregistrement courant"));
    btnMenu = MakeButton(this, "btnMenu", QStringLiteral("&Menu..."));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("Fermer"));

    auto* top = new QHBoxLayout;
    top->addWidget(btnModif);
    top->addWidget(btnDelete);
    top->addWidget(btnMenu);
    top->addStretch();
    top->addWidget(btnClose);

    grdUsers = new QTableView(this);
    grdUsers->setObjectName(QStringLiteral("grdUsers"));
    grdUsers->verticalHeader()->setVisible(false);
    grdUsers->verticalHeader()->setDefaultSectionSize(20);
    grdUsers->horizontalHeader()->setStretchLastSection(true);
    // The selected row: white on navy, whether the grid has the focus or not.
    SetSelectionColors(grdUsers, QColor(0, 0, 128), Qt::white);

    // Only three columns are shown, but the model keeps ID_USER as its key, and locate and
    // CurrentUserKey rely on it.
    m_model = new QueryTableModel(this);
    m_model->addColumn(QStringLiteral("NOM"), QStringLiteral("Nom"));
    m_model->addColumn(QStringLiteral("PRENOM"), QStringLiteral("Prénom"));
    m_model->addColumn(QStringLiteral("USER_ID"), QStringLiteral("Code Utilisateur"));
    m_model->setKeyFields({QStringLiteral("ID_USER")});
    // Rows with an even record number on $F5F5F5.
    m_model->setRowTint(EvenRowTint(QColor(0xF5, 0xF5, 0xF5)));
    m_model->attachView(grdUsers);
    // The last column, the code, takes the width that is left.
    grdUsers->setColumnWidth(0, 190);
    grdUsers->setColumnWidth(1, 190);

    // Two panels, 80 and 60 wide, for the session's user code and the fiscal year.
    stBar = new TStatusBar({80, 60}, this);

    // The same popup menu is shown as the grid's context menu and dropped under btnMenu.
    PopMenu = PopupMenu();
    mnModif = AddCommand("mnModif", QStringLiteral("Ajouter/Modifier"), [this] { btnModifClick(); }, QKeySequence(),
                         btnModif);
    mnDelete = AddCommand("mnDelete", QStringLiteral("Supprimer l'enregistrement"), [this] { btnDeleteClick(); },
                          QKeySequence(), btnDelete);
    PopMenu->addSeparator();
    mnClose = AddCommand("mnClose", QStringLiteral("Fermer"), [this] { close(); }, QKeySequence(), btnClose);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 0);
    main->addLayout(top);
    main->addWidget(grdUsers, 1);
    main->addWidget(stBar);

    connect(grdUsers, &QTableView::doubleClicked, this, Guarded([this] { btnModifClick(); }));
    connect(btnMenu, &QPushButton::clicked, this, Guarded([this] { btnMenuClick(); }));
    PopUpMenuOn(grdUsers);
    SetFirstFocus(grdUsers);
}

TfrmListUsers::~TfrmListUsers() = default;

void TfrmListUsers::Execute(QWidget* parent)
{
    TfrmListUsers dlg(parent);
    dlg.exec();
}

void TfrmListUsers::FormShow()
{
    // Read once per show: a change to the user's rights made while the window is open takes effect
    // only on the next show.
    m_canWrite = CanWrite(MenuItem::mnUsers, CurrentUserId);
    stBar->SetPanel(0, CurrentUserCode);
    stBar->SetPanel(1, FiscalYear);
    // The reader is set here, not in the constructor, so the database is first read when the
    // window is shown.
    m_model->setReader([this] { return m_users.ReadAll(); });
    m_model->refresh();
    UpdateDeleteButton();
}

void TfrmListUsers::UpdateDeleteButton()
{
    // Delete is offered only with write access and at least one row to delete.
    const bool enabled = m_canWrite && !m_model->isEmpty();
    mnDelete->setEnabled(enabled);
}

int TfrmListUsers::CurrentUserKey() const
{
    // An empty list gives -1, which btnModifClick passes on to the form as its IdUser.
    return m_model->isEmpty() ? -1 : TAccountStore::UserOf(m_model->current()).id;
}

void TfrmListUsers::btnModifClick()
{
    if (!m_canWrite)
        DenyWriteAccess();
    // The key is taken before the form opens, since the refresh afterwards moves the model's
    // current row.
    const int id = CurrentUserKey();
    {
        // The form lives in its own scope so that it is destroyed before the list is reread.
        TfrmUsers form(this);
        form.IdUser = id;
        form.exec();
    }
    m_model->refresh();
    // After an edit the same user is selected again; when the key is no longer found (-1 from an
    // empty list, or a user deleted meanwhile) the first row is selected, if any.
    if (!m_model->locate({db::Value(qint64(id))}) && !m_model->isEmpty())
        m_model->setCurrentRow(0);
    UpdateDeleteButton();
}

void TfrmListUsers::btnDeleteClick()
{
    if (!m_canWrite)
        DenyWriteAccess();
    if (m_model->isEmpty())
        return;
    // A deletion declined or refused leaves the list as it is, unread.
    if (!DeleteUserAsked(CurrentUserKey()))
        return;
    m_model->refresh();
    // After a deletion the first row becomes current, since the deleted one is gone.
    if (!m_model->isEmpty())
        m_model->setCurrentRow(0);
    UpdateDeleteButton();
}

void TfrmListUsers::btnMenuClick()
{
    DropMenuUnder(PopMenu, btnMenu);
}
