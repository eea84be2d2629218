/*
 * Stores each control's position, size and label font per report as rows of the REPORT table, with
 * the page margins repeated on every row, and puts positions back on a report's controls. Reading
 * keeps the first row of each control name, skips the lock row and gives a renamed control its
 * former name's position. Applying keeps the design's value wherever a stored one is zero or, for
 * sizes, below 1. Saving makes sure the lock row exists, then in one write locks it, deletes the
 * report's other rows and inserts one row per control.
 */
#include "reports/ReportLayout.h"

#include "data/UDM.h"
#include "data/WriteGuard.h"
#include "reports/engine/Report.h"

#include <algorithm>

namespace {

// Controls renamed since layouts were stored under their former names: such
// a layout still places the control, unless a row is stored under its name.
struct RenamedControl {
    const char* report;
    const char* former;
    const char* name;
};
const RenamedControl RenamedControls[] = {
    // The one entry of the other regularisation sheets' stationery, the
    // observation, once named as the first row of an invoice list.
    {"RPTFEECO_ART_REGUL_PREIMP", "LFACT1", "LOBS1"},
};

} // namespace

// COMPNAME of a report's lock row: reading skips it and the delete of a save keeps it, so every
// save finds it to lock.
const QString LayoutLockName = QStringLiteral("*LOCK*");

QHash<QString, TStoredPosition> ReadReportLayout(const QString& reportName)
{
    QHash<QString, TStoredPosition> stored;
    db::Query qRep(DM->LURDO, QStringLiteral("SELECT * FROM REPORT WHERE REPORTNAME=:REPORTNAME"));
    // Report names are stored upper-case, so any case of reportName finds them.
    qRep.setParam(QStringLiteral("REPORTNAME"), reportName.toUpper());
    qRep.open();
    for (qRep.first(); !qRep.eof(); qRep.next()) {
        const QString name = qRep.asString(QStringLiteral("COMPNAME"));
        if (name == LayoutLockName || stored.contains(name))
            continue;   // the first row of a name counts, as a search from the first row finds it
        stored.insert(name, TStoredPosition{int(qRep.asInt(QStringLiteral("PLEFT"))),
                                            int(qRep.asInt(QStringLiteral("PTOP"))),
                                            int(qRep.asInt(QStringLiteral("PHEIGHT"))),
                                            int(qRep.asInt(QStringLiteral("PWIDTH"))),
                                            qRep.asString(QStringLiteral("FNAME")).trimmed(),
                                            int(qRep.asInt(QStringLiteral("FSIZE")))});
    }
    qRep.close();
    for (const RenamedControl& renamed : RenamedControls) {
        const QString former = QString::fromLatin1(renamed.former);
        const QString name = QString::fromLatin1(renamed.name);
        // Copied only when the former name is stored and the new one is not: a layout holding only
        // LFACT1 places LOBS1 at LFACT1's position, one holding both keeps LOBS1's own.
        if (reportName.toUpper() == QLatin1String(renamed.report) && stored.contains(former) && !stored.contains(name))
            stored.insert(name, stored.value(former));
    }
    return stored;
}

// Zero top or left and a non-positive height or width keep the design. Design (10,20) 100x30 with
// stored left 50, top 0, height 0, width 80 gives (50,20) 80x30.
QRect ApplyStoredPosition(const QRect& design, const TStoredPosition& stored)
{
    QRect rect = design;
    if (stored.top != 0)
        rect.moveTop(stored.top);
    if (stored.left != 0)
        rect.moveLeft(stored.left);
    if (stored.height > 0)
        rect.setHeight(stored.height);
    if (stored.width > 0)
        rect.setWidth(stored.width);
    return rect;
}

void LoadReportLayout(rpt::Report& report)
{
    const QHash<QString, TStoredPosition> stored = ReadReportLayout(report.name());
    if (stored.isEmpty())
        return;
    for (const auto& band : report.bands()) {
        for (const auto& control : band->controls()) {
            // Control names are upper-cased to match the stored names.
            const auto it = stored.constFind(control->name().toUpper());
            if (it != stored.constEnd())
                control->setRect(ApplyStoredPosition(control->rect(), *it));
        }
    }
}

// Checks for the lock row, and when it is missing inserts it and commits, so it exists before
// SaveReportLayout locks it.
void EnsureLayoutLock(const QString& reportName)
{
    const QString name = reportName.toUpper();
    const auto present = [&name] {
        db::Query q(DM->LURDO, QStringLiteral("SELECT FIRST 1 1 AS L FROM REPORT WHERE REPORTNAME=:REPORTNAME AND "
                                              "COMPNAME=:COMPNAME"));
        q.setParam(QStringLiteral("REPORTNAME"), name);
        q.setParam(QStringLiteral("COMPNAME"), LayoutLockName);
        q.open();
        return !q.isEmpty();
    };
    if (present())
        return;
    TWriteGuard write;
    db::Query ins(DM->LURDO, QStringLiteral("INSERT INTO REPORT (REPORTNAME, COMPNAME) VALUES (:REPORTNAME, :COMPNAME)"));
    ins.setParam(QStringLiteral("REPORTNAME"), name);
    ins.setParam(QStringLiteral("COMPNAME"), LayoutLockName);
    ins.exec();
    write.Commit();
}

bool SaveReportLayout(const QString& reportName, const QList<TLayoutRow>& rows, const TLayoutMargins& margins)
{
    // No rows: nothing is locked, deleted or written, and the result is false.
    if (rows.isEmpty())
        return false;
    const QString name = reportName.toUpper();
    EnsureLayoutLock(name);
    TWriteGuard write;
    {
        // Every lock row of the report, before anything is decided or written:
        // another save in progress holds them, and the engine refuses this one.
        DM->LURDO.beginWrite();
        db::Query lock(DM->LURDO, QStringLiteral("SELECT REPORTNAME FROM REPORT WHERE REPORTNAME=:REPORTNAME AND "
                                                 "COMPNAME=:COMPNAME WITH LOCK"));
        lock.setParam(QStringLiteral("REPORTNAME"), name);
        lock.setParam(QStringLiteral("COMPNAME"), LayoutLockName);
        lock.open();
    }
    {
        // Every row of the report but the lock row goes, those with a null COMPNAME included,
        // since COMPNAME<>:COMPNAME is never true for them.
        db::Query del(DM->LURDO, QStringLiteral("DELETE FROM REPORT WHERE REPORTNAME=:REPORTNAME AND "
                                                "(COMPNAME IS NULL OR COMPNAME<>:COMPNAME)"));
        del.setParam(QStringLiteral("REPORTNAME"), name);
        del.setParam(QStringLiteral("COMPNAME"), LayoutLockName);
        del.exec();
    }
    db::Query ins(DM->LURDO,
                  QStringLiteral("INSERT INTO REPORT       (REPORTNAME,  COMPNAME,        PLEFT, PTOP, PHEIGHT, "
                                 "PWIDTH,        TMARGIN, LMARGIN, RMARGIN, BMARGIN,        FNAME, FSIZE) "
                                 "VALUES(:REPORTNAME,  :COMPNAME,        :PLEFT, :PTOP, :PHEIGHT, :PWIDTH,        "
                                 ":TMARGIN, :LMARGIN, :RMARGIN, :BMARGIN,        :FNAME, :FSIZE)"));
    // Positions and sizes are written as at least 1, so a stored value never reads back as zero,
    // which ApplyStoredPosition treats as keeping the design: a left of 0 or -5 is stored as 1.
    const auto atLeast1 = [](int v) { return qint64(std::max(1, v)); };
    for (const TLayoutRow& row : rows) {
        ins.setParam(QStringLiteral("REPORTNAME"), name);
        ins.setParam(QStringLiteral("COMPNAME"), row.control.toUpper());
        ins.setParam(QStringLiteral("PLEFT"), atLeast1(row.rect.left()));
        ins.setParam(QStringLiteral("PTOP"), atLeast1(row.rect.top()));
        ins.setParam(QStringLiteral("PHEIGHT"), atLeast1(row.rect.height()));
        ins.setParam(QStringLiteral("PWIDTH"), atLeast1(row.rect.width()));
        ins.setParam(QStringLiteral("TMARGIN"), qint64(margins.top));
        ins.setParam(QStringLiteral("LMARGIN"), qint64(margins.left));
        ins.setParam(QStringLiteral("RMARGIN"), qint64(margins.right));
        ins.setParam(QStringLiteral("BMARGIN"), qint64(margins.bottom));
        // Font name and size are stored only for labels; other controls get nulls.
        ins.setParam(QStringLiteral("FNAME"), row.label ? db::Value(row.fontName) : db::Value());
        ins.setParam(QStringLiteral("FSIZE"), row.label ? db::Value(qint64(row.fontSize)) : db::Value());
        ins.exec();
    }
    write.Commit();
    return true;
}
