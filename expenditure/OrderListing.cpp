/*
 * Reads the payment-order headers through a statement kept for the listing's life, then filters,
 * sorts, totals and relabels the fetched rows in memory with static helpers that find their
 * columns by name. A budget-line filter first asks OrdersOfLine for the orders paying on the line
 * and, on a section-1 line, what each puts on it. SetLineAmounts writes that share into
 * LIB_MONTANT, and RowFilter passes the order set to the shared document filter. DeleteOrder locks
 * the order before DeleteRefusal is decided, so the decision rests on the state the delete acts
 * on.
 */
#include "expenditure/OrderListing.h"

#include "data/BudgetQueries.h"
#include "data/UDM.h"
#include "documents/LineShares.h"
#include "expenditure/OrderStore.h"

#include <algorithm>

namespace {

// Names the detail table and the key, number, date and amount columns that DocumentRowFilter
// matches order rows on.
const TDocumentRows kOrders{QStringLiteral("DET_MDT"), std::nullopt,       QStringLiteral("ID_MDT"),
                            QStringLiteral("NO_MDT"),  QStringLiteral("DATE_MDT"), QStringLiteral("MONTANT"),
                            QString()};

} // namespace

TOrderListing::TOrderListing(Order order) : m_order(order)
{
}

TOrderListing::~TOrderListing() = default;

qint64 TOrderListing::KeyOf(const QueryRow& row)
{
    return row.asInt(QStringLiteral("ID_MDT"));
}

QSet<qint64> TOrderListing::KeysOf(const TListingRows& rows)
{
    QSet<qint64> keys;
    // The column is found by name, so the rows must carry ID_MDT, as those of Read() do.
    const auto id = size_t(rows.names.indexOf(QStringLiteral("ID_MDT")));
    for (const std::vector<db::Value>& row : rows.rows)
        keys.insert(db::toInt(row[id]));
    return keys;
}

TListingRows TOrderListing::RowsOf(const TListingRows& rows, const QSet<qint64>& keys, Currency& total)
{
    const auto id = size_t(rows.names.indexOf(QStringLiteral("ID_MDT")));
    const auto amount = size_t(rows.names.indexOf(QStringLiteral("MONTANT")));
    const auto no = size_t(rows.names.indexOf(QStringLiteral("NO_MDT")));
    const auto date = size_t(rows.names.indexOf(QStringLiteral("DATE_MDT")));
    TListingRows out{rows.names, {}};
    // Reset first, so total holds only the sum of the kept rows; an empty key set gives no rows
    // and a zero total.
    total = Currency();
    for (const std::vector<db::Value>& row : rows.rows) {
        if (!keys.contains(db::toInt(row[id])))
            continue;
        out.rows.push_back(row);
        total += db::toCurrency(row[amount]);
    }
    // Numbers are compared as trimmed text, so "10" sorts before "9" unless both are padded; the
    // stable sort keeps the read order of rows equal on both number and date.
    std::stable_sort(out.rows.begin(), out.rows.end(), [&](const auto& a, const auto& b) {
        const QString na = db::toText(a[no]).trimmed(), nb = db::toText(b[no]).trimmed();
        if (na != nb)
            return na < nb;
        return db::toDate(a[date]) < db::toDate(b[date]);
    });
    return out;
}

TListingRows TOrderListing::Read()
{
    // Built on the first call only, so the ORDER BY chosen at construction holds for the life of
    // the listing; ID_MDT breaks ties between equal numbers.
    if (!m_read)
        m_read = std::make_unique<db::Query>(DM->LURDO,
                                             QStringLiteral("SELECT ID_MDT, NO_MDT, DATE_MDT, MONTANT, NATURE, "
                                                            "MONTANT AS LIB_MONTANT FROM ENT_MDT ")
                                                 + (m_order == Order::LastFirst
                                                        ? QStringLiteral("ORDER BY NO_MDT DESC, ID_MDT DESC")
                                                        : QStringLiteral("ORDER BY NO_MDT, DATE_MDT, ID_MDT")));
    m_read->open();
    // The rows are copied out before the query closes, so the result outlives it.
    TListingRows out{m_read->columnNames(), m_read->rows()};
    m_read->close();
    return out;
}

TLineOrders TOrderListing::OrdersOfLine(qint64 idFnm)
{
    TLineOrders line;
    db::Query section(DM->LURDO, QStringLiteral("SELECT SECTION FROM FNM WHERE ID_FNM=:ID_FNM"));
    section.setParam(QStringLiteral("ID_FNM"), idFnm);
    section.open();
    // A line that is not found counts as not a salary line; only SECTION 1 makes it one.
    line.salary = !section.isEmpty() && section.asInt(QStringLiteral("SECTION")) == 1;
    // What each order puts on the line, as the financial situation counts it.
    db::Query q(DM->LURDO, QStringLiteral("SELECT X.ID_MDT, SUM(X.MT) AS MT_IMPUT FROM (") + LineSharesSql()
                               + QStringLiteral(") X GROUP BY X.ID_MDT"));
    BindLineShares(q, idFnm);
    q.open();
    line.orders.reserve(q.rowCount());
    // Every order with a share row enters the set, even when its sum is NULL; only a non-NULL sum
    // gets an amount, so SetLineAmounts leaves LIB_MONTANT NULL for that order.
    for (int r = 0; r < q.rowCount(); ++r) {
        const qint64 id = db::toInt(q.at(r, 0));
        line.orders.insert(id);
        if (!db::isNull(q.at(r, 1)))
            line.amounts.insert(id, db::toCurrency(q.at(r, 1)));
    }
    return line;
}

void TOrderListing::SetLineAmounts(TListingRows& rows, const std::optional<TLineOrders>& line)
{
    const int id = int(rows.names.indexOf(QStringLiteral("ID_MDT")));
    const int amount = int(rows.names.indexOf(QStringLiteral("MONTANT")));
    const int lib = int(rows.names.indexOf(QStringLiteral("LIB_MONTANT")));
    // With no line, or with a line outside section 1, LIB_MONTANT just repeats MONTANT.
    const bool salary = line && line->salary;
    for (std::vector<db::Value>& r : rows.rows) {
        if (!salary) {
            r[size_t(lib)] = r[size_t(amount)];
            continue;
        }
        const auto it = line->amounts.constFind(db::toInt(r[size_t(id)]));
        // For example, an order of 400 that puts 150 on the line shows 150; an order absent from
        // amounts shows NULL.
        r[size_t(lib)] = it == line->amounts.constEnd() ? db::Value() : db::Value(*it);
    }
}

TRowFilter TOrderListing::RowFilter(const TOrderCriteria& f, const std::optional<TLineOrders>& line)
{
    return DocumentRowFilter(f, kOrders, line ? line->orders : QSet<qint64>());
}

QString TOrderListing::BudgetLineCaption(qint64 idFnm)
{
    db::Query q(DM->LURDO, QStringLiteral("SELECT CHAP, ART, PAR, INTITULE FROM FNM WHERE ID_FNM=:ID_FNM"));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.open();
    if (q.isEmpty())
        return QString();
    const QString par = q.asString(QStringLiteral("PAR")).trimmed();
    // For example, CHAP "60", ART "2", an empty PAR and INTITULE "Fournitures" give "60.2 -
    // Fournitures"; with PAR "1" the result is "60.2.1 - Fournitures".
    return q.asString(QStringLiteral("CHAP")).trimmed() + QLatin1Char('.') + q.asString(QStringLiteral("ART")).trimmed()
         + (par.isEmpty() ? QString() : QLatin1Char('.') + par) + QStringLiteral(" - ")
         + q.asString(QStringLiteral("INTITULE")).trimmed();
}

bool TOrderListing::HasNumber(const QueryRow& row, qint64 number)
{
    bool ok = false;
    // The stored text is trimmed and then read as an integer: "0012" gives 12 and matches, while
    // "12A" fails to read and matches nothing.
    const qint64 stored = row.asString(QStringLiteral("NO_MDT")).trimmed().toLongLong(&ok);
    return ok && stored == number;
}

TVerdict TOrderListing::DeleteRefusal(qint64 idMdt)
{
    // A fresh store on each call, so its kept statements last only for this check.
    TOrderStore store;
    if (!store.Exists(idMdt))
        return TRefusal{QStringLiteral("Ce mandat n'existe plus !")};
    if (const std::optional<TRegulHold> hold = store.OnRegularisationSheet(idMdt))
        return TRefusal{HeldDocumentRefusal(QStringLiteral("Ce mandat"), *hold, QStringLiteral("Suppression impossible."))};
    return std::nullopt;
}

TVerdict TOrderListing::DeleteOrder(qint64 idMdt)
{
    TOrderStore store;
    // The lock comes first because a regularisation adding the order locks it too; the result is
    // not tested here, since DeleteRefusal reports a gone order through Exists.
    store.LockOrder(idMdt);
    TVerdict refusal = DeleteRefusal(idMdt);
    if (!refusal)
        store.DeleteOrder(idMdt);
    return refusal;
}
