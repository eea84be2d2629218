// The regularisation sheets on white paper and on stationery: the entries a
// payment-order sheet prints (its orders' expenses of the line, then each
// order), the limit of entries on each form, the one entry of a copied sheet,
// and the balances of the regularisation series.
#include "common/DocumentFixture.h"
#include "common/TextBoxes.h"
#include "core/Routines.h"
#include "reports/commitments/URptFEDep_Regul.h"
#include "reports/commitments/URptFEDep_Regul_PreImp.h"
#include "reports/commitments/URptFEEco_Art_Regul.h"
#include "reports/commitments/URptFEEco_Art_Regul_PreImp.h"

#include <functional>
#include <utility>

namespace {

// Fixture that builds a budget chapter with two article lines and a supplier in the test database.
// It writes regularisation sheets and payment orders straight into their tables with SQL, so that
// each form can be prepared and its printed page inspected.
class RegulSheetDocsTest : public SignedDocumentTest {
protected:
    void SetUp() override
    {
        SignedDocumentTest::SetUp();
        // The chapter row, with no article, is not kept by id. Its title is the one the long-title
        // test looks up and renames, and dblChap is expected to print it.
        rows::BudgetLine(QStringLiteral("21-03"), QString(), QString(), QStringLiteral("Matériel et mobilier"));
        // The line every sheet is written on, with a primitive budget of 10 000.00. The balances
        // checked below start from this amount.
        line = rows::BudgetLine(QStringLiteral("21-03"), QStringLiteral("02"), QString(),
                                QStringLiteral("Mobilier de bureau"), rows::Money("10000"));
        // A second article with no budget given. OrderOnSheet puts one invoice of each order here,
        // and the forms are expected to leave that invoice out of the sheet's entries.
        other = rows::BudgetLine(QStringLiteral("21-03"), QStringLiteral("03"), QString(),
                                 QStringLiteral("Matériel informatique"));
        supplier = rows::Beneficiary(QStringLiteral("SARL MEUBLES"));
    }

    // Writes only the ENT_ENG_REG header, dated 05/06/2024, on whatever `line` holds at the call,
    // with ID_ORIGINE -1 and STATUT 0. MONTANT is stored as given rather than summed from details,
    // so a sheet written here alone has no entries until OrderOnSheet adds them.
    qint64 Sheet(const QString& number, SheetObject objet, SheetOrigin kind, Currency amount,
                 const QString& obs = QStringLiteral("REGULARISATION"))
    {
        // The generator value is taken before the write, and the same id is both the row's key and
        // the return value.
        const qint64 id = DM->NextGeneratorValue(QStringLiteral("GEN_ENGAGEMENT_ID"));
        rows::Write([&] {
            rows::Exec(QStringLiteral("INSERT INTO ENT_ENG_REG (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, OBS, OBJET, MONTANT, "
                                      "ORIGINE, ID_ORIGINE, STATUT) VALUES (:ID, :NO, :D, :F, :OBS, :OBJ, :M, :ORI, "
                                      "-1, 0)"),
                       {{"ID", id}, {"NO", number}, {"D", QDate(2024, 6, 5)}, {"F", line}, {"OBS", obs},
                        {"OBJ", toDbValue(objet)}, {"M", amount}, {"ORI", toDbValue(kind)}});
        });
        return id;
    }

    // An order paying `expenses` invoices of 100.00 on the line (and one on
    // another line), put on the sheet at its share of the line.
    qint64 OrderOnSheet(qint64 idEng, int noLine, int expenses)
    {
        // The order id also makes its number: NO_MDT is the id zero-padded to four digits, so id 7
        // gives "0007". The tests rebuild this text to find the order's printed row.
        const qint64 id = DM->NextGeneratorValue(QStringLiteral("GEN_MDT"));
        rows::Write([&] {
            rows::Exec(QStringLiteral("INSERT INTO ENT_MDT (ID_MDT, NO_MDT, DATE_MDT, NATURE, STATUT, MONTANT) "
                                      "VALUES (:ID, :NO, :D, 'Nature', 0, 0)"),
                       {{"ID", id}, {"NO", QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0'))},
                        {"D", QDate(2024, 5, 2)}});
            // n numbers the order's DET_MDT rows from 1 up to expenses + 1, one per invoice.
            int n = 0;
            // The loop runs expenses + 1 times. Indexes 0 to expenses - 1 go on `line` and the
            // last goes on `other`: with expenses = 2 that is F<id>-0 and F<id>-1 on the line,
            // then F<id>-2 elsewhere.
            for (int k = 0; k <= expenses; ++k) {
                const bool elsewhere = k == expenses;
                const qint64 e = rows::Expense(ExpenseKind::Invoice, elsewhere ? other : line, supplier,
                                               rows::Money("100"), QStringLiteral("F%1-%2").arg(id).arg(k));
                // Each detail is 100, while the order header keeps MONTANT 0 as inserted above.
                rows::Exec(QStringLiteral("INSERT INTO DET_MDT (ID_MDT, NOLINE, ID_DETAIL, MONTANT) "
                                          "VALUES (:M, :L, :E, 100)"),
                           {{"M", id}, {"L", qint64(++n)}, {"E", e}});
            }
            // The sheet's row holds only the line's share, 100 × expenses, so two expenses give
            // 200.00 and not the order's 300.00 across both lines. NOLINE is the caller's noLine.
            rows::Exec(QStringLiteral("INSERT INTO DET_ENG_REG (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
                                      "VALUES (:R, :L, :O, :M, :A)"),
                       {{"R", idEng}, {"L", qint64(noLine)}, {"O", toDbValue(LineObject::PaymentOrder)}, {"M", id},
                        {"A", rows::Money("100") * expenses}});
        });
        return id;
    }

    // A payment-order sheet of `orders` orders of `expenses` expenses each.
    qint64 OrderSheet(int orders, int expenses)
    {
        // The header total equals the sum of the orders' shares: for 13 orders of 1 expense, 100 ×
        // 13 = 1 300.00.
        const Currency total = rows::Money("100") * (orders * expenses);
        // Every sheet made this way is numbered "0003", and OrderSheet may be called again for a
        // new sheet.
        const qint64 id = Sheet(QStringLiteral("0003"), SheetObject::Expense, SheetOrigin::PaymentOrders, total);
        for (int k = 1; k <= orders; ++k)
            OrderOnSheet(id, k, expenses);
        return id;
    }

    template <class Form>
    std::unique_ptr<rpt::PreparedPages> Print(qint64 idEng)
    {
        // IdEng and IdFnm are narrowed to int. IdFnm is `line` at the time of printing, so a test
        // that reassigns `line` prints against the new line.
        Form form;
        form.IdEng = int(idEng);
        form.IdFnm = int(line);
        return form.Prepare();
    }

    // The entries printed: invoices and orders, or the other sheets' one
    // entry (named for the observation on their stationery).
    static int Entries(const rpt::Page& page)
    {
        int n = 0;
        // Entries are counted from 1 until the first index where neither an lFact nor an lObs
        // control exists. A gap therefore ends the count.
        while (page.item(QStringLiteral("lFact%1").arg(n + 1)) || page.item(QStringLiteral("lObs%1").arg(n + 1)))
            ++n;
        return n;
    }

    // These stay -1 until SetUp writes the rows.
    qint64 line = -1, other = -1, supplier = -1;
};

} // namespace

TEST_F(RegulSheetDocsTest, EachFormPrintsEveryEntryOrNothingWithOneReason)
{
    // The cases below are set against this value. On white paper 26 entries print and 27 are
    // refused; on stationery 20 print and 21 are refused.
    MaxDocLines = 25;
    struct Case {
        bool white;
        int orders, expenses;   // entries: orders * (expenses + 1)
        // A null refusal means the form must print one page. Otherwise it must print nothing and
        // give exactly this message.
        const char* refusal;
    } cases[] = {
        {true, 13, 1, nullptr},   // 26: the white form's last slot
        {true, 9, 2,
         "La fiche ne peut pas prendre plus de dépenses ! (27 lignes ; 26 au plus)\r"
         "Veuillez répartir les mandats sur plusieurs fiches."},
        {false, 10, 1, nullptr},  // 20: the stationery's last slot
        // What the stationery cannot take, the white paper takes up to its 26 slots.
        {false, 7, 2,
         "La fiche ne peut pas prendre plus de factures ! (21 lignes ; 20 au plus)\r"
         "Veuillez imprimer la fiche sur papier blanc."},
        {false, 13, 1,
         "La fiche ne peut pas prendre plus de factures ! (26 lignes ; 20 au plus)\r"
         "Veuillez imprimer la fiche sur papier blanc."},
        {false, 9, 2,
         "La fiche ne peut pas prendre plus de factures ! (27 lignes ; 20 au plus)\r"
         "Veuillez répartir les mandats sur plusieurs fiches."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2 x %3").arg(c.white ? "white" : "stationery").arg(c.orders).arg(c.expenses)
                         .toStdString());
        // Each case writes a fresh sheet with its own orders. Rows from earlier cases stay in the
        // database.
        const qint64 id = OrderSheet(c.orders, c.expenses);
        const auto pages = c.white ? Print<TfrmRptFEDep_Regul>(id) : Print<TfrmRptFEDep_Regul_PreImp>(id);
        // The stationery message points to white paper only while the count fits white's 26: 21
        // and 26 do, 27 does not, so 27 asks to split the orders over several sheets.
        if (c.refusal) {
            EXPECT_TRUE(pages->isEmpty());
            EXPECT_EQ(pages->refusal, QString::fromUtf8(c.refusal));
            continue;
        }
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        // Each order prints its line's expenses and then itself, so 13 orders of 1 expense give 13
        // × 2 = 26 entries.
        EXPECT_EQ(Entries(page), c.orders * (c.expenses + 1));
        // The printed total is the header's and the sum of the orders' rows.
        Currency orders;
        for (int k = 1; k <= Entries(page); ++k)
            if (page.textsOf(QStringLiteral("lFact%1").arg(k)).join(QString()).startsWith(QStringLiteral("MANDAT N° ")))
                orders += *Currency::parse(page.textsOf(QStringLiteral("lMt%1").arg(k)).join(QString()).remove(' '));
        // The expected total repeats OrderSheet's: for 9 orders of 2 expenses, 1 800.00.
        const Currency total = rows::Money("100") * (c.orders * c.expenses);
        EXPECT_EQ(orders, total);
        // Both the total box near the entries and the header's amount must show the same formatted
        // total.
        EXPECT_EQ(page.textsOf(QStringLiteral("lMontant1")), QStringList{total.formatMoney()});
        EXPECT_EQ(page.textsOf(QStringLiteral("lMontant")), QStringList{total.formatMoney()});
    }
}

TEST_F(RegulSheetDocsTest, AnOrderListsItsExpensesOfTheLineThenItself)
{
    // 200.00 is the share of the one order's two expenses on the line.
    const qint64 id = Sheet(QStringLiteral("0002"), SheetObject::Expense, SheetOrigin::PaymentOrders, rows::Money("200"));
    const qint64 order = OrderOnSheet(id, 1, 2);
    const auto pages = Print<TfrmRptFEDep_Regul>(id);
    ASSERT_EQ(pages->count(), 1);
    const rpt::Page& page = pages->page(0);
    const QString no = QStringLiteral("%1").arg(order, 4, 10, QLatin1Char('0'));
    // Three entries: the two invoices on the line, then the order. The third invoice, on `other`,
    // does not print.
    EXPECT_EQ(Entries(page), 3);
    // The first entry's number cell reads "1- ".
    EXPECT_EQ(page.textsOf(QStringLiteral("lNum1")).join(QString()), QStringLiteral("1- "));
    // Invoice F<order>-0 prints with its date and the supplier's name after it.
    EXPECT_EQ(page.textsOf(QStringLiteral("lFact1")).join(QLatin1Char(' ')),
              QStringLiteral("FACTURE N° F%1-0 DU 01/03/2024 DE SARL MEUBLES").arg(order));
    EXPECT_EQ(page.textsOf(QStringLiteral("lFact3")).join(QLatin1Char(' ')),
              QStringLiteral("MANDAT N° %1 DU 02/05/2024").arg(no));
    // The order's row shows its share of the line, 200.00, not the 300.00 it pays across both
    // lines.
    EXPECT_EQ(page.textsOf(QStringLiteral("lMt3")), QStringList{QStringLiteral("200.00")});
    EXPECT_EQ(page.textsOf(QStringLiteral("lObjet")), QStringList{QStringLiteral("DEPENSE")});
    // The regularisation series starts from the primitive budget.
    EXPECT_EQ(page.textsOf(QStringLiteral("lOldSolde")), QStringList{QStringLiteral("10 000.00")});
    // The amount comes off the primitive budget: 10 000.00 − 200.00 = 9 800.00.
    EXPECT_EQ(page.textsOf(QStringLiteral("lNewSolde")), QStringList{QStringLiteral("9 800.00")});
    ExpectTextsInTheirBoxes(page);
}

TEST_F(RegulSheetDocsTest, ACopiedSheetPrintsItsObservationAsItsOneEntry)
{
    // An earlier sheet of 1 500.00 on the same line, with no orders, moves the series before the
    // copied sheet.
    Sheet(QStringLiteral("0002"), SheetObject::Expense, SheetOrigin::PaymentOrders, rows::Money("1500"));
    // An economy sheet copied by transfer. Its observation is what it prints as its only entry.
    const qint64 id = Sheet(QStringLiteral("0003"), SheetObject::Economy, SheetOrigin::Transfer, rows::Money("700"),
                            QStringLiteral("Transfert reçu"));
    for (bool white : {true, false}) {
        const auto pages = white ? Print<TfrmRptFEEco_Art_Regul>(id) : Print<TfrmRptFEEco_Art_Regul_PreImp>(id);
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        // Entries counts lFact or lObs controls, so one entry is found on either paper.
        EXPECT_EQ(Entries(page), 1);
        // White paper prints the observation in lFact1, stationery in lObs1.
        EXPECT_EQ(page.textsOf(white ? QStringLiteral("lFact1") : QStringLiteral("lObs1")).join(QLatin1Char(' ')),
                  QStringLiteral("Transfert reçu"));
        EXPECT_EQ(page.textsOf(QStringLiteral("lMt1")), QStringList{QStringLiteral("700.00")});
        EXPECT_EQ(page.textsOf(QStringLiteral("lObjet")), QStringList{QStringLiteral("ECONOMIE")});
        // The old balance follows the earlier sheet, 10 000.00 − 1 500.00 = 8 500.00. The economy
        // then adds its 700.00, giving 9 200.00.
        EXPECT_EQ(page.textsOf(QStringLiteral("lOldSolde")), QStringList{QStringLiteral("8 500.00")});
        EXPECT_EQ(page.textsOf(QStringLiteral("lNewSolde")), QStringList{QStringLiteral("9 200.00")});
    }
}

// A payment-order sheet carries the regularisation heading above its budget
// line on both papers, and each order's own row starts at its own left
// (260 pixels from the band's edge on white paper, 69.9 mm from the paper's
// edge on the stationery, as its slots are placed); the other sheets have no
// such heading.
TEST_F(RegulSheetDocsTest, APaymentOrderSheetIsHeadedAsARegularisationAndSetsItsOrdersIn)
{
    const QString heading =
        QStringLiteral("FICHE DE REGULARISATION DES DEPENSES EFFECTUEES DANS LE CADRE DU CONTROLE A POSTERIORI");
    // A payment-order sheet with one order of two expenses gives three entries, so lFact3 is the
    // order's own row.
    const qint64 orders = Sheet(QStringLiteral("0002"), SheetObject::Expense, SheetOrigin::PaymentOrders,
                                rows::Money("200"));
    OrderOnSheet(orders, 1, 2);
    // A transfer sheet, printed through the other forms to check that they carry no heading.
    const qint64 copied = Sheet(QStringLiteral("0003"), SheetObject::Economy, SheetOrigin::Transfer, rows::Money("700"));
    for (bool white : {true, false}) {
        SCOPED_TRACE(white ? "white paper" : "stationery");
        const auto pages = white ? Print<TfrmRptFEDep_Regul>(orders) : Print<TfrmRptFEDep_Regul_PreImp>(orders);
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        EXPECT_EQ(page.textsOf(QStringLiteral("LibRegul")), QStringList{heading});
        const rpt::PageItem* item = page.item(QStringLiteral("LibRegul"));
        const rpt::PageItem* chapter = page.item(QStringLiteral("lCapChap"));
        ASSERT_TRUE(item && chapter);
        // The heading sits wholly above the chapter's caption on both papers.
        EXPECT_LE(item->rect.bottom(), chapter->rect.top());
        if (white) {
            const rpt::PageItem* section = page.item(QStringLiteral("lSousSection"));
            ASSERT_NE(section, nullptr);
            // On white paper it also sits below the sub-section.
            EXPECT_GE(item->rect.top(), section->rect.bottom());
        }
        ExpectTextsInTheirBoxes(page);

        // Two expenses, then the order's own row, set in.
        const double band = page.bands.at(0).rect.left();
        if (white) {
            // The difference is cut to a whole pixel before it is compared with 260.
            EXPECT_EQ(int(page.item(QStringLiteral("lFact3"))->rect.left() - band), 260);
        } else {
            // On stationery the left edge is converted to millimetres from the paper's edge, not
            // from the band.
            EXPECT_NEAR(rpt::PxToMm(page.item(QStringLiteral("lFact3"))->rect.left()), 69.9, 1.0);
        }
        // Expense rows start close to the band's left edge, well short of the order's set-in row.
        EXPECT_LT(page.item(QStringLiteral("lFact1"))->rect.left() - band, 100);
        // Setting the order row in moves only its left edge, so both rows end at the same right
        // edge.
        EXPECT_EQ(page.item(QStringLiteral("lFact3"))->rect.right(), page.item(QStringLiteral("lFact1"))->rect.right());

        const auto others = white ? Print<TfrmRptFEEco_Art_Regul>(copied) : Print<TfrmRptFEEco_Art_Regul_PreImp>(copied);
        ASSERT_EQ(others->count(), 1);
        // The other sheets' forms do not create the LibRegul control at all.
        EXPECT_EQ(others->page(0).item(QStringLiteral("LibRegul")), nullptr);
    }
}

// A new sheet without lines (no number, line, kind or object yet) prints
// through the other forms as an expense of nothing.
TEST_F(RegulSheetDocsTest, ANewSheetWithoutLinesPrintsAsAnExpenseOfNothing)
{
    // Written directly because Sheet always fills a number, line, object and kind. This row has
    // NO_ENG '', ID_FNM -1, OBJET -1, ORIGINE '' and MONTANT 0.
    const qint64 id = DM->NextGeneratorValue(QStringLiteral("GEN_ENGAGEMENT_ID"));
    rows::Write([&] {
        rows::Exec(QStringLiteral("INSERT INTO ENT_ENG_REG (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, OBS, OBJET, MONTANT, "
                                  "ORIGINE, ID_ORIGINE, STATUT) VALUES (:ID, '', :D, -1, '', -1, 0, '', -1, 0)"),
                   {{"ID", id}, {"D", QDate(2024, 6, 5)}});
    });
    for (bool white : {true, false}) {
        SCOPED_TRACE(white ? "white paper" : "stationery");
        const auto pages = white ? Print<TfrmRptFEEco_Art_Regul>(id) : Print<TfrmRptFEEco_Art_Regul_PreImp>(id);
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        // An object of -1 prints as an expense.
        EXPECT_EQ(page.textsOf(QStringLiteral("lObjet")), QStringList{QStringLiteral("DEPENSE")});
        EXPECT_EQ(page.textsOf(QStringLiteral("lMontant")), QStringList{QStringLiteral("0.00")});
        // With a total of 0.00 nothing moves, so the new balance prints the same text as the old
        // one.
        EXPECT_EQ(page.textsOf(QStringLiteral("lNewSolde")), page.textsOf(QStringLiteral("lOldSolde")));
    }
}

// The two stationery forms print each value in its box of the stationery
// (millimetres from the paper's corner; the other sheets' stationery sets
// the budget line, observation and total a little higher), each entry of a
// payment-order sheet on its own slot; a stored layout still moves them.
TEST_F(RegulSheetDocsTest, TheStationeryFormsPrintInTheirBoxesUnlessALayoutIsStored)
{
    // A line with a paragraph, so that every row of the budget line prints.
    line = rows::BudgetLine(QStringLiteral("21-03"), QStringLiteral("02"), QStringLiteral("01"),
                            QStringLiteral("Bureaux"), rows::Money("10000"));
    // Sheet reads `line`, so this sheet sits on the paragraph line just made.
    const qint64 orders = Sheet(QStringLiteral("0002"), SheetObject::Expense, SheetOrigin::PaymentOrders,
                                rows::Money("200"));
    OrderOnSheet(orders, 1, 1);
    // Two orders of one expense each print expense, order, expense, order in four slots.
    OrderOnSheet(orders, 2, 1);
    const qint64 copied = Sheet(QStringLiteral("0003"), SheetObject::Economy, SheetOrigin::Transfer,
                                rows::Money("700"), QStringLiteral("Transfert reçu"));

    // Boxes are given in millimetres from the paper's corner. othersTop and othersHeight are used
    // only when above zero, that is, only where the other sheets' stationery differs.
    struct Box {
        const char* control;
        double top, left, width, height;
        double othersTop = 0, othersHeight = 0;
    };
    // Each value is checked to within 1 mm.
    const Box boxes[] = {
        {"lExer", 27.0, 372.0, 18.0, 6.6},          {"lCodeMin", 25.9, 306.9, 9.8, 6.6},
        {"lCodeServ", 41.5, 306.7, 12.2, 6.6},      {"lNoFe", 42.6, 378.1, 14.6, 6.6},
        {"shpObjet", 62.2, 270.9, 43.7, 8.7},       {"lObjet", 63.2, 272.5, 40.0, 6.6},
        {"dbChap1", 141.0, 214.8, 14.0, 5.3},       {"dbArt1", 141.0, 230.7, 6.1, 5.3},
        {"dbPar1", 141.0, 238.9, 6.6, 5.3},         {"lOldSolde", 141.0, 247.7, 42.6, 5.3},
        {"lMontant", 141.0, 308.2, 39.2, 5.3},      {"lNewSolde", 141.0, 354.8, 39.2, 5.3},
        {"LibRegul", 170.9, 215.1, 177.5, 4.5},     {"lCapChap", 181.5, 215.1, 15.6, 4.5, 179.4},
        {"dbChap", 181.5, 230.7, 13.8, 4.5, 179.4}, {"dblChap", 181.5, 249.8, 152.7, 7.1, 179.4},
        {"lTiretChap", 181.5, 244.5, 5.3, 4.5, 179.4},
        {"lCapArt", 188.6, 215.1, 14.6, 4.5, 186.5}, {"dbArt", 188.6, 229.7, 14.8, 4.5, 186.5},
        {"dblArt", 188.6, 249.8, 152.7, 7.9, 186.5}, {"lTiretArt", 188.6, 244.5, 5.3, 4.5, 186.5},
        {"lPar", 196.8, 215.1, 14.6, 4.5, 194.7}, {"dbPar", 196.8, 229.7, 14.8, 4.5, 194.7},
        {"lTiretPar", 196.8, 244.5, 5.3, 4.5, 194.7}, {"dblPar", 196.8, 249.8, 152.7, 5.3, 194.7},
        {"lObs", 202.1, 215.1, 187.3, 18.3, 200.0, 19.3}, {"lMontant1", 212.7, 129.1, 52.1, 5.3, 212.2},
        {"lDate", 222.5, 364.1, 33.1, 4.5},         {"lLettre", 231.8, 36.0, 150.8, 14.3},
        {"lSignataire", 234.7, 345.8, 48.2, 4.5},
    };
    // top, left, width (and height when given) of an item, in millimetres.
    const auto expectAt = [](const rpt::Page& page, const QString& control, double top, double left, double width,
                             double height = 0) {
        SCOPED_TRACE(control.toStdString());
        const rpt::PageItem* item = page.item(control);
        ASSERT_NE(item, nullptr);
        EXPECT_NEAR(rpt::PxToMm(item->rect.top()), top, 1.0);
        EXPECT_NEAR(rpt::PxToMm(item->rect.left()), left, 1.0);
        EXPECT_NEAR(rpt::PxToMm(item->rect.width()), width, 1.0);
        // A height of 0 means the box's height is not checked.
        if (height > 0) {
            EXPECT_NEAR(rpt::PxToMm(item->rect.height()), height, 1.0);
        }
    };

    for (bool ofOrders : {true, false}) {
        SCOPED_TRACE(ofOrders ? "payment orders" : "other sheets");
        const auto pages = ofOrders ? Print<TfrmRptFEDep_Regul_PreImp>(orders)
                                    : Print<TfrmRptFEEco_Art_Regul_PreImp>(copied);
        ASSERT_EQ(pages->count(), 1) << pages->refusal.toStdString();
        const rpt::Page& page = pages->page(0);
        for (const Box& box : boxes) {
            // The other sheets have no heading control, so its box is skipped for them.
            if (!ofOrders && QLatin1String(box.control) == QLatin1String("LibRegul"))
                continue;
            // For the other sheets a box falls back to the shared top when no othersTop is given.
            const bool other = !ofOrders && box.othersTop > 0;
            expectAt(page, QString::fromLatin1(box.control), other ? box.othersTop : box.top, box.left, box.width,
                     !ofOrders && box.othersHeight > 0 ? box.othersHeight : box.height);
        }
        if (ofOrders) {
            // An expense, its order, an expense, its order: one slot each, 8.2 mm apart.
            for (int k = 1; k <= 4; ++k) {
                // Slots step 8.2 mm from 51.3 mm, so k = 1 to 4 give tops of 51.3, 59.5, 67.7 and
                // 75.9 mm.
                const double top = 51.3 + (k - 1) * 8.2;
                expectAt(page, QStringLiteral("lMt%1").arg(k), top, 141.6, 39.7);
                // Odd slots are expenses with a number cell. Even slots are the orders, which
                // print no number cell here.
                if (k % 2) {
                    expectAt(page, QStringLiteral("lNum%1").arg(k), top, 15.9, 7.1);
                    expectAt(page, QStringLiteral("lFact%1").arg(k), top, 23.3, 117.5);
                } else {
                    // The order's own row, set in to 69.9 mm, its right edge the slot's.
                    expectAt(page, QStringLiteral("lFact%1").arg(k), top, 69.9, 23.3 + 117.5 - 69.9);
                }
            }
        } else {
            // The other sheets' single entry takes a different slot, higher and wider on the left
            // than the orders' slots.
            expectAt(page, QStringLiteral("lObs1"), 42.9, 8.5, 131.5);
            expectAt(page, QStringLiteral("lMt1"), 42.9, 140.5, 40.7);
        }
        ExpectTextsInTheirBoxes(page);
    }

    // A stored position wins over the stationery's box, and the entries
    // follow their stored slots.
    rows::Write([&] {
        // REPORT rows are keyed by the form's name and the control's name in upper case, with
        // positions in pixels from the band. Height and width are 0 here, and only the top-left is
        // checked.
        rows::Exec(QStringLiteral("INSERT INTO REPORT (REPORTNAME, COMPNAME, PLEFT, PTOP, PHEIGHT, PWIDTH) "
                                  "VALUES ('RPTFEDEP_REGUL_PREIMP', 'LEXER', 900, 60, 0, 0)"));
        // Storing both controls of entry 2 moves that whole slot to 200 px from the band's top.
        rows::Exec(QStringLiteral("INSERT INTO REPORT (REPORTNAME, COMPNAME, PLEFT, PTOP, PHEIGHT, PWIDTH) "
                                  "VALUES ('RPTFEDEP_REGUL_PREIMP', 'LMT2', 0, 200, 0, 0)"));
        rows::Exec(QStringLiteral("INSERT INTO REPORT (REPORTNAME, COMPNAME, PLEFT, PTOP, PHEIGHT, PWIDTH) "
                                  "VALUES ('RPTFEDEP_REGUL_PREIMP', 'LFACT2', 0, 200, 0, 0)"));
    });
    const auto pages = Print<TfrmRptFEDep_Regul_PreImp>(orders);
    ASSERT_EQ(pages->count(), 1);
    const rpt::Page& page = pages->page(0);
    const QPointF band = page.bands.at(0).rect.topLeft();
    EXPECT_EQ(page.item(QStringLiteral("lExer"))->rect.topLeft() - band, QPointF(900, 60));
    EXPECT_EQ(page.item(QStringLiteral("lFact2"))->rect.top() - band.y(), 200);
    EXPECT_EQ(page.item(QStringLiteral("lMt2"))->rect.top() - band.y(), 200);
    // A control with no stored row keeps its stationery box.
    EXPECT_NEAR(rpt::PxToMm(page.item(QStringLiteral("lCodeMin"))->rect.top()), 25.9, 1.0);

    // The other sheets' entry follows a layout stored under its name, or
    // under its former name "lFact1" when none is stored under its own (its
    // height on the page is its text's).
    const auto entryOfOthers = [&] {
        const auto others = Print<TfrmRptFEEco_Art_Regul_PreImp>(copied);
        EXPECT_EQ(others->count(), 1);
        const rpt::Page& p = others->page(0);
        EXPECT_EQ(p.textsOf(QStringLiteral("lObs1")).join(QLatin1Char(' ')), QStringLiteral("Transfert reçu"));
        // The entry's rectangle is made relative to the first band, in the same pixels as the
        // stored layout.
        const QRectF entry = p.item(QStringLiteral("lObs1"))->rect.translated(-p.bands.at(0).rect.topLeft());
        // The height is zeroed before comparison because it follows the printed text rather than
        // the stored PHEIGHT.
        return QRectF(entry.topLeft(), QSizeF(entry.width(), 0)).toRect();
    };
    rows::Write([&] {
        // With only the former name stored, the entry takes that position: left 30, top 150 and
        // width 400 from PWIDTH.
        rows::Exec(QStringLiteral("INSERT INTO REPORT (REPORTNAME, COMPNAME, PLEFT, PTOP, PHEIGHT, PWIDTH) "
                                  "VALUES ('RPTFEECO_ART_REGUL_PREIMP', 'LFACT1', 30, 150, 120, 400)"));
    });
    EXPECT_EQ(entryOfOthers(), QRect(30, 150, 400, 0));
    rows::Write([&] {
        // Once a row exists under the entry's own name it wins over the former one: left 40, top
        // 160, width 380.
        rows::Exec(QStringLiteral("INSERT INTO REPORT (REPORTNAME, COMPNAME, PLEFT, PTOP, PHEIGHT, PWIDTH) "
                                  "VALUES ('RPTFEECO_ART_REGUL_PREIMP', 'LOBS1', 40, 160, 100, 380)"));
    });
    EXPECT_EQ(entryOfOthers(), QRect(40, 160, 380, 0));
}

// On every regularisation form a long observation and long titles of the
// budget line print whole: the stationery's fixed boxes wrap them, then
// shrink them (the titles in one size) rather than cut them.
TEST_F(RegulSheetDocsTest, LongTitlesAndObservationPrintWholeOnEveryForm)
{
    const QString chapter = LongChapterTitle();
    const QString title = QStringLiteral("Pièces de rechange, fournitures et accessoires pour le matériel pédagogique "
                                         "et scientifique des laboratoires - Personnel enseignant et technique");
    const QString obs = LongObservation();
    // The chapter and article titles are replaced by matching their old titles in FNM. These
    // updates run outside rows::Write, so they are committed explicitly next.
    for (const auto& [old, text] : {std::pair{QStringLiteral("Matériel et mobilier"), chapter},
                                    std::pair{QStringLiteral("Mobilier de bureau"), title}})
        rows::Exec(QStringLiteral("UPDATE FNM SET INTITULE=:T WHERE INTITULE=:O"), {{"T", text}, {"O", old}});
    // The commit must succeed before the sheets are written, or the forms would print the old
    // titles.
    ASSERT_TRUE(DM->CommitWork());
    // Both sheets carry the long observation, so every form has to fit it.
    const qint64 orders = Sheet(QStringLiteral("0002"), SheetObject::Expense, SheetOrigin::PaymentOrders,
                                rows::Money("200"), obs);
    OrderOnSheet(orders, 1, 2);
    const qint64 copied = Sheet(QStringLiteral("0003"), SheetObject::Economy, SheetOrigin::Transfer,
                                rows::Money("700"), obs);
    struct Case {
        const char* form;
        std::function<std::unique_ptr<rpt::PreparedPages>()> print;
    };
    // Each case prepares its form only when called inside the loop, one form at a time.
    const Case cases[] = {
        {"orders, white paper", [&] { return Print<TfrmRptFEDep_Regul>(orders); }},
        {"orders, stationery", [&] { return Print<TfrmRptFEDep_Regul_PreImp>(orders); }},
        {"copy, white paper", [&] { return Print<TfrmRptFEEco_Art_Regul>(copied); }},
        {"copy, stationery", [&] { return Print<TfrmRptFEEco_Art_Regul_PreImp>(copied); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const auto pages = c.print();
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        // On every form the chapter, article and observation must each print their whole text.
        ExpectPrintedWhole(page, QStringLiteral("dblChap"), chapter);
        ExpectPrintedWhole(page, QStringLiteral("dblArt"), title);
        ExpectPrintedWhole(page, QStringLiteral("lObs"), obs);
        // When the titles shrink, the article's and the chapter's end up in the same point size.
        EXPECT_DOUBLE_EQ(page.item(QStringLiteral("dblArt"))->font.pointSizeF(),
                         page.item(QStringLiteral("dblChap"))->font.pointSizeF());
    }
}
