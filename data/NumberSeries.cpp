/*
 * Locks a series' row of T_NUMEROTATION for the save running now, and adds that table and its
 * series rows to a year file when they are missing. LockNumberSeries passes on only a conflict,
 * which is another save holding the row, and lets any other error through silently.
 * AddNumberSeries looks the table up in the engine's catalogue and creates it if needed, then
 * inserts each missing row of AllSeries, committing every step. If a step fails, it rolls back and
 * counts the rows. If enough rows are there, it reports nothing.
 */
#include "data/NumberSeries.h"

#include "data/ShownRow.h"
#include "db/Database.h"

const QString NumberSeriesTable = QStringLiteral("T_NUMEROTATION");

namespace {

struct Series {
    NumberSeries id;
    const char* name;
};
// Each id is the ID_SERIE of its row. The count check below compares against the size of this
// table, which is 2.
const Series AllSeries[] = {
    {NumberSeries::PaymentOrders, "ENT_MDT"},
    {NumberSeries::BudgetLineCodes, "FNM"},
};

} // namespace

void LockNumberSeries(NumberSeries series)
{
    try {
        // The row key is the enum's value, so PaymentOrders locks row 1.
        LockRow(NumberSeriesTable, QStringLiteral("ID_SERIE"), qint64(series));
    } catch (const db::DbError& e) {
        // Another save holds the series: this one is refused. A file without
        // the table is numbered as before.
        if (e.isConflict())
            throw;
    }
}

QString AddNumberSeries(db::Connection& connection)
{
    try {
        // RDB$RELATIONS is the engine's list of tables. No row means the table is missing.
        db::Query table(connection, QStringLiteral("SELECT 1 AS F FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NAME"));
        table.setParam(QStringLiteral("NAME"), NumberSeriesTable);
        table.open();
        if (table.isEmpty()) {
            connection.execute(QStringLiteral("CREATE TABLE ") + NumberSeriesTable
                               + QStringLiteral(" (ID_SERIE SMALLINT NOT NULL, SERIE VARCHAR(20), "
                                                "CONSTRAINT PK_") + NumberSeriesTable
                               + QStringLiteral(" PRIMARY KEY (ID_SERIE))"));
            // Committed before any row is inserted, so a failing insert rolled back below leaves
            // the table in place.
            connection.commit();
        }
        for (const Series& s : AllSeries) {
            db::Query row(connection, QStringLiteral("SELECT 1 AS F FROM ") + NumberSeriesTable
                                          + QStringLiteral(" WHERE ID_SERIE=:ID"));
            row.setParam(QStringLiteral("ID"), qint64(s.id));
            row.open();
            // A series already present is skipped, so running at every opening never inserts a row
            // twice.
            if (!row.isEmpty())
                continue;
            db::Query add(connection, QStringLiteral("INSERT INTO ") + NumberSeriesTable
                                          + QStringLiteral(" (ID_SERIE, SERIE) VALUES (:ID, :NAME)"));
            add.setParam(QStringLiteral("ID"), qint64(s.id));
            add.setParam(QStringLiteral("NAME"), QString::fromLatin1(s.name));
            add.exec();
            connection.commit();
        }
    } catch (const db::DbError& e) {
        try {
            connection.rollback();
        } catch (const db::DbError&) {
        }
        // Another run of the program may have added it meanwhile: only a
        // series still missing is a refusal to report.
        try {
            // Two or more rows count as all series present, for example when another run inserted
            // both rows meanwhile.
            db::Query row(connection, QStringLiteral("SELECT COUNT(*) AS N FROM ") + NumberSeriesTable);
            row.open();
            if (!row.isEmpty() && db::toInt(row.at(0, 0)) >= int(std::size(AllSeries)))
                return {};
        } catch (const db::DbError&) {
        }
        return e.message();
    }
    return {};
}
