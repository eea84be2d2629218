/*
 * Turns the listing filter's criteria into a predicate over the rows a commitment-sheet or
 * payment-order listing has fetched. DocumentRowFilter tests each row's chapter, number, budget
 * line, date and amount in memory. For the beneficiary part it first calls DocumentsOfExpenses
 * once, a single SELECT over the document's expense lines joined to DEPENSE, and the predicate
 * looks row keys up in the resulting set. Reset gives the criteria a listing starts from.
 */
#include "documents/DocumentFilter.h"

#include "core/GlobalState.h"
#include "data/RowCriteria.h"
#include "data/UDM.h"

#include <QStringList>

TFilterCriteria TFilterCriteria::Reset()
{
    TFilterCriteria f;
    // FiscalYear is held as text, so it is trimmed before conversion; every other member keeps its
    // default, leaving all switches off.
    const int year = FiscalYear.trimmed().toInt();
    f.dateFrom = QDate(year, 1, 1);
    f.dateTo = QDate(year, 12, 31);
    return f;
}

// Index 0 is the all-kinds entry, so index 3 gives the kind whose code is 2.
std::optional<ExpenseKind> TFilterCriteria::Kind() const
{
    // The list holds "Toutes les dépenses", then the kinds in the order of their codes.
    return kindIndex > 0 ? std::optional(fromDb<ExpenseKind>(kindIndex - 1)) : std::nullopt;
}

QSet<qint64> DocumentsOfExpenses(const TFilterCriteria& f, const TDocumentRows& rows)
{
    // Conditions are gathered only for the criteria that are set and are joined by AND; with none,
    // every document having a line of the table is returned.
    QStringList where;
    if (rows.lineObject)
        where << QStringLiteral("D.OBJET=:OBJET");
    if (f.idBen != -1)
        where << QStringLiteral("E.ID_BEN=:ID_BEN");
    if (f.mtBen)
        where << QStringLiteral("E.MONTANT>=:MT_MIN AND E.MONTANT<=:MT_MAX");
    // The key column and line table are placed in the statement text, while values are bound as
    // parameters; DISTINCT keeps one key per document with several matching lines.
    db::Query q(DM->LURDO, QStringLiteral("SELECT DISTINCT D.%1 FROM %2 D JOIN DEPENSE E ON E.ID_DEPENSE=D.ID_DETAIL")
                                   .arg(rows.key, rows.lineTable)
                               + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))));
    // Each parameter is bound under the same test that added its condition, so every placeholder
    // in the statement gets exactly one value.
    if (rows.lineObject)
        q.setParam(QStringLiteral("OBJET"), toDb(*rows.lineObject));
    if (f.idBen != -1)
        q.setParam(QStringLiteral("ID_BEN"), f.idBen);
    if (f.mtBen) {
        q.setParam(QStringLiteral("MT_MIN"), f.mtMinBen);
        q.setParam(QStringLiteral("MT_MAX"), f.mtMaxBen);
    }
    q.open();
    QSet<qint64> ids;
    ids.reserve(q.rowCount());
    for (int r = 0; r < q.rowCount(); ++r)
        ids.insert(db::toInt(q.at(r, 0)));
    return ids;
}

TRowFilter DocumentRowFilter(const TFilterCriteria& f, const TDocumentRows& rows,
                             const QSet<qint64>& ofLine, const QString& chapter)
{
    // Null rather than an always-true predicate lets the caller skip filtering altogether.
    if (f.IsEmpty() && chapter.isEmpty())
        return nullptr;
    const bool num = f.ByNumber();
    const bool line = f.ByBudgetLine();
    const bool byExpenses = f.ByExpenses();
    // The expense query runs once here, not once per row.
    const QSet<qint64> ofExpenses = byExpenses ? DocumentsOfExpenses(f, rows) : QSet<qint64>();
    // Captured by value, so the criteria, the column names, ofLine and the chapter stay usable
    // after this call returns.
    return [=](const QueryRow& r) {
        if (!chapter.isEmpty() && criteria::CompareStoredText(r.asString(QStringLiteral("CHAP")), chapter) != 0)
            return false;
        if (num && !criteria::TextBetween(r.value(rows.number), f.NumberFrom(), f.NumberTo()))
            return false;
        if (line) {
            // Rows without a budget-line column fall back to the caller's set of document keys on
            // that line.
            const bool onLine = rows.budgetLine.isEmpty() ? ofLine.contains(r.asInt(rows.key))
                                                          : criteria::KeyEquals(r.value(rows.budgetLine), f.idFnm);
            if (!onLine)
                return false;
        }
        if (f.date && !criteria::DateBetween(r.value(rows.date), f.dateFrom, f.dateTo))
            return false;
        if (f.mt && !criteria::AmountBetween(r.value(rows.amount), f.mtMin, f.mtMax))
            return false;
        if (byExpenses && !ofExpenses.contains(r.asInt(rows.key)))
            return false;
        return true;
    };
}
