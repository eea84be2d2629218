#include "data/CreationWait.h"

#include "db/Database.h"

#include <QThread>

namespace {

// The addition asked about again every RetryMilliseconds, for
// WaitMilliseconds at most in all.
constexpr int RetryMilliseconds = 100;
constexpr qint64 WaitMilliseconds = 30000;

} // namespace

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
