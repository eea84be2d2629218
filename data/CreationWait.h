#pragma once
// Two programs opening one year at the same moment both add to it what it
// lacks (an index, a table and its rows). While the other one's addition is
// not committed, this one's fails as a value given twice or as a conflict
// with a change in progress: the other's addition then ends one way or the
// other, and the thing is there, or this opening adds it. The wait lets it
// end before this opening decides.

#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace db { class Connection; class DbError; }

class TCreationWait {
public:
    // Adds what the year lacks: `add` makes it on `connection` and commits.
    // When it fails, its work is undone and the thing counts as there when
    // `present` finds it (another program made it meanwhile); while another
    // program's addition is in progress, it is waited for and `add` runs
    // again. Returns the engine's reason when the thing is still missing,
    // nothing when it is there. The wait lasts half a minute at most in all,
    // however many additions it serves.
    QString Add(db::Connection& connection, const std::function<void()>& add, const std::function<bool()>& present);

private:
    // Whether `error` is another program's addition still in progress and
    // the wait is not over: a pause has then been made, and `add` is run
    // again.
    bool Again(const db::DbError& error);

    QElapsedTimer m_waiting;
};

// Whether the year holds the table `name`, as the connection's reads see it.
bool HasTable(db::Connection& connection, const QString& name);
