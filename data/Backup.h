#pragma once
// Backup and restore of the open fiscal year's database through the engine's
// own backup tool, gbak, run as a process of its own: no shell, an argument
// list, the database account in its environment (never on its command line
// nor in a file), its standard input closed (a damaged backup cannot make it
// wait for an answer), its output appended to "IBGBAK.TXT" in the temporary
// folder, its exit code examined. Both work in local mode only.
//
// A backup is written under "<name>.part" and renamed over the final name
// only once the tool succeeded: a failing backup never spoils an earlier one
// of the same day. The embedded engine holds a database file for one program
// at a time, so the connection is closed while the tool reads the year and
// opened again afterwards (never creating a year).
//
// A restore never touches the open year until the backup is known good: it is
// restored into a new file beside the year, which is checked (the tool
// succeeded, the file opens, is not shut down, holds the year's tables and
// its users); only then is the connection closed, the year's file kept under
// "<name>.before-restore-<date-time>", the new file moved in and opened. On
// any failure the new file is deleted and the year opened again as it was.
// The year's file exists under its name at every instant, whenever the
// program is killed: the old year is kept under its second name first (a hard
// link, or a whole copy where the file system has no links), then the restored
// file takes the year's name in one rename that replaces the old one at once.
//
// The jobs run while the event loop runs (the window repaints, its buttons
// disabled); each emits Finished once, the connection open again.

#include "data/UDM.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The backup tool: "gbak" in the program folder when there is one, else the
// one on the PATH; empty when there is none.
QString BackupToolPath();

// The backup of the open year made on `day` in `folder`:
// "VOREL_" + FiscalYear + "_" + yyyyMMdd + ".Fbk". Its case is kept.
QString BackupFilePath(const QString& folder, const QDate& day);
// The fiscal year a backup's file name names ("VOREL_2012_20120305.Fbk" gives
// "2012"); empty when the name names none.
QString BackupFileYear(const QString& path);

// The log file of the tool's runs: TempDir + "IBGBAK.TXT".
QString BackupLogPath();

// What the file a backup was restored into, `path`, holds: why it cannot
// serve as a fiscal year (it does not open, is shut down, lacks a table of
// the year, holds no user; empty when it can), and the fiscal year its
// documents and its budget are of (the year most of their dates fall in;
// empty when none is dated).
struct TRestoredFile {
    QString unfit;
    QString year;
};
TRestoredFile ExamineRestoredFile(const QString& path);
QString RestoredFileUnfit(const QString& path);

// The moments of a restore once the tool has run, in their order: the restored
// file written, then (checked) the year closed, the old year kept under its
// second name, the restored file moved in, the year opened again.
enum class RestoreStep { RestoredWritten, YearClosed, OldYearKept, RestoredMovedIn, Reopened };
// Called at each of those moments (tests stop the program there, as a kill
// would); none by default.
using RestoreStepObserver = std::function<void(RestoreStep)>;
void SetRestoreStepObserver(RestoreStepObserver observer);

// What an interrupted restore may have left beside the year file `path`.
struct TRestoreLeftovers {
    // "<path>.restore" when it exists, and whether it is a whole year.
    QString restored;
    bool restoredWhole = false;
    // The years kept before a restore, "<path>.before-restore-<date-time>",
    // the latest first.
    QStringList kept;
    bool empty() const { return restored.isEmpty() && kept.isEmpty(); }
};
TRestoreLeftovers FindRestoreLeftovers(const QString& path);

// Beside the year file `path`, present and open: removes what an interrupted
// restore left that serves nothing, the file a backup was being restored
// into (the year never took it), and a "before-restore" name that is only a
// second name of the year itself (a restore stopped between keeping the year
// and moving the restored file in): it is no copy of the year as it was.
// Returns the warning that names the restored file when it cannot be
// removed; empty otherwise.
QString RemoveRestoreLeftovers(const QString& path);

// What the user is offered when the year file `path` is missing beside what a
// restore left (`found`): what was found, then in turn the files that may be
// put back under the year's name, each with its question: the restored year
// (when whole), then the latest year kept before a restore.
struct TPutBackOffer {
    struct Choice {
        QString file;
        QString question;
    };
    QString found;
    QList<Choice> choices;
};
TPutBackOffer PutBackOffer(const QString& path, const QString& fiscalYear, const TRestoreLeftovers& found);
// Puts `file`, one of the offer's, back under the year's name `path`, never
// over a file of that name. Empty when done; else what the user is told.
QString PutBackYear(const QString& file, const QString& path);

// What a backup or a restore came to.
struct TToolOutcome {
    bool ok = false;
    // What the user is told: the outcome and, on failure, why, with the end
    // of the tool's report. Empty when `failure` says what failed.
    QString message;
    // The backup written, or the file the previous year was kept under; with
    // a failure below, the file it concerns.
    QString file;

    // A restore that did not go in for a reason the window words itself:
    // the user declined a backup whose documents are of another year; the
    // tool could not write the restored database (`file`, beside the year:
    // a folder it may not write in, a full disk), or could not read the
    // backup (`file`: the tool named it, or the system fails to read it
    // through). `reason` is the system's words, as the tool or the system
    // gives them (empty when neither does), and `report` the end of the
    // tool's report. The year is left as it was, open.
    enum class Failure { None, AnotherYearDeclined, RestoredNotWritten, BackupNotRead };
    Failure failure = Failure::None;
    QString reason;
    QString report;

    // The openings of the year the job made, in their order, for the window
    // to tell before the outcome: what each could not add to the year and,
    // when the last left the year closed, its failure, as after any reopening.
    QList<TDM::TOpening> openings;
};

// A file the backup tool could not read or write, and why, in its own words
// (empty when it gives none).
struct TToolFileError {
    QString file;
    QString reason;
    bool backupFile = false;   // the backup it was to read
};

// One run of the backup tool.
class TGbakRun : public QObject {
    Q_OBJECT
public:
    explicit TGbakRun(QObject* parent = nullptr);
    ~TGbakRun() override;

    // Starts the tool with `arguments`; `title` heads its part of the log.
    void Start(const QString& title, const QStringList& arguments);
    bool Running() const;

    // After Finished: whether it ran to its end with exit code 0, and the last
    // lines it wrote.
    bool Succeeded() const { return m_succeeded; }
    bool Started() const { return m_started; }
    QString ReportTail() const { return m_tail; }
    // After a failure: the file the tool says it could not read or write and
    // why, when its report names one.
    std::optional<TToolFileError> FileError() const;

signals:
    void Finished();

private:
    void Done();

    QProcess m_process;
    qint64 m_logStart = 0;
    bool m_started = false;
    bool m_succeeded = false;
    bool m_done = false;
    QString m_tail;
    QString m_report;   // what the tool wrote in this run
};

// Backs the open year up into `target` (see above). Unless `mayReplace`, a
// file named `target` is never replaced: the backup then fails.
class TBackupJob : public QObject {
    Q_OBJECT
public:
    explicit TBackupJob(QString target, bool mayReplace = true, QObject* parent = nullptr);
    void Start();
    const TToolOutcome& Outcome() const { return m_outcome; }

signals:
    void Finished(const TToolOutcome& outcome);

private:
    void ToolFinished();
    void Finish(bool ok, const QString& message);

    QString m_target;
    QString m_part;
    bool m_mayReplace = true;
    TGbakRun m_run;
    TToolOutcome m_outcome;
};

// Restores the open year from the backup `source` (see above).
class TRestoreJob : public QObject {
    Q_OBJECT
public:
    explicit TRestoreJob(QString source, QObject* parent = nullptr);

    // Asked, once the backup is restored beside the year and checked, when
    // the documents it holds are of another fiscal year than the open one
    // (`year`): true lets it go in. Without a question such a backup never
    // goes in (Failure::AnotherYearDeclined).
    using AnotherYearQuestion = std::function<bool(const QString& year)>;
    void SetAnotherYearQuestion(AnotherYearQuestion ask) { m_askAnotherYear = std::move(ask); }

    void Start();
    const TToolOutcome& Outcome() const { return m_outcome; }

    // The new file the backup is restored into, beside the year's file.
    static QString RestoredFilePath(const QString& livePath);

signals:
    void Finished(const TToolOutcome& outcome);

private:
    void ToolFinished();
    void Fail(const QString& why);
    // Ends a restore that did not go in, the year open as it was.
    void EndUnchanged();
    void MoveIntoPlace();

    QString m_source;
    AnotherYearQuestion m_askAnotherYear;
    QString m_live;
    QString m_restored;
    TGbakRun m_run;
    TToolOutcome m_outcome;
};
