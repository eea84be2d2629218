#pragma once
// The current user's access to a main-menu item, as every window asks it.

#include "core/Refusal.h"
#include "data/MenuItems.h"

#include <QString>

// The session's user key (CurrentUserId) when the session's code is no user
// of the year open: the program moved to a year, or another database, where
// that code is nobody. Such a session writes nothing until a login.
inline constexpr int NoYearUser = -1;

// 0 no access, 1 read, 2 read and write. The item is named as in MenuItems.h.
// An item without a rights row gives read and write. A user (a key above 0)
// who is no longer a user of the year, deleted by another program while his
// session runs, has no access and no write, rows or none; nor has NoYearUser.
int GetAccessLevel(const QString& menuItemName, int userId);
bool CanWrite(const QString& menuItemName, int userId);
// Whether the session's user (a user of T_USERS, not a built-in account) is
// no longer a user of the year, or none (NoYearUser). Asked by every write
// operation when it starts (data/WriteGuard.h), so that a window opened
// before the deletion, holding the write right it took then, writes nothing
// more.
bool SessionUserGone();
// The refusal of a write the user may not make, told as an error: "Alerte de
// sécurité : Ecriture non autorisée !". Windows refuse through
// DenyWriteAccess (ui/FormKit.h); the write guard throws it.
TRefusal WriteNotAllowedRefusal();

// The key a menu item's rights row is stored under (T_SECUR.OBJECT_NAME): the
// item name upper-cased and cut to 20 characters. Two items whose names share
// their first 20 characters share one key, hence one right.
QString RightsKey(const QString& menuItemName);

