/*
 * Builds and runs the SQL for the expense picker's list, and adds a checked expense to a document.
 * ListRows, FirstRows and ListedExpense all use ListSql, which joins each DEPENSE row with its
 * beneficiary's name and a budget-line label and sorts newest first, by date then key. Every list
 * that has a mode filters out the kind that mode excludes. AddExpense locks the expense, then
 * re-reads its state and compares it with what the rules checked before it writes the line through
 * the TExpenseDocument. LockCheckedRows locks the budget lines and the beneficiary the rules read.
 */
#include "expenditure/PickerStore.h"

#include "data/KeptStatement.h"
#include "data/ShownRow.h"
#include "data/UDM.h"
#include "expenditure/ExpenseCriteria.h"

namespace {

// The select of the picker's list, under the conditions `where` (joined by
// AND); `first`: the clause that takes the first rows only.
QString ListSql(const QStringList& where, const QString& first = QString())
{
    // The budget line's label and the beneficiary's name come with each row,
    // through their keys.
    return QStringLiteral("SELECT ") + first + QStringLiteral(" D.ID_DEPENSE, D.NO_DEPENSE, D.DATE_DEPENSE, D.MONTANT, D.TYPE_DEPENSE, D.ID_FNM, "
                          "D.ID_BEN, B.NOM AS NOM_BEN, "
                          "TRIM(F.CHAP) || '-' || TRIM(COALESCE(F.ART, '')) || "
                          "IIF(TRIM(COALESCE(F.PAR, ''))='', '', '-' || TRIM(F.PAR)) AS IMPUT "
                          "FROM DEPENSE D LEFT JOIN BENEF B ON B.ID_BEN=D.ID_BEN "
                          "LEFT JOIN FNM F ON F.ID_FNM=D.ID_FNM ")
        + (where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")))
        + QStringLiteral(" ORDER BY D.DATE_DEPENSE DESC, D.ID_DEPENSE DESC");
}

// What the spending rules looked at: the kind, the budget line, the amount and
// the beneficiary.
bool SameAsChecked(const TExpense& now, const picker::Expense& checked)
{
    // A difference in any of these four fields makes AddExpense report Changed instead of adding
    // the line.
    return now.kind == checked.kind && now.idFnm == checked.idFnm && now.amount == checked.amount
        && now.idBen == checked.idBen;
}

} // namespace

TPickerStore::TPickerStore() = default;
TPickerStore::~TPickerStore() = default;

TListingRows TPickerStore::ListRows(std::optional<picker::Mode> mode, std::optional<ExpenseKind> kind,
                                   const TSqlCondition& condition)
{
    QStringList where;
    // A mode excludes its excluded kind and ignores `kind`; without a mode, `kind` alone filters
    // the list.
    if (mode)
        where << QStringLiteral("D.TYPE_DEPENSE<>:EXCLUDED_KIND");
    else if (kind)
        where << QStringLiteral("D.TYPE_DEPENSE=:LISTED_KIND");
    // The caller's condition is joined by AND, and its parameters are bound after the kind's.
    if (!condition.IsEmpty())
        where << condition.sql;
    db::Query q(DM->LURDO, ListSql(where));
    if (mode)
        q.setParam(QStringLiteral("EXCLUDED_KIND"), toDb(picker::ExcludedKind(*mode)));
    else if (kind)
        q.setParam(QStringLiteral("LISTED_KIND"), toDb(*kind));
    condition.BindTo(q);
    return ReadListingRows(q);
}

TFirstRows TPickerStore::FirstRows(picker::Mode mode, qint64 idDoc, std::optional<ExpenseKind> kind, int count)
{
    // The mode picks the line table, whose Table() and Where() go into both subqueries.
    const TDocumentLineTable lines(mode == picker::Mode::PaymentOrder ? TDocumentLineTable::PaymentOrder
                                                                      : TDocumentLineTable::CommitmentSheet);
    QStringList listed{QStringLiteral("D.TYPE_DEPENSE<>:EXCLUDED_KIND")};
    if (kind)
        listed << QStringLiteral("D.TYPE_DEPENSE=:LINES_KIND");
    const QString kinds = listed.join(QStringLiteral(" AND "));
    // One binder serves both queries, since both use the same kind conditions and document key.
    const auto bind = [&](db::Query& q) {
        q.setParam(QStringLiteral("EXCLUDED_KIND"), toDb(picker::ExcludedKind(mode)));
        lines.BindDocument(q, idDoc);
        if (kind)
            q.setParam(QStringLiteral("LINES_KIND"), toDb(*kind));
    };
    TFirstRows first;
    // The expenses of those kinds less those of the document's lines, counted
    // from its few lines.
    db::Query total(DM->LURDO, QStringLiteral("SELECT (SELECT COUNT(*) FROM DEPENSE D WHERE %1) - "
                                              "(SELECT COUNT(DISTINCT D.ID_DEPENSE) FROM %2 A "
                                              " JOIN DEPENSE D ON D.ID_DEPENSE=A.ID_DETAIL WHERE %3 AND %1) "
                                              "FROM RDB$DATABASE")
                                   .arg(kinds, lines.Table(), lines.Where()));
    bind(total);
    total.open();
    // For example, 120 expenses of the listed kinds with 3 on the document gives a total of 117.
    // COUNT DISTINCT stops an expense that sits on two lines from being subtracted twice.
    first.total = int(db::toInt(total.at(0, 0)));
    db::Query q(DM->LURDO, ListSql({kinds, QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 A WHERE %2 AND "
                                                          "A.ID_DETAIL=D.ID_DEPENSE)")
                                               .arg(lines.Table(), lines.Where())},
                                   QStringLiteral("FIRST (:ROWS_WANTED)")));
    bind(q);
    // A negative count is clamped to 0, which asks for no rows.
    q.setParam(QStringLiteral("ROWS_WANTED"), qint64(std::max(0, count)));
    first.rows = ReadListingRows(q);
    return first;
}

TListingRows TPickerStore::ListedExpense(picker::Mode mode, qint64 idDepense)
{
    // The excluded kind is filtered here too, so an expense of that kind gives no row.
    db::Query& q = KeptStatement(m_listed, ListSql({QStringLiteral("D.TYPE_DEPENSE<>:EXCLUDED_KIND"),
                                                    QStringLiteral("D.ID_DEPENSE=:ID_DEPENSE")}));
    q.setParam(QStringLiteral("EXCLUDED_KIND"), toDb(picker::ExcludedKind(mode)));
    q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
    return ReadListingRows(q);
}

picker::Expense TPickerStore::ExpenseOf(const QueryRow& row)
{
    picker::Expense e;
    e.id = row.asInt(QStringLiteral("ID_DEPENSE"));
    e.kind = fromDb<ExpenseKind>(row.asInt(QStringLiteral("TYPE_DEPENSE")));
    // A NULL key becomes -1, the value picker::Expense uses for no budget line or no beneficiary.
    e.idFnm = row.isNull(QStringLiteral("ID_FNM")) ? -1 : row.asInt(QStringLiteral("ID_FNM"));
    e.amount = row.asCurrency(QStringLiteral("MONTANT"));
    e.idBen = row.isNull(QStringLiteral("ID_BEN")) ? -1 : row.asInt(QStringLiteral("ID_BEN"));
    return e;
}

TPickerStore::Result TPickerStore::AddExpense(TExpenseDocument& document, picker::Mode mode, qint64 idDoc,
                                              const picker::Expense& checked)
{
    Result r;
    // When the lock finds no expense, the result is Gone and nothing is written.
    r.now = m_expenses.LockExpense(checked.id);
    if (!r.now) {
        r.outcome = Outcome::Gone;
        return r;
    }
    // With the expense locked, no other document can take it until this one
    // commits, and one that took it before is seen here.
    const bool order = mode == picker::Mode::PaymentOrder;
    const ExpenseState state = DM->Queries().GetExpenseState(checked.id);
    // Taken is tested before Changed, so an expense that is both reports Taken.
    if (order ? IsMandated(state) : IsCommitted(state)) {
        r.outcome = Outcome::Taken;
        return r;
    }
    if (!SameAsChecked(*r.now, checked)) {
        r.outcome = Outcome::Changed;
        return r;
    }
    // The line takes the amount read under the lock, which is the amount checked.
    r.sync = document.AddExpenseLine(idDoc, checked.id, r.now->amount);
    return r;
}

void TPickerStore::LockCheckedRows(const QList<qint64>& budgetLines, qint64 idBen)
{
    // Keys of 0 or less, such as -1 for no budget line, are not locked.
    for (qint64 idFnm : budgetLines)
        if (idFnm > 0)
            LockRow(QStringLiteral("FNM"), QStringLiteral("ID_FNM"), idFnm);
    if (idBen > 0)
        LockRow(QStringLiteral("BENEF"), QStringLiteral("ID_BEN"), idBen);
}
