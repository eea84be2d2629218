// Budget nomenclature: the chapter checks in order, the refusals of a line in
// use, of a heading with lines under it and of a code change, a save refused
// for another user's change and dropped, the picker's chapter filter
// remembered in the settings file, a heading refused as a charged line, the
// search, the look of chapter headings, and the chapters' service
// observations following their code.
#include "RefDataSupport.h"

#include "common/SecondUser.h"
#include "common/WriteOutcome.h"
#include "core/IniFile.h"
#include "core/Refusal.h"
#include "data/WriteGuard.h"
#include "refdata/RefDataStore.h"
#include "refdata/UFNMSQL.h"
#include "refdata/UListBanque.h"
#include "refdata/UListBenef.h"
#include "refdata/UListFNM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Fixture for the budget nomenclature tests: SetUp adds five FNM rows over two chapters, and the
// helpers open the list window, read a row's key by its title and drive the record form that opens
// from the list.
class FNMTest : public RefDataTest {
protected:
    void SetUp() override
    {
        // The base fixture's SetUp runs before anything here, so the five rows are added on top of
        // whatever it prepares.
        RefDataTest::SetUp();
        // Each row gives chapter, article, paragraph and title; an empty article makes the row a
        // chapter heading (PERSONNEL, MATERIEL), and PRIMES sits at paragraph 01 under article 02
        // of 21-01. The two distinct chapters are what the picker's chapter box later counts.
        const char* lines[][4] = {
            {"21-01", "", "", "PERSONNEL"}, {"21-01", "01", "", "TRAITEMENTS"}, {"21-01", "02", "01", "PRIMES"},
            {"22-14", "", "", "MATERIEL"},  {"22-14", "03", "", "MOBILIER"},
        };
        // ID_FNM is passed as 0 and the tests never rely on it: every key is read back by title
        // through LineKey. Every seeded row gets RECTORAT -1 and SECTION 1.
        for (const auto& l : lines)
            Exec("INSERT INTO FNM (ID_FNM, CHAP, ART, PAR, INTITULE, RECTORAT, SECTION) VALUES (0, :C, :A, :P, :I, -1, 1)",
                 {{"C", QString(l[0])}, {"A", QString(l[1])}, {"P", QString(l[2])}, {"I", QString(l[3])}});
    }
    // Titles are unique in the seed, so the query matches one row; the tests read -1 as "no such
    // row", as in the deletion checks.
    static qint64 LineKey(const QString& title)
    {
        return Int("SELECT ID_FNM FROM FNM WHERE INTITULE=:I", {{"I", title}});
    }
    // The caller owns the returned window; select turns it into a picker, which shows the chapter
    // box and fills IdFnm, Chap, Art, Par and Intitule when a line is chosen.
    std::unique_ptr<TfrmListFNM> OpenList(bool select = false)
    {
        auto list = std::make_unique<TfrmListFNM>();
        list->SelectMode = select;
        list->show();
        return list;
    }
    // Reads the displayed text of column 3, the title, for each model row in order, so a chapter
    // filter shows up as a shorter list.
    static QStringList Titles(const TfrmListFNM& l)
    {
        QStringList out;
        for (int r = 0; r < l.model()->rowCount(); ++r)
            out << l.model()->displayText(r, 3);
        return out;
    }
    static void WithRecord(TfrmListFNM& list, const std::function<void(TfrmFNMSQL&)>& drive) { WithRecordOf(list, drive); }
    // Chooses a chapter in the box: open the list, pick, close it.
    static void ChooseChapter(TfrmListFNM& l, const QString& chapter)
    {
        // The choice is made while the popup is open, the way a user makes it; the tests show that
        // the filter follows the choice when the popup closes.
        l.cmbChap->showPopup();
        l.cmbChap->setCurrentIndex(l.cmbChap->findText(chapter));
        l.cmbChap->hidePopup();
        // Lets any queued handling of the closed popup run before the caller reads the rows.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(FNMTest, ChapterIsCheckedInOrderAndOnlyNewDuplicatesAreRefused)
{
    // The double space is part of the expected text and must match it exactly.
    const QString form = QStringLiteral("Le chapitre doit être sous la forme  nn-nn ! Ex. 22-14");
    const QString separator = QStringLiteral("Le séparateur du chapitre doit être : '-' !");
    struct Case {
        const char* chap;
        const char* art;
        QString message;
        const char* focus;
    };
    // The cases share one record form and run in order. Each refused case cancels back to browse
    // mode, so the next Add starts clean; only the last one, 22-14 article 05, is new and valid.
    // 22-14 article 03 is refused because MOBILIER already has it.
    const Case cases[] = {
        {"", "05", QStringLiteral("Le Chapitre est manquant !"), "edChap"},
        {"2214", "05", form, "edChap"},
        {"22-1", "05", form, "edChap"},
        {"AB-14", "05", form, "edChap"},
        {"1 -05", "05", form, "edChap"},
        {"22- 5", "05", form, "edChap"},
        {"-1-05", "05", form, "edChap"},
        {"+1-05", "05", form, "edChap"},
        {"22.14", "05", separator, "edChap"},
        {"22_14", "05", separator, "edChap"},
        {"22-14", "03", QStringLiteral("Cette imputation a déjà été saisie !"), "edChap"},
        {"22-14", "05", QString(), ""},
    };
    auto list = OpenList();
    WithRecord(*list, [&](TfrmFNMSQL& r) {
        for (const Case& c : cases) {
            // Cleared before every case so the comparison sees only that case's messages.
            messages->clear();
            r.btnAdd->click();
            r.edChap->setText(c.chap);
            r.edArt->setText(c.art);
            // The leading and trailing spaces are dropped on save: the key lookup and the
            // committed row both use "nouvel article d'été" without them.
            r.mmLib->setPlainText(QStringLiteral(" nouvel article d'été "));
            // Index 0 of the section box is stored as SECTION 1, as the committed row at the end
            // shows.
            r.cmbSection->setCurrentIndex(0);
            r.btnPost->click();
            // The chapter text is streamed into the failure output to name the case that failed.
            EXPECT_EQ(messages->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.chap;
            if (!c.message.isEmpty()) {
                EXPECT_EQ(messages->calls()[0].type, mtInformation);
                EXPECT_EQ(r.focusWidget()->objectName(), c.focus) << c.chap;
                // A refusal keeps the typed entry in insert mode, so Cancel is needed before the
                // next Add.
                EXPECT_EQ(r.Mode(), emInsert);
                r.btnCancel->click();
            }
        }
        EXPECT_EQ(r.Mode(), emBrowse);
        // After the valid save the form points at the stored row, found here by its trimmed title.
        EXPECT_EQ(r.IdFnm, LineKey(QStringLiteral("nouvel article d'été")));
        // An edit to the imputation of another line is refused as an insert is.
        r.btnEdit->click();
        // Entering edit mode puts the focus on the title, not on the code fields.
        EXPECT_EQ(r.focusWidget(), r.mmLib);
        // Article 03 turns the new line's code into 22-14|03, which is MOBILIER's, so the save is
        // refused even though the row being edited is a different one.
        r.edArt->setText("03");
        messages->clear();
        r.btnPost->click();
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Cette imputation a déjà été saisie !")});
        EXPECT_EQ(messages->calls()[0].type, mtInformation);
        EXPECT_EQ(r.Mode(), emEdit);
        r.btnCancel->click();
    });
    // A single matching row with article 05 shows that the refused edit wrote nothing.
    // SOUMIS_CHARGE 0 and ID_USER TESTEUR are filled in by the save, not by the form fields set
    // here.
    EXPECT_EQ(CommittedRows("SELECT CHAP, ART, PAR, INTITULE, RECTORAT, SECTION, SOUMIS_CHARGE, ID_USER FROM FNM "
                            "WHERE INTITULE LIKE 'nouvel%'"),
              QStringList{QStringLiteral("22-14|05||nouvel article d'été|-1|1|0|TESTEUR")});
}

// A heading under which lines stand is neither deleted nor given another
// code; a line in use keeps its chapter and its place (line or heading); the
// code of another line is refused. Each refusal leaves the rows as they were.
TEST_F(FNMTest, HeadingsAndLinesInUseKeepTheirPlace)
{
    // INDEMNITES is article 02 of 21-01, so the seeded PRIMES at 21-01|02|01 stands under it, and
    // it counts as a heading with a line beneath.
    Exec("INSERT INTO FNM (ID_FNM, CHAP, ART, PAR, INTITULE, RECTORAT, SECTION) VALUES (0, '21-01', '02', '', 'INDEMNITES', -1, 1)");
    // LOYERS gets a primitive budget further down, which puts it in use without any expense.
    Exec("INSERT INTO FNM (ID_FNM, CHAP, ART, PAR, INTITULE, RECTORAT, SECTION) VALUES (0, '23-05', '01', '', 'LOYERS', -1, 1)");
    // VIDE is a heading with nothing under it, so a later case can recode it freely.
    Exec("INSERT INTO FNM (ID_FNM, CHAP, ART, PAR, INTITULE, RECTORAT, SECTION) VALUES (0, '23-09', '', '', 'VIDE', -1, 1)");
    // One expense charged to MOBILIER puts that line in use.
    Exec("INSERT INTO DEPENSE (ID_DEPENSE, TYPE_DEPENSE, ID_BEN, ID_FNM) VALUES (1, :INVOICE, 1, :F)",
         {{"F", LineKey("MOBILIER")}});
    Exec("UPDATE FNM SET MT_BP=100 WHERE INTITULE='LOYERS'");
    const QString all = "SELECT CHAP, ART, PAR, INTITULE FROM FNM ORDER BY ID_FNM";
    // Snapshot of every code, compared after the refused deletions.
    const QStringList before = CommittedRows(all);

    // Deletion, from the list: a heading goes only when nothing stands under it.
    const QString underHeading = QStringLiteral("Des imputations figurent sous cet en-tête !\rSuppression impossible.");
    // PERSONNEL heads the whole of 21-01, while INDEMNITES heads only the paragraph line PRIMES;
    // both are refused the same way.
    for (const char* title : {"PERSONNEL", "INDEMNITES"}) {
        messages->clear();
        auto list = OpenList();
        // Locating by key makes that row current, so the list's Delete button acts on it.
        list->model()->locate({db::Value(LineKey(title))});
        list->btnDelete->click();
        EXPECT_EQ(messages->texts(), QStringList{underHeading}) << title;
    }
    EXPECT_EQ(CommittedRows(all), before);

    // Codes changed through the store.
    const QString inUse = QStringLiteral("Cette imputation est utilisée (budget, dépenses, fiches, transferts ou salaires) !");
    struct Case {
        const char* title;
        const char* chap;
        const char* art;
        const char* par;
        QString refusal;   // empty: stored
    };
    // Worked cases: TRAITEMENTS moved to 21-01|02|01 would take PRIMES's code. PERSONNEL or
    // INDEMNITES recoded would leave their lines without a heading. MOBILIER, which has an
    // expense, cannot leave 22-14. LOYERS, which has a budget, cannot drop its article.
    const Case cases[] = {
        {"TRAITEMENTS", "21-01", "02", "01", QStringLiteral("Cette imputation a déjà été saisie !")},
        {"PERSONNEL", "21-02", "", "", QStringLiteral("Des imputations figurent sous cet en-tête !\rSon code ne peut pas être modifié.")},
        {"INDEMNITES", "21-01", "04", "", QStringLiteral("Des imputations figurent sous cet en-tête !\rSon code ne peut pas être modifié.")},
        {"MOBILIER", "23-01", "03", "", inUse + QStringLiteral("\rSon chapitre ne peut pas être modifié.")},
        {"LOYERS", "23-05", "", "", inUse + QStringLiteral("\rElle doit rester une ligne du chapitre, avec son article.")},
        // Without its article, a line is a heading for the documents, whatever its paragraph.
        {"MOBILIER", "22-14", "", "03", inUse + QStringLiteral("\rElle doit rester une ligne du chapitre, avec son article.")},
        {"MOBILIER", "22-14", "04", "", QString()},   // within its chapter, still a line
        {"VIDE", "23-08", "", "", QString()},         // a heading with nothing under it
    };
    // A new store for each case, so no case depends on state left in a store by the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TNomenclatureStore store;
        // The entry is copied out of the store and only its three code fields are changed before
        // the update.
        TBudgetLineEntry line = *store.Read(LineKey(c.title));
        line.chap = QString::fromLatin1(c.chap);
        line.art = QString::fromLatin1(c.art);
        line.par = QString::fromLatin1(c.par);
        // Taken again for each case because the accepted cases change rows; a refusal must leave
        // exactly this state.
        const QStringList stored = CommittedRows(all);
        QString refused;
        try {
            // Commit is reached only when Update does not throw; on a refusal the guard leaves
            // scope without it, and the committed rows are checked unchanged.
            TWriteGuard write;
            store.Update(line);
            write.Commit();
        } catch (const TRefusalError& e) {
            refused = e.refusal().message;
        }
        // An empty string here means the update was accepted.
        EXPECT_EQ(refused, c.refusal);
        if (!c.refusal.isEmpty())
            EXPECT_EQ(CommittedRows(all), stored);
        else
            EXPECT_EQ(CommittedRows(QStringLiteral("SELECT CHAP, ART, PAR FROM FNM WHERE ID_FNM=%1").arg(line.id)),
                      QStringList{QStringLiteral("%1|%2|%3").arg(c.chap, c.art, c.par)});
    }
}

// Checks the title, section and social-charge rules, then the prefilling of a new line from the
// last saved line.
TEST_F(FNMTest, OtherChecksAndTheLastChapterPrefillingTheNextLine)
{
    auto list = OpenList();
    WithRecord(*list, [&](TfrmFNMSQL& r) {
        struct Case {
            const char* lib;
            int section;
            bool soumis;
            QString message;
            const char* focus;
        };
        // Worked cases: a blank title, then section -1 meaning nothing chosen, then index 1 with
        // charges ticked, which is refused. Index 0 with charges ticked is saved, and it is stored
        // as SECTION 1 with SOUMIS_CHARGE 1.
        const Case cases[] = {
            {"   ", 0, false, QStringLiteral("L'Intitulé  est manquant !"), "mmLib"},
            {"LIGNE", -1, false, QStringLiteral("La section  est manquante !"), "cmbSection"},
            {"LIGNE", 1, true, QStringLiteral("Seules les imputations de la section 1 sont soumises aux charges sociales !"), "chkSoumis"},
            {"LIGNE", 0, true, QString(), ""},
        };
        for (const Case& c : cases) {
            messages->clear();
            r.btnAdd->click();
            // Every case uses the same code; only the last one saves, so no duplicate refusal can
            // arise.
            r.edChap->setText("23-07");
            r.edArt->setText("02");
            r.mmLib->setPlainText(c.lib);
            r.cmbSection->setCurrentIndex(c.section);
            r.chkSoumis->setChecked(c.soumis);
            r.btnPost->click();
            EXPECT_EQ(messages->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
            if (!c.message.isEmpty()) {
                EXPECT_EQ(r.focusWidget()->objectName(), c.focus);
                r.btnCancel->click();
            }
        }
        // A new line starts with the chapter and article of the last save.
        r.btnAdd->click();
        EXPECT_EQ(r.edChap->text(), "23-07");
        EXPECT_EQ(r.edArt->text(), "02");
        EXPECT_EQ(r.edPar->text(), "");
        EXPECT_EQ(r.mmLib->toPlainText(), "");
        EXPECT_FALSE(r.chkSoumis->isChecked());
        // The chapter and article come prefilled, so the focus goes to the article field.
        EXPECT_EQ(r.focusWidget(), r.edArt);
    });
    // One row titled LIGNE shows that the refused attempts stored nothing.
    EXPECT_EQ(CommittedRows("SELECT CHAP, ART, SOUMIS_CHARGE, SECTION FROM FNM WHERE INTITULE='LIGNE'"),
              QStringList{"23-07|02|1|1"});
}

TEST_F(FNMTest, LineInUseIsNeverDeleted)
{
    const QString expenses = QStringLiteral("Des dépenses ont été saisies pour cette Imputation !\rSuppression impossible.");
    const QString budget = QStringLiteral("Un budget a été mis en place pour cette imputation !\rSuppression impossible.");
    struct Case {
        const char* name;
        const char* sql;   // :F is the line
        QString refusal;
    };
    // Each case puts MOBILIER in use in one way. The expense, salary, commitment and
    // regularisation cases get the expenses refusal; the budget amounts, budget sheet and transfer
    // cases get the budget one.
    const Case cases[] = {
        {"expense", "INSERT INTO DEPENSE (ID_DEPENSE, TYPE_DEPENSE, ID_BEN, ID_FNM) VALUES (1, :INVOICE, 1, :F)", expenses},
        {"salary line", "INSERT INTO DET_SALAIRE (ID_DET_SAL, ID_DEPENSE, ID_DETAIL, NO_ORD, TYPE_DET) VALUES (1, 9, :F, 1, :IMPUTATION)", expenses},
        {"commitment",
         "INSERT INTO ENT_ENG (ID_ENG, NO_ENG, ID_FNM, OBJET, ORIGINE) VALUES (1, '0002', :F, :EXPENSE_SHEET, :USER_ORIGIN)",
         expenses},
        {"payment-order regularisation",
         "INSERT INTO ENT_ENG_REG (ID_ENG, ID_FNM, ORIGINE) VALUES (1, :F, :PAYMENT_ORDERS)", expenses},
        {"primitive budget", "UPDATE FNM SET MT_BP=100 WHERE ID_FNM=:F", budget},
        {"amending budget", "UPDATE FNM SET MT_BS=-5 WHERE ID_FNM=:F", budget},
        {"budget sheet",
         "INSERT INTO ENT_ENG (ID_ENG, NO_ENG, ID_FNM, OBJET, ORIGINE) VALUES (1, '0001', :F, :ECONOMY, :PRIMITIVE)", budget},
        {"transfer", "INSERT INTO VIREMENT (ID_VIR, NOLINE, SENS, ID_FNM, MONTANT) VALUES (1, 1, :GIVING, :F, 10)", budget},
    };
    const qint64 line = LineKey("MOBILIER");
    for (const Case& c : cases) {
        // Every use table is emptied and the budget amounts are zeroed, so only the current case's
        // use remains.
        for (const char* table : {"DEPENSE", "DET_SALAIRE", "ENT_ENG", "ENT_ENG_REG", "VIREMENT"})
            Exec(QStringLiteral("DELETE FROM %1").arg(table));
        Exec("UPDATE FNM SET MT_BP=0, MT_BS=0");
        // :F binds the line's key; the other named values in the case SQL are bound by Exec
        // itself.
        Exec(c.sql, {{"F", line}});
        messages->clear();
        auto list = OpenList();
        list->model()->locate({db::Value(line)});
        list->btnDelete->click();
        EXPECT_EQ(messages->texts(), QStringList{c.refusal}) << c.name;
        // value(0) returns a default-constructed call when none was recorded, so a missing message
        // fails the check instead of reading out of range.
        EXPECT_EQ(messages->calls().value(0).type, mtWarning);
        messages->clear();
        // The record form's own Delete button must refuse with the same text as the list's.
        WithRecord(*list, [&](TfrmFNMSQL& r) {
            r.btnDelete->click();
            EXPECT_EQ(messages->texts(), QStringList{c.refusal}) << c.name << " (record)";
        });
        // The row is still there after both refusals.
        EXPECT_NE(LineKey("MOBILIER"), -1) << c.name;
    }
    // A free line goes after the confirmation.
    for (const char* table : {"DEPENSE", "DET_SALAIRE", "ENT_ENG", "ENT_ENG_REG", "VIREMENT"})
        Exec(QStringLiteral("DELETE FROM %1").arg(table));
    Exec("UPDATE FNM SET MT_BP=0, MT_BS=0");
    messages->clear();
    auto list = OpenList();
    list->model()->locate({db::Value(line)});
    list->btnDelete->click();
    // The confirmation is the only message, and the row is gone afterwards, so the stubbed answer
    // accepted it.
    EXPECT_EQ(messages->texts(), QStringList{"Etes-vous sûr de vouloir supprimer cette imputation ?"});
    EXPECT_TRUE(CommittedRows("SELECT * FROM FNM WHERE INTITULE='MOBILIER'").isEmpty());
    // Four of the five seeded rows remain, and the list's model already shows that.
    EXPECT_EQ(list->model()->rowCount(), 4);
}

// What kept a row from being deleted is asked again inside the deleting
// transaction: a budget line, a beneficiary or a bank that another user put to
// use while the question was on screen stays, and the user is told why.
TEST_F(FNMTest, ARowPutToUseWhileTheDeletionIsAskedStays)
{
    const qint64 line = LineKey("MOBILIER");
    // BNA starts unused: the beneficiary below points at bank 999, not at it.
    Exec("INSERT INTO BANQUE (ID_BANQUE, RS) VALUES (0, 'BNA')");
    const qint64 bank = Int("SELECT ID_BANQUE FROM BANQUE WHERE RS='BNA'");
    // The beneficiary starts with no expenses, so its deletion would otherwise go ahead.
    Exec("INSERT INTO BENEF (ID_BEN, TYPE_BEN, NOM, ID_BANQUE) VALUES (0, :SUPPLIER, 'SARL ALPHA', 999)");
    const qint64 ben = Int("SELECT ID_BEN FROM BENEF WHERE NOM='SARL ALPHA'");
    struct Case {
        const char* name;
        std::function<bool()> remove;
        const char* meanwhile;   // run when the question is asked
        QString refusal;
        const char* count;       // the row, still there
    };
    const Case cases[] = {
        {"budget line", [&] { return DeleteBudgetLine(line); },
         "INSERT INTO DEPENSE (ID_DEPENSE, TYPE_DEPENSE, ID_BEN, ID_FNM) VALUES (1, :INVOICE, 999, :K)",
         QStringLiteral("Des dépenses ont été saisies pour cette Imputation !\rSuppression impossible."),
         "SELECT COUNT(*) FROM FNM WHERE ID_FNM=:K"},
        {"beneficiary", [&] { return DeleteBeneficiary(ben); },
         "INSERT INTO DEPENSE (ID_DEPENSE, TYPE_DEPENSE, ID_BEN) VALUES (2, :INVOICE, :K)",
         QStringLiteral("Ce Bénéficiaire a déjà des dépenses !\rSuppression impossible."),
         "SELECT COUNT(*) FROM BENEF WHERE ID_BEN=:K"},
        {"bank", [&] { return DeleteBank(bank); },
         "INSERT INTO BENEF (ID_BEN, TYPE_BEN, NOM, ID_BANQUE) VALUES (0, :SUPPLIER, 'EURL BETA', :K)",
         QStringLiteral("Cette Banque est affectée à un bénéficiaire !\rSuppression impossible."),
         "SELECT COUNT(*) FROM BANQUE WHERE ID_BANQUE=:K"},
    };
    const qint64 keys[] = {line, ben, bank};
    // Saved so the default responder is back after each case and the rest of the fixture sees its
    // usual answers.
    const MessageResponder previous = CurrentMessageResponder();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        QStringList told;
        // Records every message. At the confirmation it runs the meanwhile SQL, so the use appears
        // after the question but before the deleting transaction checks again. It answers Yes when
        // that button is offered and Ok otherwise.
        SetMessageResponder([&](const MessageCall& call) {
            told << call.text;
            if (call.text.startsWith(QStringLiteral("Etes-vous sûr")))
                Exec(QString::fromLatin1(c.meanwhile), {{"K", keys[i]}});
            return call.buttons.testFlag(MsgButton::Yes) ? int(mrYes) : int(mrOk);
        });
        EXPECT_FALSE(c.remove());
        SetMessageResponder(previous);
        // Exactly two messages: the confirmation, then the refusal found by the second check.
        ASSERT_EQ(told.size(), 2);
        EXPECT_EQ(told.last(), c.refusal);
        // :K is replaced in the text because this count query is run without bound values.
        EXPECT_EQ(CommittedRows(QString::fromLatin1(c.count).replace(":K", QString::number(keys[i]))),
                  QStringList{"1"});
    }
}

// A line another user changed while it was being edited: the save is refused
// and asks; after "Non" the entry stays on screen in its mode, "Annuler" then
// shows the line as stored, and the next change is saved against it.
TEST_F(FNMTest, CancelAfterASaveRefusedForAnotherUsersChangeShowsTheStoredLine)
{
    const qint64 line = LineKey("MOBILIER");
    const QString stored = QStringLiteral("SELECT CHAP, ART, INTITULE FROM FNM WHERE ID_FNM=%1").arg(line);
    // A second connection whose change is committed while the first user's edit is still open.
    SecondUser other;
    auto list = OpenList();
    list->model()->locate({db::Value(line)});
    WithRecord(*list, [&](TfrmFNMSQL& r) {
        r.btnEdit->click();
        r.edArt->setText("04");
        r.mmLib->setPlainText("MOBILIER DE A");
        // The other user's title change is committed before Post, so the row no longer matches
        // what the form loaded.
        other.Run([&] { Exec("UPDATE FNM SET INTITULE='MOBILIER DE B' WHERE ID_FNM=:F", {{"F", line}}); });
        messages->clear();
        // The stub answers the question with No, so the save is dropped.
        messages->answer(mrNo);
        r.btnPost->click();
        EXPECT_EQ(messages->texts(), QStringList{TEditorWindow::RowChangedQuestion});
        EXPECT_EQ(r.Mode(), emEdit);
        EXPECT_TRUE(r.btnCancel->isEnabled());
        EXPECT_EQ(r.edArt->text(), "04");
        EXPECT_EQ(r.mmLib->toPlainText(), "MOBILIER DE A");
        // The stored row has B's title and the old article: nothing from A's entry was written.
        EXPECT_EQ(CommittedRows(stored), QStringList{"22-14|03|MOBILIER DE B"});

        // Cancel reloads the row as now stored, so the form shows article 03 and B's title.
        r.btnCancel->click();
        EXPECT_EQ(r.Mode(), emBrowse);
        EXPECT_EQ(r.edArt->text(), "03");
        EXPECT_EQ(r.mmLib->toPlainText(), "MOBILIER DE B");

        messages->clear();
        // The new edit starts from the reloaded row, so it saves without any question and keeps
        // B's title, ending as 22-14|04|MOBILIER DE B.
        r.btnEdit->click();
        r.edArt->setText("04");
        r.btnPost->click();
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(" | ").toStdString();
        EXPECT_EQ(r.Mode(), emBrowse);
    });
    EXPECT_EQ(CommittedRows(stored), QStringList{"22-14|04|MOBILIER DE B"});
}

TEST_F(FNMTest, PickerFiltersByChapterRemembersItAndReturnsTheLine)
{
    auto picker = OpenList(true);
    EXPECT_TRUE(picker->cmbChap->isVisible());
    // The two chapters of the seed, 21-01 and 22-14.
    EXPECT_EQ(picker->cmbChap->count(), 2);
    // All five rows show before a chapter is chosen.
    EXPECT_EQ(Titles(*picker).size(), 5);
    ChooseChapter(*picker, "22-14");
    EXPECT_EQ(Titles(*picker), (QStringList{"MATERIEL", "MOBILIER"}));
    // Panel 2 of the status bar holds the number of rows shown.
    EXPECT_EQ(picker->stBar->Panel(2), "2");
    // Row 1 of the filtered list, MATERIEL then MOBILIER, is MOBILIER.
    picker->model()->setCurrentRow(1);
    PressKey(picker->grdBudget, Qt::Key_Return);
    EXPECT_EQ(picker->IdFnm, LineKey("MOBILIER"));
    EXPECT_EQ(QStringList({picker->Chap, picker->Art, picker->Par, picker->Intitule}),
              (QStringList{"22-14", "03", "", "MOBILIER"}));
    // Choosing the chapter stored it under LIST_FNM/CHAP in the settings file.
    EXPECT_EQ(IniReadString(IniPath, "LIST_FNM", "CHAP"), "22-14");

    // The next picker starts filtered; opening the box and closing it without a choice shows every line.
    auto again = OpenList(true);
    EXPECT_EQ(again->cmbChap->currentText(), "22-14");
    EXPECT_EQ(Titles(*again).size(), 2);
    again->cmbChap->showPopup();
    again->cmbChap->hidePopup();
    QCoreApplication::processEvents();
    // Closing the popup without a choice clears the filter, so all five rows show again.
    EXPECT_EQ(Titles(*again).size(), 5);
    ChooseChapter(*again, "21-01");
    again->btnClose->click();
    // Closing without choosing leaves IdFnm at -1 and the title empty.
    EXPECT_EQ(again->IdFnm, -1);
    EXPECT_EQ(again->Intitule, "");
    // The last chapter chosen, 21-01, stays stored even though nothing was picked.
    EXPECT_EQ(IniReadString(IniPath, "LIST_FNM", "CHAP"), "21-01");

    // The plain list shows everything and forgets the chapter when it closes.
    auto plain = OpenList(false);
    EXPECT_FALSE(plain->cmbChap->isVisible());
    EXPECT_EQ(Titles(*plain).size(), 5);
    plain->btnClose->click();
    // The fallback "x" keeps an empty stored value apart from the fallback value.
    EXPECT_EQ(IniReadString(IniPath, "LIST_FNM", "CHAP", "x"), "");
}

// A picker of the line an amount is charged to refuses a chapter heading,
// however it is chosen, and stays open on it; other pickers (the listings'
// filters) return it.
TEST_F(FNMTest, APickerOfAChargedLineRefusesAChapterHeading)
{
    // The refusal names the heading's chapter, here 22-14 for MATERIEL.
    const QString refusal = QStringLiteral("L'imputation 22-14 est un en-tête de chapitre : aucun montant ne peut y "
                                           "être imputé !\rVeuillez sélectionner un article SVP.");
    const struct {
        const char* way;
        std::function<void(TfrmListFNM&)> choose;
    } ways[] = {
        {"OK", [](TfrmListFNM& p) { p.btnOk->click(); }},
        {"Enter", [](TfrmListFNM& p) { PressKey(p.grdBudget, Qt::Key_Return); }},
        {"double click",
         [](TfrmListFNM& p) {
             // Both clicks aim at the centre of the current row's cell in the grid's viewport,
             // where mouse events are received.
             QWidget* cells = p.grdBudget->viewport();
             const QPoint at = p.grdBudget->visualRect(p.grdBudget->currentIndex()).center();
             QTest::mouseClick(cells, Qt::LeftButton, {}, at);
             QTest::mouseDClick(cells, Qt::LeftButton, {}, at);
         }},
    };
    for (const auto& w : ways) {
        // true: the picker is for a line an amount is charged to and refuses a heading; false: a
        // filter picker, which returns the heading.
        for (const bool charged : {true, false}) {
            SCOPED_TRACE(std::string(w.way) + (charged ? " charged" : " filter"));
            auto picker = OpenList(true);
            // Set before the choice, since the refusal depends on it.
            picker->ChargedLine = charged;
            picker->model()->locate({db::Value(LineKey("MATERIEL"))});
            messages->clear();
            w.choose(*picker);
            // A refused picker stays open; an accepted choice closes it.
            EXPECT_EQ(picker->isVisible(), charged);
            EXPECT_EQ(messages->texts(), charged ? QStringList{refusal} : QStringList());
            EXPECT_EQ(picker->IdFnm, charged ? -1 : LineKey("MATERIEL"));
            if (!charged)
                continue;
            // After a refusal the same picker still accepts an article line chosen the same way.
            picker->model()->locate({db::Value(LineKey("MOBILIER"))});
            w.choose(*picker);
            EXPECT_FALSE(picker->isVisible());
            EXPECT_EQ(picker->IdFnm, LineKey("MOBILIER"));
        }
    }
}

// The list follows the chapter chosen in the open drop-down list at once, by
// a click on it or by the arrows and Enter, the way Qt applies the choice.
TEST_F(FNMTest, PickerFiltersOnTheChapterChosenByMouseOrByKeys)
{
    for (const bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "keys");
        auto picker = OpenList(true);
        picker->cmbChap->showPopup();
        QAbstractItemView* list = picker->cmbChap->view();
        ASSERT_TRUE(list->isVisible());
        // The row of 22-14 in the popup's model, the index both the mouse and the keys aim at.
        const QModelIndex chapter = list->model()->index(picker->cmbChap->findText("22-14"), 0);
        if (mouse) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(chapter).center());
        } else {
            // At most five Down presses, stopping once the chapter is current; the bound keeps the
            // loop finite if it is never reached.
            for (int i = 0; i < 5 && list->currentIndex() != chapter; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        }
        // Lets the closing popup's handling run before the filter is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(picker->cmbChap->currentText(), "22-14");
        EXPECT_EQ(Titles(*picker), (QStringList{"MATERIEL", "MOBILIER"}));
        EXPECT_EQ(picker->stBar->Panel(2), "2");
    }
}

TEST_F(FNMTest, FindLooksOnlyAmongTheShownLines)
{
    auto picker = OpenList(true);
    // With 21-01 chosen the list shows PERSONNEL, TRAITEMENTS and PRIMES, in that order.
    ChooseChapter(*picker, "21-01");
    struct Case {
        const char* typed;
        const char* current;
        QStringList messages;
    };
    const Case cases[] = {
        {"21-01", "PERSONNEL", {}},
        {"22-14", "PERSONNEL", {"22-14 : Ce chapitre est introuvable ! "}},   // hidden by the filter
    };
    for (const Case& c : cases) {
        messages->clear();
        // Row 2 of the filtered list is PRIMES; a search that fails leaves it current.
        picker->model()->setCurrentRow(2);
        // Answers the input dialog that Find opens, after checking its title and label.
        OnNextModal([&](QDialog* d) {
            auto* input = qobject_cast<QInputDialog*>(d);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->windowTitle(), "Rechercher un chapitre");
            EXPECT_EQ(input->labelText(), "Tapez le No du chapitre : ");
            input->setTextValue(c.typed);
            input->accept();
        });
        picker->btnFind->click();
        // A found chapter moves to its first row, the heading PERSONNEL; 22-14, hidden by the
        // filter, is not found and PRIMES stays current.
        EXPECT_EQ(picker->model()->current().asString("INTITULE"), c.typed == QString("21-01") ? c.current : "PRIMES");
        EXPECT_EQ(messages->texts(), c.messages);
    }
}

TEST_F(FNMTest, ChapterHeadingsAreBoldOnPaleGreen)
{
    auto list = OpenList();
    QueryTableModel* m = list->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        // A row counts as a heading when its article is empty, the same rule the nomenclature
        // checks use.
        const bool heading = m->row(r).asString("ART").isEmpty();
        EXPECT_EQ(m->data(m->index(r, 3), Qt::FontRole).value<QFont>().bold(), heading) << r;
        EXPECT_EQ(m->data(m->index(r, 3), Qt::BackgroundRole).value<QColor>(),
                  heading ? QColor(239, 254, 188) : QColor()) << r;
    }
}

// The service observations are the chapter's while a line has its code: they
// follow a code change that starts a chapter, go with the last line of their
// chapter, and a chapter started later with an old code starts without any.
namespace {

// Fixture for the service observations stored per chapter in OBS_SERVICE; it builds writes as
// functions so a test can run them at once through Outcome or hold them open on the second user.
class FNMObservationsTest : public FNMTest {
protected:
    // Only CHAP and OBS_BP vary; the other observation columns are fixed, since the checks read
    // only those two.
    static void AddObs(const char* chap, const char* bp)
    {
        Exec("INSERT INTO OBS_SERVICE (CHAP, OBS_BP, OBS_BS, OBS_BS_N, OBS_VIR_E, OBS_VIR_D) "
             "VALUES (:C, :BP, 'BS', 'BSN', 'VE', 'VD')",
             {{"C", QString::fromLatin1(chap)}, {"BP", QString::fromLatin1(bp)}});
    }
    static QStringList StoredObs() { return CommittedRows("SELECT CHAP, OBS_BP FROM OBS_SERVICE ORDER BY CHAP, OBS_BP"); }
    // Adds a heading titled DIVERS and returns the largest key, which is taken to be the row just
    // added.
    static qint64 AddHeading(const char* chap)
    {
        Exec("INSERT INTO FNM (ID_FNM, CHAP, ART, PAR, INTITULE, RECTORAT, SECTION) VALUES (0, :C, '', '', 'DIVERS', -1, 1)",
             {{"C", QString::fromLatin1(chap)}});
        return Int("SELECT MAX(ID_FNM) FROM FNM");
    }
    // The line `idFnm` given the chapter and article, in its own operation.
    static std::function<void()> Recode(qint64 idFnm, const char* chap, const char* art = "")
    {
        return [=] {
            TNomenclatureStore lines;
            TBudgetLineEntry entry = *lines.Read(idFnm);
            entry.chap = QString::fromLatin1(chap);
            entry.art = QString::fromLatin1(art);
            lines.Update(entry);
        };
    }
    static std::function<void()> Remove(qint64 idFnm)
    {
        return [=] { TNomenclatureStore().Delete(idFnm); };
    }
    static std::function<void()> SaveObs(const char* chap)
    {
        return [=] { TObservationStore().Insert(QString::fromLatin1(chap), {"B", "BS", "BSN", "VE", "VD"}); };
    }
    // The tests read an empty string as success, InProgress as a write waiting on another
    // transaction, and any other text as the refusal message.
    static QString Outcome(const std::function<void()>& write) { return WriteOutcome(write); }
};

} // namespace

TEST_F(FNMObservationsTest, ObservationsFollowTheirChapterAndGoWithItsLastLine)
{
    const qint64 alone = AddHeading("23-05");
    AddObs("23-05", "A");
    AddObs("22-14", "M");
    AddObs("24-01", "left by an older chapter");
    const qint64 mobilier = LineKey("MOBILIER");
    // Worked steps: 23-05's A follows its heading to 23-06. 22-14 keeps M because MATERIEL still
    // heads it when MOBILIER moves to 23-07. A goes when its only line becomes article 04 of
    // 22-14. The stale 24-01 entry goes when a new 24-01 heading is added. 23-07's N goes with
    // MOBILIER, its last line.
    const struct {
        const char* change;
        std::function<void()> write;
        QStringList observations;
    } steps[] = {
        {"heading given a new chapter", Recode(alone, "23-06"),
         {"22-14|M", "23-06|A", "24-01|left by an older chapter"}},
        {"a line leaves a chapter that keeps its heading", Recode(mobilier, "23-07", "03"),
         {"22-14|M", "23-06|A", "24-01|left by an older chapter"}},
        {"heading made an article of a chapter that has its own", Recode(alone, "22-14", "04"),
         {"22-14|M", "24-01|left by an older chapter"}},
        {"a chapter started with an old code", [] { AddObs("23-07", "N"); TNomenclatureStore().Insert({-1, "24-01", "", "", false, "NEUF", 1}); },
         {"22-14|M", "23-07|N"}},
        {"the last line of its chapter deleted", Remove(mobilier), {"22-14|M"}},
    };
    // Steps run in order, and each one starts from the rows the previous one left.
    for (const auto& s : steps) {
        EXPECT_EQ(Outcome(s.write), QString()) << s.change;
        EXPECT_EQ(StoredObs(), s.observations) << s.change;
    }
}

// A chapter left (its heading given another code, or deleted) and its
// observations saved at the same moment: the two run one after the other,
// and no observation is left without its chapter.
TEST_F(FNMObservationsTest, AChapterLeftWhileItsObservationsAreSavedKeepsNoneBehind)
{
    // The second connection holds a write open so the first one's write can be seen waiting on it.
    SecondUser b;
    // The observations saved first: the code change waits, then carries them.
    const qint64 first = AddHeading("23-05");
    // The observations for 23-05 are written and left uncommitted.
    b.Hold(SaveObs("23-05"));
    // The recode waits on the held save and reports InProgress without being applied.
    EXPECT_EQ(Outcome(Recode(first, "23-06")), InProgress);
    b.CommitHeld();
    // Run again after the commit, the recode goes through and carries B to 23-06.
    EXPECT_EQ(Outcome(Recode(first, "23-06")), QString());
    EXPECT_EQ(StoredObs(), QStringList{"23-06|B"});

    // The chapter left first: the save waits, then is refused.
    const struct {
        const char* change;
        const char* chap;
        std::function<std::function<void()>(qint64)> leave;
    } cases[] = {
        {"code change", "23-08", [](qint64 id) { return Recode(id, "23-09"); }},
        {"deletion", "23-10", [](qint64 id) { return Remove(id); }},
    };
    // For each way of leaving a chapter, the leave is held first, and the observation save waits
    // on it.
    for (const auto& c : cases) {
        const qint64 line = AddHeading(c.chap);
        b.Hold(c.leave(line));
        EXPECT_EQ(Outcome(SaveObs(c.chap)), InProgress) << c.change;
        b.CommitHeld();
        // Once the leave is committed, the retried save finds no chapter and stores nothing.
        EXPECT_EQ(Outcome(SaveObs(c.chap)), QStringLiteral("Le chapitre ") + c.chap
                                                + " n'existe plus dans la nomenclature : rien n'a été enregistré.")
            << c.change;
        // Only the observation from the first part remains.
        EXPECT_EQ(StoredObs(), QStringList{"23-06|B"}) << c.change;
    }
}
