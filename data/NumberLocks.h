#pragma once
// The locks a save takes before it checks and stores a number or a code the
// user typed, so that two saves never both find one free.
//
// A number the user types (a payment order's, a budget line's code) is kept
// unique by reading whether another document holds it; two saves reading at
// the same time would both find it free, since neither sees the other's
// uncommitted row. So each
// such save first locks its row of the year's table T_NUMEROTATION
// inside its write operation (data/ShownRow.h, LockRow): a second save meets
// the first one's lock and is refused as a change in progress ("Ces
// informations sont en cours de modification par un autre utilisateur ...",
// nothing written), and once the first has committed, the second reads its
// number. How a document draws and checks its number in its series is
// documents/DocumentNumbers.h.
//
// The data module adds the table and its rows to a year file at every opening
// when they are missing (year files made before it, or by the earlier program).

#include <QString>

namespace db { class Connection; }

// PaymentOrders: the orders' typed numbers; BudgetLineCodes: the budget
// lines' chapter, article and paragraph, kept unique and kept under what uses
// them by the nomenclature's writes.
enum class NumberLock { PaymentOrders = 1, BudgetLineCodes = 2 };

// The table holding one row per lock (ID_SERIE, SERIE).
extern const QString NumberLocksTable;   // "T_NUMEROTATION"

// Takes the lock for the write operation running now. A year file the
// opening could not add the table to is left as before: its numbers are
// checked without the lock.
void TakeNumberLock(NumberLock lock);

// Adds the table and its rows when missing, each step committed on its own;
// a step that fails leaves the file as it is. Another program adding them at
// the same moment (opening the same year) is waited for: what it made counts
// as there once it has committed it. Returns the engine's reason when
// a lock is still missing afterwards (the user may not change the year's
// structure), nothing when they are there.
QString AddNumberLocks(db::Connection& connection);
