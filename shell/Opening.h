#pragma once
// What the user is told of the openings of the fiscal year's database, and
// asked about them: the data module opens and moves its connection and says
// how it went (data/UDM.h, data/YearSwitch.h); these routines tell it, at the
// moment it happens, as the start-up, the year switch, the connection dialog
// and the backup window need it.
//
// What an opening could not add to the year (an index, the series) is told
// in warnings; a year missing beside what an interrupted restore left is
// offered back (in turn the restored year, then the year as it was before the
// restore) and never replaced by an empty one; a failure to open the year the
// program works on is told and handled as the data module decides
// (TDM::HandleConnectionFailure: the connection dialog, or the program's end).

#include "data/UDM.h"

#include <QList>
#include <QString>

#include <memory>

// The data module made at start-up, the fiscal year's database opened: what
// the opening found is told, a year left by a restore offered back, and a
// failure told and handled.
std::unique_ptr<TDM> OpenDataModule();

// The fiscal-year switch (SwitchFiscalYear): a year left by a restore offered
// back first; whatever went wrong told ("Impossible de changer l'exercice !
// ...", or a failure to reopen the previous year, handled as at start-up).
// Returns whether the program is on `year`.
bool SwitchToYear(const QString& year, bool mayCreate);

// The connection moved to `path` (MoveConnection), what its openings could not
// add told; whether it moved. The failure is the caller's to tell.
bool MoveConnectionTo(const QString& path);

// Once the program has moved to another year or database (the switch, the
// connection dialog, a restore or a reopening) with a session running: the
// session's user taken from the year now open (TakeSessionUserFromYear), the
// main menu following his rights there; a code that is no user there is told
// so, and the login is offered (cancelled, the session writes nothing). Run
// by the moves below; nothing before the login.
void FollowSessionUser();

// Tells the openings the program made of its year (after a backup or a
// restore, or a reopening), in their order: what each could not add and,
// when the last one failed, its failure, handled as at start-up. Returns
// whether the connection stands.
bool TellReopenings(const QList<TDM::TOpening>& openings);
