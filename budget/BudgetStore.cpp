/*
 * Reads the FNM budget lines and a chapter's primitive total through statements kept in the
 * store's members, and saves a line's allocations together with its two budget sheets through
 * m_sheets. SaveAllocations first calls LowersBelowUsed, which locks the line and compares its
 * stored credit with the new one; only when that passes does it update FNM and, for an article,
 * write or delete the primitive and amending sheets through WriteSheet. A short credit returns
 * false before FNM is touched, while the refusals come as TRefusalError and may be thrown after
 * the update.
 */
#include "budget/BudgetStore.h"

#include "core/GlobalState.h"
#include "core/Refusal.h"
#include "core/Routines.h"
#include "data/KeptStatement.h"
#include "data/ShownRow.h"
#include "data/UDM.h"
#include "db/Database.h"
#include "documents/RegularisationHolds.h"

TBudgetStore::TBudgetStore() = default;
TBudgetStore::~TBudgetStore() = default;

TListingRows TBudgetStore::ReadLines()
{
    // RDB$RECORD_VERSION comes back as ROW_VERSION, the column ShownRowOf reads, and the ORDER BY
    // puts a chapter's lines by article, then by paragraph.
    return ReadListingRows(KeptStatement(m_lines, QStringLiteral("SELECT ID_FNM, CHAP, ART, PAR, INTITULE, \n"
                                                                 "              MT_BP, MT_REGIE, DATE_BP, MT_BS, DATE_BS,\n"
                                                                 "              RDB$RECORD_VERSION AS ROW_VERSION\n"
                                                                 "FROM FNM ORDER BY CHAP, ART, PAR")));
}

// Reads by column name and ignores ROW_VERSION, so it serves any row that carries these columns,
// such as the rows FindAskedBudgetLine walks.
TBudgetLineRow TBudgetStore::LineOf(const QueryRow& row)
{
    TBudgetLineRow line;
    line.id = row.asInt(QStringLiteral("ID_FNM"));
    line.chap = row.asString(QStringLiteral("CHAP"));
    line.art = row.asString(QStringLiteral("ART"));
    line.par = row.asString(QStringLiteral("PAR"));
    line.intitule = row.asString(QStringLiteral("INTITULE"));
    line.bp = row.asCurrency(QStringLiteral("MT_BP"));
    line.regie = row.asCurrency(QStringLiteral("MT_REGIE"));
    line.bs = row.asCurrency(QStringLiteral("MT_BS"));
    line.dateBP = row.asDate(QStringLiteral("DATE_BP"));
    line.dateBS = row.asDate(QStringLiteral("DATE_BS"));
    return line;
}

TShownRow TBudgetStore::ShownRowOf(const QueryRow& row)
{
    // Table, key column, key value and the version the row was read with, in that order.
    return TShownRow{QStringLiteral("FNM"), QStringLiteral("ID_FNM"), row.asInt(QStringLiteral("ID_FNM")),
                     row.asInt(QStringLiteral("ROW_VERSION"))};
}

Currency TBudgetStore::ChapterPrimitiveTotal(const QString& chapter)
{
    // Every FNM row whose CHAP equals the chapter is summed, so the chapter's heading row counts
    // as well as its articles.
    db::Query& q = KeptStatement(m_chapterTotal, QStringLiteral("SELECT SUM(MT_BP) AS TOT_CHAP\nFROM FNM WHERE CHAP=:CHAP"));
    q.setParam(QStringLiteral("CHAP"), chapter);
    q.open();
    const Currency total = q.asCurrency(QStringLiteral("TOT_CHAP"));
    q.close();
    return total;
}

std::optional<TSheet> TBudgetStore::PrimitiveSheet(qint64 idFnm)
{
    return m_sheets.SheetOfOrigin(SheetOrigin::PrimitiveBudget, idFnm);
}

std::optional<TSheet> TBudgetStore::AmendingSheet(qint64 idFnm)
{
    return m_sheets.SheetOfOrigin(SheetOrigin::AmendingBudget, idFnm);
}

bool TBudgetStore::FirstNumberTaken(qint64 idFnm)
{
    return m_sheets.NumberTaken(idFnm, QStringLiteral("0001"), -1);
}

bool TBudgetStore::LowersBelowUsed(qint64 idFnm, const budget::Allocations& a, const TCreditLeave& leave)
{
    // Locked before anything is read: a transfer giving from the line, a
    // sheet committing or an order paying on it, is then either committed and
    // counted here, or refused until this operation ends.
    TSheetStore::LockBudgetLine(idFnm);
    // A leave that lets the line give skips the whole test, but the lock taken above stays held.
    if (leave.MayGive(idFnm))
        return false;
    db::Query& q = KeptStatement(m_stored, QStringLiteral("SELECT MT_BP, MT_REGIE, MT_BS FROM FNM WHERE ID_FNM=:ID_FNM"));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.open();
    // The stored credit is BP less REGIE plus BS, and 0 when the line is gone; e.g. 1000 - 200 +
    // 50 = 850 stored against new 800 - 200 + 50 = 650 passes 200 as the amount the credit is
    // lowered by, while a raise passes a negative amount.
    const Currency stored = q.isEmpty() ? Currency()
                                        : q.asCurrency(QStringLiteral("MT_BP")) - q.asCurrency(QStringLiteral("MT_REGIE"))
                                              + q.asCurrency(QStringLiteral("MT_BS"));
    q.close();
    return LoweredCreditShort(idFnm, stored - (a.bp - a.regie + a.bs), QDate(FiscalYear.trimmed().toInt(), 12, 31),
                              leave);
}

bool TBudgetStore::SaveAllocations(qint64 idFnm, const QString& chapter, bool article, const budget::Allocations& a,
                                   const TCreditLeave& leave)
{
    // A short credit returns false before the UPDATE, so nothing at all is written.
    if (LowersBelowUsed(idFnm, a, leave))
        return false;
    db::Query& q = KeptStatement(m_update, QStringLiteral(
        "UPDATE FNM SET        MT_BP=:MT_BP,        MT_REGIE=:MT_REGIE,        DATE_BP=:DATE_BP,        "
        "MT_BS=:MT_BS,        DATE_BS=:DATE_BS,        ID_USER=:ID_USER,        DATEM=:DATEM WHERE ID_FNM=:ID_FNM"));
    q.setParam(QStringLiteral("MT_BP"), a.bp);
    q.setParam(QStringLiteral("MT_REGIE"), a.regie);
    q.setParam(QStringLiteral("DATE_BP"), a.dateBP);
    q.setParam(QStringLiteral("MT_BS"), a.bs);
    q.setParam(QStringLiteral("DATE_BS"), a.dateBS);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    q.setParam(QStringLiteral("DATEM"), QDate::currentDate());
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    ExecOnRow(q);
    // A chapter heading stops here: only its FNM row changes.
    if (!article)
        return true;

    // The primitive-budget sheet: made with the first primitive budget, then kept.
    const std::optional<TSheet> primitive = PrimitiveSheet(idFnm);
    // Thrown after the UPDATE has run, so it relies on the caller's write operation to undo the
    // allocations.
    if (!a.bp.isZero() && !primitive && FirstNumberTaken(idFnm))
        throw TRefusalError(budget::FirstNumberTakenRefusal);
    // An existing primitive sheet is rewritten even when the budget goes back to 0, which keeps it
    // at amount 0; "0001" is only used when the sheet is inserted.
    if (!a.bp.isZero() || primitive) {
        const QString obs = DM->Queries().GetServiceObservation(QStringLiteral("OBS_BP"), chapter);
        WriteSheet(idFnm, primitive, SheetOrigin::PrimitiveBudget, QStringLiteral("0001"), a.dateEngBP, obs, a.dateBP,
                   SheetObject::Economy, a.bp, false);
    }

    // The amending-budget sheet follows the amount's sign, and goes with an
    // amount of 0 when it is still the line's last sheet (another sheet may
    // have been given to the line since the checks ran).
    const std::optional<TSheet> amending = AmendingSheet(idFnm);
    // The hold check runs only on an actual change of the stored amount, a change to 0 included;
    // e.g. a sheet of 300 saved again at 300 is not checked.
    if (amending && a.bs != amending->amount)
        RequireAmendingUnheld(idFnm);
    if (!a.bs.isZero()) {
        // A positive amount gives an ECONOMIE sheet with OBS_BS, a negative one a DEPENSE sheet
        // with OBS_BS_N; the signed amount is stored either way.
        const bool positive = a.bs > Currency();
        const QString obs = DM->Queries().GetServiceObservation(
            positive ? QStringLiteral("OBS_BS") : QStringLiteral("OBS_BS_N"), chapter);
        // Numbered like a user sheet: "0001" stays free for the primitive
        // budget, which may be entered after the amending one.
        const QString number = amending ? QString() : TSheetStore::NextUserNumber(idFnm);
        // An existing sheet takes the entered date as it is, even when invalid; a new sheet falls
        // back to DefaultDate() when none was entered.
        const QDate sheetDate = amending || a.dateEngBS.isValid() ? a.dateEngBS : DefaultDate();
        WriteSheet(idFnm, amending, SheetOrigin::AmendingBudget, number, sheetDate, obs, a.dateBS,
                   positive ? SheetObject::Economy : SheetObject::Expense, a.bs, true);
    } else if (amending) {
        // An amending budget of 0 deletes the sheet only while its number is still the line's last
        // commitment number.
        if (!DM->Queries().IsLastCommitmentNumber(idFnm, amending->number))
            throw TRefusalError(budget::AmendingSheetNotLastRefusal);
        m_sheets.DeleteSheet(amending->id);
    }
    return true;
}

void TBudgetStore::RequireAmendingUnheld(qint64 idFnm)
{
    // Asked with the line locked by its update above: a regularisation
    // copying the amending sheet locks the line too.
    const QList<TRegulHold> holds = RegularisationHolds(LineObject::AmendingBudget, idFnm);
    // Only the first hold is named in the refusal.
    if (!holds.isEmpty())
        throw TRefusalError(HeldDocumentRefusal(QStringLiteral("Le budget modificatif"), holds.first(),
                                                QStringLiteral("Modification impossible.")));
}

void TBudgetStore::WriteSheet(qint64 idFnm, const std::optional<TSheet>& stored, SheetOrigin origin,
                              const QString& number, const QDate& sheetDate, const QString& obs,
                              const QDate& visaDate, SheetObject objet, Currency amount, bool withObjet)
{
    TSheet sheet;
    sheet.date = sheetDate;
    sheet.idFnm = idFnm;
    sheet.obs = obs;
    sheet.visaDate = visaDate;
    sheet.objet = objet;
    sheet.amount = amount;
    // An update keeps the stored number, origin and ID_ORIGINE; only the date, observation, visa
    // date, object and amount are rewritten.
    if (stored) {
        sheet.id = stored->id;
        m_sheets.UpdateMovementSheet(sheet, withObjet);
        return;
    }
    sheet.number = number;
    sheet.origin = origin;
    // ID_ORIGINE is the budget line itself, the key the print forms are given as IdOrigine.
    sheet.idOrigine = idFnm;
    // The sheet's line points to the budget line's primitive or amending budget.
    const LineObject line =
        origin == SheetOrigin::PrimitiveBudget ? LineObject::PrimitiveBudget : LineObject::AmendingBudget;
    m_sheets.InsertMovementSheet(sheet, line, idFnm);
}
