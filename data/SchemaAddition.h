#pragma once
// What an opening adds to a year file that lacks it (an index, a table) may
// be added at the same moment by another program opening the same year: the
// engine then refuses this opening's statement, as a duplicate or an update
// conflict, while the other's creation is not yet committed. That creation
// ends one way or the other within moments: the opening waits, looks again,
// and finds the object there or makes it itself.

class QElapsedTimer;

namespace db { class DbError; }

// Called once the engine refused an addition with `error`, rolled back, and
// the object is still missing: when the refusal is another program's addition
// in progress, waits a moment and returns true (the caller looks again and
// retries); otherwise, or once the opening has waited 30 s in all (measured
// by `waiting`, started at the first wait), returns false: the refusal stands.
bool WaitForConcurrentAddition(const db::DbError& error, QElapsedTimer& waiting);
