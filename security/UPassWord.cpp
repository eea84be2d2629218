/*
 * Runs the login and the session's user around it. CheckLogin tries the two built-in accounts,
 * compared by SHA-256 hash, and then the T_USERS rows, and fills the session's current-user
 * values. CreateDefaultUserIfNone stores the MANAGER row when the table is empty.
 * TakeSessionUserFromYear binds the session's code to a user of the year now open. TfrmPassWord
 * does its first-show work before the window appears; OK runs CheckLogin, sets the system date
 * when one was picked, and the third failure closes the dialog. The helpers for the password edit,
 * the border and the OK/Cancel row are shared with the password change dialog.
 */
#include "security/UPassWord.h"

#include "security/AccountStore.h"

#include "controls/FxLabel.h"
#include "core/GlobalState.h"
#include "core/Guard.h"
#include "ui/FormKit.h"
#include "ui/ListRecordPattern.h"
#include "core/MessageBox.h"
#include "data/AccessRights.h"
#include "data/WriteGuard.h"
#include "controls/Gradient.h"
#include "platform/SystemDate.h"

#include <QCryptographicHash>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Counts failures over every login dialog of the process until ResetLoginFailures is called.
int g_loginFailures = 0;

// SHA-256 of the built-in accounts' passwords: the passwords themselves are not
// kept in the program.
constexpr char kManagerHash[] = "dd8a330e326b8381bda9fcf45e36f35b11ecb76dcac8fbd5c95172a3283f5ef1";
constexpr char kAdminHash[] = "d0011ca2f941b50d3600c53c86a515eca78548f59499a2c0a41c9f6bb60da183";

// The hash is taken over the UTF-8 bytes of the password as typed, without trimming, and compared
// as lowercase hexadecimal, the form toHex produces.
bool MatchesHash(const QString& password, const char* hexHash)
{
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    return digest.toHex() == QByteArray(hexHash);
}

// Masks password edits with "°" instead of the platform's bullet.
class DegreeMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x00B0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Shows a password edit masked with "°".
void ApplyDegreeMask(QLineEdit* edit)
{
    // QWidget::setStyle does not take ownership of the style, so the edit is made its parent and
    // deletes it.
    auto* style = new DegreeMaskStyle;
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

// The session's user becomes the user of `row`: his key, access level and names.
void TakeSessionUser(const TLoginRow& row)
{
    CurrentUserId = row.id;
    // The stored access level is narrowed to the 16-bit session value.
    CurrentUserAccess = std::int16_t(row.access);
    CurrentUserLastName = row.nom;
    CurrentUserFirstName = row.prenom;
}

} // namespace

QLineEdit* NewPasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // At most kMaxPassword (10) characters can be typed, so a typed password never exceeds the
    // column.
    LimitText(edit, TAccountStore::kMaxPassword);
    ApplyDegreeMask(edit);
    return edit;
}

void SetLoginDialogBorder(QDialog* dialog, const char* name, const QString& caption)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint);
    dialog->setModal(true);
}

QHBoxLayout* NewOkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(QStringLiteral("btnOk"));
    // As the default button, OK is pressed by Enter from any edit of the dialog.
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Annuler"), parent);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

int LoginFailureCount() { return g_loginFailures; }
void ResetLoginFailures() { g_loginFailures = 0; }

bool CheckLogin(const QString& userCode, const QString& password)
{
    TWaitCursor wait;
    // Cleared first, so a failed attempt made after a built-in login leaves neither flag set.
    IsBuiltInManager = false;
    IsBuiltInAdmin = false;

    // The code is compared exactly, case and blanks included: "manager" or "MANAGER " falls
    // through to the T_USERS lookup.
    const bool manager = userCode == QLatin1String("MANAGER") && MatchesHash(password, kManagerHash);
    const bool admin = !manager && userCode == QLatin1String("ADMIN") && MatchesHash(password, kAdminHash);
    if (manager || admin) {
        IsBuiltInManager = manager;
        IsBuiltInAdmin = admin;
        // A built-in account gets access 9, key 0 and no names, since it has no user row.
        CurrentUserAccess = 9;
        CurrentUserId = 0;
        CurrentUserLastName.clear();
        CurrentUserFirstName.clear();
        return true;
    }

    // Only a real match touches the current-user values.
    const std::optional<TLoginRow> row = TAccountStore::FindLogin(userCode, password);
    // On a failure the current-user values stay those of the previous session, but the built-in
    // flags were already cleared.
    if (!row)
        return false;
    TakeSessionUser(*row);
    return true;
}

// True only when this call stored the MANAGER row; any existing user makes it a no-op.
bool CreateDefaultUserIfNone()
{
    TAccountStore users;
    if (users.AnyUser())
        return false;
    // The check runs before the write operation opens; only the insert is inside it.
    TWriteGuard write;
    users.InsertDefaultUser();
    write.Commit();
    return true;
}

TYearSession TakeSessionUserFromYear()
{
    // A built-in session keeps its values; only the default user of this year is ensured.
    if (IsBuiltInManager || IsBuiltInAdmin) {
        CreateDefaultUserIfNone();
        return TYearSession::BuiltIn;
    }
    CurrentUserAccess = 0;
    CurrentUserLastName.clear();
    CurrentUserFirstName.clear();
    // The default user is made as before a login, by nobody of the year;
    // then the session is nobody until its code is found, so that a failure
    // on the way leaves it writing nothing.
    CurrentUserId = 0;
    try {
        CreateDefaultUserIfNone();
    } catch (...) {
        CurrentUserId = NoYearUser;
        throw;
    }
    CurrentUserId = NoYearUser;
    // Looked up by code alone, password ignored: the code typed at login carries over to the
    // year's database.
    const std::optional<TLoginRow> row = TAccountStore::FindUser(CurrentUserCode);
    // NotAUser leaves the session with no names, access 0 and the key NoYearUser.
    if (!row)
        return TYearSession::NotAUser;
    TakeSessionUser(*row);
    return TYearSession::User;
}

TfrmPassWord::TfrmPassWord(QWidget* parent)
    : QDialog(parent)
{
    SetLoginDialogBorder(this, "frmPassWord", QStringLiteral("Mot de passe"));

    Gradient = new TGradient(this);
    Gradient->setObjectName(QStringLiteral("Gradient"));
    Gradient->SetColorBegin(QColor(255, 255, 255));
    Gradient->SetColorEnd(QColor(0xC8, 0xD7, 0xF0));
    Gradient->SetStyle(gsLinearV);
    Gradient->setFixedHeight(48);

    lBienvenue = MakeEffectLabel(Gradient, "lBienvenue",
                                 QStringLiteral("Bienvenue dans Vorel, la gestion des finances publiques !"), tsRecessed,
                                 QColor(0, 0, 0x80));
    auto* gradLayout = new QHBoxLayout(Gradient);
    gradLayout->setContentsMargins(16, 0, 16, 0);
    gradLayout->addWidget(lBienvenue, 0, Qt::AlignCenter);

    lUserId = new QLabel(QStringLiteral("Utilisateur : "), this);
    // The code field starts as MANAGER and holds at most kMaxUserCode (20) characters, the
    // column's length.
    edUserId = new QLineEdit(QStringLiteral("MANAGER"), this);
    edUserId->setObjectName(QStringLiteral("edUserId"));
    edUserId->setMaxLength(TAccountStore::kMaxUserCode);
    lUserId->setBuddy(edUserId);

    lPassword = new QLabel(QStringLiteral("Mot de passe : "), this);
    edPassword = NewPasswordEdit(this, "edPassword");
    lPassword->setBuddy(edPassword);

    lDate = new QLabel(QStringLiteral("Nous sommes le : "), this);
    DatePicker = new QDateEdit(this);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DatePicker->setCalendarPopup(true);
    lDate->setBuddy(DatePicker);

    lNB = MakeEffectLabel(this, "lNB", QStringLiteral("N.B : Veuillez  vérifier la date du jour SVP."), tsRecessed,
                          QColor(0x80, 0, 0));

    // The three fields share one column, as wide as a code or a date needs.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const QList<QPair<QLabel*, QWidget*>> rows = {{lUserId, edUserId}, {lPassword, edPassword}, {lDate, DatePicker}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r, 0, Qt::AlignRight);
        grid->addWidget(rows[r].second, r, 1);
        // The three fields share one fixed width of 170, and the empty third column takes any
        // extra width.
        rows[r].second->setFixedWidth(170);
    }
    grid->setColumnStretch(2, 1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 12, 16, 12);
    body->setSpacing(10);
    body->addLayout(grid);
    body->addWidget(lNB, 0, Qt::AlignHCenter);
    body->addLayout(NewOkCancelRow(this, btnOk, btnCancel));

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(Gradient);
    main->addLayout(body);
    // The dialog keeps the size its contents need.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(DatePicker, &QDateEdit::dateChanged, this, Guarded([this] { DatePickerChange(); }));
    connect(btnOk, &QPushButton::clicked, this, Guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
}

TfrmPassWord::~TfrmPassWord() = default;

int TfrmPassWord::Execute(QWidget* parent)
{
    TfrmPassWord dlg(parent);
    return dlg.exec();
}

void TfrmPassWord::setVisible(bool visible)
{
    // The showing work runs before the window appears: the default user's
    // commit processes pending events, which must not reach a window whose
    // size is not settled yet (a window system could then impose its default).
    if (visible && !m_shown) {
        m_shown = true;
        FormShow();
    }
    QDialog::setVisible(visible);
}

void TfrmPassWord::FormShow()
{
    // A database error here is shown in the standard error box; the dialog stays usable.
    RunGuarded([] {
        // When the default user has just been stored, the code field below shows MANAGER.
        if (CreateDefaultUserIfNone())
            CurrentUserCode = TAccountStore::kManagerCode;
    });

    {
        // Blocked so that setting today's date is not taken for a change made by the user.
        const QSignalBlocker block(DatePicker);
        DatePicker->setDate(QDate::currentDate());
    }
    m_dateChanged = false;
    // A blank code falls back to MANAGER.
    edUserId->setText(CurrentUserCode.trimmed().isEmpty() ? QStringLiteral("MANAGER") : CurrentUserCode);
    edPassword->setFocus();
}

void TfrmPassWord::DatePickerChange()
{
    m_dateChanged = true;
}

void TfrmPassWord::btnOkClick()
{
    // The typed code becomes the session's code before the check, and it stays so when the check
    // fails.
    CurrentUserCode = edUserId->text();
    if (CheckLogin(CurrentUserCode, edPassword->text())) {
        // The system date is set only after a successful login, and only when the user changed the
        // picker.
        if (m_dateChanged) {
            // The day picked, at the current time of day. A refusal (no privilege)
            // has no visible effect.
            platform::SetLocalDateTime(QDateTime(DatePicker->date(), QTime::currentTime()));
        }
        done(mrOk);
        return;
    }
    ShowMessageBox(QStringLiteral("Combinaison Utilisateur et Mot de Passe incorrecte !"), mtWarning,
                   MsgButton::OK);
    ++g_loginFailures;
    // The failure that brings the count to 3 closes the dialog; earlier ones leave it open for
    // another try.
    if (g_loginFailures >= 3) {
        done(mrCancel);
        return;
    }
    edPassword->setFocus();
    // The wrong password is selected, so the next typing replaces it.
    edPassword->selectAll();
}

void TfrmPassWord::btnCancelClick()
{
    done(mrCancel);
}

// Escape and the close box end the dialog with mrCancel, as the Cancel button does.
void TfrmPassWord::reject()
{
    done(mrCancel);
}
