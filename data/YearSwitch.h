#pragma once
// Moving the program's one connection to another database (the fiscal-year
// switch, the connection dialog) without ever leaving the program on a
// database it could not open: on failure the previous database is opened
// again and the global state stays as it was. Nothing here tells the user:
// each move returns how its openings went, for the shell to tell
// (shell/Opening.h).

#include "data/UDM.h"

#include <QString>

#include <optional>

// The database path of `year` where the program works: the server's address,
// ":" and the database folder in server mode; the database folder otherwise.
QString YearDatabasePath(const QString& year);

// Whether moving to `year` would make its database: in local mode, when its
// file does not exist.
bool YearNeedsCreation(const QString& year);

// How a move went: the opening of the database asked for and, when it failed,
// the reopening of the database the program was on (none when none was open).
struct TConnectionMove {
    TDM::TOpening opening;
    std::optional<TDM::TOpening> back;
    bool Moved() const { return opening.ok(); }
};

// Moves to the fiscal year `year`. In local mode a missing year is made and
// seeded when `mayCreate` (a user with the write right); in server mode a
// missing year is never made, nor is one beside what an interrupted restore
// left (TDM::TOpening::LeftByRestore). On success DbFileName, DbPath and
// FiscalYear take the new year's values. On failure the previous year is
// opened again (never made) and nothing changes.
TConnectionMove SwitchFiscalYear(const QString& year, bool mayCreate);

// Connects to the database at `path` (never making one). On success DbPath
// takes `path`; on failure the previous database is opened again when there
// was one, and DbPath stays as it was.
TConnectionMove MoveConnection(const QString& path);

// The year file the program has just opened on `year` from its settings
// holds the documents of another year than FiscalYear (DocumentsYear: a
// DB_PATH that names another year's file than EXER): FiscalYear and
// DbFileName take the year the file holds, so that what is entered is dated
// in the year of the file it is stored in. Returns the year the program was
// on when it changed; empty when the file's year is FiscalYear or the file
// names no year (or cannot be read).
QString TakeOpenFileYear(db::Connection& year);
