/*
 * Reads and writes regularisation commitment sheets: headers in ENT_ENG_REG, lines in DET_ENG_REG,
 * budget lines from FNM. Insert creates a sheet empty. Its first line, an order added by AddOrder
 * or an ordinary sheet copied by CopySheet, fixes its kind, budget line and number. The number is
 * drawn from a per-line series through LineNumbers. Writes lock the sheet row and read it again
 * under the lock; AddOrder and CopySheet then also lock the budget line, its series and what they
 * point to before checking. Update passes a visa on, through CarryVisa, to the ordinary ENT_ENG
 * sheets whose expenses the sheet's orders pay.
 */
#include "budget/RegulStore.h"

#include "core/GlobalState.h"
#include "core/Refusal.h"
#include "core/Routines.h"
#include "data/KeptStatement.h"
#include "data/ShownRow.h"
#include "data/UDM.h"
#include "db/Database.h"
#include "documents/DocumentNumbers.h"
#include "documents/LineShares.h"
#include "refdata/RefDataStore.h"

#include <algorithm>

namespace {

// These are the columns SheetFromRow expects: the header as R and the budget line's chapter,
// article, paragraph and label as F. F's columns are null for a sheet without a line, since Read
// joins FNM with a LEFT JOIN.
const QString kSheetColumns = QStringLiteral(
    "R.ID_ENG, R.NO_ENG, R.DATE_ENG, R.ID_FNM, R.OBS, R.NO_VISA, R.DATE_VISA, R.OBJET, R.MONTANT, R.ORIGINE, "
    "R.ID_ORIGINE, R.STATUT, F.CHAP, F.ART, F.PAR, F.INTITULE");

// Builds a sheet from the current row: the common header through ReadSheetHeader, then the fields
// only regularisation sheets have.
TRegulSheet SheetFromRow(const db::Query& q)
{
    TRegulSheet s;
    ReadSheetHeader(q, s);
    // A null OBJET becomes -1, so a sheet whose kind is not yet set can be told from a sheet of
    // any kind.
    s.objet = q.isNull(QStringLiteral("OBJET")) ? -1 : int(q.asInt(QStringLiteral("OBJET")));
    const QString origin = q.asString(QStringLiteral("ORIGINE")).trimmed();
    // The kind is set only when ORIGINE holds digits. A blank or non-numeric origin leaves it
    // empty, and AddOrder and CopySheet accept an empty kind as not yet bound.
    if (!origin.isEmpty() && IsNumberText(origin))
        s.kind = fromDb<SheetOrigin>(origin);
    s.chap = q.asString(QStringLiteral("CHAP")).trimmed();
    s.art = q.asString(QStringLiteral("ART")).trimmed();
    s.par = q.asString(QStringLiteral("PAR")).trimmed();
    s.intitule = q.asString(QStringLiteral("INTITULE"));
    return s;
}

// A stored or typed sheet number as a number; -1 when it is none.
int NumberValue(const QString& text)
{
    // toInt fails on blank or non-numeric text, so "0003" gives 3 while "" and "3A" give -1.
    // Comparing these values makes "3" and "0003" the same number.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : -1;
}

QString Padded(int number)
{
    // For example, 7 gives "0007".
    return PadLeft(QString::number(number), QStringLiteral("0"), 4);
}

} // namespace

QString TRegulSheet::LineText() const
{
    // There is no label for a sheet without a budget line, nor for one whose line has no chapter,
    // as when the LEFT JOIN found no FNM row.
    if (idFnm < 0 || chap.isEmpty())
        return QString();
    return BudgetLineLabel(chap, art, par) + QStringLiteral(" : ") + intitule;
}

// The wording of the default observation follows the first expense's kind.
QString RegulObservation(const QList<TRegulExpense>& expenses, const QString& fiscalYear)
{
    if (expenses.isEmpty())
        return QStringLiteral("***");
    const TRegulExpense& first = expenses.first();
    // This is true when every expense shares the first one's beneficiary. Expenses read without
    // one all carry idBen -1, so they count as one beneficiary too.
    const bool oneBeneficiary = std::all_of(expenses.begin(), expenses.end(),
                                            [&](const TRegulExpense& e) { return e.idBen == first.idBen; });
    switch (first.kind) {
    case ExpenseKind::Mission:
        if (oneBeneficiary)
            return QStringLiteral("ENGAGEMENT ") + first.lineTitle.toUpper() + QStringLiteral(" DE : ") + first.benName;
        return QStringLiteral("ENGAGEMENT ") + first.lineTitle.toUpper();
    case ExpenseKind::SalaryToCommit:
        return QStringLiteral("ENGAGEMENT EMI - EXERCICE ") + fiscalYear;
    // For any other kind, one expense names its invoice, date and supplier; several name their
    // single supplier, or no supplier at all.
    default:
        if (expenses.size() == 1)
            return QStringLiteral("ENGAGEMENT DE LA FACTURE NO ") + first.noDepense + QStringLiteral("  DU  ")
                   + DateText(first.dateDepense) + QStringLiteral(" DU FOURNISSEUR ") + first.benName;
        if (oneBeneficiary)
            return QStringLiteral("ENGAGEMENT DE DIVERSES FACTURES  DU FOURNISSEUR ") + first.benName;
        return QStringLiteral("ENGAGEMENT DE DIVERSES FACTURES  DE DIVERS FOURNISSEURS");
    }
}

// The numbers of the regularisation sheets of one budget line, compared as
// numbers; the series gives numbers from 2 on.
class TRegulStore::LineNumbers final : public TDrawnNumberSeries {
public:
    // Lets TakeNumber and NumberFree draw and test numbers on one budget line through the store's
    // queries.
    LineNumbers(TRegulStore& store, qint64 idFnm) : m_store(store), m_idFnm(idFnm) {}

    bool Taken(const QString& number, qint64 exceptId) override
    {
        return m_store.NumberTaken(m_idFnm, number, exceptId);
    }
    QString Next() override { return m_store.NextNumber(m_idFnm); }

protected:
    // The series is locked through the budget line's row lock.
    void LockSeries() override { m_store.LockLine(m_idFnm); }

private:
    TRegulStore& m_store;
    qint64 m_idFnm;
};

TRegulStore::TRegulStore() = default;
TRegulStore::~TRegulStore() = default;

QString TRegulStore::BrowseKey(qint64 idFnm, const QString& number)
{
    // Sheets without a line first, then by line and number.
    if (idFnm < 0)
        return QString();
    return QStringLiteral("%1|%2").arg(idFnm, 10, 10, QLatin1Char('0')).arg(number.trimmed());
}

// ---------------------------------------------------------------------------
// Reads

QList<TDocumentKey> TRegulStore::Keys()
{
    db::Query q(DM->LURDO, QStringLiteral("SELECT ID_ENG, ID_FNM, NO_ENG FROM ENT_ENG_REG ORDER BY ID_FNM, NO_ENG, ID_ENG"));
    q.open();
    QList<TDocumentKey> keys;
    keys.reserve(q.rowCount());
    for (q.first(); !q.eof(); q.next())
        keys.append({q.asInt(QStringLiteral("ID_ENG")),
                     BrowseKey(q.isNull(QStringLiteral("ID_FNM")) ? -1 : q.asInt(QStringLiteral("ID_FNM")),
                               q.asString(QStringLiteral("NO_ENG")))});
    // The sort is stable, so sheets with equal keys keep the statement's ID_FNM, NO_ENG, ID_ENG
    // order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const TDocumentKey& a, const TDocumentKey& b) { return a.number < b.number; });
    return keys;
}

std::optional<TRegulSheet> TRegulStore::Read(qint64 idEng)
{
    // The LEFT JOIN still finds a sheet without a budget line, with null line columns. The result
    // is nullopt only when the sheet row itself is gone.
    db::Query& q = KeptStatement(m_read, QStringLiteral("SELECT ") + kSheetColumns
                                             + QStringLiteral(" FROM ENT_ENG_REG R LEFT JOIN FNM F ON F.ID_FNM=R.ID_FNM "
                                                              "WHERE R.ID_ENG=:ID_ENG"));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return SheetFromRow(q);
}

TRegulLines TRegulStore::Lines(qint64 idEng)
{
    // The labels are joined by the line's kind: an order, a transfer, the
    // budget line's amending budget; a cancellation has its label only.
    db::Query& q = KeptStatement(m_lines, QStringLiteral(
        "SELECT D.NOLINE, D.ID_DETAIL, D.OBJET, D.MONTANT, M.NO_MDT, M.DATE_MDT, M.NATURE, F.DATE_BS, "
        "       (SELECT FIRST 1 V.DATE_VIR FROM VIREMENT V WHERE V.ID_VIR=D.ID_DETAIL) AS DATE_VIR "
        "FROM DET_ENG_REG D "
        "LEFT JOIN ENT_MDT M ON D.OBJET=:ORDER_LINE AND M.ID_MDT=D.ID_DETAIL "
        "LEFT JOIN FNM F ON D.OBJET=:AMENDING_LINE AND F.ID_FNM=D.ID_DETAIL "
        "WHERE D.ID_ENG=:ID_ENG ORDER BY D.NOLINE, D.OBJET, D.ID_DETAIL"));
    // The order and budget-line joins each apply only to lines of their own kind, so an equal id
    // of another kind joins nothing. DATE_VIR is looked up for every line but read only for
    // transfers.
    q.setParam(QStringLiteral("ORDER_LINE"), toDb(LineObject::PaymentOrder));
    q.setParam(QStringLiteral("AMENDING_LINE"), toDb(LineObject::AmendingBudget));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    q.open();
    TRegulLines lines;
    for (q.first(); !q.eof(); q.next()) {
        TRegulLine l;
        l.noLine = int(q.asInt(QStringLiteral("NOLINE")));
        l.idDetail = q.asInt(QStringLiteral("ID_DETAIL"));
        l.objet = fromDb<LineObject>(q.asInt(QStringLiteral("OBJET")));
        l.amount = q.asCurrency(QStringLiteral("MONTANT"));
        switch (l.objet) {
        case LineObject::PaymentOrder:
            l.noDet = q.asString(QStringLiteral("NO_MDT")).trimmed();
            l.dateDet = q.asDate(QStringLiteral("DATE_MDT"));
            l.libDet = q.asString(QStringLiteral("NATURE"));
            break;
        case LineObject::Transfer:
            // Transfers and amending budgets show their own id as their number. A cancellation
            // gets neither a number nor a date.
            l.noDet = QString::number(l.idDetail);
            l.dateDet = q.asDate(QStringLiteral("DATE_VIR"));
            l.libDet = QStringLiteral("VIREMENT");
            break;
        case LineObject::AmendingBudget:
            l.noDet = QString::number(l.idDetail);
            l.dateDet = q.asDate(QStringLiteral("DATE_BS"));
            l.libDet = QStringLiteral("MODIFICATIF");
            break;
        case LineObject::Cancellation:
            l.libDet = QStringLiteral("DESENGAGEMENT");
            break;
        default:
            break;
        }
        lines.append(l);
    }
    q.close();
    return lines;
}

QList<int> TRegulStore::Numbers(qint64 idFnm, qint64 exceptId)
{
    // This returns every number on the line except sheet exceptId's, as values. A stored number
    // that is not numeric appears as -1.
    db::Query q(DM->LURDO, QStringLiteral("SELECT NO_ENG FROM ENT_ENG_REG WHERE ID_FNM=:ID_FNM AND ID_ENG<>:ID_ENG"));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.setParam(QStringLiteral("ID_ENG"), exceptId);
    q.open();
    QList<int> numbers;
    for (q.first(); !q.eof(); q.next())
        numbers.append(NumberValue(q.asString(QStringLiteral("NO_ENG"))));
    return numbers;
}

bool TRegulStore::NumberTaken(qint64 idFnm, const QString& number, qint64 exceptId)
{
    // A blank or non-numeric number is never taken, and neither is any number on a sheet without a
    // budget line.
    const int wanted = NumberValue(number);
    return wanted >= 0 && idFnm >= 0 && Numbers(idFnm, exceptId).contains(wanted);
}

QString TRegulStore::NextNumber(qint64 idFnm)
{
    // For example, numbers 2, 5 and 3 give "0006". A line with no sheet, or holding only "0001",
    // gives "0002". Entries of -1 never raise the highest.
    const QList<int> numbers = Numbers(idFnm);
    const int highest = numbers.isEmpty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    // "0001" is never given: the series starts after the primitive budget.
    return Padded(std::max(2, highest + 1));
}

bool TRegulStore::IsLastNumber(qint64 idFnm, const QString& number)
{
    const int n = NumberValue(number);
    // A blank or non-numeric number counts as last, so it never blocks Delete. Otherwise the
    // number is last when no sheet on the line has a higher value; the sheet's own value is in the
    // list but is not higher.
    if (number.trimmed().isEmpty() || n < 0)
        return true;
    const QList<int> numbers = Numbers(idFnm);
    return std::none_of(numbers.begin(), numbers.end(), [n](int other) { return other > n; });
}

qint64 TRegulStore::Find(const QString& chap, const QString& art, const QString& par, const QString& number)
{
    // Article and paragraph are compared with nulls as empty, so a line without a paragraph is
    // found with par "".
    db::Query q(DM->LURDO, QStringLiteral("SELECT R.ID_ENG, R.NO_ENG FROM FNM F JOIN ENT_ENG_REG R ON R.ID_FNM=F.ID_FNM "
                                          "WHERE F.CHAP=:CHAP AND COALESCE(F.ART, '')=:ART AND "
                                          "COALESCE(F.PAR, '')=:PAR ORDER BY R.ID_ENG"));
    q.setParam(QStringLiteral("CHAP"), chap);
    q.setParam(QStringLiteral("ART"), art);
    q.setParam(QStringLiteral("PAR"), par);
    q.open();
    // Numbers are compared as values, so "3" finds "0003". The first match by ID_ENG wins. The
    // result is -1 when nothing matches or the typed text is not a number.
    const int wanted = NumberValue(number);
    for (q.first(); !q.eof(); q.next())
        if (wanted >= 0 && NumberValue(q.asString(QStringLiteral("NO_ENG"))) == wanted)
            return q.asInt(QStringLiteral("ID_ENG"));
    return -1;
}

QList<TRegulExpense> TRegulStore::OrderExpenses(qint64 idEng)
{
    // Reads the expenses paid by the sheet's order lines, in the sheet's line order and then each
    // order's line order, for RegulObservation.
    db::Query q(DM->LURDO, QStringLiteral(
        "SELECT E.TYPE_DEPENSE, E.ID_BEN, E.NO_DEPENSE, E.DATE_DEPENSE, B.NOM, F.INTITULE "
        "FROM DET_ENG_REG R JOIN DET_MDT D ON D.ID_MDT=R.ID_DETAIL "
        "JOIN DEPENSE E ON E.ID_DEPENSE=D.ID_DETAIL "
        "LEFT JOIN BENEF B ON B.ID_BEN=E.ID_BEN LEFT JOIN FNM F ON F.ID_FNM=E.ID_FNM "
        "WHERE R.ID_ENG=:ID_ENG AND R.OBJET=:OBJET ORDER BY R.NOLINE, D.NOLINE"));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    q.setParam(QStringLiteral("OBJET"), toDb(LineObject::PaymentOrder));
    q.open();
    QList<TRegulExpense> list;
    for (q.first(); !q.eof(); q.next()) {
        TRegulExpense e;
        e.kind = fromDb<ExpenseKind>(q.asInt(QStringLiteral("TYPE_DEPENSE")));
        // An expense without a beneficiary gets -1.
        e.idBen = q.isNull(QStringLiteral("ID_BEN")) ? -1 : q.asInt(QStringLiteral("ID_BEN"));
        e.benName = q.asString(QStringLiteral("NOM")).trimmed();
        e.noDepense = q.asString(QStringLiteral("NO_DEPENSE")).trimmed();
        e.dateDepense = q.asDate(QStringLiteral("DATE_DEPENSE"));
        e.lineTitle = q.asString(QStringLiteral("INTITULE")).trimmed();
        list.append(e);
    }
    return list;
}

namespace {

// The orders paying the line with their share of it (LineShares.h); each
// order line of an expense also weighs one line on the sheet. `oneOrder`
// keeps the order :ID_MDT only.
QString OfferedOrdersSql(bool oneOrder)
{
    // The shares are summed per order: MONTANT is the order's share of the line and WEIGHT what
    // its expense lines weigh. With oneOrder, the extra clause narrows LineSharesSql to :ID_MDT,
    // which the caller binds.
    return QStringLiteral("SELECT M.ID_MDT, M.NO_MDT, M.DATE_MDT, M.NATURE, SUM(X.MT) AS MONTANT, SUM(X.W) AS WEIGHT "
                          "FROM (")
         + LineSharesSql(oneOrder ? QStringLiteral(" AND D.ID_MDT=:ID_MDT") : QString())
         + QStringLiteral(") X "
                          "JOIN ENT_MDT M ON M.ID_MDT=X.ID_MDT "
                          "GROUP BY M.ID_MDT, M.NO_MDT, M.DATE_MDT, M.NATURE ORDER BY M.NO_MDT, M.ID_MDT");
}

QList<TRegulOrder> ReadOrders(db::Query& q)
{
    q.open();
    QList<TRegulOrder> orders;
    orders.reserve(q.rowCount());
    for (q.first(); !q.eof(); q.next()) {
        TRegulOrder o;
        o.idMdt = q.asInt(QStringLiteral("ID_MDT"));
        o.noMdt = q.asString(QStringLiteral("NO_MDT")).trimmed();
        o.dateMdt = q.asDate(QStringLiteral("DATE_MDT"));
        o.nature = q.asString(QStringLiteral("NATURE"));
        o.amount = q.asCurrency(QStringLiteral("MONTANT"));
        // One counts for the order's own line on the sheet, plus its expenses' weight. An order
        // whose expenses weigh 3 counts 4 toward the sheet's limit.
        o.weight = 1 + int(q.asInt(QStringLiteral("WEIGHT")));
        orders.append(o);
    }
    return orders;
}

} // namespace

QList<TRegulOrder> TRegulStore::OfferedOrders(qint64 idFnm)
{
    db::Query q(DM->LURDO, OfferedOrdersSql(false));
    BindLineShares(q, idFnm);
    return ReadOrders(q);
}

std::optional<TRegulOrder> TRegulStore::OfferedOrder(qint64 idFnm, qint64 idMdt)
{
    // This is the same statement narrowed to one order. nullopt means the order pays nothing on
    // the line, which AddOrder refuses.
    db::Query q(DM->LURDO, OfferedOrdersSql(true));
    BindLineShares(q, idFnm);
    q.setParam(QStringLiteral("ID_MDT"), idMdt);
    const QList<TRegulOrder> orders = ReadOrders(q);
    if (orders.isEmpty())
        return std::nullopt;
    return orders.first();
}

QSet<qint64> TRegulStore::OrdersOnOtherSheets(qint64 idFnm, qint64 exceptEng)
{
    // These are orders already on another regularisation sheet of the same budget line. AddOrder
    // refuses them, so an order is regularised once per line.
    db::Query q(DM->LURDO, QStringLiteral("SELECT D.ID_DETAIL FROM DET_ENG_REG D JOIN ENT_ENG_REG R ON R.ID_ENG=D.ID_ENG "
                                          "WHERE D.OBJET=:OBJET AND R.ID_FNM=:ID_FNM AND D.ID_ENG<>:ID_ENG"));
    q.setParam(QStringLiteral("OBJET"), toDb(LineObject::PaymentOrder));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.setParam(QStringLiteral("ID_ENG"), exceptEng);
    q.open();
    return ReadKeySet(q);
}

QList<TCopyableSheet> TRegulStore::CopyableSheets(SheetOrigin origin, qint64 idFnm)
{
    // Reads ordinary sheets of one origin that can be copied, on every line when idFnm is not
    // positive, in chapter, article, paragraph and number order. Sheets already copied are not
    // left out here; CopySheet refuses them.
    QString sql = QStringLiteral("SELECT A.ID_ENG, A.NO_ENG, A.DATE_ENG, A.ID_FNM, A.MONTANT, A.DATE_VISA, A.OBJET, A.OBS, "
                                 "A.ID_ORIGINE, B.CHAP, B.ART, B.PAR FROM ENT_ENG A LEFT JOIN FNM B ON A.ID_FNM=B.ID_FNM "
                                 "WHERE A.ORIGINE=:ORIGINE");
    if (idFnm > 0)
        sql += QStringLiteral(" AND A.ID_FNM=:ID_FNM");
    sql += QStringLiteral(" ORDER BY B.CHAP, B.ART, B.PAR, A.NO_ENG");
    db::Query q(DM->LURDO, sql);
    q.setParam(QStringLiteral("ORIGINE"), toDb(origin));
    if (idFnm > 0)
        q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.open();
    QList<TCopyableSheet> list;
    for (q.first(); !q.eof(); q.next()) {
        TCopyableSheet s;
        s.idEng = q.asInt(QStringLiteral("ID_ENG"));
        s.number = q.asString(QStringLiteral("NO_ENG")).trimmed();
        s.date = q.asDate(QStringLiteral("DATE_ENG"));
        s.idFnm = q.isNull(QStringLiteral("ID_FNM")) ? -1 : q.asInt(QStringLiteral("ID_FNM"));
        s.amount = q.asCurrency(QStringLiteral("MONTANT"));
        s.visaDate = q.asDate(QStringLiteral("DATE_VISA"));
        s.objet = fromDb<SheetObject>(q.asInt(QStringLiteral("OBJET")));
        s.obs = q.asString(QStringLiteral("OBS"));
        s.origin = origin;
        // A null origin record reads as NoOriginRecord, the value RemoveLine writes when a sheet
        // forgets its copy.
        s.idOrigine = q.isNull(QStringLiteral("ID_ORIGINE")) ? NoOriginRecord : q.asInt(QStringLiteral("ID_ORIGINE"));
        s.chap = q.asString(QStringLiteral("CHAP")).trimmed();
        s.art = q.asString(QStringLiteral("ART")).trimmed();
        s.par = q.asString(QStringLiteral("PAR")).trimmed();
        list.append(s);
    }
    return list;
}

int TRegulStore::SheetWeight(qint64 idEng, qint64 idFnm)
{
    // Reads in one statement over RDB$DATABASE's single row. Each order line counts one, plus one
    // for each expense those orders pay on this budget line, salary-to-pay expenses left out. For
    // example, two orders paying 3 and 1 such expenses weigh 6.
    db::Query q(DM->LURDO, QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM DET_ENG_REG R WHERE R.ID_ENG=:ID_ENG AND R.OBJET=:OBJET) + "
        "       (SELECT COUNT(*) FROM DET_ENG_REG R JOIN DET_MDT D ON D.ID_MDT=R.ID_DETAIL "
        "        JOIN DEPENSE E ON E.ID_DEPENSE=D.ID_DETAIL "
        "        WHERE R.ID_ENG=:ID_ENG AND R.OBJET=:OBJET AND E.ID_FNM=:ID_FNM AND E.TYPE_DEPENSE<>:SALARY) AS W "
        "FROM RDB$DATABASE"));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    q.setParam(QStringLiteral("OBJET"), toDb(LineObject::PaymentOrder));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.setParam(QStringLiteral("SALARY"), toDb(ExpenseKind::SalaryToPay));
    q.open();
    return int(q.asInt(QStringLiteral("W")));
}

// ---------------------------------------------------------------------------
// Writes

std::optional<TRegulSheet> TRegulStore::LockSheet(qint64 idEng)
{
    // The row is locked before it is read again, so the sheet returned is what other writers left.
    // nullopt when the lock finds no row.
    if (!LockRow(QStringLiteral("ENT_ENG_REG"), QStringLiteral("ID_ENG"), idEng))
        return std::nullopt;
    return Read(idEng);
}

void TRegulStore::LockLine(qint64 idFnm)
{
    // Two operations numbering sheets of one line run one after the other.
    if (idFnm > 0)
        LockRow(QStringLiteral("FNM"), QStringLiteral("ID_FNM"), idFnm);
}

void TRegulStore::RequireOpen(const std::optional<TRegulSheet>& sheet)
{
    // Callers pass LockSheet's result, so the check holds while the sheet stays locked.
    if (!sheet)
        throw TRefusalError(QStringLiteral("Cette fiche n'existe plus !"));
    if (sheet->HasVisa())
        throw TRefusalError(QStringLiteral("Fiche visée, modification impossible !"));
}

qint64 TRegulStore::Insert(const TRegulSheet& entry)
{
    // The new key comes from the GEN_ENGAGEMENT_ID generator.
    const qint64 id = DM->NextKey(QStringLiteral("GEN_ENGAGEMENT_ID"));
    db::Query q(DM->LURDO, QStringLiteral(
        "INSERT INTO ENT_ENG_REG (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, OBS, NO_VISA, DATE_VISA, OBJET, MONTANT, ORIGINE, "
        "ID_ORIGINE, STATUT, ID_USER, DATEC, DATEM ) VALUES(:ID_ENG, :NO_ENG, :DATE_ENG, :ID_FNM, :OBS, :NO_VISA, "
        ":DATE_VISA, :OBJET, :MONTANT, :ORIGINE, :ID_ORIGINE, :STATUT, :ID_USER, :DATEC, :DATEM)"));
    // No number, line, kind or amount until the sheet has lines.
    TSheetHeader header = entry;
    header.number = QString();
    header.idFnm = -1;
    header.amount = Currency();
    header.idOrigine = NoOriginRecord;
    header.statut = SheetInForce;
    BindNewSheetHeader(q, id, header, -1, QString());
    q.exec();
    // The caller uses this id to give the sheet its first line with AddOrder or CopySheet.
    return id;
}

void TRegulStore::Update(const TRegulSheet& entry)
{
    // Only the number, date, observation and visa change here. The budget line, kind and amount
    // are left to the line operations.
    const std::optional<TRegulSheet> stored = LockSheet(entry.id);
    if (!stored)
        throw TRefusalError(QStringLiteral("Cette fiche n'existe plus !"));
    QString number = entry.number.trimmed();
    // The number is checked only when its value changed or it went from blank to set, or back, so
    // retyping "3" over "0003" is not checked again. On a sheet without a line, NumberTaken never
    // refuses.
    if (NumberValue(number) != NumberValue(stored->number) || number.isEmpty() != stored->number.isEmpty()) {
        LineNumbers numbers(*this, stored->idFnm);
        if (!NumberFree(numbers, number, entry.id))
            throw TRefusalError(QStringLiteral("Ce N° de Fiche existe déjà !"));
    }
    // A numeric number is stored padded, so "3" becomes "0003". Other text is stored trimmed, as
    // typed.
    if (!number.isEmpty() && NumberValue(number) >= 0)
        number = Padded(NumberValue(number));
    db::Query q(DM->LURDO, QStringLiteral("UPDATE ENT_ENG_REG SET NO_ENG=:NO_ENG, OBS=:OBS, DATE_ENG=:DATE_ENG, "
                                          "NO_VISA=:NO_VISA, DATE_VISA=:DATE_VISA, ID_USER=:ID_USER, DATEM=:DATEM "
                                          "WHERE ID_ENG=:ID_ENG"));
    q.setParam(QStringLiteral("NO_ENG"), number);
    q.setParam(QStringLiteral("OBS"), entry.obs);
    q.setParam(QStringLiteral("DATE_ENG"), entry.date);
    q.setParam(QStringLiteral("NO_VISA"), entry.visaNumber.trimmed());
    q.setParam(QStringLiteral("DATE_VISA"), entry.visaDate);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    q.setParam(QStringLiteral("DATEM"), QDate::currentDate());
    q.setParam(QStringLiteral("ID_ENG"), entry.id);
    ExecOnRow(q);
    // The visa as stored before this update lets CarryVisa find the ordinary sheets this sheet
    // gave it to. CarryVisa reads the sheet again, so it sees the new visa.
    CarryVisa(entry.id, stored->visaNumber, stored->visaDate);
}

void TRegulStore::SetObservation(qint64 idEng, const QString& obs)
{
    db::Query q(DM->LURDO, QStringLiteral("UPDATE ENT_ENG_REG SET OBS=:OBS WHERE ID_ENG=:ID_ENG"));
    q.setParam(QStringLiteral("OBS"), obs);
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    ExecOnRow(q);
}

void TRegulStore::CarryVisa(qint64 idEng, const QString& previousNumber, const QDate& previousDate)
{
    const std::optional<TRegulSheet> sheet = Read(idEng);
    // Only sheets regularising payment orders pass a visa on.
    if (!sheet || sheet->kind != SheetOrigin::PaymentOrders)
        return;
    const QString previous = previousNumber.trimmed();
    // Nothing given before and nothing to give.
    if (!sheet->HasVisa() && previous.isEmpty())
        return;
    // The ordinary sheets holding an expense of the sheet's orders, read in
    // one query from the sheet's lines. Each takes this sheet's visa when it
    // has none, and follows the visa this sheet gave it before: changed with
    // it, taken off with it, unless another regularisation sheet with a visa
    // reaches it too, whose visa it then takes. A sheet visaed otherwise
    // keeps its own.
    db::Query sheets(DM->LURDO, QStringLiteral(
        "SELECT DISTINCT L.ID_ENG FROM DET_ENG_REG R "
        "JOIN DET_MDT D ON D.ID_MDT=R.ID_DETAIL "
        "JOIN DET_ENG L ON L.ID_DETAIL=D.ID_DETAIL "
        "WHERE R.ID_ENG=:ID_ENG AND R.OBJET=:ORDER_LINE AND L.OBJET=:EXPENSE_LINE"));
    sheets.setParam(QStringLiteral("ID_ENG"), idEng);
    sheets.setParam(QStringLiteral("ORDER_LINE"), toDb(LineObject::PaymentOrder));
    sheets.setParam(QStringLiteral("EXPENSE_LINE"), toDb(LineObject::Expense));
    sheets.open();
    // A row counts as given by this sheet when its trimmed visa and its date equal the previous
    // ones. IS NOT DISTINCT FROM also matches two null dates.
    const QString given = QStringLiteral("(TRIM(NO_VISA)=:PREVIOUS AND DATE_VISA IS NOT DISTINCT FROM :PREVIOUS_DATE)");
    // With a visa, a sheet whose visa is blank also takes it. Without one, only sheets still
    // holding the previous visa change, so a sheet visaed otherwise is left as it is.
    db::Query q(DM->LURDO, QStringLiteral("UPDATE ENT_ENG SET NO_VISA=:NO_VISA, DATE_VISA=:DATE_VISA "
                                          "WHERE ID_ENG=:ID_ENG AND ")
                               + (sheet->HasVisa() ? QStringLiteral("(TRIM(COALESCE(NO_VISA, ''))='' OR ") + given
                                                         + QStringLiteral(")")
                                                   : given));
    // The first other regularisation sheet with a visa whose orders pay an
    // expense of the ordinary sheet :SHEET.
    db::Query other(DM->LURDO, QStringLiteral(
        "SELECT FIRST 1 G.NO_VISA, G.DATE_VISA FROM DET_ENG L "
        "JOIN DET_MDT D ON D.ID_DETAIL=L.ID_DETAIL "
        "JOIN DET_ENG_REG R ON R.ID_DETAIL=D.ID_MDT AND R.OBJET=:ORDER_LINE "
        "JOIN ENT_ENG_REG G ON G.ID_ENG=R.ID_ENG "
        "WHERE L.ID_ENG=:SHEET AND L.OBJET=:EXPENSE_LINE AND G.ID_ENG<>:ID_ENG AND "
        "TRIM(COALESCE(G.NO_VISA, ''))<>'' ORDER BY G.ID_ENG"));
    for (sheets.first(); !sheets.eof(); sheets.next()) {
        const qint64 idSheet = sheets.asInt(QStringLiteral("ID_ENG"));
        QString visa = sheet->visaNumber.trimmed();
        // A visa taken off leaves no date behind.
        QDate visaDate = sheet->HasVisa() ? sheet->visaDate : QDate();
        // When the visa is taken off, the ordinary sheet falls back to another regularisation
        // sheet's visa and date when one exists; otherwise it is left blank with no date.
        if (!sheet->HasVisa()) {
            other.setParam(QStringLiteral("ORDER_LINE"), toDb(LineObject::PaymentOrder));
            other.setParam(QStringLiteral("EXPENSE_LINE"), toDb(LineObject::Expense));
            other.setParam(QStringLiteral("SHEET"), idSheet);
            other.setParam(QStringLiteral("ID_ENG"), idEng);
            other.open();
            if (!other.isEmpty()) {
                visa = other.asString(QStringLiteral("NO_VISA")).trimmed();
                visaDate = other.asDate(QStringLiteral("DATE_VISA"));
            }
            // The query is closed after each pass, so it opens again with the next sheet's
            // parameters.
            other.close();
        }
        q.setParam(QStringLiteral("NO_VISA"), visa);
        q.setParam(QStringLiteral("DATE_VISA"), visaDate);
        q.setParam(QStringLiteral("ID_ENG"), idSheet);
        q.setParam(QStringLiteral("PREVIOUS"), previous);
        q.setParam(QStringLiteral("PREVIOUS_DATE"), previousDate);
        q.exec();
    }
}

void TRegulStore::SyncAmount(qint64 idEng)
{
    // The header amount becomes the sum of the sheet's lines, or 0 when it has none. AddOrder and
    // RemoveLine call this after changing lines.
    db::Query q(DM->LURDO, QStringLiteral("UPDATE ENT_ENG_REG SET MONTANT=(SELECT COALESCE(SUM(D.MONTANT), 0) "
                                          "FROM DET_ENG_REG D WHERE D.ID_ENG=:ID_ENG) WHERE ID_ENG=:ID_ENG"));
    q.setParam(QStringLiteral("ID_ENG"), idEng);
    ExecOnRow(q);
}

void TRegulStore::AddOrder(qint64 idEng, qint64 idFnm, qint64 idMdt)
{
    const std::optional<TRegulSheet> sheet = LockSheet(idEng);
    RequireOpen(sheet);
    // A sheet's kind and line are fixed by its first line.
    if ((sheet->kind && *sheet->kind != SheetOrigin::PaymentOrders) || (sheet->idFnm > 0 && sheet->idFnm != idFnm))
        throw TRefusalError(QStringLiteral("Cette fiche ne régularise pas les mandats de cette imputation !"));
    // The locks come in this order: the sheet, the charged budget line, the line's number series,
    // then the order. All of them are held before anything is read for the checks below.
    TNomenclatureStore::LockChargedLine(idFnm);
    LineNumbers numbers(*this, idFnm);
    numbers.Lock();
    // The order locked, then read again: its deletion (or a change of its
    // lines) by another user waits for this operation, or was stored before
    // and is seen here.
    if (!LockRow(QStringLiteral("ENT_MDT"), QStringLiteral("ID_MDT"), idMdt))
        throw TRefusalError(QStringLiteral("Ce mandat n'existe plus !"));
    const TRegulLines lines = Lines(idEng);
    if (std::any_of(lines.begin(), lines.end(), [&](const TRegulLine& l) { return l.idDetail == idMdt; }))
        throw TRefusalError(QStringLiteral("Le mandat est déjà sélectionné !"));
    if (OrdersOnOtherSheets(idFnm, idEng).contains(idMdt))
        throw TRefusalError(QStringLiteral("Ce mandat est déjà régularisé !"));
    // The order's amount and weight are read after the refusals above, under the same locks.
    const std::optional<TRegulOrder> order = OfferedOrder(idFnm, idMdt);
    if (!order)
        throw TRefusalError(QStringLiteral("Ce mandat ne paie aucune dépense de cette imputation !"));
    const int weight = SheetWeight(idEng, idFnm) + order->weight;
    // A weight of exactly MaxDocLines + 1 is still taken; one more is refused, with the count
    // shown.
    if (MaxDocLines + 1 < weight)
        throw TRefusalError(QStringLiteral("La fiche d'engagement ne peut pas prendre plus de ") + QString::number(MaxDocLines)
                            + QStringLiteral(" de lignes !\rSélectionnées : ") + QString::number(weight));

    // After the highest number: the lines' numbers stay distinct even when
    // one is missing from the series.
    int last = 0;
    // For example, lines numbered 1 and 3 make the new one 4.
    for (const TRegulLine& l : lines)
        last = std::max(last, l.noLine);
    db::Query ins(DM->LURDO, QStringLiteral("INSERT INTO DET_ENG_REG (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
                                            "VALUES(:ID_ENG, :NOLINE, :OBJET, :ID_DETAIL, :MONTANT)"));
    ins.setParam(QStringLiteral("ID_ENG"), idEng);
    ins.setParam(QStringLiteral("NOLINE"), last + 1);
    ins.setParam(QStringLiteral("OBJET"), toDb(LineObject::PaymentOrder));
    ins.setParam(QStringLiteral("ID_DETAIL"), idMdt);
    ins.setParam(QStringLiteral("MONTANT"), order->amount);
    ins.exec();

    // The sheet's own number is passed, so a number already given stays when it is free on the
    // line. The header is rewritten on every order; after the first the values are the same, since
    // another kind or line was refused above.
    const QString number = TakeNumber(numbers, sheet->number, idEng, true).number;
    db::Query head(DM->LURDO, QStringLiteral("UPDATE ENT_ENG_REG SET NO_ENG=:NO_ENG, OBJET=:OBJET, ORIGINE=:ORIGINE, "
                                             "ID_FNM=:ID_FNM WHERE ID_ENG=:ID_ENG"));
    head.setParam(QStringLiteral("NO_ENG"), number);
    head.setParam(QStringLiteral("OBJET"), toDb(SheetObject::Expense));
    head.setParam(QStringLiteral("ORIGINE"), toDb(SheetOrigin::PaymentOrders));
    head.setParam(QStringLiteral("ID_FNM"), idFnm);
    head.setParam(QStringLiteral("ID_ENG"), idEng);
    ExecOnRow(head);
    // The amount is summed only after the new line is inserted, so it includes the new order.
    SyncAmount(idEng);
}

void TRegulStore::RenumberOrders(qint64 idEng, const QList<qint64>& idMdts)
{
    // Only order lines of the sheet are touched, and they are renumbered 1, 2, … in list order.
    // Lines of other kinds and orders not listed keep their numbers. No sheet lock or visa check
    // is taken here.
    db::Query q(DM->LURDO, QStringLiteral("UPDATE DET_ENG_REG SET NOLINE=:NOLINE WHERE ID_ENG=:ID_ENG AND "
                                          "OBJET=:OBJET AND ID_DETAIL=:ID_DETAIL"));
    int n = 0;
    for (qint64 id : idMdts) {
        q.setParam(QStringLiteral("NOLINE"), ++n);
        q.setParam(QStringLiteral("ID_ENG"), idEng);
        q.setParam(QStringLiteral("OBJET"), toDb(LineObject::PaymentOrder));
        q.setParam(QStringLiteral("ID_DETAIL"), id);
        q.exec();
    }
}

void TRegulStore::RemoveLine(qint64 idEng, LineObject objet, qint64 idDetail)
{
    RequireOpen(LockSheet(idEng));
    // The line is named by what it points to, which is on the sheet once:
    // never by its number, which two lines may share in older data.
    db::Query del(DM->LURDO, QStringLiteral("DELETE FROM DET_ENG_REG WHERE ID_ENG=:ID_ENG AND OBJET=:OBJET AND "
                                            "ID_DETAIL=:ID_DETAIL"));
    del.setParam(QStringLiteral("ID_ENG"), idEng);
    del.setParam(QStringLiteral("OBJET"), toDb(objet));
    del.setParam(QStringLiteral("ID_DETAIL"), idDetail);
    ExecOnRow(del);
    // The others numbered 1..n in their order, in this operation.
    const TRegulLines rest = Lines(idEng);
    db::Query renumber(DM->LURDO, QStringLiteral("UPDATE DET_ENG_REG SET NOLINE=:NEW WHERE ID_ENG=:ID_ENG AND "
                                                 "OBJET=:OBJET AND ID_DETAIL=:ID_DETAIL"));
    for (int i = 0; i < rest.size(); ++i) {
        if (rest[i].noLine == i + 1)
            continue;
        renumber.setParam(QStringLiteral("NEW"), i + 1);
        renumber.setParam(QStringLiteral("ID_ENG"), idEng);
        renumber.setParam(QStringLiteral("OBJET"), toDb(rest[i].objet));
        renumber.setParam(QStringLiteral("ID_DETAIL"), rest[i].idDetail);
        renumber.exec();
    }
    // The amount is summed again, so an emptied sheet gets 0. Its number, budget line and kind
    // stay.
    SyncAmount(idEng);
    if (rest.isEmpty()) {
        // Nothing left to name: a copy forgets the document it copied.
        db::Query forget(DM->LURDO, QStringLiteral("UPDATE ENT_ENG_REG SET ID_ORIGINE=:NONE, ID_ENG_REG=NULL "
                                                   "WHERE ID_ENG=:ID_ENG"));
        forget.setParam(QStringLiteral("NONE"), NoOriginRecord);
        forget.setParam(QStringLiteral("ID_ENG"), idEng);
        forget.exec();
    }
}

void TRegulStore::CopySheet(qint64 idEng, qint64 idCopied, SheetOrigin kind)
{
    const std::optional<TRegulSheet> sheet = LockSheet(idEng);
    RequireOpen(sheet);
    // A copy is the sheet's only line, so a sheet that already holds any line, order or copy, is
    // refused.
    if (!Lines(idEng).isEmpty())
        throw TRefusalError(QStringLiteral("Cette fiche de régularisation a déjà sa fiche d'engagement !"));
    // The copied ordinary sheet is locked and read again, and it must still have the origin asked
    // for.
    if (!LockRow(QStringLiteral("ENT_ENG"), QStringLiteral("ID_ENG"), idCopied))
        throw TRefusalError(QStringLiteral("Cette fiche n'existe plus !"));
    db::Query c(DM->LURDO, QStringLiteral("SELECT A.ID_FNM, A.MONTANT, A.OBJET, A.OBS, A.ORIGINE, A.ID_ORIGINE, B.CHAP "
                                          "FROM ENT_ENG A LEFT JOIN FNM B ON B.ID_FNM=A.ID_FNM WHERE A.ID_ENG=:ID_ENG"));
    c.setParam(QStringLiteral("ID_ENG"), idCopied);
    c.open();
    if (c.isEmpty() || fromDb<SheetOrigin>(c.asString(QStringLiteral("ORIGINE"))) != kind)
        throw TRefusalError(QStringLiteral("Cette fiche n'existe plus !"));
    const qint64 idFnm = c.isNull(QStringLiteral("ID_FNM")) ? -1 : c.asInt(QStringLiteral("ID_FNM"));
    const qint64 idOrigine = c.asInt(QStringLiteral("ID_ORIGINE"));
    const Currency amount = c.asCurrency(QStringLiteral("MONTANT"));
    const SheetObject objet = fromDb<SheetObject>(c.asInt(QStringLiteral("OBJET")));
    QString obs = c.asString(QStringLiteral("OBS"));
    const QString chap = c.asString(QStringLiteral("CHAP")).trimmed();
    c.close();
    // A sheet's line and kind are fixed by its first line, and stay when the
    // line is removed: it copies again only a sheet of that line and kind, as
    // it stands now.
    if (sheet->idFnm > 0 && sheet->idFnm != idFnm)
        throw TRefusalError(QStringLiteral("Cette fiche ne régularise pas les fiches de cette imputation !"));
    if (sheet->idFnm > 0 && sheet->kind && *sheet->kind != kind)
        throw TRefusalError(QStringLiteral("Cette fiche ne régularise pas les fiches de ce type !"));

    // Copied once on its line: the same origin on a sheet of that line.
    TNomenclatureStore::LockChargedLine(idFnm);
    LineNumbers numbers(*this, idFnm);
    numbers.Lock();
    db::Query done(DM->LURDO, QStringLiteral("SELECT FIRST 1 D.ID_ENG FROM DET_ENG_REG D JOIN ENT_ENG_REG R ON "
                                             "R.ID_ENG=D.ID_ENG WHERE D.OBJET=:OBJET AND D.ID_DETAIL=:ID_DETAIL AND "
                                             "R.ID_FNM=:ID_FNM AND D.ID_ENG<>:ID_ENG"));
    // The copy's line kind has the origin kind's numeric value. ID_DETAIL is the copied sheet's
    // origin record, not its id.
    done.setParam(QStringLiteral("OBJET"), toDb(LineObject(int(kind))));
    done.setParam(QStringLiteral("ID_DETAIL"), idOrigine);
    done.setParam(QStringLiteral("ID_FNM"), idFnm);
    done.setParam(QStringLiteral("ID_ENG"), idEng);
    done.open();
    if (!done.isEmpty())
        throw TRefusalError(QStringLiteral("Cette fiche est déjà régularisée !"));

    // A number typed before the line was known is kept when it is free there.
    const QString number = TakeNumber(numbers, sheet->number, idEng, true).number;

    // A blank observation takes the service's default text for the chapter: the amending-budget
    // column for an amending budget, otherwise one of two transfer columns, chosen by whether the
    // copied sheet is an expense.
    if (obs.trimmed().isEmpty()) {
        QString column;
        switch (kind) {
        case SheetOrigin::AmendingBudget: column = QStringLiteral("OBS_BS"); break;
        default:
            column = objet != SheetObject::Expense ? QStringLiteral("OBS_VIR_E") : QStringLiteral("OBS_VIR_D");
            break;
        }
        obs = DM->Queries().GetServiceObservation(column, chap);
    }

    db::Query head(DM->LURDO, QStringLiteral("UPDATE ENT_ENG_REG SET NO_ENG=:NO_ENG, MONTANT=:MONTANT, OBJET=:OBJET, "
                                             "ID_ENG_REG=:ID_ENG_REG, ID_FNM=:ID_FNM, ORIGINE=:ORIGINE, "
                                             "ID_ORIGINE=:ID_ORIGINE, OBS=:OBS WHERE ID_ENG=:ID_ENG"));
    head.setParam(QStringLiteral("NO_ENG"), number);
    head.setParam(QStringLiteral("MONTANT"), amount);
    head.setParam(QStringLiteral("OBJET"), toDb(objet));
    // ID_ENG_REG keeps the copied sheet's id; RemoveLine clears it when the line goes. MONTANT is
    // set directly here, equal to the single line's amount.
    head.setParam(QStringLiteral("ID_ENG_REG"), idCopied);
    head.setParam(QStringLiteral("ID_FNM"), idFnm);
    head.setParam(QStringLiteral("ORIGINE"), toDb(kind));
    head.setParam(QStringLiteral("ID_ORIGINE"), idOrigine);
    head.setParam(QStringLiteral("OBS"), obs);
    head.setParam(QStringLiteral("ID_ENG"), idEng);
    ExecOnRow(head);

    db::Query line(DM->LURDO, QStringLiteral("INSERT INTO DET_ENG_REG (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
                                             "VALUES(:ID_ENG, :NOLINE, :OBJET, :ID_DETAIL, :MONTANT)"));
    line.setParam(QStringLiteral("ID_ENG"), idEng);
    line.setParam(QStringLiteral("NOLINE"), 1);
    line.setParam(QStringLiteral("OBJET"), toDb(LineObject(int(kind))));
    line.setParam(QStringLiteral("ID_DETAIL"), idOrigine);
    line.setParam(QStringLiteral("MONTANT"), amount);
    line.exec();
}

void TRegulStore::Delete(qint64 idEng)
{
    const std::optional<TRegulSheet> sheet = LockSheet(idEng);
    // A sheet already gone is not an error.
    if (!sheet)
        return;
    if (sheet->HasVisa())
        throw TRefusalError(QStringLiteral("Fiche visée, suppression impossible !"));
    // The line is locked before the last-number test, so no sheet can be numbered after this one
    // meanwhile. Only a line's highest number may go: with sheets 0002 and 0003, deleting 0002 is
    // refused.
    LockLine(sheet->idFnm);
    if (sheet->idFnm > 0 && !IsLastNumber(sheet->idFnm, sheet->number))
        throw TRefusalError(QStringLiteral("Seule la dernière fiche d'une imputation peut être supprimée !"));
    // The lines are deleted first, then the header.
    for (const QString& sql : {QStringLiteral("DELETE FROM DET_ENG_REG WHERE ID_ENG=:ID_ENG"),
                               QStringLiteral("DELETE FROM ENT_ENG_REG WHERE ID_ENG=:ID_ENG")}) {
        db::Query q(DM->LURDO, sql);
        q.setParam(QStringLiteral("ID_ENG"), idEng);
        q.exec();
    }
}
