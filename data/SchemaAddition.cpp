#include "data/SchemaAddition.h"

#include "db/Database.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// The check is made again at this pace, for so long at most over the whole
// opening.
constexpr int RetryMilliseconds = 100;
constexpr qint64 WaitMilliseconds = 30000;

} // namespace

bool WaitForConcurrentAddition(const db::DbError& error, QElapsedTimer& waiting)
{
    if (!error.isDuplicate() && !error.isConflict())
        return false;
    if (!waiting.isValid())
        waiting.start();
    if (waiting.elapsed() >= WaitMilliseconds)
        return false;
    QThread::msleep(RetryMilliseconds);
    return true;
}
