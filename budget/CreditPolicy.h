#pragma once
// The credit test of a budget line that gives credit away: a transfer's giving
// row, a receiving row lowered or removed, or allocations lowered. A giving
// row is short when what was paid on it plus what it gives exceeds its
// credit; a line whose credit is lowered, when what was committed on it, or
// what was paid on it, plus what it loses exceeds its credit. The transfer
// policy (DecisionTransfer) says what a short line may do. A sheet put back
// in force commits a line's credit again: its test is the expense picker's,
// under the commitment policy (DecisionCommit), which TCreditLeave carries as
// well.
//
// A save tests its lines twice: on what it reads before its write, where the
// window asks the policy's question, and again inside its write operation,
// with the lines locked, on what is stored then (another user may have given
// credit away from one of them meanwhile). The second test asks nothing: a
// line short there whose question was not answered Yes stops the write, and
// the window asks it before trying again.

#include "documents/LineCredit.h"
#include "money/Currency.h"
#include "core/Refusal.h"

#include <QDate>
#include <QSet>
#include <QString>

// What the credit tests of a line compare: its credit, what is committed on
// it and what is paid on it (documents/LineCredit.h).
using TTransferCredit = TLineCredit;

// The figures of a line at `date`, as the caller's transaction reads them.
TTransferCredit LineCredit(qint64 idFnm, const QDate& date);

// A giving line is short when what was paid on it plus the amount it gives
// exceeds its credit.
bool TransferCreditShort(const TTransferCredit& credit, Currency amount);

// The refusal and the question of the transfer policy for a short line.
extern const QString CreditShortRefusal;    // "Crédit insuffisant pour procéder à ce transfert !"
extern const QString CreditShortQuestion;   // "Crédit insuffisant pour transférer !\rVoulez-vous, ..."

// Which short lines may give all the same in one save: every one under policy
// 0, none under policy 1, and under any other policy those whose question the
// user answered Yes.
struct TCreditLeave {
    int policy = 0;
    QSet<qint64> accepted;

    bool MayGive(qint64 idFnm) const { return policy == 0 || (policy != 1 && accepted.contains(idFnm)); }
};

// Whether lowering the line's credit by `lowered` (allocations lowered, a
// transfer that gives it less than it did, or none) leaves it short at `date`:
// what is committed on it, or what is paid on it, then exceeds its credit.
// Not when nothing is lowered, nor when `leave` lets the line give. Read in
// the caller's transaction: a write locks the line first, so that what
// another user gives from it, commits or pays on it is either counted here or
// waits for the write to end.
bool LoweredCreditShort(qint64 idFnm, Currency lowered, const QDate& date, const TCreditLeave& leave);

// The policy's answer for a line found short: nothing when it may give (policy
// 0, a Yes given before in this save, or a Yes to the question, asked through
// `ask` and kept in `leave`); otherwise the refusal, with CreditShortRefusal
// under policy 1 and no message after a No.
TVerdict CreditShortVerdict(TCreditLeave& leave, qint64 idFnm, const TAsk& ask);

// The same answer under the commitment policy (DecisionCommit), for a sheet
// that commits a line's credit again (a cancelled sheet back in force), in the
// words the expense picker uses for a new sheet's expense.
TVerdict CommitShortVerdict(TCreditLeave& leave, qint64 idFnm, const TAsk& ask);
