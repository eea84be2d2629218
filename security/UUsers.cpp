/*
 * Maintains the users table in a form with browse, insert and edit modes built on TEditorWindow. A
 * QueryTableModel keyed on ID_USER reads all users through TAccountStore, the record navigator
 * moves its current row, and ShowCurrent copies that row into the fields and returns to browse
 * mode. Saving checks and normalises the fields, writes through the store under a write guard,
 * reloads the model and finds the saved user again. Deleting goes through DeleteUserAsked. A
 * password counts as changed only on insert or when it was typed during the current edit.
 */
#include "security/UUsers.h"

#include "data/MenuItems.h"
#include "security/AccountStore.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "ui/ListRecordPattern.h"
#include "core/MessageBox.h"
#include "security/Rights.h"
#include "core/Routines.h"
#include "data/WriteGuard.h"
#include "ui/QueryTableModel.h"
#include "ui/RecordNavigator.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Hands the store's refusal for this user, the confirmation text and a deleting callback to
// ConfirmAndDeleteUnless; its result tells btnDeleteClick whether to refresh.
bool DeleteUserAsked(int idUser)
{
    TAccountStore users;
    return ConfirmAndDeleteUnless(users.DeleteRefusal(idUser),
                                  QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"),
                                  [&] { users.Delete(idUser); });
}

// The options tie the write commands to the right on the users menu item, set four status panels,
// and on closing with unsaved changes ask the question and save before closing.
TfrmUsers::TfrmUsers(QWidget* parent)
    : TEditorWindow(Options{.writeRightItem = MenuItem::mnUsers,
                            .statusWidths = {80, 60, 120, 80},
                            .modePanel = 3,
                            .closeRule = CloseRule::SaveThenClose,
                            .closeQuestion =
                                QStringLiteral("Voulez-vous enregistrer les modifications apportées à l'utilisateur ?")},
                    parent)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral("Fiche Utilisateur"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Each When condition governs a command: add needs browse mode and the write right, edit and
    // delete also need a current row, and save and cancel are available only while editing.
    mnAdd = AddCommand("mnAdd", QStringLiteral("&Nouveau"), When::BrowseWithRight, [this] { btnAddClick(); },
                       QKeySequence(Qt::Key_Insert));
    mnEdit = AddCommand("mnEdit", QStringLiteral("Modifier"), When::BrowseOnRowWithRight, [this] { btnEditClick(); },
                        QKeySequence(Qt::Key_F2));
    mnDelete = AddCommand("mnDelete", QStringLiteral("&Supprimer"), When::BrowseOnRowWithRight,
                          [this] { btnDeleteClick(); }, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    mnPost = AddCommand("mnPost", QStringLiteral("&Enregistrer"), When::Editing, [this] { btnPostClick(); },
                        QKeySequence(Qt::CTRL | Qt::Key_S));
    mnCancel = AddCommand("mnCancel", QStringLiteral("&Annuler"), When::Editing, [this] { CancelEntry(); },
                          QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnClose = AddCommand("mnClose", QStringLiteral("&Fermer"), When::Always, [this] { close(); });

    pnlBtns = new QFrame(this);
    pnlBtns->setObjectName(QStringLiteral("pnlBtns"));
    pnlBtns->setFrameShape(QFrame::StyledPanel);
    auto button = [this](const char* name, const QString& caption, const QString& hint, QAction* command) {
        QPushButton* b = MakeButton(pnlBtns, name, caption, hint);
        // The buttons take no keyboard focus, so clicking one leaves the focus in the field being
        // edited.
        b->setFocusPolicy(Qt::NoFocus);
        if (command)
            BindButton(b, command);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("Nouveau"), QStringLiteral("Nouvel utilisateur"), mnAdd);
    btnEdit = button("btnEdit", QStringLiteral("Modifier"), QStringLiteral("Modifier l'utilisateur"), mnEdit);
    btnPost = button("btnPost", QStringLiteral("Enregistrer"), QStringLiteral("Enregistrer les modifications"), mnPost);
    btnCancel = button("btnCancel", QStringLiteral("Annuler"), QStringLiteral("Annuler les modifications"), mnCancel);
    btnDelete = button("btnDelete", QStringLiteral("Supprimer"), QStringLiteral("Supprimer l'utilisateur"), mnDelete);
    // btnMenu has no command of its own; AttachPopupMenu below gives it the popup menu.
    btnMenu = button("btnMenu", QStringLiteral("&Menu"), QStringLiteral("Menu"), nullptr);
    btnClose = button("btnClose", QStringLiteral("Fermer"), QStringLiteral("Quitter cet écran"), mnClose);

    MyNavigator = new TRecordNavigator(pnlBtns);
    btnFirst = MyNavigator->btnFirst;
    btnPrior = MyNavigator->btnPrior;
    btnNext = MyNavigator->btnNext;
    btnLast = MyNavigator->btnLast;
    SetNavigator(MyNavigator);
    // Each navigator move refreshes the fields, which also puts the form back in browse mode.
    connect(MyNavigator, &TRecordNavigator::moved, this, Guarded([this] { ShowCurrent(); }));

    auto* btnLayout = new QHBoxLayout(pnlBtns);
    btnLayout->setContentsMargins(4, 4, 4, 4);
    for (QPushButton* b : {btnAdd, btnEdit, btnPost, btnCancel, btnDelete, btnMenu})
        btnLayout->addWidget(b);
    btnLayout->addSpacing(8);
    btnLayout->addWidget(MyNavigator);
    btnLayout->addStretch();
    btnLayout->addWidget(btnClose);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setFrameShape(QFrame::StyledPanel);
    SetEntryPanel(pnlMain);
    edNom = MakeEdit(pnlMain, "edNom", 40);
    edPrenom = MakeEdit(pnlMain, "edPrenom", 40);
    edUser = MakeEdit(pnlMain, "edUser", 15);
    edPW = MakeEdit(pnlMain, "edPW", 10);
    // Fields upper-case their text as it is typed; the save trims and upper-cases it again.
    for (QLineEdit* e : {edNom, edPrenom, edUser, edPW})
        MakeUpperCaseEdit(e);
    cmbTypeUser = new QComboBox(pnlMain);
    cmbTypeUser->setObjectName(QStringLiteral("cmbTypeUser"));
    // The combo index is the stored user type: 0 for MANAGER, 1 for SIMPLE USER, and -1 for none
    // chosen.
    cmbTypeUser->addItems({QStringLiteral("MANAGER"), QStringLiteral("SIMPLE USER")});
    cmbTypeUser->setCurrentIndex(-1);

    auto* pwRow = new QHBoxLayout;
    pwRow->addWidget(edPW);
    pwRow->addWidget(new QLabel(QStringLiteral("(Max. 10 car)"), pnlMain));
    pwRow->addStretch();
    auto* form = new QFormLayout(pnlMain);
    form->addRow(QStringLiteral("Nom : "), edNom);
    form->addRow(QStringLiteral("Prénom : "), edPrenom);
    form->addRow(QStringLiteral("Code Utilisateur : "), edUser);
    form->addRow(QStringLiteral("Mot de passe : "), pwRow);
    form->addRow(QStringLiteral("Type d'utilisateur : "), cmbTypeUser);

    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    PopMenu->addActions({mnAdd, mnEdit, mnDelete});
    PopMenu->addSeparator();
    PopMenu->addActions({mnPost, mnCancel});
    PopMenu->addSeparator();
    PopMenu->addAction(mnClose);
    AttachPopupMenu(PopMenu, btnMenu);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);
    main->addWidget(pnlBtns);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 4, 6, 4);
    body->addWidget(pnlMain);
    main->addLayout(body, 1);
    main->addWidget(stBar);
    resize(600, 260);

    // textEdited fires only on typing, not on ShowCurrent's setText calls, so the flag marks a
    // password the user actually changed.
    connect(edPW, &QLineEdit::textEdited, this, [this] { m_pwEdited = true; });

    m_rows = new QueryTableModel(this);
    m_rows->setKeyFields({QStringLiteral("ID_USER")});
    // Each reload rereads every user through the store; ID_USER is the key that locate searches
    // on.
    m_rows->setReader([this] { return m_users.ReadAll(); });
    MyNavigator->SetModel(m_rows);
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::OpenUsers()
{
    m_rows->reload();
}

bool TfrmUsers::LocateUser(int idUser)
{
    // When the id is absent (as -1 always is), the first row becomes current and the method
    // returns false.
    if (m_rows->locate({db::Value(qint64(idUser))}))
        return true;
    m_rows->setCurrentRow(0);
    return false;
}

bool TfrmUsers::LocateCode(const QString& code)
{
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        // The stored code, trimmed, is compared exactly and case-sensitively; btnPostClick passes
        // the code trimmed and upper-cased, as it was stored.
        if (TAccountStore::UserOf(m_rows->row(r)).code.trimmed() == code) {
            m_rows->setCurrentRow(r);
            return true;
        }
    }
    m_rows->setCurrentRow(0);
    return false;
}

int TfrmUsers::CurrentId() const
{
    // Returns -1 on an empty table, which makes edit and delete do nothing.
    if (m_rows->isEmpty())
        return -1;
    return TAccountStore::UserOf(m_rows->current()).id;
}

TShownRow TfrmUsers::ShownRow() const
{
    // Returns an empty TShownRow when there is no current user.
    if (CurrentId() < 0)
        return {};
    return TAccountStore::ShownRowOf(m_rows->current());
}

void TfrmUsers::ShowStoredRow()
{
    // The id is taken before the reload loses the current row; a user deleted in the meantime
    // falls back to the first row.
    const int id = CurrentId();
    OpenUsers();
    LocateUser(id);
    ShowCurrent();
}

bool TfrmUsers::HasRows() const
{
    return !m_rows->isEmpty();
}

void TfrmUsers::FormShow()
{
    stBar->SetPanel(0, CurrentUserCode);
    stBar->SetPanel(1, FiscalYear);
    OpenUsers();
    // The caller sets IdUser before the form runs; -1 opens on the first user.
    LocateUser(IdUser);
    ShowCurrent();
}

void TfrmUsers::ShowCurrent()
{
    if (m_rows->isEmpty()) {
        for (QLineEdit* e : {edNom, edPrenom, edUser, edPW})
            e->clear();
        cmbTypeUser->setCurrentIndex(-1);
    } else {
        const TUserEntry user = TAccountStore::UserOf(m_rows->current());
        edNom->setText(user.nom);
        edPrenom->setText(user.prenom);
        edUser->setText(user.code);
        edPW->setText(user.password);
        // A stored type outside 0..1 shows no type, and a later save refuses that.
        cmbTypeUser->setCurrentIndex(user.type < 0 || user.type > 1 ? -1 : user.type);
    }
    SetMode(emBrowse);
}

void TfrmUsers::ModeChanged()
{
    // Each mode change clears the password flag, so only typing during the current edit counts.
    m_pwEdited = false;
}

void TfrmUsers::btnAddClick()
{
    RequireWriteRight();
    SetMode(emInsert);
    for (QLineEdit* e : {edNom, edPrenom, edUser, edPW})
        e->clear();
    cmbTypeUser->setCurrentIndex(-1);
    edNom->setFocus();
}

void TfrmUsers::btnEditClick()
{
    RequireWriteRight();
    if (CurrentId() < 0)
        return;
    SetMode(emEdit);
    edNom->setFocus();
}

void TfrmUsers::btnCancelClick()
{
    ShowCurrent();
}

void TfrmUsers::btnPostClick()
{
    RequireWriteRight();
    if (Mode() == emBrowse)
        return;
    const QString nom = edNom->text().trimmed().toUpper();
    const QString prenom = edPrenom->text().trimmed().toUpper();
    const QString code = edUser->text().trimmed().toUpper();
    // On insert the password is always stored; on edit only when it was typed, so an untouched
    // field never replaces the stored password.
    const bool pwEdited = m_pwEdited || Mode() == emInsert;
    const QString pw = edPW->text().trimmed().toUpper();

    // Each refusal names the field it concerns; the checks run in order: name, code, code already
    // taken, type.
    auto refuse = [](const QString& message, QWidget* field) { Refuse(message, field, mtWarning); };
    if (nom.isEmpty())
        refuse(QStringLiteral("Le Nom de l'utilisateur est manquant !"), edNom);
    if (code.isEmpty())
        refuse(QStringLiteral("Le Code Utilisateur est manquant !"), edUser);

    // The code is tested as it will be stored: trimmed.
    const int editedId = Mode() == emEdit ? CurrentId() : -1;
    // editedId is -1 on insert and the current user's id on edit; it goes to CodeTaken with the
    // trimmed code.
    if (m_users.CodeTaken(code, editedId))
        refuse(QStringLiteral("Ce Code Utilisateur existe déjà !"), edUser);
    if (cmbTypeUser->currentIndex() < 0)
        refuse(QStringLiteral("Le type d'Utilisateur est manquant !"), cmbTypeUser);

    // The normalised texts go back into the fields.
    edNom->setText(nom);
    edPrenom->setText(prenom);
    edUser->setText(code);
    // An untyped password is left in the field as shown.
    if (pwEdited)
        edPW->setText(pw);

    TUserEntry user;
    user.id = editedId;
    user.nom = nom;
    user.prenom = prenom;
    user.code = code;
    user.password = pw;
    user.type = cmbTypeUser->currentIndex();
    // The store refuses a change of MANAGER's code.
    RunOrRefuse(
        [&] {
            TWaitCursor wait;
            TWriteGuard write;
            // Update also receives pwEdited, telling the store whether to write the password.
            if (Mode() == emInsert)
                m_users.Insert(user);
            else
                m_users.Update(user, pwEdited);
            write.Commit();
        },
        edUser, mtWarning);
    // The mode is captured before reloading. An edited user is found again by id, and a new one,
    // whose id is not known here, by its code.
    const TEditMode savedMode = Mode();
    OpenUsers();
    if (savedMode == emEdit)
        LocateUser(editedId);
    else
        LocateCode(code);
    ShowCurrent();
}

void TfrmUsers::btnDeleteClick()
{
    RequireWriteRight();
    const int id = CurrentId();
    if (id < 0)
        return;
    // The row index is kept so that, after the reload, the row now at that position, the user
    // after the deleted one, becomes current.
    const int row = m_rows->currentRow();
    if (!DeleteUserAsked(id))
        return;
    OpenUsers();
    m_rows->setCurrentRow(row);
    ShowCurrent();
}

