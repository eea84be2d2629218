/*
 * Adds the per-connection situation table to a year file when it is missing, through TCreationWait
 * so that another program adding it at the same moment is waited for, and reports why it is still
 * missing afterwards.
 */
#include "data/SituationTable.h"

#include "data/CreationWait.h"
#include "db/Database.h"

const QString SituationTable = QStringLiteral("SIT_FIN_SESSION");

bool HasSituationTable(db::Connection& connection)
{
    return HasTable(connection, SituationTable);
}

QString AddSituationTable(db::Connection& connection)
{
    return TCreationWait().Add(
        connection,
        [&] {
            // Looked at again inside each attempt, so that an attempt finding the table already
            // made by another program creates nothing.
            if (HasSituationTable(connection))
                return;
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
        },
        [&] { return HasSituationTable(connection); });
}
