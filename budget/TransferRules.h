#pragma once
// The rules of a credit transfer's entry, as plain functions of the values
// entered: the amount read from the text typed in a cell, the checks of each
// grid's amounts and the totals (the credit test of a giving line is in
// budget/CreditPolicy.h).

#include "budget/TransferStore.h"
#include "money/Currency.h"
#include "core/Refusal.h"

#include <QList>
#include <QString>

#include <optional>

// The amount typed in a cell: a comma read as the decimal point, the text
// cleaned to the characters of a calculation (KeepCalcChars), read as a
// number in the program's format and rounded once, half away from zero, to
// the cent the database keeps. Nothing for any other text, or for an amount
// the column cannot hold. The value the checks see is the value stored.
std::optional<Currency> TransferAmount(const QString& text);
// Whether the text typed reads as a number past the largest amount the column
// holds (9 999 999 999 999.99, once rounded to the cent): the cell refuses
// such a text whole, never keeps it as another number.
bool TransferAmountTooLarge(const QString& text);
// Whether the text holds more than one decimal separator (a point or a
// comma, "1.234,56"): no one amount. A cell refuses such a text pasted whole.
bool TransferAmountUnreadable(const QString& text);

// One grid row holding a budget line, as entered: the line, and the amount
// typed for it once that reads as one (TransferAmount); nothing until then.
struct TTransferEntry {
    int gridRow = -1;
    qint64 idFnm = -1;
    QString chap;
    QString art;
    QString par;
    QString intitule;
    std::optional<Currency> amount;
};

// The grids a refusal of the save points to (TRefusal::field).
enum TransferField : int { GivingGrid, ReceivingGrid };

// Every amount of one grid must be a number above zero; the first row that is
// not, with its message and its grid row (TRefusal::row), in the grid of the
// rows checked.
TVerdict CheckTransferAmounts(const QList<TTransferEntry>& rows);

// The two totals must be above zero and equal; the refusal names the grid
// that takes the focus.
TVerdict CheckTransferTotals(Currency giving, Currency receiving);

// The line of a refused row, as the credit refusal names it: chapter, article
// and paragraph separated by blanks.
QString TransferRowLabel(const TTransferEntry& row);
