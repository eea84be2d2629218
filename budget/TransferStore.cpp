#include "budget/TransferStore.h"

#include "core/GlobalState.h"
#include "core/Refusal.h"
#include "data/ShownRow.h"
#include "data/UDM.h"
#include "db/Database.h"
#include "documents/DocumentLines.h"
#include "documents/RegularisationHolds.h"
#include "refdata/RefDataStore.h"

#include <algorithm>

namespace {

// A giving row's sheet takes credit away from its line, a receiving row's gives it.
SheetObject SheetObjectOf(TransferSide side)
{
    return side == TransferSide::Giving ? SheetObject::Expense : SheetObject::Economy;
}

} // namespace

TTransferStore::TTransferStore() = default;
TTransferStore::~TTransferStore() = default;

// ---------------------------------------------------------------------------
// Reads

TListingRows TTransferStore::ReadKeys()
{
    return ReadListingRows(KeptStatement(m_keys, QStringLiteral("SELECT ID_VIR, DATE_VIR FROM VIREMENT\n"
                                                                "GROUP BY ID_VIR, DATE_VIR\n"
                                                                "ORDER BY DATE_VIR, ID_VIR")));
}

qint64 TTransferStore::KeyOf(const QueryRow& row)
{
    return row.asInt(QStringLiteral("ID_VIR"));
}

std::optional<TTransfer> TTransferStore::Read(qint64 idVir)
{
    db::Query q(DM->LURDO, QStringLiteral("SELECT ID_VIR,   NOLINE, SENS, DATE_VIR, A.ID_FNM,  MONTANT,\n"
                                          "               CHAP, ART, PAR, INTITULE\n"
                                          "FROM VIREMENT A LEFT JOIN FNM B\n"
                                          "ON A.ID_FNM=B.ID_FNM\n"
                                          "WHERE ID_VIR=:MyIdVir\n"
                                          "ORDER BY CHAP, ART, PAR, NOLINE"));
    q.setParam(QStringLiteral("MyIdVir"), idVir);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TTransfer t;
    t.id = idVir;
    t.date = q.asDate(QStringLiteral("DATE_VIR"));
    for (q.first(); !q.eof(); q.next()) {
        TTransferRow row;
        row.idFnm = q.asInt(QStringLiteral("ID_FNM"));
        row.chap = q.asString(QStringLiteral("CHAP"));
        row.art = q.asString(QStringLiteral("ART"));
        row.par = q.asString(QStringLiteral("PAR"));
        row.intitule = q.asString(QStringLiteral("INTITULE"));
        row.amount = q.asCurrency(QStringLiteral("MONTANT"));
        (fromDb<TransferSide>(q.asString(QStringLiteral("SENS"))) == TransferSide::Giving ? t.giving : t.receiving)
            .append(row);
    }
    return t;
}

std::optional<TSheetKey> TTransferStore::RowSheet(qint64 idVir, qint64 idFnm, TransferSide side)
{
    db::Query& q = KeptStatement(m_rowSheet, QStringLiteral("SELECT ID_ENG, NO_ENG FROM ENT_ENG WHERE ORIGINE=:ORIGINE AND "
                                                            "      ID_ORIGINE=:ID_ORIGINE AND       ID_FNM=:ID_FNM AND "
                                                            "OBJET=:OBJET "));
    q.setParam(QStringLiteral("ORIGINE"), toDb(SheetOrigin::Transfer));
    q.setParam(QStringLiteral("ID_ORIGINE"), idVir);
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.setParam(QStringLiteral("OBJET"), toDb(SheetObjectOf(side)));
    q.open();
    std::optional<TSheetKey> key;
    if (!q.isEmpty())
        key = TSheetKey{q.asInt(QStringLiteral("ID_ENG")), q.asString(QStringLiteral("NO_ENG"))};
    q.close();
    return key;
}

bool TTransferStore::RowSheetIsLast(qint64 idVir, qint64 idFnm, TransferSide side)
{
    const std::optional<TSheetKey> sheet = RowSheet(idVir, idFnm, side);
    return !sheet || DM->Queries().IsLastCommitmentNumber(idFnm, sheet->number);
}

TVerdict TTransferStore::SheetsNotLastRefusal(qint64 idVir)
{
    db::Query q(DM->LURDO, QStringLiteral("SELECT ID_FNM, NO_ENG FROM ENT_ENG WHERE ORIGINE=:ORIGINE AND "
                                          "ID_ORIGINE=:ID_ORIGINE ORDER BY ID_ENG"));
    q.setParam(QStringLiteral("ORIGINE"), toDb(SheetOrigin::Transfer));
    q.setParam(QStringLiteral("ID_ORIGINE"), idVir);
    q.open();
    // The line and number of each sheet, read whole before the numbers are asked.
    QList<std::pair<qint64, QString>> sheets;
    for (q.first(); !q.eof(); q.next())
        sheets.append({q.asInt(QStringLiteral("ID_FNM")), q.asString(QStringLiteral("NO_ENG"))});
    q.close();
    for (const auto& [idFnm, number] : sheets)
        if (!DM->Queries().IsLastCommitmentNumber(idFnm, number))
            return TRefusal{QStringLiteral("Une ou plusieurs fiches d'engagement liées à ce virement ne peuvent pas "
                                           "être supprimées du fait qu'elles ne sont pas les dérnières !\r"
                                           "Veuillez vérifier SVP.")};
    return std::nullopt;
}

TTransferCredit TTransferStore::Credit(qint64 idVir, qint64 idFnm, const QDate& date)
{
    TTransferCredit credit = LineCredit(idFnm, date);
    if (idVir > 0) {
        db::Query& q = KeptStatement(m_ownRows, QStringLiteral("SELECT SENS, SUM(MONTANT) AS MT_VIR FROM VIREMENT "
                                                               "WHERE ID_VIR=:ID_VIR AND ID_FNM=:ID_FNM AND "
                                                               "DATE_VIR<=:DATE_VIR GROUP BY SENS"));
        q.setParam(QStringLiteral("ID_VIR"), idVir);
        q.setParam(QStringLiteral("ID_FNM"), idFnm);
        q.setParam(QStringLiteral("DATE_VIR"), date);
        q.open();
        // What the stored transfer gave is given back, what it received taken away.
        for (q.first(); !q.eof(); q.next()) {
            const Currency amount = q.asCurrency(QStringLiteral("MT_VIR"));
            credit.available +=
                fromDb<TransferSide>(q.asString(QStringLiteral("SENS"))) == TransferSide::Giving ? amount : -amount;
        }
        q.close();
    }
    return credit;
}

qint64 TTransferStore::ShortLine(qint64 idVir, const TTransfer* changed, const TCreditLeave& leave)
{
    const std::optional<TTransfer> stored = idVir > 0 ? Read(idVir) : std::nullopt;
    const QDate date = changed ? changed->date : stored ? stored->date : QDate();
    if (!date.isValid())
        return -1;
    const QDate yearEnd(date.year(), 12, 31);
    // What the rows give to or take from the line (nothing when it has none).
    const auto amountOf = [](const QList<TTransferRow>& rows, qint64 idFnm) {
        for (const TTransferRow& r : rows)
            if (r.idFnm == idFnm)
                return r.amount;
        return Currency();
    };
    if (changed)
        for (const TTransferRow& r : changed->giving)
            if (!leave.MayGive(r.idFnm) && TransferCreditShort(Credit(idVir, r.idFnm, yearEnd), r.amount))
                return r.idFnm;
    if (!stored)
        return -1;
    // A line that receives less than it did loses the difference, as
    // allocations lowered do; one made to give loses what it received and
    // what it gives (what was paid on it was tested above for that).
    for (const TTransferRow& r : stored->receiving) {
        Currency lost = r.amount;
        if (changed)
            lost += amountOf(changed->giving, r.idFnm) - amountOf(changed->receiving, r.idFnm);
        if (LoweredCreditShort(r.idFnm, lost, yearEnd, leave))
            return r.idFnm;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Writes

QList<TTransferStore::TRowSheet> TTransferStore::DeleteStored(qint64 idVir)
{
    // The transfer's sheets are found through their origin (indexed), then
    // deleted with their lines by key: a subquery over every sheet line of
    // the year would read the whole table.
    db::Query sheets(DM->LURDO, QStringLiteral("SELECT ID_ENG, ID_FNM, OBJET FROM ENT_ENG WHERE ORIGINE=:ORIGINE AND "
                                               "      ID_ORIGINE=:ID_ORIGINE ORDER BY ID_ENG"));
    sheets.setParam(QStringLiteral("ORIGINE"), toDb(SheetOrigin::Transfer));
    sheets.setParam(QStringLiteral("ID_ORIGINE"), idVir);
    sheets.open();
    QList<TRowSheet> stored;
    for (sheets.first(); !sheets.eof(); sheets.next())
        stored.append({sheets.asInt(QStringLiteral("ID_ENG")), sheets.asInt(QStringLiteral("ID_FNM")),
                       fromDb<SheetObject>(sheets.asInt(QStringLiteral("OBJET")))});
    sheets.close();
    for (const TRowSheet& sheet : stored)
        m_sheets.DeleteSheet(sheet.key);
    db::Query rows(DM->LURDO, QStringLiteral("DELETE FROM VIREMENT WHERE ID_VIR=:ID_VIR"));
    rows.setParam(QStringLiteral("ID_VIR"), idVir);
    // A stored transfer has its rows: none means another user deleted it.
    ExecOnRow(rows);
    return stored;
}

void TTransferStore::RequireHeldRowsKept(qint64 idVir, const TTransfer* changed)
{
    DM->LURDO.beginWrite();
    db::Query lock(DM->LURDO, QStringLiteral("SELECT ID_ENG FROM ENT_ENG WHERE ORIGINE=:ORIGINE AND "
                                             "ID_ORIGINE=:ID_ORIGINE WITH LOCK"));
    lock.setParam(QStringLiteral("ORIGINE"), toDb(SheetOrigin::Transfer));
    lock.setParam(QStringLiteral("ID_ORIGINE"), idVir);
    lock.open();
    lock.close();
    const QList<TRegulHold> holds = RegularisationHolds(LineObject::Transfer, idVir);
    if (holds.isEmpty())
        return;
    if (!changed)
        throw TRefusalError(HeldDocumentRefusal(QStringLiteral("Ce transfert"), holds.first(),
                                                QStringLiteral("Suppression impossible.")));
    // A held row is the row of the sheet's line on the side of the copied
    // sheet: it stays, on its side, with the amount it has.
    const std::optional<TTransfer> stored = Read(idVir);
    const auto rowOf = [](const TTransfer& t, qint64 idFnm, bool giving) -> const TTransferRow* {
        for (const TTransferRow& r : giving ? t.giving : t.receiving)
            if (r.idFnm == idFnm)
                return &r;
        return nullptr;
    };
    for (const TRegulHold& hold : holds) {
        const bool giving = hold.objet == int(SheetObject::Expense);
        const TTransferRow* before = stored ? rowOf(*stored, hold.idFnm, giving) : nullptr;
        if (!before)
            continue;
        const TTransferRow* after = rowOf(*changed, hold.idFnm, giving);
        if (!after || after->amount != before->amount)
            throw TRefusalError(HeldDocumentRefusal(QStringLiteral("Ce transfert"), hold,
                                                    QStringLiteral("Modification de cette imputation impossible.")));
    }
}

void TTransferStore::LockLines(qint64 idVir, const TTransfer* changed)
{
    // The lines of the stored rows and of the rows written, once each, in
    // key order.
    QList<qint64> stored;
    if (idVir > 0) {
        db::Query q(DM->LURDO, QStringLiteral("SELECT DISTINCT ID_FNM FROM VIREMENT WHERE ID_VIR=:ID_VIR"));
        q.setParam(QStringLiteral("ID_VIR"), idVir);
        q.open();
        for (q.first(); !q.eof(); q.next())
            stored.append(q.asInt(QStringLiteral("ID_FNM")));
        q.close();
    }
    QList<qint64> written;
    if (changed)
        for (const QList<TTransferRow>* rows : {&changed->giving, &changed->receiving})
            for (const TTransferRow& r : *rows)
                written.append(r.idFnm);
    QList<qint64> lines = stored + written;
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (qint64 idFnm : lines) {
        if (idFnm <= 0)
            continue;
        // A row is never written for a line that is gone; one that went
        // under a stored row (older data) does not hold its deletion up.
        if (written.contains(idFnm))
            TNomenclatureStore::LockChargedLine(idFnm);
        else
            LockRow(QStringLiteral("FNM"), QStringLiteral("ID_FNM"), idFnm);
    }
}

void TTransferStore::RequireSheetsLast(qint64 idVir)
{
    if (const TVerdict refusal = SheetsNotLastRefusal(idVir))
        throw TRefusalError(*refusal);
}

TTransferSaved TTransferStore::Save(const TTransfer& transfer, const TCreditLeave& leave)
{
    TTransferSaved saved;
    LockLines(transfer.id, &transfer);
    // A changed transfer writes its sheets again: what a regularisation
    // sheet copied stays, and each sheet must still be the last of its line,
    // decided with the lines locked, so that no later sheet is given to one
    // of them until this operation ends.
    if (transfer.id > 0) {
        RequireHeldRowsKept(transfer.id, &transfer);
        RequireSheetsLast(transfer.id);
    }
    // The lines are locked (LockLines) before any credit is read: what
    // another user gives from one of them, or pays on it, is then either
    // committed and counted here or refused until this operation ends.
    saved.shortLine = ShortLine(transfer.id, &transfer, leave);
    if (saved.shortLine > 0)
        return saved;

    qint64 id = transfer.id;
    // A changed transfer is written again whole; its sheets' keys serve its
    // new sheets, so a change draws a key only for a row it adds.
    QList<TRowSheet> freed;
    if (id > 0) {
        freed = DeleteStored(id);
    } else {
        id = DM->NextKey(QStringLiteral("GEN_VIR"));
    }
    // A row kept (its line on its side) takes the key its sheet had, which a
    // regularisation sheet that copied it names; a row added takes a key a
    // removed row freed.
    const auto kept = [&](qint64 idFnm, SheetObject objet) {
        const QList<TTransferRow>& rows = objet == SheetObject::Expense ? transfer.giving : transfer.receiving;
        return std::any_of(rows.begin(), rows.end(), [&](const TTransferRow& r) { return r.idFnm == idFnm; });
    };
    QList<qint64> spare;
    for (const TRowSheet& sheet : freed)
        if (!kept(sheet.idFnm, sheet.objet))
            spare.append(sheet.key);
    const auto keyFor = [&](qint64 idFnm, SheetObject objet) -> qint64 {
        for (const TRowSheet& sheet : freed)
            if (sheet.idFnm == idFnm && sheet.objet == objet)
                return sheet.key;
        return spare.isEmpty() ? -1 : spare.takeFirst();
    };

    const QDate today = QDate::currentDate();
    db::Query row(DM->LURDO, QStringLiteral("INSERT INTO VIREMENT        (ID_VIR, NOLINE, DATE_VIR, SENS, MONTANT,        "
                                            "ID_FNM, ID_USER, DATEC, DATEM ) VALUES(:MyIdVir, :myLine, :MyDateVir, :MySens,"
                                            "        :MyMontant, :ID_FNM, :MyIdUser, :MyDateC, :MyDateM)"));
    int noLine = 0;
    auto writeRows = [&](const QList<TTransferRow>& rows, TransferSide side) {
        for (const TTransferRow& r : rows) {
            row.setParam(QStringLiteral("MyIdVir"), id);
            row.setParam(QStringLiteral("myLine"), ++noLine);
            row.setParam(QStringLiteral("MyDateVir"), transfer.date);
            row.setParam(QStringLiteral("MySens"), toDb(side));
            row.setParam(QStringLiteral("MyMontant"), r.amount);
            row.setParam(QStringLiteral("ID_FNM"), r.idFnm);
            // Transfer rows keep the database user, not the login code.
            row.setParam(QStringLiteral("MyIdUser"), DbUser);
            row.setParam(QStringLiteral("MyDateC"), today);
            row.setParam(QStringLiteral("MyDateM"), today);
            row.exec();
        }
    };
    writeRows(transfer.giving, TransferSide::Giving);
    writeRows(transfer.receiving, TransferSide::Receiving);

    // One sheet per row. A changed transfer lost its sheets above, so every
    // row gets a new one; they having been the last of their lines, the lines
    // kept take their numbers again.
    auto writeSheets = [&](const QList<TTransferRow>& rows, TransferSide side, const QString& observation) {
        for (const TTransferRow& r : rows) {
            TSheet sheet;
            sheet.number = TSheetStore::NextUserNumber(r.idFnm);
            sheet.date = transfer.date;
            sheet.idFnm = r.idFnm;
            sheet.obs = DM->Queries().GetServiceObservation(observation, r.chap);
            sheet.objet = SheetObjectOf(side);
            sheet.amount = r.amount;
            sheet.origin = SheetOrigin::Transfer;
            sheet.idOrigine = id;
            sheet.statut = SheetInForce;
            m_sheets.InsertMovementSheet(sheet, LineObject::Transfer, r.idFnm, keyFor(r.idFnm, sheet.objet));
        }
    };
    writeSheets(transfer.giving, TransferSide::Giving, QStringLiteral("OBS_VIR_D"));
    writeSheets(transfer.receiving, TransferSide::Receiving, QStringLiteral("OBS_VIR_E"));
    saved.id = id;
    return saved;
}

qint64 TTransferStore::Delete(qint64 idVir, const TCreditLeave& leave)
{
    LockLines(idVir, nullptr);
    RequireHeldRowsKept(idVir, nullptr);
    RequireSheetsLast(idVir);
    // The lines it gave to lose what they received, tested locked.
    if (const qint64 shortLine = ShortLine(idVir, nullptr, leave); shortLine > 0)
        return shortLine;
    DeleteStored(idVir);
    return -1;
}
