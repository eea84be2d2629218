/*
 * Reads and writes payment orders in ENT_MDT and hands their lines in DET_MDT to the line helper
 * m_lines, keeping the header's MONTANT equal to the total of its lines. Several statements are
 * built on first use through KeptStatement and reused for the store's life. Every line change
 * passes through LockOpenOrder first: the order row is locked, then checked for existence and for
 * a regularisation sheet, so a regularisation or deletion running at the same time meets the same
 * lock. SyncTotal then rewrites the amount. Order numbers are typed by the user, and the nested
 * Numbers series gives NumberFree both the year's number lock and the taken test.
 */
#include "expenditure/OrderStore.h"

#include "core/GlobalState.h"
#include "core/Refusal.h"
#include "core/Routines.h"
#include "data/NumberLocks.h"
#include "data/ShownRow.h"
#include "data/UDM.h"
#include "db/Database.h"
#include "documents/DocumentNumbers.h"

#include <algorithm>

namespace {

// The attachment columns count from 1, so index 0 gives "PJ1" and index 5 gives "PJ6".
QString PjName(int i)
{
    return QStringLiteral("PJ%1").arg(i + 1);
}

} // namespace

// The year's order numbers: typed by the user, never drawn.
class TOrderStore::Numbers final : public TNumberSeries {
public:
    // Holds a reference to the store, so it must not outlive it; NumberFree builds one on the
    // stack for a single call.
    explicit Numbers(TOrderStore& store) : m_store(store) {}

    bool Taken(const QString& number, qint64 exceptId) override { return m_store.NumberTaken(number, exceptId); }

protected:
    void LockSeries() override { m_store.LockNumbers(); }

private:
    TOrderStore& m_store;
};

TOrderStore::TOrderStore() = default;
TOrderStore::~TOrderStore() = default;

QString TOrderStore::PadNumber(const QString& number)
{
    const QString t = number.trimmed();
    // For example, " 12 " becomes "0012", while a blank number stays empty.
    return t.isEmpty() ? t : PadLeft(t, QStringLiteral("0"), 4);
}

// ---------------------------------------------------------------------------
// Reads

QList<TDocumentKey> TOrderStore::OrderKeys()
{
    // ID_MDT gives a fixed order to orders that share a number.
    db::Query q(DM->LURDO, QStringLiteral("SELECT ID_MDT, NO_MDT FROM ENT_MDT ORDER BY NO_MDT, ID_MDT"));
    q.open();
    return ReadDocumentKeys(q);
}

std::optional<TOrder> TOrderStore::Read(qint64 idMdt)
{
    db::Query& q = KeptStatement(m_read, QStringLiteral("SELECT * FROM ENT_MDT WHERE ID_MDT=:ID_MDT"));
    q.setParam(QStringLiteral("ID_MDT"), idMdt);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TOrder o;
    o.id = q.asInt(QStringLiteral("ID_MDT"));
    // Trailing blanks stored in NO_MDT are dropped before the number reaches an editor.
    o.number = q.asString(QStringLiteral("NO_MDT")).trimmed();
    o.date = q.asDate(QStringLiteral("DATE_MDT"));
    o.statut = fromDb<OrderStatus>(q.asInt(QStringLiteral("STATUT")));
    o.nature = q.asString(QStringLiteral("NATURE"));
    o.amount = q.asCurrency(QStringLiteral("MONTANT"));
    // The six attachment columns fill pj[0] to pj[5] in order.
    for (int i = 0; i < 6; ++i)
        o.pj[size_t(i)] = q.asString(PjName(i));
    return o;
}

bool TOrderStore::LockOrder(qint64 idMdt)
{
    return LockRow(QStringLiteral("ENT_MDT"), QStringLiteral("ID_MDT"), idMdt);
}

void TOrderStore::LockNumbers()
{
    TakeNumberLock(NumberLock::PaymentOrders);
}

TDocumentLines TOrderStore::Lines(qint64 idMdt)
{
    return m_lines.Lines(idMdt);
}

Currency TOrderStore::LinesTotal(qint64 idMdt)
{
    return m_lines.Total(idMdt);
}

bool TOrderStore::NumberTaken(const QString& number, qint64 exceptId)
{
    // With exceptId set to the order's own key, saving an order under its current number is not
    // seen as a clash.
    db::Query& q = KeptStatement(m_taken, QStringLiteral("SELECT FIRST 1 ID_MDT FROM ENT_MDT WHERE NO_MDT=:NO_MDT AND "
                                                         "ID_MDT<>:ID_MDT"));
    q.setParam(QStringLiteral("NO_MDT"), number);
    q.setParam(QStringLiteral("ID_MDT"), exceptId);
    q.open();
    return !q.isEmpty();
}

bool TOrderStore::NumberFree(const QString& number, qint64 exceptId)
{
    Numbers numbers(*this);
    return ::NumberFree(numbers, number, exceptId);
}

qint64 TOrderStore::FindByNumber(const QString& number)
{
    // When several orders share the number, the one with the lowest key is returned; -1 means none
    // has it.
    db::Query q(DM->LURDO, QStringLiteral("SELECT FIRST 1 ID_MDT FROM ENT_MDT WHERE NO_MDT=:NO_MDT ORDER BY ID_MDT"));
    q.setParam(QStringLiteral("NO_MDT"), number);
    q.open();
    return q.isEmpty() ? -1 : q.asInt(QStringLiteral("ID_MDT"));
}

bool TOrderStore::Exists(qint64 idMdt)
{
    // Reads the whole row through the kept read statement and keeps only whether it was found.
    return Read(idMdt).has_value();
}

QSet<qint64> TOrderStore::MandatedExpenseIds()
{
    db::Query q(DM->LURDO, QStringLiteral("SELECT ID_DETAIL FROM DET_MDT"));
    q.open();
    return ReadKeySet(q);
}

Currency TOrderStore::SupplierPaidTotal(qint64 idBen)
{
    // Sums every order line paying any expense of the beneficiary, across all orders.
    db::Query& q = KeptStatement(m_paid, QStringLiteral("SELECT SUM(A.MONTANT) AS TOT_FOUR FROM DET_MDT A JOIN DEPENSE B "
                                                        "ON B.ID_DEPENSE=A.ID_DETAIL WHERE B.ID_BEN=:ID_BEN"));
    q.setParam(QStringLiteral("ID_BEN"), idBen);
    q.open();
    return q.asCurrency(QStringLiteral("TOT_FOUR"));
}

std::optional<TRegulHold> TOrderStore::OnRegularisationSheet(qint64 idMdt)
{
    // Only the first hold is reported, even when several sheets record the order.
    const QList<TRegulHold> holds = RegularisationHolds(LineObject::PaymentOrder, idMdt);
    if (holds.isEmpty())
        return std::nullopt;
    return holds.first();
}

TVerdict TOrderStore::LinesHeldRefusal(qint64 idMdt)
{
    if (const std::optional<TRegulHold> hold = OnRegularisationSheet(idMdt))
        return TRefusal{HeldDocumentRefusal(QStringLiteral("Ce mandat"), *hold,
                                            QStringLiteral("Aucune dépense ne peut y être ni ajoutée ni retirée."))};
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Writes

qint64 TOrderStore::InsertOrder(const TOrder& order)
{
    // The key is drawn from GEN_MDT before the insert and returned, so the caller can add lines
    // under it.
    const qint64 id = DM->NextKey(QStringLiteral("GEN_MDT"));
    const QDate today = QDate::currentDate();
    db::Query q(DM->LURDO, QStringLiteral("INSERT INTO ENT_MDT         (ID_MDT, NO_MDT, DATE_MDT, STATUT,         PJ1, "
                                          "PJ2, PJ3, PJ4, PJ5, PJ6, MONTANT,         NATURE, ID_USER, DATEC, DATEM ) "
                                          "VALUES(:MyIdMdt, :MyNoMdt, :MyDateMDT, :STATUT,        :PJ1, :PJ2, :PJ3, "
                                          ":PJ4, :PJ5, :PJ6, :MONTANT,        :MYNATURE, :MyIdUser, :MyDateC, "
                                          ":MyDateM)"));
    q.setParam(QStringLiteral("MyIdMdt"), id);
    q.setParam(QStringLiteral("MyNoMdt"), order.number);
    q.setParam(QStringLiteral("MyDateMDT"), order.date);
    q.setParam(QStringLiteral("STATUT"), toDb(order.statut));
    for (int i = 0; i < 6; ++i)
        q.setParam(PjName(i), order.pj[size_t(i)]);
    // A new order has no line yet.
    q.setParam(QStringLiteral("MONTANT"), Currency());
    q.setParam(QStringLiteral("MYNATURE"), order.nature);
    q.setParam(QStringLiteral("MyIdUser"), CurrentUserCode);
    q.setParam(QStringLiteral("MyDateC"), today);
    q.setParam(QStringLiteral("MyDateM"), today);
    q.exec();
    return id;
}

void TOrderStore::UpdateOrder(const TOrder& order)
{
    // MONTANT is recomputed from the lines in the same statement, so a header save also restores
    // the total; COALESCE gives 0 to an order without lines.
    db::Query q(DM->LURDO, QStringLiteral("UPDATE ENT_MDT SET NO_MDT=:MyNoMdt, STATUT=:STATUT, DATE_MDT=:MyDateMDT, "
                                          "PJ1=:PJ1, PJ2=:PJ2, PJ3=:PJ3, PJ4=:PJ4, PJ5=:PJ5, PJ6=:PJ6, "
                                          "MONTANT=(SELECT COALESCE(SUM(MONTANT), 0) FROM DET_MDT WHERE ID_MDT=:MyIdMdt), "
                                          "NATURE=:MYNATURE, ID_USER=:MyIdUser, DateM=:MyDateM WHERE ID_MDT=:MyIdMdt "));
    q.setParam(QStringLiteral("MyNoMdt"), order.number);
    q.setParam(QStringLiteral("STATUT"), toDb(order.statut));
    q.setParam(QStringLiteral("MyDateMDT"), order.date);
    for (int i = 0; i < 6; ++i)
        q.setParam(PjName(i), order.pj[size_t(i)]);
    q.setParam(QStringLiteral("MYNATURE"), order.nature);
    q.setParam(QStringLiteral("MyIdUser"), CurrentUserCode);
    q.setParam(QStringLiteral("MyDateM"), QDate::currentDate());
    q.setParam(QStringLiteral("MyIdMdt"), order.id);
    ExecOnRow(q);
}

void TOrderStore::LockOpenOrder(qint64 idMdt)
{
    // An order another user deleted takes and loses no line.
    if (!LockOrder(idMdt))
        throw TRefusalError(QStringLiteral("Ce mandat n'existe plus !"));
    // Nor does one a regularisation sheet records, asked with the order
    // locked: a regularisation adding the order locks it too.
    if (const TVerdict held = LinesHeldRefusal(idMdt))
        throw TRefusalError(*held);
}

Currency TOrderStore::AddLine(qint64 idMdt, qint64 idDepense, Currency amount)
{
    // The lock and both refusal checks run before the line is written, so a refused add writes
    // nothing; the total is stored again afterwards.
    LockOpenOrder(idMdt);
    m_lines.Insert(idMdt, idDepense, amount);
    return SyncTotal(idMdt);
}

Currency TOrderStore::RemoveExpenseLine(qint64 idMdt, qint64 idDepense)
{
    LockOpenOrder(idMdt);
    // Same order of steps as AddLine: lock and check, change the lines, then resync the total.
    m_lines.RemoveExpense(idMdt, idDepense);
    return SyncTotal(idMdt);
}

Currency TOrderStore::RemoveLineAt(qint64 idMdt, int noLine)
{
    LockOpenOrder(idMdt);
    m_lines.RemoveAt(idMdt, noLine);
    return SyncTotal(idMdt);
}

// Renumbering neither locks the order nor touches its total, since no amount changes.
void TOrderStore::RenumberLines(qint64 idMdt, const QList<qint64>& expenseIds)
{
    m_lines.RenumberAs(idMdt, expenseIds);
}

void TOrderStore::RenumberLinesByName(qint64 idMdt)
{
    m_lines.RenumberByName(idMdt);
}

Currency TOrderStore::SyncTotal(qint64 idMdt)
{
    // The total is read from the lines inside the same write operation and then stored, and it is
    // also returned to the caller.
    const Currency total = LinesTotal(idMdt);
    db::Query& q = KeptStatement(m_sync, QStringLiteral("UPDATE ENT_MDT SET MONTANT=:MONTANT WHERE ID_MDT=:ID_MDT"));
    q.setParam(QStringLiteral("MONTANT"), total);
    q.setParam(QStringLiteral("ID_MDT"), idMdt);
    ExecOnRow(q);
    return total;
}

void TOrderStore::DeleteOrder(qint64 idMdt)
{
    // The whole deletion is left to m_lines; TOrderListing::DeleteOrder locks the order and
    // decides the refusal before calling it.
    m_lines.DeleteDocument(idMdt);
}
