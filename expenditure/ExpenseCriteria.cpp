/*
 * Turns one set of filter criteria into two matching tests on expenses: an SQL condition with
 * named parameters for a query, and a predicate on rows already read. Both check the same criteria
 * in the same order, and each criterion counts only when its flag is set (the budget line and the
 * beneficiary also need a chosen key other than -1). The pieces are joined by AND. When no
 * criterion applies, the condition has empty SQL and no parameters, and the row filter is null.
 */
#include "expenditure/ExpenseCriteria.h"

#include "data/RowCriteria.h"

#include <QStringList>

// Binds each collected name and value pair. The names are the placeholders BuildExpenseCondition
// wrote into sql, so the query's text must contain that condition.
void TSqlCondition::BindTo(db::Query& query) const
{
    for (const auto& p : params)
        query.setParam(p.first, p.second);
}

// `prefix` is put before every column name, so "D." gives (D.ID_FNM=:ID_FNM) and the condition can
// name a table alias. The parameter names carry no prefix.
TSqlCondition BuildExpenseCondition(const TFilterCriteria& f, const QString& prefix)
{
    TSqlCondition c;
    QStringList pieces;
    auto column = [&](const char* name) { return prefix + QLatin1String(name); };
    if (const std::optional<ExpenseKind> kind = f.Kind()) {
        pieces << QStringLiteral("(%1=:TYPE_DEPENSE)").arg(column("TYPE_DEPENSE"));
        c.params.append({QStringLiteral("TYPE_DEPENSE"), toDbValue(*kind)});
    }
    // A budget-line filter with no line chosen (-1) adds nothing, the same as an unset flag. The
    // beneficiary check below works the same way.
    if (f.imput && f.idFnm != -1) {
        pieces << QStringLiteral("(%1=:ID_FNM)").arg(column("ID_FNM"));
        c.params.append({QStringLiteral("ID_FNM"), db::Value(f.idFnm)});
    }
    if (f.ByNumber()) {
        // Numbers compare as text; a number left empty bounds nothing.
        if (!f.NumberFrom().isEmpty()) {
            pieces << QStringLiteral("(%1>=:NUM_D)").arg(column("NO_DEPENSE"));
            c.params.append({QStringLiteral("NUM_D"), db::Value(f.NumberFrom())});
        }
        if (!f.NumberTo().isEmpty()) {
            pieces << QStringLiteral("(%1<=:NUM_F)").arg(column("NO_DEPENSE"));
            c.params.append({QStringLiteral("NUM_F"), db::Value(f.NumberTo())});
        }
    }
    // The date and amount ranges are inclusive at both ends and always bind both bounds, unlike
    // the number range, which binds only the bounds that are filled in.
    if (f.date) {
        pieces << QStringLiteral("(%1>=:DATE_D) AND (%1<=:DATE_F)").arg(column("DATE_DEPENSE"));
        c.params.append({QStringLiteral("DATE_D"), db::Value(f.dateFrom)});
        c.params.append({QStringLiteral("DATE_F"), db::Value(f.dateTo)});
    }
    if (f.mt) {
        pieces << QStringLiteral("(%1>=:MT_MIN) AND (%1<=:MT_MAX)").arg(column("MONTANT"));
        c.params.append({QStringLiteral("MT_MIN"), db::Value(f.mtMin)});
        c.params.append({QStringLiteral("MT_MAX"), db::Value(f.mtMax)});
    }
    if (f.ben && f.idBen != -1) {
        pieces << QStringLiteral("(%1=:ID_BEN)").arg(column("ID_BEN"));
        c.params.append({QStringLiteral("ID_BEN"), db::Value(f.idBen)});
    }
    // With no pieces the join gives an empty string, and params stays empty.
    c.sql = pieces.join(QStringLiteral(" AND "));
    return c;
}

// Applies the same criteria as BuildExpenseCondition, this time to rows in memory. Columns are
// read by their plain names, with no prefix.
TRowFilter ExpenseRowFilter(const TFilterCriteria& f)
{
    // The effective flags are worked out once here, so the lambda captures plain values instead of
    // testing the criteria again for each row.
    const std::optional<ExpenseKind> kind = f.Kind();
    const bool imput = f.imput && f.idFnm != -1;
    const bool num = f.ByNumber();
    const bool ben = f.ben && f.idBen != -1;
    // When no criterion applies there is no filter at all: the result is null, not a predicate
    // that accepts every row.
    if (!kind && !imput && !num && !f.date && !f.mt && !ben)
        return nullptr;
    // Captures `f` by value, so the filter keeps the criteria as they were when it was built. A
    // row is rejected at the first criterion it misses.
    return [=](const QueryRow& r) {
        if (kind && !criteria::KeyEquals(r.value(QStringLiteral("TYPE_DEPENSE")), toDb(*kind)))
            return false;
        if (imput && !criteria::KeyEquals(r.value(QStringLiteral("ID_FNM")), f.idFnm))
            return false;
        if (num && !criteria::TextBetween(r.value(QStringLiteral("NO_DEPENSE")), f.NumberFrom(), f.NumberTo()))
            return false;
        if (f.date && !criteria::DateBetween(r.value(QStringLiteral("DATE_DEPENSE")), f.dateFrom, f.dateTo))
            return false;
        if (f.mt && !criteria::AmountBetween(r.value(QStringLiteral("MONTANT")), f.mtMin, f.mtMax))
            return false;
        if (ben && !criteria::KeyEquals(r.value(QStringLiteral("ID_BEN")), f.idBen))
            return false;
        return true;
    };
}
