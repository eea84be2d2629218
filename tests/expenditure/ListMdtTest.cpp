// The payment-order listing: its filter over the fetched rows (checked against
// the same conditions in SQL on a generated year), the salary line's share of
// each order, the search by number, the deletes it refuses and allows as the
// orders stand when the user clicks, the order window it opens, and its
// printed listing.
#include "budget/SituationStore.h"
#include "common/DocumentFixture.h"
#include "common/GeneratedYear.h"
#include "common/PreviewDriver.h"
#include "common/ProgramFolder.h"
#include "controls/NumEdit.h"
#include "data/RowCriteria.h"
#include "expenditure/OrderListing.h"
#include "expenditure/OrderStore.h"
#include "expenditure/UBord_Mdt.h"
#include "expenditure/UFilterMdt.h"
#include "expenditure/UListMdt.h"
#include "expenditure/UMandat.h"
#include "reports/mandat/URptListMdt.h"
#include "shell/UKivMain.h"

#include <QAction>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using rows::Money;
using rows::Write;

namespace {

// Before each test, builds two beneficiaries, three budget lines, three expenses and four orders,
// and keeps their ids in fields, so every test starts from the same known amounts.
class ListMdtTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        alpha = rows::Beneficiary(QStringLiteral("SARL ALPHA"));
        beta = rows::Beneficiary(QStringLiteral("EURL BETA"));
        line = rows::BudgetLine(QStringLiteral("22-03"), QStringLiteral("01"), QString(), QStringLiteral("Fournitures"));
        // The salary line has a third code part, which the printed caption later shows as
        // "21-01.02.03 - Traitements".
        salary = rows::BudgetLine(QStringLiteral("21-01"), QStringLiteral("02"), QStringLiteral("03"),
                                  QStringLiteral("Traitements"));
        other = rows::BudgetLine(QStringLiteral("21-01"), QStringLiteral("04"), QString(), QStringLiteral("Primes"));
        // Puts both salary lines in section 1, and commits that before any expense exists; the
        // second test's situation request reads section 1.
        rows::Exec(QStringLiteral("UPDATE FNM SET SECTION=1 WHERE ID_FNM IN (:A, :B)"), {{"A", salary}, {"B", other}});
        DM->CommitWork();
        e1 = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("100"));
        e2 = rows::Expense(ExpenseKind::Invoice, line, beta, Money("50"));
        // s1 gets no budget line of its own (-1); its lines come from the three imputations below,
        // and 200 + 50.25 + 49.75 = 300, its full amount. The salary line's share is 200 + 50.25 =
        // 250.25; the 49.75 goes to the other line.
        s1 = rows::Expense(ExpenseKind::SalaryToPay, -1, beta, Money("300"));
        rows::Imputation(s1, salary, Money("200"));
        rows::Imputation(s1, salary, Money("50.25"));
        rows::Imputation(s1, other, Money("49.75"));
        // With these four orders, the listing shows 0012 (300, beta), 0010 (50, beta), 0005 (100,
        // alpha) and 0003 (no date, no lines, amount 0).
        o5 = Order(QStringLiteral("0005"), QDate(2024, 2, 1), {e1});
        o10 = Order(QStringLiteral("0010"), QDate(2024, 3, 1), {e2});
        o12 = Order(QStringLiteral("0012"), QDate(2024, 4, 1), {s1});
        o3 = Order(QStringLiteral("0003"), QDate(), {});
    }

    // Inserts the order header, then one order line per expense at that expense's stored MONTANT,
    // all inside one Write. The id is captured by reference because it is only known inside the
    // lambda.
    qint64 Order(const QString& number, const QDate& date, std::initializer_list<qint64> expenses)
    {
        TOrderStore store;
        TOrder o;
        o.number = number;
        o.date = date;
        o.nature = QStringLiteral("Paiement ") + number;
        qint64 id = 0;
        Write([&] {
            id = store.InsertOrder(o);
            for (qint64 e : expenses)
                store.AddLine(id, e, db::toCurrency(rows::Scalar(QStringLiteral("SELECT MONTANT FROM DEPENSE WHERE "
                                                                                "ID_DEPENSE=:ID"),
                                                                 {{"ID", e}})));
        });
        return id;
    }

    // Shows the window and hands back ownership, so each test's window is destroyed when the test
    // ends.
    std::unique_ptr<TfrmListMdt> Open()
    {
        auto frm = std::make_unique<TfrmListMdt>();
        frm->show();
        return frm;
    }

    // Reads NO_MDT row by row in the model's current order and filtering, trimmed so stored spaces
    // don't enter the comparison.
    static QStringList Numbers(const QueryTableModel& m)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.row(r).asString(QStringLiteral("NO_MDT")).trimmed();
        return out;
    }

    qint64 alpha = 0, beta = 0, line = 0, salary = 0, other = 0;
    qint64 e1 = 0, e2 = 0, s1 = 0;
    qint64 o5 = 0, o10 = 0, o12 = 0, o3 = 0;
};

// An empty year, for the generator.
class ListMdtYearTest : public DocumentTest {};

} // namespace

// Unfiltered, the rows come by descending number; panel 2 counts them, panel 0 names the user, and
// column 3 (the salary share) stays hidden.
TEST_F(ListMdtTest, TheFilterKeepsWhatItsCriteriaSayAndASalaryLineShowsItsShareOfEachOrder)
{
    auto frm = Open();
    EXPECT_EQ((QStringList{"0012", "0010", "0005", "0003"}), Numbers(*frm->Rows()));
    EXPECT_EQ(QStringLiteral("4 Mandats"), frm->stBar->Panel(2));
    EXPECT_EQ(QStringLiteral("TESTEUR"), frm->stBar->Panel(0));   // the user, not the database account
    EXPECT_TRUE(frm->grdMdt->isColumnHidden(3));

    struct Case {
        const char* what;
        std::function<void(TOrderCriteria&)> set;
        QStringList shown;
    };
    // Worked cases: numbers are compared as text, so "0005".."0010" keeps two orders, while
    // "1".."5" keeps none, because every stored number starts with '0'. The 50..100 amount range
    // keeps 0010 (50) and 0005 (100). Beta's expenses are e2 (50) and s1 (300), so 40..60 keeps
    // only 0010. Expense amounts 90..1000 keep e1 (100) and s1 (300).
    const Case cases[] = {
        {"numbers as text", [](TOrderCriteria& f) { f.num = true; f.numFrom = "0005"; f.numTo = "0010"; },
         {"0010", "0005"}},
        {"numbers compared with the stored text", [](TOrderCriteria& f) { f.num = true; f.numFrom = "1"; f.numTo = "5"; },
         {}},
        {"dates, an order without one left out",
         [](TOrderCriteria& f) { f.date = true; f.dateFrom = QDate(2024, 1, 1); f.dateTo = QDate(2024, 3, 1); },
         {"0010", "0005"}},
        {"order amounts", [](TOrderCriteria& f) { f.mt = true; f.mtMin = Money("50"); f.mtMax = Money("100"); },
         {"0010", "0005"}},
        {"budget line", [&](TOrderCriteria& f) { f.imput = true; f.idFnm = line; }, {"0010", "0005"}},
        {"salary line", [&](TOrderCriteria& f) { f.imput = true; f.idFnm = salary; }, {"0012"}},
        {"beneficiary, amounts off", [&](TOrderCriteria& f) { f.idBen = beta; }, {"0012", "0010"}},
        {"beneficiary within amounts",
         [&](TOrderCriteria& f) { f.idBen = beta; f.mtBen = true; f.mtMinBen = Money("40"); f.mtMaxBen = Money("60"); },
         {"0010"}},
        {"expense amounts alone",
         [](TOrderCriteria& f) { f.mtBen = true; f.mtMinBen = Money("90"); f.mtMaxBen = Money("1000"); },
         {"0012", "0005"}},
        {"nothing", [](TOrderCriteria&) {}, {"0012", "0010", "0005", "0003"}},
    };
    // Each case first applies a narrowing filter on the budget line, so the second ApplyFilter
    // must replace it rather than add to it; the "nothing" case proves this by getting all four
    // rows back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOrderCriteria narrow = TOrderCriteria::Reset();
        narrow.imput = true;
        narrow.idFnm = line;
        frm->ApplyFilter(narrow);
        TOrderCriteria f = TOrderCriteria::Reset();
        c.set(f);
        frm->ApplyFilter(f);
        EXPECT_EQ(c.shown, Numbers(*frm->Rows()));
        // The window counts a filter as active exactly when the criteria are not empty.
        EXPECT_EQ(!f.IsEmpty(), frm->FilterActive());
        EXPECT_EQ(QString::number(c.shown.size()) + QStringLiteral(" Mandats"), frm->stBar->Panel(2));
    }

    // The salary line: its share of the order is the sum of its imputations.
    TOrderCriteria f = TOrderCriteria::Reset();
    f.imput = true;
    f.idFnm = salary;
    frm->ApplyFilter(f);
    ASSERT_TRUE(frm->SalaryLine());
    EXPECT_FALSE(frm->grdMdt->isColumnHidden(3));
    // 250.25 is the sum of s1's two imputations on the salary line; column 2 keeps the order's
    // full 300.00.
    EXPECT_EQ(QStringLiteral("250.25"), frm->Rows()->displayText(0, 3));
    EXPECT_EQ(QStringLiteral("300.00"), frm->Rows()->displayText(0, 2));
    // Cancelling the filter hides the share column again. With no salary line, column 3 then holds
    // the order's full amount: row 0 is 0012, hence 300.00.
    frm->mnCancelFilter->trigger();
    EXPECT_TRUE(frm->grdMdt->isColumnHidden(3));
    EXPECT_EQ(4, frm->Rows()->rowCount());
    EXPECT_EQ(QStringLiteral("300.00"), frm->Rows()->displayText(0, 3));
}

// A salary line of section 1 is also the budget line of invoices and missions
// paid by orders: filtered on it, the listing, the dispatch slips' list of
// orders and the printed listing show those orders too, each with what it puts
// on the line (its expenses' order lines and the line's salary shares), and
// their total is what the financial situation counts as paid on the line.
TEST_F(ListMdtTest, ASalaryLineListsTheOrdersOfTheExpensesChargedToItWithWhatEachPutsOnIt)
{
    // invoice puts 80 directly on the salary line, and elsewhere puts 40 on another line, so o14
    // totals 120 but puts only 80 on the salary line.
    const qint64 invoice = rows::Expense(ExpenseKind::Invoice, salary, alpha, Money("80"));
    const qint64 elsewhere = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("40"));
    const qint64 o14 = Order(QStringLiteral("0014"), QDate(2024, 5, 2), {invoice, elsewhere});
    const qint64 mission = rows::Expense(ExpenseKind::Mission, salary, beta, Money("20"));
    // The mission is added to the existing o12, which then totals 320 and puts 250.25 + 20 =
    // 270.25 on the salary line.
    Write([&] { TOrderStore().AddLine(o12, mission, Money("20")); });

    TOrderCriteria f = TOrderCriteria::Reset();
    f.imput = true;
    f.idFnm = salary;
    // Formats each row as number, order amount (column 2) and share on the line (column 3).
    const auto shown = [](const QueryTableModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.row(r).asString(QStringLiteral("NO_MDT")).trimmed() + QLatin1Char(' ')
                       + m.displayText(r, 2) + QLatin1Char(' ') + m.displayText(r, 3);
        return out;
    };

    auto frm = Open();
    frm->ApplyFilter(f);
    ASSERT_TRUE(frm->SalaryLine());
    // The window lists 0014 before 0012, while the dispatch slips below list the same two rows in
    // the opposite order; the figures are the same in both.
    EXPECT_EQ((QStringList{"0014 120.00 80.00", "0012 320.00 270.25"}), shown(*frm->Rows()));
    EXPECT_EQ(QStringLiteral("2 Mandats"), frm->stBar->Panel(2));

    TfrmBord_Mdt slips;
    slips.show();
    slips.ApplyFilter(f);
    EXPECT_EQ((QStringList{"0012 320.00 270.25", "0014 120.00 80.00"}), shown(*slips.Rows()));

    // What the situation counts as paid on the line over the year.
    TSituationRequest request;
    request.view = svSection1;
    request.start = QDate(2024, 1, 1);
    request.end = QDate(2024, 12, 31);
    request.today = request.end;
    Currency paid;
    // Keeps the pmt of the row for the salary line; the 350.25 expected is 80 + 270.25, the two
    // shares above.
    for (const TSituationRow& row : TSituationStore(DM->LURDO).LineRows(request))
        if (row.idFnm == salary)
            paid = row.pmt;
    EXPECT_EQ(Money("350.25"), paid);

    // The printed listing, from the window and from the print tool's parameter.
    TfrmRptListMdt fromWindow;
    // The window's report takes the line caption and the rows as shown; the standalone report
    // reads them itself from the IdFnm parameter. Both must give the same rows, shares and totals.
    fromWindow.ImputCaption = TOrderListing::BudgetLineCaption(salary);
    fromWindow.UseListing(*frm->Rows());
    TfrmRptListMdt standalone;
    standalone.ReadListing = ReadOrderListing;
    ASSERT_TRUE(standalone.SetParameter(QStringLiteral("IdFnm"), QString::number(salary)));
    for (TfrmRptListMdt* form : {&fromWindow, &standalone}) {
        const rpt::Page p = form->Prepare()->page(0);
        EXPECT_EQ((QStringList{"0014", "0012"}), p.textsOf(QStringLiteral("dbNoMdt")));
        EXPECT_EQ((QStringList{"80.00", "270.25"}), p.textsOf(QStringLiteral("dbLibMontant")));
        // The share total must equal what the situation counts as paid, while lTotMontant adds the
        // full order amounts: 120 + 320 = 440.
        EXPECT_EQ(QStringList{paid.formatMoney()}, p.textsOf(QStringLiteral("lTotMtImput")));
        EXPECT_EQ(QStringList{QStringLiteral("440.00")}, p.textsOf(QStringLiteral("lTotMontant")));
    }
    // Printing from the window leaves its rows in their order: o14 is still row 0.
    EXPECT_EQ(o14, frm->Rows()->row(0).asInt(QStringLiteral("ID_MDT")));
}

// Compares the window's filter over fetched rows with SQL conditions, over a generated year large
// enough for the criteria to meet many combinations.
TEST_F(ListMdtYearTest, TheFilterOnTheFetchedRowsEqualsTheSqlConditionsOnAGeneratedYear)
{
    FillGeneratedYear({.seed = 3, .beneficiaries = 25, .expenses = 1200});
    // Some orders lose their date and some get numbers that start with a letter, so the date and
    // text-number comparisons meet NULLs and non-digit text.
    rows::Exec(QStringLiteral("UPDATE ENT_MDT SET DATE_MDT = NULL WHERE MOD(ID_MDT, 23) = 0"));
    rows::Exec(QStringLiteral("UPDATE ENT_MDT SET NO_MDT = 'A' || MOD(ID_MDT, 10) WHERE MOD(ID_MDT, 41) = 0"));
    // Some invoices and missions charged to the salary lines of section 1.
    rows::Exec(QStringLiteral("UPDATE DEPENSE E SET ID_FNM = (SELECT FIRST 1 S.ID_DETAIL FROM DET_SALAIRE S "
                              "WHERE S.TYPE_DET=:T AND MOD(S.ID_DET_SAL, 5)=MOD(E.ID_DEPENSE, 5) ORDER BY S.ID_DET_SAL) "
                              "WHERE E.TYPE_DEPENSE IN (:INVOICE, :MISSION) AND MOD(E.ID_DEPENSE, 4)=0"),
               {{"T", toDbValue(SalaryLineType::Imputation)},
                {"INVOICE", toDbValue(ExpenseKind::Invoice)},
                {"MISSION", toDbValue(ExpenseKind::Mission)}});
    DM->CommitWork();

    // The per-row form the listing replaces: the conditions written in SQL
    // over the orders, with sub-selects for the beneficiary part.
    auto reference = [](const TOrderCriteria& f) {
        QStringList where;
        if (f.ByNumber() && !f.NumberFrom().isEmpty())
            where << QStringLiteral("(NO_MDT>=:NUM_D)");
        if (f.ByNumber() && !f.NumberTo().isEmpty())
            where << QStringLiteral("(NO_MDT<=:NUM_F)");
        if (f.date)
            where << QStringLiteral("(DATE_MDT>=:DATE_D) AND (DATE_MDT<=:DATE_F)");
        if (f.mt)
            where << QStringLiteral("(MONTANT>=:MT_MIN) AND (MONTANT<=:MT_MAX)");
        if (f.idBen != -1 || f.mtBen)
            where << QStringLiteral("(ID_MDT IN (SELECT ID_MDT FROM DET_MDT WHERE ID_DETAIL IN "
                                    "(SELECT ID_DEPENSE FROM DEPENSE WHERE %1)))")
                         .arg(f.idBen != -1 && f.mtBen ? QStringLiteral("ID_BEN=:B AND MONTANT>=:BMIN AND MONTANT<=:BMAX")
                              : f.idBen != -1          ? QStringLiteral("ID_BEN=:B")
                                                       : QStringLiteral("MONTANT>=:BMIN AND MONTANT<=:BMAX"));
        db::Query q(DM->LURDO, QStringLiteral("SELECT ID_MDT FROM ENT_MDT")
                                   + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))));
        // Only the conditions chosen above carry parameters, so values are set just for the names
        // present in the built query.
        const auto set = [&](const char* name, const db::Value& v) {
            if (q.paramNames().contains(QString::fromLatin1(name)))
                q.setParam(QString::fromLatin1(name), v);
        };
        set("NUM_D", f.NumberFrom());
        set("NUM_F", f.NumberTo());
        set("DATE_D", f.dateFrom);
        set("DATE_F", f.dateTo);
        set("MT_MIN", f.mtMin);
        set("MT_MAX", f.mtMax);
        set("B", f.idBen);
        set("BMIN", f.mtMinBen);
        set("BMAX", f.mtMaxBen);
        q.open();
        QSet<qint64> ids;
        for (int r = 0; r < q.rowCount(); ++r)
            ids.insert(db::toInt(q.at(r, 0)));
        return ids;
    };
    // Takes the beneficiary with the most expenses, so the beneficiary cases match a sizeable set
    // of orders.
    const qint64 someBen = rows::Scalar(QStringLiteral("SELECT FIRST 1 ID_BEN FROM DEPENSE GROUP BY ID_BEN ORDER BY COUNT(*) DESC"));
    const std::function<void(TOrderCriteria&)> cases[] = {
        [](TOrderCriteria& f) { f.num = true; f.numFrom = "0100"; f.numTo = "0200"; },
        [](TOrderCriteria& f) { f.num = true; f.numFrom = "02"; f.numTo = "1"; },
        [](TOrderCriteria& f) { f.num = true; f.numFrom = "-1"; f.numTo = "A5"; },
        [](TOrderCriteria& f) { f.date = true; f.dateFrom = QDate(2024, 3, 1); f.dateTo = QDate(2024, 6, 30); },
        [](TOrderCriteria& f) { f.mt = true; f.mtMin = Money("1000"); f.mtMax = Money("50000.50"); },
        [&](TOrderCriteria& f) { f.idBen = someBen; },
        [&](TOrderCriteria& f) { f.idBen = someBen; f.mtBen = true; f.mtMinBen = Money("100"); f.mtMaxBen = Money("5000"); },
        [](TOrderCriteria& f) { f.mtBen = true; f.mtMinBen = Money("0"); f.mtMaxBen = Money("2000"); },
        [&](TOrderCriteria& f) { f.date = true; f.dateFrom = QDate(2024, 1, 1); f.dateTo = QDate(2024, 12, 31); f.idBen = someBen; },
    };
    // The listing is read once and every case filters the same model, as the window does after one
    // fetch.
    TOrderListing listing;
    TListingRows read = listing.Read();
    QueryTableModel m;
    m.setRows(read.names, read.rows);
    int i = 0;
    for (const auto& set : cases) {
        SCOPED_TRACE(i++);
        TOrderCriteria f = TOrderCriteria::Reset();
        set(f);
        m.setFilter(TOrderListing::RowFilter(f, std::nullopt));
        QSet<qint64> shown;
        for (int r = 0; r < m.rowCount(); ++r)
            shown.insert(m.row(r).asInt(QStringLiteral("ID_MDT")));
        const QSet<qint64> expected = reference(f);
        EXPECT_EQ(expected, shown);
        // Each case must also leave some rows out, so none of them passes by matching everything.
        EXPECT_LT(shown.size(), m.totalRowCount());
    }

    // The orders of every line and what each puts on it, summed over the dated
    // orders, against the payments the financial situation counts on the line
    // over the year (an order without a date falls outside every period).
    QHash<qint64, bool> dated;
    const auto idColumn = size_t(read.names.indexOf(QStringLiteral("ID_MDT")));
    const auto dateColumn = size_t(read.names.indexOf(QStringLiteral("DATE_MDT")));
    // Records for each order whether it has a date; undated orders are left out of the sum below.
    for (const std::vector<db::Value>& row : read.rows)
        dated.insert(db::toInt(row[idColumn]), !db::isNull(row[dateColumn]));
    TSituationRequest request;
    request.view = svBothSections;
    request.start = QDate(FiscalYear.toInt(), 1, 1);
    request.end = QDate(FiscalYear.toInt(), 12, 31);
    request.today = request.end;
    int salaryLines = 0, expensesOnSalaryLines = 0;
    for (const TSituationRow& situation : TSituationStore(DM->LURDO).LineRows(request)) {
        if (situation.art.isEmpty())
            continue;
        SCOPED_TRACE(situation.idFnm);
        // Each order returned for a line must come with its amount on that line. The amounts of
        // the dated orders must add up to the situation's payments on the line for the year.
        const TLineOrders of = TOrderListing::OrdersOfLine(situation.idFnm);
        Currency paid;
        for (qint64 order : of.orders) {
            ASSERT_TRUE(of.amounts.contains(order));
            if (dated.value(order))
                paid += of.amounts.value(order);
        }
        EXPECT_EQ(situation.pmt, paid);
        // Only lines flagged as salary lines are counted, along with their expenses placed on
        // orders; the two checks at the end require the generated year to contain such cases.
        if (!of.salary)
            continue;
        ++salaryLines;
        expensesOnSalaryLines += int(rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM DET_MDT D JOIN DEPENSE E ON "
                                                                 "E.ID_DEPENSE=D.ID_DETAIL WHERE E.ID_FNM=:F"),
                                                  {{"F", situation.idFnm}}));
    }
    EXPECT_GT(salaryLines, 0);
    EXPECT_GT(expensesOnSalaryLines, 0);
}

TEST_F(ListMdtTest, TheSearchReadsTheTypedNumberAndPassesOverStoredNumbersThatAreNot)
{
    // o3's number becomes "AB", which cannot be read as a number; the search must pass over it
    // rather than fail.
    Write([&] { rows::Exec(QStringLiteral("UPDATE ENT_MDT SET NO_MDT='AB' WHERE ID_MDT=:ID"), {{"ID", o3}}); });
    auto frm = Open();
    // Starts on row 2, so a failed search can be seen to leave the current row where it was.
    frm->Rows()->setCurrentRow(2);
    struct Case {
        const char* typed;
        qint64 found;       // -1: the list stays where it was
        const char* message;
    };
    // "12" finds 0012, so the typed text and the stored numbers are compared as integers and
    // leading zeros don't matter. "7" matches no order, and "12a" is refused as an integer, each
    // with its own message.
    const Case cases[] = {
        {"12", o12, nullptr},
        {"0010", o10, nullptr},
        {"7", -1, "7 : Cet Mandat est introuvable ! "},
        {"12a", -1, "'12a' n'est pas un nombre entier valide."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const qint64 before = frm->Rows()->current().asInt(QStringLiteral("ID_MDT"));
        messages->clear();
        // Answers the search's input dialog with the case's text.
        OnNextModal([&](QDialog* d) {
            auto* box = qobject_cast<QInputDialog*>(d);
            ASSERT_NE(nullptr, box);
            box->setTextValue(QString::fromLatin1(c.typed));
            box->accept();
        });
        frm->btnFind->click();
        EXPECT_EQ(c.found == -1 ? before : c.found, frm->Rows()->current().asInt(QStringLiteral("ID_MDT")));
        EXPECT_EQ(c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList(), messages->texts());
    }
}

TEST_F(ListMdtTest, ADeleteIsDecidedOnTheOrderAsItStandsWhenTheUserClicks)
{
    auto frm = Open();
    // Puts the order on a regularisation sheet by inserting a DET_ENG_REG line whose object is a
    // payment order and whose detail is the order's id.
    auto regularise = [](qint64 order) {
        Write([&] {
            rows::Exec(QStringLiteral("INSERT INTO DET_ENG_REG (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
                                      "VALUES (900, 1, :OBJET, :M, 0)"),
                       {{"OBJET", toDbValue(LineObject::PaymentOrder)}, {"M", order}});
        });
    };
    const QString refused = QStringLiteral("Ce mandat figure sur la fiche de régularisation !\rSuppression impossible.");

    // On a regularisation sheet already: refused before any question.
    regularise(o10);
    // o10 is already on a sheet, so the only message is the refusal; no confirmation is asked.
    ASSERT_TRUE(frm->Rows()->locate({db::Value(o10)}));
    messages->clear();
    frm->btnDelete->click();
    EXPECT_EQ(QStringList{refused}, messages->texts());

    // Put on one while the questions were asked: refused inside the transaction.
    ASSERT_TRUE(frm->Rows()->locate({db::Value(o5)}));
    QStringList asked;
    messages.reset();
    const MessageResponder saved = CurrentMessageResponder();
    // The responder puts o5 on a sheet when the second confirmation arrives, so the refusal can
    // only come from a check made after both questions. It answers Yes where Yes is offered and Ok
    // otherwise.
    SetMessageResponder([&](const MessageCall& call) {
        asked << call.text;
        if (call.text.startsWith(QStringLiteral("Confirmez")))
            regularise(o5);
        return int(call.buttons & MsgButton::Yes ? mrYes : mrOk);
    });
    frm->btnDelete->click();
    SetMessageResponder(saved);
    EXPECT_EQ((QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce mandat ?"),
                           QStringLiteral("Confirmez la suppression définitive de ce mandat ?"), refused}),
              asked);
    // o5 is still committed, so nothing was deleted when the late check refused.
    EXPECT_EQ(o5, CommittedInt(QStringLiteral("SELECT ID_MDT FROM ENT_MDT WHERE ID_MDT=:ID"), o5));

    // A free order goes with its lines; its expense is free again.
    messages = std::make_unique<MessageRecorder>();
    ASSERT_TRUE(frm->Rows()->locate({db::Value(o12)}));
    frm->btnDelete->click();
    EXPECT_EQ((QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce mandat ?"),
                           QStringLiteral("Confirmez la suppression définitive de ce mandat ?")}),
              messages->texts());
    // -1 means no committed row: the header and its lines are both gone, s1 can be placed on an
    // order again, and the list drops to three rows.
    EXPECT_EQ(-1, CommittedInt(QStringLiteral("SELECT ID_MDT FROM ENT_MDT WHERE ID_MDT=:ID"), o12));
    EXPECT_EQ(-1, CommittedInt(QStringLiteral("SELECT FIRST 1 ID_MDT FROM DET_MDT WHERE ID_MDT=:ID"), o12));
    EXPECT_EQ(ExpenseState::Free, DM->Queries().GetExpenseState(s1));
    EXPECT_EQ(3, frm->Rows()->rowCount());

    // A reader may not delete.
    ReadOnly(QStringLiteral("mnListMdt"));
    auto reader = Open();
    ASSERT_TRUE(reader->Rows()->locate({db::Value(o3)}));
    messages->clear();
    reader->btnDelete->click();
    EXPECT_EQ(QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")}, messages->texts());
    EXPECT_EQ(o3, CommittedInt(QStringLiteral("SELECT ID_MDT FROM ENT_MDT WHERE ID_MDT=:ID"), o3));
}

TEST_F(ListMdtTest, AnOrderOpensInItsWindowAndTheListIsReadAgainAfter)
{
    auto frm = Open();
    ASSERT_TRUE(frm->Rows()->locate({db::Value(o10)}));
    qint64 opened = -1;
    // The order window is modal. The handler records which order it opened and changes that
    // order's nature before closing, so the check below shows the list was read again.
    OnNextModal([&](QDialog* d) {
        auto* mdt = qobject_cast<TfrmMandat*>(d);
        ASSERT_NE(nullptr, mdt);
        opened = mdt->IdMdt;
        Write([&] { rows::Exec(QStringLiteral("UPDATE ENT_MDT SET NATURE='CHANGEE' WHERE ID_MDT=:ID"), {{"ID", o10}}); });
        d->close();
    });
    QApplication::setActiveWindow(frm.get());
    // F2 on the grid opens the current order. Afterwards the list keeps o10 as current and shows
    // the changed nature.
    QTest::keyClick(frm->grdMdt, Qt::Key_F2);
    EXPECT_EQ(o10, opened);
    EXPECT_EQ(o10, frm->Rows()->current().asInt(QStringLiteral("ID_MDT")));
    EXPECT_EQ(QStringLiteral("CHANGEE"), frm->Rows()->current().asString(QStringLiteral("NATURE")));
}

TEST_F(ListMdtTest, ThePrintedListingNumbersAndTotalsTheRowsShownEveryRun)
{
    auto frm = Open();
    // Sorting by amount ascending gives 0 + 50 + 100 + 300 = 450 for the total.
    frm->Rows()->sortByColumn(2);   // Montant ascending: 0003 (0), 0010, 0005, 0012
    TfrmRptListMdt form;
    form.UseListing(*frm->Rows());
    auto pages = form.Prepare();
    ASSERT_EQ(1, pages->count());
    const rpt::Page& p = pages->page(0);
    EXPECT_EQ((QStringList{"1", "2", "3", "4"}), p.textsOf(QStringLiteral("lNo")));
    EXPECT_EQ((QStringList{"0003", "0010", "0005", "0012"}), p.textsOf(QStringLiteral("dbNoMdt")));
    EXPECT_EQ(QStringList{QStringLiteral("450.00")}, p.textsOf(QStringLiteral("lTotMontant")));
    // With no salary line filtered, the share column and its total are not printed.
    EXPECT_TRUE(p.textsOf(QStringLiteral("dbLibMontant")).isEmpty());
    EXPECT_TRUE(p.textsOf(QStringLiteral("lTotMtImput")).isEmpty());
    EXPECT_NEAR(324, p.item(QStringLiteral("dbNature"))->rect.left() - p.item(QStringLiteral("lNo"))->rect.left() + 2, 1);
    // A second run numbers from 1 again and keeps 450.00, so running twice does not carry counts
    // or totals over.
    auto again = form.PrepareAgain();
    EXPECT_EQ((QStringList{"1", "2", "3", "4"}), again->page(0).textsOf(QStringLiteral("lNo")));
    EXPECT_EQ(QStringList{QStringLiteral("450.00")}, again->page(0).textsOf(QStringLiteral("lTotMontant")));

    // The print button previews the listing shown.
    EXPECT_EQ(1, PagesOfNextPreview([&] { frm->btnPrint->click(); }));

    // Filtered on a salary line: headed by the line, with its share and its total.
    TOrderCriteria f = TOrderCriteria::Reset();
    f.imput = true;
    f.idFnm = salary;
    frm->ApplyFilter(f);
    TfrmRptListMdt bySalary;
    bySalary.ImputCaption = TOrderListing::BudgetLineCaption(salary);
    bySalary.UseListing(*frm->Rows());
    const rpt::Page s = bySalary.Prepare()->page(0);
    // The caption joins the line's code parts with dots, then its label. Shares and total give
    // 250.25 against the order's 300.00, as in the window.
    EXPECT_EQ(QStringList{QStringLiteral("21-01.02.03 - Traitements")}, s.textsOf(QStringLiteral("lImput")));
    EXPECT_EQ(QStringList{QStringLiteral("250.25")}, s.textsOf(QStringLiteral("dbLibMontant")));
    EXPECT_EQ(QStringList{QStringLiteral("250.25")}, s.textsOf(QStringLiteral("lTotMtImput")));
    EXPECT_EQ(QStringList{QStringLiteral("300.00")}, s.textsOf(QStringLiteral("lTotMontant")));

    // The same without a window, through the print tool's parameter.
    TfrmRptListMdt standalone;
    standalone.ReadListing = ReadOrderListing;   // as the print tool hands it
    ASSERT_TRUE(standalone.SetParameter(QStringLiteral("IdFnm"), QString::number(salary)));
    const rpt::Page t = standalone.Prepare()->page(0);
    EXPECT_EQ(s.textsOf(QStringLiteral("lImput")), t.textsOf(QStringLiteral("lImput")));
    EXPECT_EQ(QStringList{QStringLiteral("250.25")}, t.textsOf(QStringLiteral("lTotMtImput")));

    // An empty list: the header, no row, totals of 0.00.
    f = TOrderCriteria::Reset();
    // Number 9999 matches no order: the page still has its title, no rows, and totals of 0.00.
    f.num = true;
    f.numFrom = f.numTo = QStringLiteral("9999");
    frm->ApplyFilter(f);
    TfrmRptListMdt empty;
    empty.UseListing(*frm->Rows());
    const rpt::Page e = empty.Prepare()->page(0);
    EXPECT_TRUE(e.textsOf(QStringLiteral("dbNoMdt")).isEmpty());
    EXPECT_EQ(QStringList{QStringLiteral("0.00")}, e.textsOf(QStringLiteral("lTotMontant")));
    EXPECT_EQ(QStringList{QStringLiteral("Listing des Mandats")}, e.textsOf(QStringLiteral("lTitre")));
}

// Builds its own program folder, year database and message recorder instead of the fixture, then
// opens the listing from the main menu.
TEST(ListMdtMenu, TheMenuItemOpensTheListing)
{
    ProgramFolder folder;
    YearDb year;
    MessageRecorder messages;
    TfrmKivMain main;
    QString opened;
    OnNextModal([&opened](QDialog* d) {
        opened = d->objectName();
        d->close();
    });
    main.mnListMdt->trigger();
    // The modal opened is the listing window; it opens with no message, and the pending modal
    // watches stop without complaint.
    EXPECT_EQ(QStringLiteral("frmListMdt"), opened);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(StopPendingModalWatches());
}
