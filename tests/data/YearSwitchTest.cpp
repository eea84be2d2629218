// Moving the program's connection to another year or another database on
// real year files: a missing year is made and seeded once, from the previous
// year in the database's folder; whatever fails leaves the program on the year
// it was on, with the global state unchanged.
#include "core/GlobalState.h"
#include "core/MessageBox.h"
#include "data/UDM.h"
#include "data/YearCreation.h"
#include "data/YearSwitch.h"
#include "shell/Opening.h"
#include "common/ExpenseRows.h"
#include "common/MessageRecorder.h"
#include "common/YearDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Place {
    QString path, year, fileName;
};

Place Current()
{
    return {DbPath, FiscalYear, DbFileName};
}

void ExpectOn(const Place& place, const QString& connectedPath)
{
    EXPECT_EQ(DbPath, place.path);
    EXPECT_EQ(FiscalYear, place.year);
    EXPECT_EQ(DbFileName, place.fileName);
    ASSERT_TRUE(DM->LURDO.isOpen());
    EXPECT_EQ(DM->LURDO.params().path, connectedPath);
}

class YearSwitchTest : public YearDbTest {
protected:
    void SetUp() override
    {
        YearDbTest::SetUp();
        // The program folder is elsewhere than the databases: seeding finds
        // the previous year beside the new one.
        ASSERT_TRUE(programFolder.isValid());
        AppDir = programFolder.path() + QLatin1Char('/');
        rows::User(QStringLiteral("ALI"));
    }

    QTemporaryDir programFolder;
    MessageRecorder messages;
};

TEST_F(YearSwitchTest, AMissingYearIsMadeAndSeededOnceWithItsIndexesAndTheSwitchGoesBack)
{
    const QString next = DbWorkDir + YearFileName(QStringLiteral("2025"));
    ASSERT_TRUE(SwitchToYear(QStringLiteral("2025"), true));
    ExpectOn({next, QStringLiteral("2025"), QStringLiteral("KIV_DB_2025.FDB")}, next);
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join(" | ").toStdString();
    // Seeded from 2024 in the database folder, with the opening indexes.
    EXPECT_EQ(rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS WHERE USER_ID='ALI'")), 1);
    for (const QString& index : TDM::OpeningIndexNames())
        EXPECT_EQ(rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='%1'").arg(index)), 1)
            << index.toStdString();
    // Made without waiting for the disk at every page, it writes synchronously once made.
    EXPECT_EQ(rows::Scalar(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")), 1);
    rows::User(QStringLiteral("NEW"));

    ASSERT_TRUE(SwitchToYear(QStringLiteral("2024"), true));
    ExpectOn({year->path(), QStringLiteral("2024"), QStringLiteral("KIV_DB_2024.FDB")}, year->path());
    EXPECT_EQ(rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS")), 1);

    // Back on 2025: the year made earlier, not made nor seeded again.
    ASSERT_TRUE(SwitchToYear(QStringLiteral("2025"), true));
    EXPECT_EQ(rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS")), 2);
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join(" | ").toStdString();
}

// A switch that fails leaves the program on its year, whoever is logged in,
// and says why in the engine's words: a year file that is no database, or a
// missing year whose previous year cannot be read to seed it (nothing made).
TEST_F(YearSwitchTest, AFailedSwitchLeavesTheProgramOnItsYearAndSaysWhy)
{
    const auto garbage = [](const QString& path) {
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(8192, 'x'));
    };
    const QString notADatabase = DbWorkDir + YearFileName(QStringLiteral("2026"));
    const QString unreadablePrevious = DbWorkDir + YearFileName(QStringLiteral("2027"));
    garbage(notADatabase);
    garbage(unreadablePrevious);

    struct Case {
        const char* what;
        QString year;
        QString why;         // what the reason starts with, after the switch's own text
        QString brokenFile;  // the file the engine names
    };
    const Case cases[] = {
        {"a year file that is no database", QStringLiteral("2026"), QString(), notADatabase},
        {"a previous year that cannot be read", QStringLiteral("2028"),
         QStringLiteral("L'exercice n'a pas pu être initialisé à partir de l'exercice précédent :\r")
             + unreadablePrevious + QStringLiteral("\r\r"),
         unreadablePrevious},
    };
    const Place before = Current();
    for (const Case& k : cases) {
        for (const std::int16_t access : {std::int16_t(0), std::int16_t(9)}) {
            SCOPED_TRACE(k.what);
            messages.clear();
            CurrentUserAccess = access;  // 9: the built-in accounts, which a failed opening used to end
            EXPECT_FALSE(SwitchToYear(k.year, true));
            ExpectOn(before, year->path());
            EXPECT_FALSE(DM->ProgramEndRequested());
            ASSERT_EQ(messages.calls().size(), 1) << messages.texts().join(" | ").toStdString();
            const QString told = messages.texts()[0];
            const QString switchText = QStringLiteral("Impossible de changer l'exercice ! Il n'est, peut être, pas "
                                                      "initialisé.\rVous remis à l'exercice 2024\r\r");
            EXPECT_TRUE(told.startsWith(switchText + k.why)) << told.toStdString();
            EXPECT_TRUE(told.mid(switchText.size() + k.why.size()).contains(k.brokenFile)) << told.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(DbWorkDir + YearFileName(QStringLiteral("2028"))));
    EXPECT_EQ(rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS")), 1);
}

TEST_F(YearSwitchTest, InServerModeAMissingYearIsNeverMade)
{
    // A server that does not answer: the year cannot be reached, nor made.
    ServerAddress = QStringLiteral("127.0.0.1/1");
    const Place before = Current();
    EXPECT_FALSE(SwitchToYear(QStringLiteral("2027"), true));
    ExpectOn(before, year->path());
    EXPECT_FALSE(QFile::exists(DbWorkDir + YearFileName(QStringLiteral("2027"))));
    EXPECT_EQ(messages.calls().size(), 1);
}

// A year missing beside what a restore left is offered back by the switch as
// by the start: declined, no empty year is made and the program stays on its
// year; put back, the switch lands on it.
TEST_F(YearSwitchTest, AYearLeftByARestoreIsOfferedBackNeverMadeEmpty)
{
    const QString next = DbWorkDir + YearFileName(QStringLiteral("2025"));
    const QString kept = next + QStringLiteral(".before-restore-20250302-090000");
    rows::User(QStringLiteral("KEPT"));
    DM->CloseDatabase();
    ASSERT_TRUE(QFile::copy(year->path(), kept));
    ASSERT_TRUE(TellReopenings({DM->ReopenDatabase()}));
    const Place before = Current();

    struct Case {
        const char* what;
        int answer;
        bool switched;
    };
    for (const Case& k : {Case{"declined", mrNo, false}, Case{"put back", mrYes, true}}) {
        SCOPED_TRACE(k.what);
        messages.clear();
        messages.answer(k.answer);
        EXPECT_EQ(SwitchToYear(QStringLiteral("2025"), true), k.switched);
        ASSERT_FALSE(messages.calls().isEmpty());
        EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("La base de données de l'exercice 2025 est "
                                                                  "introuvable :\r")
                                                   + next))
            << messages.texts()[0].toStdString();
        EXPECT_TRUE(messages.texts()[0].endsWith(kept + QStringLiteral(" ?")));
        EXPECT_EQ(messages.calls()[0].type, int(mtConfirmation));
        if (k.switched) {
            EXPECT_EQ(messages.calls().size(), 1) << messages.texts().join(" | ").toStdString();
            ExpectOn({next, QStringLiteral("2025"), QStringLiteral("KIV_DB_2025.FDB")}, next);
            EXPECT_EQ(rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USERS WHERE USER_ID='KEPT'")), 1);
            EXPECT_FALSE(QFile::exists(kept));
        } else {
            EXPECT_EQ(messages.texts().mid(1),
                      QStringList{QStringLiteral("Impossible de changer l'exercice ! Il n'est, peut être, pas "
                                                 "initialisé.\rVous remis à l'exercice 2024")});
            ExpectOn(before, year->path());
            EXPECT_FALSE(QFile::exists(next));
            EXPECT_TRUE(QFile::exists(kept));
        }
    }
}

TEST_F(YearSwitchTest, AFailedMoveOfTheConnectionReopensThePreviousDatabase)
{
    const Place before = Current();
    EXPECT_FALSE(MoveConnection(programFolder.path() + QStringLiteral("/KIV_DB_2024.FDB")).Moved());
    ExpectOn(before, year->path());
    // The move never makes a database.
    EXPECT_FALSE(QFile::exists(programFolder.path() + QStringLiteral("/KIV_DB_2024.FDB")));

    ASSERT_TRUE(QFile::copy(year->path(), programFolder.path() + QStringLiteral("/KIV_DB_2024.FDB")));
    const QString moved = programFolder.path() + QStringLiteral("/KIV_DB_2024.FDB");
    EXPECT_TRUE(MoveConnection(moved).Moved());
    ExpectOn({moved, before.year, before.fileName}, moved);
}

} // namespace
