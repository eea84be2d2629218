#pragma once
// What became of one write operation of the user acting now, in the tests of
// two users: "" when it committed, the refusal's text, or InProgress when
// another user's operation in progress holds a row it needs (the engine's
// update conflict). Nothing of a refused operation is stored: its write guard
// rolls it back.

#include "core/Refusal.h"
#include "data/WriteGuard.h"
#include "db/Database.h"

#include <QString>

#include <functional>

inline const QString InProgress = QStringLiteral("in progress");

inline QString WriteOutcome(const std::function<void()>& write)
{
    try {
        TWriteGuard guard;
        write();
        guard.Commit();
        return QString();
    } catch (const TRefusalError& refused) {
        return refused.refusal().message;
    } catch (const db::DbError& e) {
        if (e.isConflict())
            return InProgress;
        throw;
    }
}
