// The list-and-record pattern, through the code-table pair: the list and its
// picker results, the record window's modes and enabling, saving, the close
// questions, Esc, deleting, the write right and database errors.
#include "RefDataSupport.h"

#include "data/WriteGuard.h"
#include "expenditure/ExpenseStore.h"
#include "refdata/RefDataStore.h"
#include "refdata/UListTable.h"
#include "refdata/UTableSQL.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace {

// Fixture for the code-table windows. It opens a list window on a table, hands the record window
// to test code, lists the enabled controls in a fixed order, and adds or finds GRADE rows by
// label.
class CodeTableTest : public RefDataTest {
protected:
    // A list window shown (not modal) on `table`.
    std::unique_ptr<TfrmListTable> OpenList(const QString& table, const QString& key, const QString& caption,
                                            const QString& item = QString(), bool select = false, qint64 id = 0)
    {
        // Every setting is assigned before show(). With the default id of 0 and select false, the
        // list starts on its first row and hides OK, as the end of the first test checks.
        auto list = std::make_unique<TfrmListTable>();
        list->CodeTable = table;
        list->KeyField = key;
        list->FormCaption = caption;
        list->ObjectName = item;
        list->SelectMode = select;
        list->IdTable = id;
        list->show();
        return list;
    }

    // Forwards to WithRecordOf, which passes `drive` the record window for `list`. The short name
    // keeps the test bodies readable.
    static void WithRecord(TfrmListTable& list, const std::function<void(TfrmTable&)>& drive) { WithRecordOf(list, drive); }

    // Buttons come first, then menu actions, then pnlMain, each group in its listed order. The
    // tests compare against literal lists, so changing this order changes every expected value.
    static QStringList Enabled(const TfrmTable& r)
    {
        QStringList on;
        for (QPushButton* b : {r.btnAdd, r.btnEdit, r.btnPost, r.btnCancel, r.btnClose})
            if (b->isEnabled())
                on << b->objectName();
        for (QAction* a : {r.mnAdd, r.mnEdit, r.mnPost, r.mnCancel})
            if (a->isEnabled())
                on << a->objectName();
        if (r.pnlMain->isEnabled())
            on << QStringLiteral("pnlMain");
        return on;
    }

    static void AddGrades(const QStringList& labels)
    {
        // Every row is inserted with ID_GRADE 0. Later tests find a distinct key per label through
        // GradeKey, and deleting B leaves A and C, so the stored key is not this 0.
        for (const QString& l : labels)
            Exec(QStringLiteral("INSERT INTO GRADE (ID_GRADE, LIBELLE) VALUES (0, :L)"), {{"L", l}});
    }
    static qint64 GradeKey(const QString& label)
    {
        // The lookup is by label, so a label is inserted at most once per test for this to name a
        // single row.
        return Int(QStringLiteral("SELECT ID_GRADE FROM GRADE WHERE LIBELLE=:L"), {{"L", label}});
    }
};

} // namespace

TEST_F(CodeTableTest, ListShowsLabelsInOrderStartsOnTheGivenKeyAndReturnsThePickerResult)
{
    // The labels are inserted out of alphabetical order, so the list's label sort shows in the
    // expected ADJOINT, MAITRE ASSISTANT, PROFESSEUR.
    AddGrades({"MAITRE ASSISTANT", "ADJOINT", "PROFESSEUR"});
    struct Case {
        const char* name;
        std::function<void(TfrmListTable&)> close;
        bool chosen;
    };
    // The three picking gestures return the current row's key and label. Close and Esc leave
    // IdTable at -1 and Libelle empty.
    const Case cases[] = {
        {"OK button", [](TfrmListTable& l) { l.btnOk->click(); }, true},
        {"double-click", [](TfrmListTable& l) { emit l.grdTable->doubleClicked(l.grdTable->currentIndex()); }, true},
        {"Enter", [](TfrmListTable& l) { PressKey(l.grdTable, Qt::Key_Return); }, true},
        {"Close", [](TfrmListTable& l) { l.btnClose->click(); }, false},
        {"Esc", [](TfrmListTable& l) { PressKey(l.grdTable, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        // Each case closes its list, so a fresh one is opened every round. Starting on
        // PROFESSEUR's key makes row 2 current, the third in label order.
        auto list = OpenList("GRADE", "ID_GRADE", "Grades", "mnGrades", true, GradeKey("PROFESSEUR"));
        EXPECT_EQ(list->windowTitle(), "Grades");
        EXPECT_TRUE(list->btnOk->isVisible());
        // Panel 0 holds the session's user name and panel 2 the row count with its suffix.
        EXPECT_EQ(list->stBar->Panel(0), "TESTEUR");
        EXPECT_EQ(list->stBar->Panel(2), "3 Elément(s)");
        QStringList shown;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            shown << list->model()->displayText(r, 0);
        EXPECT_EQ(shown, (QStringList{"ADJOINT", "MAITRE ASSISTANT", "PROFESSEUR"}));
        EXPECT_EQ(list->grdTable->currentIndex().row(), 2) << c.name;
        c.close(*list);
        EXPECT_FALSE(list->isVisible()) << c.name;
        EXPECT_EQ(list->IdTable, c.chosen ? GradeKey("PROFESSEUR") : -1) << c.name;
        EXPECT_EQ(list->Libelle, c.chosen ? QString("PROFESSEUR") : QString()) << c.name;
    }
    // Without IdTable the first row in label order is current; outside pick mode OK is hidden.
    auto list = OpenList("GRADE", "ID_GRADE", "Grades");
    // Without a starting key the current row is the first in label order, not the first inserted.
    EXPECT_EQ(list->model()->current().asString("LIBELLE"), "ADJOINT");
    EXPECT_FALSE(list->btnOk->isVisible());
}

TEST_F(CodeTableTest, RecordModesFollowTheEnablingTable)
{
    Exec("INSERT INTO FRET (ID_RETENUE, LIBELLE) VALUES (0, 'IRG')");
    // A known inactive colour makes the browse-mode check meaningful. The original is restored at
    // the end, and EXPECT failures do not skip that restore.
    const QColor savedInactive = PanelColorInactive;
    PanelColorInactive = QColor(0xD4, 0xD0, 0xC8);
    auto list = OpenList("FRET", "ID_RETENUE", "Retenues", "mnRetenues");
    WithRecord(*list, [](TfrmTable& r) {
        EXPECT_EQ(r.windowTitle(), "Fiche Retenues");
        EXPECT_EQ(r.edLib->text(), "IRG");
        const QStringList browse = {"btnAdd", "btnEdit", "btnClose", "mnAdd", "mnEdit"};
        const QStringList editing = {"btnPost", "btnCancel", "btnClose", "mnPost", "mnCancel", "pnlMain"};
        struct Step {
            QPushButton* button;
            QStringList enabled;
            const char* panel;
        };
        // The null button checks the starting state. Each later step clicks, then checks the
        // enabled set and the mode name in panel 3. Add and Edit enable the editing set, and
        // Cancel returns to browse.
        const Step steps[] = {
            {nullptr, browse, "Affichage"},
            {r.btnAdd, editing, "Insertion"},
            {r.btnCancel, browse, "Affichage"},
            {r.btnEdit, editing, "Edition"},
            {r.btnCancel, browse, "Affichage"},
        };
        for (const Step& s : steps) {
            if (s.button)
                s.button->click();
            EXPECT_EQ(Enabled(r), s.enabled) << s.panel;
            EXPECT_EQ(r.stBar->Panel(3), s.panel);
            // The panel colour follows the mode: inactive in browse, active in insert or edit.
            EXPECT_EQ(r.pnlMain->palette().color(QPalette::Window),
                      r.Mode() == emBrowse ? PanelColorInactive : PanelColorActive);
        }
        EXPECT_EQ(r.edLib->text(), "IRG");   // Cancel reloaded the row
    });
    PanelColorInactive = savedInactive;
}

TEST_F(CodeTableTest, EmptyTableShowsZeroDisablesDeleteAndTheRecordOffersOnlyAdd)
{
    // FWIL has no rows here, so the count is zero and Delete is off, though Modif stays enabled.
    auto list = OpenList("FWIL", "ID_WIL", "Wilayas", "mnWilaya");
    EXPECT_EQ(list->stBar->Panel(2), "0 Elément(s)");
    EXPECT_FALSE(list->btnDelete->isEnabled());
    EXPECT_FALSE(list->mnDelete->isEnabled());
    EXPECT_TRUE(list->btnModif->isEnabled());
    WithRecord(*list, [](TfrmTable& r) {
        // With no row to show, Edit is disabled and only Add and Close remain.
        EXPECT_EQ(Enabled(r), (QStringList{"btnAdd", "btnClose", "mnAdd"}));
        EXPECT_EQ(r.edLib->text(), "");
    });
}

TEST_F(CodeTableTest, SavesTheLabelNormalisedAndAfterAnInsertEditChangesTheNewRow)
{
    AddGrades({"EXISTANT"});
    auto list = OpenList("GRADE", "ID_GRADE", "Grades", "mnGrades");
    WithRecord(*list, [&](TfrmTable& r) {
        r.btnAdd->click();
        EXPECT_EQ(r.edLib->text(), "");
        // Typed in lower case with quotes and accents: upper-cased as typed; the
        // control takes 40 characters at most, the save trims them.
        TypeText(r.edLib, QStringLiteral("  l'agent d'été à \"l'école\" de la wilaya numéro un"));
        // The 40 characters kept are the two leading spaces plus 38 characters ending at "WILAYA".
        // Trimming the spaces on save leaves the 38-character label shown below.
        EXPECT_EQ(r.edLib->text().size(), 40);
        r.btnPost->click();
        EXPECT_EQ(r.Mode(), emBrowse);
        const QString saved = QStringLiteral("L'AGENT D'ÉTÉ À \"L'ÉCOLE\" DE LA WILAYA");
        EXPECT_EQ(r.edLib->text(), saved);
        // Ordering by key puts the inserted row after EXISTANT.
        EXPECT_EQ(CommittedRows("SELECT LIBELLE FROM GRADE ORDER BY ID_GRADE"), (QStringList{"EXISTANT", saved}));
        // The new row is the current one: Edit and Save change it, not the row shown before.
        r.btnEdit->click();
        r.edLib->setText(QStringLiteral("  chargé de cours "));
        r.btnPost->click();
        EXPECT_EQ(CommittedRows("SELECT LIBELLE FROM GRADE ORDER BY ID_GRADE"),
                  (QStringList{"EXISTANT", QStringLiteral("CHARGÉ DE COURS")}));
    });
    // Back in the list the rows are read again and the remembered row is current.
    EXPECT_EQ(list->model()->rowCount(), 2);
    // The row current when the record opened, EXISTANT, is current again even though the list was
    // re-read.
    EXPECT_EQ(list->model()->current().asString("LIBELLE"), "EXISTANT");
}

TEST_F(CodeTableTest, BlankLabelIsRefusedAndTheEntryStays)
{
    auto list = OpenList("AGENCE", "ID_AGENCE", "Agences bancaires", "mnAgence");
    WithRecord(*list, [&](TfrmTable& r) {
        r.btnAdd->click();
        r.edLib->setText(QStringLiteral("    "));
        r.btnPost->click();
        // One information message is shown. The window stays in insert mode with focus on the
        // label, so the entry can be corrected.
        ASSERT_EQ(messages->calls().size(), 1);
        EXPECT_EQ(messages->calls()[0].text, "Le libellé est obligatoire !");
        EXPECT_EQ(messages->calls()[0].type, mtInformation);
        EXPECT_EQ(r.Mode(), emInsert);
        EXPECT_EQ(r.focusWidget(), r.edLib);
    });
    // A refused save writes nothing.
    EXPECT_TRUE(Rows("SELECT * FROM AGENCE").isEmpty());
}

TEST_F(CodeTableTest, ClosingWithAnEntryAsksWhetherToSave)
{
    struct Case {
        const char* name;
        int answer;
        const char* typed;
        bool open;
        TEditMode mode;
        QStringList rows;
        int messages;
    };
    // Cancel keeps the entry open. No closes and discards it. Yes saves and closes. Yes with a
    // blank label raises the blank-label refusal as a second message, so the window stays in
    // insert mode.
    const Case cases[] = {
        {"Cancel stays in insert mode", mrCancel, "BAB EZZOUAR", true, emInsert, {}, 1},
        {"No closes without saving", mrNo, "BAB EZZOUAR", false, emBrowse, {}, 1},
        {"Yes saves then closes", mrYes, "BAB EZZOUAR", false, emBrowse, {"BAB EZZOUAR"}, 1},
        {"Yes with a refused save stays open", mrYes, "  ", true, emInsert, {}, 2},
    };
    for (const Case& c : cases) {
        // The cases share the AGENCE table and the message recorder, so both are reset each round.
        Exec("DELETE FROM AGENCE");
        messages->clear();
        auto list = OpenList("AGENCE", "ID_AGENCE", "Agences bancaires");
        WithRecord(*list, [&](TfrmTable& r) {
            r.btnAdd->click();
            r.edLib->setText(QString::fromUtf8(c.typed));
            // The answer is queued before the click because the question is asked during the
            // click.
            messages->answer(c.answer);
            r.btnClose->click();
            EXPECT_EQ(r.isVisible(), c.open) << c.name;
            EXPECT_EQ(r.Mode(), c.mode) << c.name;
            ASSERT_EQ(messages->calls().size(), c.messages) << c.name;
            EXPECT_EQ(messages->calls()[0].text, "Voulez-vous enregistrer les modifications apportées à cet élément ?");
            EXPECT_EQ(messages->calls()[0].buttons, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
            EXPECT_EQ(CommittedRows("SELECT LIBELLE FROM AGENCE"), c.rows) << c.name;
            if (r.isVisible())
                r.btnCancel->click();   // browse mode closes without a question
        });
    }
}

TEST_F(CodeTableTest, EscCancelsTheEntryThenClosesTheWindow)
{
    AddGrades({"ADJOINT"});
    auto list = OpenList("GRADE", "ID_GRADE", "Grades");
    WithRecord(*list, [&](TfrmTable& r) {
        r.btnEdit->click();
        r.edLib->setText("AUTRE");
        // The first Esc cancels the edit and reloads ADJOINT. The second Esc, now in browse mode,
        // closes the window without any question.
        PressKey(r.edLib, Qt::Key_Escape);
        EXPECT_EQ(r.Mode(), emBrowse);
        EXPECT_EQ(r.edLib->text(), "ADJOINT");
        EXPECT_TRUE(r.isVisible());
        PressKey(r.edLib, Qt::Key_Escape);
        EXPECT_FALSE(r.isVisible());
        EXPECT_TRUE(messages->calls().isEmpty());
    });
}

TEST_F(CodeTableTest, DeleteAsksThenDeletesAndCommits)
{
    AddGrades({"A", "B", "C"});
    auto list = OpenList("GRADE", "ID_GRADE", "Grades", "mnGrades", false, GradeKey("B"));
    // Answering No must leave all three rows in place.
    messages->answer(mrNo);
    list->btnDelete->click();
    EXPECT_EQ(messages->texts(), QStringList{"Etes-vous sûr de vouloir supprimer cet enregistrement ?"});
    EXPECT_EQ(messages->calls()[0].type, mtConfirmation);
    EXPECT_EQ(CommittedRows("SELECT LIBELLE FROM GRADE ORDER BY LIBELLE"), (QStringList{"A", "B", "C"}));
    // The list is moved back onto B before the second attempt, so the Yes path deletes B wherever
    // the first attempt left the current row.
    list->model()->locate({db::Value(GradeKey("B"))});
    messages->answer(mrYes);
    list->btnDelete->click();
    EXPECT_EQ(CommittedRows("SELECT LIBELLE FROM GRADE ORDER BY LIBELLE"), (QStringList{"A", "C"}));
    EXPECT_EQ(list->model()->rowCount(), 2);
    // After the delete, A is current and the list holds the two remaining rows.
    EXPECT_EQ(list->model()->current().asString("LIBELLE"), "A");
}

// A row another user deleted since the list showed it: deleting it says so,
// and no success is reported for a write that touched nothing.
TEST_F(CodeTableTest, DeletingARowAnotherUserDeletedSaysSo)
{
    AddGrades({"A", "B"});
    auto list = OpenList("GRADE", "ID_GRADE", "Grades", "mnGrades", false, GradeKey("B"));
    // A second connection deletes and commits B, so the row the list shows no longer exists when
    // Delete is clicked.
    db::Connection other;
    other.open(year->params());
    db::Query gone(other, QStringLiteral("DELETE FROM GRADE WHERE LIBELLE='B'"));
    gone.exec();
    other.commit();
    other.close();
    messages->answer(mrYes);
    list->btnDelete->click();
    // The first call is the confirmation and the second is the standard message. The check below
    // asserts that no transaction is left open afterwards.
    ASSERT_EQ(messages->calls().size(), 2);
    EXPECT_TRUE(messages->calls()[1].standard);
    EXPECT_EQ(messages->calls()[1].text, QStringLiteral("Ces informations ont été supprimées par un autre utilisateur "
                                                        "depuis leur affichage : rien n'a été enregistré."));
    EXPECT_FALSE(DM->LURDO.inTransaction());
    EXPECT_EQ(CommittedRows("SELECT LIBELLE FROM GRADE ORDER BY LIBELLE"), QStringList{"A"});
}

TEST_F(CodeTableTest, WithoutTheWriteRightEveryWriteIsRefused)
{
    AddGrades({"ADJOINT"});
    ReadOnlyRight("mnGrades");
    const QString refusal = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
    auto list = OpenList("GRADE", "ID_GRADE", "Grades", "mnGrades");
    list->btnDelete->click();
    EXPECT_EQ(messages->texts(), QStringList{refusal});
    WithRecord(*list, [&](TfrmTable& r) {
        // Add and Edit each give exactly one refusal and leave the window in browse mode.
        for (QPushButton* b : {r.btnAdd, r.btnEdit}) {
            messages->clear();
            b->click();
            EXPECT_EQ(messages->texts(), QStringList{refusal});
            EXPECT_EQ(r.Mode(), emBrowse);
        }
    });
    EXPECT_EQ(CommittedRows("SELECT LIBELLE FROM GRADE"), QStringList{"ADJOINT"});
    // The same table opened without a menu item name (the beneficiary record's
    // and the salary window's way) asks the table's own item.
    messages->clear();
    // This list has no menu item name. Its Delete and Edit are still refused, which gives the two
    // identical refusals counted below.
    auto free = OpenList("GRADE", "ID_GRADE", "Grades");
    free->btnDelete->click();
    WithRecord(*free, [&](TfrmTable& r) {
        r.btnEdit->click();
        EXPECT_EQ(r.Mode(), emBrowse);
    });
    EXPECT_EQ(messages->texts(), QStringList(2, refusal));
    EXPECT_EQ(CommittedRows("SELECT LIBELLE FROM GRADE"), QStringList{"ADJOINT"});
}

// A code another table refers to is never deleted: refused before the
// question, and by the store itself inside the deleting transaction, on the
// row locked; the rows stay as they were. A look-alike that does not refer to
// it (a supplier's service kind, an imputation line) does not hold it. Once
// unused it goes, and a save that names it afterwards is refused.
TEST_F(CodeTableTest, ACodeInUseIsNeverDeleted)
{
    Exec("INSERT INTO BANQUE (RS) VALUES ('BEA')");
    const qint64 bank = Int("SELECT MAX(ID_BANQUE) FROM BANQUE");
    // The helper stores a beneficiary through the store. A positive grade makes an Employee,
    // otherwise a Supplier. Callers pass -1 for the two codes that are not under test.
    const auto beneficiary = [bank](qint64 agency, qint64 wilaya, qint64 grade) {
        TBeneficiary b;
        b.nom = QStringLiteral("X");
        b.type = grade > 0 ? BeneficiaryType::Employee : BeneficiaryType::Supplier;
        b.serviceGrade = grade;
        b.idBanque = bank;
        b.idAgence = agency;
        b.idWil = wilaya;
        b.compte = QStringLiteral("001");
        TBeneficiaryStore().Insert(b);
    };
    struct Case {
        const char* table;
        const char* key;
        const char* caption;
        const char* item;
        const char* lookAlike;   // a row that names the key without referring to the code
        const char* use;         // a row that refers to :K
        const char* refusal;
        std::function<void(qint64)> save;   // a write that gives a row the code
        const char* gone;
    };
    // Each case gives the table, key, caption, menu item, optional look-alike row, using row,
    // refusal text, a save that names the code, and the text for a code that no longer exists. For
    // GRADE the look-alike is a supplier row with SERVICE_GRADE set; for FRET it is an imputation
    // salary line.
    const Case cases[] = {
        {"AGENCE", "ID_AGENCE", "Agences bancaires", "mnAgence", nullptr,
         "INSERT INTO BENEF (TYPE_BEN, NOM, ID_BANQUE, ID_AGENCE) VALUES (:SUPPLIER, 'B', :B, :K)",
         "Cette agence est affectée à un bénéficiaire !\rSuppression impossible.",
         [&](qint64 k) { beneficiary(k, -1, -1); },
         "L'agence choisie a été supprimée par un autre utilisateur : rien n'a été enregistré."},
        {"FWIL", "ID_WIL", "Wilayas", "mnWilaya", nullptr,
         "INSERT INTO BENEF (TYPE_BEN, NOM, ID_BANQUE, ID_WIL) VALUES (:SUPPLIER, 'B', :B, :K)",
         "Cette wilaya est affectée à un bénéficiaire !\rSuppression impossible.",
         [&](qint64 k) { beneficiary(-1, k, -1); },
         "La wilaya choisie a été supprimée par un autre utilisateur : rien n'a été enregistré."},
        {"GRADE", "ID_GRADE", "Grades", "mnGrades",
         "INSERT INTO BENEF (TYPE_BEN, SERVICE_GRADE, NOM, ID_BANQUE) VALUES (:SUPPLIER, :K, 'S', :B)",
         "INSERT INTO BENEF (TYPE_BEN, SERVICE_GRADE, NOM, ID_BANQUE) VALUES (:EMPLOYEE, :K, 'E', :B)",
         "Ce grade est affecté à un employé !\rSuppression impossible.",
         [&](qint64 k) { beneficiary(-1, -1, k); },
         "Le grade choisi a été supprimé par un autre utilisateur : rien n'a été enregistré."},
        {"FRET", "ID_RETENUE", "Retenues", "mnRetenues",
         "INSERT INTO DET_SALAIRE (ID_DET_SAL, ID_DEPENSE, ID_DETAIL, NO_ORD, TYPE_DET, MONTANT) "
         "VALUES (1, 1, :K, 10, :IMPUTATION, 5)",
         "INSERT INTO DET_SALAIRE (ID_DET_SAL, ID_DEPENSE, ID_DETAIL, NO_ORD, TYPE_DET, MONTANT) "
         "VALUES (2, 1, :K, 10, :DEDUCTION, 5)",
         "Cette retenue figure sur des charges salariales !\rSuppression impossible.",
         [](qint64 k) {
             TSalaryLine line;
             line.idDepense = 1;
             line.type = SalaryLineType::Deduction;
             line.idDetail = k;
             TExpenseStore().AddSalaryLine(line);
         },
         "La retenue choisie a été supprimée par un autre utilisateur : rien n'a été enregistré."},
    };
    // `write`, run in a write operation, is refused with `refusal`; the operation is rolled back.
    const auto expectRefused = [](const std::function<void()>& write, const char* refusal) {
        // The guard spans both the write and the catch. ADD_FAILURE runs only if the write returns
        // without throwing.
        TWriteGuard guard;
        try {
            write();
            ADD_FAILURE() << "not refused";
        } catch (const TRefusalError& refused) {
            EXPECT_EQ(refused.refusal().message, QString::fromUtf8(refusal));
        }
    };
    // How many beneficiaries and salary lines are stored.
    const auto users = [] {
        // The two one-row count results are joined, so a single list compares both tables, for
        // example {"0", "0"} when both are empty.
        return CommittedRows("SELECT COUNT(*) FROM BENEF") + CommittedRows("SELECT COUNT(*) FROM DET_SALAIRE");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const QString keyField = QString::fromLatin1(c.key);
        // The row is inserted with key 0 and the stored key is read back as the table's maximum.
        Exec(QStringLiteral("INSERT INTO %1 (%2, LIBELLE) VALUES (0, 'EN USAGE')").arg(table, keyField));
        const qint64 key = Int(QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyField, table));
        // K is always bound, and B only when the SQL names it. rows::BindCodes then fills the
        // named type codes such as :SUPPLIER or :DEDUCTION. Each insert is committed.
        const auto bindUse = [&](const char* sql) {
            db::Query q(DM->LURDO, QString::fromLatin1(sql));
            q.setParam(QStringLiteral("K"), key);
            if (q.paramNames().contains(QStringLiteral("B")))
                q.setParam(QStringLiteral("B"), bank);
            rows::BindCodes(q);
            q.exec();
            DM->LURDO.commit();
        };
        if (c.lookAlike)
            bindUse(c.lookAlike);
        bindUse(c.use);
        const QStringList usedRows = users();
        const QString stored = QStringLiteral("SELECT LIBELLE FROM %1").arg(table);

        auto list = OpenList(table, keyField, QString::fromLatin1(c.caption), QString::fromLatin1(c.item), false, key);
        messages->clear();
        // The window refuses before asking, so the only message is the refusal, of type
        // information.
        list->btnDelete->click();
        EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(c.refusal)});
        ASSERT_FALSE(messages->calls().isEmpty());
        EXPECT_EQ(messages->calls()[0].type, mtInformation);
        TCodeTableStore store(table, keyField);
        // The store also refuses a direct Delete with the same text, without going through the
        // window.
        expectRefused([&] { store.Delete(key); }, c.refusal);
        EXPECT_EQ(CommittedRows(stored), QStringList{"EN USAGE"});
        EXPECT_EQ(users(), usedRows);

        // Unused, it goes after Yes; a write that names it then is refused.
        Exec(QStringLiteral("DELETE FROM BENEF"));
        Exec(QStringLiteral("DELETE FROM DET_SALAIRE"));
        list->model()->refresh();
        ASSERT_TRUE(list->model()->locate({db::Value(key)}));
        messages->clear();
        messages->answer(mrYes);
        list->btnDelete->click();
        EXPECT_EQ(messages->texts(), QStringList{"Etes-vous sûr de vouloir supprimer cet enregistrement ?"});
        EXPECT_TRUE(CommittedRows(stored).isEmpty());
        // A save naming the deleted code is refused, and the counts stay {"0", "0"}, so the
        // refused save added no row.
        expectRefused([&] { c.save(key); }, c.gone);
        EXPECT_EQ(users(), (QStringList{"0", "0"}));
        list->close();
    }
}

TEST_F(CodeTableTest, DatabaseErrorIsShownAndNothingIsWritten)
{
    AddGrades({"ADJOINT"});
    // The trigger rejects every update of GRADE, and it is committed before the list opens.
    DM->LURDO.execute("CREATE EXCEPTION E_REFUS 'mise a jour refusee'");
    DM->LURDO.execute("CREATE TRIGGER GRADE_REFUS FOR GRADE BEFORE UPDATE AS BEGIN EXCEPTION E_REFUS; END");
    DM->LURDO.commit();
    auto list = OpenList("GRADE", "ID_GRADE", "Grades");
    WithRecord(*list, [&](TfrmTable& r) {
        r.btnEdit->click();
        r.edLib->setText("PROFESSEUR");
        r.btnPost->click();
        // The failed save shows a single standard message carrying the database text and stays in
        // edit mode. Cancel then leaves edit mode before the helper returns.
        ASSERT_EQ(messages->calls().size(), 1);
        EXPECT_TRUE(messages->calls()[0].standard);
        EXPECT_TRUE(messages->calls()[0].text.contains("mise a jour refusee")) << messages->calls()[0].text.toStdString();
        EXPECT_EQ(r.Mode(), emEdit);
        r.btnCancel->click();
    });
    EXPECT_EQ(CommittedRows("SELECT LIBELLE FROM GRADE"), QStringList{"ADJOINT"});
}
