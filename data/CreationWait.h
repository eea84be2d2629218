#pragma once
// Two programs opening one year at the same moment both add to it what it
// lacks (an index, a table and its rows). While the other one's addition is
// not committed, this one's fails as a value given twice or as a conflict
// with a change in progress: the other's addition then ends one way or the
// other, and the thing is there, or this opening adds it. The wait lets it
// end before this opening decides.

namespace db { class DbError; }

#include <QElapsedTimer>

class TCreationWait {
public:
    // Whether `error` is another program's addition still in progress and
    // the wait is not over: a pause has then been made, and the caller tries
    // again. The wait lasts half a minute at most in all, however many times
    // it is asked.
    bool Again(const db::DbError& error);

private:
    QElapsedTimer m_waiting;
};
