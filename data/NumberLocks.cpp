#include "data/NumberLocks.h"

#include "data/CreationWait.h"
#include "data/ShownRow.h"
#include "db/Database.h"

const QString NumberLocksTable = QStringLiteral("T_NUMEROTATION");

namespace {

struct Lock {
    NumberLock id;
    const char* name;
};
const Lock AllLocks[] = {
    {NumberLock::PaymentOrders, "ENT_MDT"},
    {NumberLock::BudgetLineCodes, "FNM"},
};

} // namespace

void TakeNumberLock(NumberLock lock)
{
    try {
        LockRow(NumberLocksTable, QStringLiteral("ID_SERIE"), qint64(lock));
    } catch (const db::DbError& e) {
        // Another save holds the lock: this one is refused. A file without
        // the table is numbered as before.
        if (e.isConflict())
            throw;
    }
}

namespace {

// Adds what is missing of the table and its rows, each step committed on its own.
void AddMissingLocks(db::Connection& connection)
{
    if (!HasTable(connection, NumberLocksTable)) {
        connection.execute(QStringLiteral("CREATE TABLE ") + NumberLocksTable
                           + QStringLiteral(" (ID_SERIE SMALLINT NOT NULL, SERIE VARCHAR(20), "
                                            "CONSTRAINT PK_") + NumberLocksTable
                           + QStringLiteral(" PRIMARY KEY (ID_SERIE))"));
        connection.commit();
    }
    for (const Lock& s : AllLocks) {
        db::Query row(connection, QStringLiteral("SELECT 1 AS F FROM ") + NumberLocksTable
                                      + QStringLiteral(" WHERE ID_SERIE=:ID"));
        row.setParam(QStringLiteral("ID"), qint64(s.id));
        row.open();
        if (!row.isEmpty())
            continue;
        db::Query add(connection, QStringLiteral("INSERT INTO ") + NumberLocksTable
                                      + QStringLiteral(" (ID_SERIE, SERIE) VALUES (:ID, :NAME)"));
        add.setParam(QStringLiteral("ID"), qint64(s.id));
        add.setParam(QStringLiteral("NAME"), QString::fromLatin1(s.name));
        add.exec();
        connection.commit();
    }
}

// Whether every lock is there (made by this opening or another run of the program).
bool AllLocksPresent(db::Connection& connection)
{
    db::Query row(connection, QStringLiteral("SELECT COUNT(*) AS N FROM ") + NumberLocksTable);
    row.open();
    return !row.isEmpty() && db::toInt(row.at(0, 0)) >= int(std::size(AllLocks));
}

} // namespace

QString AddNumberLocks(db::Connection& connection)
{
    // Another program opening the year may be adding the table or its rows
    // at this moment: its addition is waited for, and what it made is then
    // there (or this opening adds it); only a lock still missing is a
    // refusal to report.
    return TCreationWait().Add(
        connection, [&] { AddMissingLocks(connection); }, [&] { return AllLocksPresent(connection); });
}
