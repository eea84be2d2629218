/*
 * Lists the main-menu items that rights apply to, keeps a user's T_SECUR rows in step with that
 * list, and shows or hides menu items from those rows. MenuItemsForRights walks the menu bar
 * depth-first down to level 3. SyncUserRights keeps the managed items, inserts missing rows and
 * deletes stray ones in one write operation, then pairs each managed item with its row.
 * ApplyMenuRights reads the logged-in user's rows, syncing them first when there are none, and
 * sets each action's visibility. Rows are keyed by RightsKey of an action's object name, so
 * several items can share one row.
 */
#include "security/Rights.h"

#include "data/AccessRights.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "ui/FormKit.h"
#include "core/MessageBox.h"
#include "core/Pause.h"
#include "core/Routines.h"
#include "data/WriteGuard.h"
#include "security/AccountStore.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

// The rights of one user, key -> TYPE_ACCES; the oldest row of a key wins.
QHash<QString, int> LoadAccessMap(int userId)
{
    // RightsRows gives the rows oldest first, so a key's later duplicate rows are never read here,
    // as in SyncUserRights.
    QHash<QString, int> map;
    for (const TRightsRow& row : TAccountStore().RightsRows(userId))
        if (!map.contains(row.key))
            map.insert(row.key, row.access);
    return map;
}

// Appends `actions`, each followed by its submenu's items, in menu order; at level 3 the recursion
// stops, so a level-3 item's submenu shows only in its childCount.
void AddItems(QList<RightsMenuItem>& out, const QList<QAction*>& actions, int level)
{
    for (QAction* a : actions) {
        RightsMenuItem item;
        item.action = a;
        item.key = RightsKey(a->objectName());
        item.description = StripAccelerator(a->text()).left(60);
        item.level = level;
        QMenu* sub = a->menu();
        // The count takes every action of the submenu, separators included.
        item.childCount = sub ? int(sub->actions().size()) : 0;
        const bool separator = a->isSeparator() || a->text() == QLatin1String("-");
        // An item with no "tag" property reads as 0 and is managed; any positive tag leaves the
        // item out of rights.
        item.managed = !separator && a->property("tag").toInt() <= 0;
        out.append(item);
        if (sub && level < 3)
            AddItems(out, sub->actions(), level + 1);
    }
}

} // namespace

QList<RightsMenuItem> MenuItemsForRights(const QMenuBar* menu)
{
    QList<RightsMenuItem> out;
    if (menu)
        AddItems(out, menu->actions(), 1);
    return out;
}

QList<UserRight> SyncUserRights(const QMenuBar* menu, int userId)
{
    TWaitCursor wait;

    TAccountStore users;
    QList<RightsMenuItem> managed;
    for (const RightsMenuItem& item : MenuItemsForRights(menu))
        if (item.managed)
            managed.append(item);

    // keys collects every managed key once; rows maps each kept row's key to its idSecur and
    // access.
    QSet<QString> keys;
    QHash<QString, QPair<qint64, int>> rows;
    {
        TWriteGuard write;
        // The user locked, then read: one deleted since he was chosen gets
        // no rows, and none can delete him until his rows are stored. The
        // built-in accounts (key 0) have no user row.
        if (userId > 0 && !users.LockUser(userId))
            return {};
        // A built-in account (key 0) has no user row, so this reads 0 and the rights editor's item
        // gets full access, as for a manager.
        const int userType = users.UserType(userId);
        QSet<QString> existing;
        for (const TRightsRow& row : users.RightsRows(userId))
            existing.insert(row.key);

        // One row per key: the first item of a key creates it.
        for (const RightsMenuItem& item : managed) {
            if (keys.contains(item.key))
                continue;
            keys.insert(item.key);
            if (existing.contains(item.key))
                continue;
            // Only new rows get this value; existing ones keep theirs. For example a simple user
            // (type 1) gets 0 on mnSecurite's key and 2 elsewhere, while a manager (type 0) gets 2
            // everywhere.
            const int access = (item.key == RightsKey(MenuItem::mnSecurite) && userType != 0) ? 0 : 2;
            users.InsertRight(userId, item.key, item.description, access, item.level, item.childCount);
        }

        // Rows of items no longer managed, and any second row of one key, go.
        for (const TRightsRow& row : users.RightsRows(userId)) {
            if (!keys.contains(row.key) || rows.contains(row.key)) {
                users.DeleteRight(row.idSecur);
                continue;
            }
            rows.insert(row.key, qMakePair(row.idSecur, row.access));
        }
        write.Commit();
    }

    QList<UserRight> out;
    // Items sharing a key get the same idSecur and access; an item whose key has no row keeps the
    // defaults, -1 and 2.
    for (const RightsMenuItem& item : managed) {
        UserRight r;
        r.item = item;
        const auto found = rows.constFind(item.key);
        if (found != rows.constEnd()) {
            r.idSecur = found->first;
            r.typeAcces = found->second;
        }
        out.append(r);
    }
    return out;
}

void ApplyMenuRights(QMenuBar* menu)
{
    // Unmanaged items are in the list too, and their visibility is set as well.
    const QList<RightsMenuItem> items = MenuItemsForRights(menu);
    if (IsBuiltInManager) {
        for (const RightsMenuItem& item : items)
            item.action->setVisible(true);
    } else {
        QHash<QString, int> access = LoadAccessMap(CurrentUserId);
        // No row at all means the user's first login: the rows are created, then read again. The
        // built-in ADMIN reaches this branch too, but is then shown every item.
        if (access.isEmpty()) {
            SyncUserRights(menu, CurrentUserId);
            access = LoadAccessMap(CurrentUserId);
        }
        ProcessMessages();
        // Every item, managed or not: no row means access.
        for (const RightsMenuItem& item : items) {
            // Access 0 hides an item, 1 or 2 shows it; a key with no row reads as 1 and is shown.
            const int level = (IsBuiltInManager || IsBuiltInAdmin) ? 1 : access.value(item.key, 1);
            item.action->setVisible(level != 0);
        }
    }
    // Runs after both branches, so only the built-in MANAGER ever sees these two items.
    for (const RightsMenuItem& item : items) {
        const QString name = item.action->objectName();
        if (name == MenuItem::mnSQL || name == MenuItem::mnConnection)
            item.action->setVisible(IsBuiltInManager);
    }
}
