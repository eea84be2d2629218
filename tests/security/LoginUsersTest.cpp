// The user form and the user list.
#include "LoginFixture.h"

#include "core/MessageBox.h"
#include "ui/QueryTableModel.h"
#include "security/Rights.h"
#include "security/UListUsers.h"
#include "security/UUsers.h"
#include "ui/ListRecordPattern.h"
#include "common/MessageRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include "core/Guard.h"

namespace {

void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QString UserRow(int id)
{
    db::Query q(DM->LURDO, QStringLiteral("SELECT NOM || '|' || PRENOM || '|' || USER_ID || '|' || PW || '|' || "
                                          "COALESCE(CAST(TYPE_USER AS VARCHAR(5)), 'null') || '|' || "
                                          "COALESCE(CAST(ACCESS AS VARCHAR(5)), 'null') AS V FROM T_USERS "
                                          "WHERE ID_USER=:ID"));
    // The id is bound as a parameter rather than pasted into the SQL text.
    q.setParam(QStringLiteral("ID"), id);
    q.open();
    return q.isEmpty() ? QStringLiteral("<none>") : q.asString(QStringLiteral("V"));
}

} // namespace

// Every test starts with two SIMPLE USER (type 1) accounts, BENALI before ZOLA in name order, and
// no one logged in but the built-in manager flag set, so the forms open with full rights unless a
// test logs in as ALI.
class LoginUsersTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        zed = AddUser("ZED", "zz", 1, "ZOLA", "EMILE");
        ali = AddUser("ALI", "Secret", 1, "BENALI", "ALI");
        LogOut();
        IsBuiltInManager = true;
    }
    // The ids returned by AddUser, used to open the form on a user, to add rights rows and to
    // check stored rows.
    int zed = 0, ali = 0;
};

TEST_F(LoginUsersTest, FormOpensOnTheGivenUserOrTheFirstInNameOrder)
{
    // -1 and 999 match no user, so both fall back to BENALI, first in name order; only an existing
    // id opens on its own user.
    for (const auto& [id, shown] : {std::pair<int, const char*>{-1, "BENALI"}, {999, "BENALI"}, {zed, "ZOLA"}}) {
        TfrmUsers form;
        form.IdUser = id;
        form.show();
        EXPECT_EQ(form.edNom->text(), shown);
        EXPECT_EQ(form.Mode(), emBrowse);
        EXPECT_EQ(form.stBar->Panel(3), "Affichage");
        EXPECT_EQ(form.stBar->Panel(0), CurrentUserCode);
        // In browse mode the edit panel stays disabled; only Add is offered and Post is off.
        EXPECT_FALSE(form.pnlMain->isEnabled());
        EXPECT_TRUE(form.btnAdd->isEnabled());
        EXPECT_FALSE(form.btnPost->isEnabled());
    }
    TfrmUsers form;
    form.show();
    // Last then Prior walks the name order backwards: ZOLA (code ZED) is last, BENALI (code ALI)
    // just before it.
    form.btnLast->click();
    EXPECT_EQ(form.edUser->text(), "ZED");
    form.btnPrior->click();
    EXPECT_EQ(form.edUser->text(), "ALI");
    EXPECT_EQ(form.cmbTypeUser->currentText(), "SIMPLE USER");
}

TEST_F(LoginUsersTest, NewUserIsStoredTrimmedInUpperCaseWithoutAccessLevel)
{
    MessageRecorder messages;
    TfrmUsers form;
    form.show();
    form.btnAdd->click();
    EXPECT_EQ(form.Mode(), emInsert);
    EXPECT_EQ(form.stBar->Panel(3), "Insertion");
    EXPECT_TRUE(form.pnlMain->isEnabled());
    EXPECT_FALSE(form.btnAdd->isEnabled());
    EXPECT_TRUE(form.edNom->text().isEmpty());
    EXPECT_EQ(form.cmbTypeUser->currentIndex(), -1);
    // The name carries leading and trailing spaces and lower case, to show both trimming and
    // upper-casing on save.
    Type(form.edNom, "  d'arc ");
    Type(form.edPrenom, "jeanne");
    Type(form.edUser, " jda");
    Type(form.edPW, "pucelle");
    EXPECT_EQ(form.edUser->text(), " JDA");   // upper case as typed
    form.cmbTypeUser->setCurrentIndex(0);
    form.btnPost->click();
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(form.Mode(), emBrowse);
    const int id = form.CurrentId();
    // Names and password are stored upper-cased and trimmed, the code loses its leading space,
    // combo index 0 is stored as TYPE_USER 0, and ACCESS is left NULL.
    EXPECT_EQ(UserRow(id), "D'ARC|JEANNE|JDA|PUCELLE|0|null");
    EXPECT_EQ(form.edUser->text(), "JDA");

    // Its access level reads as 0 after login.
    LogOut();
    // The login uses the stored upper-case password, and the NULL access level comes back as 0.
    ASSERT_TRUE(CheckLogin("JDA", "PUCELLE"));
    EXPECT_EQ(CurrentUserAccess, 0);
}

TEST_F(LoginUsersTest, SaveChecksInOrderAndWritesNothingOnRefusal)
{
    // The pointer to member names the edit that should get the focus after the refusal; nullptr
    // for the missing type, which has no edit to focus.
    const struct { const char* nom; const char* code; int type; const char* message; QLineEdit* TfrmUsers::*field; } cases[] = {
        {"  ", "NEW", 1, "Le Nom de l'utilisateur est manquant !", &TfrmUsers::edNom},
        {"X", "   ", 1, "Le Code Utilisateur est manquant !", &TfrmUsers::edUser},
        {"X", "ALI", 1, "Ce Code Utilisateur existe déjà !", &TfrmUsers::edUser},
        {"X", "  ALI ", 1, "Ce Code Utilisateur existe déjà !", &TfrmUsers::edUser},
        {"X", "NEW", -1, "Le type d'Utilisateur est manquant !", nullptr},
    };
    // Each case uses a fresh form and recorder so that exactly one message is expected, and the
    // checks run in the table's order: name, then code, then duplicate code, then type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        MessageRecorder messages;
        TfrmUsers form;
        form.show();
        form.activateWindow();
        form.btnAdd->click();
        Type(form.edNom, c.nom);
        Type(form.edUser, c.code);
        form.cmbTypeUser->setCurrentIndex(c.type);
        form.btnPost->click();
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_EQ(form.Mode(), emInsert);
        if (c.field) {
            EXPECT_EQ(form.focusWidget(), form.*c.field);
        }
        // Still only the fixture's two users: no refused save wrote a row.
        EXPECT_EQ(Scalar("SELECT COUNT(*) AS V FROM T_USERS"), "2");
    }
}

TEST_F(LoginUsersTest, EditKeepsAnUntouchedPasswordAndItsOwnCode)
{
    // A password set in the password change keeps its case.
    db::Query pw(DM->LURDO, QStringLiteral("UPDATE T_USERS SET PW='miXed' WHERE ID_USER=:ID"));
    pw.setParam("ID", ali);
    pw.exec();
    ASSERT_TRUE(DM->CommitWork());

    MessageRecorder messages;
    TfrmUsers form;
    form.IdUser = ali;
    form.show();
    form.btnEdit->click();
    EXPECT_EQ(form.stBar->Panel(3), "Edition");
    Type(form.edPrenom, "alain");
    form.btnPost->click();
    EXPECT_TRUE(messages.calls().isEmpty());
    // Editing the first name only leaves PW as stored, mixed case included, and the login at 645
    // still accepts it.
    EXPECT_EQ(UserRow(ali), "BENALI|ALAIN|ALI|miXed|1|null");
    LogOut();
    EXPECT_TRUE(CheckLogin("ALI", "miXed"));
    LogOut();
    // Back to the built-in manager after checking ALI's login, so the form can edit again.
    IsBuiltInManager = true;

    // Changing the password field writes it, upper-cased; another user's code is refused.
    form.btnEdit->click();
    Type(form.edPW, "new");
    form.btnPost->click();
    // A password typed in the form is stored upper-cased.
    EXPECT_EQ(UserRow(ali), "BENALI|ALAIN|ALI|NEW|1|null");
    form.btnEdit->click();
    Type(form.edUser, "ZED");
    form.btnPost->click();
    // The duplicate check on edit refuses another user's code but not the user's own, which the
    // first post at 641 kept.
    EXPECT_EQ(messages.texts(), QStringList{"Ce Code Utilisateur existe déjà !"});
    form.btnCancel->click();
    EXPECT_EQ(form.edUser->text(), "ALI");
    EXPECT_EQ(form.Mode(), emBrowse);
}

TEST_F(LoginUsersTest, ClosingWhileEditingAsks)
{
    const QString question = QStringLiteral("Voulez-vous enregistrer les modifications apportées à l'utilisateur ?");
    // One queued answer per case: Cancel keeps the form open in edit with the unsaved name, No
    // closes without saving, and Yes saves before closing.
    const struct { int answer; bool open; const char* stored; } cases[] = {
        {mrCancel, true, "BENALI"},
        {mrNo, false, "BENALI"},
        {mrYes, false, "BENALIX"},
    };
    for (const auto& c : cases) {
        MessageRecorder messages;
        messages.answer(c.answer);
        TfrmUsers form;
        form.IdUser = ali;
        form.show();
        form.btnEdit->click();
        Type(form.edNom, "BENALIX");
        form.btnClose->click();
        EXPECT_EQ(messages.texts(), QStringList{question});
        EXPECT_EQ(messages.calls()[0].type, mtWarning);
        EXPECT_EQ(form.isVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(form.edNom->text(), "BENALIX");
            EXPECT_EQ(form.Mode(), emEdit);
        }
        // Field 0 of the row string is NOM, showing whether the typed name reached the table.
        EXPECT_EQ(UserRow(ali).section('|', 0, 0), c.stored);
    }
    // Esc cancels an edit first, then closes.
    MessageRecorder messages;
    TfrmUsers form;
    form.show();
    form.btnEdit->click();
    // The first Esc only leaves edit mode, without asking; the second Esc at 697 closes the form.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Mode(), emBrowse);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(messages.calls().isEmpty());
}

TEST_F(LoginUsersTest, DeleteRemovesTheRightsRowsThenTheUser)
{
    AddRight(ali, "MNBENEF", 1);
    AddRight(zed, "MNBENEF", 1);
    MessageRecorder messages;
    // Only the first of the two identical questions is answered No; the second delete goes
    // through.
    messages.answer(mrNo);
    TfrmUsers form;
    form.IdUser = ali;
    form.show();
    form.btnDelete->click();
    EXPECT_NE(UserRow(ali), "<none>");
    form.btnDelete->click();
    EXPECT_EQ(messages.texts(), QStringList(2, "Etes-vous sûr de vouloir supprimer cet enregistrement ?"));
    // The user row and that user's rights rows go, while ZED's rights row stays and the form moves
    // on to ZED.
    EXPECT_EQ(UserRow(ali), "<none>");
    EXPECT_TRUE(Rights(ali, "MNBENEF").isEmpty());
    EXPECT_EQ(Rights(zed, "MNBENEF"), QList<int>{1});
    EXPECT_EQ(form.edUser->text(), "ZED");
}

TEST_F(LoginUsersTest, WithoutTheWriteRightNothingIsWritten)
{
    // Level 1 on the users item is read without write.
    AddRight(ali, "MNUSERS", 1);
    LogInAs(ali, "ALI");
    MessageRecorder messages;
    TfrmUsers form;
    form.show();
    EXPECT_FALSE(form.btnAdd->isEnabled());
    EXPECT_FALSE(form.btnEdit->isEnabled());
    EXPECT_FALSE(form.btnDelete->isEnabled());
    // Calling the handlers directly gets past the disabled buttons, showing that each handler
    // checks the write right itself, shows the alert and aborts.
    EXPECT_THROW(form.btnAddClick(), EAbort);
    EXPECT_THROW(form.btnDeleteClick(), EAbort);
    EXPECT_EQ(messages.texts(), QStringList(2, "Alerte de sécurité : Ecriture non autorisée !"));
    EXPECT_EQ(form.Mode(), emBrowse);
    EXPECT_NE(UserRow(zed), "<none>");
}

TEST_F(LoginUsersTest, ListShowsTheUsersAndDeletes)
{
    AddRight(zed, "MNBENEF", 1);
    MessageRecorder messages;
    TfrmListUsers list;
    list.show();
    QueryTableModel* model = list.Model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Code Utilisateur");
    EXPECT_EQ(model->displayText(0, 0) + "/" + model->displayText(1, 2), "BENALI/ZED");
    // Only the second row's background is checked, against the light grey F5F5F5.
    EXPECT_EQ(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(0xF5, 0xF5, 0xF5));
    EXPECT_EQ(list.stBar->Panel(1), FiscalYear);
    EXPECT_TRUE(list.btnDelete->isEnabled());

    // Row 1 is ZOLA (code ZED), the user with a rights row, so both deletions can be checked.
    model->setCurrentRow(1);
    list.btnDelete->click();
    EXPECT_EQ(messages.texts(), QStringList{"Etes-vous sûr de vouloir supprimer cet enregistrement ?"});
    EXPECT_EQ(UserRow(zed), "<none>");
    EXPECT_TRUE(Rights(zed, "MNBENEF").isEmpty());
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(LoginUsersTest, ListOpensTheFormOnTheCurrentUserAndComesBackToIt)
{
    TfrmListUsers list;
    list.show();
    list.Model()->setCurrentRow(1);   // ZOLA
    QString seen;
    // Runs while the form is modal: records which user it opened on, renames him so he sorts
    // first, saves and closes.
    WhenModal<TfrmUsers>([&](TfrmUsers* form) {
        seen = form->edNom->text();
        form->btnEdit->click();
        Type(form->edNom, "AAZOLA");   // now first in name order
        form->btnPost->click();
        form->btnClose->click();
    });
    const QPoint at = list.grdUsers->visualRect(list.Model()->index(1, 0)).center();
    QTest::mouseClick(list.grdUsers->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The single click first makes the row current, then the double click opens the form.
    QTest::mouseDClick(list.grdUsers->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(seen, "ZOLA");
    // After the form closes, the list reloads and its current row follows the edited user to his
    // new place, row 0.
    EXPECT_EQ(list.Model()->currentRow(), 0);
    EXPECT_EQ(list.Model()->current().asString("NOM"), "AAZOLA");
}

TEST_F(LoginUsersTest, ListWithoutTheWriteRightRefuses)
{
    AddRight(ali, "MNUSERS", 1);
    LogInAs(ali, "ALI");
    MessageRecorder messages;
    TfrmListUsers list;
    list.show();
    EXPECT_FALSE(list.btnDelete->isEnabled());
    list.btnModif->click();
    EXPECT_EQ(messages.texts(), QStringList{"Alerte de sécurité : Ecriture non autorisée !"});
    // No form is left open after the refusal.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LoginUsersTest, ARefusedDeleteLeavesTheRightsRowsInPlace)
{
    // The engine refuses the second statement of the delete: the first one
    // must not stay behind to be committed by the next write.
    DM->LURDO.executeScript(QStringLiteral(
        "CREATE EXCEPTION E_KEEP_USER 'refused';\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T_USERS_KEEP FOR T_USERS BEFORE DELETE AS BEGIN EXCEPTION E_KEEP_USER; END^\n"
        "SET TERM ; ^\n"));
    // Commits the DDL so that the trigger is in force for the delete below.
    DM->LURDO.commit();
    AddRight(ali, "MNBENEF", 1);

    MessageRecorder messages;
    TfrmListUsers list;
    list.show();
    list.btnDelete->click();   // BENALI, the first row
    // Two messages: the delete question, then the engine's refusal.
    ASSERT_EQ(messages.calls().size(), 2);
    EXPECT_TRUE(messages.calls()[1].standard);   // the engine's refusal in the standard error box
    // Commits whatever is pending; the rights row still being there proves the delete of the
    // rights rows was undone with the refused user delete.
    EXPECT_TRUE(DM->CommitWork());
    EXPECT_EQ(Rights(ali, "MNBENEF"), QList<int>{1});
    EXPECT_NE(UserRow(ali), "<none>");
}

// The user of the session and the built-in MANAGER stay, from the form and the
// list alike: the refusal is told, nothing is asked, and the user and his
// rights rows are left as they were. MANAGER keeps his code too.
TEST_F(LoginUsersTest, TheSessionsUserAndManagerAreNeverDeleted)
{
    // The built-in account: code MANAGER, type 0, empty password.
    const int manager = AddUser("MANAGER", "", 0, "ADMIN", "ADMIN");
    AddRight(ali, "MNUSERS", 2);
    AddRight(manager, "MNBENEF", 1);
    const QString self = QStringLiteral("Vous êtes connecté sous cet utilisateur !\rSuppression impossible.");
    const QString builtIn =
        QStringLiteral("L'utilisateur MANAGER est le compte intégré du programme !\rSuppression impossible.");
    const struct {
        const char* name;
        bool builtInAdmin;   // logged in as the built-in ADMIN, else as ALI
        int user;
        QString refusal;
    } cases[] = {
        {"ALI deletes himself", false, ali, self},
        {"ALI deletes MANAGER", false, manager, builtIn},
        {"the built-in ADMIN deletes MANAGER", true, manager, builtIn},
    };
    // Each case logs in as ALI, who has write on the users item, then sets the built-in ADMIN flag
    // or clears it, so the refusal comes from the protected user and not from missing rights.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogInAs(ali, "ALI");
        IsBuiltInAdmin = c.builtInAdmin;
        MessageRecorder messages;
        {
            TfrmUsers form;
            form.IdUser = c.user;
            form.show();
            ASSERT_TRUE(form.btnDelete->isEnabled());
            form.btnDelete->click();
            EXPECT_EQ(form.CurrentId(), c.user);
        }
        {
            TfrmListUsers list;
            list.show();
            // Makes the protected user the list's current row by his ID_USER value.
            ASSERT_TRUE(list.Model()->locate({db::Value(qint64(c.user))}));
            list.btnDelete->click();
        }
        // One refusal from the form and one from the list, and no question asked by either.
        EXPECT_EQ(messages.texts(), QStringList(2, c.refusal));
        EXPECT_NE(UserRow(c.user), "<none>");
    }
    EXPECT_EQ(Rights(ali, "MNUSERS"), QList<int>{2});
    EXPECT_EQ(Rights(manager, "MNBENEF"), QList<int>{1});

    // Another code for MANAGER would leave him deletable: refused, the entry kept.
    MessageRecorder messages;
    TfrmUsers form;
    form.IdUser = manager;
    form.show();
    form.btnEdit->click();
    // Changing the code would take away MANAGER's protection, so the post is refused and the form
    // stays in edit.
    Type(form.edUser, "BOSS");
    form.btnPost->click();
    EXPECT_EQ(messages.texts(), QStringList{"Le code de l'utilisateur MANAGER ne peut pas être modifié !"});
    EXPECT_EQ(form.Mode(), emEdit);
    // The empty field is MANAGER's empty password; nothing was written.
    EXPECT_EQ(UserRow(manager), "ADMIN|ADMIN|MANAGER||0|null");
    // His other fields still change.
    messages.clear();
    // Putting the code back lets the same edit save the other fields.
    Type(form.edUser, "MANAGER");
    Type(form.edPrenom, "CHEF");
    form.btnPost->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(UserRow(manager), "ADMIN|CHEF|MANAGER||0|null");
}

// Another program deletes the user of this session: the window he opened
// before, holding the write right it took then, writes nothing more; what
// opens afterwards shows no write, rows or none. A user still there keeps
// read and write on an item without a rights row.
TEST_F(LoginUsersTest, AUserDeletedWhileLoggedInWritesNothingMore)
{
    AddRight(ali, "MNUSERS", 2);
    LogInAs(ali, "ALI");
    MessageRecorder messages;
    TfrmUsers form;
    // The form opens, with the write right ALI has at this point, and goes into edit before ALI is
    // deleted.
    form.IdUser = zed;
    form.show();
    form.btnEdit->click();
    Type(form.edNom, "ZORRO");

    // Rights rows first, then the user, in the same order as the form's own delete.
    for (const char* sql : {"DELETE FROM T_SECUR WHERE ID_USER=:ID", "DELETE FROM T_USERS WHERE ID_USER=:ID"}) {
        db::Query q(DM->LURDO, QString::fromLatin1(sql));
        q.setParam(QStringLiteral("ID"), ali);
        q.exec();
    }
    ASSERT_TRUE(DM->CommitWork());

    // The post checks the right again, not the one taken at open: ALI has gone, so the alert shows
    // and ZED's row stays unchanged.
    form.btnPost->click();
    EXPECT_EQ(messages.texts(), QStringList{"Alerte de sécurité : Ecriture non autorisée !"});
    EXPECT_EQ(form.Mode(), emEdit);
    EXPECT_EQ(UserRow(zed), "ZOLA|EMILE|ZED|zz|1|null");
    // The refused post leaves no transaction open.
    EXPECT_FALSE(DM->LURDO.inTransaction());

    // A user who no longer exists gets level 0 and no write, on an item he had a row for and on
    // one without any row.
    for (const char* item : {"mnUsers", "mnFactures"}) {
        EXPECT_FALSE(CanWrite(QString::fromLatin1(item), ali)) << item;
        EXPECT_EQ(GetAccessLevel(QString::fromLatin1(item), ali), 0) << item;
    }
    // For a user who still exists, an item with no rights row gives read and write.
    EXPECT_TRUE(CanWrite(QStringLiteral("mnFactures"), zed));
    EXPECT_EQ(GetAccessLevel(QStringLiteral("mnFactures"), zed), 1);
}
