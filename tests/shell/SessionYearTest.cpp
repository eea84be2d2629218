// The session's user after the program moves to another year or database:
// a user is his code. On two year files whose users differ, the rights of the
// year now open decide what the session may write: the user of that code in
// that year, with his key and rights there; a code that is no user there
// writes nothing, is told so and is offered the login; a year the switch
// makes has the default MANAGER, and a session of that code writes there at
// once.
#include "core/GlobalState.h"
#include "core/IniFile.h"
#include "data/AccessRights.h"
#include "data/Backup.h"
#include "data/UDM.h"
#include "data/WriteGuard.h"
#include "data/YearCreation.h"
#include "refdata/UListTable.h"
#include "security/UPassWord.h"
#include "shell/UChangeYear.h"
#include "shell/UConnect.h"
#include "shell/UKivMain.h"
#include "shell/UOption.h"
#include "shell/USaveRestore.h"
#include "platform/FilePicker.h"
#include "common/MessageRecorder.h"
#include "common/ModalDriver.h"
#include "common/ProgramFolder.h"
#include "common/SavedSession.h"
#include "common/SessionUser.h"
#include "common/YearDb.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
const QString kAskDelete = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

struct YearUser {
    int id;
    QString code;
    QList<std::pair<QString, int>> rights;   // menu item, TYPE_ACCES
};

// Users (keys kept, empty passwords), their rights rows and one grade, in the
// year file open on `year`.
void FillYear(db::Connection& year, const QList<YearUser>& users)
{
    for (const YearUser& u : users) {
        MakeYearUser(year, u.id, u.code);
        for (const auto& [item, access] : u.rights) {
            db::Query right(year, QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_TYPE, OBJECT_NAME, OBJECT_DESC, "
                                                 "TYPE_ACCES, TV_LEVEL, NB_CHILD) VALUES (:ID, 0, :ITEM, :ITEM, "
                                                 ":ACCESS, 2, 0)"));
            right.setParam(QStringLiteral("ID"), u.id);
            right.setParam(QStringLiteral("ITEM"), RightsKey(item));
            right.setParam(QStringLiteral("ACCESS"), access);
            right.exec();
        }
    }
    year.execute(QStringLiteral("INSERT INTO GRADE (ID_GRADE, LIBELLE) VALUES (0, 'ADJOINT')"));
    year.commit();
}

class SessionYearTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::make_unique<ProgramFolder>();
        main = std::make_unique<TfrmKivMain>();
        year = std::make_unique<YearDb>(YearDb::Options{QStringLiteral("2025")});
        session = std::make_unique<SavedSession>();
        IsBuiltInManager = IsBuiltInAdmin = false;
        CurrentUserId = 0;
        ResetLoginFailures();
        // The year 2026 beside it, made from the same empty year.
        nextYear = DbWorkDir + YearFileName(QStringLiteral("2026"));
        ASSERT_TRUE(QFile::copy(year->path(), nextYear));
        // AUTRE, key 4, may only read the grades in 2025.
        FillYear(DM->LURDO, {{4, QStringLiteral("AUTRE"), {{QStringLiteral("mnGrades"), 1}}}});
    }

    void TearDown() override
    {
        EXPECT_TRUE(StopPendingModalWatches()) << "a window the test waited for never opened";
        main.reset();
        year.reset();
        session.reset();
        folder.reset();
    }

    // The users of 2026.
    void FillNextYear(const QList<YearUser>& users)
    {
        db::Connection next;
        next.open(db::ConnectParams{nextYear, DbUser, DbPassword});
        FillYear(next, users);
        next.close();
    }

    // The next login dialog answered with `code` and `password`, or
    // cancelled when `code` is empty.
    static void AnswerLogin(const QString& code, const QString& password = QString())
    {
        OnNextModal([code, password](QDialog* d) {
            auto* login = qobject_cast<TfrmPassWord*>(d);
            ASSERT_NE(login, nullptr);
            if (code.isEmpty()) {
                login->btnCancel->click();
                return;
            }
            login->edUserId->setText(code);
            login->edPassword->setText(password);
            login->btnOk->click();
        });
    }

    // The session opens as the program's does: the main window's first
    // showing, its login answered.
    void LogIn(const QString& code, const QString& password = QString())
    {
        AnswerLogin(code, password);
        main->show();
        ASSERT_TRUE(main->LoggedIn());
    }

    // "Changer Exercice" to `year`.
    static bool SwitchTo(int year)
    {
        TfrmChangeYear dialog;
        dialog.UpDown1->setValue(year);
        dialog.btnOk->click();
        return FiscalYear == QString::number(year);
    }

    // What the grades list says when asked to delete its first grade: the
    // refusal of a user who may not write, or the question asked of one who
    // may (answered No: nothing is deleted).
    QString WhatADeleteOfAGradeSays()
    {
        TfrmListTable list;
        list.CodeTable = QStringLiteral("GRADE");
        list.KeyField = QStringLiteral("ID_GRADE");
        list.FormCaption = QStringLiteral("Grades");
        list.ObjectName = QStringLiteral("mnGrades");
        list.show();
        messages.clear();
        messages.answer(mrNo);
        list.btnDelete->click();
        const QStringList said = messages.texts();
        messages.clear();
        return said.value(0);
    }

    // Whether an operation that writes may start.
    static bool WriteAllowed()
    {
        try {
            TWriteGuard write;
            write.Commit();
            return true;
        } catch (const TRefusalError&) {
            return false;
        }
    }

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<TfrmKivMain> main;
    std::unique_ptr<YearDb> year;
    std::unique_ptr<SavedSession> session;
    QString nextYear;
    MessageRecorder messages;
};

// One code, two keys: in 2026 key 4 is another user, without rights rows
// (every write allowed), and AUTRE is key 6 with read access to the grades.
TEST_F(SessionYearTest, TheSwitchTakesTheUserOfTheCodeInTheNewYearWithHisRightsThere)
{
    FillNextYear({{4, QStringLiteral("NOUVEAU"), {}}, {6, QStringLiteral("AUTRE"), {{QStringLiteral("mnGrades"), 1}}}});
    LogIn(QStringLiteral("AUTRE"));
    EXPECT_EQ(CurrentUserId, 4);
    EXPECT_EQ(WhatADeleteOfAGradeSays(), kDenied);

    ASSERT_TRUE(SwitchTo(2026));
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(CurrentUserId, 6);
    EXPECT_EQ(WhatADeleteOfAGradeSays(), kDenied);

    // In 2026 AUTRE may write the grades: he may, once there.
    db::Query give(DM->LURDO, QStringLiteral("UPDATE T_SECUR SET TYPE_ACCES=2 WHERE ID_USER=6"));
    give.exec();
    ASSERT_TRUE(DM->CommitWork());
    EXPECT_EQ(WhatADeleteOfAGradeSays(), kAskDelete);

    // Back in 2025, his rights there again.
    ASSERT_TRUE(SwitchTo(2025));
    EXPECT_EQ(CurrentUserId, 4);
    EXPECT_EQ(WhatADeleteOfAGradeSays(), kDenied);
}

// A code that is no user of the year the program moved to writes nothing
// there: told so in French, offered the login; cancelled, the session stays
// without a user of the year; logged in, the user's rights decide.
TEST_F(SessionYearTest, ACodeThatIsNoUserOfTheNewYearWritesNothingUntilALogin)
{
    FillNextYear({{4, QStringLiteral("NOUVEAU"), {}}});
    LogIn(QStringLiteral("AUTRE"));
    const QString notAUser = QStringLiteral("L'utilisateur « AUTRE » n'existe pas dans la base de données de "
                                            "l'exercice 2026 : aucune écriture ne lui est permise.\rIdentifiez-vous "
                                            "à nouveau.");

    AnswerLogin(QString());
    ASSERT_TRUE(SwitchTo(2026));
    EXPECT_EQ(messages.texts(), QStringList{notAUser});
    EXPECT_EQ(messages.calls()[0].type, int(mtWarning));
    EXPECT_EQ(CurrentUserId, NoYearUser);
    EXPECT_EQ(WhatADeleteOfAGradeSays(), kDenied);
    EXPECT_FALSE(WriteAllowed());
    EXPECT_FALSE(CanWrite(MenuItem::mnBenef, CurrentUserId));
    // Nor the settings: a change is refused, nothing written nor applied; the
    // values as they stand still close the dialog.
    {
        const QString city = City;
        messages.clear();
        TfrmOptions options;
        options.show();
        options.edVille->setText(QStringLiteral("Blida"));
        options.btnOk->click();
        EXPECT_EQ(messages.texts(), QStringList{kDenied});
        EXPECT_TRUE(options.isVisible());
        EXPECT_EQ(IniReadString(IniPath, QStringLiteral("PARAM"), QStringLiteral("VILLE")), QString());
        EXPECT_EQ(City, city);
        options.edVille->setText(city);
        options.btnOk->click();
        EXPECT_FALSE(options.isVisible());
        EXPECT_EQ(messages.calls().size(), 1);
    }

    // Through the connection dialog to the same file: the same question.
    messages.clear();
    AnswerLogin(QStringLiteral("NOUVEAU"));
    {
        TfrmConnect connect;
        connect.show();
        connect.btnOk->click();
        EXPECT_EQ(connect.result(), QDialog::Accepted);
    }
    EXPECT_EQ(messages.texts(), QStringList{notAUser});
    EXPECT_EQ(CurrentUserCode, QStringLiteral("NOUVEAU"));
    EXPECT_EQ(CurrentUserId, 4);
    EXPECT_EQ(WhatADeleteOfAGradeSays(), kAskDelete);
    // The menu follows the rights of the user now logged in.
    EXPECT_TRUE(main->mnGrades->isVisible());
}

// A year the switch makes without a previous year to seed it from has the
// default MANAGER: a session of that code writes there at once, the built-in
// manager too, and another code logs in as MANAGER.
TEST_F(SessionYearTest, AYearTheSwitchMakesHasTheDefaultManagerAndTheSessionWritesThere)
{
    db::Query manager(DM->LURDO, QStringLiteral("INSERT INTO T_USERS (USER_ID, PW, ACCESS, NOM, PRENOM) "
                                                "VALUES ('MANAGER', '', 9, 'ADMIN', 'ADMIN')"));
    manager.exec();
    ASSERT_TRUE(DM->CommitWork());
    const auto managerRows = [] {
        db::Query q(DM->LURDO, QStringLiteral("SELECT COUNT(*) AS N FROM T_USERS WHERE USER_ID='MANAGER' AND "
                                              "ACCESS=9"));
        q.open();
        return q.asInt(QStringLiteral("N"));
    };

    struct Case {
        const char* what;
        QString code, password;
        int year;
        QString logsInAs;   // the login offered: nobody when empty
    };
    const Case cases[] = {
        {"the default MANAGER of the year before", QStringLiteral("MANAGER"), QString(), 2030, QString()},
        {"the built-in MANAGER", QStringLiteral("MANAGER"), QStringLiteral("/QARNEL/"), 2032, QString()},
        {"another user", QStringLiteral("AUTRE"), QString(), 2034, QStringLiteral("MANAGER")},
    };
    LogIn(QStringLiteral("AUTRE"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(SwitchTo(2025));
        CurrentUserCode = k.code;
        ASSERT_TRUE(CheckLogin(k.code, k.password));
        messages.clear();
        if (!k.logsInAs.isEmpty())
            AnswerLogin(k.logsInAs, QString());
        ASSERT_TRUE(SwitchTo(k.year));
        EXPECT_TRUE(QFile::exists(DbWorkDir + YearFileName(QString::number(k.year))));
        EXPECT_EQ(managerRows(), 1);
        EXPECT_EQ(messages.calls().size(), k.logsInAs.isEmpty() ? 0 : 1) << messages.texts().join(" | ").toStdString();
        EXPECT_EQ(CurrentUserCode, QStringLiteral("MANAGER"));
        EXPECT_TRUE(WriteAllowed());
        EXPECT_TRUE(CanWrite(MenuItem::mnBenef, CurrentUserId));
    }
}

// A restore puts in place a year whose users are not those of the year it
// replaces: the session's user is taken from the restored year.
TEST_F(SessionYearTest, ARestoredYearGivesTheSessionItsOwnUserOfTheCode)
{
    if (BackupToolPath().isEmpty())
        GTEST_SKIP() << "gbak is not installed";
    FillNextYear({{4, QStringLiteral("NOUVEAU"), {}}, {6, QStringLiteral("AUTRE"), {{QStringLiteral("mnGrades"), 2}}}});
    LogIn(QStringLiteral("AUTRE"));
    QTemporaryDir backups;
    const QString backup = backups.filePath(QStringLiteral("annee.Fbk"));
    const auto run = [](TfrmSaveRestore::Mode mode, const QString& picked) {
        platform::SetFilePickResponder([picked](const platform::FilePickCall&) { return picked; });
        TfrmSaveRestore window(mode);
        window.show();
        QSignalSpy finished(&window, &TfrmSaveRestore::RunFinished);
        (mode == TfrmSaveRestore::Mode::Save ? window.btnSave : window.btnRestore)->click();
        EXPECT_TRUE(finished.wait(60000));
        platform::SetFilePickResponder({});
        return window.LastOutcome();
    };

    // A backup of 2026, under a name that names no year.
    ASSERT_TRUE(SwitchTo(2026));
    const TToolOutcome saved = run(TfrmSaveRestore::Mode::Save, backups.path());
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    ASSERT_TRUE(QFile::rename(saved.file, backup));
    ASSERT_TRUE(SwitchTo(2025));
    ASSERT_EQ(CurrentUserId, 4);
    EXPECT_EQ(WhatADeleteOfAGradeSays(), kDenied);

    const TToolOutcome restored = run(TfrmSaveRestore::Mode::Restore, backup);
    ASSERT_TRUE(restored.ok) << restored.message.toStdString();
    EXPECT_EQ(FiscalYear, QStringLiteral("2025"));
    EXPECT_EQ(CurrentUserId, 6);
    EXPECT_EQ(WhatADeleteOfAGradeSays(), kAskDelete);
}

} // namespace
