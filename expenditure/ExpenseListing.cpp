#include "expenditure/ExpenseListing.h"

#include "data/KeptStatement.h"
#include "documents/DocumentLines.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

// The document holding an expense, as the listing shows it.
struct Holder {
    db::Value id, number, date;
    bool cancelled = false;
};

// What holds an expense: the first order and the first sheet shown, and
// whether it is mandated (on an order line) and committed (on a line of a
// sheet that no cancellation points to).
struct Held {
    Holder order, sheet;
    bool mandated = false;
    bool committed = false;
};

db::Query& Opened(std::unique_ptr<db::Query>& query, const QString& sql)
{
    db::Query& q = KeptStatement(query, sql);
    q.open();
    return q;
}

// The expense's own columns a listing row starts with, as both reads select them.
const QString kExpenseColumns = QStringLiteral("ID_DEPENSE, TYPE_DEPENSE, NO_DEPENSE, DATE_DEPENSE, ID_FNM, ID_BEN, "
                                               "MONTANT, OBJET");
constexpr size_t kExpenseColumnCount = 8;

// The names of a listing row's columns: the expense's own, then what the
// listing adds to them.
QStringList ListingColumns(const QStringList& expenseColumns)
{
    return expenseColumns
           + QStringList{QStringLiteral("IMPUT"),  QStringLiteral("NOM_BEN"), QStringLiteral("ID_MDT"),
                         QStringLiteral("NO_MDT"), QStringLiteral("DATE_MDT"), QStringLiteral("ID_ENG"),
                         QStringLiteral("NO_ENG"), QStringLiteral("DATE_ENG"), QStringLiteral("DEP_STATE")};
}

// A listing row: the expense's own columns (the first kExpenseColumnCount of
// `expense`), its budget line's label (NULL without a line), its
// beneficiary's name and the documents that hold it.
std::vector<db::Value> ListingRow(const std::vector<db::Value>& expense, db::Value label, const QString& name,
                                  const Held& h)
{
    std::vector<db::Value> row;
    row.reserve(kExpenseColumnCount + 9);
    row.insert(row.end(), expense.begin(), expense.begin() + kExpenseColumnCount);
    row.push_back(std::move(label));
    row.emplace_back(name);
    for (const Holder* holder : {&h.order, &h.sheet}) {
        row.push_back(holder->id);
        row.push_back(holder->number);
        row.push_back(holder->date);
    }
    // As BudgetQueries::GetExpenseState answers.
    row.emplace_back(qint64(toDb(ExpenseStateOf(h.committed, h.mandated))));
    return row;
}

// No kind is stored as -1: it asks for every kind.
qint64 KindParam(std::optional<ExpenseKind> kind)
{
    return kind ? toDb(*kind) : -1;
}

// The sheet line of an expense and the cancellation of its sheet, as the
// queries below bind them.
void BindSheetCodes(db::Query& q)
{
    q.setParam(QStringLiteral("ECONOMY"), toDb(SheetObject::Economy));
    q.setParam(QStringLiteral("CANCELLATION"), toDb(SheetOrigin::Cancellation));
    q.setParam(QStringLiteral("EXPENSE_LINE"), toDb(LineObject::Expense));
}

} // namespace

TExpenseListing::Row TExpenseListing::RowOf(const QueryRow& row)
{
    Row r;
    r.id = row.asInt(QStringLiteral("ID_DEPENSE"));
    r.kind = fromDb<ExpenseKind>(row.asInt(QStringLiteral("TYPE_DEPENSE")));
    r.state = fromDb<ExpenseState>(row.asInt(QStringLiteral("DEP_STATE")));
    r.idMdt = row.isNull(QStringLiteral("ID_MDT")) ? -1 : row.asInt(QStringLiteral("ID_MDT"));
    r.idEng = row.isNull(QStringLiteral("ID_ENG")) ? -1 : row.asInt(QStringLiteral("ID_ENG"));
    return r;
}

TExpenseListing::TExpenseListing() = default;
TExpenseListing::~TExpenseListing() = default;

TListingRows TExpenseListing::Read(std::optional<ExpenseKind> kind)
{
    // The budget lines' labels and the beneficiaries' names by key.
    QHash<qint64, QString> labels;
    db::Query& lines = Opened(m_lines, QStringLiteral("SELECT ID_FNM, CHAP, ART, PAR FROM FNM"));
    labels.reserve(lines.rowCount());
    for (const auto& r : lines.rows())
        labels.insert(db::toInt(r[0]), BudgetLineLabel(db::toText(r[1]).trimmed(), db::toText(r[2]).trimmed(),
                                                       db::toText(r[3]).trimmed()));
    lines.close();
    QHash<qint64, QString> names;
    db::Query& benefs = Opened(m_benefs, QStringLiteral("SELECT ID_BEN, NOM FROM BENEF"));
    names.reserve(benefs.rowCount());
    for (const auto& r : benefs.rows())
        names.insert(db::toInt(r[0]), db::toText(r[1]));
    benefs.close();

    QHash<qint64, Held> held;

    // The first order of each expense, by key, from the order lines. An
    // expense with an order line is mandated, whatever became of the order.
    db::Query& o = Opened(m_orders, QStringLiteral("SELECT D.ID_DETAIL, M.ID_MDT, M.NO_MDT, M.DATE_MDT FROM DET_MDT D "
                                                   "LEFT JOIN ENT_MDT M ON M.ID_MDT=D.ID_MDT"));
    held.reserve(o.rowCount());
    for (const auto& r : o.rows()) {
        Held& h = held[db::toInt(r[0])];
        h.mandated = true;
        if (!db::isNull(r[1]) && (db::isNull(h.order.id) || db::toInt(r[1]) < db::toInt(h.order.id)))
            h.order = Holder{r[1], r[2], r[3]};
    }
    o.close();

    // The first sheet of each expense, from the expense lines of the sheets:
    // a sheet without a cancellation before a cancelled one, then by key.
    db::Query& s = KeptStatement(m_sheets, QStringLiteral(
        "SELECT D.ID_DETAIL, E.ID_ENG, E.NO_ENG, E.DATE_ENG, "
        "       IIF(EXISTS (SELECT 1 FROM ENT_ENG C WHERE C.ID_ORIGINE=D.ID_ENG AND C.OBJET=:ECONOMY "
        "                   AND C.ORIGINE=:CANCELLATION), "
        "           1, 0) AS CANCELLED "
        "FROM DET_ENG D LEFT JOIN ENT_ENG E ON E.ID_ENG=D.ID_ENG WHERE D.OBJET=:EXPENSE_LINE"));
    BindSheetCodes(s);
    s.open();
    for (const auto& r : s.rows()) {
        Held& h = held[db::toInt(r[0])];
        const Holder sheet{r[1], r[2], r[3], db::toInt(r[4]) != 0};
        h.committed = h.committed || !sheet.cancelled;
        if (!db::isNull(sheet.id)
            && (db::isNull(h.sheet.id)
                || std::pair(sheet.cancelled, db::toInt(sheet.id)) < std::pair(h.sheet.cancelled, db::toInt(h.sheet.id))))
            h.sheet = sheet;
    }
    s.close();

    // The expenses as stored; the latest date first (undated ones last), the
    // latest key first within a day: sorted here rather than by the engine,
    // which would sort the whole rows, their texts at full width, for it.
    db::Query& e = KeptStatement(m_expenses, QStringLiteral("SELECT ") + kExpenseColumns
                                                 + QStringLiteral(" FROM DEPENSE WHERE (:KIND = -1 OR TYPE_DEPENSE = :KIND)"));
    e.setParam(QStringLiteral("KIND"), KindParam(kind));
    e.open();
    const std::vector<std::vector<db::Value>>& stored = e.rows();
    std::vector<size_t> order(stored.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const QDate dateA = db::toDate(stored[a][3]), dateB = db::toDate(stored[b][3]);
        if (dateA != dateB)
            return !dateB.isValid() || (dateA.isValid() && dateA > dateB);
        return db::toInt(stored[a][0]) > db::toInt(stored[b][0]);
    });

    TListingRows out;
    out.names = ListingColumns(e.columnNames());
    out.rows.reserve(stored.size());
    const Held none;
    for (size_t i : order) {
        const std::vector<db::Value>& r = stored[i];
        const auto found = held.constFind(db::toInt(r[0]));
        out.rows.push_back(ListingRow(r, db::isNull(r[4]) ? db::Value() : db::Value(labels.value(db::toInt(r[4]))),
                                      names.value(db::toInt(r[5])), found != held.constEnd() ? *found : none));
    }
    e.close();
    return out;
}

TExpenseListing::TFirstRows TExpenseListing::ReadFirst(std::optional<ExpenseKind> kind, int count)
{
    TFirstRows first;
    db::Query& total = KeptStatement(m_count, QStringLiteral("SELECT COUNT(*) FROM DEPENSE "
                                                              "WHERE (:KIND = -1 OR TYPE_DEPENSE = :KIND)"));
    total.setParam(QStringLiteral("KIND"), KindParam(kind));
    total.open();
    first.total = int(db::toInt(total.at(0, 0)));
    total.close();

    // The expenses in the list's order, walked by the descending index on
    // their dates and keys (undated ones last), the first `count` only; each
    // one's budget line and beneficiary by key, its first order and first
    // sheet (one without a cancellation before a cancelled one) and its state
    // by the indexes on the document lines, as Read() finds them.
    db::Query& q = KeptStatement(m_first, QStringLiteral(
        "SELECT Y.*, M.NO_MDT, M.DATE_MDT, E.NO_ENG, E.DATE_ENG FROM ("
        "  SELECT FIRST (:ROWS_WANTED) X.ID_DEPENSE, X.TYPE_DEPENSE, X.NO_DEPENSE, X.DATE_DEPENSE, X.ID_FNM, "
        "         X.ID_BEN, X.MONTANT, X.OBJET, F.ID_FNM AS LINE_FOUND, F.CHAP, F.ART, F.PAR, B.NOM, "
        "         (SELECT MIN(O.ID_MDT) FROM DET_MDT D JOIN ENT_MDT O ON O.ID_MDT=D.ID_MDT "
        "          WHERE D.ID_DETAIL=X.ID_DEPENSE) AS FIRST_MDT, "
        "         (SELECT FIRST 1 S.ID_ENG FROM DET_ENG D JOIN ENT_ENG S ON S.ID_ENG=D.ID_ENG "
        "          WHERE D.OBJET=:EXPENSE_LINE AND D.ID_DETAIL=X.ID_DEPENSE "
        "          ORDER BY IIF(EXISTS (SELECT 1 FROM ENT_ENG C WHERE C.ID_ORIGINE=S.ID_ENG AND C.OBJET=:ECONOMY "
        "                               AND C.ORIGINE=:CANCELLATION), 1, 0), S.ID_ENG) AS FIRST_ENG, "
        "         IIF(EXISTS (SELECT 1 FROM DET_MDT D WHERE D.ID_DETAIL=X.ID_DEPENSE), 1, 0) AS MANDATED, "
        "         IIF(EXISTS (SELECT 1 FROM DET_ENG D WHERE D.OBJET=:EXPENSE_LINE AND D.ID_DETAIL=X.ID_DEPENSE "
        "                     AND NOT EXISTS (SELECT 1 FROM ENT_ENG C WHERE C.ID_ORIGINE=D.ID_ENG "
        "                                     AND C.OBJET=:ECONOMY AND C.ORIGINE=:CANCELLATION)), 1, 0) AS COMMITTED "
        "  FROM DEPENSE X LEFT JOIN FNM F ON F.ID_FNM=X.ID_FNM LEFT JOIN BENEF B ON B.ID_BEN=X.ID_BEN "
        "  WHERE (:KIND = -1 OR X.TYPE_DEPENSE = :KIND) "
        "  ORDER BY X.DATE_DEPENSE DESC, X.ID_DEPENSE DESC) Y "
        "LEFT JOIN ENT_MDT M ON M.ID_MDT=Y.FIRST_MDT LEFT JOIN ENT_ENG E ON E.ID_ENG=Y.FIRST_ENG "
        "ORDER BY Y.DATE_DEPENSE DESC, Y.ID_DEPENSE DESC"));
    q.setParam(QStringLiteral("ROWS_WANTED"), qint64(std::max(0, count)));
    q.setParam(QStringLiteral("KIND"), KindParam(kind));
    BindSheetCodes(q);
    q.open();
    const auto at = [&q](const char* column) { return size_t(q.columnIndex(QString::fromLatin1(column))); };
    const size_t lineFound = at("LINE_FOUND"), chap = at("CHAP"), art = at("ART"), par = at("PAR"), nom = at("NOM"),
                 firstMdt = at("FIRST_MDT"), noMdt = at("NO_MDT"), dateMdt = at("DATE_MDT"), firstEng = at("FIRST_ENG"),
                 noEng = at("NO_ENG"), dateEng = at("DATE_ENG"), mandated = at("MANDATED"), committed = at("COMMITTED");
    first.rows.names = ListingColumns(q.columnNames().mid(0, qsizetype(kExpenseColumnCount)));
    first.rows.rows.reserve(size_t(q.rowCount()));
    for (const auto& r : q.rows()) {
        // An order or a budget line stored twice under one key would repeat
        // the expense: it shows once, as in the whole list.
        if (!first.rows.rows.empty() && db::toInt(first.rows.rows.back()[0]) == db::toInt(r[0]))
            continue;
        Held h;
        h.order = Holder{r[firstMdt], r[noMdt], r[dateMdt]};
        h.sheet = Holder{r[firstEng], r[noEng], r[dateEng]};
        h.mandated = db::toInt(r[mandated]) != 0;
        h.committed = db::toInt(r[committed]) != 0;
        db::Value label;
        if (!db::isNull(r[4]))
            label = db::isNull(r[lineFound]) ? QString()
                                             : BudgetLineLabel(db::toText(r[chap]).trimmed(), db::toText(r[art]).trimmed(),
                                                               db::toText(r[par]).trimmed());
        first.rows.rows.push_back(ListingRow(r, std::move(label), db::toText(r[nom]), h));
    }
    q.close();
    return first;
}

TListingRows TExpenseListing::ReadExpenses(const QList<qint64>& ids)
{
    TListingRows all = Read(std::nullopt);
    const int key = int(all.names.indexOf(QStringLiteral("ID_DEPENSE")));
    QHash<qint64, size_t> byId;
    byId.reserve(qsizetype(all.rows.size()));
    for (size_t r = 0; r < all.rows.size(); ++r)
        byId.insert(db::toInt(all.rows[r][size_t(key)]), r);
    TListingRows picked{all.names, {}};
    picked.rows.reserve(size_t(ids.size()));
    for (qint64 id : ids) {
        const auto it = byId.constFind(id);
        if (it != byId.constEnd())
            picked.rows.push_back(std::move(all.rows[*it]));
    }
    return picked;
}
