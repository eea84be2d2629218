#include "budget/CreditPolicy.h"

#include "data/UDM.h"
#include "documents/LineCredit.h"

const QString CreditShortRefusal = QStringLiteral("Crédit insuffisant pour procéder à ce transfert !");
const QString CreditShortQuestion =
    QStringLiteral("Crédit insuffisant pour transférer !\rVoulez-vous, tout de même, continuer ?");

TTransferCredit LineCredit(qint64 idFnm, const QDate& date)
{
    TTransferCredit credit;
    credit.available = DM->Queries().CreditAvailableAt(idFnm, date);
    // A new order has no date until one is typed: its lines are paid on the
    // line all the same.
    credit.mandated = DM->Queries().TotalMandatedAt(0, idFnm, date) + DM->Queries().UndatedMandatedOn(idFnm);
    return credit;
}

bool TransferCreditShort(const TTransferCredit& credit, Currency amount)
{
    return credit.mandated + amount > credit.available;
}

bool LoweredCreditShort(qint64 idFnm, Currency lowered, const QDate& date, const TCreditLeave& leave)
{
    return lowered > Currency() && !leave.MayGive(idFnm) && TransferCreditShort(LineCredit(idFnm, date), lowered);
}

namespace {

TVerdict ShortVerdict(TCreditLeave& leave, qint64 idFnm, const QString& refusal, const QString& question,
                      const TAsk& ask)
{
    if (leave.MayGive(idFnm))
        return std::nullopt;
    if (leave.policy == 1)
        return TRefusal{refusal};
    if (!ask(question))
        return TRefusal{};
    leave.accepted.insert(idFnm);
    return std::nullopt;
}

} // namespace

TVerdict CreditShortVerdict(TCreditLeave& leave, qint64 idFnm, const TAsk& ask)
{
    return ShortVerdict(leave, idFnm, CreditShortRefusal, CreditShortQuestion, ask);
}

TVerdict CommitShortVerdict(TCreditLeave& leave, qint64 idFnm, const TAsk& ask)
{
    return ShortVerdict(leave, idFnm, CommitShortRefusal, CommitShortQuestion, ask);
}
