#pragma once
// The regularisation sheets that hold a document. A line of a regularisation
// sheet (DET_ENG_REG) records a document as it was when it was put there: a
// payment order and its amount on the sheet's budget line, or a copy of a
// transfer row's sheet, of an amending budget's sheet or of a cancellation,
// with its amount. While that line stands, the document is held: it is not
// deleted, and neither the amount nor the line the regularisation recorded
// change under it (an order takes no line and loses none). The clerk removes
// the regularisation line first.
//
// Every write that would change or delete a held document asks here inside
// its own write operation, once it has locked the row the regularisation's
// own write locks too (the order, the copied sheet, the budget line): a
// regularisation and a change of the document at the same moment never both
// commit. The refusal names the regularisation sheet.

#include "money/Currency.h"
#include "data/Codes.h"

#include <QList>
#include <QString>

// A regularisation sheet holding a document, and its line that records it.
struct TRegulHold {
    qint64 idEng = -1;      // the regularisation sheet
    QString number;         // its number, trimmed
    qint64 idFnm = -1;      // its budget line
    QString imput;          // that line's label
    int objet = -1;         // the sheet's OBJET (a copy takes the copied sheet's)
    Currency amount;        // the amount the line recorded
};

// The sheets whose lines of `kind` point to `idDetail`: for a payment order
// its ID_MDT, for a transfer its ID_VIR (one sheet per row, each on the
// row's budget line), for an amending budget the budget line, for a
// cancellation the sheet it cancelled. In sheet number order.
QList<TRegulHold> RegularisationHolds(LineObject kind, qint64 idDetail);

// The refusal of a change of a held document: `document` ("Ce mandat", ...)
// "figure sur la fiche de régularisation N° ..." then `consequence` on a line
// of its own.
QString HeldDocumentRefusal(const QString& document, const TRegulHold& hold, const QString& consequence);
