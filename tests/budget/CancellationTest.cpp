// The cancellation window on a fresh year, driven through its controls and
// its selection dialog: a commitment cancelled gives its credit back and frees
// its expenses; deleting the cancellation puts the commitment back, unless one
// of its expenses was committed again; nothing is stored without a commitment
// chosen, and a save that fails half-way leaves nothing.
#include "budget/SheetStore.h"
#include "budget/UEngagement_Annul.h"
#include "budget/PolicyDeletion.h"
#include "budget/UGet_Eng.h"
#include "common/DocumentFixture.h"
#include "common/SecondUser.h"
#include "common/SheetRows.h"
#include "data/ShownRow.h"
#include "documents/DocumentBrowsing.h"
#include "reports/ReportForm.h"
#include "reports/UPreview.h"
#include "ui/QueryTableModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using rows::Money;
using rows::Write;

namespace {

class CancellationTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        supplier = rows::Beneficiary(QStringLiteral("SARL ALPHA"));
        line = rows::BudgetLine(QStringLiteral("22-03"), QStringLiteral("01"), QString(),
                                QStringLiteral("Fournitures de bureau"), Money("1000"));
        other = rows::BudgetLine(QStringLiteral("22-03"), QStringLiteral("02"), QString(),
                                 QStringLiteral("Consommables"), Money("500"));
        rows::PrimitiveSheet(line, Money("1000"));
        rows::PrimitiveSheet(other, Money("500"));
        // Sheets 0002 to 0007 of the line, 100.00, 120.00 ... each with one invoice.
        for (int i = 0; i < 6; ++i) {
            const Currency amount = Currency::fromUnits(100 + 20 * i);
            const qint64 e = rows::Expense(ExpenseKind::Invoice, line, supplier, amount, QStringLiteral("F-%1").arg(i));
            expenses << e;
            sheets << Sheet({e}, amount, QDate(2024, 3, 1 + i));
        }
        Sheet({rows::Expense(ExpenseKind::Invoice, other, supplier, Money("40"), QStringLiteral("G-1"))}, Money("40"),
              QDate(2024, 3, 2));
    }

    qint64 Sheet(std::initializer_list<qint64> items, Currency amount, const QDate& date)
    {
        return rows::UserSheet(items, amount, date);
    }

    std::unique_ptr<TfrmEngagement_Annul> Open(qint64 idEng = 0)
    {
        auto frm = std::make_unique<TfrmEngagement_Annul>();
        frm->IdEng = idEng;
        frm->show();
        QApplication::setActiveWindow(frm.get());
        return frm;
    }

    // New, the sheet chosen in the selection dialog, the date typed.
    void Enter(TfrmEngagement_Annul& frm, qint64 idEng, const QString& date = QStringLiteral("20/04/2024"))
    {
        frm.btnAdd->click();
        OnNextModal([idEng](QDialog* d) {
            auto* dialog = qobject_cast<TfrmGet_Eng*>(d);
            ASSERT_NE(nullptr, dialog);
            ASSERT_TRUE(dialog->Sheets()->locate({db::Value(idEng)}));
            dialog->btnOk->click();
        });
        frm.btnModifDet->click();
        QApplication::setActiveWindow(&frm);
        frm.Header().edDateE->setText(date);
    }

    qint64 Statut(qint64 idEng) { return CommittedInt(QStringLiteral("SELECT STATUT FROM ENT_ENG WHERE ID_ENG=:ID"), idEng); }
    Currency Committed(qint64 idFnm) { return DM->Queries().TotalCommittedAt(0, idFnm, QDate(2024, 12, 31)); }
    Currency BalanceAfterAll(qint64 idFnm) { return DM->Queries().CommitmentBalanceBefore(idFnm, QStringLiteral("9999")); }

    TSheetStore store;
    qint64 supplier = 0, line = 0, other = 0;
    QList<qint64> expenses, sheets;
};

} // namespace

// The selection dialog's balances, computed in one query, are the line's
// balances before each sheet.
TEST_F(CancellationTest, TheSelectionListsActiveCommitmentsWithTheirBalances)
{
    const QList<TCancellableSheet> rows = store.CancellableSheets();
    ASSERT_EQ(rows.size(), 7);   // the six sheets of 22-03-01, then the one of 22-03-02
    EXPECT_EQ(rows.first().art, QStringLiteral("01"));
    EXPECT_EQ(rows.last().art, QStringLiteral("02"));
    for (const TCancellableSheet& c : rows) {
        SCOPED_TRACE(c.sheet.number.toStdString());
        EXPECT_EQ(c.oldBalance, DM->Queries().CommitmentBalanceBefore(c.sheet.idFnm, c.sheet.number));
        EXPECT_EQ(c.NewBalance(), c.oldBalance - c.sheet.amount);
    }
    EXPECT_EQ(rows[3].sheet.number, QStringLiteral("0005"));
    EXPECT_EQ(rows[3].oldBalance, Money("640.00"));   // 1000 - 100 - 120 - 140
}

namespace {

// A sheet header stored as given, each value null when not given.
qint64 StoredSheet(const db::Value& idFnm, const db::Value& number, const db::Value& objet, const db::Value& origin,
                   const db::Value& amount, const db::Value& statut = db::Value(SheetInForce))
{
    const qint64 id = DM->NextGeneratorValue(QStringLiteral("GEN_ENGAGEMENT_ID"));
    Write([&] {
        rows::Exec(QStringLiteral("INSERT INTO ENT_ENG (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, OBJET, MONTANT, ORIGINE, "
                                  "STATUT, NO_VISA, DATE_VISA) VALUES (:ID, :NO, :D, :F, :OBJ, :M, :ORI, :ST, :V, :DV)"),
                   {{"ID", id}, {"NO", number}, {"D", QDate(2024, 4, 1)}, {"F", idFnm}, {"OBJ", objet}, {"M", amount},
                    {"ORI", origin}, {"ST", statut}, {"V", QStringLiteral("V-%1").arg(id)},
                    {"DV", QDate(2024, 4, 2)}});
    });
    return id;
}

// The selection as the running sums over each line's sheets gave it: the
// reference for the rows, their order and their balances.
QStringList SelectionByRunningSums()
{
    db::Query q(DM->LURDO, QStringLiteral(
        "SELECT S.ID_ENG, S.NO_ENG, S.DATE_ENG, S.ID_FNM, S.NO_VISA, S.DATE_VISA, S.MONTANT, F.CHAP, F.ART, F.PAR, "
        "S.UP_TO - S.SAME AS ANC_SOLDE "
        "FROM (SELECT E.ID_ENG, E.NO_ENG, E.DATE_ENG, E.ID_FNM, E.NO_VISA, E.DATE_VISA, E.MONTANT, E.ORIGINE, "
        "             E.STATUT, "
        "             SUM(IIF(E.MONTANT <> 0 AND E.NO_ENG IS NOT NULL, "
        "                     IIF(COALESCE(E.OBJET, :EXPENSE) = :EXPENSE, -ABS(E.MONTANT), ABS(E.MONTANT)), 0)) "
        "                 OVER (PARTITION BY E.ID_FNM ORDER BY E.NO_ENG) AS UP_TO, "
        "             SUM(IIF(E.MONTANT <> 0 AND E.NO_ENG IS NOT NULL, "
        "                     IIF(COALESCE(E.OBJET, :EXPENSE) = :EXPENSE, -ABS(E.MONTANT), ABS(E.MONTANT)), 0)) "
        "                 OVER (PARTITION BY E.ID_FNM, E.NO_ENG) AS SAME "
        "      FROM ENT_ENG E) S "
        "LEFT JOIN FNM F ON F.ID_FNM = S.ID_FNM "
        "WHERE COALESCE(S.ORIGINE, :USER_ORIGIN) = :USER_ORIGIN AND COALESCE(S.STATUT, :IN_FORCE) = :IN_FORCE "
        "AND S.ID_FNM > 0 "
        "ORDER BY F.CHAP, F.ART, F.PAR, S.NO_ENG, S.ID_ENG"));
    q.setParam(QStringLiteral("EXPENSE"), toDb(SheetObject::Expense));
    q.setParam(QStringLiteral("USER_ORIGIN"), toDb(SheetOrigin::User));
    q.setParam(QStringLiteral("IN_FORCE"), SheetInForce);
    q.open();
    QStringList out;
    for (int r = 0; r < q.rowCount(); ++r) {
        const auto text = [&](int c) { return db::toText(q.at(r, c)).trimmed(); };
        out << QStringLiteral("%1 %2 %3 %4-%5-%6 %7 %8 %9 %10 old %11")
                   .arg(text(0), text(1), db::toDate(q.at(r, 2)).toString(Qt::ISODate), text(7), text(8), text(9),
                        text(4), db::toDate(q.at(r, 5)).toString(Qt::ISODate), db::toCurrency(q.at(r, 6)).formatMoney(),
                        text(3), db::toCurrency(q.at(r, 10)).formatMoney());
    }
    return out;
}

QStringList Shown(const QList<TCancellableSheet>& sheets)
{
    QStringList out;
    for (const TCancellableSheet& c : sheets)
        out << QStringLiteral("%1 %2 %3 %4-%5-%6 %7 %8 %9 %10 old %11")
                   .arg(QString::number(c.sheet.id), c.sheet.number, c.sheet.date.toString(Qt::ISODate), c.chap, c.art,
                        c.par, c.sheet.visaNumber, c.sheet.visaDate.toString(Qt::ISODate), c.sheet.amount.formatMoney(),
                        QString::number(c.sheet.idFnm), c.oldBalance.formatMoney());
    return out;
}

} // namespace

// The selection reads the year's sheets once and sums each line's balance as
// its sheets come: the same rows, order and balances as the running sums,
// whatever the sheets hold (numbers repeated or missing, amounts nil or
// negative, objects and origins missing, cancelled sheets, other kinds of
// sheets, lines of the same codes, a line without codes, a sheet whose line
// is gone). Its first screen is the whole list's first rows.
TEST_F(CancellationTest, TheSelectionIsTheRunningSumsListAndItsFirstScreenItsFirstRows)
{
    const db::Value none;
    const auto user = db::Value(toDb(SheetOrigin::User));
    const auto expense = db::Value(toDbValue(SheetObject::Expense));
    const auto economy = db::Value(toDbValue(SheetObject::Economy));
    const auto no = [](const char* n) { return db::Value(QString::fromLatin1(n)); };
    const auto money = [](const char* m) { return db::Value(Money(m)); };

    // A line sorted before the fixture's: every odd sheet.
    const qint64 first = rows::BudgetLine(QStringLiteral("21-01"), QStringLiteral("01"), QStringLiteral("01"),
                                          QStringLiteral("Premier"));
    const db::Value f(first);
    StoredSheet(f, no("0001"), economy, db::Value(toDb(SheetOrigin::PrimitiveBudget)), money("1000"));
    StoredSheet(f, no("0003"), expense, user, money("50"));
    StoredSheet(f, no("0003"), expense, user, money("30"));
    StoredSheet(f, no("0002"), expense, user, money("20"));
    StoredSheet(f, no("0004"), economy, db::Value(toDb(SheetOrigin::Transfer)), money("200"));
    StoredSheet(f, no("0005"), expense, user, money("70"), db::Value(qint64(1)));   // cancelled
    StoredSheet(f, none, expense, user, money("15"));
    StoredSheet(f, no("0006"), expense, user, money("0"));
    StoredSheet(f, no("0007"), expense, user, money("-40"));
    StoredSheet(f, no("0008"), none, user, money("11"));
    StoredSheet(f, no("0009"), expense, none, money("12"));
    StoredSheet(f, no("0010"), expense, user, money("13"), none);
    StoredSheet(f, no("0011"), economy, db::Value(toDb(SheetOrigin::Cancellation)), money("70"));
    StoredSheet(f, no("0012"), expense, user, none);
    // Three lines of the same codes, their numbers interleaved: a first
    // screen cut among them would miss the last one's first sheet.
    QList<qint64> twins;
    for (const char* title : {"A", "B", "C"})
        twins << rows::BudgetLine(QStringLiteral("20-09"), QStringLiteral("01"), QString(), QString::fromLatin1(title));
    for (const auto& [twin, number, amount] : {std::tuple{0, "0003", "5"}, std::tuple{1, "0004", "6"},
                                               std::tuple{2, "0002", "7"}, std::tuple{0, "0005", "8"}})
        StoredSheet(db::Value(twins[twin]), no(number), expense, user, money(amount));
    // A line without codes; sheets of no line.
    Write([] { rows::Exec(QStringLiteral("INSERT INTO FNM (INTITULE, RECTORAT, SECTION) VALUES ('X', 0, 2)")); });
    const db::Value bare(rows::Scalar(QStringLiteral("SELECT MAX(ID_FNM) FROM FNM")));
    StoredSheet(bare, no("0002"), expense, user, money("9"));
    StoredSheet(bare, no("0001"), economy, db::Value(toDb(SheetOrigin::PrimitiveBudget)), money("90"));
    StoredSheet(none, no("0002"), expense, user, money("3"));
    StoredSheet(db::Value(qint64(-1)), no("0002"), expense, user, money("4"));

    const QStringList reference = SelectionByRunningSums();
    const QList<TCancellableSheet> whole = store.CancellableSheets();
    EXPECT_EQ(Shown(whole), reference);
    ASSERT_EQ(whole.size(), 22);

    for (int count = 0; count <= whole.size() + 1; ++count) {
        SCOPED_TRACE(count);
        const QList<TCancellableSheet> firstRows = store.FirstCancellableSheets(count);
        EXPECT_LE(firstRows.size(), count);
        EXPECT_EQ(count > 0, !firstRows.isEmpty());
        EXPECT_EQ(Shown(firstRows), Shown(whole.mid(0, firstRows.size())));
    }
    EXPECT_EQ(store.FirstCancellableSheets(whole.size()).size(), whole.size());

    // A sheet whose line is gone comes first in the whole list, among the
    // sheets of the line without codes.
    StoredSheet(db::Value(qint64(30000)), no("0001"), expense, user, money("2"));
    StoredSheet(db::Value(qint64(30000)), no("0003"), expense, user, money("1"));
    EXPECT_EQ(Shown(store.CancellableSheets()), SelectionByRunningSums());
    // The first screen begins with them as well.
    EXPECT_EQ(Shown(store.FirstCancellableSheets(3)), Shown(store.CancellableSheets().mid(0, 3)));
}

// A commitment cancelled: a numbered sheet on its line gives its amount back,
// the sheet is marked, its expense is free again; deleting the cancellation
// puts everything back.
TEST_F(CancellationTest, CancellingThenDeletingTheCancellation)
{
    const qint64 cancelled = sheets[3];   // 0005, 160.00
    const Currency committedBefore = Committed(line);
    const Currency balanceBefore = BalanceAfterAll(line);
    EXPECT_EQ(DM->Queries().GetExpenseState(expenses[3]), ExpenseState::Committed);

    auto frm = Open();
    EXPECT_EQ(MaxDocLines, 20);
    EXPECT_EQ(frm->IdEng, -1);
    Enter(*frm, cancelled);
    EXPECT_EQ(frm->Header().edNoFiche->text(), QStringLiteral("0008"));
    EXPECT_EQ(frm->lNum->text(), QStringLiteral("0005"));
    EXPECT_EQ(frm->lImput->text(), QStringLiteral("22-03-01"));
    EXPECT_EQ(frm->lInt->text(), QStringLiteral("Fournitures de bureau"));
    EXPECT_EQ(frm->mmObs->toPlainText(), QStringLiteral("DESENGAGEMENT DE LA FICHE D'ENGAGEMENT No 0005 DU  04/03/2024"));
    EXPECT_EQ(frm->Balances().lOldSolde->text(), balanceBefore.formatMoney());
    EXPECT_EQ(frm->Balances().lMontant->text(), QStringLiteral("160.00"));
    EXPECT_EQ(frm->Balances().lNewSolde->text(), (balanceBefore + Money("160")).formatMoney());
    EXPECT_FALSE(frm->btnModifDet->isEnabled());
    QTest::keyClick(frm.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(frm->Mode(), emBrowse) << messages->texts().join(" | ").toStdString();

    const qint64 id = frm->IdEng;
    EXPECT_EQ(Statut(cancelled), id);
    EXPECT_EQ(CommittedText(QStringLiteral("SELECT NO_ENG FROM ENT_ENG WHERE ID_ENG=:ID"), id), QStringLiteral("0008"));
    EXPECT_EQ(CommittedText(QStringLiteral("SELECT ORIGINE FROM ENT_ENG WHERE ID_ENG=:ID"), id), QStringLiteral("1"));
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT OBJET FROM ENT_ENG WHERE ID_ENG=:ID"), id), 1);
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT ID_ORIGINE FROM ENT_ENG WHERE ID_ENG=:ID"), id), cancelled);
    EXPECT_EQ(CommittedMoney(QStringLiteral("SELECT MONTANT FROM ENT_ENG WHERE ID_ENG=:ID"), id), Money("160"));
    EXPECT_EQ(CommittedLines(QStringLiteral("DET_ENG"), QStringLiteral("ID_ENG"), id),
              QStringList{QStringLiteral("1:%1").arg(cancelled)});
    EXPECT_EQ(Committed(line), committedBefore - Money("160"));
    EXPECT_EQ(BalanceAfterAll(line), balanceBefore + Money("160"));
    EXPECT_EQ(DM->Queries().GetExpenseState(expenses[3]), ExpenseState::Free);
    EXPECT_EQ(store.CancellableSheets().size(), 6);
    EXPECT_EQ(store.CancelledBy(cancelled), QStringLiteral("0008"));

    // Deleted: the commitment stands again.
    messages->clear();
    frm->btnDelete->click();
    EXPECT_EQ(messages->texts(), (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette fiche ?"),
                                              QStringLiteral("Confirmez la suppression définitive de cette fiche ?")}));
    EXPECT_EQ(Statut(cancelled), 0);
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT COUNT(*) FROM ENT_ENG WHERE ID_ENG=:ID"), id), 0);
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT COUNT(*) FROM DET_ENG WHERE ID_ENG=:ID"), id), 0);
    EXPECT_EQ(Committed(line), committedBefore);
    EXPECT_EQ(BalanceAfterAll(line), balanceBefore);
    EXPECT_EQ(DM->Queries().GetExpenseState(expenses[3]), ExpenseState::Committed);
    EXPECT_EQ(frm->IdEng, -1);
}

// Deleting a cancellation is refused while an expense it freed stands on
// another active sheet: the commitment would hold it twice.
TEST_F(CancellationTest, DeletionRefusedOnceAFreedExpenseIsCommittedAgain)
{
    const qint64 cancelled = sheets[5];
    auto frm = Open();
    Enter(*frm, cancelled);
    frm->btnPost->click();
    const qint64 id = frm->IdEng;
    ASSERT_EQ(Statut(cancelled), id);
    const qint64 again = Sheet({expenses[5]}, Money("200"), QDate(2024, 5, 2));
    const QString againNumber = CommittedText(QStringLiteral("SELECT NO_ENG FROM ENT_ENG WHERE ID_ENG=:ID"), again);

    messages->clear();
    frm->btnDelete->click();
    // Decided before the deletion's questions: the refusal alone is told.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("La dépense N° F-5 de la fiche annulée est de nouveau engagée "
                                                            "sur la fiche N° ") + againNumber +
                                             QStringLiteral(" !\rSuppression impossible.")});
    EXPECT_EQ(Statut(cancelled), id);
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT COUNT(*) FROM ENT_ENG WHERE ID_ENG=:ID"), id), 1);
    EXPECT_EQ(frm->IdEng, id);
}

// Deleting a cancellation commits its sheet again, tested as a new sheet's
// expense is under the commitment policy: 200.00 freed and committed again by
// another sheet, on a line of 1 000.00 holding 900.00. The refusal or the
// question comes before the deletion's two questions, so that only a deletion
// that can be made is asked about.
TEST_F(CancellationTest, DeletionCommitsTheSheetAgainUnderTheCommitmentPolicy)
{
    const qint64 cancelled = sheets[5];   // 0007, 200.00
    auto frm = Open();
    Enter(*frm, cancelled);
    frm->btnPost->click();
    const qint64 id = frm->IdEng;
    ASSERT_EQ(Statut(cancelled), id);
    Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("200"), QStringLiteral("H-1"))}, Money("200"),
          QDate(2024, 5, 2));
    ASSERT_EQ(Committed(line), Money("900"));

    const QString question = QStringLiteral("Crédit insuffisant pour engager !\rVoulez-vous, tout de même, continuer ?");
    DeleteUnderPolicies(
        {
            {1, mrYes, {QStringLiteral("Crédit insuffisant pour engager cette dépense !")}, false},
            {2, mrNo, {question}, false},
            {2, mrYes,
             {question, QStringLiteral("Etes-vous sûr de vouloir supprimer cette fiche ?"),
              QStringLiteral("Confirmez la suppression définitive de cette fiche ?")},
             true},
        },
        DecisionCommit, *messages, frm->btnDelete, [&](const PolicyDeletion& c) {
            EXPECT_EQ(Statut(cancelled), c.deleted ? SheetInForce : id);
            EXPECT_EQ(CommittedInt(QStringLiteral("SELECT COUNT(*) FROM ENT_ENG WHERE ID_ENG=:ID"), id),
                      c.deleted ? 0 : 1);
            EXPECT_EQ(Committed(line), c.deleted ? Money("1100") : Money("900"));
        });
}

// The deletion is decided before its questions as it would be made: while
// another user commits on the line the sheet would commit again, it is told
// at once and nothing is asked; once that user is done, it is asked and made.
TEST_F(CancellationTest, ADeletionMeetingAnotherUsersOperationIsToldBeforeItsQuestions)
{
    const qint64 cancelled = sheets[1];
    auto frm = Open();
    Enter(*frm, cancelled);
    frm->btnPost->click();
    const qint64 id = frm->IdEng;
    ASSERT_EQ(Statut(cancelled), id);

    SecondUser b;
    b.Hold([&] { LockRow(QStringLiteral("FNM"), QStringLiteral("ID_FNM"), line); });
    messages->clear();
    messages->answer(mrYes);
    frm->btnDelete->click();
    ASSERT_EQ(messages->texts().size(), 1) << messages->texts().join(" | ").toStdString();
    EXPECT_TRUE(messages->texts().first().startsWith(
        QStringLiteral("Ces informations sont en cours de modification par un autre utilisateur")));
    EXPECT_EQ(Statut(cancelled), id);

    b.CommitHeld();
    messages->clear();
    frm->btnDelete->click();
    EXPECT_EQ(messages->texts(), (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette fiche ?"),
                                              QStringLiteral("Confirmez la suppression définitive de cette fiche ?")}));
    EXPECT_EQ(Statut(cancelled), SheetInForce);
}

// A cancellation given another sheet puts the one it cancelled back in force
// as its deletion does, tested for the line's credit once the sheet chosen is
// out of the line's commitments: a line of 1 000.00 holding 950.00 with
// 200.00 cancelled.
TEST_F(CancellationTest, ACancellationGivenAnotherSheetPutsTheFirstBackInForce)
{
    TSheet c;
    c.number = QStringLiteral("0008");
    c.date = QDate(2024, 4, 20);
    c.idOrigine = sheets[5];   // 200.00
    qint64 id = 0;
    Write([&] { ASSERT_TRUE(store.InsertCancellation(c, &id)); });
    Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("250"), QStringLiteral("H-1"))}, Money("250"),
          QDate(2024, 5, 2));
    ASSERT_EQ(Committed(line), Money("950"));
    const TCreditLeave refusing{1, {}};
    const struct {
        const char* name;
        int chosen;   // the sheet chosen instead
        TCreditLeave leave;
        qint64 shortLine;
        int cancelledAfter;   // the sheet cancelled afterwards
    } cases[] = {
        {"100.00 for 200.00: short", 0, refusing, line, 5},
        {"180.00 for 200.00: within the credit", 4, refusing, -1, 4},
        {"100.00 for 180.00, the line let go", 0, TCreditLeave{2, {line}}, -1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TSheet header = *store.Read(id);
        const qint64 previous = header.idOrigine;
        const TSheet chosen = *store.Read(sheets[k.chosen]);
        header.idOrigine = chosen.id;
        header.amount = chosen.amount;
        TCancellationSaved saved;
        {
            TWriteGuard write;
            saved = store.UpdateCancellation(header, previous, k.leave);
            if (saved.stored)
                write.Commit();
        }
        EXPECT_EQ(saved.shortLine, k.shortLine);
        EXPECT_EQ(saved.stored, k.shortLine < 0);
        for (int i = 0; i < sheets.size(); ++i)
            EXPECT_EQ(Statut(sheets[i]), i == k.cancelledAfter ? id : SheetInForce) << i;
    }
    EXPECT_EQ(Committed(line), Money("1050"));
}

// A cancellation older data stored without a sheet is given one when it is
// changed: it takes the amount and line of that sheet as the save finds it,
// not as it was read when chosen (another user added a 60.00 expense to it
// meanwhile), so that it gives back what the sheet now takes out.
TEST_F(CancellationTest, ASheetChosenForAStoredCancellationGivesItsAmountAsSaved)
{
    const qint64 id = rows::SheetHeader(-1, QStringLiteral("0008"), SheetObject::Economy, SheetOrigin::Cancellation,
                                        Currency(), -1, QString());
    TSheet header = *store.Read(id);
    const TSheet chosen = *store.Read(sheets[2]);   // 140.00
    header.idOrigine = chosen.id;
    header.idFnm = chosen.idFnm;
    header.amount = chosen.amount;
    Write([&] {
        store.AddExpenseLine(chosen.id, rows::Expense(ExpenseKind::Invoice, line, supplier, Money("60")), Money("60"));
    });

    TCancellationSaved saved;
    Write([&] { saved = store.UpdateCancellation(header, -1, TCreditLeave{}); });
    EXPECT_TRUE(saved.stored);
    EXPECT_EQ(Statut(chosen.id), id);
    EXPECT_EQ(CommittedMoney(QStringLiteral("SELECT MONTANT FROM ENT_ENG WHERE ID_ENG=:ID"), id), Money("200"));
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT ID_FNM FROM ENT_ENG WHERE ID_ENG=:ID"), id), line);
    EXPECT_EQ(CommittedMoney(QStringLiteral("SELECT MONTANT FROM DET_ENG WHERE ID_ENG=:ID"), id), Money("200"));
    // What the line's balance moved: the sheet's 200.00 taken out, then given back.
    EXPECT_EQ(BalanceAfterAll(line), Money("1000") - Money("100") - Money("120") - Money("160") - Money("180")
                                         - Money("200"));
}

// Deleting a cancellation is refused once an expense it freed has been given
// another amount or budget line: the commitment back in force would count it
// as it was, on a line that no longer holds it.
TEST_F(CancellationTest, DeletionRefusedOnceAFreedExpenseIsChanged)
{
    const struct {
        const char* name;
        QString change;
        db::Value value;
    } cases[] = {{"amount", QStringLiteral("UPDATE DEPENSE SET MONTANT=:V WHERE ID_DEPENSE=:ID"), db::Value(Money("250"))},
                 {"budget line", QStringLiteral("UPDATE DEPENSE SET ID_FNM=:V WHERE ID_DEPENSE=:ID"), db::Value(other)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int i = int(&c - cases);
        const qint64 cancelled = sheets[4 + i];
        auto frm = Open();
        Enter(*frm, cancelled);
        frm->btnPost->click();
        const qint64 id = frm->IdEng;
        ASSERT_EQ(Statut(cancelled), id);
        const Currency committed = Committed(line);
        rows::Exec(c.change, {{QStringLiteral("V"), c.value}, {QStringLiteral("ID"), expenses[4 + i]}});
        DM->CommitWork();

        messages->clear();
        frm->btnDelete->click();
        EXPECT_EQ(messages->texts().last(), QStringLiteral("La dépense N° F-%1 de la fiche annulée a été modifiée depuis "
                                                           "son désengagement !\rSuppression impossible.")
                                                .arg(4 + i));
        EXPECT_EQ(Statut(cancelled), id);
        EXPECT_EQ(CommittedInt(QStringLiteral("SELECT COUNT(*) FROM ENT_ENG WHERE ID_ENG=:ID"), id), 1);
        EXPECT_EQ(Committed(line), committed);
        EXPECT_EQ(frm->IdEng, id);
    }
}

// What is refused stores nothing: a save before a commitment is chosen, a
// number older than an earlier-numbered sheet's date, a sheet cancelled
// meanwhile, a failure of the engine half-way through the save.
TEST_F(CancellationTest, RefusedAndFailedSavesLeaveNothing)
{
    rows::Exec(QStringLiteral("CREATE EXCEPTION NO_MARK 'marquage impossible'"));
    DM->CommitWork();
    const QString sheetsSql = QStringLiteral("SELECT COUNT(*) FROM ENT_ENG WHERE ID_ENG<>:ID");
    const QString linesSql = QStringLiteral("SELECT COUNT(*) FROM DET_ENG WHERE ID_ENG<>:ID");
    struct Case {
        const char* name;
        std::function<void(TfrmEngagement_Annul&)> enter;
        const char* message;   // the engine's error when it has no message of its own
    };
    const std::vector<Case> cases = {
        {"no commitment chosen",
         [](TfrmEngagement_Annul& f) {
             f.btnAdd->click();
             f.Header().edDateE->setText(QStringLiteral("20/04/2024"));
         },
         "Choisissez la fiche d'engagement à annuler !"},
        {"a date before an earlier sheet's",
         [this](TfrmEngagement_Annul& f) { Enter(f, sheets[1], QStringLiteral("05/03/2024")); },
         "Incohérence entre le No de la fiche et sa Date !\r\rFiche actuelle No : 0008, Datée du : 05/03/2024\r"
         "Fiche précédente No : 0007,  Datée du : 06/03/2024"},
        {"a wrong visa date and a date before an earlier sheet's: the date's coherence first",
         [this](TfrmEngagement_Annul& f) {
             Enter(f, sheets[1], QStringLiteral("05/03/2024"));
             f.Header().edDateVisa->setText(QStringLiteral("31/02/2024"));
         },
         "Incohérence entre le No de la fiche et sa Date !"},
        {"cancelled meanwhile",
         [this](TfrmEngagement_Annul& f) {
             Enter(f, sheets[1]);
             Write([&] { rows::Exec(QStringLiteral("UPDATE ENT_ENG SET STATUT=9999 WHERE ID_ENG=:ID"),
                                    {{"ID", sheets[1]}}); });
         },
         "Cette fiche d'engagement est déjà annulée !"},
        {"the engine refuses the mark",
         [this](TfrmEngagement_Annul& f) {
             rows::Exec(QStringLiteral("CREATE TRIGGER NO_MARK_BU FOR ENT_ENG BEFORE UPDATE AS BEGIN "
                                       "IF (NEW.STATUT <> OLD.STATUT) THEN EXCEPTION NO_MARK; END"));
             DM->CommitWork();
             Enter(f, sheets[2]);
         },
         "marquage impossible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frm = Open();
        c.enter(*frm);
        const qint64 before = CommittedInt(sheetsSql, 0), beforeLines = CommittedInt(linesSql, 0);
        messages->clear();
        frm->btnPost->click();
        ASSERT_EQ(messages->texts().size(), 1);
        EXPECT_TRUE(messages->texts().first().contains(QString::fromUtf8(c.message)))
            << messages->texts().first().toStdString();
        EXPECT_EQ(frm->Mode(), emInsert);
        EXPECT_EQ(CommittedInt(sheetsSql, 0), before);
        EXPECT_EQ(CommittedInt(linesSql, 0), beforeLines);
        EXPECT_EQ(Statut(sheets[2]), 0);
        EXPECT_EQ(store.CancellationKeys().size(), 0);
        frm->close();
    }
}

// The proposed number is checked again inside the saving transaction: a
// sheet given that number on the line meanwhile makes the cancellation take
// the next one, shown before it is saved, so no line holds a number twice.
TEST_F(CancellationTest, ANumberTakenMeanwhileIsProposedAgain)
{
    auto frm = Open();
    Enter(*frm, sheets[1]);
    ASSERT_EQ(frm->Header().edNoFiche->text(), QStringLiteral("0008"));
    const qint64 meanwhile =
        Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("10"), QStringLiteral("H-1"))}, Money("10"),
              QDate(2024, 4, 1));
    ASSERT_EQ(CommittedText(QStringLiteral("SELECT NO_ENG FROM ENT_ENG WHERE ID_ENG=:ID"), meanwhile),
              QStringLiteral("0008"));

    messages->clear();
    frm->btnPost->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Le N° de Fiche 0008 existe déjà pour cette imputation !\r"
                                                            "La fiche prend le N° 0009.")});
    EXPECT_EQ(frm->Mode(), emInsert);
    EXPECT_EQ(Statut(sheets[1]), 0);
    EXPECT_EQ(store.CancellationKeys().size(), 0);
    EXPECT_EQ(frm->Header().edNoFiche->text(), QStringLiteral("0009"));
    EXPECT_EQ(frm->Balances().lOldSolde->text(),
              DM->Queries().CommitmentBalanceBefore(line, QStringLiteral("0009")).formatMoney());

    frm->btnPost->click();
    ASSERT_EQ(frm->Mode(), emBrowse) << messages->texts().join(" | ").toStdString();
    EXPECT_EQ(CommittedText(QStringLiteral("SELECT NO_ENG FROM ENT_ENG WHERE ID_ENG=:ID"), frm->IdEng),
              QStringLiteral("0009"));
    EXPECT_EQ(Statut(sheets[1]), frm->IdEng);
}

// A cancellation with a visa is frozen.
TEST_F(CancellationTest, AVisaFreezesTheCancellation)
{
    auto frm = Open();
    Enter(*frm, sheets[0]);
    frm->Header().edNoVisa->setText(QStringLiteral("V-12"));
    frm->btnPost->click();
    ASSERT_GT(frm->IdEng, 0);
    for (QToolButton* b : {frm->btnModif, frm->btnDelete}) {
        messages->clear();
        b->click();
        EXPECT_EQ(messages->texts().size(), 1);
        EXPECT_EQ(frm->Mode(), emBrowse);
    }
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Fiche visée, suppression impossible !")});
    EXPECT_EQ(Statut(sheets[0]), frm->IdEng);

    // A visa given by another user while the deletion's questions were on
    // screen keeps the cancellation too: the visa is read again inside the
    // deleting transaction.
    Enter(*frm, sheets[1]);
    frm->btnPost->click();
    const qint64 second = frm->IdEng;
    ASSERT_EQ(Statut(sheets[1]), second);
    QStringList told;
    const MessageResponder previous = CurrentMessageResponder();
    SetMessageResponder([&](const MessageCall& call) {
        told << call.text;
        if (told.size() == 2)
            Write([&] { rows::Exec(QStringLiteral("UPDATE ENT_ENG SET NO_VISA='V-13' WHERE ID_ENG=:ID"), {{"ID", second}}); });
        return call.buttons.testFlag(MsgButton::Yes) ? int(mrYes) : int(mrOk);
    });
    frm->btnDelete->click();
    SetMessageResponder(previous);
    EXPECT_EQ(told.last(), QStringLiteral("Fiche visée, suppression impossible !"));
    EXPECT_EQ(Statut(sheets[1]), second);
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT COUNT(*) FROM ENT_ENG WHERE ID_ENG=:ID"), second), 1);
}

// The print item previews the cancellation shown on the white-paper sheet: an
// ECONOMIE sheet whose row is the cancelled sheet, with the window's balances.
TEST_F(CancellationTest, ThePrintItemPreviewsTheCancellationOnTheWhitePaperSheet)
{
    auto frm = Open();
    Enter(*frm, sheets[3]);   // 0005, 160.00
    QTest::keyClick(frm.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(frm->Mode(), emBrowse) << messages->texts().join(" | ").toStdString();
    ASSERT_TRUE(frm->mnPrint->isEnabled());

    QString report;
    rpt::Page page;
    OnNextModal([&](QDialog* d) {
        auto* preview = qobject_cast<TfrmPreview*>(d);
        ASSERT_NE(preview, nullptr);
        report = preview->SourceReport->report().name();
        page = preview->Pages()->page(0);
        d->reject();
    });
    frm->btnPrint->click();
    EXPECT_EQ(report, QStringLiteral("RptFEDep"));
    EXPECT_EQ(page.textsOf(QStringLiteral("lObjet")), QStringList{QStringLiteral("ECONOMIE")});
    EXPECT_EQ(page.textsOf(QStringLiteral("lNoFe")), QStringList{QStringLiteral("0008")});
    EXPECT_EQ(page.textsOf(QStringLiteral("lFact1")),
              QStringList{QStringLiteral("FICHE D'ENGAGEMENT N° 0005 DU 04/03/2024")});
    EXPECT_EQ(page.textsOf(QStringLiteral("lMt1")), QStringList{QStringLiteral("160.00")});
    EXPECT_EQ(page.textsOf(QStringLiteral("lOldSolde")), QStringList{frm->Balances().lOldSolde->text()});
    EXPECT_EQ(page.textsOf(QStringLiteral("lNewSolde")), QStringList{frm->Balances().lNewSolde->text()});
}

