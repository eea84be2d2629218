/*
 * Builds, fills and fits the commitment sheet report and its regularisation variants, on white
 * paper or on pre-printed stationery. The constructor builds one detail band from white-paper
 * coordinates, moves each control to the same point of the paper when the stationery is used, and
 * snapshots that design. Each print then restores the snapshot (plus the stored layout on the
 * stationery) and opens the sheet's header query in RptBeforePrint. The detail band's event reads
 * that header, computes the balances, fills the budget line and the numbered rows (lNum, lFact or
 * lObs, lMt followed by k), and fits the texts. Every step after the design finds its controls by
 * name, so a renamed control is silently skipped.
 */
#include "reports/commitments/CommitmentSheet.h"

#include "core/GlobalState.h"
#include "core/Routines.h"
#include "data/UDM.h"
#include "reports/ReportLayout.h"

#include <algorithm>

namespace {

// The codes of the ministry and of the service, printed after "Ministère : "
// and "Service : " (values of the installation).
const QString MinistryCode = QStringLiteral("ES");
const QString ServiceCode = QStringLiteral("FD");

// The right half of the white-paper form starts here; the stationery places
// the same fields at the place of the sheet where the white commitment sheet
// prints them.
constexpr int Right = 765;

// The white band, as high as the page's height within its margins allows.
constexpr int WhiteBandHeight = 1080;
// The detail band is given the smaller of this and the page's height within its margins
// (BuildSheetPage), so the stationery's band is 20 px shorter than the white one whenever the page
// has room for both.
constexpr int PrePrintedBandHeight = 1060;
// Top of row 1 in the design, and the top PlaceRows falls back on when the first row's label
// cannot be found.
constexpr int FirstRowTop = sheetdoc::TableFirstTop;
// The zone of the observations ends this far above the place and date.
constexpr int ZoneGap = 6;
// The rows' table: its rows end above the frame of the white paper's table,
// or as far below the first row as the stationery's twenty rows reach.
constexpr int WhiteRowsBottom = sheetdoc::TableRowsBottom;
// On the stationery, rows that are not placed on regularisation slots end this far below the first
// row's top (FillRows, FillRegulRows).
constexpr int RowsHeight = 600;
// Below a text that takes more than its row's step, before the next row.
constexpr int RowGap = 1;

// A payment-order regularisation sheet heads its budget line and observation
// with the regularisation heading; the rows below it move down to make room.
const QString RegulHeading = QStringLiteral(
    "FICHE DE REGULARISATION DES DEPENSES EFFECTUEES DANS LE CADRE DU CONTROLE A POSTERIORI");
// In white-paper coordinates this falls between SOUS-SECTION (402 to 422) and the chapter line at
// 440. Once that line moves down by the shift below to 456, the 18 px heading (428 to 446) sits
// clear of it.
constexpr int RegulHeadingTop = 428;
// Added to the top of every budget-line and observation control of the payment-order sheet in
// BuildDesign, on both papers.
constexpr int RegulHeadingShift = 16;
// The left of an order's own row on a payment-order regularisation sheet,
// set in from its expenses' rows: from the band's edge on white paper, from
// the paper's edge on the stationery (as its slots are).
constexpr int WhiteOrderLeft = 260;
// Measured from the paper's edge: FillRegulRows subtracts the page's left margin, converted to
// pixels, before it uses this value.
constexpr int PrePrintedOrderLeft = 264;

// The stationery of the regularisation sheets: the box of each value, in
// millimetres from the paper's top-left corner. The sheet of payment orders
// carries the regularisation heading, so its budget line, observation and
// total sit a little lower than on the other sheets' stationery.
struct StationeryBox {
    // Name of the design's control; a name the design does not hold is skipped by
    // PlaceOnRegulStationery.
    const char* control;
    double top, left, width, height;
    // Zero means the box has the same top on every sheet; a positive value is used on every
    // regularisation sheet except the one of payment orders.
    double othersTop = 0;      // the other sheets' top, where it differs
    double othersHeight = 0;   // and their height
};
// Read in order by PlaceOnRegulStationery. For example, lObs goes at 202.1 mm, 18.3 mm high, on
// the payment-order sheet, and at 200.0 mm, 19.3 mm high, on the others. lMontant1 changes only
// its top (212.7 to 212.2) because its othersHeight is zero.
const StationeryBox RegulStationery[] = {
    {"lCodeMin", 25.9, 306.9, 9.8, 6.6},
    {"lExer", 27.0, 372.0, 18.0, 6.6},
    {"lCodeServ", 41.5, 306.7, 12.2, 6.6},
    {"lNoFe", 42.6, 378.1, 14.6, 6.6},
    {"shpObjet", 62.2, 270.9, 43.7, 8.7},
    {"lObjet", 63.2, 272.5, 40.0, 6.6},
    {"dbChap1", 141.0, 214.8, 14.0, 5.3},
    {"dbArt1", 141.0, 230.7, 6.1, 5.3},
    {"dbPar1", 141.0, 238.9, 6.6, 5.3},
    {"lOldSolde", 141.0, 247.7, 42.6, 5.3},
    {"lMontant", 141.0, 308.2, 39.2, 5.3},
    {"lNewSolde", 141.0, 354.8, 39.2, 5.3},
    {"LibRegul", 170.9, 215.1, 177.5, 4.5},
    {"lCapChap", 181.5, 215.1, 15.6, 4.5, 179.4},
    {"dbChap", 181.5, 230.7, 13.8, 4.5, 179.4},
    {"lTiretChap", 181.5, 244.5, 5.3, 4.5, 179.4},
    {"dblChap", 181.5, 249.8, 152.7, 7.1, 179.4},
    {"lCapArt", 188.6, 215.1, 14.6, 4.5, 186.5},
    {"dbArt", 188.6, 229.7, 14.8, 4.5, 186.5},
    {"lTiretArt", 188.6, 244.5, 5.3, 4.5, 186.5},
    {"dblArt", 188.6, 249.8, 152.7, 7.9, 186.5},
    {"lPar", 196.8, 215.1, 14.6, 4.5, 194.7},
    {"dbPar", 196.8, 229.7, 14.8, 4.5, 194.7},
    {"lTiretPar", 196.8, 244.5, 5.3, 4.5, 194.7},
    {"dblPar", 196.8, 249.8, 152.7, 5.3, 194.7},
    {"lObs", 202.1, 215.1, 187.3, 18.3, 200.0, 19.3},
    {"lMontant1", 212.7, 129.1, 52.1, 5.3, 212.2},
    {"lDate", 222.5, 364.1, 33.1, 4.5},
    {"lLettre", 231.8, 36.0, 150.8, 14.3},
    {"lSignataire", 234.7, 345.8, 48.2, 4.5},
};
// The payment orders' slots, one under the other: number, nature, amount.
constexpr double SlotTop = 51.3;
// The top of slot k is SlotTop + (k - 1) * SlotPitch, so slot 3 starts at 51.3 + 16.4 = 67.7 mm.
constexpr double SlotPitch = 8.2;
constexpr double SlotHeight = 4.5;
struct SlotColumn {
    const char* prefix;
    double left, width;
};
// A slot's control names are the prefix followed by the slot number, e.g. lNum2, lFact2 and lMt2
// for the second payment order.
const SlotColumn RegulSlotColumns[] = {{"lNum", 15.9, 7.1}, {"lFact", 23.3, 117.5}, {"lMt", 141.6, 39.7}};
// The other sheets' one entry: the observation and its amount.
const StationeryBox RegulEntry[] = {
    {"lObs1", 42.9, 8.5, 131.5, 52.7},
    {"lMt1", 42.9, 140.5, 40.7, 5.0},
};

// Puts the controls of a regularisation sheet's stationery in their boxes.
void PlaceOnRegulStationery(rpt::Report& r, bool orders, int slotCount)
{
    // The boxes are measured from the paper's corner, while a control's rectangle is measured from
    // the printable area, so each coordinate first loses the page margin.
    const rpt::Margins& margins = r.page().margins;
    // Converts millimetres to pixels and rounds each edge; a control that is absent from the
    // design is left alone.
    const auto place = [&](const QString& name, double top, double left, double width, double height) {
        if (rpt::Control* c = r.find(name))
            c->setRect(QRect(qRound(rpt::MmToPx(left - margins.left)), qRound(rpt::MmToPx(top - margins.top)),
                             qRound(rpt::MmToPx(width)), qRound(rpt::MmToPx(height))));
    };
    for (const StationeryBox& box : RegulStationery) {
        // Non-payment-order sheets take othersTop only when it is set; the height is chosen by the
        // same rule on othersHeight.
        const bool own = orders || box.othersTop <= 0;
        place(QString::fromLatin1(box.control), own ? box.top : box.othersTop, box.left, box.width,
              orders || box.othersHeight <= 0 ? box.height : box.othersHeight);
    }
    // The other sheets have a single entry and no slots, so slotCount is ignored for them.
    if (!orders) {
        for (const StationeryBox& box : RegulEntry)
            place(QString::fromLatin1(box.control), box.top, box.left, box.width, box.height);
        return;
    }
    // One row of number, nature and amount per slot, slotCount being the form's Slots().
    for (int k = 1; k <= slotCount; ++k)
        for (const SlotColumn& column : RegulSlotColumns)
            place(QString::fromLatin1(column.prefix) + QString::number(k), SlotTop + (k - 1) * SlotPitch, column.left,
                  column.width, SlotHeight);
}

} // namespace

// ---------------------------------------------------------------------------
// Texts and placement

namespace {

// The expense columns of a row of the lines' queries (TYPE_DEPENSE,
// NO_DEPENSE, DATE_DEPENSE, the mission dates, OBJET_DEP, NOM and GRADE).
void ReadExpense(const db::Query& q, TSheetPrintLine& line)
{
    // The stored integer is converted to the ExpenseKind that LineText switches on.
    line.typeDepense = fromDb<ExpenseKind>(q.asInt(QStringLiteral("TYPE_DEPENSE")));
    line.noDepense = q.asString(QStringLiteral("NO_DEPENSE")).trimmed();
    line.dateDepense = q.asDate(QStringLiteral("DATE_DEPENSE"));
    line.datedMission = q.asDate(QStringLiteral("DATED_MISSION"));
    line.datefMission = q.asDate(QStringLiteral("DATEF_MISSION"));
    line.objetDepense = q.asString(QStringLiteral("OBJET_DEP")).trimmed();
    line.beneficiary = q.asString(QStringLiteral("NOM")).trimmed();
    line.grade = q.asString(QStringLiteral("GRADE")).trimmed();
}

} // namespace

namespace sheetdoc {

// Empty when ReadLines found no payment order for the expense, so the expense text then prints
// without a suffix.
QString PaymentOrderSuffix(const TSheetPrintLine& line)
{
    if (line.noMdt.isEmpty())
        return QString();
    return QStringLiteral(" - MANDAT No ") + line.noMdt + QStringLiteral(" DU ") + DateText(line.dateMdt);
}

// Builds the nature column's text for one line from its object. On white paper, expense texts get
// the payment-order suffix; other presentations leave it off, except for a mission charged to
// chapter 08, which prints the sheet's observation and always carries the suffix.
QString LineText(const TSheetPrintLine& line, const TSheetPrintHeader& header, Presentation presentation)
{
    const bool white = presentation == Presentation::WhitePaper;
    switch (line.objet) {
    case LineObject::Expense: {
        // Only an expense line prints an expense, and only when the expense exists.
        if (!line.hasExpense)
            return QString();
        const QString suffix = PaymentOrderSuffix(line);
        if (line.typeDepense == ExpenseKind::Mission) {
            if (IsChapter08(line.expenseChapter))
                return header.obs + QStringLiteral(" - ") + suffix;
            // A mission names its beneficiary, followed by " - " and the grade only when a grade
            // was read (the query reads a grade only for employees).
            QString text = line.grade.isEmpty() ? line.beneficiary
                                                : line.beneficiary + QStringLiteral(" - ") + line.grade;
            // The mission's period is added only when its start date is valid; its end date is
            // printed as read.
            if (line.datedMission.isValid())
                text += QStringLiteral(" - Du ") + DateText(line.datedMission) + QStringLiteral(" au ") +
                        DateText(line.datefMission);
            return white ? text + suffix : text;
        }
        // A salary to commit prints its own object text instead of an invoice reference.
        if (line.typeDepense == ExpenseKind::SalaryToCommit)
            return white ? line.objetDepense + suffix : line.objetDepense;
        // Every other expense prints as an invoice, e.g. "FACTURE N° 12 DU <date> DE
        // <beneficiary>".
        const QString text = QStringLiteral("FACTURE N° ") + line.noDepense + QStringLiteral(" DU ") +
                             DateText(line.dateDepense) + QStringLiteral(" DE ") + line.beneficiary;
        return white ? text + suffix : text;
    }
    // The cancelled sheet's number and date come from the ENT_ENG join that ReadLines makes for
    // cancellation lines only.
    case LineObject::Cancellation:
        return QStringLiteral("FICHE D'ENGAGEMENT N° ") + line.cancelledNumber + QStringLiteral(" DU ") +
               DateText(line.cancelledDate);
    case LineObject::PrimitiveBudget:
        return QStringLiteral("BUDGET PRIMITIF");
    case LineObject::AmendingBudget:
        return QStringLiteral("BUDGET MODIFICATIF");
    // The transfer's number and date are the sheet's own (ID_ORIGINE and DATE_ENG of the header),
    // not values of the line.
    case LineObject::Transfer:
        return QStringLiteral("TRANSFERT DE CREDITS N° ") + QString::number(header.idOrigine) +
               QStringLiteral(" DU ") + DateText(header.date);
    // Any other object prints an empty nature.
    default:
        return QString();
    }
}

// Reads the sheet's lines in NOLINE order. A first query reads each line with its expense or
// cancelled sheet; a second one then gives each expense its first payment order.
QList<TSheetPrintLine> ReadLines(qint64 idEng)
{
    QList<TSheetPrintLine> lines;
    {
        // Expense columns only for expense lines, the cancelled sheet only for
        // cancellation lines: other lines carry other keys in ID_DETAIL.
        db::Query q(DM->LURDO,
                    QStringLiteral(
                        "SELECT A.NOLINE, A.OBJET, A.ID_DETAIL, A.MONTANT, D.ID_DEPENSE, D.TYPE_DEPENSE, "
                        "D.NO_DEPENSE, D.DATE_DEPENSE, D.DATED_MISSION, D.DATEF_MISSION, D.OBJET AS OBJET_DEP, "
                        "(SELECT FIRST 1 F.CHAP FROM FNM F WHERE F.ID_FNM=D.ID_FNM) AS CHAP_DEP, B.NOM, "
                        "(SELECT FIRST 1 G.LIBELLE FROM GRADE G WHERE B.TYPE_BEN=:EMPLOYEE AND G.ID_GRADE=B.SERVICE_GRADE) "
                        "AS GRADE, C.NO_ENG AS NO_ENG_ANNUL, C.DATE_ENG AS DATE_ENG_ANNUL "
                        "FROM DET_ENG A "
                        "LEFT JOIN DEPENSE D ON A.OBJET=:EXPENSE_LINE AND D.ID_DEPENSE=A.ID_DETAIL "
                        "LEFT JOIN BENEF B ON B.ID_BEN=D.ID_BEN "
                        "LEFT JOIN ENT_ENG C ON A.OBJET=:CANCELLATION_LINE AND C.ID_ENG=A.ID_DETAIL "
                        "WHERE A.ID_ENG=:ID_ENG ORDER BY A.NOLINE"));
        // The join conditions compare OBJET against these values, so DEPENSE rows match only
        // expense lines and ENT_ENG rows only cancellation lines.
        q.setParam(QStringLiteral("EXPENSE_LINE"), toDb(LineObject::Expense));
        q.setParam(QStringLiteral("CANCELLATION_LINE"), toDb(LineObject::Cancellation));
        q.setParam(QStringLiteral("ID_ENG"), idEng);
        // The grade subquery returns a title only for beneficiaries of this type.
        q.setParam(QStringLiteral("EMPLOYEE"), toDb(BeneficiaryType::Employee));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            TSheetPrintLine line;
            line.noLine = int(q.asInt(QStringLiteral("NOLINE")));
            line.objet = fromDb<LineObject>(q.asInt(QStringLiteral("OBJET")));
            line.idDetail = q.asInt(QStringLiteral("ID_DETAIL"));
            line.amount = q.asCurrency(QStringLiteral("MONTANT"));
            // ID_DEPENSE is null whenever the expense join did not match, which covers every line
            // that is not an expense and any expense whose record is missing.
            line.hasExpense = !q.isNull(QStringLiteral("ID_DEPENSE"));
            if (line.hasExpense) {
                ReadExpense(q, line);
                line.expenseChapter = q.asString(QStringLiteral("CHAP_DEP"));
            }
            // Read for every line; these fields are filled only where the cancellation join
            // matched.
            line.cancelledNumber = q.asString(QStringLiteral("NO_ENG_ANNUL")).trimmed();
            line.cancelledDate = q.asDate(QStringLiteral("DATE_ENG_ANNUL"));
            lines.append(line);
        }
    }

    // The payment order of each expense, the first one when there are several.
    struct Order {
        QString number;
        QDate date;
    };
    // Keyed by the expense's ID_DETAIL, the same key the lines carry in idDetail.
    QHash<qint64, Order> orders;
    {
        db::Query q(DM->LURDO,
                    QStringLiteral("SELECT A.ID_DETAIL, B.NO_MDT, B.DATE_MDT FROM DET_ENG E "
                                   "JOIN DET_MDT A ON A.ID_DETAIL=E.ID_DETAIL "
                                   "JOIN ENT_MDT B ON B.ID_MDT=A.ID_MDT "
                                   "WHERE E.ID_ENG=:ID_ENG AND E.OBJET=:EXPENSE_LINE ORDER BY A.ID_DETAIL, B.ID_MDT"));
        q.setParam(QStringLiteral("ID_ENG"), idEng);
        q.setParam(QStringLiteral("EXPENSE_LINE"), toDb(LineObject::Expense));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const qint64 id = q.asInt(QStringLiteral("ID_DETAIL"));
            // Later rows of the same expense are dropped, which keeps that first order.
            if (!orders.contains(id))
                orders.insert(id, Order{q.asString(QStringLiteral("NO_MDT")).trimmed(),
                                        q.asDate(QStringLiteral("DATE_MDT"))});
        }
    }
    // Only expense lines receive an order; the other lines keep an empty noMdt, so
    // PaymentOrderSuffix gives them nothing.
    for (TSheetPrintLine& line : lines) {
        if (!line.hasExpense)
            continue;
        const auto it = orders.constFind(line.idDetail);
        if (it != orders.constEnd()) {
            line.noMdt = it->number;
            line.dateMdt = it->date;
        }
    }
    return lines;
}

// Lists the payment-order sheet's rows, grouped by order line: each group's expenses charged to
// the budget line idFnm, numbered from 1, followed by the order's own row.
QList<TRegulPrintRow> RegulOrderRows(qint64 idEng, qint64 idFnm)
{
    // The order lines of the sheet with each order's expense lines; only the
    // expenses charged to the line print, the order's own line always does.
    db::Query q(DM->LURDO, QStringLiteral(
        "SELECT R.NOLINE AS REG_LINE, R.ID_DETAIL AS ID_MDT, R.MONTANT AS REG_MONTANT, M.NO_MDT, M.DATE_MDT, "
        "D.NOLINE, D.MONTANT, E.ID_DEPENSE, E.ID_FNM, E.TYPE_DEPENSE, E.NO_DEPENSE, E.DATE_DEPENSE, "
        "E.DATED_MISSION, E.DATEF_MISSION, E.OBJET AS OBJET_DEP, B.NOM, "
        "(SELECT FIRST 1 G.LIBELLE FROM GRADE G WHERE B.TYPE_BEN=:EMPLOYEE AND G.ID_GRADE=B.SERVICE_GRADE) AS GRADE "
        "FROM DET_ENG_REG R "
        "LEFT JOIN ENT_MDT M ON M.ID_MDT=R.ID_DETAIL "
        "LEFT JOIN DET_MDT D ON D.ID_MDT=R.ID_DETAIL "
        "LEFT JOIN DEPENSE E ON E.ID_DEPENSE=D.ID_DETAIL "
        "LEFT JOIN BENEF B ON B.ID_BEN=E.ID_BEN "
        "WHERE R.ID_ENG=:ID_ENG AND R.OBJET=:ORDER_LINE ORDER BY R.NOLINE, R.ID_DETAIL, D.NOLINE"));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    q.setParam(QStringLiteral("ORDER_LINE"), toDb(LineObject::PaymentOrder));
    q.setParam(QStringLiteral("EMPLOYEE"), toDb(BeneficiaryType::Employee));
    q.open();
    QList<TRegulPrintRow> rows;
    // An empty header: LineText reads no observation or transfer number from it here.
    const TSheetPrintHeader none;
    // The outer loop does not advance the query itself; the inner loop consumes the rows of one
    // group. The current row always belongs to that group, so each pass moves forward at least one
    // row.
    for (q.first(); !q.eof();) {
        const qint64 order = q.asInt(QStringLiteral("ID_MDT"));
        const int regLine = int(q.asInt(QStringLiteral("REG_LINE")));
        // The order's own row takes its number, date and regularised amount from the group's first
        // row.
        TRegulPrintRow own;
        own.order = true;
        own.text = QStringLiteral("MANDAT N° ") + q.asString(QStringLiteral("NO_MDT")).trimmed() + QStringLiteral(" DU ")
                   + DateText(q.asDate(QStringLiteral("DATE_MDT")));
        own.amount = q.asCurrency(QStringLiteral("REG_MONTANT"));
        // Expense numbering starts again at 1 for each order.
        int expense = 0;
        // A group is a run of rows sharing both the order id and the regularisation line; the
        // ORDER BY keeps each run contiguous.
        for (; !q.eof() && q.asInt(QStringLiteral("ID_MDT")) == order
               && int(q.asInt(QStringLiteral("REG_LINE"))) == regLine;
             q.next()) {
            // Rows skipped here: an order with no matching expense detail (the left joins give
            // nulls), an expense with no budget line, or an expense charged to another budget
            // line.
            if (q.isNull(QStringLiteral("ID_DEPENSE")) || q.isNull(QStringLiteral("ID_FNM"))
                || q.asInt(QStringLiteral("ID_FNM")) != idFnm)
                continue;
            TSheetPrintLine line;
            line.hasExpense = true;
            ReadExpense(q, line);
            // The order follows its expenses: no order suffix on them.
            rows.append({QString::number(++expense) + QStringLiteral("- "),
                         LineText(line, none, Presentation::PrePrinted), q.asCurrency(QStringLiteral("MONTANT")),
                         false});
        }
        // The order's row is appended even when all its expenses were skipped.
        rows.append(own);
    }
    return rows;
}

// Returns the most entries a regularisation sheet can print. White paper allows one more than
// MaxDocLines, capped by its slots; the stationery allows MaxDocLines, capped by its rows.
int RegulSlotLimit(Presentation presentation)
{
    if (presentation == Presentation::WhitePaper)
        return std::min(int(MaxDocLines) + 1, RegulWhitePaperSlots);
    return std::min(int(MaxDocLines), PrePrintedRows);
}

QString RegulTooManyText(Presentation presentation, int rows, int limit)
{
    const QString first = presentation == Presentation::WhitePaper
                              ? QStringLiteral("La fiche ne peut pas prendre plus de dépenses !")
                              : QStringLiteral("La fiche ne peut pas prendre plus de factures !");
    // For example, 25 entries against a limit of 20 give "(25 lignes ; 20 au plus)".
    const QString text = first + QStringLiteral(" (%1 lignes ; %2 au plus)").arg(rows).arg(limit);
    // The way out: the white paper when it takes them, else fewer orders on each sheet.
    if (presentation == Presentation::PrePrinted && rows <= RegulSlotLimit(Presentation::WhitePaper))
        return text + QStringLiteral("\rVeuillez imprimer la fiche sur papier blanc.");
    return text + QStringLiteral("\rVeuillez répartir les mandats sur plusieurs fiches.");
}

// Builds the message naming the count and the form's row count, e.g. 25 lines against the
// stationery's rows. It suggests white paper when the lines fit there, and splitting otherwise.
QString TooManyLinesText(Presentation presentation, int lines)
{
    const bool stationery = presentation == Presentation::PrePrinted;
    const QString text = QStringLiteral("Cette fiche porte sur %1 lignes ; le formulaire%2 n'en contient que %3. ")
                             .arg(lines)
                             .arg(stationery ? QStringLiteral(" pré-imprimé") : QString())
                             .arg(stationery ? PrePrintedRows : WhitePaperRows);
    if (stationery && lines <= WhitePaperRows)
        return text + QStringLiteral("Imprimez-la sur papier blanc.");
    return text + QStringLiteral("Répartissez-les sur plusieurs fiches.");
}

RowPlacement PlaceRows(Presentation presentation, bool depense, int rows, int storedTop)
{
    // Spreads 600 px over the rows, at most 45 apart: 10 rows give 60, capped to 45; 20 rows give
    // 30. Zero rows count as one, which avoids a division by zero.
    const int spread = std::min(600 / std::max(rows, 1), 45);
    // On the stationery the first row stays where the stored layout put it, and the design's font
    // size is kept.
    if (presentation == Presentation::PrePrinted)
        return {storedTop, spread, 0};
    // A white sheet that is not an expense spreads its rows with the design's font.
    if (!depense)
        return {FirstRowTop, spread, 0};
    // An expense on white paper uses fixed steps: up to 23 rows are 33 px apart at 10 points, more
    // are 29 px apart at 9 points.
    return rows <= 23 ? RowPlacement{FirstRowTop, 33, 10} : RowPlacement{FirstRowTop, 29, 9};
}

// Margins per page kind and paper; BuildSheetPage sets them on the page, and At measures offsets
// against the white commitment page's margins.
rpt::Margins PageMargins(SheetPage page, Presentation presentation)
{
    const bool white = presentation == Presentation::WhitePaper;
    switch (page) {
    case SheetPage::Commitment: return white ? rpt::Margins{5, 5, 7, 18} : rpt::Margins{10, 5, 2, 0};
    case SheetPage::Regularisation: return rpt::Margins{10, 5, 2, 0};
    case SheetPage::Budget: return white ? rpt::Margins{10, 5, 2, 0} : rpt::Margins{10, 5, 10, 3};
    }
    // Reached only for a value outside the enum.
    return rpt::Margins{10, 5, 2, 0};
}

// Maps a white-paper rectangle onto the current page. It shifts the rectangle by the difference
// between the white commitment page's margins and the report's margins, so the control lands on
// the same point of the paper.
QRect At(const rpt::Report& report, Presentation presentation, const QRect& whitePaper)
{
    if (presentation == Presentation::WhitePaper)
        return whitePaper;
    const rpt::Margins& margins = report.page().margins;
    const rpt::Margins origin = PageMargins(SheetPage::Commitment, Presentation::WhitePaper);
    QRect placed = whitePaper.translated(qRound(rpt::MmToPx(origin.left - margins.left)),
                                         qRound(rpt::MmToPx(origin.top - margins.top)));
    // A shift that would push the left edge off the printable area is clamped to 0, which narrows
    // the control instead.
    if (placed.left() < 0)
        placed.setLeft(0);
    return placed;
}

rpt::Label* AddRowLabel(rpt::Band* band, Presentation presentation, const QString& name, const QRect& whitePaper,
                        Qt::Alignment alignment, bool wrap)
{
    // The rectangle is given in white-paper coordinates and is converted by At for the report's
    // presentation.
    rpt::Label* l = band->addLabel(name, At(band->report(), presentation, whitePaper));
    l->setAlignment(alignment);
    l->setWordWrap(wrap);
    return l;
}

// Must run before the band fills controls. Restoring the snapshot undoes the previous print's
// moves, hides and captions. On the stationery, the stored layout is loaded after the restore, so
// its positions win over the design's.
void StartSheetRun(rpt::Report& report, const rpt::DesignSnapshot& design, Presentation presentation)
{
    design.restore();
    if (presentation == Presentation::PrePrinted)
        LoadReportLayout(report);
}

void SetText(rpt::Report& report, const QString& control, const QString& text)
{
    // A control that is missing or is not a label is ignored.
    if (rpt::Label* l = report.label(control))
        l->setCaption(text);
}

} // namespace sheetdoc

// ---------------------------------------------------------------------------
// The form

using sheetdoc::Presentation;

// Order matters here: the design is built and then snapshotted before any event is attached, so
// StartSheetRun can restore it at every print.
TCommitmentSheetForm::TCommitmentSheetForm(const QString& reportName, Presentation presentation,
                                           sheetdoc::Series series)
    : TReportForm(reportName, QStringLiteral("Fiche d'engagement - Dépense")), m_presentation(presentation),
      m_series(series)
{
    Param(QStringLiteral("IdEng"), IdEng);
    // Only the payment-order sheet needs the budget line as a parameter; FillRegulRows falls back
    // on the header's line when it is not positive.
    if (m_series == sheetdoc::Series::RegulOrders)
        Param(QStringLiteral("IdFnm"), IdFnm);
    BuildDesign();
    m_design.take(report());
    report().setPrintIfEmpty(true);
    report().onBeforePrint = [this] { RptBeforePrint(); };
    report().onAfterPrint = [this] { RptAfterPrint(); };
    // All filling happens in the detail band's event, which runs after RptBeforePrint has opened
    // qEng.
    report().band(rpt::BandKind::Detail)->onBeforePrint = [this](rpt::Band&, bool&) { bdDetailBeforePrint(); };
}

TCommitmentSheetForm::~TCommitmentSheetForm() = default;

// Returns the number of numbered row sets that BuildDesign creates and that FillRegulRows clears
// and searches.
int TCommitmentSheetForm::Slots() const
{
    const bool white = m_presentation == Presentation::WhitePaper;
    if (m_series == sheetdoc::Series::Commitments)
        return white ? sheetdoc::WhitePaperRows : sheetdoc::PrePrintedRows;
    if (white)
        return sheetdoc::RegulWhitePaperSlots;
    // The stationery of the other regularisation sheets has the one entry.
    return m_series == sheetdoc::Series::RegulOrders ? sheetdoc::PrePrintedRows : 1;
}

bool TCommitmentSheetForm::OnRegulStationery() const
{
    // True only for regularisation sheets printed on the stationery, which use the millimetre
    // boxes of RegulStationery.
    return m_presentation == Presentation::PrePrinted && m_series != sheetdoc::Series::Commitments;
}

QString TCommitmentSheetForm::NaturePrefix() const
{
    // On the other regularisation sheets' stationery the single entry's text goes in lObs1,
    // matching the RegulEntry box; every other form uses lFact rows.
    return OnRegulStationery() && m_series == sheetdoc::Series::RegulOthers ? QStringLiteral("lObs")
                                                                            : QStringLiteral("lFact");
}

// Builds the A3 landscape page and its detail band with every fixed text, frame and value label,
// and returns the band. Captions left empty here are filled at print time.
rpt::Band* sheetdoc::BuildSheetPage(rpt::Report& r, Presentation presentation, SheetPage page)
{
    const bool white = presentation == Presentation::WhitePaper;
    const rpt::Margins margins = PageMargins(page, presentation);
    r.setPage(rpt::PageSetup::Standard(rpt::Paper::A3, QPageLayout::Landscape, margins));
    r.setFont(QFont(QStringLiteral("Arial"), 10));
    // The page's length less its top and bottom margins, converted to pixels; the band never
    // exceeds it.
    const int room = int(rpt::MmToPx(r.page().length - margins.top - margins.bottom));
    rpt::Band* band = r.addBand(rpt::BandKind::Detail, QStringLiteral("bdDetail"),
                                std::min(white ? WhiteBandHeight : PrePrintedBandHeight, room));

    // Positions are those of the white-paper form; the pre-printed form moves
    // them to the same place of the sheet.
    const auto at = [&](int left, int top, int width, int height) {
        return sheetdoc::At(r, presentation, QRect(left, top, width, height));
    };

    // Bit flags that combine with |. When both Centre and RightAlign are given, the right
    // alignment is set last and wins.
    enum Style { Plain = 0, Bold = 1, Underline = 2, Italic = 4, Centre = 8, RightAlign = 16, Wrap = 32 };
    const auto label = [&](const char* name, const QRect& rect, const QString& caption, int style = Plain,
                           double size = 0) {
        rpt::Label* l = band->addLabel(QString::fromLatin1(name), rect, caption);
        if (style & Bold)
            l->setBold(true);
        if (style & Underline)
            l->setUnderline(true);
        if (style & Italic)
            l->setItalic(true);
        if (style & Centre)
            l->setAlignment(Qt::AlignHCenter);
        if (style & RightAlign)
            l->setAlignment(Qt::AlignRight);
        l->setWordWrap(style & Wrap);
        if (size > 0)
            l->setFontSize(size);
        return l;
    };
    // Fixed texts and frames of the white paper only.
    const auto fixed = [&](const char* name, const QRect& rect, const QString& caption, int style = Plain,
                           double size = 0) {
        if (white)
            label(name, rect, caption, style, size);
    };
    // Frames are drawn only on white paper; the pen width is in the report's units.
    const auto frame = [&](const char* name, const QRect& rect, double pen = 1) {
        if (!white)
            return;
        band->addShape(QString::fromLatin1(name), rect)->setPenWidth(pen);
    };
    // Horizontal and vertical rules, also drawn on white paper only.
    const auto rule = [&](const char* name, const QRect& rect, rpt::Shape::Form form, Qt::PenStyle style = Qt::SolidLine) {
        if (!white)
            return;
        rpt::Shape* s = band->addShape(QString::fromLatin1(name), rect, form);
        QPen pen(Qt::black, 1, style);
        s->setPen(pen);
    };
    using Form = rpt::Shape::Form;

    // --- Right half: header ------------------------------------------------
    fixed("lMinistere", at(Right, 0, 728, 18),
          QStringLiteral("MINISTERE DE L'ENSEIGNEMENT SUPERIEUR ET DE LA RECHERCHE SCIENTIFIQUE"), Bold | Centre);
    // The university name is filled at print, in upper case, on white paper only.
    fixed("lUniv", at(Right, 20, 728, 18), QString(), Bold | Centre);
    // lFac is created only on white paper, matching the fill in bdDetailBeforePrint.
    if (white)
        label("lFac", at(Right, 40, 728, 18), QString(), Centre);
    fixed("lBudget", at(Right, 68, 728, 26), QStringLiteral("BUDGET DE L'ETAT"), Bold | Underline | Centre, 14);
    fixed("lCapMin", at(Right + 10, 112, 90, 20), QStringLiteral("Ministère : "));
    // The ministry and service codes are labels on both papers, because the stationery leaves
    // blanks for them.
    label("lCodeMin", at(Right + 100, 112, 40, 20), MinistryCode, Bold);
    fixed("lCapServ", at(Right + 10, 140, 90, 20), QStringLiteral("Service : "));
    label("lCodeServ", at(Right + 100, 140, 40, 20), ServiceCode, Bold);

    frame("shpExer", at(Right + 170, 104, 250, 64));
    fixed("lCapExer", at(Right + 180, 112, 90, 20), QStringLiteral("Année :"), Bold);
    label("lExer", at(Right + 270, 112, 140, 20), QString(), Bold);
    fixed("lCapNoFe", at(Right + 180, 140, 90, 20), QStringLiteral("Fiche N° :"), Bold);
    label("lNoFe", at(Right + 270, 140, 140, 20), QString(), Bold);

    frame("shpVisa", at(Right + 440, 104, 288, 110));
    fixed("lVisa", at(Right + 440, 110, 288, 20), QStringLiteral("Visa du Contrôleur Financier"), Bold | Underline | Centre);
    rule("shpVisa1", at(Right + 455, 146, 258, 8), Form::HorLine, Qt::DotLine);
    rule("shpVisa2", at(Right + 455, 182, 258, 8), Form::HorLine, Qt::DotLine);

    fixed("lCapObjet", at(Right + 10, 192, 100, 24), QStringLiteral("Objet de :"), Bold, 12);
    // White paper draws a rounded frame around the object. The stationery gets a plain shape named
    // shpObjet, so that its box in RegulStationery can place it.
    if (white) {
        rpt::RoundRect* rr = band->addRoundRect(QStringLiteral("rrObjet"), at(Right + 115, 182, 240, 42));
        rr->shape().SetPen(QPen(Qt::black, 2));
        rr->shape().SetEllipseWidth(15);
        rr->shape().SetEllipseHeight(15);
    } else {
        band->addShape(QStringLiteral("shpObjet"), at(Right + 115, 182, 240, 42));
    }
    label("lObjet", at(Right + 120, 190, 230, 26), QString(), Bold | Centre, 14);

    // --- Right half: balances ----------------------------------------------
    frame("shpSolde", at(Right, 240, 728, 84), 2);
    rule("shpSoldeHead", at(Right, 268, 728, 8), Form::HorLine);
    // Each vertical rule is 8 px wide and centred on its column boundary; the first one, for
    // example, spans Right + 86 to Right + 94.
    const int columns[] = {Right + 90, Right + 160, Right + 220, Right + 390, Right + 560};
    const char* rules[] = {"shpSolde1", "shpSolde2", "shpSolde3", "shpSolde4", "shpSolde5"};
    for (int i = 0; i < 5; ++i)
        rule(rules[i], at(columns[i] - 4, 240, 8, 84), Form::VertLine);
    fixed("lHChap", at(Right, 247, 90, 20), QStringLiteral("Chapitre"), Bold | Centre, 9);
    fixed("lHArt", at(Right + 90, 247, 70, 20), QStringLiteral("Article"), Bold | Centre, 9);
    fixed("lHPar", at(Right + 160, 247, 60, 20), QStringLiteral("Par."), Bold | Centre, 9);
    fixed("lHOldSolde", at(Right + 220, 247, 170, 20), QStringLiteral("Ancien Solde"), Bold | Centre, 9);
    fixed("lHMontant", at(Right + 390, 247, 170, 20), QStringLiteral("Montant de l'opération"), Bold | Centre, 9);
    fixed("lHNewSolde", at(Right + 560, 247, 168, 20), QStringLiteral("Nouveau Solde"), Bold | Centre, 9);
    // Row of values under the column headings: the budget line's codes and the three amounts,
    // filled at print.
    label("dbChap1", at(Right, 286, 90, 22), QString(), Bold | Centre);
    label("dbArt1", at(Right + 90, 286, 70, 22), QString(), Bold | Centre);
    label("dbPar1", at(Right + 160, 286, 60, 22), QString(), Bold | Centre);
    label("lOldSolde", at(Right + 224, 286, 162, 22), QString(), Bold | RightAlign);
    label("lMontant", at(Right + 394, 286, 162, 22), QString(), Bold | RightAlign);
    label("lNewSolde", at(Right + 564, 286, 160, 22), QString(), Bold | RightAlign);

    // --- Right half: the budget line and the observations ------------------
    fixed("lHObs", at(Right, 345, 728, 24), QStringLiteral("OBSERVATIONS DU SERVICE"), Bold | Underline | Centre, 12);
    fixed("lSection", at(Right + 10, 380, 250, 20), QStringLiteral("SECTION  II"), Bold);
    fixed("lSousSection", at(Right + 10, 402, 250, 20), QStringLiteral("SOUS-SECTION  II"), Bold);
    // The chapter, article and paragraph rows exist on both papers; FillBudgetLine fills them and
    // can hide the paragraph row.
    label("lCapChap", at(Right + 10, 440, 70, 20), QStringLiteral("CHAP. : "), Bold);
    label("dbChap", at(Right + 80, 440, 60, 20), QString(), Bold);
    label("lTiretChap", at(Right + 140, 440, 14, 20), QStringLiteral("-"), Centre);
    label("dblChap", at(Right + 157, 440, 571, 20), QString(), Wrap);
    label("lCapArt", at(Right + 10, 468, 70, 20), QStringLiteral("ART.   : "), Bold);
    label("dbArt", at(Right + 80, 468, 60, 20), QString(), Bold);
    label("lTiretArt", at(Right + 140, 468, 14, 20), QStringLiteral("-"), Centre);
    label("dblArt", at(Right + 157, 468, 571, 20), QString(), Wrap);
    label("lPar", at(Right + 10, 496, 70, 20), QStringLiteral("PAR.   : "), Bold);
    label("dbPar", at(Right + 80, 496, 60, 20), QString(), Bold);
    label("lTiretPar", at(Right + 140, 496, 14, 20), QStringLiteral("-"), Centre);
    label("dblPar", at(Right + 157, 496, 571, 20), QString(), Wrap);
    label("lObs", at(Right + 10, 540, 718, 40), QString(), Wrap);
    // White paper prints "<city>, le <date>" in lVille; the stationery prints only the date in
    // lDate, so FitWhitePaperLabels finds lVille only on white paper.
    if (white)
        label("lVille", at(Right + 320, 960, 408, 20), QString(), Centre);
    else
        label("lDate", at(Right + 320, 960, 408, 20), QString(), Centre);
    label("lSignataire", at(Right + 320, 990, 408, 22), QString(), Bold | Centre, 11);

    // --- Left half: the lines ----------------------------------------------
    fixed("lTitreDetail", at(0, 40, 730, 26), QStringLiteral("DETAIL DES ENGAGEMENTS"), Bold | Underline | Centre, 14);
    // Frame of the lines' table: 806 px high, from 80 down to the total's frame at 886.
    frame("shpDetail", at(0, 80, 730, 806), 2);
    rule("shpDetailHead", at(0, 108, 730, 8), Form::HorLine);
    rule("shpDetailCol", at(556, 80, 8, 806), Form::VertLine);
    fixed("lHNature", at(0, 86, 560, 22), QStringLiteral("Nature des Engagements"), Bold | Centre, 11);
    fixed("lHMt", at(560, 86, 170, 22), QStringLiteral("Montant"), Bold | Centre, 11);
    frame("shpTotal", at(0, 886, 730, 34), 2);
    rule("shpTotalCol", at(556, 886, 8, 34), Form::VertLine);
    fixed("lTotal", at(200, 893, 350, 22), QStringLiteral("T O T A L"), Bold | Centre, 12);
    // The total amount, the same figure that lMontant prints in the balances.
    label("lMontant1", at(566, 893, 158, 22), QString(), Bold | RightAlign, 11);
    fixed("lTotLettres", at(0, 940, 175, 22), QStringLiteral("TOTAL EN LETTRES : "), Bold);
    // The amount in words, wrapped over up to 60 px.
    label("lLettre", at(175, 940, 555, 60), QString(), Bold | Italic | Wrap);
    return band;
}

void TCommitmentSheetForm::BuildDesign()
{
    const bool white = m_presentation == Presentation::WhitePaper;
    // The page kind decides the margins: commitment pages and regularisation pages differ on white
    // paper.
    rpt::Band* band = sheetdoc::BuildSheetPage(report(), m_presentation,
                                               m_series == sheetdoc::Series::Commitments
                                                   ? sheetdoc::SheetPage::Commitment
                                                   : sheetdoc::SheetPage::Regularisation);
    // The shift is applied before the row labels are added and before the stationery placement, so
    // the layout editor shows the shifted positions too.
    if (m_series == sheetdoc::Series::RegulOrders) {
        // On both papers, and so in the layout editor for the stationery.
        for (const char* name : {"lCapChap", "dbChap", "lTiretChap", "dblChap", "lCapArt", "dbArt", "lTiretArt",
                                 "dblArt", "lPar", "dbPar", "lTiretPar", "dblPar", "lObs"})
            if (rpt::Control* c = report().find(QString::fromLatin1(name)))
                c->setTop(c->top() + RegulHeadingShift);
        // Placed through At like every other control, so on the stationery it first lands at the
        // white-paper point and is then moved by its own box in RegulStationery.
        rpt::Label* heading = band->addLabel(QStringLiteral("LibRegul"),
                                             sheetdoc::At(report(), m_presentation, QRect(Right + 10, RegulHeadingTop, 718, 18)),
                                             RegulHeading);
        heading->setBold(true);
        heading->setFontSize(9);
        heading->setAlignment(Qt::AlignHCenter);
    }
    const int rows = Slots();
    // Rows of two lines; the stationery's rows are placed one under the
    // other in the editor as they print with twenty rows.
    const int rowHeight = white ? 32 : 30;
    const int designStep = white ? 33 : 30;
    // The other regularisation sheets' stationery numbers nothing.
    const bool numbered = !OnRegulStationery() || m_series == sheetdoc::Series::RegulOrders;
    for (int k = 1; k <= rows; ++k) {
        // For example, row 3 has its top at FirstRowTop + 66 on white paper and at FirstRowTop +
        // 60 on the stationery.
        const int top = FirstRowTop + (k - 1) * designStep;
        if (numbered)
            sheetdoc::AddRowLabel(band, m_presentation, QStringLiteral("lNum%1").arg(k), QRect(4, top, 40, rowHeight));
        sheetdoc::AddRowLabel(band, m_presentation, NaturePrefix() + QString::number(k), QRect(44, top, 510, rowHeight),
                              Qt::AlignLeft, true);
        sheetdoc::AddRowLabel(band, m_presentation, QStringLiteral("lMt%1").arg(k), QRect(566, top, 158, rowHeight),
                              Qt::AlignRight);
    }
    // Runs last, so the millimetre boxes override the white-paper positions given above.
    if (OnRegulStationery())
        PlaceOnRegulStationery(report(), m_series == sheetdoc::Series::RegulOrders, rows);
}

void TCommitmentSheetForm::RptBeforePrint()
{
    // Every run starts from the design: the band event moves, hides and
    // refills controls for the sheet at hand.
    sheetdoc::StartSheetRun(report(), m_design, m_presentation);
    // Created once, on the first print, on the header table of the form's series; later prints
    // reuse it.
    if (!qEng)
        qEng = std::make_unique<db::Query>(DM->LURDO, m_series == sheetdoc::Series::Commitments
                                                          ? QStringLiteral("SELECT * FROM ENT_ENG WHERE ID_ENG=:ID_ENG")
                                                          : QStringLiteral("SELECT * FROM ENT_ENG_REG WHERE ID_ENG=:ID_ENG"));
    // Closing first lets the query be reopened with the current IdEng.
    qEng->close();
    qEng->setParam(QStringLiteral("ID_ENG"), qint64(IdEng));
    qEng->open();
    // The report runs over this one-row dataset, and the detail band reads its fields in
    // ReadHeader.
    report().setDataSet(qEng.get());
}

void TCommitmentSheetForm::RptAfterPrint()
{
    // Guards against an after-print event that arrives without a prior before-print.
    if (qEng)
        qEng->close();
}

// Copies the current qEng row into a header. A null ID_FNM or ID_ORIGINE becomes -1, which
// FillBudgetLine treats as no budget line.
TSheetPrintHeader TCommitmentSheetForm::ReadHeader() const
{
    TSheetPrintHeader h;
    h.idEng = qEng->asInt(QStringLiteral("ID_ENG"));
    h.number = qEng->asString(QStringLiteral("NO_ENG")).trimmed();
    h.date = qEng->asDate(QStringLiteral("DATE_ENG"));
    h.idFnm = qEng->isNull(QStringLiteral("ID_FNM")) ? -1 : qEng->asInt(QStringLiteral("ID_FNM"));
    h.amount = qEng->asCurrency(QStringLiteral("MONTANT"));
    // A new regularisation sheet has OBJET -1 (or none): neither of the two.
    h.objet = qEng->isNull(QStringLiteral("OBJET")) ? SheetObject(-1)
                                                    : fromDb<SheetObject>(qEng->asInt(QStringLiteral("OBJET")));
    h.obs = qEng->asString(QStringLiteral("OBS"));
    h.idOrigine = qEng->isNull(QStringLiteral("ID_ORIGINE")) ? -1 : qEng->asInt(QStringLiteral("ID_ORIGINE"));
    return h;
}

void TCommitmentSheetForm::SetText(const QString& control, const QString& text)
{
    sheetdoc::SetText(report(), control, text);
}

void TCommitmentSheetForm::bdDetailBeforePrint()
{
    const bool white = m_presentation == Presentation::WhitePaper;
    // The header is read from qEng at each band print, so each band prints from the current header
    // row.
    const TSheetPrintHeader h = ReadHeader();

    if (white) {
        SetText(QStringLiteral("lUniv"), UniversityName.toUpper());
        SetText(QStringLiteral("lFac"), FacultyName);
    }
    SetText(QStringLiteral("lExer"), FiscalYear);
    SetText(QStringLiteral("lNoFe"), h.number);

    // Both regularisation series take the regularisation balance and sign rules below.
    const bool regul = m_series != sheetdoc::Series::Commitments;
    // A sheet of payment orders is an expense when it says so; any other
    // regularisation sheet unless it gives credit back, so that a new sheet
    // without lines prints as an expense of nothing.
    const bool depense = m_series == sheetdoc::Series::RegulOthers ? h.objet != SheetObject::Economy
                                                                    : h.objet == SheetObject::Expense;
    // The balance before the sheet comes from the budget line and the sheet's number, from the
    // regularisation records or from the commitments.
    const Currency before = regul ? DM->Queries().RegularisationBalanceBefore(h.idFnm, h.number)
                                  : DM->Queries().CommitmentBalanceBefore(h.idFnm, h.number);
    // The regularisation series counts its credits with their sign.
    const Currency after = !regul ? BudgetQueries::CommitmentBalanceAfter(before, h.objet, h.amount)
                           : depense ? before - h.amount.abs()
                                     : before + h.amount;
    SetText(QStringLiteral("lOldSolde"), before.formatMoney());
    SetText(QStringLiteral("lMontant"), h.amount.formatMoney());
    SetText(QStringLiteral("lMontant1"), h.amount.formatMoney());
    SetText(QStringLiteral("lNewSolde"), after.formatMoney());
    SetText(QStringLiteral("lObjet"), depense ? QStringLiteral("DEPENSE") : QStringLiteral("ECONOMIE"));

    SetText(QStringLiteral("lObs"), h.obs);
    SetText(QStringLiteral("lLettre"), AmountToWords(h.amount));
    SetText(QStringLiteral("lSignataire"), Signatory);
    if (white)
        SetText(QStringLiteral("lVille"), City + QStringLiteral(", le ") + DateText(h.date));
    else
        SetText(QStringLiteral("lDate"), DateText(h.date));

    // Runs before the rows and before the fitting, because the fitting measures the titles it
    // fills and reads whether it disabled the paragraph row.
    sheetdoc::FillBudgetLine(report(), h.idFnm);
    if (regul)
        FillRegulRows(h);
    else
        FillRows(h);
    // Heights are adjusted first, then ShrinkBudgetLineTexts reduces fonts within those heights.
    if (white)
        sheetdoc::FitWhitePaperLabels(report());
    sheetdoc::ShrinkBudgetLineTexts(report());
    // The heading keeps its letters whole in whatever width the layout gives it.
    if (rpt::Label* heading = report().label(QStringLiteral("LibRegul")))
        heading->shrinkToFit(rpt::MinFontPoints);
}

// Fills the chapter, article and paragraph codes and titles of the budget line idFnm, and returns
// its chapter code. It returns an empty string, leaving the labels as designed, when idFnm is not
// positive or is not found among its chapter's lines.
QString sheetdoc::FillBudgetLine(rpt::Report& r, qint64 idFnm)
{
    // Looked up before the early returns; only the no-paragraph case uses them.
    rpt::Control* dblPar = r.find(QStringLiteral("dblPar"));
    rpt::Control* lObs = r.find(QStringLiteral("lObs"));
    if (idFnm <= 0)
        return QString();
    const auto SetText = [&r](const QString& control, const QString& text) { sheetdoc::SetText(r, control, text); };

    struct Line {
        qint64 id;
        QString chap, art, par, title;
    };
    QList<Line> chapter;
    {
        // Every line of the same chapter is read, because the chapter and article titles are those
        // of sibling lines with empty article or paragraph codes.
        db::Query q(DM->LURDO, QStringLiteral("SELECT ID_FNM, CHAP, ART, PAR, INTITULE, SECTION FROM FNM WHERE CHAP = "
                                              "(SELECT FIRST 1 CHAP FROM FNM WHERE ID_FNM=:ID_FNM)"));
        q.setParam(QStringLiteral("ID_FNM"), idFnm);
        q.open();
        for (q.first(); !q.eof(); q.next())
            chapter.append(Line{q.asInt(QStringLiteral("ID_FNM")), q.asString(QStringLiteral("CHAP")).trimmed(),
                                q.asString(QStringLiteral("ART")).trimmed(), q.asString(QStringLiteral("PAR")).trimmed(),
                                q.asString(QStringLiteral("INTITULE"))});
    }
    const auto own = std::find_if(chapter.cbegin(), chapter.cend(), [&](const Line& l) { return l.id == idFnm; });
    if (own == chapter.cend())
        return QString();
    // Returns the first line whose article and paragraph match exactly, or an empty string. With
    // ("", "") it finds the chapter's own line.
    const auto titleOf = [&](const QString& art, const QString& par) {
        for (const Line& l : chapter)
            if (l.art == art && l.par == par)
                return l.title;
        return QString();
    };

    SetText(QStringLiteral("dbChap"), own->chap);
    SetText(QStringLiteral("dbArt"), own->art);
    SetText(QStringLiteral("dbPar"), own->par);
    SetText(QStringLiteral("dbChap1"), own->chap);
    SetText(QStringLiteral("dbArt1"), own->art);
    SetText(QStringLiteral("dbPar1"), own->par);
    SetText(QStringLiteral("dblChap"), titleOf(QString(), QString()));
    // A line with no paragraph hides the whole paragraph row, moves the observation up to the
    // row's place, and prints its own title as the article's title.
    if (own->par.isEmpty()) {
        for (const char* name : {"dblPar", "dbPar", "lPar", "lTiretPar"})
            if (rpt::Control* c = r.find(QString::fromLatin1(name)))
                c->setEnabled(false);
        if (lObs && dblPar)
            lObs->setTop(dblPar->top());
        SetText(QStringLiteral("dblArt"), own->title);
    } else {
        // Otherwise the article's title comes from the article's line with an empty paragraph, and
        // the line's own title goes on the paragraph row.
        SetText(QStringLiteral("dblArt"), titleOf(own->art, QString()));
        SetText(QStringLiteral("dblPar"), own->title);
    }
    return own->chap;
}

void TCommitmentSheetForm::FillRows(const TSheetPrintHeader& header)
{
    const bool white = m_presentation == Presentation::WhitePaper;
    const int formRows = white ? sheetdoc::WhitePaperRows : sheetdoc::PrePrintedRows;
    rpt::Report& r = report();
    // Every row is hidden first, so the rows with no line stay blank; the loop below enables only
    // the rows it fills.
    for (int k = 1; k <= formRows; ++k)
        for (const char* prefix : {"lNum", "lFact", "lMt"})
            if (rpt::Control* c = r.findNumbered(QString::fromLatin1(prefix), k))
                c->setEnabled(false);

    const QList<TSheetPrintLine> lines = sheetdoc::ReadLines(header.idEng);
    // Checks the line count against the form's rows, handing over the message that suggests white
    // paper or splitting.
    r.requireRoom(lines.size(), formRows, sheetdoc::TooManyLinesText(m_presentation, int(lines.size())));
    const bool depense = header.objet == SheetObject::Expense;
    const int printed = int(lines.size());

    // On the stationery, the stored layout's top of the first row is where the rows start
    // (PlaceRows).
    rpt::Control* first = r.find(QStringLiteral("lFact1"));
    const sheetdoc::RowPlacement place =
        sheetdoc::PlaceRows(m_presentation, depense, printed, first ? first->top() : FirstRowTop);
    std::vector<rpt::StackRow> rows;
    for (int k = 1; k <= printed; ++k) {
        const TSheetPrintLine& line = lines[k - 1];
        // Each row prints its number (e.g. "3- "), its nature text and its amount.
        const QString texts[] = {QString::number(k) + QStringLiteral("- "),
                                 sheetdoc::LineText(line, header, m_presentation), line.amount.formatMoney()};
        const char* prefixes[] = {"lNum", "lFact", "lMt"};
        rpt::Label* labels[3] = {};
        for (int i = 0; i < 3; ++i) {
            labels[i] = r.find<rpt::Label>(QString::fromLatin1(prefixes[i]) + QString::number(k));
            labels[i]->setCaption(texts[i]);
            labels[i]->setEnabled(true);
            // A zero font size keeps the design's size.
            if (place.fontSize > 0)
                labels[i]->setFontSize(place.fontSize);
        }
        // The nature label leads its row, and the number and amount move with it. Each row
        // advances at least the placement's step, plus RowGap after a text that needs more than
        // that.
        rows.push_back({labels[1], {labels[0], labels[2]}, place.step, RowGap});
    }
    // The rows share the table: a text longer than its row takes the lines
    // it needs, the rows' texts shrinking together when the table is full.
    const int bottom = white ? WhiteRowsBottom : place.firstTop + RowsHeight;
    rpt::StackRows(rows, place.firstTop, bottom, rpt::MinFontPoints);
}

// Fills a regularisation sheet's rows: on the payment-order sheet, its expenses and orders; on the
// others, a single entry made of the sheet's observation and amount. The rows are then stacked
// like FillRows does, or on the stationery's slots.
void TCommitmentSheetForm::FillRegulRows(const TSheetPrintHeader& header)
{
    const bool white = m_presentation == Presentation::WhitePaper;
    rpt::Report& r = report();
    const QString nature = NaturePrefix();
    const QString prefixes[] = {QStringLiteral("lNum"), nature, QStringLiteral("lMt")};
    // Hides every slot first, so only the entries printed below show.
    for (int k = 1; k <= Slots(); ++k)
        for (const QString& prefix : prefixes)
            if (rpt::Control* c = r.findNumbered(prefix, k))
                c->setEnabled(false);

    QList<sheetdoc::TRegulPrintRow> entries;
    // The form's IdFnm parameter, when positive, decides which budget line's expenses are listed;
    // otherwise the header's line does.
    if (m_series == sheetdoc::Series::RegulOrders)
        entries = sheetdoc::RegulOrderRows(header.idEng, IdFnm > 0 ? IdFnm : header.idFnm);
    else
        entries.append({QString(), header.obs, header.amount, false});
    // Every entry prints, or none: the total stands under all of them.
    const int limit = sheetdoc::RegulSlotLimit(m_presentation);
    // The check covers every entry, orders included, against the limit for the paper.
    r.requireRoom(entries.size(), limit, sheetdoc::RegulTooManyText(m_presentation, int(entries.size()), limit));

    // The first nature label's top is where the stacking starts on the stationery.
    rpt::Control* first = r.findNumbered(nature, 1);
    const sheetdoc::RowPlacement place = sheetdoc::PlaceRows(m_presentation, true, int(entries.size()),
                                                             first ? first->top() : FirstRowTop);
    // On the stationery each entry prints on its own slot, where the layout
    // puts it: a row reaches down to the next slot, and the entries end where
    // the slots do.
    const bool onSlots = OnRegulStationery();
    // Returns the top of slot k's nature label, or 0 when the label is missing.
    const auto slotTop = [&r, &nature](int k) {
        const rpt::Control* c = r.findNumbered(nature, k);
        return c ? c->top() : 0;
    };
    // The lowest bottom of all the nature slots; on the stationery the entries may not go below
    // it.
    int slotsBottom = 0;
    for (int k = 1; k <= Slots(); ++k)
        if (const rpt::Control* c = r.findNumbered(nature, k))
            slotsBottom = std::max(slotsBottom, c->bottom());
    std::vector<rpt::StackRow> rows;
    for (int k = 1; k <= entries.size(); ++k) {
        const sheetdoc::TRegulPrintRow& entry = entries[k - 1];
        const QString texts[] = {entry.number, entry.text, entry.amount.formatMoney()};
        rpt::Label* labels[3] = {};
        for (int i = 0; i < 3; ++i) {
            labels[i] = r.find<rpt::Label>(prefixes[i] + QString::number(k));
            if (!labels[i])
                continue;   // the other sheets' stationery has no number
            labels[i]->setCaption(texts[i]);
            labels[i]->setEnabled(true);
            // An order's own row is bold at 10 points with its nature underlined; expense rows are
            // plain at 9 points.
            labels[i]->setFontSize(entry.order ? 10 : 9);
            labels[i]->setBold(entry.order);
            labels[i]->setUnderline(entry.order && i == 1);
        }
        if (entry.order && m_series == sheetdoc::Series::RegulOrders) {
            // The order's own row starts further right than its expenses', its right edge kept.
            const int right = labels[1]->left() + labels[1]->width();
            // On the stationery the left is measured from the paper, so the page's left margin is
            // taken off.
            const int left =
                white ? WhiteOrderLeft : PrePrintedOrderLeft - qRound(rpt::MmToPx(r.page().margins.left));
            // The left is moved only when some width remains, and the right edge stays where it
            // was.
            if (left < right) {
                labels[1]->setLeft(left);
                labels[1]->setWidth(right - left);
            }
        }
        std::vector<rpt::Control*> beside;
        for (rpt::Label* l : {labels[0], labels[2]})
            if (l)
                beside.push_back(l);
        int pitch = place.step;
        // On the slots, a row steps to the next slot's top. The last slot, or slots that do not go
        // downward, step by the label's own height.
        if (onSlots)
            pitch = k < Slots() && slotTop(k + 1) > slotTop(k) ? slotTop(k + 1) - slotTop(k) : labels[1]->height();
        rows.push_back({labels[1], beside, pitch, RowGap});
    }
    // White paper ends at its table frame, stationery slots at the lowest slot, and other
    // stationery rows RowsHeight below the first.
    const int bottom = white ? WhiteRowsBottom : onSlots ? slotsBottom : place.firstTop + RowsHeight;
    rpt::StackRows(rows, place.firstTop, bottom, rpt::MinFontPoints);
}

// Grows the budget-line titles and the observation to the height their wrapped text needs, moving
// the rows below them down. It then keeps all of them above the place and date. It needs lVille,
// so it does nothing on the stationery.
void sheetdoc::FitWhitePaperLabels(rpt::Report& r)
{
    rpt::Label* dblArt = r.label(QStringLiteral("dblArt"));
    rpt::Label* dblPar = r.label(QStringLiteral("dblPar"));
    rpt::Label* lObs = r.label(QStringLiteral("lObs"));
    rpt::Control* lVille = r.find(QStringLiteral("lVille"));
    if (!dblArt || !dblPar || !lObs || !lVille)
        return;
    // The height the label's caption needs when wrapped to the label's width.
    const auto needed = [](const rpt::Label* l) { return l->wrappedTextHeight(); };

    // A chapter's title longer than its line takes the lines it needs, the
    // article and paragraph rows moving down below it.
    rpt::Label* dblChap = r.label(QStringLiteral("dblChap"));
    // For example, a chapter title 20 px high that needs 40 becomes 45 high and ends at 485. The
    // shift is then 485 + 3 - 468 = 20, so the article row moves to 488 and the paragraph row to
    // 516.
    if (dblChap && needed(dblChap) > dblChap->height()) {
        dblChap->setHeight(needed(dblChap) + 5);
        const int shift = dblChap->bottom() + 3 - dblArt->top();
        if (shift > 0)
            for (const char* name : {"lCapArt", "dbArt", "lTiretArt", "dblArt", "lPar", "dbPar", "lTiretPar", "dblPar"})
                if (rpt::Control* c = r.find(QString::fromLatin1(name)))
                    c->setTop(c->top() + shift);
    }

    // The paragraph row is enabled only when FillBudgetLine found a paragraph for the line.
    if (dblPar->enabled()) {
        const int need = needed(dblArt);
        if (need > dblArt->height()) {
            dblArt->setHeight(need + 5);
            // The paragraph row goes 3 px under the grown article title, all four of its controls
            // at the same top.
            const int top = dblArt->bottom() + 3;
            for (const char* name : {"lPar", "lTiretPar", "dbPar", "dblPar"})
                if (rpt::Control* c = r.find(QString::fromLatin1(name)))
                    c->setTop(top);
        }
        // The paragraph title always takes its needed height plus 5, and the observation starts 10
        // px below it.
        dblPar->setHeight(needed(dblPar) + 5);
        lObs->setTop(dblPar->bottom() + 10);
    } else {
        // With no paragraph, the observation starts 10 px below the article title instead.
        dblArt->setHeight(needed(dblArt) + 5);
        lObs->setTop(dblArt->bottom() + 10);
    }
    lObs->setHeight(needed(lObs) + 5);

    // The titles and the observation stay inside their zone, above the place
    // and date: a text too long for it shrinks there (ShrinkBudgetLineTexts),
    // and is cut only at the smallest size, instead of pushing the band.
    const int zoneBottom = lVille->top() - ZoneGap;
    for (rpt::Control* c : {static_cast<rpt::Control*>(dblChap), static_cast<rpt::Control*>(dblArt),
                            static_cast<rpt::Control*>(dblPar), static_cast<rpt::Control*>(lObs)}) {
        if (!c)
            continue;
        // A text that starts at or below the zone's bottom is hidden; the others are cut to end at
        // it.
        if (c->top() >= zoneBottom)
            c->setEnabled(false);
        else
            c->setHeight(std::min(c->height(), zoneBottom - c->top()));
    }
}

// Shrinks fonts after the heights are set. The enabled, non-empty titles shrink together to one
// common size, and the observation shrinks on its own, neither going below MinFontPoints.
void sheetdoc::ShrinkBudgetLineTexts(rpt::Report& r)
{
    // The titles are one column: they keep one size.
    std::vector<rpt::Label*> titles;
    for (const char* name : {"dblChap", "dblArt", "dblPar"})
        if (rpt::Label* l = r.label(QString::fromLatin1(name)); l && l->enabled() && !l->caption().isEmpty())
            titles.push_back(l);
    rpt::ShrinkTogether(titles, rpt::MinFontPoints);
    if (rpt::Label* obs = r.label(QStringLiteral("lObs")); obs && obs->enabled())
        obs->shrinkToFit(rpt::MinFontPoints);
}
