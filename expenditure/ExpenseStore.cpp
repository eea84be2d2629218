/*
 * Reads and writes the expense table DEPENSE and its salary detail lines DET_SALAIRE, and fills
 * the label and name lookups of a listing. Reads bind their parameters, open, take one value or
 * walk the rows, and close. Writes first lock the beneficiary, budget line or deduction kind they
 * point to, so that a row deleted by another user refuses the save before anything is written.
 * Deletion and HeldChange lock the expense row before asking whether a commitment sheet or payment
 * order holds it. Every change to a salary line, and every update of a salary expense, ends with
 * SyncSalaryAmount, which rewrites the expense's MONTANT from its lines.
 */
#include "expenditure/ExpenseStore.h"

#include "core/GlobalState.h"
#include "core/Refusal.h"
#include "core/Routines.h"
#include "data/KeptStatement.h"
#include "data/ShownRow.h"
#include "data/UDM.h"
#include "db/Database.h"
#include "refdata/RefDataStore.h"

#include <functional>

namespace {

// NO_ORD is a SMALLINT.
constexpr int MaxOrderNumber = 32767;

// An invalid QDate, such as an empty mission date, is written as NULL rather than as a date.
db::Value OptionalDate(const QDate& d)
{
    return d.isValid() ? db::Value(d) : db::Value();
}

// No payment type is written as NULL; a type is written as its database code.
db::Value OptionalCode(const std::optional<PaymentType>& code)
{
    return code ? toDbValue(*code) : db::Value();
}

// The optional amount of a salary line: none is written as NULL, both on insert and on update.
db::Value OptionalAmount(const std::optional<Currency>& amount)
{
    return amount ? db::Value(*amount) : db::Value();
}

// The MONTANT of the row read, NULL as none.
std::optional<Currency> StoredAmount(const db::Query& q)
{
    // Reading NULL as none lets UpdateSalaryLine compare the stored amount with the line's
    // optional amount, so NULL and none count as equal and trigger no check.
    if (q.isNull(QStringLiteral("MONTANT")))
        return std::nullopt;
    return q.asCurrency(QStringLiteral("MONTANT"));
}

// Drops the whitespace around a text column; the salary line labels are read through it.
QString Trimmed(const db::Query& q, const char* column)
{
    return q.asString(QLatin1String(column)).trimmed();
}

} // namespace

namespace {

// The expense of a row read by column name (a query's current row or a
// model's row).
template <class Row>
TExpense ExpenseOf(const Row& q)
{
    // One mapping for a query's current row and a model's row, so both read paths build the same
    // TExpense; the row type must answer asInt, asString, asDate, asCurrency and isNull by column
    // name.
    TExpense e;
    e.id = q.asInt(QStringLiteral("ID_DEPENSE"));
    e.kind = fromDb<ExpenseKind>(q.asInt(QStringLiteral("TYPE_DEPENSE")));
    e.number = q.asString(QStringLiteral("NO_DEPENSE"));
    e.date = q.asDate(QStringLiteral("DATE_DEPENSE"));
    // A NULL beneficiary reads as -1, the key no row has.
    e.idBen = q.isNull(QStringLiteral("ID_BEN")) ? -1 : q.asInt(QStringLiteral("ID_BEN"));
    e.objet = q.asString(QStringLiteral("OBJET"));
    // REMBOURS is NULL for an expense without a payment type; that reads as none, not as a code.
    if (!q.isNull(QStringLiteral("REMBOURS")))
        e.rembours = fromDb<PaymentType>(q.asInt(QStringLiteral("REMBOURS")));
    else
        e.rembours = std::nullopt;
    // A NULL budget line reads as -1; the writes below turn a negative idFnm back into NULL, so a
    // read and a save keep it empty.
    e.idFnm = q.isNull(QStringLiteral("ID_FNM")) ? -1 : q.asInt(QStringLiteral("ID_FNM"));
    // InsertExpense writes NULL in the three contributions and both mission dates of any kind but
    // a mission, so only a mission's row carries values there.
    e.amount = q.asCurrency(QStringLiteral("MONTANT"));
    e.missionStart = q.asDate(QStringLiteral("DATED_MISSION"));
    e.missionEnd = q.asDate(QStringLiteral("DATEF_MISSION"));
    e.regimeGen = q.asCurrency(QStringLiteral("REGIME_GEN"));
    e.assChomage = q.asCurrency(QStringLiteral("ASS_CHOMAGE"));
    e.retraiteAnt = q.asCurrency(QStringLiteral("RETRAITE_ANT"));
    return e;
}

} // namespace

TExpense ExpenseOfRow(const db::Query& row)
{
    return ExpenseOf(row);
}

TExpense ExpenseOfRow(const QueryRow& row)
{
    return ExpenseOf(row);
}

TExpenseStore::TExpenseStore() = default;
TExpenseStore::~TExpenseStore() = default;

TListingRows TExpenseStore::ReadExpenses(ExpenseKind kind)
{
    // Every expense of one kind, earliest date first, with Firebird's record version read as
    // ROW_VERSION so that ShownRowOf can pair each row's key with the version read.
    db::Query& q = KeptStatement(
        m_expenses, QStringLiteral("SELECT D.*, D.RDB$RECORD_VERSION AS ROW_VERSION FROM DEPENSE D "
                                   "WHERE TYPE_DEPENSE=:TYPE_DEPENSE ORDER BY DATE_DEPENSE"));
    q.setParam(QStringLiteral("TYPE_DEPENSE"), toDb(kind));
    return ReadListingRows(q);
}

TShownRow TExpenseStore::ShownRowOf(const QueryRow& row)
{
    // Pairs the row's key with the ROW_VERSION it was read with, under the table and key column
    // they belong to.
    return TShownRow{QStringLiteral("DEPENSE"), QStringLiteral("ID_DEPENSE"), row.asInt(QStringLiteral("ID_DEPENSE")),
                     row.asInt(QStringLiteral("ROW_VERSION"))};
}

TListingRows TExpenseStore::ReadExpenseRow(qint64 id)
{
    // The same columns and ROW_VERSION as ReadExpenses, for one expense, so its row fits the same
    // listing.
    db::Query& q = KeptStatement(m_expense, QStringLiteral("SELECT D.*, D.RDB$RECORD_VERSION AS ROW_VERSION FROM DEPENSE D "
                                                           "WHERE ID_DEPENSE=:ID_DEPENSE"));
    q.setParam(QStringLiteral("ID_DEPENSE"), id);
    return ReadListingRows(q);
}

QString TExpenseStore::PaymentOrderNumberOf(qint64 idDepense)
{
    // Joined from the expense's lines (indexed), not by a subquery per order
    // header, so that it stays fast on a full year; the first order by key.
    db::Query& q = KeptStatement(m_order, QStringLiteral("SELECT FIRST 1 E.NO_MDT FROM DET_MDT D JOIN ENT_MDT E ON "
                                                         "E.ID_MDT=D.ID_MDT WHERE D.ID_DETAIL=:ID_DETAIL ORDER BY E.ID_MDT"));
    q.setParam(QStringLiteral("ID_DETAIL"), idDepense);
    q.open();
    // No line gives an empty string. An expense on orders 12 and 15 gives the NO_MDT of order 12,
    // the lower key.
    const QString number = q.isEmpty() ? QString() : q.asString(QStringLiteral("NO_MDT")).trimmed();
    q.close();
    return number;
}

QString TExpenseStore::CommitmentNumberOf(qint64 idDepense)
{
    // Only sheet lines whose OBJET marks an expense are matched, so a line of another object with
    // the same ID_DETAIL is not taken for this expense; the first sheet is again the lowest key.
    db::Query& q = KeptStatement(m_sheet, QStringLiteral("SELECT FIRST 1 E.NO_ENG FROM DET_ENG D JOIN ENT_ENG E ON "
                                                         "E.ID_ENG=D.ID_ENG WHERE D.ID_DETAIL=:ID_DETAIL AND "
                                                         "D.OBJET=:OBJET "
                                                         "ORDER BY E.ID_ENG"));
    q.setParam(QStringLiteral("ID_DETAIL"), idDepense);
    q.setParam(QStringLiteral("OBJET"), toDb(LineObject::Expense));
    q.open();
    const QString number = q.isEmpty() ? QString() : q.asString(QStringLiteral("NO_ENG")).trimmed();
    q.close();
    return number;
}

Currency TExpenseStore::BeneficiaryTotal(ExpenseKind kind, qint64 idBen)
{
    // A negative key means no beneficiary: the default Currency is returned without a query.
    if (idBen < 0)
        return Currency();
    // The sum runs over every stored expense of that kind for that beneficiary; the query has no
    // date bound.
    db::Query& q = KeptStatement(m_total, QStringLiteral("SELECT SUM(MONTANT) AS TOTAL FROM DEPENSE WHERE "
                                                         "TYPE_DEPENSE=:TYPE_DEPENSE AND       ID_BEN=:ID_BEN"));
    q.setParam(QStringLiteral("TYPE_DEPENSE"), toDb(kind));
    q.setParam(QStringLiteral("ID_BEN"), idBen);
    q.open();
    const Currency total = q.asCurrency(QStringLiteral("TOTAL"));
    q.close();
    return total;
}

bool TExpenseStore::NumberTaken(const QString& number, qint64 idBen, qint64 exceptId)
{
    // Looks for another expense of the same beneficiary with the same number. exceptId leaves out
    // the expense being edited, so saving an invoice under its own unchanged number is not
    // reported as taken.
    db::Query& q = KeptStatement(m_taken, QStringLiteral("SELECT FIRST 1 ID_DEPENSE FROM DEPENSE WHERE ID_BEN=:ID_BEN "
                                                         "AND NO_DEPENSE=:NO_DEPENSE AND ID_DEPENSE<>:EXCEPT_ID"));
    q.setParam(QStringLiteral("ID_BEN"), idBen);
    q.setParam(QStringLiteral("NO_DEPENSE"), number);
    q.setParam(QStringLiteral("EXCEPT_ID"), exceptId);
    q.open();
    const bool taken = !q.isEmpty();
    q.close();
    return taken;
}

TExpenseHold TExpenseStore::Hold(qint64 idDepense)
{
    // Only expense lines are expenses; a cancelled sheet's lines count too.
    TExpenseHold hold;
    db::Query& s = KeptStatement(m_onSheet, QStringLiteral("SELECT FIRST 1 ID_ENG FROM DET_ENG "
                                                           "WHERE ID_DETAIL=:ID_DETAIL AND OBJET=:OBJET"));
    s.setParam(QStringLiteral("ID_DETAIL"), idDepense);
    s.setParam(QStringLiteral("OBJET"), toDb(LineObject::Expense));
    s.open();
    // Any expense line on a sheet counts, whatever the sheet's state.
    hold.onSheet = !s.isEmpty();
    s.close();
    // Order lines are matched on ID_DETAIL alone, without the OBJET filter the sheet lines need.
    db::Query& o = KeptStatement(m_onOrder, QStringLiteral("SELECT FIRST 1 ID_MDT FROM DET_MDT WHERE ID_DETAIL=:ID_DETAIL"));
    o.setParam(QStringLiteral("ID_DETAIL"), idDepense);
    o.open();
    // Both flags are read even when the first is set, so the caller learns each document that
    // holds the expense.
    hold.onOrder = !o.isEmpty();
    o.close();
    return hold;
}

std::optional<TExpense> TExpenseStore::ReadExpense(qint64 idDepense)
{
    db::Query& q = KeptStatement(m_one, QStringLiteral("SELECT * FROM DEPENSE WHERE ID_DEPENSE=:ID_DEPENSE"));
    q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
    q.open();
    // No expense with that key gives none.
    if (q.isEmpty())
        return std::nullopt;
    const TExpense stored = ExpenseOfRow(q);
    q.close();
    return stored;
}

std::optional<TExpense> TExpenseStore::LockExpense(qint64 idDepense)
{
    // A row that cannot be locked, or is gone, gives none, as an expense no longer stored does.
    if (!LockRow(QStringLiteral("DEPENSE"), QStringLiteral("ID_DEPENSE"), idDepense))
        return std::nullopt;
    // Read after the lock, so the values returned are ones no other transaction can change until
    // this one ends.
    return ReadExpense(idDepense);
}

std::optional<TExpense> TExpenseStore::HeldChange(const TExpense& entry)
{
    // A salary expense to pay is worth its lines, which refuse a change themselves.
    if (entry.id <= 0 || entry.kind == ExpenseKind::SalaryToPay)
        return std::nullopt;
    // Locked before its documents are read: one that took it before is seen,
    // and none can take it until this operation ends.
    const std::optional<TExpense> found = LockExpense(entry.id);
    // Not found, or free of any sheet and order: any change is allowed and nothing is returned.
    if (!found || DM->Queries().GetExpenseState(entry.id) == ExpenseState::Free)
        return std::nullopt;
    const TExpense& stored = *found;
    // Only a mission's three contributions are compared; other kinds do not store them.
    const bool mission = entry.kind == ExpenseKind::Mission;
    // Returns the stored expense when a held value changed. Example: a committed invoice stored at
    // 150.00 and entered at 120.00 returns the stored one with 150.00; a change of object or date
    // alone returns none.
    if (entry.amount != stored.amount || entry.idFnm != stored.idFnm
        || (mission
            && (entry.regimeGen != stored.regimeGen || entry.assChomage != stored.assChomage
                || entry.retraiteAnt != stored.retraiteAnt)))
        return stored;
    return std::nullopt;
}

int TExpenseStore::NextMissionNumber()
{
    db::Query q(DM->LURDO, QStringLiteral("SELECT MAX(NO_DEPENSE) AS NO_ORD  FROM DEPENSE WHERE TYPE_DEPENSE=:TYPE_DEPENSE"));
    q.setParam(QStringLiteral("TYPE_DEPENSE"), toDb(ExpenseKind::Mission));
    q.open();
    const QString text = q.asString(QStringLiteral("NO_ORD")).trimmed();
    // No mission yet, or a highest number that is not all digits, starts again at 1.
    if (!IsNumberText(text))
        return 1;
    bool ok = false;
    const int n = text.toInt(&ok);
    // The next number follows the highest. Example: "41" gives 42, while "32767", at the SMALLINT
    // bound, or text that does not convert, gives 1.
    return ok && n < MaxOrderNumber ? n + 1 : 1;
}

void TExpenseStore::LockBeneficiary(qint64 idBen)
{
    // A key of zero or below is no beneficiary, and nothing is locked; a locked row that is gone
    // refuses with its message.
    if (idBen > 0)
        LockReferencedRow(QStringLiteral("BENEF"), QStringLiteral("ID_BEN"), idBen,
                          QStringLiteral("Le bénéficiaire de cette dépense a été supprimé par un autre utilisateur : "
                                         "rien n'a été enregistré."));
}

qint64 TExpenseStore::InsertExpense(const TExpense& e)
{
    // Both locks come before the key is taken and the row written, so a beneficiary or budget line
    // deleted meanwhile stops the insert with nothing written.
    LockBeneficiary(e.idBen);
    TNomenclatureStore::LockChargedLine(e.idFnm);
    const qint64 id = DM->NextKey(QStringLiteral("GEN_DEPENSE_ID"));
    const QDate today = QDate::currentDate();
    const bool mission = e.kind == ExpenseKind::Mission;
    db::Query& q = KeptStatement(m_insert, QStringLiteral(
        "INSERT INTO DEPENSE        (ID_DEPENSE, NO_DEPENSE, DATE_DEPENSE,        TYPE_DEPENSE, ID_BEN, OBJET, REMBOURS,"
        "        REGIME_GEN, ASS_CHOMAGE, RETRAITE_ANT,        DATED_MISSION, DATEF_MISSION,"
        "        ID_FNM, MONTANT, ID_USER, DATEC, DATEM ) VALUES(:ID_DEPENSE, :NO_DEPENSE, :DATE_DEPENSE,"
        "        :TYPE_DEPENSE, :ID_BEN, :OBJET, :REMBOURS,        :REGIME_GEN, :ASS_CHOMAGE, :RETRAITE_ANT,"
        "        :DATED_MISSION, :DATEF_MISSION,        :ID_FNM, :MONTANT, :ID_USER, :DATEC, :DATEM ) "));
    q.setParam(QStringLiteral("ID_DEPENSE"), id);
    // Only an invoice keeps its typed number; any other kind takes its new key as its number, e.g.
    // key 5031 gives "5031".
    q.setParam(QStringLiteral("NO_DEPENSE"), e.kind == ExpenseKind::Invoice ? e.number : QString::number(id));
    q.setParam(QStringLiteral("DATE_DEPENSE"), e.date);
    q.setParam(QStringLiteral("TYPE_DEPENSE"), toDb(e.kind));
    q.setParam(QStringLiteral("ID_BEN"), e.idBen);
    q.setParam(QStringLiteral("OBJET"), e.objet);
    q.setParam(QStringLiteral("REMBOURS"), OptionalCode(e.rembours));
    // Any kind but a mission stores NULL in the three contributions and the two mission dates.
    q.setParam(QStringLiteral("REGIME_GEN"), mission ? db::Value(e.regimeGen) : db::Value());
    q.setParam(QStringLiteral("ASS_CHOMAGE"), mission ? db::Value(e.assChomage) : db::Value());
    q.setParam(QStringLiteral("RETRAITE_ANT"), mission ? db::Value(e.retraiteAnt) : db::Value());
    q.setParam(QStringLiteral("DATED_MISSION"), mission ? OptionalDate(e.missionStart) : db::Value());
    q.setParam(QStringLiteral("DATEF_MISSION"), mission ? OptionalDate(e.missionEnd) : db::Value());
    q.setParam(QStringLiteral("ID_FNM"), e.idFnm < 0 ? db::Value() : db::Value(e.idFnm));
    q.setParam(QStringLiteral("MONTANT"), e.amount);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    // A new row has the same creation and change date, today.
    q.setParam(QStringLiteral("DATEC"), today);
    q.setParam(QStringLiteral("DATEM"), today);
    q.exec();
    return id;
}

void TExpenseStore::UpdateExpense(const TExpense& e)
{
    // A beneficiary or a budget line the expense had already is seen by its
    // deletion (and the line by its code change), which refuses.
    const std::optional<TExpense> stored = ReadExpense(e.id);
    // The beneficiary is locked only when it changes or the stored row is missing; one already
    // referenced relies on its deletion refusing.
    if (!stored || stored->idBen != e.idBen)
        LockBeneficiary(e.idBen);
    if (e.kind == ExpenseKind::SalaryToPay) {
        // Its number stays, it has no budget line, and its amount is the sum of its lines.
        db::Query& q = KeptStatement(m_updateSalary, QStringLiteral(
            "UPDATE DEPENSE SET        DATE_DEPENSE=:DATE_DEPENSE,        ID_BEN=:ID_BEN, OBJET=:OBJET,"
            "        ID_USER=:ID_USER, DATEM=:DATEM WHERE ID_DEPENSE=:ID_DEPENSE"));
        q.setParam(QStringLiteral("ID_DEPENSE"), e.id);
        q.setParam(QStringLiteral("DATE_DEPENSE"), e.date);
        q.setParam(QStringLiteral("ID_BEN"), e.idBen);
        q.setParam(QStringLiteral("OBJET"), e.objet);
        q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
        q.setParam(QStringLiteral("DATEM"), QDate::currentDate());
        // The salary statement leaves NO_DEPENSE, ID_FNM and MONTANT as stored; the amount is then
        // rewritten from the lines, never from the entry.
        ExecOnRow(q);
        SyncSalaryAmount(e.id);
        return;
    }
    // A line chosen now takes the amount; an amount changed on the line the
    // expense had (older data may have put one on a chapter heading) too.
    if (!stored || stored->idFnm != e.idFnm)
        TNomenclatureStore::LockChargedLine(e.idFnm);
    else if (stored->amount != e.amount)
        TNomenclatureStore::RequireChargeable(e.idFnm);
    const bool mission = e.kind == ExpenseKind::Mission;
    // A mission's statement also writes REMBOURS, the mission dates and the contributions; the
    // statement of other kinds leaves those columns as stored.
    db::Query& q = mission
        ? KeptStatement(m_updateMission, QStringLiteral(
              "UPDATE DEPENSE SET        NO_DEPENSE=:NO_DEPENSE,        DATE_DEPENSE=:DATE_DEPENSE,"
              "        ID_BEN=:ID_BEN, OBJET=:OBJET,        REMBOURS=:REMBOURS,"
              "        DATED_MISSION=:DATED_MISSION,        DATEF_MISSION=:DATEF_MISSION,"
              "        ID_FNM=:ID_FNM, MONTANT=:MONTANT,        REGIME_GEN=:REGIME_GEN,"
              "        ASS_CHOMAGE=:ASS_CHOMAGE,        RETRAITE_ANT=:RETRAITE_ANT,"
              "        ID_USER=:ID_USER, DATEM=:DATEM WHERE ID_DEPENSE=:ID_DEPENSE"))
        : KeptStatement(m_update, QStringLiteral(
              "UPDATE DEPENSE SET        NO_DEPENSE=:NO_DEPENSE,        DATE_DEPENSE=:DATE_DEPENSE,"
              "        ID_BEN=:ID_BEN, OBJET=:OBJET,        ID_FNM=:ID_FNM, MONTANT=:MONTANT,"
              "        ID_USER=:ID_USER, DATEM=:DATEM WHERE ID_DEPENSE=:ID_DEPENSE"));
    q.setParam(QStringLiteral("ID_DEPENSE"), e.id);
    q.setParam(QStringLiteral("NO_DEPENSE"), e.number);
    q.setParam(QStringLiteral("DATE_DEPENSE"), e.date);
    q.setParam(QStringLiteral("ID_BEN"), e.idBen);
    q.setParam(QStringLiteral("OBJET"), e.objet);
    q.setParam(QStringLiteral("ID_FNM"), e.idFnm < 0 ? db::Value() : db::Value(e.idFnm));
    q.setParam(QStringLiteral("MONTANT"), e.amount);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    q.setParam(QStringLiteral("DATEM"), QDate::currentDate());
    // These parameters exist only in the mission statement, so they are bound only for it.
    if (mission) {
        q.setParam(QStringLiteral("REMBOURS"), OptionalCode(e.rembours));
        q.setParam(QStringLiteral("DATED_MISSION"), OptionalDate(e.missionStart));
        q.setParam(QStringLiteral("DATEF_MISSION"), OptionalDate(e.missionEnd));
        q.setParam(QStringLiteral("REGIME_GEN"), e.regimeGen);
        q.setParam(QStringLiteral("ASS_CHOMAGE"), e.assChomage);
        q.setParam(QStringLiteral("RETRAITE_ANT"), e.retraiteAnt);
    }
    ExecOnRow(q);
}

TExpenseHold TExpenseStore::DeleteExpense(qint64 idDepense)
{
    // Locked, then read inside the deleting transaction: a document may have
    // taken the expense since it was shown, and none can take it now until the
    // deletion ends. One already gone leaves nothing to delete.
    if (!LockExpense(idDepense))
        return TExpenseHold();
    const TExpenseHold hold = Hold(idDepense);
    // A held expense is not deleted; the hold tells the caller which documents keep it.
    if (hold.Any())
        return hold;
    // A salary expense's detail lines go with it.
    for (auto [slot, sql] : {std::pair{&m_deleteDetail, "DELETE FROM DET_SALAIRE WHERE ID_DEPENSE=:ID_DEPENSE"},
                             std::pair{&m_delete, "DELETE FROM DEPENSE WHERE ID_DEPENSE=:ID_DEPENSE"}}) {
        // Each statement is kept in its own slot, m_deleteDetail or m_delete, so each pair reuses
        // its statement on later deletions.
        db::Query& q = KeptStatement(*slot, QString::fromLatin1(sql));
        q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
        // The expense itself must still be there; it may have no lines.
        if (slot == &m_delete)
            ExecOnRow(q);
        else
            q.exec();
    }
    // Nothing held it: the hold returned is empty and the expense is gone.
    return hold;
}

// ---------------------------------------------------------------------------
// Salary lines

TSalaryLines TExpenseStore::SalaryLines(qint64 idDepense, SalaryLineType type)
{
    // Only the expense's own lines, through the index on ID_DEPENSE; the label
    // of an imputation is its budget line's, of a deduction its kind's.
    db::Query& q = KeptStatement(m_lines, QStringLiteral("SELECT S.ID_DET_SAL, S.ID_DETAIL, S.NO_ORD, S.MONTANT, "
                                                         "F.CHAP, F.ART, F.PAR, F.INTITULE, R.LIBELLE "
                                                         "FROM DET_SALAIRE S "
                                                         "LEFT JOIN FNM F ON S.TYPE_DET=:IMPUTATION AND F.ID_FNM=S.ID_DETAIL "
                                                         "LEFT JOIN FRET R ON S.TYPE_DET=:DEDUCTION AND R.ID_RETENUE=S.ID_DETAIL "
                                                         "WHERE S.ID_DEPENSE=:ID_DEPENSE AND S.TYPE_DET=:TYPE_DET "
                                                         "ORDER BY S.NO_ORD, S.ID_DET_SAL"));
    // The two constants bind the join conditions: FNM is joined only for imputation lines and FRET
    // only for deductions, so ID_DETAIL is read as a budget-line key or a deduction key by
    // TYPE_DET.
    q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
    q.setParam(QStringLiteral("TYPE_DET"), toDb(type));
    q.setParam(QStringLiteral("IMPUTATION"), toDb(SalaryLineType::Imputation));
    q.setParam(QStringLiteral("DEDUCTION"), toDb(SalaryLineType::Deduction));
    q.open();
    TSalaryLines lines;
    lines.reserve(q.rowCount());
    // Rows come ordered by NO_ORD, with the line key breaking ties between equal order numbers.
    for (q.first(); !q.eof(); q.next()) {
        TSalaryLine l;
        l.id = q.asInt(QStringLiteral("ID_DET_SAL"));
        l.idDepense = idDepense;
        l.type = type;
        l.idDetail = q.asInt(QStringLiteral("ID_DETAIL"));
        l.noOrd = int(q.asInt(QStringLiteral("NO_ORD")));
        // A NULL amount leaves the line's amount empty, as the writes store an empty one.
        if (!q.isNull(QStringLiteral("MONTANT")))
            l.amount = q.asCurrency(QStringLiteral("MONTANT"));
        // The join that did not match gives nothing: an imputation has no LIBELLE, a deduction no
        // CHAP, ART, PAR or INTITULE.
        l.chap = Trimmed(q, "CHAP");
        l.art = Trimmed(q, "ART");
        l.par = Trimmed(q, "PAR");
        l.intitule = Trimmed(q, "INTITULE");
        l.libelle = Trimmed(q, "LIBELLE");
        lines.append(l);
    }
    q.close();
    return lines;
}

TSalaryTotals TExpenseStore::SalaryTotals(qint64 idDepense)
{
    // One row per line type; a type with no lines leaves its total at the default. Example:
    // imputations 1000 and 200 with a deduction of 150 give gross 1200 and deductions 150.
    db::Query& q = KeptStatement(m_totals, QStringLiteral("SELECT TYPE_DET, SUM(MONTANT) AS TOT_DET FROM DET_SALAIRE "
                                                          "WHERE ID_DEPENSE=:ID_DEPENSE GROUP BY TYPE_DET"));
    q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
    q.open();
    TSalaryTotals totals;
    for (q.first(); !q.eof(); q.next()) {
        // Types other than imputation and deduction are read but kept nowhere.
        const SalaryLineType type = fromDb<SalaryLineType>(q.asInt(QStringLiteral("TYPE_DET")));
        if (type == SalaryLineType::Imputation)
            totals.gross = q.asCurrency(QStringLiteral("TOT_DET"));
        else if (type == SalaryLineType::Deduction)
            totals.deductions = q.asCurrency(QStringLiteral("TOT_DET"));
    }
    q.close();
    return totals;
}

bool TExpenseStore::SalaryDetailTaken(qint64 idDepense, SalaryLineType type, qint64 idDetail, qint64 exceptLine)
{
    // Finds the same budget line or deduction twice among one expense's lines of one type;
    // exceptLine leaves out the line being edited.
    db::Query& q = KeptStatement(m_lineTaken, QStringLiteral("SELECT FIRST 1 ID_DET_SAL FROM DET_SALAIRE "
                                                             "WHERE ID_DEPENSE=:ID_DEPENSE AND TYPE_DET=:TYPE_DET AND "
                                                             "ID_DETAIL=:ID_DETAIL AND ID_DET_SAL<>:ID_DET_SAL"));
    q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
    q.setParam(QStringLiteral("TYPE_DET"), toDb(type));
    q.setParam(QStringLiteral("ID_DETAIL"), idDetail);
    q.setParam(QStringLiteral("ID_DET_SAL"), exceptLine);
    q.open();
    const bool taken = !q.isEmpty();
    q.close();
    return taken;
}

int TExpenseStore::NextSalaryOrder(qint64 idDepense, SalaryLineType type)
{
    db::Query& q = KeptStatement(m_maxOrd, QStringLiteral("SELECT MAX(NO_ORD) AS NO_ORD FROM DET_SALAIRE "
                                                          "WHERE ID_DEPENSE=:ID_DEPENSE AND TYPE_DET=:TYPE_DET"));
    q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
    q.setParam(QStringLiteral("TYPE_DET"), toDb(type));
    q.open();
    const qint64 max = q.asInt(QStringLiteral("NO_ORD"));
    q.close();
    // Order numbers go up by 10 below the SMALLINT bound. Example: a highest of 40 gives 50, while
    // 32760 would give 32770, above 32767, and is refused with a message.
    if (max + 10 > MaxOrderNumber)
        throw TRefusalError(QStringLiteral("Cette dépense a atteint le nombre maximal de lignes !"));
    return int(max + 10);
}

void TExpenseStore::LockDetail(const TSalaryLine& line)
{
    // An imputation locks its budget line as a charged line; a deduction with a positive key locks
    // its deduction kind, which refuses if deleted.
    if (line.type == SalaryLineType::Imputation)
        TNomenclatureStore::LockChargedLine(line.idDetail);
    else if (line.type == SalaryLineType::Deduction && line.idDetail > 0)
        LockReferencedRow(QStringLiteral("FRET"), QStringLiteral("ID_RETENUE"), line.idDetail,
                          QStringLiteral("La retenue choisie a été supprimée par un autre utilisateur : "
                                         "rien n'a été enregistré."));
}

qint64 TExpenseStore::AddSalaryLine(const TSalaryLine& line)
{
    // Locking comes first, then the order number and the key, so a refused lock or a full expense
    // stops before any row is written.
    LockDetail(line);
    const int noOrd = NextSalaryOrder(line.idDepense, line.type);
    const qint64 id = DM->NextKey(QStringLiteral("GEN_DET_SAL_ID"));
    db::Query q(DM->LURDO, QStringLiteral("INSERT INTO DET_SALAIRE (ID_DET_SAL, ID_DEPENSE, ID_DETAIL, NO_ORD, TYPE_DET, "
                                          "MONTANT) VALUES (:ID_DET_SAL, :ID_DEPENSE, :ID_DETAIL, :NO_ORD, :TYPE_DET, "
                                          ":MONTANT)"));
    q.setParam(QStringLiteral("ID_DET_SAL"), id);
    q.setParam(QStringLiteral("ID_DEPENSE"), line.idDepense);
    q.setParam(QStringLiteral("ID_DETAIL"), line.idDetail);
    q.setParam(QStringLiteral("NO_ORD"), noOrd);
    q.setParam(QStringLiteral("TYPE_DET"), toDb(line.type));
    q.setParam(QStringLiteral("MONTANT"), OptionalAmount(line.amount));
    q.exec();
    // The new line changes the gross, so the expense's MONTANT is rewritten from the lines.
    SyncSalaryAmount(line.idDepense);
    return id;
}

void TExpenseStore::UpdateSalaryLine(const TSalaryLine& line)
{
    // A budget line or deduction kind the line had already is seen by its
    // deletion, which refuses.
    db::Query stored(DM->LURDO, QStringLiteral("SELECT ID_DETAIL, MONTANT FROM DET_SALAIRE WHERE ID_DET_SAL=:ID_DET_SAL"));
    stored.setParam(QStringLiteral("ID_DET_SAL"), line.id);
    stored.open();
    // A line not found, or whose budget line or deduction changed, locks the new detail. An
    // imputation whose amount alone changed, e.g. 500 to 600 on the same budget line, only checks
    // that the line still takes amounts; a deduction's amount change checks nothing.
    if (stored.isEmpty() || stored.asInt(QStringLiteral("ID_DETAIL")) != line.idDetail)
        LockDetail(line);
    else if (line.type == SalaryLineType::Imputation && line.amount != StoredAmount(stored))
        TNomenclatureStore::RequireChargeable(line.idDetail);
    stored.close();
    db::Query q(DM->LURDO, QStringLiteral("UPDATE DET_SALAIRE SET ID_DETAIL=:ID_DETAIL, MONTANT=:MONTANT "
                                          "WHERE ID_DET_SAL=:ID_DET_SAL AND ID_DEPENSE=:ID_DEPENSE"));
    q.setParam(QStringLiteral("ID_DETAIL"), line.idDetail);
    q.setParam(QStringLiteral("MONTANT"), OptionalAmount(line.amount));
    q.setParam(QStringLiteral("ID_DET_SAL"), line.id);
    q.setParam(QStringLiteral("ID_DEPENSE"), line.idDepense);
    ExecOnRow(q);
    SyncSalaryAmount(line.idDepense);
}

void TExpenseStore::DeleteSalaryLine(qint64 idDepense, qint64 idLine)
{
    // Also matched on the expense, so the line of another expense is never deleted through this
    // one.
    db::Query q(DM->LURDO, QStringLiteral("DELETE FROM DET_SALAIRE WHERE ID_DET_SAL=:ID_DET_SAL AND "
                                          "ID_DEPENSE=:ID_DEPENSE"));
    q.setParam(QStringLiteral("ID_DET_SAL"), idLine);
    q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
    ExecOnRow(q);
    SyncSalaryAmount(idDepense);
}

Currency TExpenseStore::SyncSalaryAmount(qint64 idDepense)
{
    // Only imputations make the amount: imputations of 1000 and 200 with a deduction of 150 write
    // MONTANT 1200; the deduction does not lower it.
    const Currency gross = SalaryTotals(idDepense).gross;
    db::Query& q = KeptStatement(m_sync, QStringLiteral("UPDATE DEPENSE SET MONTANT=:MONTANT,        ID_USER=:ID_USER, "
                                                        "DATEM=:DATEM WHERE ID_DEPENSE=:ID_DEPENSE"));
    q.setParam(QStringLiteral("MONTANT"), gross);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    q.setParam(QStringLiteral("DATEM"), QDate::currentDate());
    q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
    ExecOnRow(q);
    // Returns the amount written.
    return gross;
}

// ---------------------------------------------------------------------------
// TExpenseLookups

TExpenseLookups::TExpenseLookups(QString fnmSql, QString benSql)
    : m_fnmSql(std::move(fnmSql)), m_benSql(std::move(benSql))
{
}

void TExpenseLookups::Reload()
{
    // Cleared first, so entries of rows no longer returned do not stay. The two queries given at
    // construction must return ID_FNM, CHAP, ART, PAR, INTITULE and ID_BEN, NOM.
    Clear();
    db::Query qFNM(DM->LURDO, m_fnmSql);
    qFNM.open();
    for (qFNM.first(); !qFNM.eof(); qFNM.next())
        m_lines.insert(qFNM.asInt(QStringLiteral("ID_FNM")),
                       BudgetLine{qFNM.asString(QStringLiteral("CHAP")), qFNM.asString(QStringLiteral("ART")),
                                  qFNM.asString(QStringLiteral("PAR")), qFNM.asString(QStringLiteral("INTITULE"))});
    db::Query qBen(DM->LURDO, m_benSql);
    qBen.open();
    for (qBen.first(); !qBen.eof(); qBen.next())
        m_names.insert(qBen.asInt(QStringLiteral("ID_BEN")), qBen.asString(QStringLiteral("NOM")));
}

void TExpenseLookups::Refresh(qint64 idFnm, qint64 idBen)
{
    db::Query qFNM(DM->LURDO, QStringLiteral("SELECT ID_FNM, CHAP, ART, PAR, INTITULE FROM FNM WHERE ID_FNM=:ID"));
    qFNM.setParam(QStringLiteral("ID"), idFnm);
    qFNM.open();
    // A budget line no longer stored is not removed: its old entry, if any, stays as it was.
    if (!qFNM.isEmpty())
        m_lines.insert(idFnm, BudgetLine{qFNM.asString(QStringLiteral("CHAP")), qFNM.asString(QStringLiteral("ART")),
                                         qFNM.asString(QStringLiteral("PAR")), qFNM.asString(QStringLiteral("INTITULE"))});
    db::Query qBen(DM->LURDO, QStringLiteral("SELECT ID_BEN, NOM FROM BENEF WHERE ID_BEN=:ID"));
    qBen.setParam(QStringLiteral("ID"), idBen);
    qBen.open();
    // A beneficiary no longer stored keeps its old entry, as a budget line does above.
    if (!qBen.isEmpty())
        m_names.insert(idBen, qBen.asString(QStringLiteral("NOM")));
}

void TExpenseLookups::Clear()
{
    // Empties both lookups; Reload calls it before refilling.
    m_lines.clear();
    m_names.clear();
}
