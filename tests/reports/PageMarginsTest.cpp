// The page of every document: its paper, orientation, size and margins as
// designed; and, on the page model of the sheets and the statement of a
// transfer, the bands starting at the top and left margins and everything
// printed within the four margins, the stationery's values at the same place
// of the sheet whatever the form's margins, a stored position taken from the
// form's own margins.
#include "common/DocumentFixture.h"
#include "common/SheetRows.h"
#include "reports/DocumentRegistry.h"
#include "reports/PageSetupCheck.h"
#include "reports/ReportForm.h"
#include "reports/budget/URptEtVir.h"
#include "reports/budget/URptFEEco_Art.h"
#include "reports/budget/URptFEEco_Art_PreImp.h"
#include "reports/budget/URptFEEco_Chap.h"
#include "reports/budget/URptFEEco_Chap_PreImp.h"
#include "reports/commitments/URptFEDep.h"
#include "reports/commitments/URptFEDep_PreImp.h"
#include "reports/commitments/URptFEDep_Regul.h"
#include "reports/commitments/URptFEDep_Regul_PreImp.h"
#include "reports/commitments/URptFEEco_Art_Regul.h"
#include "reports/commitments/URptFEEco_Art_Regul_PreImp.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One document's expected page: the unit name it is created under, its paper and orientation, and
// its length and width in millimetres as laid out, so a landscape page gives the short side as its
// length (A3 landscape is 297 by 420).
struct PageCase {
    const char* unit;
    rpt::Paper paper;
    QPageLayout::Orientation orientation;
    double length, width;
    rpt::Margins margins;   // top, bottom, left, right
};

constexpr auto Portrait = QPageLayout::Portrait;
constexpr auto Landscape = QPageLayout::Landscape;
// Margins shared by most of the A3 sheets: 2 mm on the left and none on the right.
constexpr rpt::Margins Sheet{10, 5, 2, 0};
// Margins of the budget and chapter stationery; their 10 mm top and left are the origin that the
// stored position of lNoFe is checked against at the end of the sheet test.
constexpr rpt::Margins BudgetStationery{10, 5, 10, 3};

// Every document as designed, before a run adapts its page (the paper a
// document asks for, the white payment order's top margin).
const PageCase Pages[] = {
    {"URptMandat_FB", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 7}},
    {"URptMandat_P", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 7}},
    {"URptMandat_2205_FB", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 7}},
    {"URptMandat_2205_P", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 7}},
    {"URptMandat_Salaire", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 7}},
    {"URptOrdVir", rpt::Paper::A4, Portrait, 297, 210, {5, 0, 15, 10}},
    {"URptOrdVirCCP", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 10}},
    {"URptOrdVirCCP_Verso", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 10}},
    {"URptOrdVirCCP_ACTEL", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 10}},
    {"URptOrdVirMission", rpt::Paper::Custom, Portrait, 140, 345, {10, 10, 1, 5}},
    {"URptOrdVirMission_210501", rpt::Paper::Custom, Portrait, 140, 345, {10, 10, 1, 5}},
    {"URptOrdVirMission_210208", rpt::Paper::Custom, Portrait, 140, 345, {10, 10, 1, 5}},
    {"URptOrdVirMis_FB", rpt::Paper::Letter, Portrait, 279.4, 215.9, {15, 0, 10, 10}},
    {"URptEtatVir", rpt::Paper::Custom, Portrait, 306, 210, {10, 5, 10, 10}},
    {"URptEtatPFact", rpt::Paper::Letter, Landscape, 215.9, 279.4, {10, 0, 5, 0}},
    {"URptEtatPMission", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 5}},
    {"URptEtatPAllocEt", rpt::Paper::A4, Landscape, 210, 297, {10, 10, 16, 10}},
    {"URptEtatPCongeSc", rpt::Paper::A4, Landscape, 210, 297, {10, 0, 10, 5}},
    {"URptFEDep", rpt::Paper::A3, Landscape, 297, 420, {5, 5, 7, 18}},
    {"URptFEDep_PreImp", rpt::Paper::A3, Landscape, 297, 420, Sheet},
    {"URptFEDep_Regul", rpt::Paper::A3, Landscape, 297, 420, Sheet},
    {"URptFEDep_Regul_PreImp", rpt::Paper::A3, Landscape, 297, 420, Sheet},
    {"URptFEEco_Art", rpt::Paper::A3, Landscape, 297, 420, Sheet},
    {"URptFEEco_Art_Regul", rpt::Paper::A3, Landscape, 297, 420, Sheet},
    // The regularisation sheets share one page, on both papers.
    {"URptFEEco_Art_Regul_PreImp", rpt::Paper::A3, Landscape, 297, 420, Sheet},
    {"URptFEEco_Chap", rpt::Paper::A3, Landscape, 297, 420, Sheet},
    {"URptFEEco_Art_PreImp", rpt::Paper::A3, Landscape, 297, 420, BudgetStationery},
    {"URptFEEco_Chap_PreImp", rpt::Paper::A3, Landscape, 297, 420, BudgetStationery},
    {"URptDecVir", rpt::Paper::A4, Portrait, 297, 210, {8, 5, 20, 10}},
    {"URptEtVir", rpt::Paper::A4, Landscape, 210, 297, {10, 0, 20, 10}},
    {"URptSF_S1_S2", rpt::Paper::A4, Landscape, 210, 297, {9, 10, 9, 7}},
    {"URptListDep", rpt::Paper::Letter, Portrait, 279.4, 215.9, {10, 10, 8, 5}},
    {"URptListEng", rpt::Paper::A4, Portrait, 297, 210, {10, 10, 8, 5}},
    {"URptListMdt", rpt::Paper::A4, Portrait, 297, 210, {8, 10, 15, 10}},
    {"URptBord_Mdt", rpt::Paper::A4, Portrait, 297, 210, {10, 0, 10, 5}},
};

// Lets a table row be checked in one call; every field is compared, so a failure names the field
// that differs.
void ExpectSetup(const rpt::PageSetup& setup, const PageCase& c)
{
    ExpectPageSetup(setup, c.paper, c.orientation, c.length, c.width, c.margins);
}

// Linear search by unit name, with qstrcmp comparing contents rather than pointers.
const PageCase& PageOf(const char* unit)
{
    for (const PageCase& c : Pages)
        if (qstrcmp(c.unit, unit) == 0)
            return c;
    // An unknown unit records a non-fatal failure and the first entry is returned, so the caller
    // still has a reference and the test carries on.
    ADD_FAILURE() << unit << " has no page";
    return Pages[0];
}

} // namespace

// Each document is built from its name alone and its page checked before any data is read or
// Prepare runs, so this covers the design only.
TEST(PageSetup, EveryDocumentIsDesignedOnItsPaperWithinItsMargins)
{
    // Registered before the loop, since each document is created from its name through
    // CreateDocument.
    RegisterProgramDocuments();
    for (const PageCase& c : Pages) {
        SCOPED_TRACE(c.unit);
        std::unique_ptr<TReportForm> form = CreateDocument(QString::fromLatin1(c.unit));
        // ASSERT ends the whole test at the first name that yields no form, so the rows after it
        // go unchecked.
        ASSERT_NE(form, nullptr);
        ExpectSetup(form->report().page(), c);
    }
}

namespace {

// Fixture holding one budget article, its commitment sheet, a regularisation sheet and transfer
// number 7, so every sheet in the test has a record to print.
class PageMarginsTest : public SignedDocumentTest {
protected:
    void SetUp() override
    {
        SignedDocumentTest::SetUp();
        // The chapter row 21-05 with an empty article and paragraph, above the article line
        // created next.
        rows::BudgetLine(QStringLiteral("21-05"), QString(), QString(), QStringLiteral("Matériel et mobilier"));
        // The article line with a credit of 250000 that the commitment, regularisation and budget
        // sheets all point at.
        line = rows::BudgetLine(QStringLiteral("21-05"), QStringLiteral("01"), QStringLiteral("02"),
                                QStringLiteral("Mobilier de bureau"), rows::Money("250000"));
        primitive = rows::PrimitiveSheet(line, rows::Money("250000"));
        const qint64 supplier = rows::Beneficiary(QStringLiteral("SARL MEUBLES"));
        const qint64 expense = rows::Expense(ExpenseKind::Invoice, line, supplier, rows::Money("1200"));
        // One invoice of 1200 to the supplier, bundled into a user commitment sheet.
        commitment = rows::UserSheet({expense}, rows::Money("1200"), QDate(2024, 3, 5));
        // The sheet is then given the number 0002, the article line and the amount 1200, so the
        // printed sheet has a fixed number and amount.
        rows::Write([&] {
            rows::Exec(QStringLiteral("UPDATE ENT_ENG SET NO_ENG='0002', ID_FNM=:F, MONTANT=1200 WHERE ID_ENG=:ID"),
                       {{"F", line}, {"ID", commitment}});
        });
        // A second article of the same chapter, the receiving side of the transfer below.
        const qint64 other = rows::BudgetLine(QStringLiteral("21-05"), QStringLiteral("03"), QString(),
                                              QStringLiteral("Matériel informatique"), rows::Money("1000"));
        // The regularisation sheet's id is drawn from the commitment generator before its row is
        // inserted directly.
        regul = DM->NextGeneratorValue(QStringLiteral("GEN_ENGAGEMENT_ID"));
        // The regularisation sheet: number 0002, amount 700, object Economy, origin Transfer with
        // ID_ORIGINE -1 and status 0.
        rows::Write([&] {
            rows::Exec(QStringLiteral("INSERT INTO ENT_ENG_REG (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, OBS, OBJET, MONTANT, "
                                      "ORIGINE, ID_ORIGINE, STATUT) VALUES (:ID, '0002', :D, :F, 'REGULARISATION', "
                                      ":OBJ, 700, :ORI, -1, 0)"),
                       {{"ID", regul}, {"D", QDate(2024, 6, 5)}, {"F", line},
                        {"OBJ", toDbValue(SheetObject::Economy)}, {"ORI", toDbValue(SheetOrigin::Transfer)}});
            for (const auto& [side, fnm] : {std::pair{TransferSide::Giving, line}, std::pair{TransferSide::Receiving, other}})
                rows::Exec(QStringLiteral("INSERT INTO VIREMENT (ID_VIR, NOLINE, SENS, DATE_VIR, ID_FNM, MONTANT) "
                                          "VALUES (7, :N, :S, :D, :F, 100000)"),
                           {{"N", qint64(side == TransferSide::Giving ? 1 : 2)}, {"S", toDbValue(side)},
                            {"D", QDate(2024, 4, 1)}, {"F", fnm}});
        });
    }

    // Ids filled in by SetUp; -1 until then.
    qint64 line = -1, primitive = -1, commitment = -1, regul = -1;
};

} // namespace

// Each sheet and the statement of a transfer, printed: the page is the
// unit's, its band starts at the top and left margins, whole, and nothing it
// prints runs into a margin. On the stationery of every sheet the values sit
// where the commitment sheet's stationery has them; a position stored for a
// form counts from that form's margins.
TEST_F(PageMarginsTest, EachSheetPrintsFromItsMarginsAndTheStationeryValuesStayInTheirBoxes)
{
    using Make = std::function<std::unique_ptr<TReportForm>()>;
    // Each lambda takes a concrete form as a unique_ptr, sets the fields that form reads to find
    // its record, and converts it to the base pointer so that every case shares one Make type.
    const auto commitmentSheet = [this](auto form) {
        form->IdEng = int(commitment);
        return std::unique_ptr<TReportForm>(std::move(form));
    };
    // Regularisation sheets find their record through the same IdEng field, set here to the
    // regularisation row.
    const auto regulSheet = [this](auto form) {
        form->IdEng = int(regul);
        return std::unique_ptr<TReportForm>(std::move(form));
    };
    // Budget sheets of the article use object Economy, origin the primitive budget, and the
    // article line as both the origin and the line.
    const auto budgetSheet = [this](auto form) {
        form->Objet = toDb(SheetObject::Economy);
        form->Origine = int(SheetOrigin::PrimitiveBudget);
        form->IdOrigine = int(line);
        form->IdFnm = int(line);
        return std::unique_ptr<TReportForm>(std::move(form));
    };
    // Chapter sheets are given the chapter code and title directly instead of a row id.
    const auto chapterSheet = [](auto form) {
        form->Origine = int(SheetOrigin::PrimitiveBudget);
        form->Chap = QStringLiteral("21-05");
        form->Intitule = QStringLiteral("Matériel et mobilier");
        return std::unique_ptr<TReportForm>(std::move(form));
    };
    struct Case {
        const char* unit;
        Make make;
        // Marks the preprinted forms whose value positions are compared across sheets.
        bool stationery;
    };
    const Case cases[] = {
        {"URptFEDep", [&] { return commitmentSheet(std::make_unique<TfrmRptFEDep>()); }, false},
        {"URptFEDep_PreImp", [&] { return commitmentSheet(std::make_unique<TfrmRptFEDep_PreImp>()); }, true},
        {"URptFEDep_Regul", [&] { return regulSheet(std::make_unique<TfrmRptFEDep_Regul>()); }, false},
        {"URptFEDep_Regul_PreImp", [&] { return regulSheet(std::make_unique<TfrmRptFEDep_Regul_PreImp>()); }, true},
        {"URptFEEco_Art_Regul", [&] { return regulSheet(std::make_unique<TfrmRptFEEco_Art_Regul>()); }, false},
        {"URptFEEco_Art_Regul_PreImp", [&] { return regulSheet(std::make_unique<TfrmRptFEEco_Art_Regul_PreImp>()); },
         true},
        {"URptFEEco_Art", [&] { return budgetSheet(std::make_unique<TfrmRptFEEco_Art>()); }, false},
        {"URptFEEco_Art_PreImp", [&] { return budgetSheet(std::make_unique<TfrmRptFEEco_Art_PreImp>()); }, true},
        {"URptFEEco_Chap", [&] { return chapterSheet(std::make_unique<TfrmRptFEEco_Chap>()); }, false},
        {"URptFEEco_Chap_PreImp", [&] { return chapterSheet(std::make_unique<TfrmRptFEEco_Chap_PreImp>()); }, true},
        {"URptEtVir",
         [] {
             // The transfer statement selects its rows by IdVir 7, the transfer written in SetUp.
             auto form = std::make_unique<TfrmRptEtVir>();
             form->IdVir = 7;
             return std::unique_ptr<TReportForm>(std::move(form));
         },
         false},
    };
    // Half a pixel allows for rounding when millimetres are converted to pixels.
    constexpr double Tolerance = 0.5;   // pixels
    // Where the commitment sheet's stationery prints its values, in pixels from the paper's corner.
    QHash<QString, QPointF> stationery;
    // Cases run in table order, so URptFEDep_PreImp, the first case the stationery filter below
    // keeps, records each position and the budget and chapter stationery are compared against it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // The expected page comes from the Pages table, so the design test and this one check the
        // same numbers.
        const PageCase& expected = PageOf(c.unit);
        // Prepare runs on a freshly made form; only the prepared pages are kept.
        const auto pages = c.make()->Prepare();
        // A count other than one stops this case and prints the refusal text left by the
        // preparation.
        ASSERT_EQ(pages->count(), 1) << pages->refusal.toStdString();
        ExpectSetup(pages->setup, expected);
        const rpt::Page& page = pages->page(0);
        const rpt::Margins& m = expected.margins;
        // The printable area in pixels. For URptFEDep, margins {5, 5, 7, 18} on a 420 by 297 page
        // give left 7 mm, top 5 mm, width 420 - 7 - 18 = 395 mm and height 297 - 5 - 5 = 287 mm,
        // each passed through MmToPx.
        const QRectF within(rpt::MmToPx(m.left), rpt::MmToPx(m.top), rpt::MmToPx(expected.width - m.left - m.right),
                            rpt::MmToPx(expected.length - m.top - m.bottom));
        ASSERT_FALSE(page.bands.empty());
        // Only the first band's top-left corner is pinned to the margins; the rest of the page is
        // bounded by the item check below.
        EXPECT_NEAR(page.bands.front().rect.top(), within.top(), Tolerance);
        EXPECT_NEAR(page.bands.front().rect.left(), within.left(), Tolerance);
        // Every band must be printed whole, with none flagged as clipped.
        for (const rpt::BandBox& band : page.bands)
            EXPECT_FALSE(band.clipped) << band.name.toStdString();
        for (const rpt::PageItem& item : page.items) {
            // normalized() swaps reversed corners so that left ≤ right and top ≤ bottom before the
            // comparison with the area.
            const QRectF r = item.rect.normalized();
            // Edges compared, for the lines have no width or no height.
            EXPECT_TRUE(r.left() >= within.left() - Tolerance && r.right() <= within.right() + Tolerance
                        && r.top() >= within.top() - Tolerance && r.bottom() <= within.bottom() + Tolerance)
                << item.control.toStdString() << " at " << r.left() << ", " << r.top() << " - " << r.right() << ", "
                << r.bottom();
        }
        // Positions are compared only on stationery that is not a regularisation sheet:
        // URptFEDep_PreImp, URptFEEco_Art_PreImp and URptFEEco_Chap_PreImp.
        if (!c.stationery || QByteArray(c.unit).contains("Regul"))
            continue;
        // Each control must exist on the page. The first sheet to print it sets its top-left
        // corner, and the others must land within one pixel of that point, even though the Sheet
        // left margin is 2 mm and the BudgetStationery one is 10 mm.
        for (const char* control : {"lExer", "lNoFe", "lObjet", "lOldSolde", "lNewSolde", "dbChap", "lSignataire"}) {
            const rpt::PageItem* item = page.item(QString::fromLatin1(control));
            ASSERT_NE(item, nullptr) << control;
            const auto known = stationery.constFind(QString::fromLatin1(control));
            if (known == stationery.constEnd())
                stationery.insert(QString::fromLatin1(control), item->rect.topLeft());
            else
                EXPECT_NEAR(QLineF(*known, item->rect.topLeft()).length(), 0, 1) << control;
        }
    }

    // A position stored for the stationery of a budget or chapter sheet
    // counts from its left margin of 10 mm.
    rows::Write([] {
        // Stores an offset of 1380 by 120 pixels, with zero height and width, for LNOFE on both
        // the budget and the chapter stationery.
        for (const char* report : {"RPTFEECO_ART_PREIMP", "RPTFEECO_CHAP_PREIMP"})
            rows::Exec(QStringLiteral("INSERT INTO REPORT (REPORTNAME, COMPNAME, PLEFT, PTOP, PHEIGHT, PWIDTH) "
                                      "VALUES (:R, 'LNOFE', 1380, 120, 0, 0)"),
                       {{"R", QString::fromLatin1(report)}});
    });
    // A second pass over the same table, now with the stored positions in place; the first pass
    // ran before these rows existed.
    for (const Case& c : cases) {
        // Only URptFEEco_Art_PreImp and URptFEEco_Chap_PreImp pass; URptFEEco_Art_Regul_PreImp
        // also matches Eco_ and is stationery, but it is dropped as a regularisation sheet.
        if (!QByteArray(c.unit).contains("Eco_") || !c.stationery || QByteArray(c.unit).contains("Regul"))
            continue;
        SCOPED_TRACE(c.unit);
        const auto pages = c.make()->Prepare();
        ASSERT_EQ(pages->count(), 1);
        const rpt::PageItem* number = pages->page(0).item(QStringLiteral("lNoFe"));
        ASSERT_NE(number, nullptr);
        // The stored 1380 and 120 are added to the form's 10 mm left and top margins: left =
        // MmToPx(10) + 1380 pixels, and top = MmToPx(10) + 120.
        EXPECT_NEAR(number->rect.left(), rpt::MmToPx(10) + 1380, Tolerance);
        EXPECT_NEAR(number->rect.top(), rpt::MmToPx(10) + 120, Tolerance);
    }
}
