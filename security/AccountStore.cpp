/*
 * Reads and writes the user accounts in T_USERS and their rights in T_SECUR. Most statements are
 * prepared once into member slots through KeptStatement and then reopened with new parameters on
 * each call. The login lookups build a fresh query on DM->LURDO instead. Codes and passwords from
 * SQL are compared again in code after trimming. Update and Delete lock the user row before
 * applying the MANAGER and current-user rules, and ExecOnRow is used where a row must be hit.
 */
#include "security/AccountStore.h"

#include "core/GlobalState.h"
#include "data/KeptStatement.h"
#include "data/ShownRow.h"
#include "data/UDM.h"
#include "db/Database.h"

TAccountStore::TAccountStore() = default;
TAccountStore::~TAccountStore() = default;

TListingRows TAccountStore::ReadAll()
{
    // Sorted by NOM and then PRENOM through FrenchOrder. The RDB$RECORD_VERSION column becomes
    // ROW_VERSION, which ShownRowOf reads.
    return ReadListingRows(KeptStatement(m_all, QStringLiteral("SELECT U.*, U.RDB$RECORD_VERSION AS ROW_VERSION "
                                                               "FROM T_USERS U ORDER BY ")
                                                    + FrenchOrder(QStringLiteral("NOM")) + QStringLiteral(", ")
                                                    + FrenchOrder(QStringLiteral("PRENOM"))));
}

TUserEntry TAccountStore::UserOf(const QueryRow& row)
{
    TUserEntry user;
    user.id = int(row.asInt(QStringLiteral("ID_USER")));
    user.nom = row.asString(QStringLiteral("NOM"));
    user.prenom = row.asString(QStringLiteral("PRENOM"));
    user.code = row.asString(QStringLiteral("USER_ID"));
    user.password = row.asString(QStringLiteral("PW"));
    // A null TYPE_USER becomes -1.
    user.type = row.isNull(QStringLiteral("TYPE_USER")) ? -1 : int(row.asInt(QStringLiteral("TYPE_USER")));
    return user;
}

TShownRow TAccountStore::ShownRowOf(const QueryRow& row)
{
    // Identifies the row by its table, key column, key value and record version.
    return TShownRow{QStringLiteral("T_USERS"), QStringLiteral("ID_USER"), row.asInt(QStringLiteral("ID_USER")),
                     row.asInt(QStringLiteral("ROW_VERSION"))};
}

QList<TRightsUser> TAccountStore::UsersForRights()
{
    // NOMPRENOM joins the last and first name with two spaces.
    db::Query& q = KeptStatement(m_forRights, QStringLiteral("SELECT ID_USER, TYPE_USER, NOM ||  '  ' || PRENOM AS NOMPRENOM\n"
                                                             "FROM T_USERS ORDER BY ")
                                                  + FrenchOrder(QStringLiteral("NOM")) + QStringLiteral(", ")
                                                  + FrenchOrder(QStringLiteral("PRENOM")));
    // Closed first so that a kept statement still open from an earlier call reopens from its
    // start.
    q.close();
    q.open();
    QList<TRightsUser> users;
    for (q.first(); !q.eof(); q.next())
        users.append(TRightsUser{int(q.asInt(QStringLiteral("ID_USER"))), int(q.asInt(QStringLiteral("TYPE_USER"))),
                                 q.asString(QStringLiteral("NOMPRENOM"))});
    q.close();
    return users;
}

// Excludes exceptId, so a user keeping their own code is not counted as a clash. USER_ID is
// compared exactly in SQL.
bool TAccountStore::CodeTaken(const QString& code, int exceptId)
{
    db::Query& q = KeptStatement(m_taken, QStringLiteral("SELECT FIRST 1 ID_USER FROM T_USERS WHERE USER_ID=:USER_ID "
                                                         "AND ID_USER<>:EXCEPT_ID"));
    q.setParam(QStringLiteral("USER_ID"), code);
    q.setParam(QStringLiteral("EXCEPT_ID"), exceptId);
    q.open();
    const bool taken = !q.isEmpty();
    q.close();
    return taken;
}

namespace {

// Moves `users` (opened here) to the row whose code and password are exactly
// the typed ones; false when none is.
bool OpenOnUserRow(db::Query& users, const QString& code, const QString& password)
{
    // Inputs longer than the stored maxima fail before the query is opened.
    if (code.size() > TAccountStore::kMaxUserCode || password.size() > TAccountStore::kMaxPassword)
        return false;
    users.open();
    // Each row the SQL returned is checked again with its stored values trimmed; the match is
    // exact and case-sensitive. On success the query is left on the matching row.
    for (users.first(); !users.eof(); users.next())
        if (users.asString(QStringLiteral("USER_ID")).trimmed() == code
            && users.asString(QStringLiteral("PW")).trimmed() == password)
            return true;
    return false;
}

// Reads the query's current row; the caller must have positioned it.
TLoginRow LoginRowOf(const db::Query& users)
{
    TLoginRow row;
    row.id = int(users.asInt(QStringLiteral("ID_USER")));
    row.access = int(users.asInt(QStringLiteral("ACCESS")));
    row.nom = users.asString(QStringLiteral("NOM"));
    row.prenom = users.asString(QStringLiteral("PRENOM"));
    return row;
}

} // namespace

std::optional<TLoginRow> TAccountStore::FindLogin(const QString& code, const QString& password)
{
    // The SQL filters on both code and password, and OpenOnUserRow adds the length limits and the
    // trimmed comparison.
    db::Query q(DM->LURDO, QStringLiteral("SELECT * FROM T_USERS WHERE USER_ID=:MyUser AND PW=:MyPW"));
    q.setParam(QStringLiteral("MyUser"), code);
    q.setParam(QStringLiteral("MyPW"), password);
    if (!OpenOnUserRow(q, code, password))
        return std::nullopt;
    // q is on the matching row here.
    return LoginRowOf(q);
}

std::optional<TLoginRow> TAccountStore::FindUser(const QString& code)
{
    if (code.size() > kMaxUserCode)
        return std::nullopt;
    // ORDER BY ID_USER makes the lowest id win when several rows match the trimmed code.
    db::Query q(DM->LURDO, QStringLiteral("SELECT * FROM T_USERS WHERE USER_ID=:USER_ID ORDER BY ID_USER"));
    q.setParam(QStringLiteral("USER_ID"), code);
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (q.asString(QStringLiteral("USER_ID")).trimmed() == code)
            return LoginRowOf(q);
    return std::nullopt;
}

bool TAccountStore::PasswordMatches(const QString& code, const QString& password)
{
    // The code is matched trimmed in SQL; the password is checked only by OpenOnUserRow.
    db::Query q(DM->LURDO, QStringLiteral("SELECT USER_ID, PW FROM T_USERS WHERE TRIM(USER_ID)=:USER_ID"));
    q.setParam(QStringLiteral("USER_ID"), code);
    return OpenOnUserRow(q, code, password);
}

bool TAccountStore::AnyUser()
{
    db::Query& q = KeptStatement(m_any, QStringLiteral("SELECT FIRST 1 USER_ID FROM T_USERS"));
    q.open();
    const bool any = !q.isEmpty();
    q.close();
    return any;
}

void TAccountStore::Insert(const TUserEntry& user)
{
    // TYPE_USER is set and ACCESS is not, unlike InsertDefaultUser.
    db::Query& q = KeptStatement(m_insert, QStringLiteral("INSERT INTO T_USERS       (NOM, PRENOM, USER_ID, PW, "
                                                          "TYPE_USER) VALUES(:NOM, :PRENOM, :USER_ID, :PW, :TYPE_USER )"));
    q.setParam(QStringLiteral("NOM"), user.nom);
    q.setParam(QStringLiteral("PRENOM"), user.prenom);
    q.setParam(QStringLiteral("USER_ID"), user.code);
    q.setParam(QStringLiteral("PW"), user.password);
    q.setParam(QStringLiteral("TYPE_USER"), user.type);
    q.exec();
}

std::optional<QString> TAccountStore::StoredCode(int idUser)
{
    db::Query& q = KeptStatement(m_code, QStringLiteral("SELECT FIRST 1 USER_ID FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.setParam(QStringLiteral("ID_USER"), idUser);
    q.open();
    std::optional<QString> code;
    if (!q.isEmpty())
        code = q.asString(QStringLiteral("USER_ID")).trimmed();
    q.close();
    return code;
}

TVerdict TAccountStore::DeleteRefusalOf(int idUser, const QString& code)
{
    // Only the built-in manager or admin may delete the account they are logged in with.
    if (!IsBuiltInManager && !IsBuiltInAdmin && idUser == CurrentUserId)
        return TRefusal{QStringLiteral("Vous êtes connecté sous cet utilisateur !\rSuppression impossible.")};
    if (code == kManagerCode)
        return TRefusal{QStringLiteral("L'utilisateur MANAGER est le compte intégré du programme !\r"
                                       "Suppression impossible.")};
    return std::nullopt;
}

TVerdict TAccountStore::DeleteRefusal(int idUser)
{
    const std::optional<QString> code = StoredCode(idUser);
    // An id with no stored code gets no refusal.
    return code ? DeleteRefusalOf(idUser, *code) : std::nullopt;
}

void TAccountStore::Update(const TUserEntry& user, bool withPassword)
{
    // MANAGER keeps his code: another code would leave him deletable.
    if (LockRow(QStringLiteral("T_USERS"), QStringLiteral("ID_USER"), user.id)
        && StoredCode(user.id) == kManagerCode && user.code.trimmed() != kManagerCode)
        throw TRefusalError(QStringLiteral("Le code de l'utilisateur MANAGER ne peut pas être modifié !"));
    // Without the password the stored one stays as it is (it may have been
    // set, as typed, by the password change).
    db::Query& q = withPassword
        ? KeptStatement(m_updateWithPassword, QStringLiteral("UPDATE T_USERS SET NOM=:NOM, PRENOM=:PRENOM, "
                                                             "USER_ID=:USER_ID, TYPE_USER=:TYPE_USER, PW=:PW "
                                                             "WHERE ID_USER=:ID_USER"))
        : KeptStatement(m_update, QStringLiteral("UPDATE T_USERS SET NOM=:NOM, PRENOM=:PRENOM, USER_ID=:USER_ID, "
                                                 "TYPE_USER=:TYPE_USER WHERE ID_USER=:ID_USER"));
    q.setParam(QStringLiteral("NOM"), user.nom);
    q.setParam(QStringLiteral("PRENOM"), user.prenom);
    q.setParam(QStringLiteral("USER_ID"), user.code);
    q.setParam(QStringLiteral("TYPE_USER"), user.type);
    // PW is bound only for the statement that contains it.
    if (withPassword)
        q.setParam(QStringLiteral("PW"), user.password);
    q.setParam(QStringLiteral("ID_USER"), user.id);
    // ExecOnRow applies the update to the user's row, as Delete does with its user row.
    ExecOnRow(q);
}

int TAccountStore::SetPassword(int idUser, const QString& password)
{
    db::Query& q = KeptStatement(m_password, QStringLiteral("UPDATE T_USERS SET PW=:PW WHERE ID_USER=:ID_USER"));
    q.setParam(QStringLiteral("PW"), password);
    q.setParam(QStringLiteral("ID_USER"), idUser);
    q.exec();
    // Returns 0 when no user has that id.
    return q.rowsAffected();
}

// Creates the MANAGER account named ADMIN ADMIN, whose code DeleteRefusalOf and Update protect.
void TAccountStore::InsertDefaultUser()
{
    db::Query& q = KeptStatement(m_default, QStringLiteral("INSERT INTO T_USERS       (NOM, PRENOM, USER_ID, PW, ACCESS) "
                                                           "VALUES(:NOM, :PRENOM, :USER_ID, :PW, :ACCESS)"));
    q.setParam(QStringLiteral("NOM"), QStringLiteral("ADMIN"));
    q.setParam(QStringLiteral("PRENOM"), QStringLiteral("ADMIN"));
    q.setParam(QStringLiteral("USER_ID"), QStringLiteral("MANAGER"));
    q.setParam(QStringLiteral("PW"), QStringLiteral(""));
    q.setParam(QStringLiteral("ACCESS"), 9);
    q.exec();
}

void TAccountStore::Delete(int idUser)
{
    // Decided on the user locked: nobody can change his code meanwhile.
    if (!LockRow(QStringLiteral("T_USERS"), QStringLiteral("ID_USER"), idUser))
        throw ERowChanged(true);
    // A missing stored code is checked as an empty string, so only the current-user rule can
    // refuse.
    if (const TVerdict refusal = DeleteRefusalOf(idUser, StoredCode(idUser).value_or(QString())))
        throw TRefusalError(*refusal);
    // The user's rights are deleted first, then the user.
    for (auto [slot, sql] : {std::pair{&m_deleteRights, "DELETE FROM T_SECUR WHERE ID_USER=:ID_USER"},
                             std::pair{&m_delete, "DELETE FROM T_USERS WHERE ID_USER=:ID_USER"}}) {
        db::Query& q = KeptStatement(*slot, QString::fromLatin1(sql));
        q.setParam(QStringLiteral("ID_USER"), idUser);
        // The user must still be there; he may have no rights.
        if (slot == &m_delete)
            ExecOnRow(q);
        else
            q.exec();
    }
}

void TAccountStore::SetAccess(int idUser, const QString& objectName, int access)
{
    db::Query& q = KeptStatement(m_access, QStringLiteral("UPDATE T_SECUR SET TYPE_ACCES=:TYPE_ACCES "
                                                          "WHERE ID_USER=:ID_USER AND OBJECT_NAME=:OBJECT_NAME"));
    q.setParam(QStringLiteral("TYPE_ACCES"), access);
    q.setParam(QStringLiteral("ID_USER"), idUser);
    q.setParam(QStringLiteral("OBJECT_NAME"), objectName);
    // The right for this user and object must exist.
    ExecOnRow(q);
}

bool TAccountStore::LockUser(int idUser)
{
    return LockRow(QStringLiteral("T_USERS"), QStringLiteral("ID_USER"), idUser);
}

int TAccountStore::UserType(int idUser)
{
    db::Query& q = KeptStatement(m_userType, QStringLiteral("SELECT TYPE_USER FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.setParam(QStringLiteral("ID_USER"), idUser);
    q.open();
    // Returns 0 when no user has that id.
    const int type = q.isEmpty() ? 0 : int(q.asInt(QStringLiteral("TYPE_USER")));
    q.close();
    return type;
}

QList<TRightsRow> TAccountStore::RightsRows(int idUser)
{
    db::Query& q = KeptStatement(m_rights, QStringLiteral("SELECT ID_SECUR, OBJECT_NAME, TYPE_ACCES FROM T_SECUR\n"
                                                          "WHERE ID_USER=:ID_USER ORDER BY ID_SECUR"));
    q.setParam(QStringLiteral("ID_USER"), idUser);
    q.open();
    QList<TRightsRow> rows;
    // The list is reserved to the query's row count before it is filled; the rows come in ID_SECUR
    // order with trimmed object names.
    rows.reserve(q.rowCount());
    for (q.first(); !q.eof(); q.next())
        rows.append(TRightsRow{q.asInt(QStringLiteral("ID_SECUR")), q.asString(QStringLiteral("OBJECT_NAME")).trimmed(),
                               int(q.asInt(QStringLiteral("TYPE_ACCES")))});
    q.close();
    return rows;
}

void TAccountStore::InsertRight(int idUser, const QString& key, const QString& description, int access, int level,
                             int childCount)
{
    db::Query& q = KeptStatement(
        m_insertRight,
        QStringLiteral("INSERT INTO T_SECUR       (ID_SECUR, ID_USER, OBJECT_TYPE, OBJECT_NAME,        "
                       "OBJECT_DESC, TYPE_ACCES, TV_LEVEL, NB_CHILD) VALUES(:ID_SECUR, :ID_USER, "
                       ":OBJECT_TYPE, :OBJECT_NAME,        :OBJECT_DESC, :TYPE_ACCES, :TV_LEVEL, :NB_CHILD)"));
    q.setParam(QStringLiteral("ID_SECUR"), 0);   // the trigger assigns the key
    q.setParam(QStringLiteral("ID_USER"), idUser);
    // Every right is inserted with OBJECT_TYPE 0.
    q.setParam(QStringLiteral("OBJECT_TYPE"), 0);
    q.setParam(QStringLiteral("OBJECT_NAME"), key);
    q.setParam(QStringLiteral("OBJECT_DESC"), description);
    q.setParam(QStringLiteral("TYPE_ACCES"), access);
    q.setParam(QStringLiteral("TV_LEVEL"), level);
    q.setParam(QStringLiteral("NB_CHILD"), childCount);
    q.exec();
}

void TAccountStore::DeleteRight(qint64 idSecur)
{
    db::Query& q = KeptStatement(m_deleteRight, QStringLiteral("DELETE FROM T_SECUR WHERE ID_SECUR=:ID_SECUR"));
    q.setParam(QStringLiteral("ID_SECUR"), idSecur);
    // Executed without ExecOnRow, so a key that matches no row deletes nothing and is not an
    // error.
    q.exec();
}
