// The layout rules of the report engine, read through the page model: which
// bands and texts each page holds, where, and what the sums say.
#include "reports/engine/Report.h"
#include "reports/engine/TextMetrics.h"
#include "reports/ReportTestSupport.h"
#include "common/TextBoxes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using rpt::BandKind;

// Rows G (group key) and MT (amount) with `count` rows, `perGroup` to a group.
std::unique_ptr<rpt::TableRows> AmountRows(int count, int perGroup)
{
    std::vector<std::vector<db::Value>> rows;
    // Row i, counted from 1, gets the key G plus the two-digit index (i - 1) / perGroup, so with
    // perGroup 7 rows 1 to 7 read G00 and row 8 opens G01. Its amount is i whole units, so count
    // rows add up to count * (count + 1) / 2, which is 5050 for 100 rows. perGroup must not be
    // zero, because it divides. A count of 0 gives a table with both columns and no row, which the
    // empty-report test relies on.
    for (int i = 1; i <= count; ++i)
        rows.push_back({db::Value(QStringLiteral("G%1").arg((i - 1) / perGroup, 2, 10, QLatin1Char('0'))),
                        db::Value(Currency::fromUnits(i))});
    // The column names must follow the order each row pushes its values: the key first, the amount
    // second.
    return std::make_unique<rpt::TableRows>(QStringList{QStringLiteral("G"), QStringLiteral("MT")}, std::move(rows));
}

// The margins are in millimetres, in the order top, bottom, left, right. The tests check this:
// headers start at MmToPx(top), footers end at the page height less the bottom margin, and the
// column test measures from the third value. A4(5, 0) is the transfer order's page, which has no
// bottom margin.
rpt::PageSetup A4(double top = 10, double bottom = 10)
{
    return rpt::PageSetup::Standard(rpt::Paper::A4, QPageLayout::Portrait, {top, bottom, 10, 10});
}

// A text that does not parse becomes a raw value of -1. That is negative, and none of the sums
// these tests expect can equal it, so an unreadable print fails its comparison instead of
// dereferencing an empty optional.
Currency Amount(const QString& text)
{
    return Currency::parse(text).value_or(Currency::fromRaw(-1));
}

// The money texts a control printed on a page, as amounts.
std::vector<Currency> Amounts(const rpt::Page& page, const QString& control)
{
    // One amount for each text the control printed on the page, in the order textsOf returns them.
    // A page where the control printed nothing gives an empty vector.
    std::vector<Currency> result;
    for (const QString& t : page.textsOf(control))
        result.push_back(Amount(t));
    return result;
}

Currency Sum(const std::vector<Currency>& values)
{
    // The sum starts from a default Currency, which the tests treat as zero: the running total
    // below starts from one and must end at 5050. A page without details therefore sums to that
    // zero.
    return std::accumulate(values.begin(), values.end(), Currency());
}

} // namespace

TEST(ReportEngine, PageHeaderAndFooterFollowTheirFirstAndLastPageRules)
{
    struct Case {
        bool firstPageHeader;
        bool lastPageFooter;
    };
    // Each of the four combinations of the two flags builds a fresh report, so no band, event or
    // row pointer carries over from the combination before.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "first page header " << c.firstPageHeader << ", last page footer "
                                        << c.lastPageFooter);
        rpt::Report report(QStringLiteral("RptRules"));
        report.setPage(A4());
        report.setFirstPageHeader(c.firstPageHeader);
        report.setLastPageFooter(c.lastPageFooter);
        report.addBand(BandKind::PageHeader, QStringLiteral("hdr"), 40);
        report.addBand(BandKind::Title, QStringLiteral("title"), 50);
        report.addBand(BandKind::Detail, QStringLiteral("det"), 100);
        report.addBand(BandKind::Summary, QStringLiteral("sum"), 20);
        rpt::Band* footer = report.addBand(BandKind::PageFooter, QStringLiteral("ftr"), 30);
        rpt::Label* carried = footer->addLabel(QStringLiteral("lReport"), {0, 0, 200, 16}, QStringLiteral("A reporter"));
        // The carried-total label is turned on only while the data has not ended. The pages before
        // the last show it, and the last one, whose rows end the data, does not. The lambda reads
        // the report by reference and runs for each footer the engine prints.
        footer->onBeforePrint = [&](rpt::Band&, bool&) { carried->setEnabled(!report.dataEnded()); };
        // There are twenty 100-pixel details in one group. With the header, the title and the
        // footer also on each page, they need at least three pages, as the check below requires,
        // so there is always a middle page that is neither first nor last.
        auto rows = AmountRows(20, 100);
        report.setRows(rows.get());

        const auto pages = report.prepare();
        ASSERT_GE(pages->count(), 3);
        int details = 0;
        for (int p = 0; p < pages->count(); ++p) {
            const QStringList bands = pages->page(p).bandNames();
            const bool first = p == 0;
            const bool last = p == pages->count() - 1;
            // The first band is the header on every page, except on the first page when
            // firstPageHeader is off; there the title opens the page. For example, on page 0 with
            // the flag off, the right side is false, so the first band must not be hdr.
            EXPECT_EQ(bands.front() == QLatin1String("hdr"), !first || c.firstPageHeader) << p;
            // Mirror rule for the footer: the last page ends with ftr only when lastPageFooter is
            // on. Every other page ends with it whatever the flag.
            EXPECT_EQ(bands.back() == QLatin1String("ftr"), !last || c.lastPageFooter) << p;
            EXPECT_EQ(bands.count(QStringLiteral("title")), first ? 1 : 0) << p;
            EXPECT_EQ(bands.count(QStringLiteral("sum")), last ? 1 : 0) << p;
            // The carried total prints on every page whose rows do not end the data.
            EXPECT_EQ(pages->page(p).textsOf(QStringLiteral("lReport")).size(), last ? 0 : 1) << p;
            details += int(bands.count(QStringLiteral("det")));
            // The footer sits at the bottom of the page, the header at its top margin.
            for (const rpt::BandBox& box : pages->page(p).bands) {
                if (box.name == QLatin1String("ftr")) {
                    // The footer is pinned to the page's bottom margin (297 - 10 mm), not placed
                    // just below the last detail.
                    EXPECT_NEAR(box.rect.bottom(), rpt::MmToPx(297 - 10), 0.01);
                }
                if (box.name == QLatin1String("hdr")) {
                    EXPECT_NEAR(box.rect.top(), rpt::MmToPx(10), 0.01);
                }
                // None of these bands is taller than its page, so none may be cut.
                EXPECT_FALSE(box.clipped);
            }
        }
        // Summed over every page, each of the 20 records prints once as a detail, none lost or
        // repeated at a page break.
        EXPECT_EQ(details, 20);
    }
}

TEST(ReportEngine, SumsResetByPageGroupAndReportAndCountEachRecordOnceWhereItPrints)
{
    rpt::Report report(QStringLiteral("RptSums"));
    report.setPage(A4());
    // The group header breaks whenever field G changes. Its data text prints the new key at the
    // top of each group.
    rpt::Band* header = report.addBand(BandKind::GroupHeader, QStringLiteral("gh"), 25);
    header->setGroupField(QStringLiteral("G"));
    header->addDataText(QStringLiteral("dbG"), {0, 0, 100, 20}, QStringLiteral("G"));
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 37);
    detail->addDataText(QStringLiteral("dbMt"), {0, 0, 200, 20}, QStringLiteral("MT"), rpt::MoneyMask);
    rpt::Band* footer = report.addBand(BandKind::GroupFooter, QStringLiteral("gf"), 25);
    // Group-reset sum and count, printed in the group footer. They must cover only the records of
    // the group that just closed.
    footer->addSum(QStringLiteral("expGroup"), {0, 0, 200, 20}, QStringLiteral("MT"), rpt::Reset::Group);
    footer->addCount(QStringLiteral("expCount"), {220, 0, 100, 20}, rpt::Reset::Group);
    rpt::Band* pageFooter = report.addBand(BandKind::PageFooter, QStringLiteral("pf"), 25);
    // The page sum resets at each new page. The report sum in the same footer is never reset, so
    // it prints the running total up to and including that page.
    pageFooter->addSum(QStringLiteral("expPage"), {0, 0, 200, 20}, QStringLiteral("MT"), rpt::Reset::Page);
    pageFooter->addSum(QStringLiteral("expRun"), {220, 0, 200, 20}, QStringLiteral("MT"), rpt::Reset::Report);
    rpt::Band* summary = report.addBand(BandKind::Summary, QStringLiteral("sum"), 25);
    summary->addSum(QStringLiteral("expTotal"), {0, 0, 200, 20}, QStringLiteral("MT"), rpt::Reset::Report);
    // Adding the group footer after its header pairs the two, and footer() returns that pairing.
    EXPECT_EQ(header->footer(), footer);

    // 7 rows to a group: groups straddle pages, and details move to the next
    // page when they no longer fit.
    auto rows = AmountRows(100, 7);
    report.setRows(rows.get());

    // prepare runs twice on the same report and rows. The second run must print the same numbers,
    // so no sum or count may keep its value from the first run.
    for (int run = 0; run < 2; ++run) {   // a second run starts again from zero
        SCOPED_TRACE(run);
        const auto pages = report.prepare();
        ASSERT_GE(pages->count(), 3);
        Currency running;
        std::vector<Currency> groupTotals;
        std::vector<qint64> groupCounts;
        for (int p = 0; p < pages->count(); ++p) {
            const rpt::Page& page = pages->page(p);
            // The page's own detail amounts, read back from the printed texts. Comparing them with
            // expPage shows that a record moved to the next page is counted there, where it
            // prints, and not on the page where it was read.
            const Currency onPage = Sum(Amounts(page, QStringLiteral("dbMt")));
            running += onPage;
            ASSERT_EQ(page.textsOf(QStringLiteral("expPage")).size(), 1);
            EXPECT_EQ(Amount(page.textsOf(QStringLiteral("expPage")).front()), onPage) << "page " << p + 1;
            EXPECT_EQ(Amount(page.textsOf(QStringLiteral("expRun")).front()), running) << "page " << p + 1;
            for (const Currency& c : Amounts(page, QStringLiteral("expGroup")))
                groupTotals.push_back(c);
            for (const QString& t : page.textsOf(QStringLiteral("expCount")))
                groupCounts.push_back(t.toLongLong());
        }
        // 1..100 in groups of 7: 1+..+7 = 28, then 77, ..., and a last group of two.
        ASSERT_EQ(groupTotals.size(), 15u);
        for (size_t g = 0; g < groupTotals.size(); ++g) {
            const int firstRow = int(g) * 7 + 1;
            const int lastRow = std::min(100, firstRow + 6);
            // Each group total is an arithmetic series. For g = 0 it is (1 + 7) * 7 / 2 = 28, for
            // g = 1 (rows 8 to 14) it is (8 + 14) * 7 / 2 = 77, and for g = 14 (rows 99 and 100)
            // it is 199 * 2 / 2 = 199.
            EXPECT_EQ(groupTotals[g], Currency::fromUnits((firstRow + lastRow) * (lastRow - firstRow + 1) / 2)) << g;
            EXPECT_EQ(groupCounts[g], lastRow - firstRow + 1) << g;
        }
        EXPECT_EQ(running, Currency::fromUnits(5050));
        // The report total prints once, on the last page, with a space between thousands: 5050
        // units shows as 5 050.00.
        EXPECT_EQ(pages->pages.back().textsOf(QStringLiteral("expTotal")), QStringList{QStringLiteral("5 050.00")});
    }
}

TEST(ReportEngine, GroupHeadersAndFootersFrameTheirRecordsAndFootersSeeTheGroupsLastRecord)
{
    rpt::Report report(QStringLiteral("RptGroups"));
    report.setPage(A4());
    rpt::Band* outer = report.addBand(BandKind::GroupHeader, QStringLiteral("ghOuter"), 10);
    // The outer key is the first letter of G, so A1 and A2 share outer group A while the inner
    // header, keyed on the whole G, breaks between them.
    outer->setGroupKey([&] { return db::toText(report.value(QStringLiteral("G"))).left(1); });
    rpt::Band* inner = report.addBand(BandKind::GroupHeader, QStringLiteral("ghInner"), 10);
    inner->setGroupField(QStringLiteral("G"));
    report.addBand(BandKind::Detail, QStringLiteral("det"), 10);
    rpt::Band* innerFooter = report.addBand(BandKind::GroupFooter, QStringLiteral("gfInner"), 10);
    rpt::Band* outerFooter = report.addBand(BandKind::GroupFooter, QStringLiteral("gfOuter"), 10);
    EXPECT_EQ(inner->footer(), innerFooter);
    EXPECT_EQ(outer->footer(), outerFooter);
    QStringList footerKeys;
    // The inner footer records G as it stands when that footer prints. The expected A1, A2, B1
    // shows that a footer sees the last record of its own group, not the record that started the
    // next group.
    innerFooter->onBeforePrint = [&](rpt::Band&, bool&) { footerKeys << db::toText(report.value(QStringLiteral("G"))); };

    rpt::TableRows rows({QStringLiteral("G")}, {{db::Value(QStringLiteral("A1"))}, {db::Value(QStringLiteral("A1"))},
                                                {db::Value(QStringLiteral("A2"))}, {db::Value(QStringLiteral("B1"))}});
    report.setRows(&rows);
    const auto pages = report.prepare();
    ASSERT_EQ(pages->count(), 1);
    // The key A2 closes only the inner group: gfInner, then ghInner. B1 closes both groups,
    // innermost footer first (gfInner, gfOuter), then opens both headers, outermost first. The end
    // of the data closes both groups again in the same order.
    EXPECT_EQ(pages->page(0).bandNames(),
              (QStringList{"ghOuter", "ghInner", "det", "det", "gfInner", "ghInner", "det", "gfInner", "gfOuter",
                           "ghOuter", "ghInner", "det", "gfInner", "gfOuter"}));
    EXPECT_EQ(footerKeys, (QStringList{"A1", "A2", "B1"}));
}

TEST(ReportEngine, StretchingTextGrowsItsBandAndMovesTheBandsBelow)
{
    rpt::Report report(QStringLiteral("RptStretch"));
    report.setPage(A4());
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 20);
    // The label sits 2 pixels below the top of the 20-pixel band and is 16 high, which leaves 2
    // pixels under it. A grown band keeps that room below the text, as the height check further
    // down expects.
    rpt::Label* text = detail->addLabel(QStringLiteral("lText"), {10, 2, 120, 16});
    text->setWordWrap(true);
    text->setAutoStretch(true);
    rpt::Shape* rule = detail->addShape(QStringLiteral("shpRule"), {0, 0, 1, 20}, rpt::Shape::Form::VertLine);
    // The vertical rule takes the band's final height instead of keeping its design height of 20.
    rule->setStretchWithBand(true);
    const QStringList captions{QStringLiteral("Court"),
                               QStringLiteral("Un intitulé bien plus long que la largeur de sa colonne, qui "
                                              "revient à la ligne plusieurs fois avant de finir")};
    int n = 0;
    // Captions alternate with each detail: record 1 gets the short one and record 2 the long one,
    // so the first band keeps its design height and the second grows.
    detail->onBeforePrint = [&](rpt::Band&, bool&) { text->setCaption(captions[n++ % 2]); };
    auto rows = AmountRows(2, 10);
    report.setRows(rows.get());

    const auto pages = report.prepare();
    const rpt::Page& page = pages->page(0);
    ASSERT_EQ(page.bands.size(), 2u);
    const rpt::BandBox& shortBox = page.bands[0];
    const rpt::BandBox& longBox = page.bands[1];
    // A text that fits in one line leaves the band at its design height.
    EXPECT_DOUBLE_EQ(shortBox.rect.height(), 20);

    const rpt::PageItem* wrapped = page.item(QStringLiteral("lText"), 1);
    ASSERT_NE(wrapped, nullptr);
    const int lines = int(wrapped->text.split(QLatin1Char('\n')).size());
    EXPECT_GE(lines, 3);
    // The wrapped height is the shared measure of the documents, line for line.
    EXPECT_EQ(rpt::WrappedTextHeight(text->font(), captions[1], 120),
              int(std::ceil(lines * rpt::FontMetrics::of(text->font()).lineHeight() - 1e-6)));
    // The band keeps the room its design leaves below the text.
    EXPECT_NEAR(longBox.rect.height(), 2 + lines * wrapped->lineHeight + 2, 0.01);
    // The taller band starts where the first ends, so bands below a stretched one move down rather
    // than overlap it.
    EXPECT_NEAR(longBox.rect.top(), shortBox.rect.bottom(), 0.01);
    // The column rule follows the band's height.
    const rpt::PageItem* longRule = page.item(QStringLiteral("shpRule"), 1);
    ASSERT_NE(longRule, nullptr);
    EXPECT_NEAR(longRule->rect.height(), longBox.rect.height(), 0.01);
    // Every line fits the label's width.
    for (const QString& line : wrapped->text.split(QLatin1Char('\n')))
        EXPECT_LE(rpt::FontMetrics::of(text->font()).width(line), 120.0) << line.toStdString();
}

TEST(ReportEngine, TwoFormsToAPageWithACuttingLineAfterTheFirstOfEachPage)
{
    // The bank transfer order: a 133.9 mm order and a 7.4 mm cutting line on
    // A4 with a top margin of 5 mm and none at the bottom.
    rpt::Report report(QStringLiteral("RptOrdVir"));
    report.setPage(A4(5, 0));
    // The heights are truncated to whole pixels, as the design stores them. Two orders and one
    // cutting line take 133.9 + 7.4 + 133.9 = 275.2 mm of the 292 mm below the top margin. A
    // further order would need 409.1 mm, so the third order starts page 2.
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("bdDetail"), int(rpt::MmToPx(133.9)));
    rpt::Band* child = detail->addChild(QStringLiteral("ChildBand1"), int(rpt::MmToPx(7.4)));
    EXPECT_EQ(child->parent(), detail);
    int orders = 0;
    // The counter is reset when each run starts, so the second run prints the same pages as the
    // first.
    report.onBeforePrint = [&] { orders = 0; };
    detail->onBeforePrint = [&](rpt::Band&, bool&) { ++orders; };
    // The child prints only after the first, third and other odd orders, which are those that open
    // a page. Order 2, the second on page 1, gets no cutting line after it.
    child->onBeforePrint = [&](rpt::Band&, bool& print) { print = orders % 2 == 1; };
    auto rows = AmountRows(3, 10);
    report.setRows(rows.get());

    for (int run = 0; run < 2; ++run) {
        const auto pages = report.prepare();
        ASSERT_EQ(pages->count(), 2);
        EXPECT_EQ(pages->page(0).bandNames(), (QStringList{"bdDetail", "ChildBand1", "bdDetail"}));
        EXPECT_EQ(pages->page(1).bandNames(), (QStringList{"bdDetail", "ChildBand1"}));
    }
}

TEST(ReportEngine, ABandTallerThanThePagePrintsOnceCutOnAPageOfItsOwn)
{
    rpt::Report report(QStringLiteral("RptTall"));
    report.setPage(A4());
    report.addBand(BandKind::PageHeader, QStringLiteral("hdr"), 40);
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 100);
    detail->addLabel(QStringLiteral("lBottom"), {0, 1500, 100, 20}, QStringLiteral("sous la page"));
    detail->onBeforePrint = [&](rpt::Band& band, bool&) {
        // Only record 2 makes the band 2000 pixels tall, more than a page. Records 1 and 3 keep
        // 100, so each of the three records lands on a page of its own.
        band.setHeight(report.recordNumber() == 2 ? 2000 : 100);
    };
    auto rows = AmountRows(3, 10);
    report.setRows(rows.get());

    const auto pages = report.prepare();
    ASSERT_EQ(pages->count(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(pages->page(p).bandNames(), (QStringList{"hdr", "det"})) << p;
    // Index 1 is the detail, after the page header at index 0.
    const rpt::BandBox& tall = pages->page(1).bands[1];
    EXPECT_TRUE(tall.clipped);
    // The tall band is cut at the bottom margin instead of pushing the rest of its height onto
    // another page.
    EXPECT_NEAR(tall.rect.bottom(), rpt::MmToPx(297 - 10), 0.01);
    EXPECT_FALSE(pages->page(0).bands[1].clipped);
    // What lies beyond the cut is painted under the band's clip.
    const rpt::PageItem* hidden = pages->page(1).item(QStringLiteral("lBottom"));
    ASSERT_NE(hidden, nullptr);
    ASSERT_GE(hidden->clip, 0);
    // The label at 1500 pixels lies wholly below the cut. It is still in the page model, but its
    // rectangle falls outside the band's clip, so painting shows none of it.
    EXPECT_FALSE(pages->page(1).clips[size_t(hidden->clip)].intersects(hidden->rect));
}

TEST(ReportEngine, NeedDataPrintsOneDetailPerRecordAndARunawayEventIsStopped)
{
    rpt::Report report(QStringLiteral("RptNeedData"));
    report.setPage(rpt::PageSetup::Custom(140, 345, QPageLayout::Portrait, {10, 10, 1, 5}));
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 20);
    rpt::Label* text = detail->addLabel(QStringLiteral("lReglement"), {0, 0, 300, 16});
    const QStringList texts{QStringLiteral("Régime général 23.75%"), QStringLiteral("Assurance chômage 1.00%"),
                            QStringLiteral("Retraite anticipée 0.25%")};
    int position = 0;
    // No rows are set, so records come only from onNeedData. The position restarts at 1 for each
    // run.
    report.onBeforePrint = [&] { position = 1; };
    // The event answers yes for positions 1, 2 and 3. Each detail increments the position while it
    // takes texts[position - 1], so exactly three details print, then the event says no.
    report.onNeedData = [&] { return position < 4; };
    detail->onBeforePrint = [&](rpt::Band&, bool&) { text->setCaption(texts[position++ - 1]); };
    auto pages = report.prepare();
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->page(0).textsOf(QStringLiteral("lReglement")), texts);
    EXPECT_TRUE(pages->warnings.isEmpty());
    EXPECT_NEAR(pages->page(0).size.width(), rpt::MmToPx(345), 0.01);

    // An event that never says no, on a band that never prints, still ends.
    report.onNeedData = [] { return true; };
    // This event never says no and the band never prints. The engine stops after
    // MaxNeedDataRecords calls and leaves one warning that names that limit.
    detail->onBeforePrint = [](rpt::Band&, bool& print) { print = false; };
    pages = report.prepare();
    ASSERT_EQ(pages->warnings.size(), 1);
    EXPECT_TRUE(pages->warnings.front().contains(QString::number(rpt::MaxNeedDataRecords)));
}

TEST(ReportEngine, DetailBandsRunDownTwoColumnsThenOnTheNextPage)
{
    // The reduced mission card: Letter, two columns of 97.9 mm, 125.4 mm cards.
    rpt::PageSetup setup = rpt::PageSetup::Standard(rpt::Paper::Letter, QPageLayout::Portrait, {15, 0, 10, 10});
    // Two columns with 0.1 mm between them. Letter's width of 215.9 mm less the 20 mm of side
    // margins leaves two columns of 97.9 mm.
    setup.columns = 2;
    setup.columnSpace = 0.1;
    rpt::Report report(QStringLiteral("RptOrdVirMis_FB"));
    report.setPage(setup);
    // Letter is 279.4 mm high. Less the 15 mm top margin, it leaves 264.4 mm, which holds two
    // 125.4 mm cards per column (250.8 mm) with 13.6 mm to spare. So four cards fill a page, and
    // the fifth goes to page 2.
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("bdDetail"), int(rpt::MmToPx(125.4)));
    detail->addDataText(QStringLiteral("lNap1"), {10, 10, 200, 16}, QStringLiteral("MT"), rpt::MoneyMask);
    auto rows = AmountRows(5, 10);
    report.setRows(rows.get());
    const auto pages = report.prepare();
    ASSERT_EQ(pages->count(), 2);
    const rpt::Page& first = pages->page(0);
    ASSERT_EQ(first.bands.size(), 4u);
    const double left = rpt::MmToPx(10);
    const double second = left + rpt::MmToPx(97.9 + 0.1);
    // The cards run down the first column before the second: bands 0 and 1 on the left, 2 and 3 in
    // the second column.
    const double expectedLeft[] = {left, left, second, second};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(first.bands[i].rect.left(), expectedLeft[i], 0.01) << i;
        EXPECT_NEAR(first.bands[i].rect.width(), rpt::MmToPx(97.9), 0.01) << i;
    }
    // The second column starts again at the top of the page, level with the first card.
    EXPECT_NEAR(first.bands[2].rect.top(), first.bands[0].rect.top(), 0.01);
    EXPECT_EQ(pages->page(1).textsOf(QStringLiteral("lNap1")), QStringList{QStringLiteral("5.00")});

    // A band across the page follows the longest column, on the next page when
    // the columns leave no room.
    report.addBand(BandKind::Summary, QStringLiteral("bdTotal"), 60);   // taller than the 13.6 mm left
    auto four = AmountRows(4, 10);
    // With four rows the columns fill page 1 exactly. The summary, taller than the 13.6 mm left
    // under them, goes alone to page 2, spanning both columns and the gap between them.
    report.setRows(four.get());
    const auto withSummary = report.prepare();
    ASSERT_EQ(withSummary->count(), 2);
    EXPECT_EQ(withSummary->page(1).bandNames(), QStringList{QStringLiteral("bdTotal")});
    EXPECT_NEAR(withSummary->page(1).bands[0].rect.left(), left, 0.01);
    EXPECT_NEAR(withSummary->page(1).bands[0].rect.width(), rpt::MmToPx(215.9 - 20), 0.01);
}

TEST(ReportEngine, EmptyRowsGiveNoPageUnlessTheReportPrintsWhenEmpty)
{
    rpt::Report report(QStringLiteral("RptEmpty"));
    report.setPage(A4());
    report.addBand(BandKind::PageHeader, QStringLiteral("hdr"), 40);
    report.addBand(BandKind::Detail, QStringLiteral("det"), 20);
    rpt::Band* summary = report.addBand(BandKind::Summary, QStringLiteral("sum"), 20);
    summary->addSum(QStringLiteral("expTotal"), {0, 0, 100, 16}, QStringLiteral("MT"), rpt::Reset::Report);
    int afterPrint = 0;
    report.onAfterPrint = [&] { ++afterPrint; };
    auto rows = AmountRows(0, 1);
    report.setRows(rows.get());

    // An empty table gives no page by default.
    EXPECT_EQ(report.prepare()->count(), 0);
    report.setPrintIfEmpty(true);
    const auto pages = report.prepare();
    ASSERT_EQ(pages->count(), 1);
    // With printIfEmpty, the page holds its header and the summary, but no detail, because there
    // is no record.
    EXPECT_EQ(pages->page(0).bandNames(), (QStringList{"hdr", "sum"}));
    EXPECT_EQ(pages->page(0).textsOf(QStringLiteral("expTotal")), QStringList{QStringLiteral("0.00")});
    // onAfterPrint runs once for each run, including the run that produced no page.
    EXPECT_EQ(afterPrint, 2);

    // Without rows the detail band prints once.
    report.setRows(nullptr);
    EXPECT_EQ(report.prepare()->page(0).bandCount(QStringLiteral("det")), 1);
}

TEST(ReportEngine, ControlsAreFoundByNameAndChangedByTheDocumentsEvents)
{
    rpt::Report report(QStringLiteral("RptControls"));
    report.setTitle(QStringLiteral("Etat de test"));
    report.setPage(A4());
    // A fixed clock makes the date control print a known day.
    report.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30)); });
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 300);
    for (int i = 1; i <= 3; ++i)
        detail->addLabel(QStringLiteral("lArt%1").arg(i), {0, i * 20, 100, 16}, QStringLiteral("art %1").arg(i));
    rpt::Label* turned = detail->addLabel(QStringLiteral("lTurned"), {200, 0, 20, 120}, QStringLiteral("Vertical"));
    turned->setAngle(90);
    detail->addSysData(QStringLiteral("lPage"), {0, 100, 100, 16}, rpt::SysData::Value::PageNumber,
                       QStringLiteral("Page : "));
    detail->addSysData(QStringLiteral("lTitle"), {0, 120, 200, 16}, rpt::SysData::Value::ReportTitle);
    detail->addSysData(QStringLiteral("lDate"), {0, 140, 200, 16}, rpt::SysData::Value::Date);
    rpt::RoundRect* frame = detail->addRoundRect(QStringLiteral("shpCadre"), {0, 160, 200, 40});
    frame->shape().SetEllipseWidth(15);
    frame->shape().SetEllipseHeight(10);
    rpt::RichText* rich = detail->addRichText(QStringLiteral("myRichText"), {0, 210, 300, 60});
    rich->setHtml(QStringLiteral("<p>Le <b>Doyen</b> décide</p>"));

    // Lookup by name ignores case, so LART2 finds lArt2. findNumbered joins a prefix and a number
    // into the same name.
    EXPECT_EQ(report.label(QStringLiteral("LART2")), report.findNumbered(QStringLiteral("lArt"), 2));
    EXPECT_EQ(report.findNumbered(QStringLiteral("lArt"), 4), nullptr);
    // find checks the control's type: a label asked for as a Shape gives null, as does a name that
    // does not exist.
    EXPECT_EQ(report.find<rpt::Shape>(QStringLiteral("lArt1")), nullptr);
    // These changes are made in the band's event, after the design is set. They show that the
    // controls, once found by name, are what prints.
    detail->onBeforePrint = [&](rpt::Band&, bool&) {
        report.label(QStringLiteral("lArt2"))->setEnabled(false);
        report.label(QStringLiteral("lArt3"))->setCaption(QStringLiteral("changé"));
        report.label(QStringLiteral("lArt3"))->setTop(250);
    };

    const auto pages = report.prepare();
    const rpt::Page& page = pages->page(0);
    EXPECT_EQ(page.textsOf(QStringLiteral("lArt1")), QStringList{QStringLiteral("art 1")});
    EXPECT_TRUE(page.textsOf(QStringLiteral("lArt2")).isEmpty());
    EXPECT_EQ(page.textsOf(QStringLiteral("lArt3")), QStringList{QStringLiteral("changé")});
    // The band starts at the 10 mm top margin, so a top of 250 inside the band lands at MmToPx(10)
    // + 250 on the page.
    EXPECT_NEAR(page.item(QStringLiteral("lArt3"))->rect.top(), rpt::MmToPx(10) + 250, 0.01);
    EXPECT_EQ(page.item(QStringLiteral("lTurned"))->angle, 90.0f);
    EXPECT_EQ(page.textsOf(QStringLiteral("lPage")), QStringList{QStringLiteral("Page : 1")});
    EXPECT_EQ(page.textsOf(QStringLiteral("lTitle")), QStringList{QStringLiteral("Etat de test")});
    EXPECT_EQ(page.textsOf(QStringLiteral("lDate")), QStringList{QStringLiteral("05/03/2024")});
    const rpt::PageItem* round = page.item(QStringLiteral("shpCadre"));
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->kind, rpt::ItemKind::RoundRect);
    // The ellipse width and height set on the frame's shape reach the page item unchanged.
    EXPECT_EQ(round->extra->ellipse, QSizeF(15, 10));
    // Rich text prints its plain text, with the bold formatting dropped from the compared string.
    EXPECT_EQ(page.textsOf(QStringLiteral("myRichText")), QStringList{QStringLiteral("Le Doyen décide")});
}

TEST(ReportEngine, TextMeasuresFollowTheDocumentsRules)
{
    const QFont font(QStringLiteral("Arial"), 10);
    const rpt::FontMetrics& m = rpt::FontMetrics::of(font);
    const QString text = QStringLiteral("Fournitures de bureau et consommables informatiques");
    const double width = m.width(text);
    const int line = rpt::LineHeight(font);
    EXPECT_GT(width, 200);
    // TextWidth is the measured width rounded up to a whole pixel.
    EXPECT_EQ(rpt::TextWidth(font, text), int(std::ceil(width)));
    // Wrapped between words; a word is never broken: one longer than the
    // width stays whole on a line of its own, wider than the width.
    const QStringList lines = m.lines(text, 100, true);
    EXPECT_EQ(lines.join(QLatin1Char(' ')), text);
    // No line holds more than 100 pixels, so a text of width w needs at least ceil(w / 100) lines.
    EXPECT_GE(lines.size(), int(std::ceil(width / 100)));
    for (const QString& l : lines)
        EXPECT_LE(m.width(l), 100.5) << l.toStdString();
    const QString word = QStringLiteral("Anticonstitutionnellement");
    EXPECT_EQ(m.lines(word, 60, true), QStringList{word});
    EXPECT_EQ(m.lines(QStringLiteral("SARL ") + word + QStringLiteral(" et fils"), 60, true),
              QStringList({QStringLiteral("SARL"), word, QStringLiteral("et fils")}));
    // Wrapped height is the number of lines times the line height, rounded up. The 1e-6 taken off
    // first keeps rounding noise on an exact product from adding a whole pixel.
    EXPECT_EQ(rpt::WrappedTextHeight(font, text, 100), int(std::ceil(lines.size() * m.lineHeight() - 1e-6)));
    // An empty text still takes one line of height.
    EXPECT_EQ(rpt::WrappedTextHeight(font, QString(), 100), line);
    // An explicit line break counts as a line even when both parts fit the width.
    EXPECT_EQ(rpt::WrappedTextHeight(font, QStringLiteral("a\nb"), 100), int(std::ceil(2 * m.lineHeight() - 1e-6)));
    // Sizes scale with the font: measuring does not depend on a device's pixels.
    QFont half(font);
    half.setPointSizeF(5);
    // Halving the point size halves the measured width to within 0.1%, so widths follow the font's
    // points and not a screen's pixels.
    EXPECT_NEAR(rpt::FontMetrics::of(half).width(text) * 2, width, width * 0.001);
}

// Whether a text fits a width is told without measuring it when its letters
// leave it well inside; the answer is always the measure's, kerned pairs and
// accented letters included, whatever the size.
TEST(ReportEngine, AWidthTestAgreesWithTheMeasure)
{
    const QStringList texts{QStringLiteral("AVATAR LTD. Y.A. Tôlerie"), QStringLiteral("1 234 567 890.12"),
                            QStringLiteral("Fournitures de bureau, \"Papeterie\" & Cie"), QStringLiteral("WAWAWAWA"),
                            QStringLiteral("ffi fl T.V.A. P.T.T."), QStringLiteral("Ecole Supérieure d'Études"),
                            QStringLiteral("x"), QString()};
    for (const double points : {6.0, 8.0, 9.5, 12.0}) {
        for (const bool bold : {false, true}) {
            QFont font(QStringLiteral("Arial"));
            font.setPointSizeF(points);
            font.setBold(bold);
            const rpt::FontMetrics& m = rpt::FontMetrics::of(font);
            for (const QString& text : texts) {
                const double measured = m.width(text);
                // The widths bracket the rule measured <= width + 0.5. For a text measuring 100, a
                // width of 99.4 must say no (100 > 99.9), while 99.6 must say yes (100 <= 100.1).
                // The empty text is checked the same way.
                for (const double width : {measured - 2, measured - 0.6, measured - 0.4, measured, measured + 1,
                                           measured * 1.03, measured * 1.2 + 5}) {
                    EXPECT_EQ(m.fitsWidth(text, width), measured <= width + 0.5)
                        << text.toStdString() << " at " << points << " pt in " << width;
                }
            }
        }
    }
}

// The cells of one column shrink together: every row prints its value in
// the one size the longest needs, none below the floor; a word wider than a
// wrapping column makes the column smaller rather than being broken, and only
// at the floor does what still does not fit end with the ellipsis. A next run
// starts again from the design's size.
TEST(ReportEngine, TheCellsOfAColumnShrinkTogether)
{
    const QString word = QStringLiteral("Anticonstitutionnellement");
    struct Case {
        const char* what;
        QStringList values;
        int width;
        bool wrap;
        bool shrinks;      // below the design's 9 points
        bool cut;          // a value ends with the ellipsis
    };
    const Case cases[] = {
        {"short values", {QStringLiteral("BNA"), QStringLiteral("CCP")}, 120, false, false, false},
        {"one long value", {QStringLiteral("BNA"), QStringLiteral("007 99999 0001234567 89"), QStringLiteral("CCP")},
         110, false, true, false},
        {"a long word in a wrapping column", {QStringLiteral("SARL Alpha"), QStringLiteral("SARL ") + word}, 120, true,
         true, false},
        {"a word too long even at the floor", {QStringLiteral("SARL Alpha"), QStringLiteral("SARL ") + word}, 60,
         true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rpt::Report report(QStringLiteral("RptColonne"));
        report.setPage(A4());
        rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 18);
        // The cell is 16 high in an 18-pixel band and takes the case's width, at 9 points.
        rpt::DataText* cell = detail->addDataText(QStringLiteral("dbNom"), {10, 1, c.width, 16}, QStringLiteral("NOM"));
        cell->setFontSize(9);
        cell->setWordWrap(c.wrap);
        cell->setAutoStretch(c.wrap);
        // The floor given here is the smallest size a shrinking column may reach.
        cell->setShrinkWithColumn(rpt::MinFontPoints);
        std::vector<std::vector<db::Value>> values;
        for (const QString& v : c.values)
            values.push_back({db::Value(v)});
        rpt::TableRows rows({QStringLiteral("NOM")}, std::move(values));
        report.setRows(&rows);
        const auto pages = report.prepare();
        const rpt::Page& page = pages->page(0);
        ExpectTextsInTheirBoxes(page);
        const rpt::PageItem* first = page.item(QStringLiteral("dbNom"));
        ASSERT_NE(first, nullptr);
        const double size = first->font.pointSizeF();
        // The first row's size stands for the whole column, since every row is then checked
        // against it.
        EXPECT_EQ(size < 9, c.shrinks) << size;
        EXPECT_GE(size, rpt::MinFontPoints);
        bool cut = false;
        for (int i = 0; i < int(c.values.size()); ++i) {
            const rpt::PageItem* item = page.item(QStringLiteral("dbNom"), i);
            ASSERT_NE(item, nullptr);
            EXPECT_DOUBLE_EQ(item->font.pointSizeF(), size) << i;
            // The lines read the value in order, each ending between two
            // words or with the ellipsis, which leaves out the rest of its word.
            QString rest = c.values[i];
            for (const QString& line : item->text.split(QLatin1Char('\n'))) {
                const bool ends = line.endsWith(rpt::Ellipsis);
                const QString shown = ends ? line.chopped(1) : line;
                EXPECT_TRUE(rest.startsWith(shown)) << line.toStdString();
                const qsizetype next = ends ? rest.indexOf(QLatin1Char(' '), shown.size()) : shown.size();
                if (!ends) {
                    EXPECT_TRUE(next == rest.size() || rest.at(next) == QLatin1Char(' ')) << line.toStdString();
                }
                // indexOf returns -1 when no space follows, which ends the value. Otherwise the
                // leading space is trimmed before the next line is checked.
                rest = next < 0 ? QString() : rest.mid(next).trimmed();
                cut = cut || ends;
            }
            EXPECT_TRUE(rest.isEmpty()) << rest.toStdString();
        }
        EXPECT_EQ(cut, c.cut);
        // Only when the column shrank without cutting: at half a point more, some line of some
        // value overflows the width, so the size is not smaller than it needs to be.
        if (c.shrinks && !c.cut) {
            // Half a point larger, some value would not fit.
            QFont larger = first->font;
            larger.setPointSizeF(size + 0.5);
            const rpt::FontMetrics& m = rpt::FontMetrics::of(larger);
            bool overflows = false;
            for (const QString& v : c.values)
                for (const QString& line : m.lines(v, c.width, c.wrap))
                    overflows = overflows || !m.fitsWidth(line, c.width);
            EXPECT_TRUE(overflows);
        }

        // Short values on the next run: the design's size again.
        rpt::TableRows shortRows({QStringLiteral("NOM")}, {{db::Value(QStringLiteral("BNA"))}});
        report.setRows(&shortRows);
        const auto again = report.prepare();
        EXPECT_DOUBLE_EQ(again->page(0).item(QStringLiteral("dbNom"))->font.pointSizeF(), 9);
    }
}

// The cells of a column shrink together on their page only: one value too
// wide for its column makes the cells of its own page smaller, those printed
// before it on that page included, and leaves the other pages in the
// design's size, whether the value is in the middle of a page, the last row
// of one or the first of the next. Every row is as high as its text in the
// size of its page: a name on two lines in the design's size and on one in
// the page's leaves no gap.
TEST(ReportEngine, AValueTooWideShrinksTheCellsOfItsOwnPageOnly)
{
    const QString word = QStringLiteral("ETABLISSEMENTPUBLICADMINISTRATIFDESOEUVRESUNIVERSITAIRES");
    const QString twoLines = QStringLiteral("SOCIETE NATIONALE DES TRAVAUX ET DES EQUIPEMENTS");
    // Row longAt gets the long name. Of the others, every fourth row starting at row 1 gets the
    // name that wraps to two lines at 9 points, and the rest a short numbered one.
    const auto names = [&](int count, int longAt, const QString& longName) {
        std::vector<std::vector<db::Value>> values;
        for (int i = 0; i < count; ++i)
            values.push_back({db::Value(i == longAt ? longName
                                        : i % 4 == 1 ? twoLines
                                                     : QStringLiteral("SARL Alpha %1").arg(i))});
        return std::make_unique<rpt::TableRows>(QStringList{QStringLiteral("NOM")}, std::move(values));
    };
    rpt::Report report(QStringLiteral("RptListe"));
    report.setPage(A4());
    report.addBand(BandKind::PageHeader, QStringLiteral("hdr"), 30);
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 18);
    rpt::DataText* cell = detail->addDataText(QStringLiteral("dbNom"), {10, 1, 340, 16}, QStringLiteral("NOM"));
    cell->setFontSize(9);
    cell->setWordWrap(true);
    cell->setAutoStretch(true);
    cell->setShrinkWithColumn(rpt::MinFontPoints);
    report.addBand(BandKind::PageFooter, QStringLiteral("ftr"), 20);

    // The rows of a page when every value fits.
    auto plain = names(200, -1, QString());
    report.setRows(plain.get());
    const int perPage = report.prepare()->page(0).bandCount(QStringLiteral("det"));
    ASSERT_GT(perPage, 20);

    struct Case {
        const char* what;
        int longAt;
        int longPage;
    };
    const Case cases[] = {
        {"in the middle of the second page", perPage + perPage / 2, 1},
        {"the last row of the first page", perPage - 1, 0},
        {"the first row of the second page", perPage, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three pages' worth of rows and five more, so there are always pages before and after the
        // one that shrinks.
        auto rows = names(3 * perPage + 5, c.longAt, word);
        report.setRows(rows.get());
        const auto pages = report.prepare();
        ASSERT_GE(pages->count(), 3);
        double reduced = 0;
        for (int p = 0; p < pages->count(); ++p) {
            SCOPED_TRACE(p);
            const rpt::Page& page = pages->page(p);
            ExpectTextsInTheirBoxes(page);
            const QStringList texts = page.textsOf(QStringLiteral("dbNom"));
            // The long word prints whole, on its own page only, and neither cut nor moved.
            EXPECT_EQ(texts.contains(word), p == c.longPage);
            ASSERT_EQ(page.bandCount(QStringLiteral("det")), int(texts.size()));
            for (int i = 0, n = 0; i < int(page.bands.size()); ++i) {
                if (page.bands[i].name != QStringLiteral("det"))
                    continue;
                const rpt::PageItem* item = page.item(QStringLiteral("dbNom"), n++);
                const double text = (item->text.count(QLatin1Char('\n')) + 1) * item->lineHeight;
                // A row is as high as its lines at its page's size, plus 1 above and 1 below the
                // text, but never lower than the design's 18. So a name on one line at the reduced
                // size leaves no gap where two lines were planned.
                EXPECT_NEAR(page.bands[i].rect.height(), std::max(18.0, 1 + text + 1), 1) << item->text.toStdString();
            }
            const double size = page.item(QStringLiteral("dbNom"))->font.pointSizeF();
            for (int i = 0; i < int(texts.size()); ++i)
                EXPECT_DOUBLE_EQ(page.item(QStringLiteral("dbNom"), i)->font.pointSizeF(), size) << i;
            // Only the long value's page may differ from the design's size; every other page must
            // print at exactly 9 points.
            if (p == c.longPage)
                reduced = size;
            else
                EXPECT_DOUBLE_EQ(size, 9);
        }
        EXPECT_LT(reduced, 9);
        EXPECT_GE(reduced, rpt::MinFontPoints);
    }
}

// A column cell the detail band turns on for some rows only is not in the
// page's plan made at its first row: a value too wide for it still shrinks
// the cell before it would end with "...".
TEST(ReportEngine, ACellTurnedOnForOneRowShrinksItsValue)
{
    const QString word = QStringLiteral("ETABLISSEMENTPUBLICADMINISTRATIFDESOEUVRESUNIVERSITAIRES");
    std::vector<std::vector<db::Value>> values;
    for (int i = 0; i < 10; ++i)
        values.push_back({db::Value(QStringLiteral("SARL Alpha %1").arg(i)), db::Value(i == 5 ? word : QString())});
    rpt::TableRows rows(QStringList{QStringLiteral("NOM"), QStringLiteral("NOTE")}, std::move(values));
    rpt::Report report(QStringLiteral("RptListe"));
    report.setPage(A4());
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 18);
    rpt::DataText* name = detail->addDataText(QStringLiteral("dbNom"), {10, 1, 200, 16}, QStringLiteral("NOM"));
    name->setFontSize(9);
    name->setShrinkWithColumn(rpt::MinFontPoints);
    rpt::DataText* note = detail->addDataText(QStringLiteral("dbNote"), {220, 1, 340, 16}, QStringLiteral("NOTE"));
    note->setFontSize(9);
    note->setShrinkWithColumn(rpt::MinFontPoints);
    // The note cell is turned on only for rows with a note, so the page's first row does not show
    // it.
    detail->onBeforePrint = [&](rpt::Band&, bool&) {
        note->setEnabled(!db::toText(report.value(QStringLiteral("NOTE"))).isEmpty());
    };
    report.setRows(&rows);
    const auto pages = report.prepare();
    ASSERT_EQ(pages->count(), 1);
    const rpt::Page& page = pages->page(0);
    ASSERT_EQ(page.textsOf(QStringLiteral("dbNote")), QStringList{word});
    // The single note still shrinks below 9 points rather than printing cut, while the name
    // column, whose values fit, keeps its size.
    EXPECT_LT(page.item(QStringLiteral("dbNote"))->font.pointSizeF(), 9);
    EXPECT_DOUBLE_EQ(page.item(QStringLiteral("dbNom"))->font.pointSizeF(), 9);
    ExpectTextsInTheirBoxes(page);
}

// A band's frame reaches as far as its frame width (a table narrower than
// the page), else across the band.
TEST(ReportEngine, ABandsFrameEndsAtItsWidth)
{
    for (const int frameWidth : {0, 300}) {
        SCOPED_TRACE(frameWidth);
        rpt::Report report(QStringLiteral("RptCadre"));
        report.setPage(A4());
        rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 20);
        detail->frame().setAll(true);
        // A frame width of 0 means the frame spans the whole band, and 300 stops it 300 pixels
        // from the band's left edge.
        detail->setFrameWidth(frameWidth);
        const auto pages = report.prepare();
        const rpt::Page& page = pages->page(0);
        const QRectF band = page.bands.at(0).rect;
        const double right = frameWidth ? band.left() + frameWidth : band.right();
        int lines = 0;
        for (const rpt::PageItem& item : page.items) {
            if (item.kind != rpt::ItemKind::Line)
                continue;
            ++lines;
            EXPECT_LE(std::max(item.rect.left(), item.rect.right()), right + 0.01);
            EXPECT_GE(std::min(item.rect.left(), item.rect.right()), band.left() - 0.01);
        }
        // A frame on all sides is drawn as four lines: top, bottom, left and right.
        EXPECT_EQ(lines, 4);
    }
}

// A text never prints outside its label: it wraps when the label wraps, and
// what the box still cannot hold is left out at a letter boundary, the
// ellipsis ending what is shown; a text that fits prints as it is.
TEST(ReportEngine, ATextLongerThanItsBoxEndsWithAnEllipsisInsideIt)
{
    const QString text = QStringLiteral("Indemnité de documentation pédagogique - Département de mathématiques");
    struct Case {
        const char* what;
        QRect rect;
        bool wrap;
        Qt::Alignment align;
        bool whole;
    };
    const Case cases[] = {
        {"one line, wide enough", {0, 0, 500, 16}, false, Qt::AlignLeft, true},
        {"one line, too narrow", {0, 0, 150, 16}, false, Qt::AlignLeft, false},
        {"right-aligned, too narrow", {200, 0, 150, 16}, false, Qt::AlignRight, false},
        {"wrapping, four lines of room", {0, 0, 150, 64}, true, Qt::AlignLeft, true},
        {"wrapping, two lines of room", {0, 0, 120, 30}, true, Qt::AlignLeft, false},
        {"wrapping, less than a line", {0, 0, 120, 8}, true, Qt::AlignHCenter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rpt::Report report(QStringLiteral("RptBoites"));
        report.setPage(A4());
        rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 60);
        rpt::Label* label = detail->addLabel(QStringLiteral("lTexte"), c.rect, text);
        label->setWordWrap(c.wrap);
        label->setAlignment(c.align);
        label->setFontSize(9);
        const auto pages = report.prepare();
        const rpt::PageItem* item = pages->page(0).item(QStringLiteral("lTexte"));
        ASSERT_NE(item, nullptr);
        // Line breaks become spaces, so a wrapped text compares with the one-line original.
        const QString shown = QString(item->text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (c.whole) {
            EXPECT_EQ(shown, text);
        } else {
            EXPECT_TRUE(shown.endsWith(rpt::Ellipsis)) << shown.toStdString();
            EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.toStdString();
            // More than the ellipsis and one letter must show, even in the smallest box.
            EXPECT_GT(shown.size(), 2);
        }
        // A box lower than one line cannot hold a whole line, so the general box check does not
        // apply. Only the width of the single line shown is checked.
        if (c.rect.height() >= rpt::LineHeight(label->font()))
            ExpectTextsInTheirBoxes(pages->page(0));
        else   // a box lower than a line still shows one line, as wide as the box
            EXPECT_LE(rpt::TextExtent(*item).width(), c.rect.width() + 0.5);
    }
}

// The rows of one table: their texts shrink together while the rows do not
// fit their zone, none below the floor; rows that still do not fit share the
// room and cut their texts; a table with room keeps its design's size and
// each row its least pitch.
TEST(ReportEngine, StackedRowsShrinkTogetherAndNeverOverlap)
{
    const QString shortTitle = QStringLiteral("Papeterie");
    const QString title = QStringLiteral("Pièces de rechange, fournitures et accessoires pour le matériel pédagogique "
                                         "et scientifique des laboratoires");
    struct Case {
        const char* what;
        QStringList titles;
        int zone;
        double size;       // of every title, after the rows are placed
        bool cut;          // the longest title ends with the ellipsis
    };
    const Case cases[] = {
        {"short titles", {shortTitle, shortTitle, shortTitle}, 180, 8, false},
        {"one long title with room", {title, shortTitle, shortTitle}, 180, 8, false},
        {"four long titles", {title, title, title, title}, 180, 7, false},
        {"four long titles, little room", {title, title, title, title + QLatin1Char(' ') + title}, 120, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rpt::Report report(QStringLiteral("RptLignes"));
        report.setPage(A4());
        rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 400);
        std::vector<rpt::StackRow> rows;
        QStringList controls;
        for (int i = 0; i < int(c.titles.size()); ++i) {
            rpt::Label* text = detail->addLabel(QStringLiteral("lTitre%1").arg(i), {60, 0, 170, 16}, c.titles[i]);
            text->setWordWrap(true);
            text->setFontSize(8);
            rpt::Label* amount = detail->addLabel(QStringLiteral("lMt%1").arg(i), {240, 0, 90, 16},
                                                  QStringLiteral("1 000.00"));
            amount->setAlignment(Qt::AlignRight);
            // Each row has a title, its amount and a least pitch of 19 pixels between row tops,
            // which the check on the gap between tops below relies on.
            rows.push_back({text, {amount}, 19, 4});
            controls << text->name() << amount->name();
        }
        // The rows are placed before the run, between 20 and 20 + zone pixels of the band, and the
        // bottom returned must not pass the zone's end. Placing them sets the labels' tops, sizes
        // and texts that the run then prints.
        const int bottom = rpt::StackRows(rows, 20, 20 + c.zone, rpt::MinFontPoints);
        EXPECT_LE(bottom, 20 + c.zone);
        const auto pages = report.prepare();
        const rpt::Page& page = pages->page(0);
        ExpectTextsInTheirBoxes(page, controls);
        bool cut = false;
        double previous = -1;
        for (int i = 0; i < int(c.titles.size()); ++i) {
            const rpt::PageItem* item = page.item(QStringLiteral("lTitre%1").arg(i));
            ASSERT_NE(item, nullptr);
            EXPECT_DOUBLE_EQ(item->font.pointSizeF(), c.size) << i;
            // Consecutive titles start at least the 19-pixel pitch apart, less half a pixel, so no
            // row overlaps the one above it.
            EXPECT_GE(item->rect.top() - previous, previous < 0 ? 0 : 19 - 0.5) << i;
            // Each amount shares its title's top, whatever the title's size or number of lines.
            EXPECT_DOUBLE_EQ(page.item(QStringLiteral("lMt%1").arg(i))->rect.top(), item->rect.top());
            EXPECT_LE(item->rect.bottom(), page.bands.at(0).rect.top() + 20 + c.zone + 0.5);
            previous = item->rect.top();
            cut = cut || item->text.endsWith(rpt::Ellipsis);
        }
        EXPECT_EQ(cut, c.cut);
    }
}

// A document that cannot hold its rows refuses the run: even pages already
// laid out are dropped, the reason is kept and the after-print event runs.
TEST(ReportEngine, ARefusedRunKeepsNoPageAndSaysWhy)
{
    rpt::Report report(QStringLiteral("RptRefus"));
    report.setPage(A4());
    rpt::Band* detail = report.addBand(BandKind::Detail, QStringLiteral("det"), 400);
    detail->addLabel(QStringLiteral("lLigne"), {0, 0, 200, 16}, QStringLiteral("Ligne"));
    bool closed = false;
    report.onAfterPrint = [&] { closed = true; };
    detail->onBeforePrint = [&](rpt::Band&, bool&) {
        // The limit is four rows. With five rows, the fifth record's check refuses the whole run
        // with that message.
        report.requireRoom(report.recordNumber(), 4, QStringLiteral("Trop de lignes pour ce formulaire."));
    };
    auto rows = AmountRows(5, 10);
    report.setRows(rows.get());
    const auto pages = report.prepare();
    // The pages laid out before the refusal are dropped too, so no part of the document prints.
    EXPECT_TRUE(pages->isEmpty());
    EXPECT_EQ(pages->refusal, QStringLiteral("Trop de lignes pour ce formulaire."));
    EXPECT_TRUE(closed);

    auto four = AmountRows(4, 10);
    report.setRows(four.get());
    const auto printed = report.prepare();
    // Four rows stay within the limit. Each 400-pixel detail fills much of a page, and the four
    // print on two pages with no refusal.
    EXPECT_EQ(printed->count(), 2);
    EXPECT_TRUE(printed->refusal.isEmpty());
}

TEST(ReportEngine, ValuesPrintThroughTheirMasks)
{
    struct Case {
        db::Value value;
        QString mask;
        QString expected;
    };
    // Raw values carry four decimals: 12345678900 is 1 234 567.8900 and prints as 1 234 567.89.
    // 12345 (1.2345) rounds down to 1.23, while 12355 (1.2355) rounds up to 1.24.
    const Case cases[] = {
        {db::Value(Currency::fromRaw(12345678900)), rpt::MoneyMask, QStringLiteral("1 234 567.89")},
        {db::Value(Currency::fromRaw(-5000)), QStringLiteral("### ### ##0.00"), QStringLiteral("-0.50")},
        {db::Value(Currency::fromRaw(12345)), QStringLiteral("0.00"), QStringLiteral("1.23")},
        {db::Value(Currency::fromRaw(12355)), QStringLiteral("0.00"), QStringLiteral("1.24")},
        {db::Value(qint64(1234567)), QStringLiteral("### ##0"), QStringLiteral("1 234 567")},
        {db::Value(QStringLiteral("1500.5")), rpt::MoneyMask, QStringLiteral("1 500.50")},
        {db::Value(QDate(2024, 1, 9)), QStringLiteral("dd/MM/yyyy"), QStringLiteral("09/01/2024")},
        {db::Value(QDate(2024, 1, 9)), QString(), QStringLiteral("09/01/2024")},
        {db::Value(), rpt::MoneyMask, QString()},
        {db::Value(QStringLiteral("0042")), QString(), QStringLiteral("0042")},
    };
    // An empty value gives an empty text even with a money mask. A text that reads as a number
    // takes the mask, while "0042" without a mask keeps its zeros as written.
    for (const Case& c : cases)
        EXPECT_EQ(rpt::FormatValue(c.value, c.mask), c.expected) << c.expected.toStdString();
}
