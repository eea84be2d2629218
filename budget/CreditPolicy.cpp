/*
 * Carries out the credit tests of a budget line that gives credit away. A line's figures are read
 * in payment-order picker mode. A line is short when what is mandated on it plus the amount
 * exceeds what is available. The transfer and commitment verdicts share one helper that differs
 * only in its refusal and question texts.
 */
#include "budget/CreditPolicy.h"

const QString CreditShortRefusal = QStringLiteral("Crédit insuffisant pour procéder à ce transfert !");
const QString CreditShortQuestion =
    QStringLiteral("Crédit insuffisant pour transférer !\rVoulez-vous, tout de même, continuer ?");

TTransferCredit LineCredit(qint64 idFnm, const QDate& date)
{
    return ReadLineCredit(PickerMode::PaymentOrder, idFnm, date);
}

bool TransferCreditShort(const TTransferCredit& credit, Currency amount)
{
    // For example, with 800 mandated and 1000 available, giving 300 makes 1100, which is short,
    // while giving 200 makes exactly 1000, which is not.
    return credit.mandated + amount > credit.available;
}

bool LoweredCreditShort(qint64 idFnm, Currency lowered, const QDate& date, const TCreditLeave& leave)
{
    if (lowered <= Currency() || leave.MayGive(idFnm))
        return false;
    const TTransferCredit credit = LineCredit(idFnm, date);
    return TransferCreditShort(credit, lowered) || CommitCreditShort(credit, lowered);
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
    // The Yes is kept, so MayGive lets this line pass without asking again in the same save.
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
