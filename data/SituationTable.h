#pragma once
// Where each user's financial situation is kept: a table of the engine's
// own kind, global and temporary (GLOBAL TEMPORARY TABLE ... ON COMMIT
// PRESERVE ROWS), whose rows belong to the connection that wrote them. Every
// user sees, corrects, prints and exports the situation their own window
// computed, whatever another user displays at the same moment: two users'
// rows never meet, and no display waits for or collides with another. The
// rows last until the next display of the same connection, or until it
// closes (the program's end, a switch of year).
//
// The shared work table SIT_FIN stays in the year files as it is: the
// program no longer writes it.
//
// The table has the columns of SIT_FIN; PROPRE, 1 on the row that holds what
// a year has charged to a chapter heading itself (data/SituationRow.h); and on
// every row the period the situation was computed for, DATE_D to DATE_F, with
// TRIMESTRE the quarter the general recap is closed at (-1 for the others),
// which head its print.
//
// The data module adds the table to a year file at every opening when it is
// missing (every year file made before it), granted to every user of the
// year; one another program opening the year is adding at the same moment
// is waited for.

#include <QString>

namespace db { class Connection; }

extern const QString SituationTable;   // "SIT_FIN_SESSION"

// Adds the table when it is missing, committed. Returns the engine's reason
// when it is still missing afterwards (the user may not change the year's
// structure), nothing when it is there.
QString AddSituationTable(db::Connection& connection);

// Whether the year holds the table, as the connection's reads see it.
bool HasSituationTable(db::Connection& connection);
