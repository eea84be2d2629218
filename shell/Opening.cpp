#include "shell/Opening.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Pause.h"
#include "data/Backup.h"
#include "data/YearSwitch.h"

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

} // namespace

std::unique_ptr<TDM> OpenDataModule()
{
    auto dm = std::make_unique<TDM>();
    TDM::TOpening opening = dm->Opening();
    if (opening.result == TDM::TOpening::LeftByRestore && OfferToPutBackYear(DbPath, FiscalYear))
        opening = dm->ConnectTo(DbPath, FiscalYear, ServerAddress.isEmpty());
    TellWarnings(opening);
    if (opening.ok()) {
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
    if (move.Moved())
        return true;
    if (move.opening.result == TDM::TOpening::CreationFailed)
        ShowStandardError(move.opening.reason);
    if (!move.back)
        return false;
    if (!TellReopenings({*move.back}))
        return false;
    ShowInfo(QStringLiteral("Impossible de changer l'exercice ! Il n'est, peut être, pas initialisé.\r"
                            "Vous remis à l'exercice ")
             + FiscalYear);
    return false;
}

bool MoveConnectionTo(const QString& path)
{
    const TConnectionMove move = MoveConnection(path);
    TellWarnings(move.opening);
    if (move.back)
        TellWarnings(*move.back);
    return move.Moved();
}

bool TellReopenings(const QList<TDM::TOpening>& openings)
{
    for (const TDM::TOpening& opening : openings)
        TellWarnings(opening);
    if (!openings.isEmpty() && !openings.last().ok()) {
        ShowInfo(TDM::OpeningFailureText(openings.last(), DbPath));
        DM->HandleConnectionFailure();
    }
    return DM->LURDO.isOpen();
}
