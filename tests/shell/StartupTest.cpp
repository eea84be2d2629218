// The start-up: the program folder, the settings read into the global state,
// "Firebird.conf", the regional settings, and the failures that must not stop
// the start.
#include "core/GlobalState.h"
#include "core/IniFile.h"
#include "shell/Startup.h"
#include "data/UDM.h"
#include "data/YearCreation.h"
#include "shell/UInfos.h"
#include "shell/UKivMain.h"
#include "security/UPassWord.h"
#include "common/MessageRecorder.h"
#include "common/ProgramFolder.h"
#include "common/SavedSession.h"
#include "platform/Registry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Formats the year as plain decimal digits with no padding. This matches how the defaults and the
// database file name KIV_DB_<year>.FDB spell the year.
QString currentYear()
{
    return QString::number(QDate::currentDate().year());
}

// Whole currency units. The ceiling cases below show one unit is 10000 raw, so units(4000000)
// equals Currency::fromRaw(40000000000).
Currency units(std::int64_t n)
{
    return Currency::fromUnits(n);
}

}  // namespace

// Constructing the main window runs the whole start on a fresh program folder with no settings
// file. The inner block ends the window's life, so its destructor's settings write can be checked
// after it.
TEST(Startup, FirstStartOnAnEmptyProgramFolder)
{
    ProgramFolder folder;
    // Leftovers of an earlier start must not leak into this one.
    DecisionCommit = DecisionMandate = DecisionTransfer = DecisionMandateCommit = 0;
    // The thresholds and MaxDocLines are set to values the start must overwrite. Seeing 4000000,
    // 6000000 and 25 later proves the start assigned them rather than keeping these leftovers.
    SupplierThresholds = {Currency(), Currency()};
    MaxDocLines = 20;
    // The recorder is created before the window, so every message the start would show is captured
    // instead of displayed. An empty list is the pass condition.
    MessageRecorder messages;
    {
        TfrmKivMain w;

        EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join(QStringLiteral(" | ")).toStdString();
        // AppDir must equal the folder path with its trailing separator, because IniPath and
        // TempDir are both expected to be AppDir with a name appended.
        EXPECT_EQ(AppDir, folder.path());
        EXPECT_EQ(IniPath, folder.path() + QStringLiteral("VOREL.INI"));
        EXPECT_EQ(TempDir, folder.path() + QStringLiteral("Temp/"));
        EXPECT_TRUE(QFileInfo(TempDir).isDir());

        // Firebird.conf with its two keys.
        const QString conf = folder.path() + QStringLiteral("Firebird.conf");
        // Firebird.conf is read with the same INI reader, under section "#FB". Its root is the
        // program folder, and its temporary folder is the same TempDir the program uses.
        EXPECT_EQ(IniReadString(conf, QStringLiteral("#FB"), QStringLiteral("RootDirectory")), folder.path());
        EXPECT_EQ(IniReadString(conf, QStringLiteral("#FB"), QStringLiteral("TempDirectories")), TempDir);

        // Defaults of a settings file that does not exist.
        EXPECT_EQ(FiscalYear, currentYear());
        // With no settings file, each key falls back: user MANAGER, no server address (local
        // mode), and a file name of KIV_DB_ plus the current year.
        EXPECT_EQ(CurrentUserCode, QStringLiteral("MANAGER"));
        EXPECT_TRUE(ServerAddress.isEmpty());
        EXPECT_EQ(LocalAddress, QString::fromLatin1(ProgramFolder::LocalAddress));
        EXPECT_EQ(DbFileName, QStringLiteral("KIV_DB_") + currentYear() + QStringLiteral(".FDB"));
        // No folder in the settings: the one the engine finds the year in,
        // the current folder, is named.
        EXPECT_EQ(DbWorkDir, QDir::currentPath() + QStringLiteral("/"));
        // No DB_PATH is stored, so the path is composed from the work folder and the file name.
        EXPECT_EQ(DbPath, DbWorkDir + DbFileName);
        EXPECT_EQ(DbUser, QStringLiteral("SYSDBA"));
        EXPECT_EQ(DbPassword, DefaultDbPassword());
        // These default ceilings are the same ones the settings cases below expect whenever a
        // ceiling does not read.
        EXPECT_EQ(SupplierThresholds[0], units(4000000));
        EXPECT_EQ(SupplierThresholds[1], units(6000000));
        // All four policies were zeroed above, so a 2 here can only come from the start's default.
        for (std::uint8_t policy : {DecisionCommit, DecisionMandate, DecisionTransfer, DecisionMandateCommit})
            EXPECT_EQ(policy, 2);
        EXPECT_EQ(City, QString::fromUtf8(DefaultCity));
        EXPECT_EQ(Signatory, QStringLiteral("Le Doyen"));
        EXPECT_TRUE(PrintFacultyName);
        // MaxDocLines was set to 20 above, so 25 shows the start assigned it.
        EXPECT_EQ(MaxDocLines, 25);
        EXPECT_FALSE(FacultyName.isEmpty());
        EXPECT_FALSE(VersionLabel.isEmpty());

        // What the window shows.
        EXPECT_EQ(w.StatusPanel(0)->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        // Panel 3 shows NT only once the start has gone through. Other tests use its text as the
        // sign the start went on, or its emptiness as the sign it stopped.
        EXPECT_EQ(w.StatusPanel(1)->text(), currentYear());
        EXPECT_EQ(w.StatusPanel(2)->text(), VersionLabel);
        EXPECT_EQ(w.StatusPanel(3)->text(), QStringLiteral("NT"));
        EXPECT_EQ(w.StatusPanel(4)->text(), DbWorkDir);
        EXPECT_EQ(w.lFiscalYear->text(), QStringLiteral("Exercice : ") + currentYear());
        EXPECT_EQ(w.lClient->text(), FacultyName);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Vorel - Gestion des Finances"));
        EXPECT_TRUE(w.windowState().testFlag(Qt::WindowMaximized));
        // No picture is named in the settings, so the built-in resource is used. Only the size is
        // compared.
        EXPECT_EQ(w.BackGround.size(), QImage(QStringLiteral(":/images/background.bmp")).size());

        // Regional settings of the current user.
        platform::Registry reg;
        // ASSERT stops the test here if the key cannot be opened, since reading values from it
        // would mean nothing.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Control Panel\\International\\"), false));
        // The start is expected to set, for the current user: dot decimals, a space as currency
        // symbol and thousands separator, and slash-separated day/month/year dates.
        const std::pair<const char*, const char*> values[] = {
            {"sDecimal", "."}, {"sMonDecimal", "."}, {"sCurrency", " "},
            {"sMonThousandSep", " "}, {"sDate", "/"}, {"sShortDate", "dd/MM/yyyy"}};
        for (const auto& [name, value] : values)
            EXPECT_EQ(reg.ReadString(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    }
    // Closing without the window ever being closed: the destruction still
    // records the database path, the year and the user.
    EXPECT_EQ(IniReadString(folder.iniPath(), QStringLiteral("PARAM"), QStringLiteral("EXER")), currentYear());
    // The settings file did not exist before, so EXER and USERID can only come from the
    // destructor's write.
    EXPECT_EQ(IniReadString(folder.iniPath(), QStringLiteral("PARAM"), QStringLiteral("USERID")),
              QStringLiteral("MANAGER"));
}

// One settings file, the values it must give, and the keys whose text does
// not read (reported, their defaults used).
struct SettingsCase {
    // Passed to SCOPED_TRACE, so a failing expectation names its case.
    const char* name;
    // Written verbatim as the settings file before the read. Keys absent from it take their
    // defaults.
    const char* ini;
    // Runs after ReadSettings and checks the globals the case is about.
    std::function<void()> check;
    // Which of EXER, PRESTMAX and FOURMAX the report must name. The empty default means none of
    // the three may appear.
    QStringList unreadable = {};
};

TEST(Startup, SettingsFileIsReadWithItsDefaultsAndDerivedValues)
{
    const QString year = currentYear();
    const SettingsCase cases[] = {
        {"ceilings that are not plain numbers give the defaults",
         "[PARAM]\nPRESTMAX=12abc\nFOURMAX=1 000 000\n",
         [] {
             // "12abc" has trailing letters and "1 000 000" has inner blanks. ParseCeiling rejects
             // both (see the next test), so both get defaults and both are reported.
             EXPECT_EQ(SupplierThresholds[0], units(4000000));
             EXPECT_EQ(SupplierThresholds[1], units(6000000));
         },
         {"PRESTMAX", "FOURMAX"}},
        {"ceilings beyond what an amount column holds give the defaults",
         "[PARAM]\nPRESTMAX=99999999999999999999\nFOURMAX=10000000000000\n",
         [] {
             // Twenty digits and 10000000000000 both fail ParseCeiling, which accepts
             // 9999999999999.99 as shown in the next test.
             EXPECT_EQ(SupplierThresholds[0], units(4000000));
             EXPECT_EQ(SupplierThresholds[1], units(6000000));
         },
         {"PRESTMAX", "FOURMAX"}},
        {"a year that is not four digits is the current year",
         "[PARAM]\nEXER=20x4\nDB_WORKDIR=/w/\n",
         [year] {
             // "20x4" is not four digits, so the current year is used. The fallback year also
             // feeds DbPath: /w/KIV_DB_<year>.FDB.
             EXPECT_EQ(FiscalYear, year);
             EXPECT_EQ(DbPath, QStringLiteral("/w/KIV_DB_") + year + QStringLiteral(".FDB"));
         },
         {"EXER"}},
        {"plain ceilings are read exactly, rounded to four decimals",
         "[PARAM]\nPRESTMAX=2500000.5\nFOURMAX=123.45678\n",
         [] {
             // Raw values carry four decimals. 2500000.5 × 10000 = 25000005000, and 123.45678
             // rounds to 123.4568, giving 1234568 raw. Neither key is reported.
             EXPECT_EQ(SupplierThresholds[0], Currency::fromRaw(25000005000));
             EXPECT_EQ(SupplierThresholds[1], Currency::fromRaw(1234568));
         }},
        {"empty ceilings give the defaults; a blank one is a missing one",
         "[PARAM]\nPRESTMAX=\nFOURMAX=.\n",
         [] {
             // An empty PRESTMAX counts as missing and takes its default silently. "." has no
             // digits, so FOURMAX is both defaulted and reported.
             EXPECT_EQ(SupplierThresholds[0], units(4000000));
             EXPECT_EQ(SupplierThresholds[1], units(6000000));
         },
         {"FOURMAX"}},
        {"policies are bytes: -1 reads back as 255, garbage as the default",
         "[PARAM]\nDEC_ENG=0\nDEC_MDT=-1\nDEC_TRANS=x\nDEC_MDT_ENG=1\n",
         [] {
             // Each policy is an unsigned byte. 0 and 1 are kept, -1 wraps to 255, and "x" falls
             // back to 2. Policies are never part of the report.
             EXPECT_EQ(DecisionCommit, 0);
             EXPECT_EQ(DecisionMandate, 255);
             EXPECT_EQ(DecisionTransfer, 2);
             EXPECT_EQ(DecisionMandateCommit, 1);
         }},
        {"a server address equal to this computer's is local mode",
         "[PARAM]\nIP_ADR=192.0.2.10\nDB_WORKDIR=/data/\nEXER=2019\n",
         [] {
             // Per the case name this address is the computer's own, so ServerAddress is cleared.
             // DB_WORKDIR and EXER still compose the local path.
             EXPECT_TRUE(ServerAddress.isEmpty());
             EXPECT_EQ(DbFileName, QStringLiteral("KIV_DB_2019.FDB"));
             EXPECT_EQ(DbPath, QStringLiteral("/data/KIV_DB_2019.FDB"));
         }},
        {"another server address is kept, and the folder on the server as given",
         "[PARAM]\nIP_ADR=192.0.2.77\n",
         [] {
             // The remote address is kept. With no DB_WORKDIR given, the folder stays empty
             // instead of becoming the current folder as in local mode.
             EXPECT_EQ(ServerAddress, QStringLiteral("192.0.2.77"));
             EXPECT_TRUE(DbWorkDir.isEmpty());
         }},
        {"a folder written without its separator still holds the year",
         "[PARAM]\nDB_WORKDIR=/w\nEXER=2019\n",
         [] {
             // A missing trailing separator is added, so "/w" yields /w/KIV_DB_2019.FDB rather
             // than /wKIV_DB_2019.FDB.
             EXPECT_EQ(DbWorkDir, QStringLiteral("/w/"));
             EXPECT_EQ(DbPath, QStringLiteral("/w/KIV_DB_2019.FDB"));
         }},
        {"a new installation names the folder it uses: the current one",
         "[PARAM]\nEXER=2019\n",
         [] {
             // In local mode with no DB_WORKDIR, the current folder plus a separator becomes the
             // work folder, the same rule the first-start test checks.
             EXPECT_EQ(DbWorkDir, QDir::currentPath() + QStringLiteral("/"));
             EXPECT_EQ(DbPath, QDir::currentPath() + QStringLiteral("/KIV_DB_2019.FDB"));
         }},
        {"a stored path without a folder is in the current one",
         "[PARAM]\nDB_PATH=KIV_DB_2018.FDB\nDB_WORKDIR=/w/\n",
         [] {
             // A relative DB_PATH is resolved against the current folder, not DB_WORKDIR, even
             // though DbWorkDir itself keeps /w/.
             EXPECT_EQ(DbWorkDir, QStringLiteral("/w/"));
             EXPECT_EQ(DbPath, QDir::currentPath() + QStringLiteral("/KIV_DB_2018.FDB"));
         }},
        {"a stored database path wins over the folder and the year",
         "[PARAM]\nDB_WORKDIR=/data/\nEXER=2020\nDB_PATH=/old/KIV_DB_2018.FDB\n",
         [] {
             EXPECT_EQ(FiscalYear, QStringLiteral("2020"));
             EXPECT_EQ(DbFileName, QStringLiteral("KIV_DB_2020.FDB"));
             // The stored path is used as is even though it names 2018, while FiscalYear and
             // DbFileName still follow EXER.
             EXPECT_EQ(DbPath, QStringLiteral("/old/KIV_DB_2018.FDB"));
         }},
        {"blank path, year and user are composed or defaulted",
         "[PARAM]\nDB_PATH=   \nDB_WORKDIR=/w/\nEXER=  \nUSERID= \n",
         [year] {
             // Values made only of blanks are trimmed to empty and treated as missing. A blank
             // EXER is not reported, unlike "20x4".
             EXPECT_EQ(FiscalYear, year);
             EXPECT_EQ(CurrentUserCode, QStringLiteral("MANAGER"));
             EXPECT_EQ(DbPath, QStringLiteral("/w/KIV_DB_") + year + QStringLiteral(".FDB"));
         }},
        {"values are read without the blanks around them",
         "[PARAM]\nEXER = 2023 \nDB_WORKDIR =  /w/ \nIP_ADR = 192.0.2.77\t\nVILLE =  Béjaïa \nUSERID =  ALI \n",
         [] {
             // Spaces and the tab around keys and values are dropped. The accented city survives
             // because the content was written with fromUtf8.
             EXPECT_EQ(FiscalYear, QStringLiteral("2023"));
             EXPECT_EQ(DbFileName, QStringLiteral("KIV_DB_2023.FDB"));
             EXPECT_EQ(DbPath, QStringLiteral("/w/KIV_DB_2023.FDB"));
             EXPECT_EQ(ServerAddress, QStringLiteral("192.0.2.77"));
             EXPECT_EQ(City, QStringLiteral("Béjaïa"));
             EXPECT_EQ(CurrentUserCode, QStringLiteral("ALI"));
         }},
        {"a stored path and this computer's address with blanks around them",
         "[PARAM]\nDB_PATH = /old/KIV_DB_2018.FDB  \nIP_ADR =  192.0.2.10 \n",
         [] {
             // Trimming happens before the address is compared with the local one and before
             // DB_PATH is kept.
             EXPECT_EQ(DbPath, QStringLiteral("/old/KIV_DB_2018.FDB"));
             EXPECT_TRUE(ServerAddress.isEmpty());
         }},
        {"texts are read as stored",
         "[PARAM]\nVILLE=Oran\nSIGNATAIRE=Le Recteur\nRIT=111\nRIP=222\nRIPFOUR=333\nPRINT_FAC_NAME=0\nUSERID=ALI\n",
         [] {
             EXPECT_EQ(City, QStringLiteral("Oran"));
             EXPECT_EQ(Signatory, QStringLiteral("Le Recteur"));
             // RIT, RIP and RIPFOUR map to the three account texts. PRINT_FAC_NAME=0 turns off a
             // flag the first-start test shows is on by default.
             EXPECT_EQ(TreasuryAccount, QStringLiteral("111"));
             EXPECT_EQ(PostalAccount, QStringLiteral("222"));
             EXPECT_EQ(SupplierPostalAccount, QStringLiteral("333"));
             EXPECT_FALSE(PrintFacultyName);
             EXPECT_EQ(CurrentUserCode, QStringLiteral("ALI"));
         }},
    };
    // Each case gets a fresh program folder. SetProgramFolders runs before ReadSettings, since it
    // fills the paths the read uses.
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        folder.writeIni(QString::fromUtf8(c.ini));
        SetProgramFolders();
        const QString report = ReadSettings();
        // No case sets a database user, so SYSDBA holds throughout.
        EXPECT_EQ(DbUser, QStringLiteral("SYSDBA"));
        c.check();
        // An unreadable key appears in the report as KEY = «…». The check requires that pattern
        // for each listed key and its absence for every other key.
        for (const char* key : {"EXER", "PRESTMAX", "FOURMAX"})
            EXPECT_EQ(report.contains(QLatin1String(key) + QStringLiteral(" = «")),
                      c.unreadable.contains(QLatin1String(key)))
                << key << ": " << report.toStdString();
    }
}

TEST(Startup, CeilingTextMustBeAPlainNumber)
{
    // The raw value is the number times 10000: " 12.5 " gives 125000 and -3 gives -30000. A
    // leading or trailing dot is accepted, but exponents, commas, inner blanks, letters and the
    // two oversized values are rejected.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"4000000", 40000000000}, {" 12.5 ", 125000}, {"-3", -30000}, {".5", 5000}, {"7.", 70000},
        {"9999999999999.99", 99999999999999900}, {"", std::nullopt}, {"1e6", std::nullopt}, {"1,5", std::nullopt},
        {"1 000", std::nullopt}, {"abc", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"10000000000000", std::nullopt},
    };
    for (const auto& [text, raw] : cases) {
        const auto value = ParseCeiling(QString::fromLatin1(text));
        // ASSERT, so a missing value is never dereferenced on the next line.
        ASSERT_EQ(value.has_value(), raw.has_value()) << text;
        if (raw) {
            EXPECT_EQ(value->raw(), *raw) << text;
        }
    }
}

// A file named Temp blocks the folder's creation. The start reports it once and stops there.
TEST(Startup, TempFolderThatCannotBeCreatedSkipsTheRestOfTheCreation)
{
    ProgramFolder folder;
    // A file where the folder should be makes its creation fail.
    QFile blocker(folder.path() + QStringLiteral("Temp"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    folder.writeIni(QStringLiteral("[PARAM]\nEXER=2015\n"));
    // The settings say 2015, so a value still at 1999 afterwards proves the settings were never
    // read.
    FiscalYear = QStringLiteral("1999");

    MessageRecorder messages;
    {
        TfrmKivMain w;
        ASSERT_EQ(messages.calls().size(), 1);
        // The message is the folder with its separator followed by a carriage return. Only this
        // prefix is checked here; the full-run test checks the whole text.
        EXPECT_TRUE(messages.calls()[0].text.startsWith(QStringLiteral("Impossible de créer le répertoire : ")
                                                        + folder.path() + QStringLiteral("Temp/\r")));
        EXPECT_EQ(messages.calls()[0].type, mtError);
        EXPECT_EQ(messages.calls()[0].buttons, MsgButtons(MsgButton::OK));
        // Skipped: Firebird.conf, the settings, the texts; the program does not start.
        EXPECT_FALSE(w.Started());
        EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("Firebird.conf")));
        EXPECT_EQ(FiscalYear, QStringLiteral("1999"));
        // Empty because the start never reached the point where it shows NT.
        EXPECT_TRUE(w.StatusPanel(3)->text().isEmpty());
        // Filled before the failure.
        EXPECT_EQ(IniPath, folder.iniPath());
        // A close writes nothing it did not read.
        w.FormClose();
    }
    // The file is compared byte for byte with what was written, so neither FormClose nor the
    // destructor may have added EXER, USERID or anything else.
    QFile ini(folder.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), QByteArray("[PARAM]\nEXER=2015\n"));
}

// Pictures are named under section PARAMS, not PARAM, and looked up in the program folder. An
// empty name keeps the built-in picture silently; a missing or unreadable file warns once and
// keeps it.
TEST(Startup, BackgroundPictureFromTheSettings)
{
    ProgramFolder folder;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.path() + QStringLiteral("fond.bmp")));
    QFile broken(folder.path() + QStringLiteral("casse.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const QSize builtIn = QImage(QStringLiteral(":/images/background.bmp")).size();

    const struct {
        const char* image;
        QSize size;
        // The exact number of messages the start must show for this case.
        int warnings;
    } cases[] = {
        {"", builtIn, 0},
        {"fond.bmp", QSize(30, 20), 0},
        {"absent.bmp", builtIn, 1},
        {"casse.jpg", builtIn, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        // Rewritten on each pass in the same folder, so each window reads only its own case.
        folder.writeIni(QStringLiteral("[PARAMS]\nIMAGE=%1\n").arg(QString::fromLatin1(c.image)));
        MessageRecorder messages;
        // Declared inside the loop body, so each window is destroyed before the next start.
        TfrmKivMain w;
        EXPECT_EQ(w.BackGround.size(), c.size);
        // ASSERT protects the index-0 reads below.
        ASSERT_EQ(messages.calls().size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(messages.calls()[0].text, QStringLiteral("Format d'image incorrect !"));
            EXPECT_EQ(messages.calls()[0].type, mtWarning);
        }
        // The start goes on.
        EXPECT_EQ(w.StatusPanel(3)->text(), QStringLiteral("NT"));
    }
}

// Changing the picture copies the chosen file into the program folder and records its bare name.
// Restoring leaves the IMAGE key empty. Both take effect only at the next start.
TEST(Startup, ChangingAndRestoringTheBackgroundPicture)
{
    ProgramFolder folder;
    QTemporaryDir elsewhere;
    QImage picture(10, 12, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString chosen = elsewhere.filePath(QStringLiteral("ciel.png"));
    ASSERT_TRUE(picture.save(chosen));
    const QString junk = elsewhere.filePath(QStringLiteral("faux.bmp"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("junk");
    f.close();

    MessageRecorder messages;
    TfrmKivMain w;
    const QSize builtIn = w.BackGround.size();

    // A junk file is rejected before anything is copied or written: no copy appears and no IMAGE
    // key is created.
    w.ChangeBackgroundImage(junk);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Format d'image incorrect !")});
    EXPECT_EQ(w.BackGround.size(), builtIn);
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("faux.bmp")));
    EXPECT_FALSE(IniKeyExists(folder.iniPath(), QStringLiteral("PARAMS"), QStringLiteral("IMAGE")));

    messages.clear();
    w.ChangeBackgroundImage(chosen);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("L'image sera active au prochain démarrage du programme")});
    EXPECT_EQ(QImage(folder.path() + QStringLiteral("ciel.png")).size(), QSize(10, 12));
    EXPECT_EQ(IniReadString(folder.iniPath(), QStringLiteral("PARAMS"), QStringLiteral("IMAGE")),
              QStringLiteral("ciel.png"));
    {
        // The next start shows the copy in the program folder.
        QFile::remove(chosen);
        // The original was removed above, so the size 10×12 can only come from the copy in the
        // program folder.
        TfrmKivMain next;
        EXPECT_EQ(next.BackGround.size(), QSize(10, 12));
    }

    messages.clear();
    w.RestoreBackgroundImage();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("L'image sera active au prochain démarrage du programme")});
    EXPECT_TRUE(IniKeyExists(folder.iniPath(), QStringLiteral("PARAMS"), QStringLiteral("IMAGE")));
    // The default "x" would be returned if the key were absent. The empty result shows the key is
    // present with an empty value, which the start treats as no picture.
    EXPECT_EQ(IniReadString(folder.iniPath(), QStringLiteral("PARAMS"), QStringLiteral("IMAGE"), QStringLiteral("x")),
              QString());
}

// A year and ceilings that do not read: the start goes on with their defaults
// and says so once, naming each.
TEST(Startup, UnreadableYearAndCeilingsAreReportedOnceAtStart)
{
    ProgramFolder folder;
    // Only EXER and PRESTMAX fail to read. FOURMAX is a plain number and must not be named.
    folder.writeIni(QStringLiteral("[PARAM]\nEXER=deux mille\nPRESTMAX=quatre\nFOURMAX=6000000\n"));
    MessageRecorder messages;
    {
        TfrmKivMain w;
        ASSERT_EQ(messages.calls().size(), 1) << messages.texts().join(QStringLiteral(" | ")).toStdString();
        const QString text = messages.texts().first();
        EXPECT_TRUE(text.contains(folder.iniPath())) << text.toStdString();
        // Each unreadable entry gives the key, its stored text between « », and the default used.
        // The ceiling is shown with space thousands separators and two decimals.
        EXPECT_TRUE(text.contains(QStringLiteral("EXER = « deux mille » : ") + currentYear())) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("PRESTMAX = « quatre » : 4 000 000.00"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("FOURMAX")));
        EXPECT_EQ(FiscalYear, currentYear());
        EXPECT_EQ(SupplierThresholds[0], units(4000000));
        EXPECT_EQ(SupplierThresholds[1], units(6000000));
    }
}

// A folder at the settings path makes every read give defaults without any message. Only the
// destructor's failed write is reported.
TEST(Startup, UnreadableSettingsFileGivesTheDefaultsAndAFailedWriteIsShown)
{
    ProgramFolder folder;
    // A folder in place of the settings file: nothing can be read or written.
    ASSERT_TRUE(QDir().mkpath(folder.iniPath()));
    MessageRecorder messages;
    {
        TfrmKivMain w;
        EXPECT_TRUE(messages.calls().isEmpty());
        EXPECT_EQ(FiscalYear, currentYear());
        EXPECT_EQ(CurrentUserCode, QStringLiteral("MANAGER"));
        EXPECT_EQ(SupplierThresholds[1], units(6000000));
        EXPECT_EQ(w.StatusPanel(3)->text(), QStringLiteral("NT"));
    }
    // The destruction's write fails with the platform's error in the standard error box.
    ASSERT_EQ(messages.calls().size(), 1);
    // Marks the platform's standard error box rather than the program's own message box.
    EXPECT_TRUE(messages.calls()[0].standard);
    EXPECT_TRUE(messages.calls()[0].text.contains(folder.iniPath())) << messages.calls()[0].text.toStdString();
}

// One run of the program as scripts/run starts it, from the program folder
// `folder` as its current folder: the login answered as the built-in manager
// of a new year (MANAGER, empty password) and, once the main window shows over
// its open year, the window left through Esc and the confirmation. Records
// the windows shown in order (the information window with its text), and
// the year the main window showed over.
struct ProgramRun {
    // RunProgram's return value, or -1 until it returns.
    int result = -1;
    bool mainWindowShown = false;
    // The open year database when the main window was reached, empty if it never was.
    QString openedPath;
    QString fiscalYear;
    // Object names of the windows shown, in order, with consecutive repeats dropped.
    QStringList shownWindows;
};

ProgramRun RunProgramLoggingIn(MessageRecorder& messages, const QString& folder)
{
    ProgramRun run;
    const QString previousFolder = QDir::currentPath();
    EXPECT_TRUE(QDir::setCurrent(folder));
    // Held for the whole function, so whatever it captures at construction stays in place until
    // the run returns.
    const SavedSession session;
    // Access and login failures are reset, so a previous run cannot affect this login.
    CurrentUserAccess = 0;
    ResetLoginFailures();

    // Sees every application event and records named top-level windows as they show. Returning
    // false lets each event through unchanged.
    struct ShownWindows : QObject {
        QStringList* names = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* w = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::Show && w && w->isWindow() && !watched->objectName().isEmpty()) {
                QString name = watched->objectName();
                if (auto* infos = qobject_cast<TfrmInfos*>(watched))
                    name += QStringLiteral(": ") + infos->lInfos->text();
                // A window shown twice in a row is recorded once, so repeated Show events do not
                // distort the expected order.
                if (names->isEmpty() || names->last() != name)
                    *names << name;
            }
            return false;
        }
    } shown;
    shown.names = &run.shownWindows;
    qApp->installEventFilter(&shown);
    // Owns the polling timers below: none of them outlives the run.
    QObject polls;

    // Polls every 10 ms, up to 6000 times, until the login is the active modal widget, then enters
    // MANAGER with an empty password. The timers are parented to polls, so pending ones die with
    // it.
    std::function<void(int)> answerLogin = [&](int triesLeft) {
        if (auto* login = qobject_cast<TfrmPassWord*>(QApplication::activeModalWidget())) {
            login->edUserId->setText(QStringLiteral("MANAGER"));
            login->edPassword->clear();
            login->btnOk->click();
        } else if (triesLeft > 0) {
            QTimer::singleShot(10, &polls, [&, triesLeft] { answerLogin(triesLeft - 1); });
        }
    };
    // Waits for the visible main window, no modal dialog and an open year. It then records the
    // state, queues Yes for the confirmation and sends Esc. When the tries run out, it closes any
    // modal widget and exits with 1, so the run cannot hang.
    std::function<void(int)> leave = [&](int triesLeft) {
        if (frmKivMain && frmKivMain->isVisible() && !QApplication::activeModalWidget() && DM
            && DM->LURDO.isOpen()) {
            run.mainWindowShown = true;
            run.openedPath = DM->LURDO.params().path;
            run.fiscalYear = FiscalYear;
            messages.answer(mrYes);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(frmKivMain->ClientArea, &esc);
        } else if (triesLeft > 0) {
            QTimer::singleShot(10, &polls, [&, triesLeft] { leave(triesLeft - 1); });
        } else {
            // Never left hanging: whatever is open is closed and the run ends.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            QCoreApplication::exit(1);
        }
    };
    // The zero-delay timer fires only once the event loop runs, so both pollers start inside
    // RunProgram.
    QTimer::singleShot(0, &polls, [&] {
        answerLogin(6000);
        leave(6000);
    });

    // Blocks until the program ends. Every lambda capturing locals by reference runs within this
    // call.
    run.result = RunProgram(*qApp);
    qApp->removeEventFilter(&shown);
    // Set back to Qt's default, so later tests start the same way.
    qApp->setQuitOnLastWindowClosed(true);
    QDir::setCurrent(previousFolder);
    // Both globals must be cleared by the run's end, so nothing of it reaches the next test.
    EXPECT_EQ(frmKivMain, nullptr);
    EXPECT_EQ(DM, nullptr);
    return run;
}

// Reads one PARAM key from the folder's settings file, used after a run to check what it wrote.
QString ParamKey(const ProgramFolder& folder, const char* key)
{
    return IniReadString(folder.iniPath(), QStringLiteral("PARAM"), QString::fromLatin1(key));
}

// The whole run of the program on an empty program folder, as scripts/run
// starts it: the splash, the year's database created under the information
// window, the login answered, the main window shown and left through Esc and
// the confirmation, the program's run then ending with the four keys written.
TEST(Startup, ProgramRunsFromTheSplashThroughTheLoginToTheMainWindowAndCloses)
{
    ProgramFolder folder;
    MessageRecorder messages;
    const ProgramRun run = RunProgramLoggingIn(messages, folder.path());
    const QString year = currentYear();
    const QString dbFile = folder.path() + QStringLiteral("KIV_DB_") + year + QStringLiteral(".FDB");

    EXPECT_TRUE(run.mainWindowShown) << "the program ended before its main window showed";
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(QFileInfo(dbFile).isFile());
    // The database is created under the information window before the login. Equality also proves
    // no other window was shown.
    EXPECT_EQ(run.shownWindows, (QStringList{QStringLiteral("frmSplash"),
                                             QStringLiteral("frmInfos: Création de la base de données ..."),
                                             QStringLiteral("frmPassWord"), QStringLiteral("frmKivMain")}));
    // The only message is the exit confirmation, answered Yes by leave().
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Voulez-vous, réellement, quitter l'application ?")});
    EXPECT_EQ(ParamKey(folder, "DB_PATH"), dbFile);
    // The program folder, because the run used it as its current folder and no DB_WORKDIR was
    // stored.
    EXPECT_EQ(ParamKey(folder, "DB_WORKDIR"), folder.path());
    EXPECT_EQ(ParamKey(folder, "EXER"), year);
    EXPECT_EQ(ParamKey(folder, "USERID"), QStringLiteral("MANAGER"));
    EXPECT_TRUE(QFileInfo(folder.path() + QStringLiteral("Temp")).isDir());
}

// A file named "Temp" in the program folder: the start says so and ends,
// opening no year, making none, and leaving the settings file as it was to
// the byte; once the file is gone, the next start opens the year the
// settings name.
TEST(Startup, AStartWithoutItsTempFolderEndsWritingNothingAndTheNextOpensTheSettingsYear)
{
    ProgramFolder folder;
    const QString yearFile = folder.path() + QStringLiteral("KIV_DB_2015.FDB");
    folder.writeIni(QStringLiteral("[PARAM]\nVILLE=Oran\nDB_WORKDIR=%1\nDB_PATH=%2\nEXER=2015\nUSERID=ALI\n")
                        .arg(folder.path(), yearFile));
    // The year file exists beforehand, so the second run must open it, not create another. The
    // listing at the end checks this.
    CreateDatabase(yearFile);
    QFile blocker(folder.path() + QStringLiteral("Temp"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Captures the folder's entries and the settings bytes, so the failed run can be shown to
    // change neither.
    const auto contents = [&] {
        QFile ini(folder.iniPath());
        EXPECT_TRUE(ini.open(QIODevice::ReadOnly));
        return std::pair{QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                         ini.readAll()};
    };
    const auto before = contents();

    MessageRecorder messages;
    const ProgramRun failed = RunProgramLoggingIn(messages, folder.path());
    // A non-zero result with only the splash shown: the start ended before the login.
    EXPECT_NE(failed.result, 0);
    EXPECT_FALSE(failed.mainWindowShown);
    EXPECT_EQ(failed.shownWindows, QStringList{QStringLiteral("frmSplash")});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Impossible de créer le répertoire : ") + folder.path()
                                            + QStringLiteral("Temp/\rUn fichier porte ce nom dans le dossier du "
                                                             "programme.\rLe programme ne peut pas démarrer.")});
    EXPECT_EQ(contents(), before);

    // With the blocker gone, the next run can create Temp and go through.
    ASSERT_TRUE(QFile::remove(folder.path() + QStringLiteral("Temp")));
    messages.clear();
    const ProgramRun next = RunProgramLoggingIn(messages, folder.path());
    EXPECT_EQ(next.result, 0);
    EXPECT_TRUE(next.mainWindowShown);
    EXPECT_EQ(next.openedPath, yearFile);
    EXPECT_EQ(next.fiscalYear, QStringLiteral("2015"));
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("KIV_DB_*")}), QStringList{QStringLiteral("KIV_DB_2015.FDB")});
    EXPECT_EQ(ParamKey(folder, "EXER"), QStringLiteral("2015"));
    EXPECT_EQ(ParamKey(folder, "DB_PATH"), yearFile);
    // VILLE is kept after the end-of-run write, so that write updates its keys without dropping
    // the others.
    EXPECT_EQ(ParamKey(folder, "VILLE"), QStringLiteral("Oran"));
}
