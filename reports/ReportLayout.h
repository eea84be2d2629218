#pragma once
// Stored layouts of the documents printed on pre-printed stationery: the
// table REPORT holds, per report name (in capitals) and control name (in
// capitals), the position and size of the control in report pixels relative
// to its band. The layout editor (UReport) writes them; the documents apply
// them before they print.

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

namespace rpt {
class Report;
}

// One stored row's position and size, and a label's font name and size
// (empty and 0 when the row has none).
struct TStoredPosition {
    int left = 0;
    int top = 0;
    int height = 0;
    int width = 0;
    QString fontName;
    int fontSize = 0;
};

// The rows stored under a report name (compared in capitals), by control name
// in capitals; of two rows of one name the first read counts. A control
// renamed since a layout was stored takes the row of its former name when
// none is stored under its own.
QHash<QString, TStoredPosition> ReadReportLayout(const QString& reportName);

// A control's rectangle once its stored row is applied: the top and left
// when they are not 0, the height and width when they are above 0.
QRect ApplyStoredPosition(const QRect& design, const TStoredPosition& stored);

// Applies the rows stored under the report's name to its controls. Controls
// without a row keep their design position; rows naming no control are
// ignored; fonts and margins of the rows are not applied.
void LoadReportLayout(rpt::Report& report);

// One control as the layout editor stores it.
struct TLayoutRow {
    QString control;     // its name (stored in capitals)
    QRect rect;          // relative to its band; each value is stored at least 1
    bool label = false;  // labels store their font name and size
    QString fontName;
    int fontSize = 0;
};

// The report's page margins in pixels; recorded with every row, never applied.
struct TLayoutMargins {
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
};

// Replaces every row stored under `reportName` by `rows`, in one write
// operation: the old rows are deleted and the new ones inserted, committed
// together or not at all. A statement that fails rolls everything back and
// throws; a refused commit is told and throws the silent abort. An empty list
// writes nothing (a report is never left without its stored positions by
// mistake) and answers false.
//
// Two users saving one report's layout at once are served one after the
// other: the save first locks the report's lock row (below), so while one
// save is in progress the other is refused with the engine's update conflict
// (db::DbError::isConflict, "Ces informations sont en cours de modification
// par un autre utilisateur ...") and writes nothing; a save made after the
// other's commit replaces its rows whole. It runs outside any other write
// operation: the lock row it may make is committed before it locks it.
bool SaveReportLayout(const QString& reportName, const QList<TLayoutRow>& rows, const TLayoutMargins& margins);

// The control name of a report's lock row: a row of REPORT under the report's
// name that places no control (no control can bear this name, and its
// positions are null), kept when the layout is replaced. A save locks it even
// before the report has any stored position, when the rows the two saves
// would replace do not exist yet.
extern const QString LayoutLockName;   // "*LOCK*"

// Makes the report's lock row when it has none, in a write operation of its
// own, committed at once: a save makes it as it begins, outside any other
// write operation, so that it stands committed before the save locks it.
// Of two saves, the lock row the first to lock made or found is then among
// those the other locks. Two users making it at once leave two lock
// rows, and every save locks them all. Opening a layout in the editor writes
// nothing.
void EnsureLayoutLock(const QString& reportName);
