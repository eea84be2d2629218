/*
 * Builds the picker::Facts callbacks that the spending rules use to read the database. Each
 * callback binds its key, opens a prepared statement, reads it and closes it again. All the
 * statements live in one Statements object that every lambda holds by shared_ptr, so they stay
 * prepared as long as any copy of the returned Facts lives. The credit callback calls
 * ReadLineCredit with the mode and date captured when the Facts are built, and supplierPaid goes
 * through the order store.
 */
#include "expenditure/PickerFacts.h"

#include "data/Codes.h"
#include "data/UDM.h"
#include "db/Database.h"
#include "documents/DocumentLines.h"
#include "expenditure/OrderStore.h"

#include <memory>

namespace {

// Each query is prepared once here and reused on every call of the lambda that owns it.
struct Statements {
    TOrderStore orders;
    // Gives one row per budget line (ID_DETAIL) named by the expense's imputation rows, so two
    // rows on one line give one summed share.
    db::Query imputations{DM->LURDO, QStringLiteral("SELECT ID_DETAIL, SUM(MONTANT) AS MT FROM DET_SALAIRE "
                                                    "WHERE ID_DEPENSE=:ID_DEPENSE AND TYPE_DET=:IMPUTATION GROUP BY ID_DETAIL")};
    db::Query beneficiary{DM->LURDO, QStringLiteral("SELECT TYPE_BEN, SERVICE_GRADE FROM BENEF WHERE ID_BEN=:ID_BEN")};
    db::Query line{DM->LURDO, QStringLiteral("SELECT CHAP, ART, PAR FROM FNM WHERE ID_FNM=:ID_FNM")};
};

} // namespace

picker::Facts DatabaseFacts(picker::Mode mode, const QDate& date)
{
    auto s = std::make_shared<Statements>();
    picker::Facts facts;
    facts.credit = [mode, date](qint64 idFnm) { return ReadLineCredit(mode, idFnm, date); };
    facts.lineLabel = [s](qint64 idFnm) {
        s->line.setParam(QStringLiteral("ID_FNM"), idFnm);
        s->line.open();
        // An unknown budget line gives an empty label.
        const QString label = s->line.isEmpty() ? QString()
                                                : BudgetLineLabel(s->line.asString(QStringLiteral("CHAP")),
                                                                  s->line.asString(QStringLiteral("ART")),
                                                                  s->line.asString(QStringLiteral("PAR")));
        s->line.close();
        return label;
    };
    facts.imputations = [s](qint64 idDepense) {
        QHash<qint64, Currency> shares;
        s->imputations.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
        s->imputations.setParam(QStringLiteral("IMPUTATION"), toDb(SalaryLineType::Imputation));
        s->imputations.open();
        // Columns are read by position: 0 is ID_DETAIL and 1 the summed MT. An expense with no
        // imputation rows gives an empty hash, and ChargedLines then counts the expense whole on
        // its own line.
        for (int r = 0; r < s->imputations.rowCount(); ++r)
            shares.insert(db::toInt(s->imputations.at(r, 0)), db::toCurrency(s->imputations.at(r, 1)));
        s->imputations.close();
        return shares;
    };
    facts.supplierPaid = [s](qint64 idBen) { return s->orders.SupplierPaidTotal(idBen); };
    facts.beneficiary = [s](qint64 idBen) {
        picker::Beneficiary b;
        s->beneficiary.setParam(QStringLiteral("ID_BEN"), idBen);
        s->beneficiary.open();
        // A beneficiary not found keeps found false and the defaults, which CeilingApplies reads
        // as no ceiling.
        if (!s->beneficiary.isEmpty()) {
            b.found = true;
            b.type = fromDb<BeneficiaryType>(s->beneficiary.asInt(QStringLiteral("TYPE_BEN")));
            // A NULL SERVICE_GRADE becomes -1.
            b.grade = s->beneficiary.isNull(QStringLiteral("SERVICE_GRADE"))
                          ? -1
                          : int(s->beneficiary.asInt(QStringLiteral("SERVICE_GRADE")));
        }
        s->beneficiary.close();
        return b;
    };
    return facts;
}
