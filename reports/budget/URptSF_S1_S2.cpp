/*
 * Prints the financial situation: each row that is not a chapter prints as a line of six figures,
 * grouped by chapter, with a total per chapter, a general total and running totals carried from
 * page to page. At each print, RptBeforePrint takes the rows from the Rows callback, precomputes
 * the per-chapter and general sums, and feeds the engine a table of chapter code and row index.
 * m_carried grows after each printed line; the page footer and the next page's header both show
 * it. The title band carries the headings on the first page, and the page header carries them from
 * the second.
 */
#include "reports/budget/URptSF_S1_S2.h"

#include "core/GlobalState.h"
#include "core/Routines.h"

#include <algorithm>
#include "reports/UPaper.h"

namespace {

// Column edges, in report pixels, across the printable width of A4 landscape.
constexpr int Edge[] = {0, 50, 90, 130, 462, 568, 674, 780, 886, 992, 1062};
// Ten columns between eleven edges: chapter 0–50, article 50–90, paragraph 90–130 and title
// 130–462, then five amount columns of 106 each from 462 to 992, and the rate column 992–1062,
// whose right edge is Width.
constexpr int Width = 1062;
constexpr int HeadingHeight = 40;
// Suffixes of the six figure labels, in column order, the last one being the rate; AddFigures
// creates the labels and PutSums finds them by these same suffixes.
const char* const Figures[] = {"CrAl", "CrRv", "Eng", "Pmt", "Sld", "Tx"};
// Only the carried totals in the page header and footer use this mask; every other figure passes
// an empty mask and is formatted by formatMoney.
const QString CarriedMask = QStringLiteral("### ### ##0.00");
constexpr double AmountPoints = 8;

QString Amount(Currency value, const QString& mask)
{
    return mask.isEmpty() ? value.formatMoney() : rpt::FormatAmount(value, mask).trimmed();
}

rpt::Label* AddLabel(rpt::Band* band, const QString& name, const QRect& rect, const QString& caption = QString(),
                     Qt::Alignment align = Qt::AlignLeft, bool bold = false)
{
    rpt::Label* l = band->addLabel(name, rect, caption);
    l->setAlignment(align);
    l->setBold(bold);
    return l;
}

// The vertical rules between the columns, from `top`, `height` high.
void AddRules(rpt::Band* band, const QString& prefix, int top, int height, bool stretch)
{
    for (int c = 1; c < 10; ++c) {
        rpt::Shape* rule =
            band->addShape(prefix + QString::number(c), {Edge[c] - 4, top, 8, height}, rpt::Shape::Form::VertLine);
        rule->setStretchWithBand(stretch);
    }
}

// Draws a framed heading row: the box, the column rules and ten word-wrapped captions inset 2
// pixels from each edge. The prefix keeps the names apart, since the title band and the page
// header both hold a copy.
void AddHeadings(rpt::Band* band, const QString& prefix, int top)
{
    const QString headings[] = {QStringLiteral("CHAP"), QStringLiteral("ART"), QStringLiteral("PAR"),
                                QStringLiteral("Intitulé"), QStringLiteral("Crédits initiaux"),
                                QStringLiteral("Crédits révisés"), QStringLiteral("Engagements"),
                                QStringLiteral("Paiements"), QStringLiteral("Soldes"), QStringLiteral("Tx Cons.")};
    rpt::Shape* box = band->addShape(prefix + QStringLiteral("Box"), {0, top, Width, HeadingHeight});
    box->setPenWidth(1);
    AddRules(band, prefix + QStringLiteral("Rule"), top, HeadingHeight, false);
    for (int c = 0; c < 10; ++c) {
        rpt::Label* l = AddLabel(band, prefix + QString::number(c), {Edge[c] + 2, top + 4, Edge[c + 1] - Edge[c] - 4,
                                                                      HeadingHeight - 8},
                                 headings[c], Qt::AlignHCenter, true);
        l->setWordWrap(true);
    }
}

// The six figures of a row of sums, under their columns.
void AddFigures(rpt::Band* band, const QString& prefix, int top, int height, bool bold)
{
    for (int i = 0; i < 6; ++i) {
        rpt::Label* l = AddLabel(band, prefix + QString::fromLatin1(Figures[i]),
                                 {Edge[4 + i] + 3, top, Edge[5 + i] - Edge[4 + i] - 8, height}, QString(),
                                 Qt::AlignRight, bold);
        l->setFontSize(AmountPoints);
    }
}

} // namespace

QString TfrmRptSF_S1_S2::StateHeading()
{
    return QStringLiteral("REPUBLIQUE ALGERIENNE DEMOCRATIQUE ET POPULAIRE\n"
                          "MINISTERE DE L'ENSEIGNEMENT SUPERIEUR ET DE LA RECHERCHE SCIENTIFIQUE");
}

// Registers DateD, DateF and Trimestre as report parameters, builds the bands and hooks the
// reading of the rows to the start of each print.
TfrmRptSF_S1_S2::TfrmRptSF_S1_S2() : TReportForm(QStringLiteral("RptSF_S1_S2"), QStringLiteral("Situation Financière - S2"))
{
    Param(QStringLiteral("DateD"), DateD);
    Param(QStringLiteral("DateF"), DateF);
    Param(QStringLiteral("Trimestre"), Trimestre);
    BuildDesign();
    report().onBeforePrint = [this] { RptBeforePrint(); };
}

TfrmRptSF_S1_S2::~TfrmRptSF_S1_S2() = default;

void TfrmRptSF_S1_S2::FormCreate()
{
    // A4 landscape, or the wide listing paper in portrait.
    if (TfrmPaper::Ask(nullptr) != 0)
        report().setPage(rpt::PageSetup::Custom(279, 350, QPageLayout::Portrait, report().page().margins));
}

void TfrmRptSF_S1_S2::BuildDesign()
{
    rpt::Report& r = report();
    r.setPage(rpt::PageSetup::Standard(rpt::Paper::A4, QPageLayout::Landscape, rpt::Margins{9, 10, 9, 7}));
    r.setFont(QFont(QStringLiteral("Arial"), 8));
    // The report prints even without rows. The first page has no page header, because the title
    // band carries the headings there, and the page footer prints on the last page too.
    r.setPrintIfEmpty(true);
    r.setFirstPageHeader(false);
    r.setLastPageFooter(true);

    // Title, on the first page.
    rpt::Band* title = r.addBand(rpt::BandKind::Title, QStringLiteral("bdTitle"), 176);
    title->setColor(QColor(0xE6, 0xE6, 0xE6));
    title->frame().setAll(true);
    rpt::Label* state = AddLabel(title, QStringLiteral("lEtat"), {6, 4, 520, 30}, StateHeading(), Qt::AlignLeft, true);
    state->setWordWrap(true);
    AddLabel(title, QStringLiteral("lUniv"), {6, 38, 520, 15}, QString(), Qt::AlignLeft, true);
    AddLabel(title, QStringLiteral("lFac"), {6, 54, 520, 15});
    AddLabel(title, QStringLiteral("lExer"), {Width - 226, 6, 220, 18}, QString(), Qt::AlignRight, true)->setFontSize(10);
    AddLabel(title, QStringLiteral("lTitre"), {0, 82, Width, 24}, QString(), Qt::AlignHCenter, true)->setFontSize(13);
    AddLabel(title, QStringLiteral("lPeriode"), {0, 108, Width, 18}, QString(), Qt::AlignHCenter, true)->setFontSize(10);
    AddHeadings(title, QStringLiteral("lHTitle"), 132);
    title->onBeforePrint = [this](rpt::Band&, bool&) { TitleBeforePrint(); };

    // From the second page: what the pages before carry, and the headings.
    rpt::Band* header = r.addBand(rpt::BandKind::PageHeader, QStringLiteral("REPORT"), 24 + HeadingHeight);
    header->addShape(QStringLiteral("shpReport"), {0, 0, Width, 22});
    AddLabel(header, QStringLiteral("lReport"), {Edge[3], 4, Edge[4] - Edge[3] - 8, 16}, QStringLiteral("R E P O R T "),
             Qt::AlignRight, true);
    AddFigures(header, QStringLiteral("lRep"), 4, 16, true);
    AddHeadings(header, QStringLiteral("lHReport"), 24);
    // At the top of a page, m_carried holds the lines printed on the pages before, since
    // DetailAfterPrint adds a line only once it has printed.
    header->onBeforePrint = [this](rpt::Band&, bool&) { PutSums(QStringLiteral("lRep"), m_carried, CarriedMask); };

    rpt::Band* group = r.addBand(rpt::BandKind::GroupHeader, QStringLiteral("bdChapitre"), 24);
    group->setGroupField(QStringLiteral("CHAP"));
    rpt::Label* chapter = AddLabel(group, QStringLiteral("lChapitre"), {4, 5, Width - 8, 16}, QString(), Qt::AlignLeft, true);
    chapter->setUnderline(true);
    chapter->setFontSize(9);
    group->onBeforePrint = [this](rpt::Band&, bool&) {
        // The heading reads the chapter's title from m_titles using the trimmed code; a chapter
        // with no title gets an empty heading.
        const QString chap = Current().chap.trimmed();
        const auto title = m_titles.constFind(chap);
        report().label(QStringLiteral("lChapitre"))
            ->setCaption(title == m_titles.constEnd() ? QString() : chap + QStringLiteral(" : ") + *title);
    };

    rpt::Band* detail = r.addBand(rpt::BandKind::Detail, QStringLiteral("bdDetail"), 20);
    detail->addShape(QStringLiteral("shpLigne"), {0, 0, Width, 20});
    AddRules(detail, QStringLiteral("shpCol"), 0, 19, false);
    AddLabel(detail, QStringLiteral("lArt"), {Edge[1], 3, Edge[2] - Edge[1], 14}, QString(), Qt::AlignHCenter);
    AddLabel(detail, QStringLiteral("lPar"), {Edge[2], 3, Edge[3] - Edge[2], 14}, QString(), Qt::AlignHCenter);
    AddLabel(detail, QStringLiteral("lInt"), {Edge[3] + 4, 3, Edge[4] - Edge[3] - 10, 14})->setWordWrap(true);
    AddFigures(detail, QStringLiteral("lLig"), 3, 14, false);
    detail->onBeforePrint = [this](rpt::Band&, bool& print) { DetailBeforePrint(print); };
    detail->onAfterPrint = [this](rpt::Band&, bool printed) { DetailAfterPrint(printed); };

    rpt::Band* footer = r.addBand(rpt::BandKind::GroupFooter, QStringLiteral("bdTotChap"), 24);
    footer->addShape(QStringLiteral("shpTotChap"), {0, 0, Width, 22});
    AddLabel(footer, QStringLiteral("lTotChap"), {Edge[0] + 4, 4, Edge[4] - 12, 16}, QStringLiteral("TOTAL CHAPITRE "),
             Qt::AlignRight, true);
    AddFigures(footer, QStringLiteral("lChap"), 4, 16, true);
    footer->onBeforePrint = [this](rpt::Band&, bool&) {
        // Chapter totals come from the sums precomputed in RptBeforePrint over every row of the
        // chapter, not from the lines counted while printing.
        PutSums(QStringLiteral("lChap"), m_chapters.value(Current().chap), QString());
    };

    rpt::Band* summary = r.addBand(rpt::BandKind::Summary, QStringLiteral("bdTotGen"), 30);
    summary->addShape(QStringLiteral("shpTotGen"), {0, 4, Width, 24})->setPenWidth(2);
    AddLabel(summary, QStringLiteral("lTotGen"), {Edge[0] + 4, 8, Edge[4] - 12, 16}, QStringLiteral("TOTAL GENERAL "),
             Qt::AlignRight, true);
    AddFigures(summary, QStringLiteral("lGen"), 8, 16, true);
    summary->onBeforePrint = [this](rpt::Band&, bool&) {
        PutSums(QStringLiteral("lGen"), m_total, QString());
        // Set here so that the page-number band, printed after it, draws its rule only on the page
        // where the general total printed.
        m_summaryPrinted = true;
    };

    // At the foot of each page whose lines do not end the data: what it carries.
    rpt::Band* foot = r.addBand(rpt::BandKind::PageFooter, QStringLiteral("bdReporter"), 24);
    foot->addShape(QStringLiteral("shpReporter"), {0, 0, Width, 22});
    AddLabel(foot, QStringLiteral("lReporter"), {Edge[0] + 4, 4, Edge[4] - 12, 16},
             QStringLiteral("T O T A U X   A REPORTER"), Qt::AlignRight, true);
    AddFigures(foot, QStringLiteral("lCar"), 4, 16, true);
    foot->onBeforePrint = [this](rpt::Band& band, bool&) {
        // On the page where the data ends, every control of this band is disabled, as nothing is
        // carried further.
        const bool carries = !report().dataEnded();
        for (const auto& control : band.controls())
            control->setEnabled(carries);
        if (carries)
            PutSums(QStringLiteral("lCar"), m_carried, CarriedMask);
    };
    // A child band under the carried totals shows the page number.
    rpt::Band* page = foot->addChild(QStringLiteral("bdPage"), 22);
    page->addShape(QStringLiteral("shpPageRule"), {0, 0, Width, 4}, rpt::Shape::Form::HorLine)->setPenWidth(2);
    page->addSysData(QStringLiteral("lPage"), {0, 6, Width, 14}, rpt::SysData::Value::PageNumber, QStringLiteral("Page : "))
        ->setAlignment(Qt::AlignHCenter);
    page->onBeforePrint = [this](rpt::Band&, bool&) {
        report().find(QStringLiteral("shpPageRule"))->setEnabled(m_summaryPrinted);
    };
}

void TfrmRptSF_S1_S2::RptBeforePrint()
{
    // Without a Rows callback the report has no rows.
    TSituationPrintRows given = Rows ? Rows() : TSituationPrintRows{};
    m_rows = std::move(given.rows);
    m_titles = std::move(given.chapterTitles);
    // The sums are those of the lines printed, started again at every print.
    m_chapters.clear();
    m_total = {};
    m_carried = {};
    m_summaryPrinted = false;
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TSituationRow& row = m_rows[i];
        // Every row given adds to its chapter's sums and to the general sums; its chapter code
        // goes to the engine for grouping, with its index for Current.
        m_chapters[row.chap].add(row);
        m_total.add(row);
        rows.push_back({db::Value(row.chap), db::Value(qint64(i))});
    }
    m_table.setRows({QStringLiteral("CHAP"), QStringLiteral("ROW")}, std::move(rows));
    report().setRows(&m_table);
}

const TSituationRow& TfrmRptSF_S1_S2::Current() const
{
    // ROW is the index set in RptBeforePrint; the group, detail and footer handlers all read their
    // row through this.
    return m_rows.at(size_t(db::toInt(report().value(QStringLiteral("ROW")))));
}

void TfrmRptSF_S1_S2::TitleBeforePrint()
{
    rpt::Report& r = report();
    r.label(QStringLiteral("lUniv"))->setCaption(UniversityName.toUpper() + QStringLiteral(", ") + City.toUpper());
    r.label(QStringLiteral("lFac"))->setCaption(FacultyName);
    r.label(QStringLiteral("lExer"))->setCaption(QStringLiteral("EXERCICE : ") + FiscalYear);
    // Trimestre 0 to 3 picks the quarter's end: with 1, the title reads SITUATION FINANCIERE
    // ARRETEE AU 30/06/ followed by the fiscal year, with no period line. Any other value titles
    // the report with the period from DateD to DateF.
    if (Trimestre >= 0 && Trimestre <= 3) {
        const QString ends[] = {QStringLiteral("31/03/"), QStringLiteral("30/06/"), QStringLiteral("30/09/"),
                                QStringLiteral("31/12/")};
        r.label(QStringLiteral("lTitre"))
            ->setCaption(QStringLiteral("SITUATION FINANCIERE ARRETEE AU ") + ends[Trimestre] + FiscalYear);
        r.label(QStringLiteral("lPeriode"))->setCaption(QString());
    } else {
        r.label(QStringLiteral("lTitre"))->setCaption(QStringLiteral("SITUATION FINANCIERE"));
        r.label(QStringLiteral("lPeriode"))
            ->setCaption(QStringLiteral("PERIODE DU ") + DateText(DateD) + QStringLiteral("  AU ") + DateText(DateF));
    }
}

void TfrmRptSF_S1_S2::DetailBeforePrint(bool& print)
{
    const TSituationRow& row = Current();
    // Chapter rows print as their group's heading and total.
    print = !row.IsChapter();
    if (!print)
        return;
    rpt::Report& r = report();
    r.label(QStringLiteral("lArt"))->setCaption(row.art);
    r.label(QStringLiteral("lPar"))->setCaption(row.par);
    rpt::Label* title = r.label(QStringLiteral("lInt"));
    title->setCaption(row.intitule.trimmed());
    // A title wrapped to 28 pixels makes the band and its box 38 high and the rules 37; a one-line
    // title keeps at least 14, which gives a band of 24.
    const int h = std::max(14, title->wrappedTextHeight());
    title->setHeight(h);
    r.findBand(QStringLiteral("bdDetail"))->setHeight(h + 10);
    r.find(QStringLiteral("shpLigne"))->setHeight(h + 10);
    for (int c = 1; c < 10; ++c)
        r.find(QStringLiteral("shpCol%1").arg(c))->setHeight(h + 9);
    // The line's own figures go through the same sums type, so its rate is computed the same way
    // as for the totals.
    TSituationSums own;
    own.add(row);
    PutSums(QStringLiteral("lLig"), own, QString());
}

void TfrmRptSF_S1_S2::DetailAfterPrint(bool printed)
{
    // Counted once, on the page it printed on: a line pushed to the next
    // page is carried from there.
    if (printed)
        m_carried.add(Current());
}

void TfrmRptSF_S1_S2::PutSums(const QString& prefix, const TSituationSums& sums, const QString& mask)
{
    // The five amounts follow the order of Figures; the sixth label gets the rate followed by a
    // percent sign.
    const Currency values[] = {sums.crAl, sums.crRv, sums.eng, sums.pmt, sums.sld};
    for (int i = 0; i < 6; ++i) {
        rpt::Label* l = report().label(prefix + QString::fromLatin1(Figures[i]));
        // When a band lacks a label with this prefix, that figure is left out.
        if (!l)
            continue;
        // The size goes back to 8 points before shrinking, because the same labels print again for
        // every line; otherwise a size shrunk for one long amount would stay for the lines after
        // it.
        l->setFontSize(AmountPoints);
        l->setCaption(i < 5 ? Amount(values[i], mask) : sums.rate().formatMoney() + QStringLiteral(" %"));
        l->shrinkToFit(rpt::MinFontPoints);
    }
}
