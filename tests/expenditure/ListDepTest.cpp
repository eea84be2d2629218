// The expense listing: its set-based reads against the per-row forms on a
// generated year, the delete outcome of each state (also of a state that
// changed after the list was read), the filter over the fetched rows, the
// documents it opens, the search and sort, its printed listing and its five
// menu items.
#include "budget/UEngagement.h"
#include "common/DocumentFixture.h"
#include "common/GeneratedYear.h"
#include "common/PreviewDriver.h"
#include "common/ProgramFolder.h"
#include "common/TextBoxes.h"
#include "data/BudgetQueries.h"
#include "expenditure/ExpenseCriteria.h"
#include "expenditure/ExpenseListing.h"
#include "expenditure/ExpenseStore.h"
#include "expenditure/OrderStore.h"
#include "expenditure/UAddDep.h"
#include "expenditure/UFact.h"
#include "expenditure/UListDep.h"
#include "expenditure/UMandat.h"
#include "budget/SheetStore.h"
#include "reports/expenses/URptListDep.h"
#include "shell/UKivMain.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QInputDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using rows::Money;
using rows::Write;

namespace {

// Fixture for the listing tests: each test starts with two beneficiaries and two budget lines, and
// has helpers that put expenses on sheets and orders, cancel a sheet as the cancellation window
// does, and open the listing window.
class ListDepTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before any row is written, so every row below goes into what
        // the base prepares.
        DocumentTest::SetUp();
        // These four ids are fresh for each test; tests use alpha and zeta to tell rows apart by
        // beneficiary, and line and line2 by budget line.
        alpha = rows::Beneficiary(QStringLiteral("SARL ALPHA"));
        zeta = rows::Beneficiary(QStringLiteral("ZETA"));
        line = rows::BudgetLine(QStringLiteral("22-03"), QStringLiteral("01"), QString(), QStringLiteral("Fournitures"));
        line2 = rows::BudgetLine(QStringLiteral("22-04"), QStringLiteral("02"), QStringLiteral("01"),
                                 QStringLiteral("Matériel"));
    }

    // Inserts one user sheet dated 1 March 2024 and gives it one line of amount 1 for each listed
    // expense, all in one Write, then returns the new sheet's id. The id is captured by reference
    // because the lambda is what sets it.
    qint64 Sheet(std::initializer_list<qint64> expenses)
    {
        TSheetStore store;
        TSheet s;
        s.date = QDate(2024, 3, 1);
        qint64 id = 0;
        Write([&] {
            // The lines need the sheet's id, so the sheet is inserted first within the same Write.
            id = store.InsertUserSheet(s);
            for (qint64 e : expenses)
                store.AddExpenseLine(id, e, Money("1"));
        });
        return id;
    }

    // Inserts an order with the given number, dated 1 April 2024, with one line of amount 1 for
    // each listed expense. Its id is returned the same way as in Sheet.
    qint64 Order(const QString& number, std::initializer_list<qint64> expenses)
    {
        TOrderStore store;
        TOrder o;
        o.number = number;
        o.date = QDate(2024, 4, 1);
        qint64 id = 0;
        Write([&] {
            id = store.InsertOrder(o);
            for (qint64 e : expenses)
                store.AddLine(id, e, Money("1"));
        });
        return id;
    }

    // A cancellation of the sheet, as the cancellation window writes it.
    void Cancel(qint64 sheet)
    {
        // The sheet must already exist, because the optional is dereferenced without a check.
        const std::optional<TSheet> s = TSheetStore().Read(sheet);
        TSheet c;
        c.number = QStringLiteral("0009");
        c.date = QDate(2024, 5, 1);
        // The cancellation takes the original's budget line and amount, so it cancels the sheet in
        // full.
        c.idFnm = s->idFnm;
        c.objet = SheetObject::Economy;
        c.amount = s->amount;
        c.origin = SheetOrigin::Cancellation;
        // The link back to the cancelled sheet is what the year test's per-row sheet query looks
        // for, through ID_ORIGINE together with OBJET Economy and ORIGINE Cancellation.
        c.idOrigine = sheet;
        Write([&] {
            const qint64 id = TSheetStore().InsertMovementSheet(c, LineObject::Cancellation, sheet);
            // The original's STATUT takes the cancelling sheet's id. In the year test, any STATUT
            // other than SheetInForce marks a sheet as no longer in force.
            rows::Exec(QStringLiteral("UPDATE ENT_ENG SET STATUT=:S WHERE ID_ENG=:ID"), {{"S", id}, {"ID", sheet}});
        });
    }

    // With no kind given, the window lists every kind. With one kind, it lists only that kind, as
    // the menu items do. The window is shown before it is returned, because the tests drive it as
    // the user sees it.
    std::unique_ptr<TfrmListDep> Open(std::optional<ExpenseKind> kind = std::nullopt)
    {
        auto frm = std::make_unique<TfrmListDep>();
        frm->TypeDep = kind;
        frm->OpenSheet = OpenExpenseSheet;   // as the main menu hands it
        frm->show();
        return frm;
    }

    // Returns the numbers in the model's current row order, after any filter or sort, so tests
    // compare both the set of rows and their order.
    static QStringList Numbers(const QueryTableModel& m)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.row(r).asString(QStringLiteral("NO_DEPENSE"));
        return out;
    }

    // True only when the lookup gives back this same id, that is, when the expense row is still
    // there after the last commit.
    bool Exists(qint64 id)
    {
        return CommittedInt(QStringLiteral("SELECT ID_DEPENSE FROM DEPENSE WHERE ID_DEPENSE=:ID"), id) == id;
    }

    qint64 alpha = 0, zeta = 0, line = 0, line2 = 0;
};

// Fixture with no rows of its own, because the generated year brings every row that its test
// needs.
class ListDepYearTest : public DocumentTest {};

} // namespace

TEST_F(ListDepYearTest, TheSetBasedReadsEqualThePerRowFormsOnAGeneratedYear)
{
    // A fixed seed gives the same 1500 expenses over 25 beneficiaries on every run, so a failing
    // row can be found again.
    FillGeneratedYear({.seed = 9, .beneficiaries = 25, .expenses = 1500});
    // An expense on two orders, an expense on a cancelled sheet and on the sheet after it.
    rows::Exec(QStringLiteral("INSERT INTO DET_MDT (ID_MDT, NOLINE, ID_DETAIL, MONTANT) "
                              "SELECT MOD(D.ID_MDT + 7, 300) + 1, 99, D.ID_DETAIL, D.MONTANT FROM DET_MDT D "
                              "WHERE MOD(D.ID_DETAIL, 13) = 0"));
    rows::Exec(QStringLiteral("INSERT INTO DET_ENG (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
                              "SELECT (SELECT MAX(ID_ENG) FROM ENT_ENG WHERE ORIGINE = :USER_ORIGIN AND STATUT = :IN_FORCE), "
                              "       99, :EXPENSE_LINE, "
                              "       D.ID_DETAIL, D.MONTANT FROM DET_ENG D JOIN ENT_ENG E ON E.ID_ENG = D.ID_ENG "
                              "WHERE D.OBJET = :EXPENSE_LINE AND E.STATUT <> :IN_FORCE"),
               {{"USER_ORIGIN", toDbValue(SheetOrigin::User)}, {"IN_FORCE", SheetInForce},
                {"EXPENSE_LINE", toDbValue(LineObject::Expense)}});
    // Expenses without a date; an order line whose order is gone.
    rows::Exec(QStringLiteral("UPDATE DEPENSE SET DATE_DEPENSE = NULL WHERE MOD(ID_DEPENSE, 97) = 0"));
    // Order 9999 gets one line for the lowest expense that is on no order and no sheet. The
    // per-row order query joins ENT_MDT, so that expense must still show no order.
    rows::Exec(QStringLiteral("INSERT INTO DET_MDT (ID_MDT, NOLINE, ID_DETAIL, MONTANT) "
                              "SELECT 9999, 1, MIN(ID_DEPENSE), 1 FROM DEPENSE WHERE ID_DEPENSE NOT IN "
                              "(SELECT ID_DETAIL FROM DET_MDT) AND ID_DEPENSE NOT IN (SELECT ID_DETAIL FROM DET_ENG)"));
    // Every change is committed before the listing and the per-row queries read.
    DM->CommitWork();

    TExpenseListing listing;
    // Reading with no kind lists every expense. Its count must equal DEPENSE's count, so an
    // expense on two orders or two sheets is never doubled, and an expense with no document is
    // never dropped.
    const TListingRows read = listing.Read(std::nullopt);
    QueryTableModel m;
    m.setRows(read.names, read.rows);
    ASSERT_EQ(rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM DEPENSE")), m.rowCount());
    // In the order the engine gives: the latest date first, undated ones last.
    db::Query sorted(DM->LURDO, QStringLiteral("SELECT ID_DEPENSE FROM DEPENSE ORDER BY DATE_DEPENSE DESC, ID_DEPENSE DESC"));
    sorted.open();
    for (int r = 0; r < m.rowCount(); ++r)
        ASSERT_EQ(db::toInt(sorted.at(r, 0)), m.row(r).asInt(QStringLiteral("ID_DEPENSE"))) << "row " << r;
    // The per-row form for orders: the order with the lowest ID_MDT among those that exist.
    db::Query order(DM->LURDO, QStringLiteral("SELECT FIRST 1 M.ID_MDT, M.NO_MDT FROM DET_MDT D JOIN ENT_MDT M "
                                              "ON M.ID_MDT=D.ID_MDT WHERE D.ID_DETAIL=:ID ORDER BY M.ID_MDT"));
    // The per-row form for sheets: sheets that have an Economy cancellation pointing to them rank
    // after all others, then the lowest ID_ENG wins. For example, an expense on cancelled sheet 5
    // and on sheet 8 in force shows sheet 8, even though 5 is lower.
    db::Query sheet(DM->LURDO, QStringLiteral(
        "SELECT FIRST 1 E.ID_ENG, E.NO_ENG FROM DET_ENG D JOIN ENT_ENG E ON E.ID_ENG=D.ID_ENG "
        "WHERE D.OBJET=:EXPENSE_LINE AND D.ID_DETAIL=:ID ORDER BY "
        "IIF(EXISTS (SELECT 1 FROM ENT_ENG C WHERE C.ID_ORIGINE=E.ID_ENG AND C.OBJET=:ECONOMY AND "
        "C.ORIGINE=:CANCELLATION), 1, 0), "
        "E.ID_ENG"));
    sheet.setParam(QStringLiteral("EXPENSE_LINE"), toDb(LineObject::Expense));
    sheet.setParam(QStringLiteral("ECONOMY"), toDb(SheetObject::Economy));
    sheet.setParam(QStringLiteral("CANCELLATION"), toDb(SheetOrigin::Cancellation));
    db::Query names(DM->LURDO, QStringLiteral("SELECT B.NOM, F.CHAP, F.ART, F.PAR FROM DEPENSE X "
                                              "LEFT JOIN BENEF B ON B.ID_BEN=X.ID_BEN "
                                              "LEFT JOIN FNM F ON F.ID_FNM=X.ID_FNM WHERE X.ID_DEPENSE=:ID"));
    // Counts rows by state value 0 to 3, so that each state can be checked as present once the
    // loop ends.
    int states[4] = {};
    for (int r = 0; r < m.rowCount(); ++r) {
        const QueryRow row = m.row(r);
        const qint64 id = row.asInt(QStringLiteral("ID_DEPENSE"));
        // DEP_STATE in each row must equal the state that the per-row query computes for that one
        // expense.
        const int state = toDb(DM->Queries().GetExpenseState(id));
        ASSERT_EQ(state, row.asInt(QStringLiteral("DEP_STATE"))) << "expense " << id;
        ++states[state];
        for (db::Query* q : {&order, &sheet, &names}) {
            q->setParam(QStringLiteral("ID"), id);
            q->open();
        }
        // -1 stands for no order on both sides, so an empty query and a null column compare equal.
        ASSERT_EQ(order.isEmpty() ? -1 : order.asInt(QStringLiteral("ID_MDT")),
                  row.isNull(QStringLiteral("ID_MDT")) ? -1 : row.asInt(QStringLiteral("ID_MDT")));
        ASSERT_EQ(order.asString(QStringLiteral("NO_MDT")), row.asString(QStringLiteral("NO_MDT")));
        ASSERT_EQ(sheet.isEmpty() ? -1 : sheet.asInt(QStringLiteral("ID_ENG")),
                  row.isNull(QStringLiteral("ID_ENG")) ? -1 : row.asInt(QStringLiteral("ID_ENG")));
        ASSERT_EQ(sheet.asString(QStringLiteral("NO_ENG")), row.asString(QStringLiteral("NO_ENG")));
        ASSERT_EQ(names.asString(QStringLiteral("NOM")), row.asString(QStringLiteral("NOM_BEN")));
        // Rebuilds the budget-line label: CHAP-ART, then -PAR only when PAR is not blank, and an
        // empty label when the expense has no budget line. For example, CHAP "60", ART "11" and a
        // blank PAR give "60-11".
        const QString par = names.asString(QStringLiteral("PAR")).trimmed();
        const QString label = names.isNull(QStringLiteral("CHAP"))
                                  ? QString()
                                  : names.asString(QStringLiteral("CHAP")).trimmed() + QLatin1Char('-')
                                        + names.asString(QStringLiteral("ART")).trimmed()
                                        + (par.isEmpty() ? QString() : QLatin1Char('-') + par);
        ASSERT_EQ(label, row.asString(QStringLiteral("IMPUT")));
        // The queries are closed so that the next row's setParam and open read afresh.
        for (db::Query* q : {&order, &sheet, &names})
            q->close();
    }
    // If one of the four states never occurs in the generated year, the comparison above would
    // leave that state untested.
    for (int s = 0; s < 4; ++s)
        EXPECT_GT(states[s], 0) << "state " << s;

    // The first rows alone, as the listing's first screen reads them by
    // index: the rows of the whole list, the undated ones last, for every
    // kind or one, and the count of them all.
    for (const auto& [kind, count] : {std::pair<std::optional<ExpenseKind>, int>{std::nullopt, m.rowCount()},
                                      std::pair<std::optional<ExpenseKind>, int>{ExpenseKind::Mission, 7}}) {
        // ReadFirst must hand back the first count rows of the full read, in the same order and
        // with the same column names, along with the total of the full read. The cases check one
        // read of the whole list and seven missions.
        const TListingRows whole = listing.Read(kind);
        const TFirstRows first = listing.ReadFirst(kind, count);
        EXPECT_EQ(first.total, int(whole.rows.size()));
        EXPECT_EQ(first.rows.names, whole.names);
        ASSERT_EQ(first.rows.rows.size(), size_t(count));
        for (size_t r = 0; r < size_t(count); ++r)
            ASSERT_TRUE(first.rows.rows[r] == whole.rows[r]) << "row " << r;
    }

    // The listing window opens on the first screen of rows, counts them all,
    // and reads the rest of them whenever the whole list is needed.
    const QString lastNumber = m.row(m.rowCount() - 1).asString(QStringLiteral("NO_DEPENSE"));
    // Each entry is an action that needs the whole list. After any one of them, no rows may remain
    // unread, and the row count and the status bar must show the full total.
    const std::pair<const char*, std::function<void(TfrmListDep&)>> needs[] = {
        {"sort", [](TfrmListDep& frm) { frm.Rows()->sortByColumn(3); }},
        {"search", [&](TfrmListDep& frm) {
             EXPECT_TRUE(frm.Rows()->locate({QStringLiteral("NO_DEPENSE")}, {db::Value(lastNumber)}));
         }},
        {"filter", [](TfrmListDep& frm) {
             TFilterCriteria f = TFilterCriteria::Reset();
             f.kindIndex = 1;
             frm.ApplyFilter(f);
             frm.CancelFilter();
         }},
        {"print", [](TfrmListDep& frm) { TfrmRptListDep().UseListing(*frm.Rows()); }},
        {"scroll", [](TfrmListDep& frm) {
             frm.grdDep->scrollToBottom();
             QCoreApplication::processEvents();
         }},
        // The last row of the whole list, the number and the date still in
        // sight in a window narrower than the grid.
        {"end", [&](TfrmListDep& frm) {
             // The narrower window forces a horizontal scroll bar. Ctrl+End must then reach the
             // last row without scrolling sideways, and Ctrl+Home must come back to the first row.
             frm.resize(700, 500);
             QCoreApplication::processEvents();
             ASSERT_GT(frm.grdDep->horizontalScrollBar()->maximum(), 0);
             QTest::keyClick(frm.grdDep, Qt::Key_End, Qt::ControlModifier);
             EXPECT_EQ(frm.Rows()->current().asString(QStringLiteral("NO_DEPENSE")), lastNumber);
             EXPECT_EQ(frm.grdDep->horizontalScrollBar()->value(), 0);
             QTest::keyClick(frm.grdDep, Qt::Key_Home, Qt::ControlModifier);
             EXPECT_EQ(frm.Rows()->currentRow(), 0);
         }},
    };
    for (const auto& [what, need] : needs) {
        SCOPED_TRACE(what);
        TfrmListDep frm;
        frm.show();
        // On opening, only the first screen is loaded and some rows are left to come. The status
        // bar's third panel already shows the full count.
        ASSERT_GT(frm.Rows()->rowsToCome(), 0);
        EXPECT_EQ(frm.Rows()->rowCount() + frm.Rows()->rowsToCome(), m.rowCount());
        EXPECT_EQ(frm.stBar->Panel(3), QString::number(m.rowCount()));
        need(frm);
        EXPECT_EQ(frm.Rows()->rowsToCome(), 0);
        EXPECT_EQ(frm.Rows()->rowCount(), m.rowCount());
        EXPECT_EQ(frm.stBar->Panel(3), QString::number(m.rowCount()));
    }

    // The filter over these rows keeps what the SQL condition selects.
    const qint64 someBen = rows::Scalar(QStringLiteral("SELECT FIRST 1 ID_BEN FROM DEPENSE GROUP BY ID_BEN ORDER BY COUNT(*) DESC"));
    const qint64 someLine = rows::Scalar(QStringLiteral("SELECT FIRST 1 ID_FNM FROM DEPENSE WHERE ID_FNM IS NOT NULL "
                                                        "GROUP BY ID_FNM ORDER BY COUNT(*) DESC"));
    // The number bounds are compared as text: "100" to "2" is a valid range, and "-1" leaves that
    // side open. The last two cases combine two criteria.
    const std::function<void(TFilterCriteria&)> cases[] = {
        [](TFilterCriteria& f) { f.kindIndex = 2; },
        [](TFilterCriteria& f) { f.num = true; f.numFrom = "100"; f.numTo = "2"; },
        [](TFilterCriteria& f) { f.num = true; f.numFrom = "5"; f.numTo = "-1"; },
        [](TFilterCriteria& f) { f.num = true; f.numFrom = "-1"; f.numTo = "3"; },
        [](TFilterCriteria& f) { f.date = true; f.dateFrom = QDate(2024, 2, 1); f.dateTo = QDate(2024, 4, 15); },
        [](TFilterCriteria& f) { f.mt = true; f.mtMin = Money("500.5"); f.mtMax = Money("20000"); },
        [&](TFilterCriteria& f) { f.imput = true; f.idFnm = someLine; f.kindIndex = 1; },
        [&](TFilterCriteria& f) { f.ben = true; f.idBen = someBen; f.mt = true; f.mtMin = Money("0"); f.mtMax = Money("9000"); },
    };
    int i = 0;
    for (const auto& set : cases) {
        SCOPED_TRACE(i++);
        TFilterCriteria f = TFilterCriteria::Reset();
        set(f);
        // The SQL condition run on DEPENSE is the reference. The in-memory row filter over the
        // fetched rows must keep exactly the same ids.
        const TSqlCondition c = BuildExpenseCondition(f);
        db::Query q(DM->LURDO, QStringLiteral("SELECT ID_DEPENSE FROM DEPENSE WHERE ") + c.sql);
        c.BindTo(q);
        q.open();
        QSet<qint64> expected;
        for (int r = 0; r < q.rowCount(); ++r)
            expected.insert(db::toInt(q.at(r, 0)));
        // setFilter replaces the previous case's filter, and totalRowCount still counts every
        // fetched row.
        m.setFilter(ExpenseRowFilter(f));
        QSet<qint64> shown;
        for (int r = 0; r < m.rowCount(); ++r)
            shown.insert(m.row(r).asInt(QStringLiteral("ID_DEPENSE")));
        EXPECT_EQ(expected, shown);
        // Each case must hide at least one row, so a filter that keeps everything would fail here.
        EXPECT_LT(shown.size(), m.totalRowCount());
    }
}

TEST_F(ListDepTest, EachStateHasItsDeleteOutcomeDecidedWhenTheUserClicks)
{
    const qint64 free = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("10"), QStringLiteral("F-1"));
    const qint64 committed = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("20"), QStringLiteral("F-2"));
    const qint64 cancelled = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("30"), QStringLiteral("F-3"));
    const qint64 mandated = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("40"), QStringLiteral("F-4"));
    const qint64 both = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("50"), QStringLiteral("F-5"));
    const qint64 later = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("60"), QStringLiteral("F-6"));
    // "committed" and "both" go on one sheet that stays in force.
    Sheet({committed, both});
    // "cancelled" sits on a sheet that is then cancelled, so its state reads as free while its
    // sheet line remains.
    const qint64 gone = Sheet({cancelled});
    Cancel(gone);
    // "mandated" and "both" go on order 0001. "both" is thereby on a sheet and an order, which
    // gives state 3.
    Order(QStringLiteral("0001"), {mandated, both});
    auto frm = Open();

    struct Case {
        qint64 expense;
        int state;
        QStringList messages;
        bool deleted;
    };
    const QString question = QStringLiteral("Etes-vous sûr de vouloir supprimer cette dépense ?");
    // States: 0 free, 1 committed, 2 mandated, 3 committed and mandated. "cancelled" shows state 0
    // but is still refused, because the click decides from the expense's lines, not from the
    // DEP_STATE column.
    const Case cases[] = {
        {committed, 1, {QStringLiteral("Cette dépense est déjà Engagée !\rSuppression Impossible.")}, false},
        // The cancelled sheet keeps its lines: the expense stays.
        {cancelled, 0, {QStringLiteral("Cette dépense est déjà Engagée !\rSuppression Impossible.")}, false},
        {mandated, 2, {QStringLiteral("Cette dépense est déjà mandatée !\rSuppression Impossible.")}, false},
        {both, 3, {QStringLiteral("Cette dépense est déjà Engagée et mandatée!\rSuppression Impossible.")}, false},
        {free, 0, {question}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expense);
        // The key is the expense id, and the found row becomes the current one, which the delete
        // button acts on.
        ASSERT_TRUE(frm->Rows()->locate({db::Value(c.expense)}));
        EXPECT_EQ(c.state, frm->Rows()->current().asInt(QStringLiteral("DEP_STATE")));
        messages->clear();
        frm->btnDelete->click();
        EXPECT_EQ(c.messages, messages->texts());
        // Only a case that deletes asks the question, and that question must come as a standard
        // box.
        if (!messages->calls().isEmpty() && c.deleted) {
            EXPECT_TRUE(messages->calls().first().standard);
        }
        // A refused expense stays both in the database and in the rows shown. A deleted expense
        // leaves both.
        EXPECT_EQ(!c.deleted, Exists(c.expense));
        EXPECT_EQ(!c.deleted, frm->Rows()->findRow({db::Value(c.expense)}) >= 0);
    }

    // Free when the list was read, put on an order while the question is asked.
    ASSERT_TRUE(frm->Rows()->locate({db::Value(later)}));
    EXPECT_EQ(0, frm->Rows()->current().asInt(QStringLiteral("DEP_STATE")));
    QStringList asked;
    // The recorder is dropped and the previous responder saved, so the lambda answers every box of
    // this one click. Both are put back afterwards.
    messages.reset();
    const MessageResponder saved = CurrentMessageResponder();
    // The lambda puts the expense on order 0002 while the question is open, and answers Yes where
    // a Yes button exists, Ok otherwise. The delete must then check again and refuse with the
    // mandated message.
    SetMessageResponder([&](const MessageCall& call) {
        asked << call.text;
        if (call.text == question)
            Order(QStringLiteral("0002"), {later});
        return int(call.buttons & MsgButton::Yes ? mrYes : mrOk);
    });
    frm->btnDelete->click();
    SetMessageResponder(saved);
    messages = std::make_unique<MessageRecorder>();
    EXPECT_EQ((QStringList{question, QStringLiteral("Cette dépense est déjà mandatée !\rSuppression Impossible.")}),
              asked);
    EXPECT_TRUE(Exists(later));

    // The write right is the one of the expense's kind.
    const qint64 mission = rows::Expense(ExpenseKind::Mission, line, alpha, Money("70"), QString());
    // Only the right tied to mnAutreDep is made read-only. A mission is refused under it, while an
    // invoice created after it can still be deleted.
    ReadOnly(QStringLiteral("mnAutreDep"));
    auto reader = Open();
    ASSERT_TRUE(reader->Rows()->locate({db::Value(mission)}));
    messages->clear();
    reader->btnDelete->click();
    EXPECT_EQ(QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")}, messages->texts());
    EXPECT_TRUE(Exists(mission));
    const qint64 invoice = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("80"), QStringLiteral("F-8"));
    // The list is read again so the invoice created after the window opened is among its rows.
    reader->ReadExpenses();
    ASSERT_TRUE(reader->Rows()->locate({db::Value(invoice)}));
    messages->clear();
    reader->btnDelete->click();
    EXPECT_EQ(QStringList{question}, messages->texts());
    EXPECT_FALSE(Exists(invoice));
}

TEST_F(ListDepTest, TheFilterKeepsWhatItsCriteriaSayAndAnEmptyFilterListsEveryExpense)
{
    rows::Expense(ExpenseKind::Invoice, line, alpha, Money("100"), QStringLiteral("100"), QDate(2024, 1, 10));
    rows::Expense(ExpenseKind::Invoice, line2, zeta, Money("25.50"), QStringLiteral("9"), QDate(2024, 2, 10));
    rows::Expense(ExpenseKind::Invoice, line, zeta, Money("7"), QStringLiteral("2"), QDate(2024, 3, 10));
    // The mission has no number and is listed under its id. By date, latest first, the order is
    // mission (April), "2" (March), "9" (February), "100" (January).
    const qint64 m = rows::Expense(ExpenseKind::Mission, line2, alpha, Money("300"), QString(), QDate(2024, 4, 10));
    const QString mission = QString::number(m);

    auto all = Open();
    EXPECT_EQ((QStringList{mission, "2", "9", "100"}), Numbers(*all->Rows()));
    EXPECT_EQ(QStringLiteral("4"), all->stBar->Panel(3));
    struct Case {
        const char* what;
        std::function<void(TFilterCriteria&)> set;
        QStringList shown;
    };
    // kindIndex 1 keeps invoices and 2 keeps missions. Numbers compare as text: from "10" to "2"
    // keeps "100" and "2", since "100" falls between them and "9" sorts after "2".
    const Case cases[] = {
        {"kind", [](TFilterCriteria& f) { f.kindIndex = 2; }, {mission}},
        {"numbers as text", [](TFilterCriteria& f) { f.num = true; f.numFrom = "10"; f.numTo = "2"; }, {"2", "100"}},
        // A number left empty (stored "-1") bounds nothing on its side.
        {"no upper number", [](TFilterCriteria& f) { f.num = true; f.numFrom = "9"; f.numTo = "-1"; }, {"9"}},
        {"no lower number", [](TFilterCriteria& f) { f.num = true; f.numFrom = "-1"; f.numTo = "100"; }, {"100"}},
        {"no number at all", [](TFilterCriteria& f) { f.num = true; f.numFrom = "-1"; f.numTo = "-1"; },
         {mission, "2", "9", "100"}},
        {"dates", [](TFilterCriteria& f) { f.date = true; f.dateFrom = QDate(2024, 2, 1); f.dateTo = QDate(2024, 3, 10); },
         {"2", "9"}},
        {"amounts", [](TFilterCriteria& f) { f.mt = true; f.mtMin = Money("7"); f.mtMax = Money("25.50"); }, {"2", "9"}},
        {"budget line", [&](TFilterCriteria& f) { f.imput = true; f.idFnm = line2; }, {mission, "9"}},
        {"beneficiary", [&](TFilterCriteria& f) { f.ben = true; f.idBen = zeta; }, {"2", "9"}},
        {"beneficiary and amounts",
         [&](TFilterCriteria& f) { f.ben = true; f.idBen = zeta; f.mt = true; f.mtMin = Money("10"); f.mtMax = Money("30"); },
         {"9"}},
        {"beneficiary switched off", [&](TFilterCriteria& f) { f.idBen = zeta; }, {mission, "2", "9", "100"}},
        {"nothing", [](TFilterCriteria&) {}, {mission, "2", "9", "100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A narrowing filter is applied first, so each case must replace the previous filter
        // rather than add to it.
        TFilterCriteria narrow = TFilterCriteria::Reset();
        narrow.kindIndex = 1;
        all->ApplyFilter(narrow);
        TFilterCriteria f = TFilterCriteria::Reset();
        c.set(f);
        all->ApplyFilter(f);
        EXPECT_EQ(c.shown, Numbers(*all->Rows()));
        // The status bar's third panel counts the rows shown, not all the rows read.
        EXPECT_EQ(QString::number(c.shown.size()), all->stBar->Panel(3));
    }

    // Esc takes the filter away, then closes.
    TFilterCriteria f = TFilterCriteria::Reset();
    f.kindIndex = 1;
    all->ApplyFilter(f);
    // The first Esc only cancels the filter, bringing back all four rows. The second Esc closes
    // the window.
    QTest::keyClick(all.get(), Qt::Key_Escape);
    EXPECT_TRUE(all->isVisible());
    EXPECT_FALSE(all->FilterActive());
    EXPECT_EQ(4, all->Rows()->rowCount());
    QTest::keyClick(all.get(), Qt::Key_Escape);
    EXPECT_FALSE(all->isVisible());

    // A listing of invoices lists invoices only, whatever the filter; the
    // dialog shows the kind locked.
    auto invoices = Open(ExpenseKind::Invoice);
    EXPECT_EQ((QStringList{"2", "9", "100"}), Numbers(*invoices->Rows()));
    // The callback runs on the next modal dialog. It checks that the kind is locked at index 1 and
    // sets only a start date of 1 February, which drops "100" from January.
    OnNextModal([](QDialog* d) {
        auto* dialog = qobject_cast<TfrmFilterDep*>(d);
        ASSERT_NE(nullptr, dialog);
        EXPECT_FALSE(dialog->cmbTypeDep->isEnabled());
        EXPECT_EQ(1, dialog->cmbTypeDep->currentIndex());
        dialog->ToggleCriterion(TfrmFilterDep::crDate);
        dialog->DateD->setText(QStringLiteral("01/02/2024"));
        dialog->btnOk->click();
    });
    invoices->btnFilter->click();
    EXPECT_EQ((QStringList{"2", "9"}), Numbers(*invoices->Rows()));

    // A filter that leaves no row can still be changed, not only cancelled.
    TFilterCriteria none = TFilterCriteria::Reset();
    none.kindIndex = 1;
    none.date = true;
    none.dateFrom = none.dateTo = QDate(2024, 12, 30);
    invoices->ApplyFilter(none);
    ASSERT_TRUE(invoices->Rows()->isEmpty());
    EXPECT_TRUE(invoices->btnFilter->isEnabled());
    EXPECT_TRUE(invoices->mnFilter->isEnabled());
    EXPECT_TRUE(invoices->mnCancelFilter->isEnabled());
    EXPECT_FALSE(invoices->btnModif->isEnabled());
}

TEST_F(ListDepTest, TheDocumentsOfAnExpenseOpenByTheirKeysAndTheListIsReadAgain)
{
    const qint64 first = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("10"), QStringLiteral("F-1"));
    const qint64 second = rows::Expense(ExpenseKind::Invoice, line2, zeta, Money("20"), QStringLiteral("F-2"));
    // Both sheets carry the number 0002, so the sheet must be opened by its id, not by its number.
    Sheet({first});                         // line 1's sheet 0002
    const qint64 sheet2 = Sheet({second});  // line 2's sheet 0002: the same number
    const qint64 order = Order(QStringLiteral("0007"), {second});
    auto frm = Open();

    ASSERT_TRUE(frm->Rows()->locate({db::Value(first)}));
    // The first expense has a sheet but no order, so only "view sheet" is enabled.
    EXPECT_FALSE(frm->mnVoirMdt->isEnabled());
    EXPECT_TRUE(frm->mnVoirEng->isEnabled());
    ASSERT_TRUE(frm->Rows()->locate({db::Value(second)}));
    EXPECT_EQ(QStringLiteral("0002"), frm->Rows()->current().asString(QStringLiteral("NO_ENG")).trimmed());
    EXPECT_EQ(QStringLiteral("0007"), frm->Rows()->current().asString(QStringLiteral("NO_MDT")).trimmed());

    qint64 opened = -1;
    // The dialog records the id it was opened with, then closes so trigger returns.
    OnNextModal([&](QDialog* d) {
        auto* eng = qobject_cast<TfrmEngagement*>(d);
        ASSERT_NE(nullptr, eng);
        opened = eng->IdEng;
        d->close();
    });
    frm->mnVoirEng->trigger();
    EXPECT_EQ(sheet2, opened);

    OnNextModal([&](QDialog* d) {
        auto* mdt = qobject_cast<TfrmMandat*>(d);
        ASSERT_NE(nullptr, mdt);
        opened = mdt->IdMdt;
        // The order loses the expense meanwhile.
        Write([&] { TOrderStore().RemoveExpenseLine(order, second); });
        d->close();
    });
    frm->mnVoirMdt->trigger();
    EXPECT_EQ(order, opened);
    EXPECT_EQ(second, frm->Rows()->current().asInt(QStringLiteral("ID_DEPENSE")));
    EXPECT_TRUE(frm->Rows()->current().isNull(QStringLiteral("NO_MDT")));
    EXPECT_FALSE(frm->mnVoirMdt->isEnabled());

    // The expense opens in its kind's editor.
    OnNextModal([&](QDialog* d) {
        auto* fact = qobject_cast<TfrmFact*>(d);
        ASSERT_NE(nullptr, fact);
        opened = fact->IdDepense;
        d->close();
    });
    // A double click opens the current expense in its kind's editor, which for an invoice is
    // TfrmFact, given the expense's id.
    frm->grdDep->doubleClicked(frm->grdDep->currentIndex());
    EXPECT_EQ(second, opened);
}

TEST_F(ListDepTest, SearchingAndSortingWorkOnTheRowsShown)
{
    rows::Expense(ExpenseKind::Invoice, line, zeta, Money("100"), QStringLiteral("A-1"));
    rows::Expense(ExpenseKind::Invoice, line2, alpha, Money("5"), QStringLiteral("A-2"));
    auto frm = Open();
    const struct {
        const char* typed;
        const char* found;
        const char* message;
    } cases[] = {{"A-2", "A-2", nullptr}, {"A-1", "A-1", nullptr}, {"a-1", "A-1", " : Cette dépense est introuvable ! "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages->clear();
        OnNextModal([&](QDialog* d) {
            auto* box = qobject_cast<QInputDialog*>(d);
            box->setTextValue(QString::fromLatin1(c.typed));
            box->accept();
        });
        frm->btnFind->click();
        EXPECT_EQ(QString::fromLatin1(c.found), frm->Rows()->current().asString(QStringLiteral("NO_DEPENSE")));
        EXPECT_EQ(c.message ? QStringList{QString::fromLatin1(c.typed) + QString::fromUtf8(c.message)} : QStringList(),
                  messages->texts());
    }
    // The beneficiary column sorts by the names shown.
    frm->Rows()->sortByColumn(4);
    EXPECT_EQ((QStringList{"A-2", "A-1"}), Numbers(*frm->Rows()));
    frm->Rows()->sortByColumn(4);
    EXPECT_EQ((QStringList{"A-1", "A-2"}), Numbers(*frm->Rows()));
}

// In both lists of expenses, the listing and the picker: the number's title
// shows whole beside the sort indicator, so does the longest number, and a
// click on the beneficiary's title sorts by the names shown in French order
// (accents and case weigh only after the letters), a second click descending.
TEST_F(ListDepTest, TheNumberShowsWholeAndTheBeneficiaryColumnSortsByNameInFrenchOrder)
{
    for (const char* name : {"ZETA", "ÉLECTRICITÉ", "école normale", "Eau", "ECOLE"})
        rows::Expense(ExpenseKind::Invoice, line, rows::Beneficiary(QString::fromUtf8(name)), Money("1"));
    rows::Expense(ExpenseKind::Invoice, line, alpha, Money("1"), QStringLiteral("FACT-2024/000123456"));
    // Letters weigh first, then accents and case: "Eau" comes before "ECOLE" since a precedes c,
    // and "ECOLE" comes before "école normale" because the letters "ecole" are a prefix of it.
    const QStringList ascending{"Eau", "ECOLE", "école normale", "ÉLECTRICITÉ", "SARL ALPHA", "ZETA"};

    auto listing = Open();
    TfrmAddDep picker;
    // The picker is opened with SelectMode off and every kind, and then checked against the same
    // rules as the listing.
    picker.SelectMode = false;
    picker.TypeDep = std::nullopt;
    picker.show();
    const struct {
        const char* what;
        QTableView* grid;
        QueryTableModel* rows;
    } lists[] = {{"listing", listing->grdDep, listing->Rows()}, {"picker", picker.grdDep, picker.Expenses()}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.what);
        QHeaderView* header = list.grid->horizontalHeader();
        EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("No Dép."));
        // Column 0 must fit its title with the sort indicator, and must be wider than the longest
        // number's text.
        EXPECT_GE(list.grid->columnWidth(0), header->sectionSizeHint(0));
        EXPECT_GT(list.grid->columnWidth(0),
                  list.grid->fontMetrics().horizontalAdvance(QStringLiteral("FACT-2024/000123456")));

        auto names = [&] {
            QStringList out;
            for (int r = 0; r < list.rows->rowCount(); ++r)
                out << list.rows->displayText(r, 4);
            return out;
        };
        auto clickBeneficiary = [&] {
            // The click lands at the middle of the beneficiary's header section, as a user's click
            // would.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(4) + header->sectionSize(4) / 2,
                                     header->height() / 2));
        };
        clickBeneficiary();
        EXPECT_EQ(ascending, names());
        clickBeneficiary();
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(descending, names());
    }
}

TEST_F(ListDepTest, ThePrintedListingTotalsTheRowsShownEveryTimeItRuns)
{
    const qint64 a = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("1000.10"), QStringLiteral("F-1"));
    rows::Expense(ExpenseKind::Invoice, line2, zeta, Money("0.05"), QStringLiteral("F-2"));
    rows::Expense(ExpenseKind::Mission, line, zeta, Money("99.85"), QString());
    Order(QStringLiteral("0003"), {a});
    auto frm = Open();
    // Sorting by amount ascending makes the printed rows follow the shown order: 0.05, 99.85, 1
    // 000.10. The total is 1000.10 + 0.05 + 99.85 = 1 100.00.
    frm->Rows()->sortByColumn(3);   // Montant ascending
    TfrmRptListDep form;
    form.UseListing(*frm->Rows());
    auto pages = form.Prepare();
    ASSERT_EQ(1, pages->count());
    const rpt::Page& p = pages->page(0);
    EXPECT_EQ((QStringList{"0.05", "99.85", "1 000.10"}), p.textsOf(QStringLiteral("dbMontant")));
    EXPECT_EQ(QStringList{QStringLiteral("1 100.00")}, p.textsOf(QStringLiteral("lTotal")));
    // Only expense a is on an order, so 0003 is the only order number printed.
    EXPECT_EQ(QStringList{QStringLiteral("0003")}, p.textsOf(QStringLiteral("dbNoMdt")));
    EXPECT_EQ(QStringList{QStringLiteral("Listing des Dépenses")}, p.textsOf(QStringLiteral("lTitre")));
    // A second run must give the same total, not one accumulated over both runs.
    EXPECT_EQ(QStringList{QStringLiteral("1 100.00")}, form.PrepareAgain()->page(0).textsOf(QStringLiteral("lTotal")));

    // The print button previews the listing shown.
    EXPECT_EQ(1, PagesOfNextPreview([&] { frm->btnPrint->click(); }));

    // "ZZ" as both bounds matches no number. The empty listing still prints one page, with a total
    // of 0.00.
    TFilterCriteria none = TFilterCriteria::Reset();
    none.num = true;
    none.numFrom = none.numTo = QStringLiteral("ZZ");
    frm->ApplyFilter(none);
    TfrmRptListDep empty;
    empty.UseListing(*frm->Rows());
    auto one = empty.Prepare();
    ASSERT_EQ(1, one->count());
    EXPECT_TRUE(one->page(0).textsOf(QStringLiteral("dbMontant")).isEmpty());
    EXPECT_EQ(QStringList{QStringLiteral("0.00")}, one->page(0).textsOf(QStringLiteral("lTotal")));

    TfrmRptListDep missions;
    // This report reads its own rows instead of using a window's rows. TypeDep "1" selects
    // missions, so the total is the single mission's 99.85.
    missions.ReadListing = ReadExpenseListing;   // as the print tool hands it
    ASSERT_TRUE(missions.SetParameter(QStringLiteral("TypeDep"), QStringLiteral("1")));
    EXPECT_EQ(QStringList{QStringLiteral("99.85")}, missions.Prepare()->page(0).textsOf(QStringLiteral("lTotal")));
}

// A beneficiary's name longer than its column prints whole on the lines it
// needs, its row growing, and no text of the listing covers another.
TEST_F(ListDepTest, ALongNameInThePrintedListingWrapsWithinItsColumn)
{
    const QString name = QStringLiteral("ENTREPRISE NATIONALE DE CLIMATISATION ET DE FROID INDUSTRIEL MANSOURI");
    rows::Expense(ExpenseKind::Invoice, line, rows::Beneficiary(name), Money("10"), QStringLiteral("F-1"));
    rows::Expense(ExpenseKind::Invoice, line, alpha, Money("20"), QStringLiteral("F-2"));
    auto frm = Open();
    TfrmRptListDep form;
    form.UseListing(*frm->Rows());
    const auto pages = form.Prepare();
    ASSERT_EQ(1, pages->count());
    const rpt::Page& p = pages->page(0);
    const QStringList names = p.textsOf(QStringLiteral("dbNomBen"));
    ASSERT_TRUE(names.contains(QStringLiteral("SARL ALPHA")));
    // The wrapped name's breaks fall where its spaces were, so joining the lines with spaces gives
    // the whole name back.
    const auto wrapped = std::find_if(names.begin(), names.end(), [](const QString& t) { return t.contains('\n'); });
    ASSERT_NE(wrapped, names.end());
    EXPECT_EQ(QString(*wrapped).replace(QLatin1Char('\n'), QLatin1Char(' ')), name);
    // No printed text of the page may lie outside its box or overlap another.
    ExpectTextsInTheirBoxes(p);
}

TEST(ListDepMenu, TheFiveMenuItemsOpenTheListingOfTheirKind)
{
    // The main window needs a program folder and a year database before its menu items can open
    // listings.
    ProgramFolder folder;
    YearDb year;
    MessageRecorder messages;
    TfrmKivMain main;
    QStringList opened;
    // These five items must open frmListDep with, in order, every kind (-1) and then kind values 0
    // to 3.
    for (QAction* item : {main.mnListingDep, main.itemInvoiceListing, main.itemOtherExpenseListing,
                          main.itemSalaryToPayListing, main.itemSalaryToCommitListing}) {
        // Each callback handles one opened dialog, recording its name and kind, and closes it so
        // the next item can run.
        OnNextModal([&opened](QDialog* d) {
            auto* list = qobject_cast<TfrmListDep*>(d);
            opened << (list ? QStringLiteral("%1 %2").arg(d->objectName()).arg(list->TypeDep ? toDb(*list->TypeDep) : -1)
                          : d->objectName());
            d->close();
        });
        item->trigger();
    }
    EXPECT_EQ((QStringList{"frmListDep -1", "frmListDep 0", "frmListDep 1", "frmListDep 2", "frmListDep 3"}), opened);
    // No item may show a message, and every modal watch must have been used by an opened dialog.
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(StopPendingModalWatches());
}
