/*
 * Implements db::Query over the client library's dynamic SQL calls. setSql turns ":NAME" markers
 * into "?" and records the names. On the first run, prepare describes the columns and inputs. run
 * then binds each value in the described input type, executes on the read or the write
 * transaction, and reads rows or the affected count. Each Query::Impl registers in its
 * connection's handle set, so the connection can drop its prepared statements or cut the link. A
 * partial select keeps its cursor and transaction pointer until fetchRows reaches the end, fails,
 * or the query closes.
 */
#include "db/Database.h"

#include "db/Native.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace db {

namespace {

// Owns one XSQLDA block from calloc, freed on resize and on destruction. Copying is deleted so
// that no two owners free the same block.
struct SqlDa {
    XSQLDA* p = nullptr;
    SqlDa() = default;
    SqlDa(const SqlDa&) = delete;
    SqlDa& operator=(const SqlDa&) = delete;
    ~SqlDa() { std::free(p); }
    void resize(int n)
    {
        std::free(p);
        // At least one variable is allocated, so a statement with no columns or parameters still
        // gets a valid descriptor. sqln records the capacity; the engine fills sqld with the count
        // it needs.
        p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n < 1 ? 1 : n)));
        p->version = SQLDA_VERSION1;
        p->sqln = short(n < 1 ? 1 : n);
    }
    // Zero before the first resize, when no descriptor exists yet.
    int count() const { return p ? p->sqld : 0; }
};

// An alias wins over the column's own name: "SELECT A AS X" gives "X".
QString sqlvarName(const XSQLVAR& v)
{
    if (v.aliasname_length > 0)
        return QString::fromUtf8(v.aliasname, v.aliasname_length);
    return QString::fromUtf8(v.sqlname, v.sqlname_length);
}

// A name starts with a letter or underscore and goes on with letters, digits, "_" or "$". So ":1"
// is not a parameter.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Replaces each ":NAME" outside quotes and comments by "?" and lists the names
// in order of appearance (upper-case).
QString parseParams(const QString& sql, QStringList& order)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Quoted text is copied up to its closing quote, and an unclosed quote copies the rest. A
        // doubled quote '' closes one run and opens the next, so its content is still skipped.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                // "::" and longer runs of colons are not parameters.
                qsizetype j = i;
                while (j < n && sql[j] == QLatin1Char(':'))
                    ++j;
                out += QStringView(sql).mid(i, j - i);
                i = j;
            } else if (i + 1 < n && isIdentStart(sql[i + 1])) {
                qsizetype j = i + 1;
                while (j < n && isIdentChar(sql[j]))
                    ++j;
                order << sql.mid(i + 1, j - i - 1).toUpper();
                out += QLatin1Char('?');
                i = j;
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

// The XSQLVAR entries of both descriptors point into the buffer vectors below. These must stay
// alive and unmoved from binding until the execute or the last fetch.
struct Query::Impl {
    Connection::Handles* h = nullptr;  // null once the connection is gone
    isc_stmt_handle stmt = 0;
    QString nativeSql;                 // the text with "?" in place of the names
    QStringList order;                 // parameter name of each "?"
    QStringList distinct;              // distinct names in order of appearance
    std::map<QString, Value> values;   // by upper-case name
    SqlDa in;
    SqlDa out;
    std::vector<XSQLVAR> described;    // input variables as the engine described them
    int type = 0;                      // statement type
    // A select opened for part of its rows keeps its cursor open, on the
    // transaction it ran on, until the rest is fetched or the query closes.
    bool cursorOpen = false;
    // fetchRows makes this transaction the running one, so blobs of later fetches are read where
    // the cursor was opened.
    isc_tr_handle* cursorTr = nullptr;
    // Values each fetched row has room for beyond its columns.
    int rowRoom = 0;

    // Buffers of one execution.
    std::vector<QByteArray> inBuffers;
    std::vector<short> inNulls;
    std::vector<QByteArray> outBuffers;
    std::vector<short> outNulls;

    // DSQL_close ends the cursor but keeps the prepared statement, so the query executes again
    // without preparing. The flags are cleared even when the connection is gone.
    void closeCursor()
    {
        if (cursorOpen && stmt && h && h->db) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &stmt, DSQL_close);
        }
        cursorOpen = false;
        cursorTr = nullptr;
    }

    // stmt is zeroed in every case, so the next run prepares again; run tests !q.stmt for this.
    void unprepare()
    {
        cursorOpen = false;
        cursorTr = nullptr;
        if (stmt && h && h->db) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
        }
        stmt = 0;
    }
};

// Each registered query loses its prepared statement but keeps its text and parameters, and
// prepares again on its next run.
void Connection::Handles::dropStatements()
{
    for (Query::Impl* q : queries)
        q->unprepare();
}

// With h null, later runs raise "not connected". The destructor also skips erasing from a set that
// no longer exists.
void Connection::Handles::detachQueries()
{
    for (Query::Impl* q : queries)
        q->h = nullptr;
    queries.clear();
}

// The Impl is registered before setSql, so the connection can reach it from the start.
Query::Query(Connection& connection, const QString& sql) : m_conn(&connection), d(std::make_unique<Impl>())
{
    d->h = &connection.handles();
    d->h->queries.insert(d.get());
    setSql(sql);
}

Query::~Query()
{
    // Closing comes first so that an open cursor is closed before the statement is dropped.
    close();
    d->unprepare();
    if (d->h)
        d->h->queries.erase(d.get());
}

void Query::setSql(const QString& sql)
{
    // The old prepared statement belongs to the old text, so it is dropped before the text
    // changes. Values are cleared too and must be set again.
    close();
    d->unprepare();
    m_sql = sql;
    d->order.clear();
    d->distinct.clear();
    d->values.clear();
    m_columns.clear();
    d->nativeSql = parseParams(sql, d->order);
    for (const QString& name : std::as_const(d->order))
        if (!d->distinct.contains(name))
            d->distinct << name;
}

QStringList Query::paramNames() const
{
    return d->distinct;
}

void Query::setParam(const QString& name, const Value& value)
{
    // ":id", "id" and "ID" all give the key ID.
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1).toUpper() : name.toUpper();
    if (!d->distinct.contains(key))
        raiseText(QStringLiteral("Paramètre inconnu : %1").arg(name));
    // The value stays until clearParams or setSql. A name never set binds NULL when the statement
    // runs.
    d->values[key] = value;
}

void Query::clearParams()
{
    d->values.clear();
}

int Query::columnCount() const
{
    return int(m_columns.size());
}

int Query::columnIndex(const QString& name) const
{
    // Linear search; with two columns of the same name, the first is returned.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Value& Query::value(const QString& name) const
{
    const int column = columnIndex(name);
    if (column < 0)
        raiseText(QStringLiteral("Champ inconnu : %1").arg(name));
    // A cursor past the last row reads NULL instead of failing. An unknown column still raises
    // above.
    if (m_row < 0 || m_row >= rowCount())
        return nullValue();
    return m_rows[size_t(m_row)][size_t(column)];
}

// Only the rows and the cursor go; columns, parameters and the prepared statement stay for the
// next open.
void Query::close()
{
    d->closeCursor();
    m_rows.clear();
    m_row = 0;
    m_open = false;
}

namespace {

// Prepares on the read transaction, since the transaction only serves to resolve names. Execution
// later picks its own transaction.
void prepare(Query::Impl& q, QStringList& columns)
{
    Connection::Handles& h = *q.h;
    isc_tr_handle* tr = h.readTransaction();
    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, &h.db, &q.stmt);
    check(status);
    q.out.resize(20);
    const QByteArray text = h.encode(q.nativeSql);
    isc_dsql_prepare(status, tr, &q.stmt, 0, text.constData(), Dialect, q.out.p);
    // On failure the handle is freed and zeroed, so the next run allocates a new one instead of
    // using a broken statement.
    if (status[0] == 1 && status[1] != 0) {
        ISC_STATUS_ARRAY ignored;
        isc_dsql_free_statement(ignored, &q.stmt, DSQL_drop);
        q.stmt = 0;
        raiseStatus(status);
    }
    // Example: a select of 25 columns reports sqld 25 against sqln 20. The descriptor is resized
    // to 25 and described again.
    if (q.out.p->sqld > q.out.p->sqln) {
        const int n = q.out.p->sqld;
        q.out.resize(n);
        isc_dsql_describe(status, &q.stmt, Dialect, q.out.p);
        check(status);
    }
    q.in.resize(qMax<qsizetype>(q.order.size(), 1));
    isc_dsql_describe_bind(status, &q.stmt, Dialect, q.in.p);
    check(status);
    if (q.in.p->sqld > q.in.p->sqln) {
        const int n = q.in.p->sqld;
        q.in.resize(n);
        isc_dsql_describe_bind(status, &q.stmt, Dialect, q.in.p);
        check(status);
    }
    // The "?" places are paired with the names of order by position, so the two counts must agree
    // before any value is bound.
    if (q.in.p->sqld != q.order.size())
        raiseText(QStringLiteral("Paramètres mal reconnus dans la requête (%1 attendus, %2 trouvés)")
                      .arg(q.in.p->sqld)
                      .arg(q.order.size()));
    // bindValue rewrites the sqlvar entries on every run. Each bind starts from this copy, so it
    // starts from the engine's own types.
    q.described.assign(q.in.p->sqlvar, q.in.p->sqlvar + q.in.p->sqld);

    static const char typeItem[] = {isc_info_sql_stmt_type};
    char info[16] = {};
    isc_dsql_sql_info(status, &q.stmt, sizeof typeItem, typeItem, sizeof info, info);
    check(status);
    q.type = 0;
    // The reply holds an item byte, a two-byte length and the value. type stays 0 when the item is
    // missing.
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = short(isc_vax_integer(info + 1, 2));
        q.type = int(isc_vax_integer(info + 3, len));
    }

    // Output buffers, one per column, in the types the engine described.
    const int n = q.out.p->sqld;
    q.outBuffers.assign(size_t(n), QByteArray());
    q.outNulls.assign(size_t(n), 0);
    columns.clear();
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = q.out.p->sqlvar[i];
        // The low bit of sqltype marks a nullable column. Setting it on every column makes the
        // engine always fill sqlind, which readColumn tests.
        const int t = v.sqltype & ~1;
        int size = v.sqllen;
        if (t == SQL_VARYING)
            size += 2;
        // A VARYING gets two more bytes for its length prefix. For example, sqllen 40 gives a
        // 43-byte buffer with the extra terminating byte. Short types still get at least 9 bytes.
        q.outBuffers[size_t(i)] = QByteArray(qMax(size, 8) + 1, '\0');
        v.sqldata = q.outBuffers[size_t(i)].data();
        v.sqlind = &q.outNulls[size_t(i)];
        v.sqltype = short(t | 1);
        columns << sqlvarName(v);
    }
}

// Reads on h.running, the transaction of the statement being run. isc_segment means a partial
// segment with more to come; isc_segstr_eof ends the loop.
QByteArray readBlob(Connection::Handles& h, ISC_QUAD id)
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    isc_open_blob2(status, &h.db, h.running, &blob, &id, 0, nullptr);
    check(status);
    QByteArray data;
    char segment[32768];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof segment, segment);
        if (rc == 0 || rc == isc_segment) {
            data.append(segment, got);
            continue;
        }
        if (rc == isc_segstr_eof)
            break;
        // The close status is ignored so that the error raised is the read's own.
        ISC_STATUS_ARRAY ignored;
        isc_close_blob(ignored, &blob);
        raiseStatus(status);
    }
    isc_close_blob(status, &blob);
    check(status);
    return data;
}

// Example: 70000 bytes go in three segments of 32768, 32768 and 4464. The blob is made on
// h.running, the transaction the statement then executes on.
ISC_QUAD writeBlob(Connection::Handles& h, const QByteArray& data)
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    isc_create_blob2(status, &h.db, h.running, &blob, &id, 0, nullptr);
    check(status);
    for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
        const qsizetype len = qMin<qsizetype>(32768, data.size() - pos);
        isc_put_segment(status, &blob, (unsigned short)len, data.constData() + pos);
        if (status[0] == 1 && status[1] != 0) {
            ISC_STATUS_ARRAY ignored;
            isc_cancel_blob(ignored, &blob);
            raiseStatus(status);
        }
    }
    isc_close_blob(status, &blob);
    check(status);
    return id;
}

// 10 to the power n by repeated multiplication, with no overflow check; 1 when n is zero or less.
qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A value of type T read from a column's buffer, which the client library
// leaves without alignment guarantees.
template <class T> T load(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The NULL test relies on the nullable bit that prepare set on every column.
Value readColumn(Connection::Handles& h, const XSQLVAR& v)
{
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return Value();
    const int t = v.sqltype & ~1;
    const char* data = v.sqldata;
    // Example: 123450 with sqlscale -2 is 1234.50. The check multiplies it by 100 to reach four
    // decimals, and an overflow raises instead of wrapping.
    auto exact = [&](qint64 n) -> Value {
        if (v.sqlscale == 0)
            return Value(n);
        // An amount too large for Currency is an error, never a wrapped value.
        const int scale = -v.sqlscale;
        qint64 raw = 0;
        if (scale < 4 && __builtin_mul_overflow(n, pow10(4 - scale), &raw))
            raiseText(QStringLiteral("Montant illisible dans la colonne %1 : il dépasse les limites du programme.")
                          .arg(sqlvarName(v)));
        return Value(Currency::fromScaled(n, scale));
    };
    switch (t) {
    case SQL_TEXT: {
        const int charset = v.sqlsubtype & 0xFF;
        qsizetype len = v.sqllen;
        if (charset == 1) // OCTETS: raw bytes, no pad trimming
            return Value(QByteArray(data, len));
        // CHAR values come padded with spaces: "AB" stored in CHAR(5) reads back as "AB".
        while (len > 0 && data[len - 1] == ' ')
            --len;
        return Value(h.decode(data, len));
    }
    case SQL_VARYING: {
        // A VARCHAR is a two-byte length followed by its bytes; no trimming applies.
        const auto len = load<short>(data);
        if ((v.sqlsubtype & 0xFF) == 1)
            return Value(QByteArray(data + 2, len));
        return Value(h.decode(data + 2, len));
    }
    case SQL_SHORT:
        return exact(load<short>(data));
    case SQL_LONG:
        return exact(load<ISC_LONG>(data));
    case SQL_INT64:
        return exact(load<ISC_INT64>(data));
    case SQL_FLOAT:
        return Value(double(load<float>(data)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Value(load<double>(data));
    case SQL_TYPE_DATE:
        return Value(decodeDate(load<ISC_DATE>(data)));
    case SQL_TYPE_TIME:
        // Value has no time alternative, so a time comes back as "hh:mm:ss" text.
        return Value(decodeTime(load<ISC_TIME>(data)).toString(QStringLiteral("hh:mm:ss")));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(data);
        return Value(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
    }
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(h, load<ISC_QUAD>(data));
        // Text blobs are decoded in the connection's character set; any other subtype stays raw
        // bytes.
        if (v.sqlsubtype == isc_blob_text)
            return Value(h.decode(bytes.constData(), bytes.size()));
        return Value(bytes);
    }
    case SQL_BOOLEAN:
        return Value(qint64(data[0] != 0));
    default:
        // A type not handled here reads as NULL.
        return Value();
    }
}

// Fills the input variable `v` (described as `desc`) with `value`.
void bindValue(Connection::Handles& h, const QString& name, const XSQLVAR& desc, XSQLVAR& v, const Value& value,
               QByteArray& buffer, short& nullFlag)
{
    // v starts as the engine's description. Type, length and data are then replaced by the form
    // actually bound, and the engine converts that form to the column's type.
    v = desc;
    v.sqlind = &nullFlag;
    const int t = desc.sqltype & ~1;
    auto fail = [&]() {
        raiseText(QStringLiteral("Valeur incompatible pour le paramètre %1 : %2").arg(name, toText(value)));
    };
    auto setBytes = [&](const void* p, int size, short type) {
        buffer = QByteArray(static_cast<const char*>(p), size);
        v.sqltype = short(type | 1);
        v.sqllen = short(size);
        v.sqldata = buffer.data();
        nullFlag = 0;
    };
    // Text longer than 32765 bytes is cut to that length. The character set is named only when the
    // target is not text, so the engine knows how to read the text it converts.
    auto setText = [&](const QByteArray& text) {
        // A VARCHAR carries its own length; the engine converts it to the target type.
        buffer = QByteArray(2 + text.size(), '\0');
        const short len = short(qMin<qsizetype>(text.size(), 32765));
        std::memcpy(buffer.data(), &len, 2);
        std::memcpy(buffer.data() + 2, text.constData(), size_t(len));
        v.sqltype = short(SQL_VARYING | 1);
        v.sqllen = len;
        if (t != SQL_TEXT && t != SQL_VARYING)
            v.sqlsubtype = h.windows1252 ? 53 : 4; // the connection's character set: WIN1252 or UTF8
        v.sqlscale = 0;
        v.sqldata = buffer.data();
        nullFlag = 0;
    };

    // The engine still gets a buffer of the described size to point at. The indicator is -1 only
    // for a real NULL.
    if (isNull(value) || t == SQL_NULL) {
        buffer = QByteArray(qMax<int>(desc.sqllen, 8) + 2, '\0');
        v.sqltype = short(t | 1);
        v.sqldata = buffer.data();
        nullFlag = isNull(value) ? -1 : 0;
        return;
    }

    switch (t) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const int scale = -desc.sqlscale;
        // An amount the column cannot hold is refused here: the engine would
        // store anything its 64-bit storage takes, and an overflow would wrap.
        auto outOfRange = [&]() {
            const qint64 largest = pow10(MaxExactDigits) - 1;
            raiseText(QStringLiteral("Montant hors limites pour le paramètre %1 : %2 (au plus %3 en valeur absolue)")
                          .arg(name, toText(value), Currency::fromScaled(largest, scale).formatMoney()));
        };
        // Up to four decimals Currency scales itself. For more decimals, raw is multiplied by
        // 10^(scale-4), which raises on overflow.
        auto scaled = [&](Currency c) -> qint64 {
            qint64 result = 0;
            if (scale <= 4)
                return c.toScaled(scale);
            if (__builtin_mul_overflow(c.raw(), pow10(scale - 4), &result))
                outOfRange();
            return result;
        };
        ISC_INT64 n = 0;
        // Example: 12 for a DECIMAL(15,2) parameter becomes 1200.
        if (const auto* i = std::get_if<qint64>(&value)) {
            if (__builtin_mul_overflow(*i, pow10(scale), &n))
                outOfRange();
        } else if (const auto* c = std::get_if<Currency>(&value)) {
            n = scaled(*c);
        } else if (const auto* f = std::get_if<double>(&value)) {
            // Example: 0.125 at scale 2 becomes round(12.5) = 13, half away from zero. The 9.0e18
            // bound keeps the conversion below the qint64 maximum.
            const double x = std::round(*f * double(pow10(scale)));
            if (!std::isfinite(x))
                fail();
            if (std::fabs(x) >= 9.0e18)
                outOfRange();
            n = ISC_INT64(x);
        } else if (const auto* s = std::get_if<QString>(&value)) {
            const auto c = Currency::parse(*s);
            if (!c)
                fail();
            n = scaled(*c);
        } else {
            fail();
        }
        // Only decimal columns are held to 15 digits. At scale 2, anything beyond 999999999999999
        // (9999999999999.99) raises.
        if (scale > 0 && (n > pow10(MaxExactDigits) - 1 || n < -(pow10(MaxExactDigits) - 1)))
            outOfRange();
        // Every exact number is bound as INT64 with the column's scale, and the engine narrows it
        // to the column's size.
        setBytes(&n, sizeof n, SQL_INT64);
        v.sqlscale = desc.sqlscale;
        return;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double f = 0;
        if (std::holds_alternative<qint64>(value) || std::holds_alternative<Currency>(value)
            || std::holds_alternative<double>(value)) {
            f = toDouble(value);
        } else if (const auto* s = std::get_if<QString>(&value)) {
            bool ok = false;
            // The text is trimmed, then parsed with a dot as decimal separator. Anything
            // unparsable raises.
            f = s->trimmed().toDouble(&ok);
            if (!ok)
                fail();
        } else {
            fail();
        }
        setBytes(&f, sizeof f, SQL_DOUBLE);
        v.sqlscale = 0;
        return;
    }
    case SQL_TYPE_DATE: {
        QDate date;
        // Only a date-time, a date or text can give a date; any other value leaves it invalid and
        // raises.
        if (const auto* dt = std::get_if<QDateTime>(&value))
            date = dt->date();
        else if (std::holds_alternative<QDate>(value) || std::holds_alternative<QString>(value))
            date = toDate(value);
        if (!date.isValid())
            fail();
        const ISC_DATE d = encodeDate(date);
        setBytes(&d, sizeof d, SQL_TYPE_DATE);
        return;
    }
    case SQL_TIMESTAMP: {
        QDateTime dt;
        if (const auto* x = std::get_if<QDateTime>(&value))
            dt = *x;
        else if (const auto* x = std::get_if<QDate>(&value))
            dt = QDateTime(*x, QTime(0, 0));
        else if (const auto* s = std::get_if<QString>(&value))
            dt = parseDateTimeText(*s);
        if (!dt.isValid())
            fail();
        ISC_TIMESTAMP ts;
        ts.timestamp_date = encodeDate(dt.date());
        ts.timestamp_time = encodeTime(dt.time());
        setBytes(&ts, sizeof ts, SQL_TIMESTAMP);
        return;
    }
    case SQL_TYPE_TIME: {
        QTime tm;
        if (const auto* x = std::get_if<QDateTime>(&value))
            tm = x->time();
        else if (const auto* s = std::get_if<QString>(&value))
            tm = QTime::fromString(s->trimmed(), QStringLiteral("hh:mm:ss"));
        if (!tm.isValid())
            fail();
        const ISC_TIME x = encodeTime(tm);
        setBytes(&x, sizeof x, SQL_TYPE_TIME);
        return;
    }
    case SQL_BLOB: {
        // The blob is written now, before the execute, on the transaction run has made current.
        const QByteArray bytes = std::holds_alternative<QByteArray>(value) ? std::get<QByteArray>(value)
                                                                           : h.encode(toText(value));
        const ISC_QUAD id = writeBlob(h, bytes);
        setBytes(&id, sizeof id, SQL_BLOB);
        return;
    }
    case SQL_BOOLEAN: {
        // Through toInt, text "1" is true and "0" false; NULL was handled above.
        const char b = toInt(value) != 0 ? 1 : 0;
        setBytes(&b, 1, SQL_BOOLEAN);
        return;
    }
    case SQL_TEXT:
    case SQL_VARYING:
        if (const auto* b = std::get_if<QByteArray>(&value))
            setText(*b);
        else
            setText(h.encode(toText(value)));
        return;
    // Any other described type gets text, and the engine converts it.
    default:
        setText(h.encode(toText(value)));
        return;
    }
}

} // namespace

namespace {

// Fetches rows of the open cursor into `rows` until its end or until `limit`
// rows were fetched (a negative limit: all). The cursor is closed at its end or
// on failure; otherwise it stays open for the next fetch.
void fetchRows(Query::Impl& q, std::vector<std::vector<Value>>& rows, int limit)
{
    Connection::Handles& h = *q.h;
    // The cursor's transaction is set as running again, because fetchMore can come after other
    // statements changed it; blob columns are read there.
    h.running = q.cursorTr;
    const int nOut = q.out.count();
    ISC_STATUS_ARRAY status;
    try {
        // A limit of zero fetches nothing and leaves the cursor open, so hasMoreRows stays true.
        for (int fetched = 0; limit < 0 || fetched < limit; ++fetched) {
            const ISC_STATUS rc = isc_dsql_fetch(status, &q.stmt, Dialect, q.out.p);
            if (rc == 100) {
                q.closeCursor();
                return;
            }
            if (rc != 0)
                raiseStatus(status);
            std::vector<Value> row;
            // The room reserved here lets setRowRoom's readers append values without moving the
            // row.
            row.reserve(size_t(nOut + q.rowRoom));
            for (int c = 0; c < nOut; ++c)
                row.push_back(readColumn(h, q.out.p->sqlvar[c]));
            rows.push_back(std::move(row));
        }
    } catch (...) {
        // The cursor is closed whatever failed, so that the statement runs again.
        q.closeCursor();
        throw;
    }
}

void run(Query::Impl& q, QStringList& columns, std::vector<std::vector<Value>>& rows,
         int& rowsAffected, int limit = -1)
{
    if (!q.h)
        raiseText(QStringLiteral("La base de données n'est pas connectée."));
    Connection::Handles& h = *q.h;
    h.ensureOpen();
    // Only the first run prepares; later runs reuse the statement and its columns. The type that
    // picks the transaction comes from this prepare.
    if (!q.stmt)
        prepare(q, columns);
    // Reads run where reads belong; any other statement writes, and runs on
    // the write transaction, started by it when none is open.
    const bool select = q.type == isc_info_sql_stmt_select || q.type == isc_info_sql_stmt_select_for_upd;
    isc_tr_handle* tr = select ? h.readTransaction() : h.transaction();
    h.running = tr;

    const int nIn = int(q.described.size());
    q.inBuffers.assign(size_t(nIn), QByteArray());
    q.inNulls.assign(size_t(nIn), 0);
    for (int i = 0; i < nIn; ++i) {
        const QString& name = q.order[i];
        const auto it = q.values.find(name);
        // A name that was never set binds NULL.
        const Value& value = it == q.values.end() ? nullValue() : it->second;
        bindValue(h, name, q.described[size_t(i)], q.in.p->sqlvar[i], value, q.inBuffers[size_t(i)],
                  q.inNulls[size_t(i)]);
    }
    // A statement without parameters gets no input descriptor.
    XSQLDA* in = nIn > 0 ? q.in.p : nullptr;
    const int nOut = q.out.count();

    rows.clear();
    rowsAffected = 0;
    ISC_STATUS_ARRAY status;
    if (q.type == isc_info_sql_stmt_select || q.type == isc_info_sql_stmt_select_for_upd) {
        isc_dsql_execute(status, tr, &q.stmt, Dialect, in);
        check(status);
        // The cursor is marked open before fetching, so fetchRows' closeCursor ends it on failure.
        q.cursorOpen = true;
        q.cursorTr = tr;
        try {
            fetchRows(q, rows, limit);
        } catch (...) {
            rows.clear();
            throw;
        }
        // For a select, the affected count is the number of rows fetched.
        rowsAffected = int(rows.size());
        return;
    }
    if (nOut > 0) {
        // EXECUTE PROCEDURE with output parameters: one row.
        isc_dsql_execute2(status, tr, &q.stmt, Dialect, in, q.out.p);
        check(status);
        std::vector<Value> row;
        for (int c = 0; c < nOut; ++c)
            row.push_back(readColumn(h, q.out.p->sqlvar[c]));
        rows.push_back(std::move(row));
    } else {
        isc_dsql_execute(status, tr, &q.stmt, Dialect, in);
        check(status);
    }
    // After the item byte and its length come sub-items, each an item, a two-byte length and a
    // count. Inserts, updates and deletes are summed. A failed info call leaves the count at 0
    // without raising.
    static const char recordsItem[] = {isc_info_sql_records};
    char info[64] = {};
    isc_dsql_sql_info(status, &q.stmt, sizeof recordsItem, recordsItem, sizeof info, info);
    if (!(status[0] == 1 && status[1] != 0) && info[0] == isc_info_sql_records) {
        const char* p = info + 3;
        // The bound keeps each read inside the 64-byte reply.
        while (*p != isc_info_end && p < info + sizeof info - 3) {
            const char item = *p++;
            const short len = short(isc_vax_integer(p, 2));
            p += 2;
            const long count = isc_vax_integer(p, len);
            p += len;
            if (item == isc_info_req_insert_count || item == isc_info_req_update_count
                || item == isc_info_req_delete_count)
                rowsAffected += int(count);
        }
    }
}

} // namespace

std::vector<std::vector<Value>> Query::takeRows()
{
    // The moved-from vector is cleared explicitly and the cursor reset. Columns and the open flag
    // stay as they were.
    std::vector<std::vector<Value>> rows = std::move(m_rows);
    m_rows.clear();
    m_row = 0;
    return rows;
}

void Query::open()
{
    close();
    // m_open and m_row are set only when run returns. An exception leaves the query as close()
    // left it.
    Marking(DbError::Operation::Read, [this] { run(*d, m_columns, m_rows, m_rowsAffected); });
    m_open = true;
    m_row = 0;
}

void Query::openPartial(int count)
{
    close();
    // A negative count becomes 0, which fetches no rows and keeps the cursor open for fetchMore.
    Marking(DbError::Operation::Read, [this, count] { run(*d, m_columns, m_rows, m_rowsAffected, qMax(count, 0)); });
    m_open = true;
    m_row = 0;
}

void Query::setRowRoom(int values)
{
    d->rowRoom = qMax(values, 0);
}

bool Query::hasMoreRows() const
{
    return d->cursorOpen;
}

int Query::fetchMore(int count)
{
    // With no cursor or no positive count, the database is not touched.
    if (!d->cursorOpen || count <= 0)
        return 0;
    const size_t before = m_rows.size();
    Marking(DbError::Operation::Read, [this, count] {
        if (!d->h || !d->h->db) {
            // The cursor flag is cleared, so hasMoreRows turns false before the error is raised.
            d->cursorOpen = false;
            raiseText(QStringLiteral("La base de données n'est pas connectée."));
        }
        fetchRows(*d, m_rows, count);
    });
    // For a select, the affected count follows the rows held, as in run.
    m_rowsAffected = int(m_rows.size());
    return int(m_rows.size() - before);
}

void Query::exec()
{
    close();
    Marking(DbError::Operation::Write, [this] { run(*d, m_columns, m_rows, m_rowsAffected); });
    // The query counts as open when a row was kept, such as the one row of an EXECUTE PROCEDURE,
    // or when the statement was a select.
    m_open = !m_rows.empty() || d->type == isc_info_sql_stmt_select;
    m_row = 0;
}

} // namespace db
