/*
 * Works out where a fiscal year's database lives and moves the one connection held by DM between
 * databases. DbFileName, DbPath and FiscalYear are written only after an opening succeeded. A
 * failed move can therefore reopen the previous database from their unchanged values.
 */
#include "data/YearSwitch.h"

#include "core/GlobalState.h"
#include "data/YearCreation.h"

#include <QFileInfo>

QString YearDatabasePath(const QString& year)
{
    const QString path = DbWorkDir + YearFileName(year);
    // With an address "srv", the result is "srv:" followed by the folder and file name. With no
    // address it is the local path alone.
    return ServerAddress.isEmpty() ? path : ServerAddress + QLatin1Char(':') + path;
}

bool YearNeedsCreation(const QString& year)
{
    return ServerAddress.isEmpty() && !QFileInfo::exists(YearDatabasePath(year));
}

TConnectionMove SwitchFiscalYear(const QString& year, bool mayCreate)
{
    const QString path = YearDatabasePath(year);
    TConnectionMove move;
    // Creation is allowed only in local mode, whatever mayCreate says.
    move.opening = DM->ConnectTo(path, year, mayCreate && ServerAddress.isEmpty());
    if (move.opening.ok()) {
        DbFileName = YearFileName(year);
        DbPath = path;
        FiscalYear = year;
        return move;
    }
    // Back on the year the program was on.
    move.back = DM->ConnectTo(DbPath, FiscalYear, false);
    return move;
}

TConnectionMove MoveConnection(const QString& path)
{
    const bool wasOpen = DM->LURDO.isOpen();
    TConnectionMove move;
    move.opening = DM->ConnectTo(path, FiscalYear, false);
    if (move.opening.ok())
        DbPath = path;
    else if (wasOpen)
        move.back = DM->ConnectTo(DbPath, FiscalYear, false);
    return move;
}

QString TakeOpenFileYear(db::Connection& year)
{
    QString fileYear;
    try {
        fileYear = DocumentsYear(year);
    } catch (const db::DbError&) {
        // A user the engine does not let read the documents: the year is
        // not known, and the program stays on the settings' year.
    }
    // The globals change only when the file names a year that differs from FiscalYear. Otherwise
    // the caller gets an empty string and nothing is touched.
    if (fileYear.isEmpty() || fileYear == FiscalYear)
        return QString();
    const QString named = FiscalYear;
    FiscalYear = fileYear;
    DbFileName = YearFileName(fileYear);
    return named;
}
