#include "expenditure/ExpenseListing.h"

#include "data/KeptStatement.h"
#include "documents/DocumentLines.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// The document holding an expense, as the listing shows it.
struct Holder {
    db::Value id, number, date;
};

// What holds an expense, by rows of the statements that read the order lines
// and the sheet lines: the first order and the first sheet shown (-1: none),
// whether that sheet was cancelled, and whether it is mandated (on an order
// line) and committed (on a line of a sheet that no cancellation points to).
struct Held {
    int order = -1;
    int sheet = -1;
    bool sheetCancelled = false;
    bool mandated = false;
    bool committed = false;
};

db::Query& Opened(std::unique_ptr<db::Query>& query, const QString& sql)
{
    db::Query& q = KeptStatement(query, sql);
    q.open();
    return q;
}

// The rows of an opened statement, which it closes.
std::vector<std::vector<db::Value>> Taken(db::Query& q)
{
    std::vector<std::vector<db::Value>> rows = q.takeRows();
    q.close();
    return rows;
}

// The expense's own columns a listing row starts with, as both reads select them.
const QString kExpenseColumns = QStringLiteral("ID_DEPENSE, TYPE_DEPENSE, NO_DEPENSE, DATE_DEPENSE, ID_FNM, ID_BEN, "
                                               "MONTANT, OBJET");
constexpr size_t kExpenseColumnCount = 8;

// The names of the columns the listing adds to the expense's own.
const QStringList kAddedColumns{QStringLiteral("IMPUT"),  QStringLiteral("NOM_BEN"), QStringLiteral("ID_MDT"),
                                QStringLiteral("NO_MDT"), QStringLiteral("DATE_MDT"), QStringLiteral("ID_ENG"),
                                QStringLiteral("NO_ENG"), QStringLiteral("DATE_ENG"), QStringLiteral("DEP_STATE")};

// Makes `row`, an expense's own columns (the first kExpenseColumnCount of
// it, any more dropped), a listing row: its budget line's label (NULL
// without a line), its beneficiary's name, the documents that hold it and
// its state.
void MakeListingRow(std::vector<db::Value>& row, db::Value label, const QString& name, Holder order, Holder sheet,
                    ExpenseState state)
{
    row.resize(kExpenseColumnCount);
    row.reserve(kExpenseColumnCount + size_t(kAddedColumns.size()));
    row.push_back(std::move(label));
    row.emplace_back(name);
    for (Holder* holder : {&order, &sheet}) {
        row.push_back(std::move(holder->id));
        row.push_back(std::move(holder->number));
        row.push_back(std::move(holder->date));
    }
    row.emplace_back(qint64(toDb(state)));
}

// The document of row `index` of `rows` (its key, number and date from
// column 1 on), taken out of them; none for -1.
Holder TakeHolder(std::vector<std::vector<db::Value>>& rows, int index)
{
    if (index < 0)
        return Holder();
    std::vector<db::Value>& r = rows[size_t(index)];
    return Holder{std::move(r[1]), std::move(r[2]), std::move(r[3])};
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
    std::vector<std::vector<db::Value>> orders = Taken(Opened(m_orders, QStringLiteral(
        "SELECT D.ID_DETAIL, M.ID_MDT, M.NO_MDT, M.DATE_MDT FROM DET_MDT D LEFT JOIN ENT_MDT M ON M.ID_MDT=D.ID_MDT")));
    held.reserve(qsizetype(orders.size()));
    for (size_t i = 0; i < orders.size(); ++i) {
        const std::vector<db::Value>& r = orders[i];
        Held& h = held[db::toInt(r[0])];
        h.mandated = true;
        if (!db::isNull(r[1]) && (h.order < 0 || db::toInt(r[1]) < db::toInt(orders[size_t(h.order)][1])))
            h.order = int(i);
    }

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
    std::vector<std::vector<db::Value>> sheets = Taken(s);
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::vector<db::Value>& r = sheets[i];
        Held& h = held[db::toInt(r[0])];
        const bool cancelled = db::toInt(r[4]) != 0;
        h.committed = h.committed || !cancelled;
        if (!db::isNull(r[1])
            && (h.sheet < 0
                || std::pair(cancelled, db::toInt(r[1]))
                       < std::pair(h.sheetCancelled, db::toInt(sheets[size_t(h.sheet)][1])))) {
            h.sheet = int(i);
            h.sheetCancelled = cancelled;
        }
    }

    // The expenses as stored, with room for what the listing adds to them;
    // the latest date first (undated ones last), the latest key first within
    // a day: sorted here rather than by the engine, which would sort the
    // whole rows, their texts at full width, for it.
    db::Query& e = KeptStatement(m_expenses, QStringLiteral("SELECT ") + kExpenseColumns
                                                 + QStringLiteral(" FROM DEPENSE WHERE (:KIND = -1 OR TYPE_DEPENSE = :KIND)"));
    e.setParam(QStringLiteral("KIND"), KindParam(kind));
    e.setRowRoom(int(kAddedColumns.size()));
    e.open();
    TListingRows out;
    out.names = e.columnNames() + kAddedColumns;
    std::vector<std::vector<db::Value>> stored = Taken(e);
    struct Key {
        qint64 day;   // the date's day number; undated: the least
        qint64 id;
        size_t row;
    };
    std::vector<Key> keys;
    keys.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        const QDate date = db::toDate(stored[i][3]);
        keys.push_back(Key{date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min(),
                           db::toInt(stored[i][0]), i});
    }
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b) { return a.day != b.day ? a.day > b.day : a.id > b.id; });

    out.rows.reserve(stored.size());
    const Held none;
    for (const Key& k : keys) {
        std::vector<db::Value>& r = stored[k.row];
        const auto found = held.constFind(k.id);
        const Held& h = found != held.constEnd() ? *found : none;
        db::Value label = db::isNull(r[4]) ? db::Value() : db::Value(labels.value(db::toInt(r[4])));
        // As BudgetQueries::GetExpenseState answers.
        MakeListingRow(r, std::move(label), names.value(db::toInt(r[5])), TakeHolder(orders, h.order),
                       TakeHolder(sheets, h.sheet), ExpenseStateOf(h.committed, h.mandated));
        out.rows.push_back(std::move(r));
    }
    return out;
}

TFirstRows TExpenseListing::ReadFirst(std::optional<ExpenseKind> kind, int count)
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
    first.rows.names = q.columnNames().mid(0, qsizetype(kExpenseColumnCount)) + kAddedColumns;
    first.rows.rows.reserve(size_t(q.rowCount()));
    for (std::vector<db::Value>& r : q.takeRows()) {
        // An order or a budget line stored twice under one key would repeat
        // the expense: it shows once, as in the whole list.
        if (!first.rows.rows.empty() && db::toInt(first.rows.rows.back()[0]) == db::toInt(r[0]))
            continue;
        db::Value label;
        if (!db::isNull(r[4]))
            label = db::isNull(r[lineFound]) ? QString()
                                             : BudgetLineLabel(db::toText(r[chap]).trimmed(), db::toText(r[art]).trimmed(),
                                                               db::toText(r[par]).trimmed());
        const ExpenseState state = ExpenseStateOf(db::toInt(r[committed]) != 0, db::toInt(r[mandated]) != 0);
        MakeListingRow(r, std::move(label), db::toText(r[nom]),
                       Holder{std::move(r[firstMdt]), std::move(r[noMdt]), std::move(r[dateMdt])},
                       Holder{std::move(r[firstEng]), std::move(r[noEng]), std::move(r[dateEng])}, state);
        first.rows.rows.push_back(std::move(r));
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
