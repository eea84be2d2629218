#include "budget/SheetStore.h"

#include "budget/CommitmentListing.h"
#include "core/GlobalState.h"
#include "core/Refusal.h"
#include "core/Routines.h"
#include "data/ShownRow.h"
#include "data/UDM.h"
#include "db/Database.h"
#include "documents/DocumentNumbers.h"
#include "documents/LineCredit.h"
#include "documents/RegularisationHolds.h"
#include "refdata/RefDataStore.h"

#include <algorithm>
#include <memory>

namespace {

// Builds a sheet from the row q stands on: ReadSheetHeader fills the shared header columns, then
// OBJET and ORIGINE are converted from their stored forms; callers check that q is not empty
// first.
TSheet SheetFromRow(const db::Query& q)
{
    TSheet s;
    ReadSheetHeader(q, s);
    s.objet = fromDb<SheetObject>(q.asInt(QStringLiteral("OBJET")));
    s.origin = fromDb<SheetOrigin>(q.asString(QStringLiteral("ORIGINE")));
    return s;
}

// The values of a new ENT_ENG header under the key `id`, written today by the user.
void BindNewHeader(db::Query& q, qint64 id, const TSheet& h)
{
    // Only objet and origin are converted here; the other columns are bound by BindNewSheetHeader.
    BindNewSheetHeader(q, id, h, toDb(h.objet), toDb(h.origin));
}

} // namespace

// The numbers of the sheets of one budget line: "0001" is the line's
// primitive-budget sheet, so the series gives numbers from 2 on.
class TSheetStore::LineNumbers final : public TDrawnNumberSeries {
public:
    // The store is held by reference, so it must outlive the series; each caller builds both on
    // the stack for one draw or check.
    LineNumbers(TSheetStore& store, qint64 idFnm) : m_store(store), m_idFnm(idFnm) {}

    // A number is taken when another sheet of the same budget line has it; exceptId leaves out the
    // sheet being renumbered, so it may keep its own number.
    bool Taken(const QString& number, qint64 exceptId) override
    {
        return m_store.NumberTaken(m_idFnm, number, exceptId);
    }
    QString Next() override
    {
        // If the query gives 1 for a line with no sheet yet, std::max raises it to 2 and PadNumber
        // turns it into "0002".
        return PadNumber(QString::number(std::max(2, DM->Queries().NextCommitmentNumber(m_idFnm))));
    }

protected:
    // Locking the budget line's row makes two draws on the same line run one after the other.
    void LockSeries() override { LockBudgetLine(m_idFnm); }

private:
    TSheetStore& m_store;
    qint64 m_idFnm;
};

TSheetStore::TSheetStore() = default;
TSheetStore::~TSheetStore() = default;

QString TSheetStore::PadNumber(const QString& number)
{
    // Trims before padding, so " 7" becomes "0007"; NO_ENG values compare as strings, and the
    // padding keeps that order numeric.
    return PadLeft(number.trimmed(), QStringLiteral("0"), 4);
}

void TSheetStore::LockBudgetLine(qint64 idFnm)
{
    // The same lock LineNumbers::LockSeries takes, so it also holds back number draws on the line.
    TNomenclatureStore::LockReferredLine(idFnm);
}

QString TSheetStore::NextUserNumber(qint64 idFnm)
{
    // The line's numbers are read once it is locked: another operation
    // numbering a sheet of the line at the same time is refused until this
    // one ends, and then reads this one's number.
    TSheetStore store;
    // NextUserNumber is called without a store, so a local one backs the series; both stay alive
    // until DrawNumber returns.
    LineNumbers numbers(store, idFnm);
    return DrawNumber(numbers);
}

// ---------------------------------------------------------------------------
// Reads

QList<TDocumentKey> TSheetStore::UserSheetKeys(SheetObject objet)
{
    // Only the user's own commitments: transfer, budget and cancellation
    // sheets have an origin and are kept by their own windows.
    db::Query q(DM->LURDO, QStringLiteral("SELECT ID_ENG, NO_ENG FROM ENT_ENG WHERE OBJET=:OBJET AND "
                                          "COALESCE(ORIGINE, :ORIGINE)=:ORIGINE ORDER BY NO_ENG, ID_ENG"));
    // The COALESCE makes a row with no ORIGINE count as the user origin, so such rows are listed
    // with the user's sheets.
    q.setParam(QStringLiteral("OBJET"), toDb(objet));
    q.setParam(QStringLiteral("ORIGINE"), toDb(SheetOrigin::User));
    q.open();
    // Keys come in number order, with ID_ENG breaking ties between equal numbers.
    return ReadDocumentKeys(q);
}

std::optional<TSheet> TSheetStore::Read(qint64 idEng)
{
    // KeptStatement prepares this statement once in m_read and returns it again on later calls; an
    // id with no row gives nullopt.
    db::Query& q = KeptStatement(m_read, QStringLiteral("SELECT * FROM ENT_ENG WHERE ID_ENG=:ID_ENG"));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return SheetFromRow(q);
}

std::optional<TSheet> TSheetStore::LockSheet(qint64 idEng)
{
    // The row is locked before it is read, so the values returned cannot change until the
    // transaction ends; nullopt when LockRow reports false or the row is gone.
    if (!LockRow(QStringLiteral("ENT_ENG"), QStringLiteral("ID_ENG"), idEng))
        return std::nullopt;
    return Read(idEng);
}

TDocumentLines TSheetStore::Lines(qint64 idEng)
{
    // Lines are read through m_lines, the same object that inserts, removes and renumbers them.
    return m_lines.Lines(idEng);
}

Currency TSheetStore::LinesTotal(qint64 idEng)
{
    // The sum is computed by m_lines; SyncHeader computes the same kind of total on its own for
    // the header.
    return m_lines.Total(idEng);
}

QString TSheetStore::CancelledBy(qint64 idEng)
{
    // Finds a cancellation sheet pointing at idEng through ID_ORIGINE; if several exist, the one
    // with the lowest ID_ENG is named.
    db::Query& q = KeptStatement(m_cancelled, QStringLiteral("SELECT FIRST 1 NO_ENG FROM ENT_ENG WHERE ID_ORIGINE=:ID_ENG "
                                                             "AND OBJET=:OBJET AND ORIGINE=:ORIGINE ORDER BY ID_ENG"));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    q.setParam(QStringLiteral("OBJET"), toDb(SheetObject::Economy));
    q.setParam(QStringLiteral("ORIGINE"), toDb(SheetOrigin::Cancellation));
    q.open();
    // Empty when the sheet has no cancellation.
    return q.isEmpty() ? QString() : q.asString(QStringLiteral("NO_ENG")).trimmed();
}

bool TSheetStore::NumberTaken(qint64 idFnm, const QString& number, qint64 exceptId)
{
    // Only sheets of the same budget line clash, so two lines may each have a sheet numbered
    // "0002".
    db::Query& q = KeptStatement(m_taken, QStringLiteral("SELECT FIRST 1 ID_ENG FROM ENT_ENG WHERE ID_FNM=:ID_FNM AND "
                                                         "NO_ENG=:NO_ENG AND ID_ENG<>:ID_ENG"));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.setParam(QStringLiteral("NO_ENG"), number);
    q.setParam(QStringLiteral("ID_ENG"), exceptId);
    q.open();
    // Any matching row is enough, which is why FIRST 1 is used.
    return !q.isEmpty();
}

bool TSheetStore::NumberFree(qint64 idFnm, const QString& number, qint64 exceptId)
{
    // The leading :: selects the free NumberFree, which applies the series' rules through
    // LineNumbers::Taken rather than calling this member again.
    LineNumbers numbers(*this, idFnm);
    return ::NumberFree(numbers, number, exceptId);
}

qint64 TSheetStore::FindUserSheet(const QString& chap, const QString& art, const QString& par, const QString& number)
{
    // A user's own expense sheet is one with the Expense object and the User origin.
    return FindSheet(chap, art, par, number, SheetObject::Expense, SheetOrigin::User);
}

qint64 TSheetStore::FindSheet(const QString& chap, const QString& art, const QString& par, const QString& number,
                              SheetObject objet, SheetOrigin origin)
{
    // A null ART or PAR is compared as an empty string, so callers pass "" for a line with no
    // article or paragraph; a null ORIGINE counts as the user origin.
    db::Query q(DM->LURDO, QStringLiteral("SELECT FIRST 1 E.ID_ENG FROM FNM F JOIN ENT_ENG E ON E.ID_FNM=F.ID_FNM "
                                          "WHERE F.CHAP=:CHAP AND COALESCE(F.ART, '')=:ART AND "
                                          "COALESCE(F.PAR, '')=:PAR AND E.NO_ENG=:NO_ENG AND E.OBJET=:OBJET AND "
                                          "COALESCE(E.ORIGINE, :USER_ORIGIN)=:ORIGINE ORDER BY E.ID_ENG"));
    q.setParam(QStringLiteral("OBJET"), toDb(objet));
    q.setParam(QStringLiteral("ORIGINE"), toDb(origin));
    q.setParam(QStringLiteral("USER_ORIGIN"), toDb(SheetOrigin::User));
    q.setParam(QStringLiteral("CHAP"), chap);
    q.setParam(QStringLiteral("ART"), art);
    q.setParam(QStringLiteral("PAR"), par);
    q.setParam(QStringLiteral("NO_ENG"), number);
    q.open();
    // Gives the lowest matching ID_ENG, or -1 when the nomenclature and number match no sheet.
    return q.isEmpty() ? -1 : q.asInt(QStringLiteral("ID_ENG"));
}

QSet<qint64> TSheetStore::CommittedExpenseIds()
{
    // A cancellation frees the expenses of the sheet it cancels.
    db::Query q(DM->LURDO, QStringLiteral("SELECT D.ID_DETAIL FROM DET_ENG D JOIN ENT_ENG E ON E.ID_ENG=D.ID_ENG "
                                          "WHERE D.OBJET=:OBJET AND COALESCE(E.STATUT, :IN_FORCE)=:IN_FORCE"));
    // Only sheets whose STATUT is null or SheetInForce count; MarkCancelled puts the cancelling
    // sheet's id into STATUT, so a cancelled sheet's expenses drop out.
    q.setParam(QStringLiteral("OBJET"), toDb(LineObject::Expense));
    q.setParam(QStringLiteral("IN_FORCE"), SheetInForce);
    q.open();
    return ReadKeySet(q);
}

std::optional<TSheet> TSheetStore::SheetOfOrigin(SheetOrigin origin, qint64 idOrigine)
{
    // No ORDER BY: if more than one sheet has this origin record, SheetFromRow reads whichever row
    // the query yields first.
    db::Query q(DM->LURDO, QStringLiteral("SELECT * FROM ENT_ENG WHERE ORIGINE=:ORIGINE AND "
                                          "      ID_ORIGINE=:ID_ORIGINE"));
    q.setParam(QStringLiteral("ORIGINE"), toDb(origin));
    q.setParam(QStringLiteral("ID_ORIGINE"), idOrigine);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return SheetFromRow(q);
}

// ---------------------------------------------------------------------------
// User commitment sheets

qint64 TSheetStore::InsertUserSheet(const TSheet& entry)
{
    // The key is drawn from the GEN_ENGAGEMENT_ID generator before the insert, so the id can be
    // returned without reading the row back.
    const qint64 id = DM->NextKey(QStringLiteral("GEN_ENGAGEMENT_ID"));
    db::Query q(DM->LURDO, QStringLiteral("INSERT INTO ENT_ENG  (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, OBS,  NO_VISA, "
                                          "DATE_VISA, OBJET, MONTANT,  ORIGINE, ID_ORIGINE, STATUT, ID_USER, DATEC, "
                                          "DATEM ) VALUES(:ID_ENG, :NO_ENG, :DATE_ENG, :ID_FNM, :OBS,       :NO_VISA, "
                                          ":DATE_VISA, :OBJET, :MONTANT,        :ORIGINE, :ID_ORIGINE, :STATUT, "
                                          ":ID_USER, :DATEC, :DATEM)"));
    // No number, budget line or amount until the sheet has lines.
    TSheet header = entry;
    header.number = QString();
    header.idFnm = -1;
    header.amount = Currency();
    // Origin, link and status are forced here whatever the caller's sheet holds, so the new row is
    // always an in-force user sheet.
    header.origin = SheetOrigin::User;
    header.idOrigine = NoOriginRecord;
    header.statut = SheetInForce;
    BindNewHeader(q, id, header);
    q.exec();
    // The blank number, line and amount are filled in later by SyncHeader, once AddExpenseLine
    // gives the sheet a line.
    return id;
}

void TSheetStore::UpdateUserSheet(const TSheet& entry)
{
    // Only the fields a user edits are written, plus the user and change date; NO_ENG comes from
    // entry, while amount and budget line are left to SyncHeader.
    db::Query q(DM->LURDO, QStringLiteral("UPDATE ENT_ENG SET        NO_ENG=:NO_ENG,        OBS=:OBS,         "
                                          "DATE_ENG=:DATE_ENG,         NO_VISA=:NO_VISA,        DATE_VISA=:DATE_VISA,"
                                          "        ID_USER=:ID_USER,        DATEM=:DATEM WHERE ID_ENG=:ID_ENG "));
    q.setParam(QStringLiteral("NO_ENG"), entry.number);
    q.setParam(QStringLiteral("OBS"), entry.obs);
    q.setParam(QStringLiteral("DATE_ENG"), entry.date);
    q.setParam(QStringLiteral("NO_VISA"), entry.visaNumber);
    q.setParam(QStringLiteral("DATE_VISA"), entry.visaDate);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    q.setParam(QStringLiteral("DATEM"), QDate::currentDate());
    q.setParam(QStringLiteral("ID_ENG"), entry.id);
    ExecOnRow(q);
}

void TSheetStore::SetObservation(qint64 idEng, const QString& obs)
{
    // Writes the observation alone: it takes no lock and leaves ID_USER and DATEM unchanged.
    db::Query q(DM->LURDO, QStringLiteral("UPDATE ENT_ENG SET OBS=:OBS WHERE ID_ENG=:ID_ENG"));
    q.setParam(QStringLiteral("OBS"), obs);
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    ExecOnRow(q);
}

namespace {

// A sheet with a visa or a cancellation keeps its lines; a sheet another
// user deleted takes none.
void RequireOpenSheet(const std::optional<TSheet>& sheet)
{
    // The checks run in this order, so a deleted sheet is reported before a cancelled one, and a
    // cancelled one before a visaed one.
    if (!sheet)
        throw TRefusalError(QStringLiteral("Cette fiche n'existe plus !"));
    if (sheet->Cancelled())
        throw TRefusalError(QStringLiteral("Fiche annulée, modification impossible !"));
    // A visa number made only of spaces counts as no visa.
    if (!sheet->visaNumber.trimmed().isEmpty())
        throw TRefusalError(QStringLiteral("Fiche visée, modification impossible !"));
}

} // namespace

TSheetSync TSheetStore::AddExpenseLine(qint64 idEng, qint64 idDepense, Currency amount)
{
    // The sheet is locked and checked before its line is inserted, so a visa or cancellation
    // stored meanwhile stops the change.
    RequireOpenSheet(LockSheet(idEng));
    m_lines.Insert(idEng, idDepense, amount);
    // The header's amount, budget line and number are rewritten from all the sheet's lines, the
    // new one included.
    const TSheetSync sync = SyncHeader(idEng);
    // The sheet takes its line from its expenses: an expense older data put
    // on a chapter heading commits nothing there.
    TNomenclatureStore::RequireChargeable(sync.idFnm);
    // The sync is returned so the caller can show the new amount, line and number without reading
    // the sheet again.
    return sync;
}

TSheetSync TSheetStore::RemoveExpenseLine(qint64 idEng, qint64 idDepense)
{
    RequireOpenSheet(LockSheet(idEng));
    // The payment check comes after the sheet lock and before the removal, so a line on a payment
    // order is never removed.
    RequireUnpaid(idEng, idDepense);
    m_lines.RemoveExpense(idEng, idDepense);
    return SyncHeader(idEng);
}

TSheetSync TSheetStore::RemoveLineAt(qint64 idEng, int noLine)
{
    RequireOpenSheet(LockSheet(idEng));
    // The line's expense as the locked sheet holds it now.
    for (const TDocumentLine& line : Lines(idEng))
        if (line.noLine == noLine)
            RequireUnpaid(idEng, line.idDepense);
    m_lines.RemoveAt(idEng, noLine);
    return SyncHeader(idEng);
}

void TSheetStore::RequireUnpaid(qint64 idEng, qint64 idDepense)
{
    // Any paying order stops the removal, and the refusal names each order found.
    const QStringList orders = PayingOrders(idEng, idDepense);
    if (!orders.isEmpty())
        throw TRefusalError(PaidExpensesRefusal(orders, Unpaying::LineRemoval));
}

QStringList TSheetStore::PayingOrders(qint64 idEng, qint64 idDepense)
{
    // With an expense id above zero only that expense is locked and checked; otherwise every
    // expense line of the sheet is.
    if (idDepense > 0)
        LockRow(QStringLiteral("DEPENSE"), QStringLiteral("ID_DEPENSE"), idDepense);
    else
        LockSheetExpenses(idEng);
    // The WHERE clause is chosen here, and the matching parameters are bound just below.
    const QString expenses = idDepense > 0
        ? QStringLiteral("D.ID_DETAIL=:ID_DEPENSE")
        : QStringLiteral("D.ID_DETAIL IN (SELECT L.ID_DETAIL FROM DET_ENG L WHERE L.ID_ENG=:ID_ENG AND L.OBJET=:OBJET)");
    db::Query q(DM->LURDO, QStringLiteral("SELECT DISTINCT M.ID_MDT, M.NO_MDT FROM DET_MDT D "
                                          "JOIN ENT_MDT M ON M.ID_MDT=D.ID_MDT WHERE ")
                               + expenses + QStringLiteral(" ORDER BY M.NO_MDT, M.ID_MDT"));
    if (idDepense > 0) {
        q.setParam(QStringLiteral("ID_DEPENSE"), idDepense);
    } else {
        q.setParam(QStringLiteral("ID_ENG"), idEng);
        q.setParam(QStringLiteral("OBJET"), toDb(LineObject::Expense));
    }
    q.open();
    QStringList orders;
    // Orders come once each, sorted by number and then by id, so the refusal text lists them in a
    // stable order.
    for (q.first(); !q.eof(); q.next()) {
        const QString number = q.asString(QStringLiteral("NO_MDT")).trimmed();
        // An order saved without a number is named by its internal number.
        orders << (number.isEmpty() ? QStringLiteral("d'ordre %1").arg(q.asInt(QStringLiteral("ID_MDT"))) : number);
    }
    return orders;
}

QString TSheetStore::PaidExpensesRefusal(const QStringList& orders, Unpaying what)
{
    // One order gives the singular wording; ["12", "15"] gives "les mandats N° 12, 15".
    const QString named = orders.size() == 1 ? QStringLiteral("le mandat N° ") + orders.first()
                                             : QStringLiteral("les mandats N° ") + orders.join(QStringLiteral(", "));
    switch (what) {
    case Unpaying::LineRemoval:
        return QStringLiteral("Cette dépense figure sur ") + named + QStringLiteral(" !\rRetrait impossible.");
    case Unpaying::Deletion:
        return QStringLiteral("Des dépenses de cette fiche figurent sur ") + named
            + QStringLiteral(" !\rSuppression impossible.");
    case Unpaying::Cancellation:
        // Cancellation has no case text of its own and uses the wording after the switch.
        break;
    }
    return QStringLiteral("Des dépenses de cette fiche figurent sur ") + named
        + QStringLiteral(" !\rDésengagement impossible.");
}

void TSheetStore::RequireUnpaidSheet(qint64 idCancelled)
{
    // Called with the sheet only, so PayingOrders runs with its default expense argument; any
    // order found makes the refusal use the cancellation wording.
    const QStringList orders = PayingOrders(idCancelled);
    if (!orders.isEmpty())
        throw TRefusalError(PaidExpensesRefusal(orders, Unpaying::Cancellation));
}

void TSheetStore::RenumberLines(qint64 idEng, const QList<qint64>& expenseIds)
{
    // Line numbers follow the order of expenseIds; the work is done by m_lines.
    m_lines.RenumberAs(idEng, expenseIds);
}

void TSheetStore::RenumberLinesByName(qint64 idEng)
{
    // Renumbering by name is done by m_lines alone; the header is not synced here.
    m_lines.RenumberByName(idEng);
}

TSheetSync TSheetStore::SyncHeader(qint64 idEng)
{
    // Lines are read in NOLINE order, and the LEFT JOIN keeps a line whose expense row is gone,
    // with a null budget line.
    db::Query& l = KeptStatement(m_syncLines, QStringLiteral("SELECT A.MONTANT, B.ID_FNM FROM DET_ENG A "
                                                             "LEFT JOIN DEPENSE B ON B.ID_DEPENSE=A.ID_DETAIL "
                                                             "WHERE A.ID_ENG=:ID_ENG AND A.OBJET=:OBJET "
                                                             "ORDER BY A.NOLINE"));
    l.setParam(QStringLiteral("ID_ENG"), idEng);
    l.setParam(QStringLiteral("OBJET"), toDb(LineObject::Expense));
    l.open();
    TSheetSync sync;
    for (int r = 0; r < l.rowCount(); ++r)
        sync.amount += db::toCurrency(l.at(r, 0));
    if (!l.isEmpty() && !db::isNull(l.at(0, 1)))
        sync.idFnm = db::toInt(l.at(0, 1));
    const bool hasLines = !l.isEmpty();
    // The kept statement is closed before Read runs, so its cursor is not left open while the
    // header is read.
    l.close();

    const std::optional<TSheet> head = Read(idEng);
    // A sheet that has no header row starts from an empty number.
    sync.number = head ? head->number : QString();
    // A number is given to the line (drawn, or kept by a sheet that moves to
    // the line) only once the line is locked, so that two sheets of one line
    // never take the same number; a sheet staying on its line keeps its own.
    if (hasLines && sync.idFnm > 0) {
        LineNumbers numbers(*this, sync.idFnm);
        // TakeNumber is told the sheet moves when its stored line differs from the line of its
        // first expense; assigning through the base class replaces only the numbering fields and
        // keeps the amount and line computed above.
        static_cast<TDocumentNumbering&>(sync) =
            TakeNumber(numbers, sync.number, idEng, head && head->idFnm != sync.idFnm);
    }

    // The header is written even when the sheet has no lines: the amount is then zero and the
    // number is the one read.
    db::Query& u = KeptStatement(m_sync, QStringLiteral("UPDATE ENT_ENG SET        NO_ENG=:NO_ENG,        MONTANT=:MONTANT,"
                                                        "        ID_FNM=:ID_FNM WHERE ID_ENG=:ID_ENG"));
    u.setParam(QStringLiteral("NO_ENG"), sync.number);
    u.setParam(QStringLiteral("MONTANT"), sync.amount);
    u.setParam(QStringLiteral("ID_FNM"), sync.idFnm);
    u.setParam(QStringLiteral("ID_ENG"), idEng);
    ExecOnRow(u);
    return sync;
}

void TSheetStore::DeleteSheet(qint64 idEng)
{
    // The sheet is removed through m_lines; no lock or check is made here, so callers check first.
    m_lines.DeleteDocument(idEng);
}

// ---------------------------------------------------------------------------
// Sheets of the movements of a line's credit

qint64 TSheetStore::InsertMovementSheet(const TSheet& header, LineObject lineObjet, qint64 lineDetail, qint64 key)
{
    // A key above zero is used as given; otherwise a new one is drawn from the same generator as
    // user sheets.
    const qint64 id = key > 0 ? key : DM->NextKey(QStringLiteral("GEN_ENGAGEMENT_ID"));
    db::Query head(DM->LURDO, QStringLiteral("INSERT INTO ENT_ENG        (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, OBS,        "
                                             "NO_VISA, DATE_VISA, OBJET, MONTANT,        ORIGINE, ID_ORIGINE, STATUT, "
                                             "ID_USER, DATEC, DATEM ) VALUES(:ID_ENG, :NO_ENG, :DATE_ENG, :ID_FNM, :OBS,  "
                                             "     :NO_VISA, :DATE_VISA, :OBJET, :MONTANT,        :ORIGINE, :ID_ORIGINE, "
                                             ":STATUT, :ID_USER, :DATEC, :DATEM)"));
    // Unlike InsertUserSheet, the header's number, line, objet, origin and status are stored as
    // the caller set them.
    BindNewHeader(head, id, header);
    head.exec();

    // A movement sheet has a single line, numbered 1, pointing at lineDetail and carrying the
    // header's amount.
    db::Query line(DM->LURDO, QStringLiteral("INSERT INTO DET_ENG       (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
                                             "VALUES(:ID_ENG, :NOLINE, :OBJET, :ID_DETAIL, :MONTANT) "));
    line.setParam(QStringLiteral("ID_ENG"), id);
    line.setParam(QStringLiteral("NOLINE"), 1);
    line.setParam(QStringLiteral("OBJET"), toDb(lineObjet));
    line.setParam(QStringLiteral("ID_DETAIL"), lineDetail);
    line.setParam(QStringLiteral("MONTANT"), header.amount);
    line.exec();
    return id;
}

void TSheetStore::UpdateMovementSheet(const TSheet& header, bool withObjet)
{
    // withObjet chooses whether OBJET is rewritten; the number, origin and status are never
    // changed here.
    const QString sql = withObjet
        ? QStringLiteral("UPDATE ENT_ENG SET        MONTANT=:MONTANT,        OBJET=:OBJET,         OBS=:OBS,         "
                         "DATE_ENG=:DATE_ENG,         ID_FNM=:ID_FNM,        NO_VISA=:NO_VISA,        "
                         "DATE_VISA=:DATE_VISA,        ID_USER=:ID_USER,        DATEM=:DATEM WHERE ID_ENG=:ID_ENG ")
        : QStringLiteral("UPDATE ENT_ENG SET        MONTANT=:MONTANT,        OBS=:OBS,         DATE_ENG=:DATE_ENG,  "
                         "       ID_FNM=:ID_FNM,        NO_VISA=:NO_VISA,        DATE_VISA=:DATE_VISA,        "
                         "ID_USER=:ID_USER,        DATEM=:DATEM WHERE ID_ENG=:ID_ENG ");
    db::Query head(DM->LURDO, sql);
    head.setParam(QStringLiteral("MONTANT"), header.amount);
    if (withObjet)
        head.setParam(QStringLiteral("OBJET"), toDb(header.objet));
    head.setParam(QStringLiteral("OBS"), header.obs);
    head.setParam(QStringLiteral("DATE_ENG"), header.date);
    head.setParam(QStringLiteral("ID_FNM"), header.idFnm);
    head.setParam(QStringLiteral("NO_VISA"), header.visaNumber);
    head.setParam(QStringLiteral("DATE_VISA"), header.visaDate);
    head.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    head.setParam(QStringLiteral("DATEM"), QDate::currentDate());
    head.setParam(QStringLiteral("ID_ENG"), header.id);
    ExecOnRow(head);

    // Every line of the sheet gets the header's amount, which matches the header because a
    // movement sheet has one line.
    db::Query line(DM->LURDO, QStringLiteral("UPDATE DET_ENG SET        MONTANT=:MONTANT WHERE ID_ENG=:ID_ENG "));
    line.setParam(QStringLiteral("MONTANT"), header.amount);
    line.setParam(QStringLiteral("ID_ENG"), header.id);
    line.exec();
}

// ---------------------------------------------------------------------------
// Cancellations

QList<TDocumentKey> TSheetStore::CancellationKeys()
{
    // Cancellation sheets are the ones with the Economy object and the Cancellation origin; they
    // are listed in number order.
    db::Query q(DM->LURDO, QStringLiteral("SELECT ID_ENG, NO_ENG FROM ENT_ENG WHERE OBJET=:OBJET AND ORIGINE=:ORIGINE "
                                          "ORDER BY NO_ENG, ID_ENG"));
    q.setParam(QStringLiteral("OBJET"), toDb(SheetObject::Economy));
    q.setParam(QStringLiteral("ORIGINE"), toDb(SheetOrigin::Cancellation));
    q.open();
    return ReadDocumentKeys(q);
}

qint64 TSheetStore::FindCancellation(const QString& chap, const QString& art, const QString& par,
                                     const QString& number)
{
    // Same lookup as FindUserSheet, with the cancellation's object and origin.
    return FindSheet(chap, art, par, number, SheetObject::Economy, SheetOrigin::Cancellation);
}

namespace {

// The rows of the commitment listing (TCommitmentListing::Read()) that a
// cancellation may take, in their order, with their balances.
QList<TCancellableSheet> CancellableOf(const TListingRows& rows)
{
    // Each column index is looked up by name once, and then used on every row.
    const auto at = [&rows](const char* name) { return size_t(ColumnIndexOf(rows.names, QLatin1String(name))); };
    const size_t id = at("ID_ENG"), no = at("NO_ENG"), date = at("DATE_ENG"), fnm = at("ID_FNM"), visa = at("NO_VISA"),
                 visaDate = at("DATE_VISA"), amount = at("MONTANT"), chap = at("CHAP"), art = at("ART"),
                 par = at("PAR"), before = at("OLD_SOLDE");
    QList<TCancellableSheet> out;
    for (const std::vector<db::Value>& r : rows.rows) {
        // Rows the listing does not mark as cancellable are skipped, and the order of the others
        // is kept.
        if (!TCommitmentListing::Cancellable(r))
            continue;
        TCancellableSheet c;
        c.sheet.id = db::toInt(r[id]);
        c.sheet.number = db::toText(r[no]).trimmed();
        c.sheet.date = db::toDate(r[date]);
        c.sheet.idFnm = db::toInt(r[fnm]);
        c.sheet.visaNumber = db::toText(r[visa]).trimmed();
        c.sheet.visaDate = db::toDate(r[visaDate]);
        c.sheet.amount = db::toCurrency(r[amount]);
        c.chap = db::toText(r[chap]).trimmed();
        c.art = db::toText(r[art]).trimmed();
        c.par = db::toText(r[par]).trimmed();
        c.oldBalance = db::toCurrency(r[before]);
        out.append(std::move(c));
    }
    return out;
}

} // namespace

QList<TCancellableSheet> TSheetStore::CancellableSheets()
{
    return CancellableOf(TCommitmentListing().Read());
}

QList<TCancellableSheet> TSheetStore::FirstCancellableSheets(int count)
{
    // A negative count is treated as zero.
    const int wanted = std::max(0, count);
    QList<TCancellableSheet> first =
        CancellableOf(TCommitmentListing().ReadFirst(wanted, TCommitmentListing::Counted::Cancellable).rows);
    if (first.size() > wanted)
        first.resize(wanted);
    return first;
}

std::optional<TSheet> TSheetStore::EarlierSheetDatedAfter(qint64 idFnm, const QString& number, const QDate& date)
{
    // Finds a sheet of the same line with a lower number but a later date; NO_ENG is compared as
    // text, which with padding gives numeric order, as "0009" < "0010".
    db::Query q(DM->LURDO, QStringLiteral("SELECT FIRST 1 * FROM ENT_ENG WHERE ID_FNM=:ID_FNM AND NO_ENG<:NO_ENG AND "
                                          "DATE_ENG>:DATE_ENG ORDER BY NO_ENG, ID_ENG"));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.setParam(QStringLiteral("NO_ENG"), number);
    q.setParam(QStringLiteral("DATE_ENG"), date);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return SheetFromRow(q);
}

std::optional<TRecommitted> TSheetStore::Recommitted(qint64 idCancelled)
{
    // L is a line of the cancelled sheet, and O is a line of another in-force sheet committing the
    // same expense; the first match by sheet number is reported.
    db::Query q(DM->LURDO, QStringLiteral("SELECT FIRST 1 D.NO_DEPENSE, E.NO_ENG FROM DET_ENG L "
                                          "JOIN DET_ENG O ON O.ID_DETAIL=L.ID_DETAIL AND O.OBJET=:OBJET AND "
                                          "O.ID_ENG<>L.ID_ENG "
                                          "JOIN ENT_ENG E ON E.ID_ENG=O.ID_ENG AND "
                                          "COALESCE(E.STATUT, :IN_FORCE)=:IN_FORCE "
                                          "LEFT JOIN DEPENSE D ON D.ID_DEPENSE=L.ID_DETAIL "
                                          "WHERE L.ID_ENG=:ID_ENG AND L.OBJET=:OBJET ORDER BY E.NO_ENG, E.ID_ENG"));
    q.setParam(QStringLiteral("ID_ENG"), idCancelled);
    q.setParam(QStringLiteral("OBJET"), toDb(LineObject::Expense));
    q.setParam(QStringLiteral("IN_FORCE"), SheetInForce);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // The expense number is empty when the expense row is gone, since DEPENSE is joined with LEFT
    // JOIN.
    return TRecommitted{q.asString(QStringLiteral("NO_DEPENSE")).trimmed(),
                        q.asString(QStringLiteral("NO_ENG")).trimmed()};
}

QString TSheetStore::ChangedSinceCancelled(qint64 idCancelled)
{
    // Reports the first line, in line order, whose expense now has a different amount from the
    // line, or a different budget line from the sheet; a null budget line is read as -1 on both
    // sides, so two nulls count as equal.
    db::Query q(DM->LURDO, QStringLiteral("SELECT FIRST 1 D.NO_DEPENSE FROM DET_ENG L "
                                          "JOIN ENT_ENG S ON S.ID_ENG=L.ID_ENG "
                                          "JOIN DEPENSE D ON D.ID_DEPENSE=L.ID_DETAIL "
                                          "WHERE L.ID_ENG=:ID_ENG AND L.OBJET=:OBJET AND "
                                          "(D.MONTANT<>L.MONTANT OR COALESCE(D.ID_FNM, -1)<>COALESCE(S.ID_FNM, -1)) "
                                          "ORDER BY L.NOLINE"));
    q.setParam(QStringLiteral("ID_ENG"), idCancelled);
    q.setParam(QStringLiteral("OBJET"), toDb(LineObject::Expense));
    q.open();
    return q.isEmpty() ? QString() : q.asString(QStringLiteral("NO_DEPENSE")).trimmed();
}

void TSheetStore::LockSheetExpenses(qint64 idEng)
{
    // The rows are only locked by WITH LOCK; the result is never read.
    db::Query q(DM->LURDO, QStringLiteral("SELECT ID_DEPENSE FROM DEPENSE WHERE ID_DEPENSE IN "
                                          "(SELECT ID_DETAIL FROM DET_ENG WHERE ID_ENG=:ID_ENG AND OBJET=:OBJET) "
                                          "WITH LOCK"));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    q.setParam(QStringLiteral("OBJET"), toDb(LineObject::Expense));
    q.open();
}

bool TSheetStore::MarkCancelled(qint64 idCancelled, qint64 by)
{
    // Only an in-force user sheet is marked, with a null STATUT or ORIGINE counting as in force or
    // user; STATUT then holds the cancelling sheet's id.
    db::Query q(DM->LURDO, QStringLiteral("UPDATE ENT_ENG SET STATUT=:STATUT WHERE ID_ENG=:ID_ENG AND "
                                          "COALESCE(STATUT, :IN_FORCE)=:IN_FORCE AND "
                                          "COALESCE(ORIGINE, :USER_ORIGIN)=:USER_ORIGIN"));
    q.setParam(QStringLiteral("STATUT"), by);
    q.setParam(QStringLiteral("IN_FORCE"), SheetInForce);
    q.setParam(QStringLiteral("USER_ORIGIN"), toDb(SheetOrigin::User));
    q.setParam(QStringLiteral("ID_ENG"), idCancelled);
    q.exec();
    // A sheet already cancelled, or no longer a user sheet, changes no row and gives false.
    return q.rowsAffected() == 1;
}

bool TSheetStore::InsertCancellation(const TSheet& header, qint64* id)
{
    // The cancelled sheet locked, then read: its amount and line as they stand
    // now are given back, and no line can be added to it or removed from it
    // until the cancellation is stored.
    const std::optional<TSheet> cancelled = LockSheet(header.idOrigine);
    // Nothing is inserted for a missing, already cancelled or non-user sheet; the caller gets
    // false and *id is left unchanged.
    if (!cancelled || cancelled->Cancelled() || cancelled->origin != SheetOrigin::User)
        return false;
    // Its expenses are freed by the cancellation: none may stand on an order.
    RequireUnpaidSheet(header.idOrigine);
    TSheet h = header;
    h.amount = cancelled->amount;
    h.idFnm = cancelled->idFnm;
    // The objet, origin and status are forced, so the stored row is always an in-force
    // cancellation whatever header held.
    h.objet = SheetObject::Economy;
    h.origin = SheetOrigin::Cancellation;
    h.statut = SheetInForce;
    *id = InsertMovementSheet(h, LineObject::Cancellation, h.idOrigine);
    // The result tells whether the cancelled sheet was marked with the new cancellation's id.
    return MarkCancelled(h.idOrigine, *id);
}

TCancellationSaved TSheetStore::UpdateCancellation(const TSheet& header, qint64 previouslyCancelled,
                                                   const TCreditLeave& leave)
{
    // The sheet cancelled keeps its lines while the cancellation is stored;
    // one chosen now frees its expenses, which no order may pay.
    const bool chosenNow = header.idOrigine > 0 && header.idOrigine != previouslyCancelled;
    TSheet h = header;
    if (header.idOrigine > 0) {
        // The sheet is locked even when it was chosen before, so its lines cannot change while
        // this update runs.
        const std::optional<TSheet> cancelled = LockSheet(header.idOrigine);
        if (chosenNow) {
            RequireUnpaidSheet(header.idOrigine);
            // As the insert does: the amount and line given back are the
            // locked sheet's, which may have taken a line since it was chosen.
            if (cancelled) {
                h.amount = cancelled->amount;
                h.idFnm = cancelled->idFnm;
            }
        }
    }
    // UpdateUserSheet writes the edited fields; the link, line and amount are written just below,
    // since it leaves them out.
    UpdateUserSheet(h);
    db::Query head(DM->LURDO, QStringLiteral("UPDATE ENT_ENG SET        ID_ORIGINE=:ID_ORIGINE,        ID_FNM=:ID_FNM,"
                                             "        MONTANT=:MONTANT WHERE ID_ENG=:ID_ENG "));
    head.setParam(QStringLiteral("ID_ORIGINE"), h.idOrigine);
    head.setParam(QStringLiteral("ID_FNM"), h.idFnm);
    head.setParam(QStringLiteral("MONTANT"), h.amount);
    head.setParam(QStringLiteral("ID_ENG"), h.id);
    ExecOnRow(head);
    db::Query line(DM->LURDO, QStringLiteral("UPDATE DET_ENG SET        ID_DETAIL=:ID_DETAIL,        MONTANT=:MONTANT "
                                             "WHERE ID_ENG=:ID_ENG "));
    line.setParam(QStringLiteral("ID_DETAIL"), h.idOrigine);
    line.setParam(QStringLiteral("MONTANT"), h.amount);
    line.setParam(QStringLiteral("ID_ENG"), h.id);
    line.exec();
    // A cancellation without its line gets one with the same values the update would have written.
    if (line.rowsAffected() == 0) {
        db::Query add(DM->LURDO, QStringLiteral("INSERT INTO DET_ENG       (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
                                                "VALUES(:ID_ENG, 1, :OBJET, :ID_DETAIL, :MONTANT) "));
        add.setParam(QStringLiteral("ID_ENG"), h.id);
        add.setParam(QStringLiteral("OBJET"), toDb(LineObject::Cancellation));
        add.setParam(QStringLiteral("ID_DETAIL"), h.idOrigine);
        add.setParam(QStringLiteral("MONTANT"), h.amount);
        add.exec();
    }
    // When the chosen sheet cannot be marked, a default-built result is returned and the previous
    // sheet is not reinstated.
    if (chosenNow && !MarkCancelled(h.idOrigine, h.id))
        return TCancellationSaved{};
    // The sheet given up stands again once the one chosen is out of the
    // line's commitments: on one line, the credit is tested on both moves.
    if (previouslyCancelled > 0 && previouslyCancelled != h.idOrigine) {
        // A positive result is the id of the budget line whose credit is short; the previous sheet
        // then stays cancelled, and the caller is told.
        const qint64 shortLine = Reinstate(previouslyCancelled, h.id, leave);
        if (shortLine > 0)
            return TCancellationSaved{false, shortLine};
    }
    return TCancellationSaved{true};
}

TVerdict TSheetStore::ReinstatementRefusal(qint64 idCancelled)
{
    // Its expenses were free while it was cancelled: one committed again
    // elsewhere would then stand on two active sheets.
    if (const std::optional<TRecommitted> again = Recommitted(idCancelled))
        return TRefusal{QStringLiteral("La dépense N° ") + again->expenseNumber
                        + QStringLiteral(" de la fiche annulée est de nouveau engagée sur la fiche N° ")
                        + again->sheetNumber + QStringLiteral(" !\rSuppression impossible.")};
    // A freed expense may have been given another amount or budget line:
    // the sheet back in force would count it as it was.
    const QString changed = ChangedSinceCancelled(idCancelled);
    if (!changed.isEmpty())
        return TRefusal{QStringLiteral("La dépense N° ") + changed
                        + QStringLiteral(" de la fiche annulée a été modifiée depuis son désengagement !\r"
                                         "Suppression impossible.")};
    return std::nullopt;
}

qint64 TSheetStore::Reinstate(qint64 idCancelled, qint64 by, const TCreditLeave& leave)
{
    // Locked before anything is read: its expenses, so that none is committed
    // elsewhere or changed while it stands again, and its line, as the
    // expense picker locks it to commit on it, so that a commitment another
    // user makes on the line is either counted here or waits for this one.
    const std::optional<TSheet> sheet = LockSheet(idCancelled);
    // -1 when the sheet is missing or its STATUT no longer holds the id of the cancellation given
    // in by, so nothing is reinstated.
    if (!sheet || sheet->statut != by)
        return -1;
    LockSheetExpenses(idCancelled);
    if (sheet->idFnm > 0)
        LockRow(QStringLiteral("FNM"), QStringLiteral("ID_FNM"), sheet->idFnm);
    // A refusal is thrown rather than returned, so the caller's work stops there.
    if (const TVerdict refusal = ReinstatementRefusal(idCancelled))
        throw TRefusalError(*refusal);
    // Out of the line's commitments while cancelled, it comes back into them
    // whole: tested as the expense picker tests a new sheet's expense, its
    // amount on top of the line's active commitments against the line's
    // credit at the end of the fiscal year.
    if (sheet->idFnm > 0 && sheet->amount > Currency() && !leave.MayGive(sheet->idFnm)
        && CommitCreditShort(ReadLineCredit(PickerMode::Commitment, sheet->idFnm,
                                            QDate(FiscalYear.trimmed().toInt(), 12, 31)),
                             sheet->amount))
        return sheet->idFnm;
    // STATUT is set back to in force only if it still holds by; either way -1 tells the caller
    // that no line was short.
    db::Query q(DM->LURDO, QStringLiteral("UPDATE ENT_ENG SET STATUT=:IN_FORCE WHERE ID_ENG=:ID_ENG AND "
                                          "STATUT=:STATUT"));
    q.setParam(QStringLiteral("IN_FORCE"), SheetInForce);
    q.setParam(QStringLiteral("ID_ENG"), idCancelled);
    q.setParam(QStringLiteral("STATUT"), by);
    q.exec();
    return -1;
}

qint64 TSheetStore::DeleteCancellation(qint64 idEng, qint64 idCancelled, const TCreditLeave& leave)
{
    // The cancellation locked, then read: a visa given meanwhile is seen, and
    // a regularisation copying it locks it too, so that the copy and the
    // deletion never both commit.
    if (const std::optional<TSheet> cancellation = LockSheet(idEng)) {
        if (cancellation->HasVisa())
            throw TRefusalError(QStringLiteral("Fiche visée, suppression impossible !"));
        // Holds are looked up on the sheet the cancellation points at, under the Cancellation line
        // object.
        const QList<TRegulHold> holds = RegularisationHolds(LineObject::Cancellation, cancellation->idOrigine);
        if (!holds.isEmpty())
            throw TRefusalError(HeldDocumentRefusal(QStringLiteral("Ce désengagement"), holds.first(),
                                                    QStringLiteral("Suppression impossible.")));
    }
    if (idCancelled > 0) {
        // The cancelled sheet is reinstated before the cancellation is deleted; a short line stops
        // the process and the cancellation stays.
        if (const qint64 shortLine = Reinstate(idCancelled, idEng, leave); shortLine > 0)
            return shortLine;
    }
    // Reached when there was nothing to reinstate or the reinstatement went through.
    DeleteSheet(idEng);
    return -1;
}

TExpenseDocument::State TSheetExpenseLines::ReadState(qint64 idEng)
{
    // A missing sheet reads as neither cancelled nor visaed.
    const std::optional<TSheet> sheet = m_sheets.Read(idEng);
    return State{sheet && sheet->Cancelled(), sheet && sheet->HasVisa()};
}
