#pragma once
// A budget line's credit as a commitment sheet or a payment order spends it:
// the figures the credit checks compare, and the test that a commitment fits
// in the line's credit. The expense picker tests each expense it puts on a
// sheet this way (expenditure/PickerRules.h), and a cancelled sheet put back in
// force is tested as a new commitment (budget/SheetStore.h).

#include "data/Codes.h"
#include "money/Currency.h"

#include <QDate>
#include <QString>

// The figures of one budget line at a date.
struct TLineCredit {
    Currency available;      // CreditAvailableAt
    Currency committed;      // user commitments of the line, the current sheet's lines included
    Currency mandated;       // payment-order lines of the line, undated orders included
};

// The figures the checks of a document of `mode` compare (the mandated total
// only for a payment order), as the caller's transaction reads them at `date`.
TLineCredit ReadLineCredit(PickerMode mode, qint64 idFnm, const QDate& date);

// A line is short for a commitment of `amount` when its commitments with it
// exceed its credit.
bool CommitCreditShort(const TLineCredit& credit, Currency amount);

// The commitment policy's refusal and question for a line short of credit.
extern const QString CommitShortRefusal;    // "Crédit insuffisant pour engager cette dépense !"
extern const QString CommitShortQuestion;   // "Crédit insuffisant pour engager !\rVoulez-vous, ..."
