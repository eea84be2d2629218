#include "data/CreationWait.h"

#include "db/Database.h"

#include <QThread>

namespace {

// The addition asked about again every RetryMilliseconds, for
// WaitMilliseconds at most in all.
constexpr int RetryMilliseconds = 100;
constexpr qint64 WaitMilliseconds = 30000;

} // namespace

QString TCreationWait::Add(db::Connection& connection, const std::function<void()>& add,
                           const std::function<bool()>& present)
{
    for (;;) {
        try {
            add();
            return {};
        } catch (const db::DbError& e) {
            try {
                connection.rollback();
            } catch (const db::DbError&) {
            }
            // Made meanwhile by another program: there all the same. A user
            // who may not read it has it missing.
            try {
                if (present())
                    return {};
            } catch (const db::DbError&) {
            }
            if (Again(e))
                continue;
            return e.message();
        }
    }
}

bool TCreationWait::Again(const db::DbError& error)
{
    if (!error.isDuplicate() && !error.isConflict())
        return false;
    if (!m_waiting.isValid())
        m_waiting.start();
    if (m_waiting.elapsed() >= WaitMilliseconds)
        return false;
    QThread::msleep(RetryMilliseconds);
    return true;
}

bool HasTable(db::Connection& connection, const QString& name)
{
    db::Query q(connection, QStringLiteral("SELECT 1 AS F FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NAME"));
    q.setParam(QStringLiteral("NAME"), name);
    q.open();
    return !q.isEmpty();
}
