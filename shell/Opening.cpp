#include "shell/Opening.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Pause.h"
#include "data/Backup.h"
#include "data/YearSwitch.h"
#include "security/UPassWord.h"
#include "shell/UKivMain.h"

#include <QApplication>

#include <QFile>

namespace {

void TellWarnings(const TDM::TOpening& opening)
{
    for (const QString& warning : opening.warnings)
        ShowMessageBox(warning, mtWarning, MsgButton::OK);
}

// A failed opening of the year the program works on, told; CreationFailed
// says the engine's own report in the standard error box.
void TellFailure(const TDM::TOpening& opening)
{
    if (opening.result == TDM::TOpening::CreationFailed)
        ShowStandardError(opening.reason);
    else
        ShowInfo(TDM::OpeningFailureText(opening, DbPath));
}

// The year file `path` of `fiscalYear` is missing beside what a restore left:
// says what was found and offers to put back, in turn, what may be. Returns
// whether a file was put back under the year's name.
bool OfferToPutBackYear(const QString& path, const QString& fiscalYear)
{
    const TPutBackOffer offer = PutBackOffer(path, fiscalYear, FindRestoreLeftovers(path));
    for (const TPutBackOffer::Choice& choice : offer.choices) {
        if (ShowMessageBox(offer.found + choice.question, mtConfirmation, MsgButton::Yes | MsgButton::No) != mrYes)
            continue;
        const QString failed = PutBackYear(choice.file, path);
        if (failed.isEmpty())
            return true;
        ShowMessageBox(failed, mtError, MsgButton::OK);
        return false;
    }
    return false;
}

// The year file opened from the settings holds another year than the
// settings': the program works on the year the file holds, and says so.
void TellOpenFileYear(TDM& dm)
{
    const QString named = TakeOpenFileYear(dm.LURDO);
    if (named.isEmpty())
        return;
    ShowMessageBox(QStringLiteral("La base de données %1 est celle de l'exercice %2, et non de l'exercice %3 "
                                  "indiqué dans les paramètres.\rLe programme travaille sur l'exercice %2.\r\r"
                                  "Pour passer à l'exercice %3, utilisez « Changer Exercice ».")
                       .arg(DbPath, FiscalYear, named),
                   mtWarning, MsgButton::OK);
}

// What a session whose code is no user of the year it is now on is told.
QString NotAUserText()
{
    return QStringLiteral("L'utilisateur « %1 » n'existe pas dans la base de données de l'exercice %2 : aucune "
                          "écriture ne lui est permise.\rIdentifiez-vous à nouveau.")
        .arg(CurrentUserCode.trimmed(), FiscalYear);
}

} // namespace

void FollowSessionUser()
{
    if (!frmKivMain || !frmKivMain->LoggedIn() || !DM || !DM->LURDO.isOpen())
        return;
    TYearSession session = TYearSession::NotAUser;
    // A database error is shown; the session then writes nothing.
    if (!RunGuarded([&] { session = TakeSessionUserFromYear(); }))
        return;
    if (session == TYearSession::NotAUser) {
        // Asked with the normal cursor, whatever operation waits behind.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        ShowMessageBox(NotAUserText(), mtWarning, MsgButton::OK);
        ResetLoginFailures();
        const bool loggedIn = TfrmPassWord::Execute(frmKivMain) == mrOk;
        QApplication::restoreOverrideCursor();
        // Nobody logged in: the session stays without a user of the year.
        if (!loggedIn)
            return;
    }
    RunGuarded([] { frmKivMain->ApplyMenuRights(); });
}

std::unique_ptr<TDM> OpenDataModule()
{
    auto dm = std::make_unique<TDM>();
    TDM::TOpening opening = dm->Opening();
    if (opening.result == TDM::TOpening::LeftByRestore && OfferToPutBackYear(DbPath, FiscalYear))
        opening = dm->ConnectTo(DbPath, FiscalYear, ServerAddress.isEmpty());
    TellWarnings(opening);
    if (opening.ok()) {
        TellOpenFileYear(*dm);
        ProcessMessages();
        return dm;
    }
    TellFailure(opening);
    if (opening.result == TDM::TOpening::AlreadyConnected)
        return dm;
    dm->HandleConnectionFailure();
    if (dm->LURDO.isOpen())
        ProcessMessages();
    return dm;
}

bool SwitchToYear(const QString& year, bool mayCreate)
{
    TConnectionMove move = SwitchFiscalYear(year, mayCreate);
    if (move.opening.result == TDM::TOpening::LeftByRestore && OfferToPutBackYear(YearDatabasePath(year), year))
        move = SwitchFiscalYear(year, mayCreate);
    TellWarnings(move.opening);
    if (move.Moved()) {
        FollowSessionUser();
        return true;
    }
    if (move.opening.result == TDM::TOpening::CreationFailed)
        ShowStandardError(move.opening.reason);
    if (!move.back)
        return false;
    if (!TellReopenings({*move.back}))
        return false;
    QString told = QStringLiteral("Impossible de changer l'exercice ! Il n'est, peut être, pas initialisé.\r"
                                  "Vous remis à l'exercice ")
                   + FiscalYear;
    // Why, as the engine or the seeding says it (a creation's failure has
    // been told in full already).
    const TDM::TOpening::Result result = move.opening.result;
    if ((result == TDM::TOpening::Failed || result == TDM::TOpening::InUse) && !move.opening.reason.trimmed().isEmpty())
        told += QStringLiteral("\r\r") + move.opening.reason;
    ShowInfo(told);
    return false;
}

bool MoveConnectionTo(const QString& path)
{
    const TConnectionMove move = MoveConnection(path);
    TellWarnings(move.opening);
    if (move.back)
        TellWarnings(*move.back);
    if (!move.Moved())
        return false;
    FollowSessionUser();
    return true;
}

bool TellReopenings(const QList<TDM::TOpening>& openings)
{
    for (const TDM::TOpening& opening : openings)
        TellWarnings(opening);
    if (!openings.isEmpty() && !openings.last().ok()) {
        ShowInfo(TDM::OpeningFailureText(openings.last(), DbPath));
        DM->HandleConnectionFailure();
        // The connection dialog has taken the session's user along.
        return DM->LURDO.isOpen();
    }
    FollowSessionUser();
    return DM->LURDO.isOpen();
}
