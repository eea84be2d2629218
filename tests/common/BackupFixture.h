#pragma once
// A year database for the backup and restore tests: skipped where the
// engine's backup tool is not installed, a folder for the backups, and a user
// in the year (the restore's check asks a year for its users, as every year in
// use has them).

#include "common/ExpenseRows.h"
#include "common/YearDb.h"
#include "core/GlobalState.h"
#include "data/Backup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class BackupYearTest : public YearDbTest {
protected:
    void SetUp() override
    {
        YearDbTest::SetUp();
        if (BackupToolPath().isEmpty())
            GTEST_SKIP() << "gbak is not installed";
        ASSERT_TRUE(backups.isValid());
        rows::User(QStringLiteral("ALI"));
    }

    // Puts in the program folder, where the backup tool is looked for first,
    // a stand-in that writes `report` and fails: "$2" in it is the backup a
    // restore reads, "$3" the file it writes.
    static void FailingTool(const QString& report)
    {
        QFile tool(AppDir + QStringLiteral("gbak"));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\ncat <<EOF\n" + report.toUtf8() + "\nEOF\nexit 1\n");
        tool.close();
        tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
    }
    // The engine's own tool again.
    static void RealTool() { QFile::remove(AppDir + QStringLiteral("gbak")); }

    QTemporaryDir backups;
};
