#include "documents/LineCredit.h"

#include "data/UDM.h"

const QString CommitShortRefusal = QStringLiteral("Crédit insuffisant pour engager cette dépense !");
const QString CommitShortQuestion =
    QStringLiteral("Crédit insuffisant pour engager !\rVoulez-vous, tout de même, continuer ?");

TLineCredit ReadLineCredit(PickerMode mode, qint64 idFnm, const QDate& date)
{
    TLineCredit c;
    c.available = DM->Queries().CreditAvailableAt(idFnm, date);
    // The sheet being filled counts with its lines: its header's amount
    // follows them in the transaction of every change.
    c.committed = DM->Queries().TotalCommittedAt(0, idFnm, date);
    if (mode == PickerMode::PaymentOrder)
        c.mandated = DM->Queries().TotalMandatedAt(0, idFnm, date) + DM->Queries().UndatedMandatedOn(idFnm);
    return c;
}

bool CommitCreditShort(const TLineCredit& credit, Currency amount)
{
    return credit.committed + amount > credit.available;
}
