#include "budget/CommitmentListing.h"

#include "budget/SheetStore.h"
#include "data/BudgetQueries.h"
#include "data/KeptStatement.h"
#include "data/RowCriteria.h"
#include "data/ShownRow.h"
#include "data/UDM.h"
#include "documents/DocumentLines.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

// The columns of a sheet as the listing reads them, then those it adds.
const QStringList kSheetColumns{QStringLiteral("ID_FNM"), QStringLiteral("ID_ENG"), QStringLiteral("NO_ENG"),
                                QStringLiteral("DATE_ENG"), QStringLiteral("MONTANT"), QStringLiteral("NO_VISA"),
                                QStringLiteral("STATUT"), QStringLiteral("DATE_VISA"), QStringLiteral("OBJET"),
                                QStringLiteral("ORIGINE"), QStringLiteral("ID_ORIGINE")};
const QStringList kAddedColumns{QStringLiteral("CHAP"), QStringLiteral("ART"), QStringLiteral("PAR"),
                                QStringLiteral("OLD_SOLDE"), QStringLiteral("NEW_SOLDE"), QStringLiteral("IMPUT")};
enum { cFnm, cId, cNo, cDate, cAmount, cVisa, cStatut, cDateVisa, cObjet, cOrigine, cIdOrigine, cChap, cArt, cPar,
       cOld, cNew, cImput, cColumns };

// How many budget lines one statement of the first screen reads the sheets of.
constexpr int kLinesPerRead = 16;

// The statement that reads the sheets' columns, `condition` after it.
QString SelectSheets(const QString& condition = QString())
{
    return QStringLiteral("SELECT ") + kSheetColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ENT_ENG")
           + condition;
}

// Orders two stored texts as the engine does for ORDER BY: NULL first, then
// code by code, trailing blanks ignored.
int CompareText(const db::Value& a, const db::Value& b)
{
    const bool na = db::isNull(a), nb = db::isNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    return criteria::CompareStoredText(db::toText(a), db::toText(b));
}

// A stored OBJET; a NULL one counts as an expense sheet.
SheetObject ObjectOf(const db::Value& objet)
{
    return db::isNull(objet) ? SheetObject::Expense : fromDb<SheetObject>(db::toInt(objet));
}

// The budget lines the sheets stand on, each at a place of its own: its key,
// chapter, article, paragraph and label, and its rank in the listing's order
// of lines. Place 0 holds the sheets without a line; a sheet on a line no
// longer stored has a place of its own, without chapter, article or
// paragraph, like place 0.
class TLines {
public:
    static constexpr int NoLine = 0;
    struct Line {
        qint64 key = -1;
        db::Value chap, art, par;
        QString label;
        int rank = 0;
    };

    // From the rows of "SELECT ID_FNM, CHAP, ART, PAR FROM FNM"; a key
    // stored twice is the last row's line.
    explicit TLines(const std::vector<std::vector<db::Value>>& stored)
    {
        m_lines.reserve(stored.size() + 1);
        m_lines.push_back(Line{-1, {}, {}, {}, BudgetLineLabel(QString(), QString(), QString())});
        m_places.reserve(qsizetype(stored.size()));
        for (const std::vector<db::Value>& r : stored) {
            Line line{db::toInt(r[0]), r[1], r[2], r[3],
                      BudgetLineLabel(db::toText(r[1]).trimmed(), db::toText(r[2]).trimmed(),
                                      db::toText(r[3]).trimmed())};
            const auto found = m_places.constFind(line.key);
            if (found != m_places.constEnd()) {
                m_lines[size_t(*found)] = std::move(line);
                continue;
            }
            m_places.insert(line.key, int(m_lines.size()));
            m_lines.push_back(std::move(line));
        }
    }

    // The place of a sheet's ID_FNM.
    int PlaceOf(const db::Value& idFnm)
    {
        if (db::isNull(idFnm))
            return NoLine;
        const qint64 key = db::toInt(idFnm);
        const auto found = m_places.constFind(key);
        if (found != m_places.constEnd())
            return *found;
        const int place = int(m_lines.size());
        m_places.insert(key, place);
        Line gone = m_lines[NoLine];
        gone.key = key;
        m_lines.push_back(std::move(gone));
        return place;
    }

    // Ranks the places in the order chapter, article, paragraph (NULL
    // first), equal keys equal ranks; once every place is known.
    void Order()
    {
        std::vector<int> order(m_lines.size());
        std::iota(order.begin(), order.end(), 0);
        const auto compare = [this](int a, int b) {
            const Line &x = m_lines[size_t(a)], &y = m_lines[size_t(b)];
            if (const int c = CompareText(x.chap, y.chap))
                return c;
            if (const int c = CompareText(x.art, y.art))
                return c;
            return CompareText(x.par, y.par);
        };
        std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
        int rank = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && compare(order[i - 1], order[i]) != 0)
                ++rank;
            m_lines[size_t(order[i])].rank = rank;
        }
    }

    const Line& at(int place) const { return m_lines[size_t(place)]; }
    int count() const { return int(m_lines.size()); }

private:
    std::vector<Line> m_lines;
    QHash<qint64, int> m_places;
};

// The listing's rows of `sheets` (rows of kSheetColumns), in its order
// (chapter, article, paragraph, number, key) with their lines' columns and
// balances. Every sheet of a line the sheets stand on must be among them: a
// balance runs through all of its line's sheets.
//
// The old balance of a sheet: the shares of the line's sheets numbered before
// it, the numbers compared as stored text (BudgetQueries::
// CommitmentBalanceBefore). A sheet's share is its absolute amount, a credit
// when it is not an expense sheet, a commitment when it is (a NULL OBJET
// too); sheets without a number or an amount take no part, and a sheet
// without a line or a number has no balance before it.
std::vector<std::vector<db::Value>> Listed(std::vector<std::vector<db::Value>> sheets, TLines& lines)
{
    // What orders a sheet, read once: the comparisons never convert a value.
    struct Key {
        int rank = 0;
        int place = 0;
        bool numbered = false;
        criteria::StoredTextKey number;
        qint64 id = 0;
        size_t row = 0;
    };
    std::vector<Key> keys;
    keys.reserve(sheets.size());
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::vector<db::Value>& r = sheets[i];
        keys.push_back(Key{0, lines.PlaceOf(r[cFnm]), !db::isNull(r[cNo]), criteria::StoredTextKey(r[cNo]),
                           db::toInt(r[cId]), i});
    }
    lines.Order();
    for (Key& k : keys)
        k.rank = lines.at(k.place).rank;
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.numbered != b.numbered)
            return !a.numbered;
        if (a.numbered)
            if (const int order = a.number.compare(b.number))
                return order < 0;
        return a.id < b.id;
    });

    // In this order a line's numbers come in order: its balance runs on, a
    // number shared by several sheets counted once they have all passed.
    struct Running {
        Currency before, same;
        criteria::StoredTextKey number;
        bool started = false;
    };
    std::vector<Running> running(size_t(lines.count()));
    std::vector<std::vector<db::Value>> out;
    out.reserve(sheets.size());
    for (const Key& k : keys) {
        std::vector<db::Value> row = std::move(sheets[k.row]);
        Currency before;
        if (k.place != TLines::NoLine && k.numbered) {
            Running& line = running[size_t(k.place)];
            if (!line.started || k.number.compare(line.number) != 0) {
                line.before += line.same;
                line.same = Currency();
                line.number = k.number;
                line.started = true;
            }
            before = line.before;
            if (!db::isNull(row[cAmount])) {
                const Currency amount = db::toCurrency(row[cAmount]).abs();
                line.same += ObjectOf(row[cObjet]) != SheetObject::Expense ? amount : -amount;
            }
        }
        const Currency after = BudgetQueries::CommitmentBalanceAfter(before, ObjectOf(row[cObjet]),
                                                                     db::toCurrency(row[cAmount]));
        const TLines::Line& line = lines.at(k.place);
        row.reserve(cColumns);
        row.insert(row.end(), {line.chap, line.art, line.par, before, after, line.label});
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

TCommitmentListing::TCommitmentListing() = default;
TCommitmentListing::~TCommitmentListing() = default;

TCommitmentListing::Row TCommitmentListing::RowOf(const QueryRow& row)
{
    Row r;
    r.idEng = row.asInt(QStringLiteral("ID_ENG"));
    r.idFnm = row.asInt(QStringLiteral("ID_FNM"));
    r.number = row.asString(QStringLiteral("NO_ENG"));
    r.origine = fromDb<SheetOrigin>(row.asString(QStringLiteral("ORIGINE")));
    r.visa = row.asString(QStringLiteral("NO_VISA"));
    r.statut = row.asInt(QStringLiteral("STATUT"));
    r.objet = fromDb<SheetObject>(row.asInt(QStringLiteral("OBJET")));
    return r;
}

QHash<qint64, QString> TCommitmentListing::LastNumbers(const TListingRows& rows)
{
    QHash<qint64, QString> last;
    const int idFnm = rows.names.indexOf(QStringLiteral("ID_FNM"));
    const int noEng = rows.names.indexOf(QStringLiteral("NO_ENG"));
    for (const std::vector<db::Value>& r : rows.rows) {
        if (db::isNull(r[size_t(idFnm)]) || db::isNull(r[size_t(noEng)]))
            continue;
        const qint64 line = db::toInt(r[size_t(idFnm)]);
        const QString number = db::toText(r[size_t(noEng)]);
        auto it = last.find(line);
        if (it == last.end())
            last.insert(line, number);
        else if (criteria::CompareStoredText(number, *it) > 0)
            *it = number;
    }
    return last;
}

std::vector<std::vector<db::Value>> TCommitmentListing::ReadLines()
{
    db::Query& l = KeptStatement(m_lines, QStringLiteral("SELECT ID_FNM, CHAP, ART, PAR FROM FNM"));
    l.open();
    std::vector<std::vector<db::Value>> lines = l.takeRows();
    l.close();
    return lines;
}

TListingRows TCommitmentListing::Read()
{
    // The sheets and the budget lines are read as stored; the order and the
    // balances are made here: the engine would sort the whole rows three
    // times for them (the listing's order and the two running sums).
    TLines lines(ReadLines());
    db::Query& q = KeptStatement(m_read, SelectSheets());
    q.setRowRoom(int(kAddedColumns.size()));
    q.open();
    std::vector<std::vector<db::Value>> sheets = q.takeRows();
    q.close();
    return TListingRows{kSheetColumns + kAddedColumns, Listed(std::move(sheets), lines)};
}

TFirstRows TCommitmentListing::ReadFirst(int count, Counted counted)
{
    // How many sheets of those counted each line holds, and the year's count.
    TLines lines(ReadLines());
    db::Query& c = counted == Counted::Every
                       ? KeptStatement(m_counts, QStringLiteral("SELECT ID_FNM, COUNT(*) FROM ENT_ENG GROUP BY ID_FNM"))
                       : KeptStatement(m_cancellableCounts,
                                       QStringLiteral("SELECT ID_FNM, COUNT(*) FROM ENT_ENG WHERE ID_FNM > 0 AND "
                                                      "COALESCE(ORIGINE, :USER_ORIGIN) = :USER_ORIGIN AND "
                                                      "COALESCE(STATUT, :IN_FORCE) = :IN_FORCE GROUP BY ID_FNM"));
    if (counted == Counted::Cancellable) {
        c.setParam(QStringLiteral("USER_ORIGIN"), toDb(SheetOrigin::User));
        c.setParam(QStringLiteral("IN_FORCE"), SheetInForce);
    }
    c.open();
    std::vector<int> held;
    TFirstRows first;
    for (const std::vector<db::Value>& r : c.rows()) {
        const size_t place = size_t(lines.PlaceOf(r[0]));
        held.resize(std::max(held.size(), place + 1));
        held[place] += int(db::toInt(r[1]));
        first.total += int(db::toInt(r[1]));
    }
    c.close();
    held.resize(size_t(lines.count()));
    lines.Order();

    // The lines in the listing's order, the lines of one rank together,
    // until they hold `count` sheets of those counted.
    std::vector<int> order;
    for (int place = 0; place < lines.count(); ++place)
        if (held[size_t(place)] > 0)
            order.push_back(place);
    std::sort(order.begin(), order.end(),
              [&lines](int a, int b) { return lines.at(a).rank < lines.at(b).rank; });
    std::vector<int> taken;
    int rows = 0;
    for (int place : order) {
        if (rows >= count && (taken.empty() || lines.at(place).rank != lines.at(taken.back()).rank))
            break;
        taken.push_back(place);
        rows += held[size_t(place)];
    }

    // Their sheets, by the index on the sheets' lines.
    std::vector<std::vector<db::Value>> sheets;
    sheets.reserve(size_t(rows));
    const auto fetch = [&sheets](db::Query& q) {
        q.setRowRoom(int(kAddedColumns.size()));
        q.open();
        for (std::vector<db::Value>& r : q.takeRows())
            sheets.push_back(std::move(r));
        q.close();
    };
    std::vector<qint64> keys;
    for (int place : taken) {
        if (place == TLines::NoLine)
            fetch(KeptStatement(m_firstUnlined, SelectSheets(QStringLiteral(" WHERE ID_FNM IS NULL"))));
        else
            keys.push_back(lines.at(place).key);
    }
    if (!keys.empty()) {
        QStringList params;
        for (int i = 0; i < kLinesPerRead; ++i)
            params << QStringLiteral(":LINE%1").arg(i);
        db::Query& q = KeptStatement(m_firstLines, SelectSheets(QStringLiteral(" WHERE ID_FNM IN (")
                                                                + params.join(QStringLiteral(", ")) + QLatin1Char(')')));
        for (size_t from = 0; from < keys.size(); from += kLinesPerRead) {
            // The last read repeats its first line where it has fewer lines.
            const size_t lineCount = std::min(keys.size() - from, size_t(kLinesPerRead));
            for (size_t i = 0; i < size_t(kLinesPerRead); ++i)
                q.setParam(QStringLiteral("LINE%1").arg(i), keys[from + (i < lineCount ? i : 0)]);
            fetch(q);
        }
    }
    first.rows = TListingRows{kSheetColumns + kAddedColumns, Listed(std::move(sheets), lines)};
    return first;
}

bool TCommitmentListing::Cancellable(const std::vector<db::Value>& row)
{
    return !db::isNull(row[cFnm]) && db::toInt(row[cFnm]) > 0
           && (db::isNull(row[cOrigine]) || fromDb<SheetOrigin>(db::toText(row[cOrigine])) == SheetOrigin::User)
           && (db::isNull(row[cStatut]) || db::toInt(row[cStatut]) == SheetInForce);
}

TRowFilter TCommitmentListing::RowFilter(const TCommitmentCriteria& f, const QString& chapter)
{
    static const TDocumentRows sheets{QStringLiteral("DET_ENG"), LineObject::Expense, QStringLiteral("ID_ENG"),
                                      QStringLiteral("NO_ENG"), QStringLiteral("DATE_ENG"), QStringLiteral("MONTANT"),
                                      QStringLiteral("ID_FNM")};
    return DocumentRowFilter(f, sheets, {}, chapter);
}

qint64 TCommitmentListing::FindBudgetLine(const QString& chap, const QString& art, const QString& par)
{
    db::Query q(DM->LURDO, QStringLiteral("SELECT FIRST 1 ID_FNM FROM FNM WHERE CHAP=:CHAP AND "
                                          "COALESCE(ART, '')=:ART AND COALESCE(PAR, '')=:PAR ORDER BY ID_FNM"));
    q.setParam(QStringLiteral("CHAP"), chap);
    q.setParam(QStringLiteral("ART"), art);
    q.setParam(QStringLiteral("PAR"), par);
    q.open();
    return q.isEmpty() ? -1 : q.asInt(QStringLiteral("ID_FNM"));
}

TVerdict TCommitmentListing::DeleteRefusal(qint64 idEng)
{
    // The sheet and its line locked first: no line can be added to the sheet,
    // and no later sheet given to the line, until the deletion ends.
    TSheetStore sheets;
    // A sheet whose line is gone (older data) may still go.
    const std::optional<TSheet> sheet = sheets.LockSheet(idEng);
    if (sheet && sheet->idFnm > 0)
        LockRow(QStringLiteral("FNM"), QStringLiteral("ID_FNM"), sheet->idFnm);
    db::Query q(DM->LURDO, QStringLiteral("SELECT A.NO_ENG, A.ORIGINE, A.NO_VISA, A.STATUT, "
                                          "(SELECT MAX(B.NO_ENG) FROM ENT_ENG B WHERE B.ID_FNM=A.ID_FNM) AS LAST_NO "
                                          "FROM ENT_ENG A WHERE A.ID_ENG=:ID_ENG"));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    q.open();
    if (q.isEmpty())
        return TRefusal{QStringLiteral("Cette fiche n'existe plus !")};
    if (!q.asString(QStringLiteral("NO_VISA")).trimmed().isEmpty())
        return TRefusal{QStringLiteral("Fiche visée, suppression impossible !")};
    if (fromDb<SheetOrigin>(q.asString(QStringLiteral("ORIGINE"))) != SheetOrigin::User)
        return TRefusal{QStringLiteral("Seules les fiches d'engagement de dépenses se suppriment ici !")};
    if (q.asInt(QStringLiteral("STATUT")) != SheetInForce)
        return TRefusal{QStringLiteral("Cette fiche est annulée, suppression impossible !")};
    const QString number = q.asString(QStringLiteral("NO_ENG"));
    if (!number.trimmed().isEmpty() && !q.isNull(QStringLiteral("LAST_NO"))
        && criteria::CompareStoredText(q.asString(QStringLiteral("LAST_NO")), number) != 0)
        return TRefusal{QStringLiteral("Seule la dernière fiche d'une imputation peut être supprimée !")};
    // An expense a payment order pays stays committed: its sheet goes only
    // once the orders have let it go.
    const QStringList orders = sheets.PayingOrders(idEng);
    if (!orders.isEmpty())
        return TRefusal{TSheetStore::PaidExpensesRefusal(orders, TSheetStore::Unpaying::Deletion)};
    return std::nullopt;
}
