#include "common/YearDb.h"

#include "core/GlobalState.h"
#include "common/MessageRecorder.h"
#include "data/YearCreation.h"
#include "shell/Opening.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

struct YearDb::Saved {
    QString appDir = AppDir, iniPath = IniPath, tempDir = TempDir, fiscalYear = FiscalYear;
    QString dbWorkDir = DbWorkDir, dbFileName = DbFileName, dbPath = DbPath;
    QString dbUser = DbUser, dbPassword = DbPassword, serverAddress = ServerAddress;
    std::int16_t access = CurrentUserAccess;
    TDM* dm = DM;

    void restore() const
    {
        AppDir = appDir;
        IniPath = iniPath;
        TempDir = tempDir;
        FiscalYear = fiscalYear;
        DbWorkDir = dbWorkDir;
        DbFileName = dbFileName;
        DbPath = dbPath;
        DbUser = dbUser;
        DbPassword = dbPassword;
        ServerAddress = serverAddress;
        CurrentUserAccess = access;
        DM = dm;
    }
};

namespace {

void pointGlobalsAt(const QString& dir, const QString& year)
{
    AppDir = dir;
    IniPath = dir + QStringLiteral("VOREL.INI");
    TempDir = dir + QStringLiteral("Temp/");
    QDir().mkpath(TempDir);
    FiscalYear = year;
    DbWorkDir = dir;
    DbFileName = YearFileName(year);
    DbPath = DbWorkDir + DbFileName;
    DbUser = QStringLiteral("SYSDBA");
    DbPassword = DefaultDbPassword();
    ServerAddress.clear();
    CurrentUserAccess = 0;
}

// Opens the data module on the current global state; a message fails the test.
TDM* openModule()
{
    MessageRecorder messages;
    auto* dm = OpenDataModule().release();
    EXPECT_TRUE(messages.calls().isEmpty()) << "message while opening: " << messages.texts().join(" | ").toStdString();
    EXPECT_TRUE(dm->LURDO.isOpen()) << "the year's database did not open";
    return dm;
}

// A database made through the data module once per build of the test program
// and kept beside it: ctest runs every test in a process of its own, so each
// process only copies it. The file's name carries the program's size and time,
// so a rebuilt program (a changed schema or opening) makes it anew; a lock
// serialises the processes that find it missing.
QString makePristine()
{
    static QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    pointGlobalsAt(folder, QStringLiteral("2024"));
    delete openModule();
    return DbPath;
}

const QString& pristineDatabase()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString cache = program.absolutePath() + QStringLiteral("/pristine-years/");
    const QString name = program.completeBaseName();
    const QString key = name + QLatin1Char('-') + QString::number(program.lastModified().toMSecsSinceEpoch()) +
                        QLatin1Char('-') + QString::number(program.size());
    const QString kept = cache + key + QStringLiteral(".FDB");
    if (!QDir().mkpath(cache)) {
        path = makePristine();
        return path;
    }
    QLockFile lock(cache + name + QStringLiteral(".lock"));
    lock.setStaleLockTime(10 * 60 * 1000);
    if (!lock.lock()) {
        path = makePristine();
        return path;
    }
    if (!QFileInfo::exists(kept)) {
        const QString made = makePristine();
        const QString part = kept + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(made, part) || !QFile::rename(part, kept)) {
            QFile::remove(part);
            path = made;
            return path;
        }
        // The copies of earlier builds of this program are of no more use.
        const QStringList earlier = QDir(cache).entryList({name + QStringLiteral("-*.FDB")}, QDir::Files);
        for (const QString& file : earlier)
            if (file != key + QStringLiteral(".FDB"))
                QFile::remove(cache + file);
    }
    path = kept;
    return path;
}

} // namespace

YearDb::YearDb() : YearDb(Options()) {}

YearDb::YearDb(const Options& options) : m_saved(std::make_unique<Saved>()), m_year(options.fiscalYear)
{
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    DM = nullptr;
    if (options.open) {
        const QString pristine = pristineDatabase();
        pointGlobalsAt(dir(), options.fiscalYear);
        if (!QFile::copy(pristine, DbPath))
            ADD_FAILURE() << "cannot copy the pristine year database";
        QFile(DbPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        DM = openModule();
    } else {
        pointGlobalsAt(dir(), options.fiscalYear);
    }
}

YearDb::~YearDb()
{
    delete DM;
    DM = nullptr;
    m_saved->restore();
}

QString YearDb::dir() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString YearDb::path() const
{
    return dir() + YearFileName(m_year);
}

db::ConnectParams YearDb::params() const
{
    db::ConnectParams p;
    p.path = path();
    p.password = DefaultDbPassword();
    return p;
}
