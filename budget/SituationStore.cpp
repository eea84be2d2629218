#include "budget/SituationStore.h"

#include "data/Codes.h"
#include "data/ShownRow.h"
#include "data/SituationTable.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

// Text columns as the grid shows them: trailing blanks of CHAR columns dropped.
QString Text(const db::Value& v)
{
    QString s = db::toText(v);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// The dates of the budget sheets of one origin, by line (the first sheet of a
// line when it has several).
QHash<qint64, QDate> SheetDates(db::Connection& conn, const QString& sql, const QList<QPair<QString, db::Value>>& params)
{
    db::Query q(conn, sql);
    for (const auto& p : params)
        q.setParam(p.first, p.second);
    q.open();
    QHash<qint64, QDate> dates;
    for (int r = 0; r < q.rowCount(); ++r) {
        const qint64 line = db::toInt(q.at(r, 0));
        if (!dates.contains(line))
            dates.insert(line, db::toDate(q.at(r, 1)));
    }
    return dates;
}

// The day a budget counts from: its visa date, else the date of its sheet,
// else today.
QDate BudgetDate(const QDate& visa, const QHash<qint64, QDate>& sheets, qint64 line, const QDate& today)
{
    if (visa.isValid())
        return visa;
    const QDate sheet = sheets.value(line);
    return sheet.isValid() ? sheet : today;
}

// The order-status test of the payment filter, on the order table's alias.
QString OrderStatusTest(int filter, const QString& alias)
{
    switch (filter) {
    case pfPaid: return alias + QStringLiteral(".STATUT=:STATUT AND ");
    case pfUnpaid: return alias + QStringLiteral(".STATUT<>:STATUT AND ");
    default: return QString();
    }
}

// The period's dates and the codes the statements below name, each bound
// when the statement has it.
void SetPeriod(db::Query& q, const TSituationRequest& request)
{
    const QList<QPair<QString, db::Value>> values{
        {QStringLiteral("DATE_D"), db::Value(request.start)},
        {QStringLiteral("DATE_F"), db::Value(request.end)},
        {QStringLiteral("STATUT"), toDbValue(OrderStatus::Paid)},
        {QStringLiteral("IN_FORCE"), db::Value(SheetInForce)},
        {QStringLiteral("USER_ORIGIN"), toDbValue(SheetOrigin::User)},
        {QStringLiteral("CANCELLATION"), toDbValue(SheetOrigin::Cancellation)},
        {QStringLiteral("EXPENSE"), toDbValue(SheetObject::Expense)},
        {QStringLiteral("INVOICE"), toDbValue(ExpenseKind::Invoice)},
        {QStringLiteral("MISSION"), toDbValue(ExpenseKind::Mission)},
        {QStringLiteral("IMPUTATION"), toDbValue(SalaryLineType::Imputation)}};
    for (const auto& [name, value] : values)
        if (q.paramNames().contains(name))
            q.setParam(name, value);
}

// Binds the six figures of `row` to the parameters named after their columns.
void BindFigures(db::Query& q, const TSituationRow& row)
{
    q.setParam(QStringLiteral("CR_AL"), row.crAl);
    q.setParam(QStringLiteral("CR_RV"), row.crRv);
    q.setParam(QStringLiteral("ENG"), row.eng);
    q.setParam(QStringLiteral("PMT"), row.pmt);
    q.setParam(QStringLiteral("SLD"), row.sld);
    q.setParam(QStringLiteral("TAUX"), row.taux);
}

// Binds what names `row` in the situation: its line, codes and title, and
// whether it holds what its heading holds itself.
void BindKey(db::Query& q, const TSituationRow& row)
{
    q.setParam(QStringLiteral("ID_FNM"), row.idFnm);
    q.setParam(QStringLiteral("CHAP"), row.chap);
    q.setParam(QStringLiteral("ART"), row.art);
    q.setParam(QStringLiteral("PAR"), row.par);
    q.setParam(QStringLiteral("INTITULE"), row.intitule);
    q.setParam(QStringLiteral("PROPRE"), qint64(row.headingOwn ? 1 : 0));
}

// Sums of one measure by line: the first column is the line, the last the sum.
QHash<qint64, Currency> SumsByLine(db::Connection& conn, const QString& sql, const TSituationRequest& request)
{
    db::Query q(conn, sql);
    SetPeriod(q, request);
    q.open();
    QHash<qint64, Currency> sums;
    const int last = q.columnCount() - 1;
    for (int r = 0; r < q.rowCount(); ++r) {
        if (db::isNull(q.at(r, 0)))
            continue;
        sums[db::toInt(q.at(r, 0))] += db::toCurrency(q.at(r, last));
    }
    return sums;
}

} // namespace

TSituationRow CorrectedSituationRow(const TSituationRow& row, Currency crAl, Currency crRv, Currency eng, Currency pmt)
{
    TSituationRow r = row;
    r.crAl = crAl;
    r.crRv = crRv;
    r.eng = eng;
    r.pmt = pmt;
    r.sld = crRv - pmt;
    r.taux = SituationRate(pmt, crRv);
    return r;
}

QDate QuarterEnd(int quarter, int year)
{
    const int month = (std::clamp(quarter, 0, 3) + 1) * 3;
    return QDate(year, month, 1).addMonths(1).addDays(-1);
}

struct TSituationStore::LineFigures {
    TSituationRow row;
    qint64 section = 0;
};

TSituationStore::TSituationStore(db::Connection& connection) : m_conn(connection) {}

int TSituationStore::Stages()
{
    return 6;
}

std::vector<TSituationStore::LineFigures> TSituationStore::ComputeLines(const TSituationRequest& request, int section,
                                                                         const Progress& progress)
{
    int stage = 0;
    auto advance = [&] {
        ++stage;
        if (progress)
            progress(stage, Stages());
    };

    // The budget lines, chapter headings included.
    db::Query lines(m_conn, section > 0
                                ? QStringLiteral("SELECT ID_FNM, CHAP, ART, PAR, INTITULE, SECTION, MT_BP, DATE_BP, "
                                                 "MT_BS, DATE_BS FROM FNM WHERE SECTION=:SECTION ORDER BY CHAP, ART, PAR")
                                : QStringLiteral("SELECT ID_FNM, CHAP, ART, PAR, INTITULE, SECTION, MT_BP, DATE_BP, "
                                                 "MT_BS, DATE_BS FROM FNM ORDER BY CHAP, ART, PAR"));
    if (section > 0)
        lines.setParam(QStringLiteral("SECTION"), section);
    lines.open();
    advance();

    // The dates of the primitive and amending budget sheets.
    const QHash<qint64, QDate> primitiveSheets = SheetDates(
        m_conn, QStringLiteral("SELECT ID_FNM, DATE_ENG FROM ENT_ENG WHERE OBJET=:OBJET AND ORIGINE=:ORIGINE "
                               "ORDER BY ID_ENG"),
        {{QStringLiteral("OBJET"), toDbValue(SheetObject::Economy)},
         {QStringLiteral("ORIGINE"), toDbValue(SheetOrigin::PrimitiveBudget)}});
    const QHash<qint64, QDate> amendingSheets = SheetDates(
        m_conn, QStringLiteral("SELECT ID_FNM, DATE_ENG FROM ENT_ENG WHERE ORIGINE=:ORIGINE ORDER BY ID_ENG"),
        {{QStringLiteral("ORIGINE"), toDbValue(SheetOrigin::AmendingBudget)}});
    advance();

    // Transfers up to the end of the period: given less, received more.
    QHash<qint64, Currency> transfers;
    {
        db::Query q(m_conn, QStringLiteral("SELECT ID_FNM, SENS, SUM(MONTANT) AS MT_VIR FROM VIREMENT "
                                           "WHERE DATE_VIR<=:DATE_F GROUP BY ID_FNM, SENS"));
        SetPeriod(q, request);
        q.open();
        for (int r = 0; r < q.rowCount(); ++r) {
            const Currency amount = db::toCurrency(q.at(r, 2));
            transfers[db::toInt(q.at(r, 0))] +=
                fromDb<TransferSide>(Text(q.at(r, 1))) == TransferSide::Giving ? -amount : amount;
        }
    }
    advance();

    // The user's own expense commitments of the period, not cancelled by the
    // end of it (a cancellation writes its key into the cancelled sheet's STATUT).
    QString visa;
    if (request.commitments == cfVisaed)
        visa = QStringLiteral("E.DATE_VISA<=:DATE_F AND ");
    else if (request.commitments == cfNotVisaed)
        visa = QStringLiteral("E.DATE_VISA IS NULL AND ");
    const QHash<qint64, Currency> commitments = SumsByLine(
        m_conn,
        QStringLiteral("SELECT E.ID_FNM, SUM(E.MONTANT) AS MT_ENG FROM ENT_ENG E "
                       "WHERE E.STATUT>=:IN_FORCE AND E.ORIGINE=:USER_ORIGIN AND E.OBJET=:EXPENSE AND ")
            + visa
            + QStringLiteral("E.DATE_ENG>=:DATE_D AND E.DATE_ENG<=:DATE_F AND "
                             "NOT EXISTS (SELECT 1 FROM ENT_ENG C WHERE C.ID_ENG=E.STATUT AND E.STATUT>:IN_FORCE AND "
                             "C.ORIGINE=:CANCELLATION AND (C.DATE_ENG IS NULL OR C.DATE_ENG<=:DATE_F)) "
                             "GROUP BY E.ID_FNM"),
        request);
    advance();

    // Payment-order lines of the period of the invoices, missions and other
    // expenses, by the line their expense is charged to.
    const QHash<qint64, Currency> expenses = SumsByLine(
        m_conn,
        QStringLiteral("SELECT E.ID_FNM, SUM(A.MONTANT) AS TOT_PMT FROM DET_MDT A "
                       "JOIN ENT_MDT B ON A.ID_MDT=B.ID_MDT "
                       "JOIN DEPENSE E ON E.ID_DEPENSE=A.ID_DETAIL WHERE ")
            + OrderStatusTest(request.payments, QStringLiteral("B"))
            + QStringLiteral("B.DATE_MDT>=:DATE_D AND B.DATE_MDT<=:DATE_F AND "
                             "E.TYPE_DEPENSE IN (:INVOICE, :MISSION) AND E.ID_FNM IS NOT NULL GROUP BY E.ID_FNM"),
        request);
    advance();

    // Gross salary lines charged to a line, each once, whose expense stands on
    // an order of the period.
    const QHash<qint64, Currency> salaries = SumsByLine(
        m_conn,
        QStringLiteral("SELECT A.ID_DETAIL, SUM(A.MONTANT) AS TOT_PMT FROM DET_SALAIRE A "
                       "WHERE A.TYPE_DET=:IMPUTATION AND EXISTS (SELECT 1 FROM DET_MDT B JOIN ENT_MDT C ON C.ID_MDT=B.ID_MDT "
                       "WHERE B.ID_DETAIL=A.ID_DEPENSE AND ")
            + OrderStatusTest(request.payments, QStringLiteral("C"))
            + QStringLiteral("C.DATE_MDT>=:DATE_D AND C.DATE_MDT<=:DATE_F) GROUP BY A.ID_DETAIL"),
        request);
    advance();

    std::vector<LineFigures> out;
    out.reserve(size_t(lines.rowCount()));
    const int cId = lines.columnIndex(QStringLiteral("ID_FNM"));
    const int cChap = lines.columnIndex(QStringLiteral("CHAP"));
    const int cArt = lines.columnIndex(QStringLiteral("ART"));
    const int cPar = lines.columnIndex(QStringLiteral("PAR"));
    const int cTitle = lines.columnIndex(QStringLiteral("INTITULE"));
    const int cSection = lines.columnIndex(QStringLiteral("SECTION"));
    const int cBp = lines.columnIndex(QStringLiteral("MT_BP"));
    const int cDateBp = lines.columnIndex(QStringLiteral("DATE_BP"));
    const int cBs = lines.columnIndex(QStringLiteral("MT_BS"));
    const int cDateBs = lines.columnIndex(QStringLiteral("DATE_BS"));
    for (int r = 0; r < lines.rowCount(); ++r) {
        LineFigures f;
        TSituationRow& row = f.row;
        const qint64 id = db::toInt(lines.at(r, cId));
        row.idFnm = id;
        row.chap = Text(lines.at(r, cChap));
        row.art = Text(lines.at(r, cArt));
        row.par = Text(lines.at(r, cPar));
        row.intitule = db::toText(lines.at(r, cTitle));
        f.section = db::toInt(lines.at(r, cSection));

        const QDate end = request.end;
        const QDate bpDate = BudgetDate(db::toDate(lines.at(r, cDateBp)), primitiveSheets, id, request.today);
        const QDate bsDate = BudgetDate(db::toDate(lines.at(r, cDateBs)), amendingSheets, id, request.today);
        row.crAl = end >= bpDate ? db::toCurrency(lines.at(r, cBp)) : Currency();
        const Currency amending = end >= bsDate ? db::toCurrency(lines.at(r, cBs)) : Currency();
        row.crRv = row.crAl + amending + transfers.value(id);
        row.eng = commitments.value(id);
        // Every payment counts on the line it is charged to, whatever its kind
        // and the line's section: the views differ only by the lines they show.
        row.pmt = salaries.value(id) + expenses.value(id);
        row.sld = row.crRv - row.pmt;
        row.taux = SituationRate(row.pmt, row.crRv);
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<TSituationRow> TSituationStore::LineRows(const TSituationRequest& request, const Progress& progress)
{
    const int section = request.view == svSection1 ? 1 : request.view == svSection2 ? 2 : 0;
    std::vector<LineFigures> figures = ComputeLines(request, section, progress);

    // Chapter sums over every row of the chapter, its heading row included.
    QHash<QString, TSituationSums> chapters;
    for (const LineFigures& f : figures)
        chapters[f.row.chap].addFigures(f.row);
    std::vector<TSituationRow> rows;
    rows.reserve(figures.size());
    for (LineFigures& f : figures) {
        TSituationRow& row = f.row;
        if (row.IsChapter()) {
            // What the heading holds itself shows on its own line, after the
            // chapter's row, which sums it with the chapter's lines.
            std::optional<TSituationRow> own;
            if (!row.crAl.isZero() || !row.crRv.isZero() || !row.eng.isZero() || !row.pmt.isZero()) {
                own = row;
                own->headingOwn = true;
            }
            chapters[row.chap].setFiguresOf(row);
            rows.push_back(std::move(row));
            if (own)
                rows.push_back(std::move(*own));
            continue;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TSituationRow> TSituationStore::RecapRows(const TSituationRequest& request, const Progress& progress)
{
    const std::vector<LineFigures> figures = ComputeLines(request, 0, progress);
    std::vector<TSituationRow> rows;
    for (int section : {1, 2}) {
        TSituationRow row;
        row.idFnm = -2;
        row.chap = QStringLiteral("R");
        row.art = QStringLiteral(".");
        row.par = QStringLiteral(".");
        row.intitule = QStringLiteral("SECTION ") + QString::number(section);
        // Every row of the section, chapter headings included (the recap has
        // no chapter's row).
        TSituationSums sums;
        for (const LineFigures& f : figures)
            if (f.section == section)
                sums.addFigures(f.row);
        sums.setFiguresOf(row);
        rows.push_back(row);
    }
    return rows;
}

bool TSituationStore::HasUndatedOrders()
{
    db::Query q(m_conn, QStringLiteral("SELECT FIRST 1 ID_MDT FROM ENT_MDT WHERE DATE_MDT IS NULL"));
    q.open();
    return !q.isEmpty();
}

bool TSituationStore::Available()
{
    return HasSituationTable(m_conn);
}

void TSituationStore::Replace(const std::vector<TSituationRow>& rows, const TSituationPeriod& period)
{
    // Salary lines without an amount count as 0 and are given it; when
    // another user's display is giving them theirs at this moment, that one
    // does it (only this statement is undone, the display goes on).
    try {
        db::Query(m_conn, QStringLiteral("UPDATE DET_SALAIRE SET MONTANT = 0 WHERE MONTANT IS NULL")).exec();
    } catch (const db::DbError& e) {
        if (!e.isConflict())
            throw;
    }
    db::Query(m_conn, QStringLiteral("DELETE FROM ") + SituationTable).exec();
    db::Query insert(m_conn, QStringLiteral("INSERT INTO ") + SituationTable
                                 + QStringLiteral(" (ID_FNM, CHAP, ART, PAR, INTITULE, CR_AL, CR_RV, ENG, PMT, SLD, "
                                                  "TAUX, PROPRE, DATE_D, DATE_F, TRIMESTRE) VALUES (:ID_FNM, :CHAP, "
                                                  ":ART, :PAR, :INTITULE, :CR_AL, :CR_RV, :ENG, :PMT, :SLD, :TAUX, "
                                                  ":PROPRE, :DATE_D, :DATE_F, :TRIMESTRE)"));
    insert.setParam(QStringLiteral("DATE_D"), period.start);
    insert.setParam(QStringLiteral("DATE_F"), period.end);
    insert.setParam(QStringLiteral("TRIMESTRE"), qint64(period.quarter));
    for (const TSituationRow& row : rows) {
        BindKey(insert, row);
        BindFigures(insert, row);
        insert.exec();
    }
}

namespace {

// The rows in grid order: a heading's chapter row before the row of what it
// holds itself, the two recap rows by their titles.
QString StoredRowsSql()
{
    return QStringLiteral("SELECT * FROM ") + SituationTable + QStringLiteral(" ORDER BY CHAP, ART, PAR, PROPRE, INTITULE");
}

} // namespace

TSituationTotals SituationTotals(const std::vector<TSituationRow>& rows)
{
    TSituationSums sums;
    for (const TSituationRow& row : rows)
        sums.add(row);
    TSituationTotals t;
    t.empty = rows.empty();
    sums.setFiguresOf(t.sums);
    t.sums.taux = sums.rate();
    return t;
}

TListingRows TSituationStore::GridRows()
{
    db::Query q(m_conn, StoredRowsSql());
    return ReadListingRows(q);
}

std::vector<TSituationRow> TSituationStore::RowsOf(const TListingRows& grid)
{
    std::vector<TSituationRow> rows;
    rows.reserve(grid.rows.size());
    for (const std::vector<db::Value>& values : grid.rows)
        rows.push_back(SituationRowOf(QueryRow(&grid.names, &values)));
    return rows;
}

std::vector<TSituationRow> TSituationStore::StoredRows()
{
    return RowsOf(GridRows());
}

TSituationTotals TSituationStore::Totals()
{
    return SituationTotals(StoredRows());
}

std::optional<TSituationPeriod> TSituationStore::Period()
{
    db::Query q(m_conn, QStringLiteral("SELECT FIRST 1 DATE_D, DATE_F, TRIMESTRE FROM ") + SituationTable);
    q.open();
    if (q.isEmpty() || q.isNull(QStringLiteral("DATE_D")) || q.isNull(QStringLiteral("DATE_F")))
        return std::nullopt;
    return TSituationPeriod{q.asDate(QStringLiteral("DATE_D")), q.asDate(QStringLiteral("DATE_F")),
                            int(q.asInt(QStringLiteral("TRIMESTRE")))};
}

QHash<QString, QString> TSituationStore::ChapterTitles()
{
    db::Query q(m_conn, QStringLiteral("SELECT CHAP, INTITULE FROM FNM WHERE ART=:ART AND PAR=:PAR"));
    q.setParam(QStringLiteral("ART"), QString());
    q.setParam(QStringLiteral("PAR"), QString());
    q.open();
    QHash<QString, QString> titles;
    for (int r = 0; r < q.rowCount(); ++r) {
        const QString chapter = Text(q.at(r, 0)).trimmed();
        if (!titles.contains(chapter))
            titles.insert(chapter, db::toText(q.at(r, 1)).trimmed());
    }
    return titles;
}

void TSituationStore::CorrectRow(const TSituationRow& stored, const TSituationRow& corrected)
{
    // The row of the connection's situation named by every key text, given
    // the figures of `figures`: one statement for the row and its chapter's.
    db::Query update(m_conn, QStringLiteral("UPDATE ") + SituationTable
                                 + QStringLiteral(" SET CR_AL=:CR_AL, CR_RV=:CR_RV, ENG=:ENG, PMT=:PMT, SLD=:SLD, "
                                                  "TAUX=:TAUX WHERE ID_FNM=:ID_FNM AND CHAP=:CHAP AND ART=:ART AND "
                                                  "PAR=:PAR AND INTITULE=:INTITULE AND PROPRE=:PROPRE"));
    const auto write = [&update](const TSituationRow& row, const TSituationRow& figures) {
        BindFigures(update, figures);
        BindKey(update, row);
        ExecOnRow(update);
    };
    write(stored, corrected);
    if (stored.IsChapter())
        return;

    // The chapter's row becomes the sum of the chapter's other rows, what
    // its heading holds itself included.
    db::Query q(m_conn, QStringLiteral("SELECT * FROM ") + SituationTable + QStringLiteral(" WHERE CHAP=:CHAP"));
    q.setParam(QStringLiteral("CHAP"), stored.chap);
    const std::vector<TSituationRow> chapter = RowsOf(ReadListingRows(q));
    TSituationSums sums;
    for (const TSituationRow& row : chapter)
        sums.add(row);
    for (const TSituationRow& row : chapter) {
        if (!row.IsChapter())
            continue;
        TSituationRow figures = row;
        sums.setFiguresOf(figures);
        write(row, figures);
    }
}
