/*
 * Reads and writes the reference tables behind the expense screens: banks, beneficiaries, the
 * budget nomenclature (FNM), the code tables, the per-chapter service observations and the
 * attachment labels. Store methods work through statement slots filled by KeptStatement and bind
 * named parameters. Deletions of banks, beneficiaries and code-table rows go through
 * DeleteUnlessRefused. Saves that start referring to a row lock it first through
 * LockReferencedRow. Refusals are thrown as TRefusalError or ERowChanged. Nomenclature code
 * changes and observation inserts are serialized under the BudgetLineCodes number lock, which
 * CarryObservations relies on to move or drop a chapter's observations.
 */
#include "refdata/RefDataStore.h"

#include "core/GlobalState.h"
#include "data/ChapterHeading.h"
#include "data/Codes.h"
#include "data/KeptStatement.h"
#include "data/NumberLocks.h"
#include "data/ShownRow.h"
#include "data/UDM.h"

#include <QDate>

#include <functional>
#include <stdexcept>

namespace {

// Opens, tests for a first row and closes again, so the kept statement can be rebound and reopened
// on the next call; only whether a row exists matters, not how many.
bool AnyRow(db::Query& q)
{
    q.open();
    const bool any = !q.isEmpty();
    q.close();
    return any;
}

// The key an insert ... RETURNING gave back.
qint64 ReturnedKey(db::Query& q, const QString& field)
{
    // -1 when the insert returned no row; otherwise the named key column of the returned row.
    return q.isEmpty() ? -1 : q.asInt(field);
}

// The engine's address of the current row (read, or returned by an insert, as DBKEY).
QByteArray RowAddress(const db::Query& q)
{
    // Empty bytes when there is no row, or when DBKEY holds something other than bytes.
    if (q.isEmpty())
        return QByteArray();
    const db::Value& v = q.value(QStringLiteral("DBKEY"));
    const QByteArray* bytes = std::get_if<QByteArray>(&v);
    return bytes ? *bytes : QByteArray();
}

// Deletes a row that other rows may refer to, as one decision on the row
// locked: the saves that make a row refer to it lock it too (data/ShownRow.h,
// LockReferencedRow), so none can take it between the look at what uses it
// and the commit. Refused (TRefusalError) when `refusal`, read on the locked
// row, says so; ERowChanged when the row is gone already.
void DeleteUnlessRefused(const QString& table, const QString& keyField, qint64 key,
                         const std::function<TVerdict()>& refusal, db::Query& deletion)
{
    // A row that cannot be locked counts as gone: ERowChanged(true) is thrown before the refusal
    // or the deletion runs.
    if (!LockRow(table, keyField, key))
        throw ERowChanged(true);
    if (const TVerdict refused = refusal())
        throw TRefusalError(*refused);
    // Reached only when the refusal is empty; the deletion's parameters must already be bound by
    // the caller.
    ExecOnRow(deletion);
}

// `refusal` when `used` (a select of what uses the row) finds a row.
TVerdict RefusedWhenUsed(db::Query& used, const char* refusal)
{
    // An empty verdict allows the deletion; the refusal text is read as UTF-8 so its accented
    // letters survive.
    if (!AnyRow(used))
        return std::nullopt;
    return TRefusal{QString::fromUtf8(refusal)};
}

} // namespace

// ---------------------------------------------------------------------------
// Banks

TBankStore::TBankStore() = default;
TBankStore::~TBankStore() = default;

TListingRows TBankStore::ReadAll()
{
    // Every bank with its record version as ROW_VERSION, ordered on RS through FrenchOrder.
    return ReadListingRows(KeptStatement(m_all, QStringLiteral("SELECT B.*, B.RDB$RECORD_VERSION AS ROW_VERSION "
                                                               "FROM BANQUE B ORDER BY ")
                                                    + FrenchOrder(QStringLiteral("RS"))));
}

TBank TBankStore::BankOf(const QueryRow& row)
{
    // Takes only the key, RS and DIMINUTIF; any other column of the row is ignored.
    return TBank{row.asInt(QStringLiteral("ID_BANQUE")), row.asString(QStringLiteral("RS")),
                 row.asString(QStringLiteral("DIMINUTIF"))};
}

TVerdict TBankStore::DeleteRefusal(qint64 idBanque)
{
    // FIRST 1 is enough: a single beneficiary holding the bank refuses the deletion.
    db::Query& q = KeptStatement(m_used, QStringLiteral("SELECT FIRST 1 ID_BANQUE FROM BENEF WHERE ID_BANQUE=:ID_BANQUE"));
    q.setParam(QStringLiteral("ID_BANQUE"), idBanque);
    return RefusedWhenUsed(q, "Cette Banque est affectée à un bénéficiaire !\rSuppression impossible.");
}

qint64 TBankStore::Insert(const QString& rs, const QString& diminutif)
{
    // DATEC and DATEM both get today's date on creation and ID_USER the current user's code; the
    // key comes back through RETURNING, or -1.
    db::Query& q = KeptStatement(m_insert, QStringLiteral("INSERT INTO BANQUE     (RS, DIMINUTIF, ID_USER, DATEC, DATEM ) "
                                                          "VALUES(:RS, :DIMINUTIF, :ID_USER, :myDateC, :myDateM) "
                                                          "RETURNING ID_BANQUE"));
    q.setParam(QStringLiteral("RS"), rs);
    q.setParam(QStringLiteral("DIMINUTIF"), diminutif);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    q.setParam(QStringLiteral("myDateC"), QDate::currentDate());
    q.setParam(QStringLiteral("myDateM"), QDate::currentDate());
    q.exec();
    return ReturnedKey(q, QStringLiteral("ID_BANQUE"));
}

void TBankStore::Update(qint64 idBanque, const QString& rs, const QString& diminutif)
{
    // DATEC is left as created; only DATEM and ID_USER follow the change, on the row named by
    // ID_BANQUE.
    db::Query& q = KeptStatement(m_update, QStringLiteral("UPDATE BANQUE SET RS=:RS, DIMINUTIF=:DIMINUTIF, "
                                                          "ID_USER=:ID_USER, DATEM=:MyDateM WHERE ID_BANQUE=:ID_BANQUE"));
    q.setParam(QStringLiteral("RS"), rs);
    q.setParam(QStringLiteral("DIMINUTIF"), diminutif);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    q.setParam(QStringLiteral("MyDateM"), QDate::currentDate());
    q.setParam(QStringLiteral("ID_BANQUE"), idBanque);
    ExecOnRow(q);
}

void TBankStore::Delete(qint64 idBanque)
{
    // The deletion is bound here and run by DeleteUnlessRefused only after the bank is locked and
    // found unused; the lambda captures by reference and is called before this returns.
    db::Query& q = KeptStatement(m_delete, QStringLiteral("DELETE FROM BANQUE WHERE ID_BANQUE=:ID_BANQUE"));
    q.setParam(QStringLiteral("ID_BANQUE"), idBanque);
    DeleteUnlessRefused(QStringLiteral("BANQUE"), QStringLiteral("ID_BANQUE"), idBanque,
                        [&] { return DeleteRefusal(idBanque); }, q);
}

// ---------------------------------------------------------------------------
// Beneficiaries

TBeneficiaryStore::TBeneficiaryStore() = default;
TBeneficiaryStore::~TBeneficiaryStore() = default;

TListingRows TBeneficiaryStore::ReadAll()
{
    return ReadListingRows(KeptStatement(m_all, QStringLiteral("SELECT B.*, B.RDB$RECORD_VERSION AS ROW_VERSION "
                                                               "FROM BENEF B ORDER BY ")
                                                    + FrenchOrder(QStringLiteral("NOM"))));
}

TListingRows TBeneficiaryStore::ReadList(std::optional<BeneficiaryType> type)
{
    // Without a type every beneficiary is listed; with one, only those of that type. The two
    // selects keep separate slots since their text differs.
    if (!type)
        return ReadListingRows(KeptStatement(m_list, QStringLiteral("SELECT ID_BEN, NOM, ADR FROM BENEF ORDER BY ")
                                                         + FrenchOrder(QStringLiteral("NOM"))));
    db::Query& q = KeptStatement(m_listOfType, QStringLiteral("SELECT ID_BEN, NOM, ADR FROM BENEF "
                                                              "WHERE TYPE_BEN=:TYPE_BEN ORDER BY ")
                                                   + FrenchOrder(QStringLiteral("NOM")));
    q.setParam(QStringLiteral("TYPE_BEN"), toDb(*type));
    return ReadListingRows(q);
}

TBeneficiary TBeneficiaryStore::BeneficiaryOf(const QueryRow& row)
{
    // Reads every column the editor shows; SERVICE_GRADE is taken as stored, whatever the
    // beneficiary's type.
    TBeneficiary b;
    b.id = row.asInt(QStringLiteral("ID_BEN"));
    b.nom = row.asString(QStringLiteral("NOM"));
    b.type = fromDb<BeneficiaryType>(row.asInt(QStringLiteral("TYPE_BEN")));
    b.serviceGrade = row.asInt(QStringLiteral("SERVICE_GRADE"));
    b.adr = row.asString(QStringLiteral("ADR"));
    b.ville = row.asString(QStringLiteral("VILLE"));
    b.idWil = row.asInt(QStringLiteral("ID_WIL"));
    b.tel = row.asString(QStringLiteral("TEL"));
    b.fax = row.asString(QStringLiteral("FAX"));
    b.idBanque = row.asInt(QStringLiteral("ID_BANQUE"));
    b.idAgence = row.asInt(QStringLiteral("ID_AGENCE"));
    b.compte = row.asString(QStringLiteral("COMPTE"));
    b.rc = row.asString(QStringLiteral("RC"));
    b.mf = row.asString(QStringLiteral("MF"));
    b.ai = row.asString(QStringLiteral("AI"));
    return b;
}

qint64 TBeneficiaryStore::KeyOf(const QueryRow& row)
{
    return row.asInt(QStringLiteral("ID_BEN"));
}

QString TBeneficiaryStore::NameOf(const QueryRow& row)
{
    return row.asString(QStringLiteral("NOM"));
}

QList<TChoice> TBeneficiaryStore::Choices(std::unique_ptr<db::Query>& slot, const QString& sql, const QString& key,
                                          const QString& text)
{
    // Shared by the four pick lists: each row gives its `key` and `text` columns in the select's
    // order, and the caller's slot keeps one statement per list.
    db::Query& q = KeptStatement(slot, sql);
    q.open();
    QList<TChoice> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.asInt(key), q.asString(text)});
    q.close();
    return out;
}

QList<TChoice> TBeneficiaryStore::Grades()
{
    return Choices(m_grades, QStringLiteral("SELECT * FROM GRADE ORDER BY ") + FrenchOrder(QStringLiteral("LIBELLE")),
                   QStringLiteral("ID_GRADE"), QStringLiteral("LIBELLE"));
}

QList<TChoice> TBeneficiaryStore::Wilayas()
{
    return Choices(m_wilayas, QStringLiteral("SELECT * FROM FWIL ORDER BY ") + FrenchOrder(QStringLiteral("LIBELLE")),
                   QStringLiteral("ID_WIL"), QStringLiteral("LIBELLE"));
}

QList<TChoice> TBeneficiaryStore::Banks()
{
    return Choices(m_banks, QStringLiteral("SELECT ID_BANQUE, RS FROM BANQUE ORDER BY ") + FrenchOrder(QStringLiteral("RS")),
                   QStringLiteral("ID_BANQUE"), QStringLiteral("RS"));
}

QList<TChoice> TBeneficiaryStore::Agencies()
{
    return Choices(m_agencies, QStringLiteral("SELECT * FROM AGENCE ORDER BY ") + FrenchOrder(QStringLiteral("LIBELLE")),
                   QStringLiteral("ID_AGENCE"), QStringLiteral("LIBELLE"));
}

TVerdict TBeneficiaryStore::DeleteRefusal(qint64 idBen)
{
    // Refused as soon as one expense (DEPENSE) names the beneficiary.
    db::Query& q = KeptStatement(m_used, QStringLiteral("SELECT FIRST 1 ID_BEN FROM DEPENSE WHERE ID_BEN=:ID_BEN"));
    q.setParam(QStringLiteral("ID_BEN"), idBen);
    return RefusedWhenUsed(q, "Ce Bénéficiaire a déjà des dépenses !\rSuppression impossible.");
}

void TBeneficiaryStore::LockChoices(const TBeneficiary& b, const std::optional<TBeneficiary>& stored)
{
    // Only a code the save gives the beneficiary anew: one he has already is
    // seen by its deletion, which refuses.
    const auto lock = [](qint64 chosen, qint64 had, const char* table, const char* key, const char* gone) {
        // Locks only a positive code that differs from the stored one; Insert passes no stored
        // row, so `had` is -1 and every positive code is locked.
        if (chosen > 0 && chosen != had)
            LockReferencedRow(QString::fromLatin1(table), QString::fromLatin1(key), chosen, QString::fromUtf8(gone));
    };
    const auto grade = [](const TBeneficiary& x) {
        // A grade counts only for an employee; any other type gives -1, which `lock` skips. An
        // employee with grade 7 who was stored as another type has `had` -1, so grade 7 is locked.
        return x.type == BeneficiaryType::Employee ? x.serviceGrade : qint64(-1);
    };
    lock(b.idBanque, stored ? stored->idBanque : -1, "BANQUE", "ID_BANQUE",
         "La banque choisie a été supprimée par un autre utilisateur : rien n'a été enregistré.");
    lock(b.idAgence, stored ? stored->idAgence : -1, "AGENCE", "ID_AGENCE",
         "L'agence choisie a été supprimée par un autre utilisateur : rien n'a été enregistré.");
    lock(b.idWil, stored ? stored->idWil : -1, "FWIL", "ID_WIL",
         "La wilaya choisie a été supprimée par un autre utilisateur : rien n'a été enregistré.");
    lock(grade(b), stored ? grade(*stored) : -1, "GRADE", "ID_GRADE",
         "Le grade choisi a été supprimé par un autre utilisateur : rien n'a été enregistré.");
}

namespace {

void BindBeneficiary(db::Query& q, const TBeneficiary& b)
{
    // Binds the columns both statements share, with the current user and today as DATEM; ID_BEN
    // and DATEC are bound by the callers.
    q.setParam(QStringLiteral("NOM"), b.nom);
    q.setParam(QStringLiteral("TYPE_BEN"), toDb(b.type));
    q.setParam(QStringLiteral("SERVICE_GRADE"), b.serviceGrade);
    q.setParam(QStringLiteral("ADR"), b.adr);
    q.setParam(QStringLiteral("VILLE"), b.ville);
    q.setParam(QStringLiteral("ID_WIL"), b.idWil);
    q.setParam(QStringLiteral("TEL"), b.tel);
    q.setParam(QStringLiteral("FAX"), b.fax);
    q.setParam(QStringLiteral("ID_BANQUE"), b.idBanque);
    q.setParam(QStringLiteral("ID_AGENCE"), b.idAgence);
    q.setParam(QStringLiteral("COMPTE"), b.compte);
    q.setParam(QStringLiteral("RC"), b.rc);
    q.setParam(QStringLiteral("MF"), b.mf);
    q.setParam(QStringLiteral("AI"), b.ai);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    q.setParam(QStringLiteral("DATEM"), QDate::currentDate());
}

} // namespace

qint64 TBeneficiaryStore::Insert(const TBeneficiary& b)
{
    // The key comes from the table's trigger; RETURNING gives it back.
    db::Query& q = KeptStatement(m_insert, QStringLiteral(
        "INSERT INTO BENEF       (ID_BEN, NOM, TYPE_BEN, SERVICE_GRADE, ADR, VILLE,        ID_WIL, TEL, FAX, "
        "ID_BANQUE, ID_AGENCE, COMPTE,        RC, MF, AI, ID_USER, DATEC, DATEM ) VALUES(:ID_BEN, :NOM, "
        ":TYPE_BEN, :SERVICE_GRADE, :ADR, :VILLE,        :ID_WIL, :TEL, :FAX, :ID_BANQUE, :ID_AGENCE, "
        ":COMPTE,        :RC, :MF, :AI, :ID_USER, :DATEC, :DATEM ) RETURNING ID_BEN"));
    // The chosen bank, agency, wilaya and grade are locked before the row that refers to them is
    // written, so none can be deleted in between; the message for a gone one is the one passed to
    // LockReferencedRow.
    LockChoices(b, std::nullopt);
    q.setParam(QStringLiteral("ID_BEN"), 0);
    q.setParam(QStringLiteral("DATEC"), QDate::currentDate());
    BindBeneficiary(q, b);
    q.exec();
    return ReturnedKey(q, QStringLiteral("ID_BEN"));
}

void TBeneficiaryStore::Update(const TBeneficiary& b)
{
    // The codes he has as stored now (the row is the save's own: the editor
    // locked it before the save).
    db::Query& stored = KeptStatement(m_stored, QStringLiteral(
        "SELECT FIRST 1 TYPE_BEN, SERVICE_GRADE, ID_WIL, ID_BANQUE, ID_AGENCE FROM BENEF WHERE ID_BEN=:ID_BEN"));
    stored.setParam(QStringLiteral("ID_BEN"), b.id);
    // Only the codes LockChoices compares are read. No stored row leaves `had` empty, and then
    // every positive code is locked as on an insert.
    stored.open();
    std::optional<TBeneficiary> had;
    if (!stored.isEmpty()) {
        had.emplace();
        had->type = fromDb<BeneficiaryType>(stored.asInt(QStringLiteral("TYPE_BEN")));
        had->serviceGrade = stored.asInt(QStringLiteral("SERVICE_GRADE"));
        had->idWil = stored.asInt(QStringLiteral("ID_WIL"));
        had->idBanque = stored.asInt(QStringLiteral("ID_BANQUE"));
        had->idAgence = stored.asInt(QStringLiteral("ID_AGENCE"));
    }
    stored.close();
    // Locks before the update, so a code newly given cannot vanish between the lock and the
    // commit.
    LockChoices(b, had);
    db::Query& q = KeptStatement(m_update, QStringLiteral(
        "UPDATE BENEF SET        NOM=:NOM, TYPE_BEN=:TYPE_BEN,        SERVICE_GRADE=:SERVICE_GRADE, "
        "ADR=:ADR,        VILLE=:VILLE, ID_WIL=:ID_WIL, TEL=:TEL,        FAX=:FAX, ID_BANQUE=:ID_BANQUE, "
        "COMPTE=:COMPTE,        ID_AGENCE=:ID_AGENCE, RC=:RC, MF=:MF, AI=:AI,        ID_USER=:ID_USER, "
        "DATEM=:DATEM WHERE ID_BEN=:ID_BEN"));
    q.setParam(QStringLiteral("ID_BEN"), b.id);
    BindBeneficiary(q, b);
    ExecOnRow(q);
}

void TBeneficiaryStore::Delete(qint64 idBen)
{
    db::Query& q = KeptStatement(m_delete, QStringLiteral("DELETE FROM BENEF WHERE ID_BEN=:ID_BEN"));
    q.setParam(QStringLiteral("ID_BEN"), idBen);
    DeleteUnlessRefused(QStringLiteral("BENEF"), QStringLiteral("ID_BEN"), idBen, [&] { return DeleteRefusal(idBen); },
                        q);
}

// ---------------------------------------------------------------------------
// Budget nomenclature

TNomenclatureStore::TNomenclatureStore() = default;
TNomenclatureStore::~TNomenclatureStore() = default;

TListingRows TNomenclatureStore::ReadAll()
{
    // Every budget line with its record version, ordered by chapter, article and paragraph.
    return ReadListingRows(KeptStatement(
        m_all, QStringLiteral("SELECT F.*, F.RDB$RECORD_VERSION AS ROW_VERSION FROM FNM F ORDER BY CHAP, ART, PAR")));
}

TListingRows TNomenclatureStore::ReadChapters()
{
    // One row per distinct chapter code.
    return ReadListingRows(KeptStatement(m_chapters, QStringLiteral("SELECT DISTINCT CHAP FROM FNM ORDER BY CHAP")));
}

QStringList TNomenclatureStore::Chapters()
{
    // The chapter codes trimmed, in the order ReadChapters gives them.
    const TListingRows rows = ReadChapters();
    QStringList chapters;
    chapters.reserve(int(rows.rows.size()));
    for (const std::vector<db::Value>& r : rows.rows)
        chapters.append(ChapterOf(QueryRow(&rows.names, &r)).trimmed());
    return chapters;
}

TBudgetLineEntry TNomenclatureStore::LineOf(const QueryRow& row)
{
    // Values as stored, untrimmed unlike Read; soumis is true only for SOUMIS_CHARGE 1, and any
    // other value reads false.
    return TBudgetLineEntry{row.asInt(QStringLiteral("ID_FNM")),
                            row.asString(QStringLiteral("CHAP")),
                            row.asString(QStringLiteral("ART")),
                            row.asString(QStringLiteral("PAR")),
                            row.asInt(QStringLiteral("SOUMIS_CHARGE")) == 1,
                            row.asString(QStringLiteral("INTITULE")),
                            int(row.asInt(QStringLiteral("SECTION")))};
}

QString TNomenclatureStore::ChapterOf(const QueryRow& row)
{
    return row.asString(QStringLiteral("CHAP"));
}

bool TNomenclatureStore::IsChapterHeading(const QueryRow& row)
{
    // A chapter heading row has both ART and PAR blank after trimming.
    return row.asString(QStringLiteral("ART")).trimmed().isEmpty()
        && row.asString(QStringLiteral("PAR")).trimmed().isEmpty();
}

std::optional<TBudgetLineEntry> TNomenclatureStore::Read(qint64 idFnm)
{
    // Trims the codes and the title, which CodeRefusal compares against the edited codes trimmed.
    // No row gives nothing.
    db::Query& q = KeptStatement(m_read, QStringLiteral("SELECT ID_FNM, CHAP, ART, PAR, INTITULE, SECTION, SOUMIS_CHARGE "
                                                        "FROM FNM WHERE ID_FNM=:ID_FNM"));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.open();
    std::optional<TBudgetLineEntry> line;
    if (!q.isEmpty())
        line = TBudgetLineEntry{idFnm,
                                q.asString(QStringLiteral("CHAP")).trimmed(),
                                q.asString(QStringLiteral("ART")).trimmed(),
                                q.asString(QStringLiteral("PAR")).trimmed(),
                                q.asInt(QStringLiteral("SOUMIS_CHARGE")) == 1,
                                q.asString(QStringLiteral("INTITULE")).trimmed(),
                                int(q.asInt(QStringLiteral("SECTION")))};
    q.close();
    return line;
}

bool TNomenclatureStore::Exists(const QString& chap, const QString& art, const QString& par, qint64 exceptId)
{
    // COALESCE lets a null ART or PAR match an empty parameter. EXCEPT_ID leaves out the line
    // being edited; -1 for a new one compares with every line.
    db::Query& q = KeptStatement(m_exists, QStringLiteral("SELECT FIRST 1 ID_FNM FROM FNM WHERE CHAP=:MyCHAP AND "
                                                          "COALESCE(ART, '')=:MyART AND COALESCE(PAR, '')=:MyPAR AND "
                                                          "ID_FNM<>:EXCEPT_ID"));
    q.setParam(QStringLiteral("MyCHAP"), chap);
    q.setParam(QStringLiteral("MyART"), art);
    q.setParam(QStringLiteral("MyPAR"), par);
    q.setParam(QStringLiteral("EXCEPT_ID"), exceptId);
    return AnyRow(q);
}

TNomenclatureStore::Usage TNomenclatureStore::UsageOf(qint64 idFnm)
{
    // One query answers both questions.
    db::Query& q = KeptStatement(m_usage, QStringLiteral(
        "SELECT "
        "CASE WHEN EXISTS (SELECT 1 FROM DEPENSE WHERE ID_FNM=:ID_FNM) "
        "  OR EXISTS (SELECT 1 FROM DET_SALAIRE WHERE TYPE_DET=:IMPUTATION AND ID_DETAIL=:ID_FNM) "
        "  OR EXISTS (SELECT 1 FROM ENT_ENG WHERE ID_FNM=:ID_FNM AND COALESCE(ORIGINE, :USER_ORIGIN) "
        "                                      NOT IN (:PRIMITIVE, :AMENDING, :TRANSFER)) "
        "  OR EXISTS (SELECT 1 FROM ENT_ENG_REG WHERE ID_FNM=:ID_FNM AND COALESCE(ORIGINE, :USER_ORIGIN) "
        "                                          NOT IN (:AMENDING, :TRANSFER)) "
        "  THEN 1 ELSE 0 END AS USED_EXPENSES, "
        "CASE WHEN EXISTS (SELECT 1 FROM FNM WHERE ID_FNM=:ID_FNM AND (COALESCE(MT_BP, 0)<>0 OR COALESCE(MT_BS, 0)<>0)) "
        "  OR EXISTS (SELECT 1 FROM ENT_ENG WHERE ID_FNM=:ID_FNM AND ORIGINE IN (:PRIMITIVE, :AMENDING, :TRANSFER)) "
        "  OR EXISTS (SELECT 1 FROM ENT_ENG_REG WHERE ID_FNM=:ID_FNM AND ORIGINE IN (:AMENDING, :TRANSFER)) "
        "  OR EXISTS (SELECT 1 FROM VIREMENT WHERE ID_FNM=:ID_FNM) "
        "  THEN 1 ELSE 0 END AS USED_BUDGET, "
        // Under a chapter heading, every other line of its chapter that is no
        // heading; under an article's, the paragraphs of its article.
        "CASE WHEN EXISTS (SELECT 1 FROM FNM H JOIN FNM L ON L.CHAP=H.CHAP AND L.ID_FNM<>H.ID_FNM "
        "                  WHERE H.ID_FNM=:ID_FNM AND COALESCE(TRIM(H.PAR), '')='' AND "
        "                        ((COALESCE(TRIM(H.ART), '')='' AND "
        "                          (COALESCE(TRIM(L.ART), '')<>'' OR COALESCE(TRIM(L.PAR), '')<>'')) "
        "                      OR (COALESCE(TRIM(H.ART), '')<>'' AND TRIM(L.ART)=TRIM(H.ART) AND "
        "                          COALESCE(TRIM(L.PAR), '')<>''))) "
        "  THEN 1 ELSE 0 END AS LINES_UNDER "
        "FROM RDB$DATABASE"));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    // A sheet whose ORIGINE is null counts as user-made through COALESCE. ENT_ENG sheets of
    // primitive, amending or transfer origin count as budget and any other as expenses; for
    // ENT_ENG_REG only amending and transfer count as budget.
    q.setParam(QStringLiteral("USER_ORIGIN"), toDb(SheetOrigin::User));
    q.setParam(QStringLiteral("PRIMITIVE"), toDb(SheetOrigin::PrimitiveBudget));
    q.setParam(QStringLiteral("AMENDING"), toDb(SheetOrigin::AmendingBudget));
    q.setParam(QStringLiteral("TRANSFER"), toDb(SheetOrigin::Transfer));
    // Only salary detail lines of the imputation type refer to a budget line through ID_DETAIL.
    q.setParam(QStringLiteral("IMPUTATION"), toDb(SalaryLineType::Imputation));
    q.open();
    // The select runs on RDB$DATABASE, which holds one row, so the three flags are read from
    // exactly one row.
    const Usage usage{q.asInt(QStringLiteral("USED_EXPENSES")) != 0, q.asInt(QStringLiteral("USED_BUDGET")) != 0,
                      q.asInt(QStringLiteral("LINES_UNDER")) != 0};
    q.close();
    return usage;
}

namespace {

// A heading as the documents read it (data/ChapterHeading.h): a line in use
// stays on its side of that rule.
bool IsHeadingCode(const TBudgetLineEntry& line)
{
    // Only the article decides, through IsChapterHeadingCode; the paragraph is not consulted.
    return IsChapterHeadingCode(line.art);
}

const QString InUse = QStringLiteral("Cette imputation est utilisée (budget, dépenses, fiches, transferts ou salaires) !");

} // namespace

TVerdict TNomenclatureStore::CodeRefusal(const TBudgetLineEntry& line)
{
    // The duplicate test comes first and applies to every save; an id of zero or less marks a new
    // line and excludes nothing.
    if (Exists(line.chap, line.art, line.par, line.id > 0 ? line.id : -1))
        return TRefusal{QStringLiteral("Cette imputation a déjà été saisie !")};
    const std::optional<TBudgetLineEntry> stored = line.id > 0 ? Read(line.id) : std::nullopt;
    // A new line, or one whose trimmed codes are unchanged, needs no usage check: only its title
    // or other fields changed.
    if (!stored
        || (stored->chap == line.chap.trimmed() && stored->art == line.art.trimmed()
            && stored->par == line.par.trimmed()))
        return std::nullopt;
    // A heading moved would leave its lines without one; a line in use moved
    // to another chapter, or made a heading, would take its budget and its
    // expenses out of its chapter's totals and sheets.
    const Usage usage = UsageOf(line.id);
    // A heading with lines under it refuses any code change, even when it has no expenses or
    // budget of its own.
    if (usage.linesUnder)
        return TRefusal{QStringLiteral("Des imputations figurent sous cet en-tête !\rSon code ne peut pas être modifié.")};
    // A line with neither expenses nor budget may take any free code.
    if (!usage.expenses && !usage.budget)
        return std::nullopt;
    if (stored->chap != line.chap.trimmed())
        return TRefusal{InUse + QStringLiteral("\rSon chapitre ne peut pas être modifié.")};
    // Within its chapter a used line may change its article or paragraph only if
    // IsChapterHeadingCode gives the same answer for the old and the new article.
    if (IsHeadingCode(*stored) != IsHeadingCode(line))
        return TRefusal{InUse + (IsHeadingCode(*stored)
                                     ? QStringLiteral("\rElle doit rester un en-tête de chapitre, sans article ni paragraphe.")
                                     : QStringLiteral("\rElle doit rester une ligne du chapitre, avec son article."))};
    return std::nullopt;
}

void TNomenclatureStore::LockCodes(qint64 idFnm)
{
    // The number lock serializes the code changes made here and the observation inserts; an
    // existing line's row is locked too, so its codes stay as read until commit.
    TakeNumberLock(NumberLock::BudgetLineCodes);
    if (idFnm > 0)
        LockRow(QStringLiteral("FNM"), QStringLiteral("ID_FNM"), idFnm);
}

void TNomenclatureStore::LockReferredLine(qint64 idFnm)
{
    // Zero or less means no line was chosen, and nothing is locked.
    if (idFnm > 0)
        LockReferencedRow(QStringLiteral("FNM"), QStringLiteral("ID_FNM"), idFnm,
                          QStringLiteral("L'imputation choisie a été supprimée par un autre utilisateur : "
                                         "rien n'a été enregistré."));
}

TVerdict TNomenclatureStore::ChargeRefusal(const TBudgetLineEntry& line)
{
    // A line whose article makes it a chapter heading cannot be charged; any other line passes.
    if (!IsChapterHeadingCode(line.art))
        return std::nullopt;
    return TRefusal{QStringLiteral("L'imputation ") + line.chap.trimmed()
                    + QStringLiteral(" est un en-tête de chapitre : aucun montant ne peut y être imputé !\r"
                                     "Veuillez sélectionner un article SVP.")};
}

void TNomenclatureStore::LockChargedLine(qint64 idFnm)
{
    // Locks before reading, so the codes checked are the ones the line keeps until commit.
    LockReferredLine(idFnm);
    RequireChargeable(idFnm);
}

void TNomenclatureStore::RequireChargeable(qint64 idFnm)
{
    if (idFnm <= 0)
        return;
    // Uses a query of its own on DM->LURDO rather than a kept slot; a line that is not found
    // passes without refusal.
    db::Query q(DM->LURDO, QStringLiteral("SELECT CHAP, ART FROM FNM WHERE ID_FNM=:ID_FNM"));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    q.open();
    if (q.isEmpty())
        return;
    TBudgetLineEntry line;
    line.chap = q.asString(QStringLiteral("CHAP"));
    line.art = q.asString(QStringLiteral("ART"));
    q.close();
    if (const TVerdict refusal = ChargeRefusal(line))
        throw TRefusalError(*refusal);
}

namespace {

void BindLine(db::Query& q, const TBudgetLineEntry& line)
{
    // RECTORAT is always written as -1; ID_FNM and DATEC are bound by the callers.
    q.setParam(QStringLiteral("CHAP"), line.chap);
    q.setParam(QStringLiteral("ART"), line.art);
    q.setParam(QStringLiteral("PAR"), line.par);
    q.setParam(QStringLiteral("SOUMIS_CHARGE"), line.soumis ? 1 : 0);
    q.setParam(QStringLiteral("INTITULE"), line.intitule);
    q.setParam(QStringLiteral("RECTORAT"), -1);
    q.setParam(QStringLiteral("SECTION"), line.section);
    q.setParam(QStringLiteral("ID_USER"), CurrentUserCode);
    q.setParam(QStringLiteral("DATEM"), QDate::currentDate());
}

} // namespace

qint64 TNomenclatureStore::Insert(const TBudgetLineEntry& line)
{
    // Taken before the duplicate check, so two inserts of the same codes cannot both pass it.
    LockCodes(-1);
    TBudgetLineEntry added = line;
    // With id -1, CodeRefusal only tests for a duplicate: Exists compares with every line and no
    // stored line is read.
    added.id = -1;
    if (const TVerdict refusal = CodeRefusal(added))
        throw TRefusalError(*refusal);
    // Run before the insert: if the chapter has no line yet, observations still stored under its
    // code are dropped, so the new chapter starts without any.
    CarryObservations(-1, QString(), line.chap.trimmed());
    // The key comes from the table's trigger; RETURNING gives it back.
    db::Query& q = KeptStatement(m_insert, QStringLiteral(
        "INSERT INTO FNM (       ID_FNM, CHAP, ART, PAR, SOUMIS_CHARGE,        INTITULE, RECTORAT, SECTION,"
        "        ID_USER, DATEC, DATEM ) VALUES (:ID_FNM, :CHAP, :ART, :PAR, :SOUMIS_CHARGE,         "
        ":INTITULE, :RECTORAT, :SECTION,         :ID_USER, :DATEC, :DATEM ) RETURNING ID_FNM"));
    q.setParam(QStringLiteral("ID_FNM"), 0);
    q.setParam(QStringLiteral("DATEC"), QDate::currentDate());
    BindLine(q, line);
    q.exec();
    return ReturnedKey(q, QStringLiteral("ID_FNM"));
}

void TNomenclatureStore::Update(const TBudgetLineEntry& line)
{
    LockCodes(line.id);
    if (const TVerdict refusal = CodeRefusal(line))
        throw TRefusalError(*refusal);
    // Observations move only when the chapter changes; Read gives the stored codes, so this must
    // run before the update writes the new ones.
    if (const std::optional<TBudgetLineEntry> stored = Read(line.id); stored && stored->chap != line.chap.trimmed())
        CarryObservations(line.id, stored->chap, line.chap.trimmed());
    db::Query& q = KeptStatement(m_update, QStringLiteral(
        "UPDATE FNM SET        CHAP=:CHAP, ART=:ART, PAR=:PAR,        SOUMIS_CHARGE=:SOUMIS_CHARGE,        "
        "INTITULE=:INTITULE,        RECTORAT=:RECTORAT,        SECTION=:SECTION,        ID_USER=:ID_USER, "
        "DATEM=:DATEM WHERE ID_FNM=:ID_FNM"));
    q.setParam(QStringLiteral("ID_FNM"), line.id);
    BindLine(q, line);
    ExecOnRow(q);
}

TVerdict TNomenclatureStore::DeleteRefusal(qint64 idFnm)
{
    const Usage usage = UsageOf(idFnm);
    // Checked in order: expenses, then budget, then lines under a heading; the first that holds
    // gives the message.
    if (usage.expenses)
        return TRefusal{QStringLiteral("Des dépenses ont été saisies pour cette Imputation !\rSuppression impossible.")};
    if (usage.budget)
        return TRefusal{QStringLiteral("Un budget a été mis en place pour cette imputation !\rSuppression impossible.")};
    // A heading goes only when no line stands under it.
    if (usage.linesUnder)
        return TRefusal{QStringLiteral("Des imputations figurent sous cet en-tête !\rSuppression impossible.")};
    return std::nullopt;
}

void TNomenclatureStore::Delete(qint64 idFnm)
{
    // Decided again on the codes and the line locked: the line may have been
    // given an expense, a sheet, a budget or lines under it since it was asked.
    LockCodes(idFnm);
    if (const TVerdict refusal = DeleteRefusal(idFnm))
        throw TRefusalError(*refusal);
    // With no target chapter, the observations are dropped only when this was the chapter's last
    // line.
    if (const std::optional<TBudgetLineEntry> stored = Read(idFnm))
        CarryObservations(idFnm, stored->chap, QString());
    db::Query& q = KeptStatement(m_delete, QStringLiteral("DELETE FROM FNM WHERE ID_FNM=:ID_FNM"));
    q.setParam(QStringLiteral("ID_FNM"), idFnm);
    ExecOnRow(q);
}

bool TNomenclatureStore::ChapterHasOtherLine(const QString& chap, qint64 exceptId)
{
    // CHAP is compared as given; EXCEPT_ID leaves out the line being moved or deleted, or is -1
    // for a new one.
    db::Query& q = KeptStatement(m_chapterLine, QStringLiteral("SELECT FIRST 1 ID_FNM FROM FNM WHERE CHAP=:CHAP AND "
                                                               "ID_FNM<>:EXCEPT_ID"));
    q.setParam(QStringLiteral("CHAP"), chap);
    q.setParam(QStringLiteral("EXCEPT_ID"), exceptId);
    return AnyRow(q);
}

void TNomenclatureStore::CarryObservations(qint64 idFnm, const QString& from, const QString& to)
{
    // `starts` means `to` gets its first line, and `empties` means `from` loses its last one.
    // Moving the only line of chapter 21 to an unused chapter 30 sets both: observations stored
    // under 30 are dropped, then 21's are renamed to 30.
    const bool starts = !to.isEmpty() && !ChapterHasOtherLine(to, idFnm);
    const bool empties = !from.isEmpty() && !ChapterHasOtherLine(from, idFnm);
    const auto run = [](const QString& sql, const QString& chap, const QString& newChap) {
        // Each run builds its own query on DM->LURDO rather than a kept slot.
        db::Query q(DM->LURDO, sql);
        q.setParam(QStringLiteral("CHAP"), chap);
        // NEW_CHAP is bound only for the rename; the drop has no such parameter.
        if (!newChap.isEmpty())
            q.setParam(QStringLiteral("NEW_CHAP"), newChap);
        q.exec();
    };
    const QString drop = QStringLiteral("DELETE FROM OBS_SERVICE WHERE CHAP=:CHAP");
    if (starts)
        run(drop, to, QString());
    // A source chapter that keeps other lines keeps its observations.
    if (!empties)
        return;
    if (starts)
        run(QStringLiteral("UPDATE OBS_SERVICE SET CHAP=:NEW_CHAP WHERE CHAP=:CHAP"), from, to);
    else
        run(drop, from, QString());
}

// ---------------------------------------------------------------------------
// Code tables

namespace {

// The code tables and what refers to their rows.
struct TCodeTable {
    const char* table;
    const char* key;
    // One row referring to the row :K; the select may name :CODE, bound to `code`.
    const char* used;
    // -1 when `used` names no :CODE; DeleteRefusal binds it only when zero or more.
    int code;
    const char* refusal;
};
// The only tables whose deletions TCodeTableStore can check; a store on any other table throws
// logic_error when asked for a deletion refusal.
const TCodeTable CodeTables[] = {
    {"AGENCE", "ID_AGENCE", "SELECT FIRST 1 ID_BEN FROM BENEF WHERE ID_AGENCE=:K", -1,
     "Cette agence est affectée à un bénéficiaire !\rSuppression impossible."},
    {"FWIL", "ID_WIL", "SELECT FIRST 1 ID_BEN FROM BENEF WHERE ID_WIL=:K", -1,
     "Cette wilaya est affectée à un bénéficiaire !\rSuppression impossible."},
    // SERVICE_GRADE holds a grade for an employee only (a service kind otherwise).
    {"GRADE", "ID_GRADE", "SELECT FIRST 1 ID_BEN FROM BENEF WHERE TYPE_BEN=:CODE AND SERVICE_GRADE=:K",
     toDb(BeneficiaryType::Employee), "Ce grade est affecté à un employé !\rSuppression impossible."},
    {"FRET", "ID_RETENUE", "SELECT FIRST 1 ID_DET_SAL FROM DET_SALAIRE WHERE TYPE_DET=:CODE AND ID_DETAIL=:K",
     toDb(SalaryLineType::Deduction), "Cette retenue figure sur des charges salariales !\rSuppression impossible."},
};

const TCodeTable* FindCodeTable(const QString& table, const QString& keyField)
{
    // Both the table name and the key field must match.
    for (const TCodeTable& t : CodeTables)
        if (table == QLatin1String(t.table) && keyField == QLatin1String(t.key))
            return &t;
    return nullptr;
}

} // namespace

// The table and key names are pasted into the SQL text of every statement this store builds.
TCodeTableStore::TCodeTableStore(QString table, QString keyField)
    : m_table(std::move(table)), m_keyField(std::move(keyField))
{
}

bool TCodeTableStore::IsCodeTable(const QString& table, const QString& keyField)
{
    return FindCodeTable(table, keyField) != nullptr;
}

TCodeTableStore::~TCodeTableStore() = default;

TListingRows TCodeTableStore::ReadAll()
{
    // Every row with its record version, ordered on LIBELLE.
    return ReadListingRows(KeptStatement(m_all, QStringLiteral("SELECT T.*, T.RDB$RECORD_VERSION AS ROW_VERSION FROM ")
                                                    + m_table + QStringLiteral(" T ORDER BY ")
                                                    + FrenchOrder(QStringLiteral("LIBELLE"))));
}

qint64 TCodeTableStore::KeyOf(const QueryRow& row) const
{
    return row.asInt(m_keyField);
}

QString TCodeTableStore::LabelOf(const QueryRow& row)
{
    return row.asString(QStringLiteral("LIBELLE"));
}

qint64 TCodeTableStore::Insert(const QString& label)
{
    // The key comes from the table's trigger; RETURNING gives it back.
    db::Query& q = KeptStatement(m_insert, QStringLiteral("INSERT INTO ") + m_table + QStringLiteral("      (")
                                               + m_keyField + QStringLiteral(", LIBELLE) VALUES(:ID_TABLE, :MyLib) "
                                                                             "RETURNING ")
                                               + m_keyField);
    // 0 is bound for the key, and the key the insert returns is read back under the key field's
    // own name.
    q.setParam(QStringLiteral("ID_TABLE"), 0);
    q.setParam(QStringLiteral("MyLib"), label);
    q.exec();
    return ReturnedKey(q, m_keyField);
}

void TCodeTableStore::Update(qint64 key, const QString& label)
{
    db::Query& q = KeptStatement(m_update, QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET LIBELLE=:myLib WHERE ")
                                               + m_keyField + QStringLiteral("=:ID_TABLE"));
    q.setParam(QStringLiteral("ID_TABLE"), key);
    q.setParam(QStringLiteral("MyLib"), label);
    ExecOnRow(q);
}

TVerdict TCodeTableStore::DeleteRefusal(qint64 key)
{
    const TCodeTable* table = FindCodeTable(m_table, m_keyField);
    // A table without an entry in CodeTables cannot be checked, so no deletion runs for it.
    if (!table)
        throw std::logic_error("unknown code table");
    db::Query& q = KeptStatement(m_used, QString::fromLatin1(table->used));
    q.setParam(QStringLiteral("K"), key);
    // For GRADE, CODE is the employee type, so a service kind stored in SERVICE_GRADE under the
    // same number does not block the deletion.
    if (table->code >= 0)
        q.setParam(QStringLiteral("CODE"), table->code);
    return RefusedWhenUsed(q, table->refusal);
}

void TCodeTableStore::Delete(qint64 key)
{
    db::Query& q = KeptStatement(m_delete, QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ")
                                               + m_keyField + QStringLiteral("=:ID_TABLE"));
    q.setParam(QStringLiteral("ID_TABLE"), key);
    DeleteUnlessRefused(m_table, m_keyField, key, [&] { return DeleteRefusal(key); }, q);
}

// ---------------------------------------------------------------------------
// Service observations

const std::array<const char*, 5> TObservationStore::Columns = {"OBS_BP", "OBS_BS", "OBS_BS_N", "OBS_VIR_E",
                                                               "OBS_VIR_D"};

TObservationStore::TObservationStore() = default;
TObservationStore::~TObservationStore() = default;

namespace {

std::optional<TObservationStore::Row> ObservationRow(db::Query& q)
{
    q.open();
    std::optional<TObservationStore::Row> row;
    if (!q.isEmpty()) {
        row.emplace();
        // Texts are filled in Columns order, so texts[i] holds column Columns[i]; the row's
        // address and record version come along for a later write.
        for (size_t i = 0; i < TObservationStore::Columns.size(); ++i)
            row->texts[i] = q.asString(QString::fromLatin1(TObservationStore::Columns[i]));
        row->dbKey = RowAddress(q);
        row->version = q.asInt(QStringLiteral("V"));
    }
    q.close();
    return row;
}

} // namespace

std::optional<TObservationStore::Row> TObservationStore::Read(const QString& chapter)
{
    // FIRST 1 reads a single row for the chapter.
    db::Query& q = KeptStatement(m_read, QStringLiteral(
        "SELECT FIRST 1 RDB$DB_KEY AS DBKEY, RDB$RECORD_VERSION AS V, OBS_BP, OBS_BS, OBS_BS_N, OBS_VIR_E, OBS_VIR_D "
        "FROM OBS_SERVICE WHERE CHAP=:CHAP"));
    q.setParam(QStringLiteral("CHAP"), chapter);
    return ObservationRow(q);
}

std::optional<TObservationStore::Row> TObservationStore::ReadAt(const QByteArray& dbKey)
{
    // Rereads the row at its address, which Update also writes through.
    db::Query& q = KeptStatement(m_readAt, QStringLiteral(
        "SELECT RDB$DB_KEY AS DBKEY, RDB$RECORD_VERSION AS V, OBS_BP, OBS_BS, OBS_BS_N, OBS_VIR_E, OBS_VIR_D "
        "FROM OBS_SERVICE WHERE RDB$DB_KEY=:DBKEY"));
    q.setParam(QStringLiteral("DBKEY"), db::Value(dbKey));
    return ObservationRow(q);
}

void TObservationStore::Insert(const QString& chapter, const Texts& texts)
{
    // A chapter's code changed or deleted meanwhile carries its observations
    // under this lock: the chapter is looked at once it is taken.
    TakeNumberLock(NumberLock::BudgetLineCodes);
    // Under the lock, a chapter no longer in FNM refuses the insert.
    db::Query chapterLine(DM->LURDO, QStringLiteral("SELECT FIRST 1 ID_FNM FROM FNM WHERE CHAP=:CHAP"));
    chapterLine.setParam(QStringLiteral("CHAP"), chapter);
    if (!AnyRow(chapterLine))
        throw TRefusalError(OperationRefusal(QStringLiteral("Le chapitre ") + chapter.trimmed()
                                             + QStringLiteral(" n'existe plus dans la nomenclature : rien n'a été "
                                                              "enregistré.")));
    // INSERT ... SELECT with NOT EXISTS writes nothing when the chapter already has a row; the
    // casts give the parameters their column types.
    db::Query& q = KeptStatement(m_insert, QStringLiteral(
        "INSERT INTO OBS_SERVICE (CHAP, OBS_BP, OBS_BS, OBS_BS_N, OBS_VIR_E, OBS_VIR_D) "
        "SELECT CAST(:CHAP AS CHAR(5)), CAST(:OBS_BP AS VARCHAR(250)), CAST(:OBS_BS AS VARCHAR(250)), "
        "CAST(:OBS_BS_N AS VARCHAR(250)), CAST(:OBS_VIR_E AS VARCHAR(250)), CAST(:OBS_VIR_D AS VARCHAR(250)) "
        "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM OBS_SERVICE WHERE CHAP=:CHAP)"));
    q.setParam(QStringLiteral("CHAP"), chapter);
    for (size_t i = 0; i < Columns.size(); ++i)
        q.setParam(QString::fromLatin1(Columns[i]), texts[i]);
    q.exec();
    // Nothing written means a row for the chapter already exists: ERowChanged(false).
    if (q.rowsAffected() == 0)
        throw ERowChanged(false);
}

void TObservationStore::Update(const QByteArray& dbKey, const Texts& texts)
{
    // Writes all five texts to the row at the address read.
    db::Query& q = KeptStatement(m_update, QStringLiteral(
        "UPDATE OBS_SERVICE SET OBS_BP=:OBS_BP, OBS_BS=:OBS_BS, OBS_BS_N=:OBS_BS_N, OBS_VIR_E=:OBS_VIR_E, "
        "OBS_VIR_D=:OBS_VIR_D WHERE RDB$DB_KEY=:DBKEY"));
    q.setParam(QStringLiteral("DBKEY"), db::Value(dbKey));
    for (size_t i = 0; i < Columns.size(); ++i)
        q.setParam(QString::fromLatin1(Columns[i]), texts[i]);
    ExecOnRow(q);
}

void TObservationStore::SetForAll(const Texts& texts)
{
    // Same lock as the code changes, so the chapters in FNM stay as read while the rows are
    // filled.
    TakeNumberLock(NumberLock::BudgetLineCodes);
    db::Query& fill = KeptStatement(m_fill, QStringLiteral(
        "INSERT INTO OBS_SERVICE (CHAP, OBS_BP, OBS_BS, OBS_BS_N, OBS_VIR_E, OBS_VIR_D) "
        "SELECT DISTINCT F.CHAP, CAST(:OBS_BP AS VARCHAR(250)), CAST(:OBS_BS AS VARCHAR(250)), "
        "CAST(:OBS_BS_N AS VARCHAR(250)), CAST(:OBS_VIR_E AS VARCHAR(250)), CAST(:OBS_VIR_D AS VARCHAR(250)) "
        "FROM FNM F WHERE NOT EXISTS (SELECT 1 FROM OBS_SERVICE O WHERE O.CHAP IS NOT DISTINCT FROM F.CHAP)"));
    db::Query& all = KeptStatement(m_all, QStringLiteral(
        "UPDATE OBS_SERVICE SET        OBS_BP=:OBS_BP, OBS_BS=:OBS_BS,        OBS_BS_N=:OBS_BS_N, "
        "OBS_VIR_E=:OBS_VIR_E,        OBS_VIR_D=:OBS_VIR_D"));
    // The fill runs first: chapters without a row get one with the texts. The update has no
    // filter, so it then writes the texts on every row, including rows of chapters no longer in
    // FNM.
    for (db::Query* q : {&fill, &all}) {
        for (size_t i = 0; i < Columns.size(); ++i)
            q->setParam(QString::fromLatin1(Columns[i]), texts[i]);
        q->exec();
    }
}

// ---------------------------------------------------------------------------
// Attachment labels

TAttachmentStore::TAttachmentStore() = default;
TAttachmentStore::~TAttachmentStore() = default;

QList<TAttachmentStore::Row> TAttachmentStore::ReadAll()
{
    db::Query& q = KeptStatement(m_all, QStringLiteral(
        "SELECT RDB$DB_KEY AS DBKEY, RDB$RECORD_VERSION AS V, NUM, LIBELLE FROM PJ"));
    // Closed first, so a statement left open is opened afresh and reread.
    q.close();
    q.open();
    QList<Row> rows;
    // rowCount only sizes the reservation.
    rows.reserve(q.rowCount());
    for (q.first(); !q.eof(); q.next())
        rows.append(Row{q.value(QStringLiteral("NUM")), q.asString(QStringLiteral("LIBELLE")), RowAddress(q),
                        q.asInt(QStringLiteral("V"))});
    q.close();
    return rows;
}

QByteArray TAttachmentStore::Insert(const db::Value& num, const QString& label)
{
    db::Query& q = KeptStatement(m_insert, QStringLiteral(
        "INSERT INTO PJ (NUM, LIBELLE) VALUES (:NUM, :LIBELLE) RETURNING RDB$DB_KEY AS DBKEY"));
    q.setParam(QStringLiteral("NUM"), num);
    q.setParam(QStringLiteral("LIBELLE"), label);
    q.exec();
    // The new row's address, or empty bytes when the insert returned none.
    return RowAddress(q);
}

void TAttachmentStore::Update(const QByteArray& dbKey, const db::Value& num, const QString& label)
{
    // Writes the number and the label on the row at the given address.
    db::Query& q = KeptStatement(m_update, QStringLiteral(
        "UPDATE PJ SET NUM=:NUM, LIBELLE=:LIBELLE WHERE RDB$DB_KEY=:DBKEY"));
    q.setParam(QStringLiteral("DBKEY"), db::Value(dbKey));
    q.setParam(QStringLiteral("NUM"), num);
    q.setParam(QStringLiteral("LIBELLE"), label);
    ExecOnRow(q);
}

void TAttachmentStore::Delete(const QByteArray& dbKey)
{
    db::Query& q = KeptStatement(m_delete, QStringLiteral("DELETE FROM PJ WHERE RDB$DB_KEY=:DBKEY"));
    q.setParam(QStringLiteral("DBKEY"), db::Value(dbKey));
    ExecOnRow(q);
}
