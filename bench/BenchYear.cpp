/*
 * Sets up the fiscal year every benchmark runs on, fills it the first time, and opens the data
 * module DM on it. OpenBenchYear points the globals at a temp folder named from a digest, and
 * fills the database only when that folder lacks it. OpenBenchYearCopy runs OpenBenchYear first,
 * so the shared year always exists, then reopens DM on a private copy that CloseBenchYearCopy
 * later deletes. MakePicker builds an unshown expense picker for either document kind.
 */
#include "bench/BenchYear.h"

#include "budget/SheetStore.h"
#include "core/GlobalState.h"
#include "data/UDM.h"
#include "data/YearCreation.h"
#include "expenditure/OrderStore.h"
#include "expenditure/UAddDep.h"
#include "tools/FillYear.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <stdexcept>

bool OpenBenchYear()
{
    QFile schemaFile(QStringLiteral(":/schema/schema.sql"));
    if (!schemaFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no schema script\n");
        return false;
    }
    const QByteArray schema = schemaFile.readAll();
    // The digest hashes the schema script together with fill::Revision, so a change in either
    // gives a new folder; only the first 12 hex characters are kept.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(schema + QByteArray::number(fill::Revision), QCryptographicHash::Sha1)
            .toHex()
            .left(12));
    const QString dir = QDir::tempPath() + QStringLiteral("/vorel-bench-") + digest + QLatin1Char('/');
    QDir().mkpath(dir + QStringLiteral("Temp"));
    AppDir = dir;
    IniPath = dir + QStringLiteral("VOREL.INI");
    TempDir = dir + QStringLiteral("Temp/");
    FiscalYear = BenchFiscalYear;
    DbWorkDir = dir;
    DbFileName = YearFileName(BenchFiscalYear);
    DbPath = dir + DbFileName;
    DbUser = QStringLiteral("SYSDBA");
    DbPassword = DefaultDbPassword();
    ServerAddress.clear();

    // An existing file is reused as it stands; its contents are not checked.
    if (!QFile::exists(DbPath)) {
        // Filled under another name and renamed once complete, so a run
        // stopped midway never leaves a half-filled year to be measured later.
        const QString filling = DbPath + QStringLiteral(".filling");
        std::fprintf(stderr, "Filling a full-scale year in %s ...\n", qPrintable(DbPath));
        // Clears a leftover file from a run that stopped midway.
        QFile::remove(filling);
        db::ConnectParams params;
        params.path = filling;
        params.user = DbUser;
        params.password = DbPassword;
        try {
            fill::CreateYearDatabase(params, QString::fromUtf8(schema));
            {
                db::Connection conn;
                conn.open(params);
                fill::Options options;
                options.year = BenchFiscalYear.toInt();
                const fill::Counts counts = fill::FillYear(conn, options);
                for (const auto& [table, rows] : counts)
                    std::fprintf(stderr, "  %-12s %6d\n", qPrintable(table), rows);
            }
            if (!QFile::rename(filling, DbPath))
                throw std::runtime_error("cannot rename the filled year into place");
        } catch (const std::exception& e) {
            QFile::remove(filling);
            std::fprintf(stderr, "cannot fill the year: %s\n", e.what());
            return false;
        }
    }
    DM = new TDM();
    if (!DM->LURDO.isOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(DbPath));
        return false;
    }

    return true;
}

void CloseBenchYear()
{
    delete DM;
    DM = nullptr;
}

namespace {
QString copyPath;
}

bool OpenBenchYearCopy(const QString& fileName)
{
    if (!OpenBenchYear())
        return false;
    // The shared year was needed only so it exists and is filled; its data module is deleted
    // before the copy.
    CloseBenchYear();
    copyPath = TempDir + fileName;
    // QFile::copy does not overwrite, so a copy left by an earlier run is removed first.
    QFile::remove(copyPath);
    if (!QFile::copy(DbPath, copyPath)) {
        std::fprintf(stderr, "cannot copy the year to %s\n", qPrintable(copyPath));
        return false;
    }
    DbPath = copyPath;
    DM = new TDM();
    return DM->LURDO.isOpen();
}

void CloseBenchYearCopy()
{
    CloseBenchYear();
    // Removes whatever copyPath the last OpenBenchYearCopy set.
    QFile::remove(copyPath);
}

std::unique_ptr<TfrmAddDep> MakePicker(PickerMode mode, qint64 idDoc)
{
    auto frm = std::make_unique<TfrmAddDep>();
    // Payment-order mode uses DET_MDT and order lines; every other mode uses DET_ENG and sheet
    // lines.
    const bool order = mode == PickerMode::PaymentOrder;
    frm->SelectMode = true;
    frm->ModeDoc = mode;
    frm->TableDet = order ? QStringLiteral("DET_MDT") : QStringLiteral("DET_ENG");
    frm->IdDoc = idDoc;
    if (order)
        frm->Document = std::make_unique<TOrderExpenseLines>();
    else
        frm->Document = std::make_unique<TSheetExpenseLines>();
    return frm;
}
