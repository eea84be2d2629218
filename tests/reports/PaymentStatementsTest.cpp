// The payment statements of an order, read from their page model: the rows,
// their numbers and the totals in figures and in words over a page break and
// a reprint, the titles, the registration-fee rules and the column rules.
#include "common/ExpenseRows.h"
#include "common/MessageRecorder.h"
#include "common/TextBoxes.h"
#include "common/YearDb.h"
#include "core/Fonts.h"
#include "core/GlobalState.h"
#include "core/Routines.h"
#include "reports/ReportTestSupport.h"
#include "reports/UPaper.h"
#include "reports/etats/URptEtatPAllocEt.h"
#include "reports/etats/URptEtatPCongeSc.h"
#include "reports/etats/URptEtatPFact.h"
#include "reports/etats/URptEtatPMission.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using rows::Money;

// An amount as printed ("1 234.50").
Currency Printed(const QString& text)
{
    // Spaces are the thousands separator in print, so "1 234 567 890.12" becomes "1234567890.12"
    // before Currency::parse.
    QString plain = text;
    plain.remove(QLatin1Char(' '));
    const std::optional<Currency> value = Currency::parse(plain);
    EXPECT_TRUE(value.has_value()) << text.toStdString();
    // Text that does not parse records a failure and counts as a default Currency, so the sum
    // check fails as well.
    return value.value_or(Currency());
}

// The texts one control printed on every page, page after page.
QStringList TextsOf(const rpt::PreparedPages& pages, const QString& control)
{
    QStringList texts;
    // Pages are taken in order and each page's texts in its own order, so a list of rows runs
    // across page breaks.
    for (const rpt::Page& page : pages.pages)
        texts << page.textsOf(control);
    return texts;
}

QString LastText(const rpt::PreparedPages& pages, const QString& control)
{
    const QStringList texts = TextsOf(pages, control);
    // The last occurrence is taken, which for a total repeated on each page is the final page's.
    // simplified() collapses wrapped lines into single spaces, and when there is no text the
    // result is an empty string.
    return texts.isEmpty() ? QString() : texts.last().simplified();
}

// Fixture on a year database with fixed place names, one bank, one grade, a message recorder and
// five budget lines whose chapters and articles drive the registration-fee rules.
class PaymentStatementsTest : public YearDbTest {
protected:
    void SetUp() override
    {
        YearDbTest::SetUp();
        InitProgramResources();
        RegisterFontSubstitutions();
        // The global names are saved before being overwritten and restored in TearDown, since
        // other tests read the same globals.
        saved = {City, UniversityName, FacultyName, Signatory};
        City = QStringLiteral("Alger");
        UniversityName = QStringLiteral("Université Test");
        FacultyName = QStringLiteral("Faculté des Sciences");
        Signatory = QStringLiteral("Le Doyen");
        messages = std::make_unique<MessageRecorder>();
        // Answers the paper question without a dialog, always choosing 0, and counts how often it
        // was asked.
        TfrmPaper::SetResponder([this] {
            ++paperQuestions;
            return 0;
        });
        // The bank and grade rows are inserted with id 0, and the ids used later are read back as
        // the largest in each table.
        rows::Write([] {
            rows::Exec(QStringLiteral("INSERT INTO BANQUE (ID_BANQUE, RS) VALUES (0, 'BNA')"));
            rows::Exec(QStringLiteral("INSERT INTO GRADE (ID_GRADE, LIBELLE) VALUES (0, 'Maître de conférences')"));
        });
        bank = rows::Scalar(QStringLiteral("SELECT MAX(ID_BANQUE) FROM BANQUE"));
        grade = rows::Scalar(QStringLiteral("SELECT MAX(ID_GRADE) FROM GRADE"));
        // The registration-fee lines are 21-19 article 03 and 22-19 article 04. 21.19 has a dot in
        // place of the dash, and 22-19 article 05 and 22-04 fall outside the rule.
        fees = rows::BudgetLine(QStringLiteral("21-19"), QStringLiteral("03"), QString(), QStringLiteral("Inscriptions"));
        leave = rows::BudgetLine(QStringLiteral("22-19"), QStringLiteral("04"), QString(), QStringLiteral("Congés"));
        dotted = rows::BudgetLine(QStringLiteral("21.19"), QStringLiteral("03"), QString(), QStringLiteral("Pointé"));
        other = rows::BudgetLine(QStringLiteral("22-19"), QStringLiteral("05"), QString(), QStringLiteral("Autre"));
        supplies = rows::BudgetLine(QStringLiteral("22-04"), QStringLiteral("01"), QString(), QStringLiteral("Papeterie"));
    }

    void TearDown() override
    {
        // The responder is cleared first, so that no later test runs a lambda that captures this
        // fixture.
        TfrmPaper::SetResponder(nullptr);
        messages.reset();
        City = saved.city;
        UniversityName = saved.university;
        FacultyName = saved.faculty;
        Signatory = saved.signatory;
        YearDbTest::TearDown();
    }

    // Inserts an employee beneficiary with the fixture's bank and grade and returns its id as the
    // largest ID_BEN.
    qint64 Person(const QString& name, const QString& account) const
    {
        rows::Write([&] {
            rows::Exec(QStringLiteral("INSERT INTO BENEF (TYPE_BEN, SERVICE_GRADE, NOM, ADR, VILLE, RC, MF, AI, "
                                      "ID_BANQUE, COMPTE) VALUES (:T, :G, :N, 'Rue 1', 'Alger', 'RC1', 'MF1', 'AI1', "
                                      ":B, :C)"),
                       {{"T", toDbValue(BeneficiaryType::Employee)}, {"N", name}, {"C", account}, {"G", grade},
                        {"B", bank}});
        });
        return rows::Scalar(QStringLiteral("SELECT MAX(ID_BEN) FROM BENEF"));
    }

    // Creates an expense on a budget line for a beneficiary, then sets REMBOURS to the payment
    // type, which is Payment unless given.
    static qint64 Line(ExpenseKind kind, qint64 fnm, qint64 ben, const char* amount,
                       PaymentType rembours = PaymentType::Payment)
    {
        const qint64 id = rows::Expense(kind, fnm, ben, Money(amount));
        rows::Write([&] {
            rows::Exec(QStringLiteral("UPDATE DEPENSE SET REMBOURS=:R WHERE ID_DEPENSE=:ID"),
                       {{"R", toDbValue(rembours)}, {"ID", id}});
        });
        return id;
    }

    struct Saved {
        QString city, university, faculty, signatory;
    } saved;
    std::unique_ptr<MessageRecorder> messages;
    // Incremented by the paper responder.
    int paperQuestions = 0;
    qint64 bank = 0, grade = 0;
    qint64 fees = 0, leave = 0, dotted = 0, other = 0, supplies = 0;
};

// Each statement on an order too long for one page, then printed again: the
// amounts printed add up to the total in figures, the words say that total,
// and the reprint prints the same.
TEST_F(PaymentStatementsTest, TotalsAgreeWithTheRowsOverPagesAndReprints)
{
    const qint64 ann = Person(QStringLiteral("ANN"), QStringLiteral("0001"));
    const qint64 bob = Person(QStringLiteral("BOB"), QStringLiteral("0002"));
    QList<qint64> lines;
    for (int i = 0; i < 44; ++i)
        lines << Line(ExpenseKind::Mission, i % 2 ? fees : leave, i % 3 ? ann : bob, i == 7 ? "1234567890.12" : "1500.25");
    // All 44 lines go on payment order 40, enough to run past one page on the statements that
    // print one row per line.
    rows::PaymentOrder(40, lines);

    struct Case {
        const char* name;
        std::function<std::unique_ptr<TPaymentStatementForm>()> make;
        const char* amount;   // the detail control of the amounts
        const char* total;    // the total in figures
        int rows;             // rows printed
    };
    const Case cases[] = {
        {"invoices", [] { return std::make_unique<TfrmRptEtatPFact>(); }, "lMontant", "lTotal", 44},
        {"missions", [] { return std::make_unique<TfrmRptEtatPMission>(); }, "lMontant", "lTotP", 44},
        {"allowances", [] { return std::make_unique<TfrmRptEtatPAllocEt>(); }, "lMontant", "lTotP", 44},
        {"fees and leave", [] { return std::make_unique<TfrmRptEtatPCongeSc>(); }, "lTotal", "lTotG", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPaymentStatementForm> form = c.make();
        form->IdMdt = 40;
        std::unique_ptr<rpt::PreparedPages> first = form->Prepare();
        // The reprint runs on the same form after Prepare, so it starts from whatever state the
        // first run left.
        std::unique_ptr<rpt::PreparedPages> again = form->PrepareAgain();
        for (const rpt::PreparedPages* pages : {first.get(), again.get()}) {
            const QStringList amounts = TextsOf(*pages, QString::fromLatin1(c.amount));
            ASSERT_EQ(amounts.size(), c.rows);
            Currency sum;
            for (const QString& a : amounts)
                sum += Printed(a);
            // Expected sum: 1234567890.12 + 43 × 1500.25 = 1234567890.12 + 64510.75 =
            // 1234632400.87, the same for every statement.
            EXPECT_EQ(Money("1234567890.12") + Money("1500.25") * 43, sum);
            // The last printed total is the grand total; it must equal the sum of the printed
            // rows, so rounding in any row would show here.
            EXPECT_EQ(Printed(LastText(*pages, QString::fromLatin1(c.total))), sum);
            // Both sides pass through simplified(), so line wrapping in the box does not count.
            EXPECT_EQ(LastText(*pages, QStringLiteral("lLettre")), AmountToWords(sum).simplified());
            if (c.rows > 40) {
                // The large amount prints with a space every three digits.
                EXPECT_TRUE(amounts.contains(QStringLiteral("1 234 567 890.12")));
            }
        }
        if (c.rows > 40) {
            // 44 rows need at least two pages.
            EXPECT_GE(first->count(), 2);
        }
        // The reprint's texts equal the first run's, page for page.
        EXPECT_EQ(first->texts(), again->texts());
    }
    // The invoice statement asks for its paper once per form.
    EXPECT_EQ(paperQuestions, 1);
}

// Missions and allowances number their rows 1..n in line order.
TEST_F(PaymentStatementsTest, RowsAreNumberedInLineOrder)
{
    const qint64 zed = Person(QStringLiteral("ZED"), QStringLiteral("0009"));
    const qint64 ann = Person(QStringLiteral("ANN"), QStringLiteral("0001"));
    // The lines run zed, ann, zed on order 41. Rows keep line order rather than name order, and
    // their numbers run from 1 to 3.
    rows::PaymentOrder(41, {Line(ExpenseKind::Mission, supplies, zed, "10"), Line(ExpenseKind::Mission, supplies, ann, "20"),
                            Line(ExpenseKind::Mission, supplies, zed, "30")});
    TfrmRptEtatPMission missions;
    missions.IdMdt = 41;
    const auto pages = missions.Prepare();
    EXPECT_EQ(TextsOf(*pages, QStringLiteral("lNo")), QStringList({"1", "2", "3"}));
    EXPECT_EQ(TextsOf(*pages, QStringLiteral("lNom")), QStringList({"ZED", "ANN", "ZED"}));
    EXPECT_EQ(TextsOf(*pages, QStringLiteral("lCompte")), QStringList({"0009", "0001", "0009"}));
    // The order number prints padded to four digits on every row.
    EXPECT_EQ(TextsOf(*pages, QStringLiteral("lNoMdt")), QStringList({"0041", "0041", "0041"}));
    TfrmRptEtatPAllocEt allowances;
    allowances.IdMdt = 41;
    const auto alloc = allowances.Prepare();
    EXPECT_EQ(TextsOf(*alloc, QStringLiteral("lNo")), QStringList({"1", "2", "3"}));
    // Bank and grade are reached through the beneficiary from the fixture's rows; only the first
    // row is read.
    EXPECT_EQ(TextsOf(*alloc, QStringLiteral("lBnq")).value(0), QStringLiteral("BNA"));
    EXPECT_EQ(TextsOf(*alloc, QStringLiteral("lGrade")).value(0), QStringLiteral("Maître de conférences"));
}

TEST_F(PaymentStatementsTest, TitlesFollowThePaymentTypeAndTheKindOfStatement)
{
    const qint64 ann = Person(QStringLiteral("ANN"), QStringLiteral("0001"));
    // Orders 42 and 43 hold the same two payment types in opposite order, and the expected titles
    // follow each order's first line.
    rows::PaymentOrder(42, {Line(ExpenseKind::Mission, fees, ann, "10", PaymentType::Payment),
                            Line(ExpenseKind::Mission, fees, ann, "10", PaymentType::Reimbursement)});
    rows::PaymentOrder(43, {Line(ExpenseKind::Mission, fees, ann, "10", PaymentType::Reimbursement),
                            Line(ExpenseKind::Mission, fees, ann, "10", PaymentType::Payment)});
    struct Case {
        int order;
        std::function<std::unique_ptr<TPaymentStatementForm>()> make;
        const char* title;
    };
    // Builds a factory for an allowance statement with TypeEtat set to the given letter.
    auto alloc = [](const char* type) {
        return [type] {
            auto form = std::make_unique<TfrmRptEtatPAllocEt>();
            form->TypeEtat = QString::fromLatin1(type);
            return std::unique_ptr<TPaymentStatementForm>(std::move(form));
        };
    };
    // Invoices keep one title for both orders, and type V keeps the reimbursement title for both.
    const Case cases[] = {
        {42, [] { return std::make_unique<TfrmRptEtatPFact>(); }, "ETAT DE PAIEMENT DE FACTURES"},
        {43, [] { return std::make_unique<TfrmRptEtatPFact>(); }, "ETAT DE PAIEMENT DE FACTURES"},
        {42, [] { return std::make_unique<TfrmRptEtatPMission>(); }, "ETAT DE PAIEMENT DE FAIS DE  MISSIONS"},
        {43, [] { return std::make_unique<TfrmRptEtatPMission>(); }, "ETAT DE REMBOURSEMENT DE FAIS DE MISSIONS"},
        {42, alloc("A"), "ETAT DE PAIEMENT DE L'ALLOCATION D'ETUDE"},
        {43, alloc("A"), "ETAT DE REMBOURSEMENT DE L'ALLOCATION D'ETUDE"},
        {42, alloc("V"), "ETAT DE REMBOURSEMENT DES FRAIS DE VISA ET D'ASSURANCE"},
        {43, alloc("V"), "ETAT DE REMBOURSEMENT DES FRAIS DE VISA ET D'ASSURANCE"},
        {42, [] { return std::make_unique<TfrmRptEtatPCongeSc>(); },
         "ETAT DE PAIEMENT DE FRAIS D'INSCRIPTION ET CONGES SCIENTIFIQUES"},
        {43, [] { return std::make_unique<TfrmRptEtatPCongeSc>(); },
         "ETAT DE REMBOURSEMENT DE FRAIS D'INSCRIPTION ET CONGES SCIENTIFIQUES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<TPaymentStatementForm> form = c.make();
        form->IdMdt = c.order;
        const auto pages = form->Prepare();
        // ASSERT stops the test when an order prints no page.
        ASSERT_FALSE(pages->isEmpty());
        // The title wraps in its box: its lines joined read the title.
        EXPECT_EQ(pages->page(0).textsOf(QStringLiteral("lTitre")).join(QLatin1Char(' ')).simplified(),
                  QString::fromUtf8(c.title).simplified());
        // The university line is the upper-cased university name and the city, joined by a comma.
        EXPECT_EQ(pages->page(0).textsOf(QStringLiteral("lUniv")).join(QLatin1Char(' ')),
                  QStringLiteral("UNIVERSITÉ TEST, ALGER"));
    }
}

// Only articles 3 and 4 of "21-19" and "22-19" count; a beneficiary paid
// nothing there keeps his number and prints no row; the totals survive a
// reprint.
TEST_F(PaymentStatementsTest, RegistrationFeesCountOnlyTheirArticles)
{
    const qint64 ann = Person(QStringLiteral("ANN"), QStringLiteral("0001"));
    const qint64 bob = Person(QStringLiteral("BOB"), QStringLiteral("0002"));
    const qint64 cat = Person(QStringLiteral("CAT"), QStringLiteral("0003"));
    const qint64 dan = Person(QStringLiteral("DAN"), QStringLiteral("0004"));
    // Order 44: dan 30 on leave; ann 100 on fees and 50 on leave; bob 70 on 21.19; cat 5 on 22-19
    // article 05 and 9 on 22-04.
    rows::PaymentOrder(44, {Line(ExpenseKind::Mission, leave, dan, "30"), Line(ExpenseKind::Mission, fees, ann, "100"),
                            Line(ExpenseKind::Mission, dotted, bob, "70"), Line(ExpenseKind::Mission, other, cat, "5"),
                            Line(ExpenseKind::Mission, leave, ann, "50"), Line(ExpenseKind::Mission, supplies, cat, "9")});
    TfrmRptEtatPCongeSc form;
    form.IdMdt = 44;
    // Run 0 prepares and run 1 reprints on the same form; both must print the same numbers.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto pages = run == 0 ? form.Prepare() : form.PrepareAgain();
        // Beneficiaries are numbered ANN 1, BOB 2, CAT 3 and DAN 4. BOB and CAT have nothing
        // counted, so they print no row but keep their numbers.
        EXPECT_EQ(TextsOf(*pages, QStringLiteral("lNo")), QStringList({"1", "4"}));
        EXPECT_EQ(TextsOf(*pages, QStringLiteral("lNom")), QStringList({"ANN", "DAN"}));
        // Fees and leave are separate columns, and DAN has no fee, so his prints as 0.00.
        EXPECT_EQ(TextsOf(*pages, QStringLiteral("lMtFrInscr")), QStringList({"100.00", "0.00"}));
        EXPECT_EQ(TextsOf(*pages, QStringLiteral("lMtConge")), QStringList({"50.00", "30.00"}));
        // Row totals are fee plus leave: ANN 100 + 50 = 150, DAN 0 + 30 = 30.
        EXPECT_EQ(TextsOf(*pages, QStringLiteral("lTotal")), QStringList({"150.00", "30.00"}));
        EXPECT_EQ(LastText(*pages, QStringLiteral("lTotFrInscr")), QStringLiteral("100.00"));
        EXPECT_EQ(LastText(*pages, QStringLiteral("lTotConge")), QStringLiteral("80.00"));
        // The grand total is 100 + 80 = 180; BOB's 70 and CAT's 5 and 9 stay out.
        EXPECT_EQ(LastText(*pages, QStringLiteral("lTotG")), QStringLiteral("180.00"));
        EXPECT_EQ(LastText(*pages, QStringLiteral("lLettre")), AmountToWords(Money("180")).simplified());
    }
}

// A bank's name longer than its column wraps there before the column
// shrinks: the statements that list the banks print it whole, on two lines,
// inside its row.
TEST_F(PaymentStatementsTest, ALongBankNamePrintsWholeOnTwoLines)
{
    // Two bank names, the first long enough to wrap in the bank column.
    const QString agriculture = QStringLiteral("BANQUE DE L'AGRICULTURE ET DU DÉV. RURAL");
    const QString local = QStringLiteral("BANQUE DE DÉVELOPPEMENT LOCAL");
    const qint64 ann = Person(QStringLiteral("ANN"), QStringLiteral("0001"));
    const qint64 bob = Person(QStringLiteral("BOB"), QStringLiteral("0002"));
    rows::Write([&] {
        // Each name is inserted as a new bank and given to one beneficiary: ann gets the long name
        // and bob the other.
        for (const auto& [ben, name] : {std::pair{ann, agriculture}, std::pair{bob, local}}) {
            rows::Exec(QStringLiteral("INSERT INTO BANQUE (ID_BANQUE, RS) VALUES (0, :RS)"), {{"RS", name}});
            rows::Exec(QStringLiteral("UPDATE BENEF SET ID_BANQUE=(SELECT MAX(ID_BANQUE) FROM BANQUE) WHERE ID_BEN=:ID"),
                       {{"ID", ben}});
        }
    });
    // ann's line is on fees and bob's on leave, so both also appear on the fees-and-leave
    // statement.
    rows::PaymentOrder(47, {Line(ExpenseKind::Mission, fees, ann, "100"), Line(ExpenseKind::Mission, leave, bob, "200")});
    const std::function<std::unique_ptr<TPaymentStatementForm>()> statements[] = {
        [] { return std::make_unique<TfrmRptEtatPCongeSc>(); },
        [] { return std::make_unique<TfrmRptEtatPAllocEt>(); },
    };
    for (const auto& make : statements) {
        std::unique_ptr<TPaymentStatementForm> form = make();
        SCOPED_TRACE(form->report().name().toStdString());
        form->IdMdt = 47;
        const auto pages = form->Prepare();
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        // Every text on the page lies inside its own box.
        ExpectTextsInTheirBoxes(page);
        QStringList printed;
        for (int i = 0; i < 2; ++i) {
            const rpt::PageItem* bank = page.item(QStringLiteral("lBnq"), i);
            ASSERT_NE(bank, nullptr);
            // The printed text holds its wrapped lines separated by newlines. Joined with spaces
            // they must give the name back whole, so the wrap fell on a space and nothing was cut
            // off.
            const QStringList lines = bank->text.split(QLatin1Char('\n'));
            printed << lines.join(QLatin1Char(' '));
            if (i == 0) {
                // Only the first, longer name must take two lines.
                EXPECT_EQ(lines.size(), 2);
            }
            // Inside its row, between the rules.
            const rpt::PageItem* rule = page.item(QStringLiteral("shRegleBnq"), i);
            ASSERT_NE(rule, nullptr);
            EXPECT_GE(bank->rect.top(), rule->rect.top());
            // The wrapped text's drawn extent ends inside the detail row that starts at the row's
            // rule.
            EXPECT_LE(rpt::TextExtent(*bank).bottom(), rule->rect.top() + form->report().band(rpt::BandKind::Detail)->height());
        }
        EXPECT_EQ(printed, QStringList({agriculture, local}));
    }
}

// The column rules of a page of more than 35 missions: the first row's reach
// 35 rows down, each next row's one row less, never below the page's last
// row nor shorter than their own row; on the last page they stop at the last
// row, above the total.
TEST_F(PaymentStatementsTest, ColumnRulesStayOnThePageAndAboveTheTotal)
{
    const qint64 ann = Person(QStringLiteral("ANN"), QStringLiteral("0001"));
    QList<qint64> lines;
    // 40 lines of 10 for one beneficiary make two pages of mission rows.
    for (int i = 0; i < 40; ++i)
        lines << Line(ExpenseKind::Mission, supplies, ann, "10");
    rows::PaymentOrder(45, lines);
    TfrmRptEtatPMission form;
    form.IdMdt = 45;
    const auto pages = form.Prepare();
    ASSERT_EQ(pages->count(), 2);
    // Row height in pixels.
    const double rowHeight = 24;   // the missions' row
    // The mission statement has no bottom margin, so the page ends at 297 mm.
    const double pageEnd = rpt::MmToPx(297);   // no bottom margin
    for (int p = 0; p < pages->count(); ++p) {
        const rpt::Page& page = pages->page(p);
        std::vector<QRectF> rows;
        // A page without the total band keeps the page end as its limit.
        double summaryTop = pageEnd;
        for (const rpt::BandBox& band : page.bands) {
            if (band.name == QLatin1String("bdDetail"))
                rows.push_back(band.rect);
            if (band.name == QLatin1String("bdTotal"))
                summaryTop = band.rect.top();
        }
        ASSERT_FALSE(rows.empty());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("page %1 row %2").arg(p + 1).arg(i + 1).toStdString());
            // Row i's rules run from its top down to the 35th row's bottom or the page's last row,
            // whichever is higher, but never end above the row's own bottom. With 24-pixel rows
            // starting at y, row 0 reaches y + 840 on a full page, while on a page of 5 rows every
            // rule ends at row 5's bottom.
            const double expected =
                std::max(rows[i].bottom(), std::min(rows[0].top() + 35 * rowHeight, rows.back().bottom()));
            int rules = 0;
            for (const rpt::PageItem& item : page.items) {
                // A rule belongs to row i when its top is within half a pixel of the row's top.
                if (!item.control.startsWith(QLatin1String("shRegle")) || qAbs(item.rect.top() - rows[i].top()) > 0.5)
                    continue;
                ++rules;
                EXPECT_NEAR(item.rect.bottom(), expected, 0.5);
                // No rule crosses into the total band or past the end of the paper.
                EXPECT_LE(item.rect.bottom(), std::min(pageEnd, summaryTop) + 0.5);
            }
            EXPECT_EQ(rules, 7);   // both edges and between the six columns
        }
    }
}

// The cells of one column print in one size, the one its longest value
// needs (a long word of a wrapping column stays whole); the row and total
// rules end at the last column's edge; a total sits in the middle of its
// box's height, as far from its right side as a cell from its rule.
TEST_F(PaymentStatementsTest, ColumnsShrinkTogetherAndRulesAndTotalsKeepToTheTable)
{
    // A name and a tax number too long for their columns at the normal size.
    const QString longName = QStringLiteral("ETABLISSEMENT NATIONAL DES FOURNITURES SCOLAIRES ET DE MATERIEL DE BUREAU");
    const QString longMf = QStringLiteral("00021600123456789012");
    const qint64 ann = Person(QStringLiteral("ANN"), QStringLiteral("0001"));
    const qint64 big = Person(longName, QStringLiteral("0002"));
    rows::Write([&] {
        // Only the long-named beneficiary gets the long MF.
        rows::Exec(QStringLiteral("UPDATE BENEF SET MF=:MF WHERE ID_BEN=:ID"), {{"MF", longMf}, {"ID", big}});
    });
    rows::PaymentOrder(46, {Line(ExpenseKind::Mission, supplies, ann, "10"), Line(ExpenseKind::Mission, supplies, big, "20"),
                            Line(ExpenseKind::Mission, supplies, ann, "30")});
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TPaymentStatementForm>()> make;
        const char* column;   // the column with one long value
        QString longValue;
        const char* total;
    };
    // Invoices are checked on the tax-number column and missions on the name column.
    const Case cases[] = {
        {"invoices", [] { return std::make_unique<TfrmRptEtatPFact>(); }, "lMF", longMf, "lTotal"},
        {"missions", [] { return std::make_unique<TfrmRptEtatPMission>(); }, "lNom", longName, "lTotP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPaymentStatementForm> form = c.make();
        form->IdMdt = 46;
        const auto pages = form->Prepare();
        ASSERT_EQ(pages->count(), 1);
        const rpt::Page& page = pages->page(0);
        ExpectTextsInTheirBoxes(page);

        const QString column = QString::fromLatin1(c.column);
        const rpt::PageItem* first = page.item(column);
        ASSERT_NE(first, nullptr);
        // The first cell's size stands for the whole column: below 9 points, yet not under
        // MinFontPoints.
        const double size = first->font.pointSizeF();
        EXPECT_LT(size, 9);
        EXPECT_GE(size, rpt::MinFontPoints);
        QStringList values;
        for (int i = 0; i < 3; ++i) {
            const rpt::PageItem* cell = page.item(column, i);
            ASSERT_NE(cell, nullptr);
            // All three cells, short values included, use the same size.
            EXPECT_DOUBLE_EQ(cell->font.pointSizeF(), size) << i;
            values << cell->text.split(QLatin1Char('\n')).join(QLatin1Char(' '));
        }
        // The lines, joined with spaces, must give back the long value, so no break fell inside a
        // word.
        EXPECT_TRUE(values.contains(c.longValue)) << values.join(QLatin1Char('|')).toStdString();

        // The table's right edge: its last rule.
        const rpt::PageItem* lastRule = page.item(QStringLiteral("shRegleFin"));
        ASSERT_NE(lastRule, nullptr);
        const double tableRight = lastRule->rect.left();
        int rules = 0;
        for (const rpt::PageItem& item : page.items)
            if (item.kind == rpt::ItemKind::Line && item.control.isEmpty()) {
                ++rules;
                EXPECT_LE(std::max(item.rect.left(), item.rect.right()), tableRight + 0.01);
            }
        EXPECT_GE(rules, 2);   // under the last row, over the total

        const QString total = QString::fromLatin1(c.total);
        const rpt::PageItem* text = page.item(total);
        // The total's box has the total's name with "sh" in place of the leading "l": lTotal gives
        // shTotal, and lTotP gives shTotP.
        const rpt::PageItem* box = page.item(QStringLiteral("sh") + total.mid(1));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(box, nullptr);
        // The check uses the text's drawn extent, not its box.
        const QRectF printed = rpt::TextExtent(*text);
        EXPECT_NEAR(printed.center().y(), box->rect.center().y(), 1);
        // The total ends 3 pixels inside its box's right side, within 0.6.
        EXPECT_NEAR(box->rect.right() - printed.right(), 3, 0.6);
        const rpt::PageItem* amount = page.item(QStringLiteral("lMontant"));
        ASSERT_NE(amount, nullptr);
        // The first amount cell keeps the same 3-pixel gap, so the total lines up with the column
        // above it.
        EXPECT_NEAR(box->rect.right() - amount->rect.right(), 3, 0.6);
    }
}

} // namespace
