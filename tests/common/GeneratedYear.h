#pragma once
// A generated year written into the year the data module has open, at a
// test's size: chapters and budget lines, beneficiaries, expenses of every
// kind on their sheets and payment orders, transfers, as the developer tools
// make the full-scale year (tools/FillYear.h). Committed. A test names its
// seed and what it wants other than the usual size:
//
//   FillGeneratedYear({.seed = 9, .beneficiaries = 25, .expenses = 1500});
//
// Only the test programs that link the year generator include it.

#include "core/GlobalState.h"
#include "data/UDM.h"
#include "tools/FillYear.h"

#include <cstdint>

struct TGeneratedYear {
    std::uint64_t seed = 1;
    int chapters = 6;
    int budgetRows = 60;
    int beneficiaries = 20;
    int expenses = 900;
    int transfers = 10;
    int paymentOrders = 300;
};

// The rows written, by table name.
inline fill::Counts FillGeneratedYear(const TGeneratedYear& size)
{
    fill::Options o;
    o.year = FiscalYear.trimmed().toInt();
    o.seed = size.seed;
    o.chapters = size.chapters;
    o.budgetRows = size.budgetRows;
    o.beneficiaries = size.beneficiaries;
    o.expenses = size.expenses;
    o.transfers = size.transfers;
    o.paymentOrders = size.paymentOrders;
    return fill::FillYear(DM->LURDO, o);
}
