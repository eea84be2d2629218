/*
 * Builds and binds a budget line's payment-order shares as one UNION ALL. The first half holds the
 * order lines of the line's invoice and mission expenses (W 1), the second the salary imputation
 * rows charged to the line (W 0).
 */
#include "documents/LineShares.h"

#include "data/Codes.h"
#include "db/Database.h"

QString LineSharesSql(const QString& orderCondition)
{
    // orderCondition is appended to both halves, so any parameter it names must be bound by the
    // caller in addition to BindLineShares.
    return QStringLiteral("SELECT D.ID_MDT, D.MONTANT AS MT, 1 AS W FROM DEPENSE E "
                          "JOIN DET_MDT D ON D.ID_DETAIL=E.ID_DEPENSE "
                          "WHERE E.ID_FNM=:ID_FNM AND E.TYPE_DEPENSE IN (:INVOICE, :MISSION)")
         + orderCondition
         + QStringLiteral(" UNION ALL "
                          "SELECT D.ID_MDT, S.MONTANT AS MT, 0 AS W FROM DET_SALAIRE S "
                          "JOIN DET_MDT D ON D.ID_DETAIL=S.ID_DEPENSE "
                          "WHERE S.TYPE_DET=:IMPUTATION AND S.ID_DETAIL=:ID_FNM")
         + orderCondition;
}

void BindLineShares(db::Query& query, qint64 idFnm)
{
    // Both halves use :ID_FNM. The kind and type codes are bound as the values toDbValue gives
    // them.
    query.setParam(QStringLiteral("ID_FNM"), idFnm);
    query.setParam(QStringLiteral("INVOICE"), toDbValue(ExpenseKind::Invoice));
    query.setParam(QStringLiteral("MISSION"), toDbValue(ExpenseKind::Mission));
    query.setParam(QStringLiteral("IMPUTATION"), toDbValue(SalaryLineType::Imputation));
}
