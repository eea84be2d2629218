#pragma once
// The user a test logs in, made a user of the open year (or of the year file
// open on a connection of the test's, with an empty password): a row of T_USERS
// under the key the test gives (the key generator moved past it), so that
// the session's writes are allowed as a real user's are. A session whose
// user is not a user of the year writes nothing.

#include "core/GlobalState.h"
#include "data/UDM.h"
#include "db/Database.h"

#include <QString>

inline void MakeYearUser(db::Connection& year, int id, const QString& code)
{
    db::Query ins(year, QStringLiteral("INSERT INTO T_USERS (NOM, PRENOM, USER_ID, PW, TYPE_USER) "
                                       "VALUES (:C, :C, :C, '', 1) RETURNING ID_USER"));
    ins.setParam(QStringLiteral("C"), code);
    ins.exec();
    db::Query key(year, QStringLiteral("UPDATE T_USERS SET ID_USER=:ID WHERE ID_USER=:DRAWN"));
    key.setParam(QStringLiteral("ID"), id);
    key.setParam(QStringLiteral("DRAWN"), ins.asInt(QStringLiteral("ID_USER")));
    key.exec();
    db::Query past(year, QStringLiteral("SELECT GEN_ID(GEN_T_USERS_ID, MAXVALUE(0, :ID - GEN_ID(GEN_T_USERS_ID, 0))) "
                                        "AS G FROM RDB$DATABASE"));
    past.setParam(QStringLiteral("ID"), id);
    past.open();
    year.commit();
}

inline void MakeYearUser(int id, const QString& code)
{
    MakeYearUser(DM->LURDO, id, code);
}

// Logs in `code` under the key `id` as a user of the open year.
inline void LogInYearUser(int id, const QString& code)
{
    MakeYearUser(id, code);
    CurrentUserId = id;
    CurrentUserCode = code;
}
