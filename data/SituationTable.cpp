#include "data/SituationTable.h"

#include "data/CreationWait.h"
#include "db/Database.h"

const QString SituationTable = QStringLiteral("SIT_FIN_SESSION");

namespace {

void RollbackQuietly(db::Connection& connection)
{
    try {
        connection.rollback();
    } catch (const db::DbError&) {
    }
}

} // namespace

bool HasSituationTable(db::Connection& connection)
{
    db::Query q(connection, QStringLiteral("SELECT 1 AS F FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NAME"));
    q.setParam(QStringLiteral("NAME"), SituationTable);
    q.open();
    return !q.isEmpty();
}

QString AddSituationTable(db::Connection& connection)
{
    TCreationWait wait;
    for (;;) {
        try {
            if (HasSituationTable(connection))
                return {};
            connection.execute(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") + SituationTable
                               + QStringLiteral(" (ID_FNM SMALLINT NOT NULL, CHAP CHAR(5), ART VARCHAR(2), "
                                                "PAR VARCHAR(2), INTITULE VARCHAR(250), CR_AL DECIMAL(15,2), "
                                                "CR_RV DECIMAL(15,2), ENG DECIMAL(15,2), PMT DECIMAL(15,2), "
                                                "SLD DECIMAL(15,2), TAUX DECIMAL(15,2), PROPRE SMALLINT, "
                                                "DATE_D DATE, DATE_F DATE, TRIMESTRE SMALLINT) "
                                                "ON COMMIT PRESERVE ROWS"));
            connection.commit();
            // Whatever user name the program connects with uses it.
            connection.execute(QStringLiteral("GRANT ALL ON ") + SituationTable + QStringLiteral(" TO PUBLIC"));
            connection.commit();
            return {};
        } catch (const db::DbError& e) {
            RollbackQuietly(connection);
            // Made meanwhile by another program: there all the same.
            try {
                if (HasSituationTable(connection))
                    return {};
            } catch (const db::DbError&) {
            }
            // Another program opening the year is adding it now.
            if (wait.Again(e))
                continue;
            return e.message();
        }
    }
}
