// The commitment sheet on white paper and on stationery: where its rows go,
// how many print, what each line prints, the balances, the budget line block.
#include "common/DocumentFixture.h"
#include "common/SheetRows.h"
#include "core/Routines.h"
#include "reports/commitments/URptFEDep.h"
#include "reports/commitments/URptFEDep_PreImp.h"
#include "common/TextBoxes.h"

#include <utility>

namespace {

class CommitmentSheetTest : public SignedDocumentTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, because the rows below are written into the database it
        // prepares.
        SignedDocumentTest::SetUp();
        // The chapter row (empty article and line), then the article row, then the line: these
        // three titles fill the budget line block that the tests check.
        rows::BudgetLine(QStringLiteral("21-03"), QString(), QString(), QStringLiteral("Matériel et mobilier"));
        rows::BudgetLine(QStringLiteral("21-03"), QStringLiteral("02"), QString(), QStringLiteral("Mobilier de bureau"));
        line = rows::BudgetLine(QStringLiteral("21-03"), QStringLiteral("02"), QStringLiteral("01"),
                                QStringLiteral("Achat de chaises"));
        supplier = rows::Beneficiary(QStringLiteral("SARL MEUBLES"));
    }

    // A sheet header, committed.
    qint64 Sheet(qint64 idFnm, const QString& number, SheetObject objet, SheetOrigin origin, Currency amount,
                 qint64 idOrigine = -1, const QString& obs = QStringLiteral("OBSERVATION"))
    {
        // Unless a test passes its own, each sheet carries the text "OBSERVATION" and no origin
        // record.
        return rows::SheetHeader(idFnm, number, objet, origin, amount, idOrigine, obs);
    }

    void Line(qint64 idEng, int noLine, LineObject objet, qint64 idDetail, Currency amount)
    {
        rows::SheetLine(idEng, noLine, objet, idDetail, amount);
    }

    // A DEPENSE sheet of `count` invoices of 100.00, or an ECONOMIE sheet
    // cancelling as many sheets; its amount is the sum of its lines.
    qint64 SheetOf(int count, bool depense)
    {
        const Currency each = rows::Money("100");
        // Each call writes a new sheet numbered 0005 on `line`; the tests print it by the id
        // returned, not by its number.
        const qint64 id = Sheet(line, QStringLiteral("0005"), depense ? SheetObject::Expense : SheetObject::Economy,
                                depense ? SheetOrigin::User : SheetOrigin::Cancellation, each * count);
        // For an ECONOMIE sheet, one expense sheet 0002 of 100.00 is written, and every
        // cancellation line points to it. A 5-line economy sheet therefore cancels the same sheet
        // five times.
        const qint64 cancelled =
            depense ? -1 : Sheet(line, QStringLiteral("0002"), SheetObject::Expense, SheetOrigin::User, each);
        // Lines are numbered from 1. Each DEPENSE line gets a new invoice of its own, numbered F1,
        // F2, … in line order.
        for (int k = 1; k <= count; ++k)
            Line(id, k, depense ? LineObject::Expense : LineObject::Cancellation,
                 depense ? rows::Expense(ExpenseKind::Invoice, line, supplier, each, QStringLiteral("F%1").arg(k)) : cancelled, each);
        return id;
    }

    template <class Form>
    std::unique_ptr<rpt::PreparedPages> Print(qint64 idEng)
    {
        // Each print builds a fresh form, so no state carries over from one print to the next.
        Form form;
        form.IdEng = int(idEng);
        return form.Prepare();
    }

    // A control's rectangle relative to the band it printed in.
    static QRectF InBand(const rpt::Page& page, const QString& control)
    {
        const rpt::PageItem* item = page.item(control);
        if (!item)
            return {};
        // Positions are taken relative to the first band's top-left corner; a missing control
        // gives an empty rectangle, whose top is 0.
        return item->rect.translated(-page.bands.at(0).rect.topLeft());
    }

    static int Rows(const rpt::Page& page)
    {
        int n = 0;
        // Rows are counted from lNum1 upward and the count stops at the first number missing.
        while (page.item(QStringLiteral("lNum%1").arg(n + 1)))
            ++n;
        return n;
    }

    qint64 line = -1;
    qint64 supplier = -1;
};

} // namespace

TEST_F(CommitmentSheetTest, WhitePaperRowsAreSpacedAndSizedByTheirNumber)
{
    struct Case {
        bool depense;
        int rows;
        int step;
        double points;
    };
    // Row k's top is 120 + (k−1)·step. At 23 DEPENSE rows the step is 33 in 10 points, and at 24
    // it drops to 29 in 9 points, putting row 24 at 120 + 23·29 = 787. The ECONOMIE cases show 5
    // rows spread 45 apart and 20 rows 30 apart, still in 10 points.
    for (const Case& c : {Case{true, 23, 33, 10}, Case{true, 24, 29, 9}, Case{false, 5, 45, 10}, Case{false, 20, 30, 10}}) {
        SCOPED_TRACE(QStringLiteral("%1 rows, %2").arg(c.rows).arg(c.depense ? "DEPENSE" : "ECONOMIE").toStdString());
        const auto pages = Print<TfrmRptFEDep>(SheetOf(c.rows, c.depense));
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        EXPECT_EQ(Rows(page), c.rows);
        EXPECT_EQ(page.textsOf(QStringLiteral("lObjet")), QStringList{c.depense ? "DEPENSE" : "ECONOMIE"});
        EXPECT_DOUBLE_EQ(InBand(page, QStringLiteral("lFact1")).top(), 120);
        // The number, text and amount of a row share its top and its font size; the last row is
        // checked for all three.
        for (const char* prefix : {"lNum", "lFact", "lMt"}) {
            const QString second = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(c.rows);
            EXPECT_DOUBLE_EQ(InBand(page, second).top(), 120 + (c.rows - 1) * c.step) << prefix;
            EXPECT_DOUBLE_EQ(page.item(second)->font.pointSizeF(), c.points) << prefix;
        }
        // The row number prints as "2- ", with a trailing space before the text.
        EXPECT_EQ(page.textsOf(QStringLiteral("lNum2")), QStringList{QStringLiteral("2- ")});
        EXPECT_EQ(page.textsOf(QStringLiteral("lMt2")), QStringList{QStringLiteral("100.00")});
        EXPECT_TRUE(pages->warnings.isEmpty());
    }
}

// A line whose text is longer than its row (a supplier's name of the length
// the beneficiaries hold, a long observation on a chapter-08 mission) prints
// whole, taking the lines it needs; the rows keep one size and never cover
// one another.
TEST_F(CommitmentSheetTest, ALongLinePrintsWholeAndTheRowsNeverOverlap)
{
    // The name is far longer than one row's width, so it can only print whole by taking extra
    // lines.
    const QString name = QStringLiteral("ENTREPRISE NATIONALE DE TRAVAUX PUBLICS, DE CONSTRUCTION METALLIQUE, DE "
                                        "MENUISERIE GENERALE ET D'ENTRETIEN DES BATIMENTS UNIVERSITAIRES - SPA");
    const QString obs = QStringLiteral("Frais de mission et de séjour des enseignants invités dans le cadre de la "
                                       "convention de coopération interuniversitaire pour les jurys de soutenance de "
                                       "doctorat et d'habilitation universitaire, y compris le transport aérien, "
                                       "l'hébergement et la restauration pendant la durée du séjour");
    const qint64 longName = rows::Beneficiary(name);
    const qint64 line08 = rows::BudgetLine(QStringLiteral("21-08"), QStringLiteral("01"), QString(),
                                           QStringLiteral("Frais de mission"));
    struct Case {
        const char* what;
        bool white;
        int rows;
        bool chapter08;      // line 3 a chapter-08 mission, printing the sheet's observation
    };
    const Case cases[] = {
        {"white paper", true, 25, false},
        {"stationery", false, 20, false},
        {"white paper, chapter 08", true, 4, true},
        {"stationery, chapter 08", false, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = SheetOf(c.rows, true);
        rows::Write([&] {
            if (c.chapter08) {
                rows::Exec(QStringLiteral("UPDATE ENT_ENG SET OBS=:O WHERE ID_ENG=:E"), {{"O", obs}, {"E", id}});
                rows::Exec(QStringLiteral("UPDATE DEPENSE SET TYPE_DEPENSE=:K, ID_FNM=:F WHERE ID_DEPENSE="
                                          "(SELECT ID_DETAIL FROM DET_ENG WHERE ID_ENG=:E AND NOLINE=3)"),
                           {{"K", toDbValue(ExpenseKind::Mission)}, {"F", line08}, {"E", id}});
            } else {
                // Otherwise the supplier of invoice 3 is replaced by the beneficiary with the long
                // name.
                rows::Exec(QStringLiteral("UPDATE DEPENSE SET ID_BEN=:B WHERE ID_DEPENSE="
                                          "(SELECT ID_DETAIL FROM DET_ENG WHERE ID_ENG=:E AND NOLINE=3)"),
                           {{"B", longName}, {"E", id}});
            }
        });
        const auto pages = c.white ? Print<TfrmRptFEDep>(id) : Print<TfrmRptFEDep_PreImp>(id);
        const rpt::Page& page = pages->page(0);
        const rpt::PageItem* third = page.item(QStringLiteral("lFact3"));
        ASSERT_NE(third, nullptr);
        // With no payment order, the mission text ends with the observation followed by " -";
        // simplified() turns the wrapping breaks into spaces and drops the trailing blank.
        EXPECT_TRUE(third->text.simplified().endsWith(c.chapter08 ? QStringLiteral("durée du séjour -")
                                                                  : QStringLiteral("UNIVERSITAIRES - SPA")))
            << third->text.toStdString();
        // At least one line break in the item shows the text was wrapped inside its box rather
        // than cut.
        EXPECT_GT(third->text.count(QLatin1Char('\n')), 0);
        QStringList controls;
        for (int k = 1; k <= c.rows; ++k) {
            for (const char* prefix : {"lNum", "lFact", "lMt"})
                controls << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k);
            // Every row keeps the long row's font size: the long text takes lines, not a smaller
            // font of its own.
            EXPECT_DOUBLE_EQ(page.item(QStringLiteral("lFact%1").arg(k))->font.pointSizeF(), third->font.pointSizeF());
        }
        // Row 3, grown by its wrapped lines, ends at or above the top of row 4.
        EXPECT_LE(InBand(page, QStringLiteral("lFact3")).bottom(), InBand(page, QStringLiteral("lFact4")).top());
        ExpectTextsInTheirBoxes(page, controls);
    }
}

TEST_F(CommitmentSheetTest, StationeryRowsStartAtTheStoredTopOfTheFirstRow)
{
    rows::Write([] {
        // The REPORT row stores the design place of LFACT1 on the stationery form: left 60, top
        // 250, height 30, width 400.
        rows::Exec(QStringLiteral("INSERT INTO REPORT (REPORTNAME, COMPNAME, PLEFT, PTOP, PHEIGHT, PWIDTH) "
                                  "VALUES ('RPTFEDEP_PREIMP', 'LFACT1', 60, 250, 30, 400)"));
    });
    const auto pages = Print<TfrmRptFEDep_PreImp>(SheetOf(4, true));
    const rpt::Page& page = pages->page(0);
    EXPECT_EQ(Rows(page), 4);
    EXPECT_EQ(InBand(page, QStringLiteral("lFact1")).topLeft(), QPointF(60, 250));
    EXPECT_DOUBLE_EQ(InBand(page, QStringLiteral("lFact1")).width(), 400);
    // lNum1 follows lFact1's stored top, although only lFact1 has a stored place.
    EXPECT_DOUBLE_EQ(InBand(page, QStringLiteral("lNum1")).top(), 250);
    // Traced: the fourth row starts three steps of 45 below 250, at 385.
    EXPECT_DOUBLE_EQ(InBand(page, QStringLiteral("lFact4")).top(), 250 + 3 * 45);   // 600 div 4, at most 45
    // Only the values: no frame, no heading of the form.
    EXPECT_FALSE(page.texts().contains(QStringLiteral("DETAIL DES ENGAGEMENTS")));
    EXPECT_EQ(page.textsOf(QStringLiteral("lDate")), QStringList{QStringLiteral("05/03/2024")});
}

// Each form prints as many lines as it has rows, the total under them; a
// sheet of more lines prints nothing and says why.
TEST_F(CommitmentSheetTest, EachFormPrintsItsOwnNumberOfRowsAndNoMore)
{
    // MaxDocLines is a global and stays at 20 for the cases below.
    MaxDocLines = 20;   // the cancellation window has been opened
    struct Case {
        bool white;
        bool depense;
        int lines;
        const char* refusal;
    };
    // The stationery's advice depends on the number of lines. At 21 it sends the sheet to white
    // paper, whose 25 rows hold it; at 26 it asks to split the sheet, as white paper does at 26.
    const Case cases[] = {
        {true, true, 25, nullptr},
        {true, false, 25, nullptr},
        {true, true, 26,
         "Cette fiche porte sur 26 lignes ; le formulaire n'en contient que 25. Répartissez-les sur plusieurs fiches."},
        {false, true, 20, nullptr},
        {false, true, 21,
         "Cette fiche porte sur 21 lignes ; le formulaire pré-imprimé n'en contient que 20. Imprimez-la sur papier "
         "blanc."},
        {false, false, 26,
         "Cette fiche porte sur 26 lignes ; le formulaire pré-imprimé n'en contient que 20. Répartissez-les sur "
         "plusieurs fiches."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 lines, %3").arg(c.white ? "white" : "stationery").arg(c.lines)
                         .arg(c.depense ? "DEPENSE" : "ECONOMIE").toStdString());
        const qint64 id = SheetOf(c.lines, c.depense);
        const auto pages = c.white ? Print<TfrmRptFEDep>(id) : Print<TfrmRptFEDep_PreImp>(id);
        if (c.refusal) {
            // A refused sheet gives no page at all, only the refusal text.
            EXPECT_TRUE(pages->isEmpty());
            EXPECT_EQ(pages->refusal, QString::fromUtf8(c.refusal));
            continue;
        }
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        EXPECT_EQ(Rows(page), c.lines);
        EXPECT_TRUE(pages->warnings.isEmpty());
        // Each line is 100.00, so 25 lines give 2 500.00. The header, the total under the rows and
        // the amount in words all show it.
        const Currency total = rows::Money("100") * c.lines;
        EXPECT_EQ(page.textsOf(QStringLiteral("lMontant1")), QStringList{total.formatMoney()});
        EXPECT_EQ(page.textsOf(QStringLiteral("lMontant")), QStringList{total.formatMoney()});
        EXPECT_EQ(page.textsOf(QStringLiteral("lLettre")).join(QLatin1Char(' ')).simplified(),
                  AmountToWords(total).simplified());
    }
}

TEST_F(CommitmentSheetTest, EachLinePrintsWhatItIs)
{
    // The grade is read back as the largest ID_GRADE after the insert, then committed before the
    // beneficiaries refer to it.
    rows::Exec(QStringLiteral("INSERT INTO GRADE (LIBELLE) VALUES ('MAITRE ASSISTANT')"));
    const int grade = int(rows::Scalar(QStringLiteral("SELECT MAX(ID_GRADE) FROM GRADE")));
    DM->CommitWork();
    const qint64 teacher = rows::Beneficiary(QStringLiteral("BENALI Karim"), BeneficiaryType::Employee, grade);
    // The same grade id is stored for the non-employee, so only the beneficiary type can keep the
    // grade off the page.
    const qint64 other = rows::Beneficiary(QStringLiteral("CHERIF Amel"), BeneficiaryType::Other, grade);   // not an employee: no grade
    const qint64 line08 = rows::BudgetLine(QStringLiteral("21-08"), QStringLiteral("01"), QString(),
                                           QStringLiteral("Frais de mission"));

    const qint64 invoice = rows::Expense(ExpenseKind::Invoice, line, supplier, rows::Money("1500"), QStringLiteral("F-77"),
                                         QDate(2024, 2, 10));
    const qint64 mission = rows::Expense(ExpenseKind::Mission, line, teacher, rows::Money("800"));
    // The mission's start and end dates are set on the row directly; they print as "Du 01/02/2024
    // au 03/02/2024".
    rows::Exec(QStringLiteral("UPDATE DEPENSE SET DATED_MISSION='2024-02-01', DATEF_MISSION='2024-02-03' "
                              "WHERE ID_DEPENSE=:ID"), {{"ID", mission}});
    const qint64 plain = rows::Expense(ExpenseKind::Mission, line, other, rows::Money("50"));
    const qint64 mission08 = rows::Expense(ExpenseKind::Mission, line08, teacher, rows::Money("900"));
    // A salary line prints its own label, here "SALAIRES DE MARS", and not its supplier.
    const qint64 salary = rows::Expense(ExpenseKind::SalaryToCommit, line, supplier, rows::Money("70"), QString(), QDate(2024, 3, 1),
                                        QStringLiteral("SALAIRES DE MARS"));
    DM->CommitWork();
    // The invoice and the chapter-08 mission stand on payment orders; the first order counts.
    const auto order = [](qint64 id, const char* number, const QDate& date, const QList<qint64>& expenses) {
        rows::Write([&] {
            rows::Exec(QStringLiteral("INSERT INTO ENT_MDT (ID_MDT, NO_MDT, DATE_MDT, STATUT, MONTANT) "
                                      "VALUES (:ID, :NO, :D, :S, 0)"),
                       {{"ID", id}, {"NO", QString::fromLatin1(number)}, {"D", date}, {"S", toDbValue(OrderStatus::Paid)}});
            int n = 0;
            for (qint64 e : expenses)
                rows::Exec(QStringLiteral("INSERT INTO DET_MDT (ID_MDT, NOLINE, ID_DETAIL, MONTANT) "
                                          "VALUES (:ID, :N, :E, 0)"),
                           {{"ID", id}, {"N", qint64(++n)}, {"E", e}});
        });
    };
    order(7, "0012", QDate(2024, 4, 2), {invoice, mission08});
    // The invoice stands on orders 0012 and 0031; the text expected below cites 0012 of
    // 02/04/2024.
    order(9, "0031", QDate(2024, 5, 2), {invoice});

    // 3320 is the sum of the five lines: 1500 + 800 + 50 + 900 + 70.
    const qint64 sheet = Sheet(line, QStringLiteral("0003"), SheetObject::Expense, SheetOrigin::User,
                               rows::Money("3320"), -1, QStringLiteral("MISSION A ORAN"));
    Line(sheet, 1, LineObject::Expense, invoice, rows::Money("1500"));
    Line(sheet, 2, LineObject::Expense, mission, rows::Money("800"));
    Line(sheet, 3, LineObject::Expense, plain, rows::Money("50"));
    Line(sheet, 4, LineObject::Expense, mission08, rows::Money("900"));
    Line(sheet, 5, LineObject::Expense, salary, rows::Money("70"));
    const QString mdt = QStringLiteral(" - MANDAT No 0012 DU 02/04/2024");
    // The chapter-08 mission prints the sheet's observation, followed by " - " and the order
    // suffix, which itself starts with " - ".
    const QStringList white = {
        QStringLiteral("FACTURE N° F-77 DU 10/02/2024 DE SARL MEUBLES") + mdt,
        QStringLiteral("BENALI Karim - MAITRE ASSISTANT - Du 01/02/2024 au 03/02/2024"),
        QStringLiteral("CHERIF Amel"),
        QStringLiteral("MISSION A ORAN - ") + mdt,
        QStringLiteral("SALAIRES DE MARS"),
    };
    // The stationery drops the order from the invoice line only; the chapter-08 mission keeps it.
    const QStringList stationery = {
        QStringLiteral("FACTURE N° F-77 DU 10/02/2024 DE SARL MEUBLES"), white[1], white[2], white[3], white[4],
    };
    // Wrapping breaks become spaces, but spacing is not simplified, so the expected texts must
    // match blank for blank.
    const auto texts = [](const rpt::PreparedPages& pages) {
        QStringList out;
        for (int k = 1; k <= 5; ++k)
            out << pages.page(0).textsOf(QStringLiteral("lFact%1").arg(k)).join(QLatin1Char(' ')).replace(
                QLatin1Char('\n'), QLatin1Char(' '));
        return out;
    };
    EXPECT_EQ(texts(*Print<TfrmRptFEDep>(sheet)), white);
    EXPECT_EQ(texts(*Print<TfrmRptFEDep_PreImp>(sheet)), stationery);

    // Lines that are not expenses carry other keys in ID_DETAIL (here the
    // invoice's own number): they print the movement they record.
    const qint64 transfer =
        Sheet(line, QStringLiteral("0004"), SheetObject::Expense, SheetOrigin::Transfer, rows::Money("1500"), 7);
    // ID_DETAIL holds the invoice's id here, yet the row must print the transfer; its "N° 7"
    // matches the sheet's origin id 7.
    Line(transfer, 1, LineObject::Transfer, invoice, rows::Money("1500"));
    const qint64 budget =
        Sheet(line, QStringLiteral("0001"), SheetObject::Economy, SheetOrigin::PrimitiveBudget, rows::Money("9000"), line);
    Line(budget, 1, LineObject::PrimitiveBudget, invoice, rows::Money("9000"));
    // The cancellation line points to sheet 0003 and prints that sheet's number and date.
    const qint64 cancellation =
        Sheet(line, QStringLiteral("0006"), SheetObject::Economy, SheetOrigin::Cancellation, rows::Money("3320"), sheet);
    Line(cancellation, 1, LineObject::Cancellation, sheet, rows::Money("3320"));
    const struct {
        qint64 id;
        QString text;
    } movements[] = {
        {transfer, QStringLiteral("TRANSFERT DE CREDITS N° 7 DU 05/03/2024")},
        {budget, QStringLiteral("BUDGET PRIMITIF")},
        {cancellation, QStringLiteral("FICHE D'ENGAGEMENT N° 0003 DU 05/03/2024")},
    };
    // Only white paper is checked. No "FACTURE" anywhere on the page shows the invoice id in
    // ID_DETAIL was not read as an expense.
    for (const auto& m : movements) {
        const auto pages = Print<TfrmRptFEDep>(m.id);
        EXPECT_EQ(pages->page(0).textsOf(QStringLiteral("lFact1")), QStringList{m.text});
        EXPECT_FALSE(pages->texts().join(QLatin1Char(' ')).contains(QStringLiteral("FACTURE")));
    }
}

TEST_F(CommitmentSheetTest, TheBalancesAreThoseOfTheSharedRoutineSheetAfterSheet)
{
    // Every kind of sheet, some stored with a negative amount.
    const struct {
        const char* number;
        SheetObject objet;
        const char* amount;
    } sheets[] = {{"0001", SheetObject::Economy, "1000"},
                  {"0002", SheetObject::Expense, "300"},
                  {"0003", SheetObject::Economy, "-200"},
                  {"0004", SheetObject::Expense, "-20"},
                  {"0005", SheetObject::Expense, "50"}};
    QList<qint64> ids;
    for (const auto& s : sheets) {
        const bool economy = s.objet == SheetObject::Economy;
        // ECONOMIE sheets are stored as cancellations and DEPENSE sheets as user commitments.
        // Their single line carries the supplier's id in ID_DETAIL.
        const qint64 id = Sheet(line, QString::fromLatin1(s.number), s.objet,
                                economy ? SheetOrigin::Cancellation : SheetOrigin::User, rows::Money(s.amount));
        Line(id, 1, economy ? LineObject::Cancellation : LineObject::Expense, supplier, rows::Money(s.amount));
        ids << id;
    }
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(sheets[i].number);
        // The new balance of a sheet is the balance before the next number; for sheet 0001 (i =
        // 0), that is the balance before "0002".
        const QString next = QStringLiteral("%1").arg(i + 2, 4, 10, QLatin1Char('0'));
        const Currency before = DM->Queries().CommitmentBalanceBefore(line, QString::fromLatin1(sheets[i].number));
        const Currency after = DM->Queries().CommitmentBalanceBefore(line, next);
        // Running balances after each sheet: 1000, 700, 900, 880, 830. Both forms must print the
        // same figures.
        for (bool white : {true, false}) {
            const auto pages = white ? Print<TfrmRptFEDep>(ids[i]) : Print<TfrmRptFEDep_PreImp>(ids[i]);
            EXPECT_EQ(pages->page(0).textsOf(QStringLiteral("lOldSolde")), QStringList{before.formatMoney()});
            EXPECT_EQ(pages->page(0).textsOf(QStringLiteral("lNewSolde")), QStringList{after.formatMoney()});
        }
    }
    // 1000 - 300 + 200 - 20 - 50
    EXPECT_EQ(DM->Queries().CommitmentBalanceBefore(line, QStringLiteral("0006")), rows::Money("830"));
}

TEST_F(CommitmentSheetTest, TheBudgetLineBlockAndTheObservationStayInTheirZone)
{
    // With a paragraph: the chapter, article and line titles on their rows.
    const qint64 withPar = Sheet(line, QStringLiteral("0002"), SheetObject::Expense, SheetOrigin::User, rows::Money("10"));
    auto pages = Print<TfrmRptFEDep>(withPar);
    const rpt::Page* page = &pages->page(0);
    EXPECT_EQ(page->textsOf(QStringLiteral("dblChap")), QStringList{QStringLiteral("Matériel et mobilier")});
    EXPECT_EQ(page->textsOf(QStringLiteral("dblArt")), QStringList{QStringLiteral("Mobilier de bureau")});
    EXPECT_EQ(page->textsOf(QStringLiteral("dblPar")), QStringList{QStringLiteral("Achat de chaises")});
    EXPECT_EQ(page->textsOf(QStringLiteral("dbPar1")), QStringList{QStringLiteral("01")});
    // The observation starts 10 below the last title shown, here the paragraph's.
    EXPECT_DOUBLE_EQ(InBand(*page, QStringLiteral("lObs")).top(), InBand(*page, QStringLiteral("dblPar")).bottom() + 10);

    // Without: no paragraph row, the line's own title on the article row, and
    // a 512-character observation cut above the place and date.
    const qint64 noPar = rows::BudgetLine(QStringLiteral("21-03"), QStringLiteral("05"), QString(),
                                          QStringLiteral("Entretien des locaux"));
    // The 24-character phrase repeated 22 times gives 528 characters, cut to exactly 512.
    const QString obs = QStringLiteral("OBSERVATION TRES LONGUE ").repeated(22).left(512);
    const qint64 id = Sheet(noPar, QStringLiteral("0002"), SheetObject::Expense, SheetOrigin::User, rows::Money("10"), -1, obs);
    pages = Print<TfrmRptFEDep>(id);
    ASSERT_EQ(pages->count(), 1);
    page = &pages->page(0);
    EXPECT_EQ(page->textsOf(QStringLiteral("dblArt")), QStringList{QStringLiteral("Entretien des locaux")});
    // The paragraph's controls are absent from the page altogether (null item), not merely printed
    // empty.
    for (const char* hidden : {"lPar", "dbPar", "lTiretPar", "dblPar"})
        EXPECT_EQ(page->item(QString::fromLatin1(hidden)), nullptr) << hidden;
    const QRectF lObs = InBand(*page, QStringLiteral("lObs"));
    EXPECT_DOUBLE_EQ(lObs.top(), InBand(*page, QStringLiteral("dblArt")).bottom() + 10);
    // The single band stays 1080 high, so the long observation must end at or above the top of the
    // place-and-date line.
    EXPECT_LE(lObs.bottom(), InBand(*page, QStringLiteral("lVille")).top());
    EXPECT_EQ(page->bands.size(), 1u);
    EXPECT_DOUBLE_EQ(page->bands[0].rect.height(), 1080);
    EXPECT_EQ(page->textsOf(QStringLiteral("lVille")), QStringList{QStringLiteral("Alger, le 05/03/2024")});

    // A sheet without budget line prints an empty block; an unknown sheet an empty page.
    pages = Print<TfrmRptFEDep>(Sheet(-1, QString(), SheetObject::Expense, SheetOrigin::User, Currency()));
    EXPECT_TRUE(pages->page(0).textsOf(QStringLiteral("dbChap")).isEmpty());
    // No sheet with id 31000 is written, so the form prints one page carrying no text at all.
    pages = Print<TfrmRptFEDep>(31000);
    ASSERT_EQ(pages->count(), 1);
    EXPECT_TRUE(pages->page(0).texts().isEmpty());
}

// Titles of the budget line and an observation longer than their boxes
// print whole: white paper gives them the lines they need, the chapter's
// title included, in the design's size; the stationery's boxes are fixed,
// so there they wrap, then shrink (the three titles in one size).
TEST_F(CommitmentSheetTest, LongTitlesAndObservationWrapThenShrinkRatherThanBeingCut)
{
    const QString chapter = LongChapterTitle();
    const QString article = QStringLiteral("Fournitures, matériels consommables, produits d'entretien et petits "
                                           "équipements destinés aux laboratoires pédagogiques");
    const QString paragraph = QStringLiteral("Pièces de rechange, fournitures et accessoires pour le matériel "
                                             "pédagogique et scientifique des laboratoires des départements");
    const QString obs = LongObservation();
    // The observation must be at least 420 characters long for the wrapping and shrinking below to
    // come into play.
    ASSERT_GE(obs.size(), 420);
    // The three titles written by SetUp are renamed by matching their old INTITULE, so each old
    // title must occur only once in FNM.
    for (const auto& [old, title] : {std::pair{QStringLiteral("Matériel et mobilier"), chapter},
                                     std::pair{QStringLiteral("Mobilier de bureau"), article},
                                     std::pair{QStringLiteral("Achat de chaises"), paragraph}})
        rows::Exec(QStringLiteral("UPDATE FNM SET INTITULE=:T WHERE INTITULE=:O"), {{"T", title}, {"O", old}});
    // The rename is committed before the sheet is written and printed.
    ASSERT_TRUE(DM->CommitWork());
    const qint64 id = Sheet(line, QStringLiteral("0002"), SheetObject::Expense, SheetOrigin::User, rows::Money("10"),
                            -1, obs);
    for (bool white : {true, false}) {
        SCOPED_TRACE(white ? "white paper" : "stationery");
        const auto pages = white ? Print<TfrmRptFEDep>(id) : Print<TfrmRptFEDep_PreImp>(id);
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        ExpectPrintedWhole(page, QStringLiteral("dblChap"), chapter);
        ExpectPrintedWhole(page, QStringLiteral("dblArt"), article);
        ExpectPrintedWhole(page, QStringLiteral("dblPar"), paragraph);
        ExpectPrintedWhole(page, QStringLiteral("lObs"), obs);
        // On both forms, the chapter, article and paragraph titles share one font size. On white
        // paper that size stays the design's 10 points; on stationery it may be smaller.
        const double size = page.item(QStringLiteral("dblChap"))->font.pointSizeF();
        for (const char* title : {"dblArt", "dblPar"})
            EXPECT_DOUBLE_EQ(page.item(QString::fromLatin1(title))->font.pointSizeF(), size) << title;
        if (white) {
            EXPECT_DOUBLE_EQ(size, 10);
        }
    }
}
