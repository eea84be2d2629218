#pragma once
// What payment orders put on a budget line: the order lines of the invoices,
// missions and other expenses charged to the line, and the line's shares of
// the orders' salary expenses (their imputation rows), as the financial
// situation counts the line's payments. The payment-order listing filtered on
// a line sums them per order; the regularisation sheets offer each order of
// the line at that amount.

#include <QString>

namespace db {
class Query;
}

// Those rows as a derived table (ID_MDT, MT, W): W is 1 for an order line of
// an expense, 0 for a salary share. `orderCondition`, a condition of the
// program's own on the order line D (" AND D.ID_MDT=:ID_MDT"), keeps only
// some orders. BindLineShares sets its parameters.
QString LineSharesSql(const QString& orderCondition = QString());
void BindLineShares(db::Query& query, qint64 idFnm);
