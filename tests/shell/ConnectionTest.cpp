// The connection dialog and the fiscal-year switch on real year files: only a
// connection that stands changes the program's database and its settings; a
// failure leaves the previous year open; the switch makes a missing local
// year and comes back.
#include "core/GlobalState.h"
#include "core/IniFile.h"
#include "data/AccessRights.h"
#include "data/UDM.h"
#include "data/YearCreation.h"
#include "shell/Opening.h"
#include "shell/UChangeYear.h"
#include "shell/UConnect.h"
#include "shell/UInfos.h"
#include "common/MessageRecorder.h"
#include "common/SessionUser.h"
#include "common/ModalDriver.h"
#include "common/YearDb.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads a whole file so the settings can be compared byte for byte before and after a step; a file
// that cannot be opened gives a fixed marker, so two missing files still compare equal.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// Fixture on top of YearDbTest, which provides the open year database used below (DM, year,
// DbPath, DbWorkDir, IniPath). It adds a second folder and a recorder of the messages raised,
// whose texts the tests read and whose answers they set.
class ConnectionTest : public YearDbTest {
protected:
    void SetUp() override
    {
        YearDbTest::SetUp();
        ASSERT_TRUE(elsewhere.isValid());
        // A key of the PARAM section that no connection step touches; a later test checks that
        // storing the location keeps it.
        IniWriteString(IniPath, QStringLiteral("PARAM"), QStringLiteral("VILLE"), QStringLiteral("Oran"));
    }
    void TearDown() override
    {
        // Checked before the base teardown: a false result from stopping the pending modal watches
        // fails the test.
        EXPECT_TRUE(StopPendingModalWatches());
        YearDbTest::TearDown();
    }

    // An empty temporary folder with no year file: pointing the dialog at it makes a connection
    // fail, and copying the year into it makes one succeed.
    QTemporaryDir elsewhere;
    MessageRecorder messages;
};

TEST_F(ConnectionTest, AFailedOkLeavesThePreviousYearOpenAndTheSettingsAsTheyWere)
{
    // Snapshot of the settings file taken before the dialog runs, compared at the end to show that
    // nothing was written.
    const QByteArray settings = Bytes(IniPath);
    const QString path = DbPath, workDir = DbWorkDir;
    TfrmConnect dialog;
    dialog.show();
    EXPECT_EQ(dialog.edPath->text(), DbWorkDir);
    // A folder without the year's file: the dialog never makes a database.
    dialog.edPath->setText(elsewhere.path());
    // The expected text names the file the dialog looked for: the typed folder plus the year's
    // file name.
    dialog.btnOk->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Impossible de se connecter à la base de données :\r"
                                                           "Base de données : ")
                                            + elsewhere.path() + QStringLiteral("/KIV_DB_2024.FDB")});
    // After a failure the dialog stays open so the path can be corrected.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(QFile::exists(elsewhere.path() + QStringLiteral("/KIV_DB_2024.FDB")));
    EXPECT_EQ(DbPath, path);
    EXPECT_EQ(DbWorkDir, workDir);
    // ASSERT, because the next line reads the open connection's parameters.
    ASSERT_TRUE(DM->LURDO.isOpen());
    EXPECT_EQ(DM->LURDO.params().path, year->path());
    EXPECT_EQ(Bytes(IniPath), settings);

    // Server mode without its address: told, nothing tried.
    messages.clear();
    // Index 1 of the server combo is server mode, which enables the address field.
    dialog.cmbServer->setCurrentIndex(1);
    EXPECT_TRUE(dialog.edAdrIP->isEnabled());
    // An address of only spaces counts as missing, so the address is trimmed before the check.
    dialog.edAdrIP->setText(QStringLiteral("   "));
    dialog.btnOk->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("L'adresse du serveur est manquante !")});

    // Cancel after typing a server changes nothing either.
    dialog.edAdrIP->setText(QStringLiteral("192.0.2.99"));
    // Cancel right after typing an address: the global ServerAddress stays empty, so an address is
    // adopted only through a successful OK.
    dialog.btCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(ServerAddress.isEmpty());
    EXPECT_EQ(Bytes(IniPath), settings);
    EXPECT_EQ(DM->LURDO.params().path, year->path());
}

TEST_F(ConnectionTest, AnOkThatConnectsMovesTheProgramAndStoresTheLocation)
{
    const QString moved = elsewhere.path() + QStringLiteral("/KIV_DB_2024.FDB");
    // A copy of the open year under the same file name makes the other folder a valid target.
    ASSERT_TRUE(QFile::copy(year->path(), moved));
    TfrmConnect dialog;
    dialog.show();
    dialog.edPath->setText(elsewhere.path());
    dialog.btnOk->click();
    // On failure the streamed text shows the messages that were raised.
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(DbWorkDir, elsewhere.path() + QLatin1Char('/'));
    EXPECT_EQ(DbPath, moved);
    EXPECT_EQ(DM->LURDO.params().path, moved);
    // SERVER "0" is local mode, written together with DB_PATH; VILLE, written in SetUp, survives,
    // so the other keys of the section are kept.
    EXPECT_EQ(IniReadString(IniPath, QStringLiteral("PARAM"), QStringLiteral("SERVER")), QStringLiteral("0"));
    EXPECT_EQ(IniReadString(IniPath, QStringLiteral("PARAM"), QStringLiteral("DB_PATH")), moved);
    EXPECT_EQ(IniReadString(IniPath, QStringLiteral("PARAM"), QStringLiteral("VILLE")), QStringLiteral("Oran"));
}

TEST_F(ConnectionTest, AFailedOpeningAtStartOffersTheDialogWhichConnectsElsewhere)
{
    // The settings name a folder without the year; in server mode the opening
    // makes nothing, fails and offers the dialog.
    delete DM;
    DM = nullptr;
    const QString folder = DbWorkDir;
    DbWorkDir = elsewhere.path() + QLatin1Char('/');
    DbPath = DbWorkDir + DbFileName;
    ServerAddress = QStringLiteral("127.0.0.1/1");
    // The path is rebuilt as address, colon, local path, the form a server-mode path takes here.
    DbPath = ServerAddress + QLatin1Char(':') + DbPath;
    // Makes a failed opening offer the connection dialog; SetConnectionDialogOffer({}) removes
    // that offer again afterwards.
    InstallConnectionDialog();
    // Runs when the dialog opens modally: it returns to local mode (index 0) and points at the
    // folder that does hold the year.
    OnNextModal([&](QDialog* d) {
        auto* connect = qobject_cast<TfrmConnect*>(d);
        ASSERT_NE(connect, nullptr);
        connect->cmbServer->setCurrentIndex(0);
        connect->edPath->setText(folder);
        connect->btnOk->click();
    });
    // release hands the module to the raw global DM, the form in which the program holds it.
    DM = OpenDataModule().release();
    SetConnectionDialogOffer({});
    ASSERT_NE(DM, nullptr);
    EXPECT_TRUE(DM->LURDO.isOpen());
    EXPECT_FALSE(DM->ProgramEndRequested());
    EXPECT_EQ(DbPath, year->path());
    // Choosing local mode in the dialog clears the server address.
    EXPECT_TRUE(ServerAddress.isEmpty());
}

TEST_F(ConnectionTest, TheYearSwitchMovesToAMissingYearMadeLocallyAndStaysOpen)
{
    TfrmChangeYear dialog;
    dialog.show();
    // The label starts on the current fiscal year.
    EXPECT_EQ(dialog.lYear->text(), QStringLiteral("2024"));

    // Arrows, the arrow keys and clicks on the year; never past 1900..3000.
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(dialog.btnOk, &press);
    };
    auto click = [&](Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), dialog.lYear->mapToGlobal(QPointF(5, 5)), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(dialog.lYear, &press);
    };
    // Up and Right each add a year and Down takes one off: 2024 + 1 + 1 - 1 = 2025.
    key(Qt::Key_Up);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ(dialog.lYear->text(), QStringLiteral("2025"));
    // A left click adds a year and a right click takes one off: 2025 + 1 - 1 - 1 = 2024.
    click(Qt::LeftButton);
    click(Qt::RightButton);
    click(Qt::RightButton);
    EXPECT_EQ(dialog.Year(), 2024);
    // At the upper bound of 3000 a further Up is ignored.
    dialog.UpDown1->setValue(3000);
    key(Qt::Key_Up);
    EXPECT_EQ(dialog.Year(), 3000);
    dialog.UpDown1->setValue(2025);
    EXPECT_EQ(dialog.lYear->text(), QStringLiteral("2025"));

    // OK on a year with no file: the file is made in the working folder, FiscalYear moves to it,
    // and no message box appears.
    dialog.btnOk->click();
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(FiscalYear, QStringLiteral("2025"));
    EXPECT_TRUE(QFile::exists(DbWorkDir + YearFileName(QStringLiteral("2025"))));
    EXPECT_TRUE(dialog.isVisible());
    // The notice is a TfrmInfos child of the dialog, found by its type; exactly one is expected.
    const auto told = dialog.findChildren<TfrmInfos*>();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0]->lInfos->text(), QStringLiteral("Vous êtes sur l'exercice 2025"));

    // Esc closes it.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog.btnOk, &esc);
    EXPECT_FALSE(dialog.isVisible());
}

// With read access only on "Changer Exercice" the user moves between the
// years that exist; making a year is refused before anything is closed.
TEST_F(ConnectionTest, AReadOnlyUserMovesBetweenYearsButNeverMakesOne)
{
    // Saved and put back at the end, because CurrentUserId is program-wide.
    const int savedUserId = CurrentUserId;
    MakeYearUser(7, QStringLiteral("LECTEUR"));
    CurrentUserId = 7;
    // One rights row for user 7 on the menu item; the object name stored is the one RightsKey
    // derives from the item name, not the raw name.
    db::Query right(DM->LURDO, QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, "
                                              "NB_CHILD) VALUES (7, :O, 1, 2, 0)"));
    right.setParam(QStringLiteral("O"), RightsKey(QStringLiteral("ChangerExercice1")));
    right.exec();
    ASSERT_TRUE(DM->CommitWork());
    // A 2023 file is made beforehand, so there is an existing year to move to.
    CreateDatabase(DbWorkDir + YearFileName(QStringLiteral("2023")));

    TfrmChangeYear dialog;
    // 2026 has no file, so OK would have to make one, which needs write access.
    dialog.UpDown1->setValue(2026);
    dialog.btnOk->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
    EXPECT_FALSE(QFile::exists(DbWorkDir + YearFileName(QStringLiteral("2026"))));
    // The refusal comes before the current year is closed: the year is still 2024, and the same
    // file is still open.
    EXPECT_EQ(FiscalYear, QStringLiteral("2024"));
    EXPECT_TRUE(DM->LURDO.isOpen());
    EXPECT_EQ(DM->LURDO.params().path, year->path());

    messages.clear();
    dialog.UpDown1->setValue(2023);
    // Moving to an existing year needs only the read right, so no message appears.
    dialog.btnOk->click();
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(FiscalYear, QStringLiteral("2023"));
    EXPECT_EQ(DM->LURDO.params().path, DbWorkDir + YearFileName(QStringLiteral("2023")));
    CurrentUserId = savedUserId;
}

} // namespace
