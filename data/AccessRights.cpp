/*
 * Answers what the session's user may do with a menu item, from its rows in T_SECUR and its
 * presence in T_USERS. Built-in accounts get full access without asking the database. Otherwise
 * LookUpAccess runs one query that returns both whether the user still exists and the item's
 * oldest rights row. GetAccessLevel and CanWrite each turn that answer into their result with
 * their own default for a missing row. SessionUserGone only checks that the user row still exists.
 */
#include "data/AccessRights.h"

#include "core/GlobalState.h"
#include "data/UDM.h"

#include <optional>

namespace {

bool BuiltInAccount() { return IsBuiltInManager || IsBuiltInAdmin; }

// What a user's rights rows say of an item.
struct TItemAccess {
    bool userGone = false;          // a session's user (a key above 0) no longer a user of the year
    std::optional<int> typeAcces;   // the oldest row of the item; none without a row
};

// A negative key is treated as gone without a query. Key 0 is never gone, because only keys above
// 0 are checked against T_USERS.
TItemAccess LookUpAccess(const QString& menuItemName, int userId)
{
    if (userId < 0)
        return TItemAccess{true, std::nullopt};
    db::Query q(DM->LURDO, QStringLiteral(
        "SELECT CASE WHEN EXISTS (SELECT 1 FROM T_USERS WHERE ID_USER=:ID_USER) THEN 1 ELSE 0 END AS KNOWN, "
        "(SELECT FIRST 1 TYPE_ACCES FROM T_SECUR WHERE ID_USER=:ID_USER AND OBJECT_NAME=:OBJECT_NAME "
        "ORDER BY ID_SECUR) AS TYPE_ACCES FROM RDB$DATABASE"));
    q.setParam(QStringLiteral("ID_USER"), userId);
    q.setParam(QStringLiteral("OBJECT_NAME"), RightsKey(menuItemName));
    q.open();
    TItemAccess access;
    access.userGone = userId > 0 && q.asInt(QStringLiteral("KNOWN")) == 0;
    if (!q.isNull(QStringLiteral("TYPE_ACCES")))
        access.typeAcces = int(q.asInt(QStringLiteral("TYPE_ACCES")));
    return access;
}

} // namespace

QString RightsKey(const QString& menuItemName)
{
    return menuItemName.toUpper().left(20);
}

int GetAccessLevel(const QString& menuItemName, int userId)
{
    if (BuiltInAccount())
        return 1;
    const TItemAccess access = LookUpAccess(menuItemName, userId);
    if (access.userGone)
        return 0;
    return access.typeAcces.value_or(1);
}

bool CanWrite(const QString& menuItemName, int userId)
{
    if (BuiltInAccount())
        return true;
    const TItemAccess access = LookUpAccess(menuItemName, userId);
    // A missing row counts as write allowed, and a row with any value other than 2 refuses.
    return !access.userGone && access.typeAcces.value_or(2) == 2;
}

bool SessionUserGone()
{
    if (BuiltInAccount())
        return false;
    if (CurrentUserId < 0)
        return true;
    // Key 0 is taken as present without querying T_USERS.
    if (CurrentUserId == 0)
        return false;
    db::Query q(DM->LURDO, QStringLiteral("SELECT FIRST 1 ID_USER FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.setParam(QStringLiteral("ID_USER"), CurrentUserId);
    q.open();
    return q.isEmpty();
}

TRefusal WriteNotAllowedRefusal()
{
    return OperationRefusal(QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"));
}
