/*
 * Lets the logged-in user change his own password, and counts failed checks of the old one. The
 * dialog shows the session's user when first shown. On OK it refuses the built-in accounts and
 * users without write access to its menu item. It then checks the old password against the stored
 * row, rejects a new one with surrounding spaces, asks for confirmation and stores the new
 * password in one write operation. Failures are counted at module level: the count that reaches 3
 * closes the dialog as cancelled, and it carries into later dialogs until
 * ResetPasswordCheckFailures runs.
 */
#include "security/UChangePassWord.h"

#include "security/AccountStore.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "ui/ListRecordPattern.h"
#include "core/MessageBox.h"
#include "data/AccessRights.h"
#include "data/WriteGuard.h"
#include "security/UPassWord.h"
#include "ui/FormKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One counter for every dialog of the process; closing a dialog leaves it as it is.
int g_checkFailures = 0;

} // namespace

int PasswordCheckFailureCount() { return g_checkFailures; }
void ResetPasswordCheckFailures() { g_checkFailures = 0; }

bool CheckPassword(const QString& userCode, const QString& password)
{
    // The stored row matches only when its code and password, trimmed, equal the typed ones
    // exactly; a text longer than its column never matches.
    return TAccountStore::PasswordMatches(userCode, password);
}

TfrmChangePassWord::TfrmChangePassWord(QWidget* parent)
    : QDialog(parent)
{
    SetLoginDialogBorder(this, "frmChangePassWord", QStringLiteral("Changement du mot de passe"));

    lUser = new QLabel(this);
    lUser->setObjectName(QStringLiteral("lUser"));
    QFont bold = lUser->font();
    bold.setBold(true);
    lUser->setFont(bold);
    lUser->setStyleSheet(QStringLiteral("color: navy;"));

    lOldPW = new QLabel(QStringLiteral("Ancien : "), this);
    edOldPW = NewPasswordEdit(this, "edOldPW");
    lOldPW->setBuddy(edOldPW);

    lNewPW = new QLabel(QStringLiteral("Nouvveau : "), this);
    edNewPW = NewPasswordEdit(this, "edNewPW");
    lNewPW->setBuddy(edNewPW);

    // Switches the echo of the new password only; without focus, clicking it leaves the cursor in
    // the edit being typed.
    btnClair = new QToolButton(this);
    btnClair->setObjectName(QStringLiteral("btnClair"));
    btnClair->setCheckable(true);
    btnClair->setText(QStringLiteral("abc"));
    btnClair->setToolTip(QStringLiteral("Mot de passe en clair"));
    btnClair->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout;
    grid->addWidget(lOldPW, 0, 0, Qt::AlignRight);
    grid->addWidget(edOldPW, 0, 1);
    grid->addWidget(lNewPW, 1, 0, Qt::AlignRight);
    grid->addWidget(edNewPW, 1, 1);
    grid->addWidget(btnClair, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(lUser);
    main->addLayout(grid);
    main->addLayout(NewOkCancelRow(this, btnOk, btnCancel));
    setFixedWidth(330);

    connect(btnClair, &QToolButton::toggled, this, Guarded([this] { btnClairClick(); }));
    connect(btnOk, &QPushButton::clicked, this, Guarded([this] { btnOkClick(); }));
    // Cancel closes with mrCancel, like reject, so every way out gives the same code.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfrmChangePassWord::~TfrmChangePassWord() = default;

int TfrmChangePassWord::Execute(QWidget* parent)
{
    TfrmChangePassWord dlg(parent);
    return dlg.exec();
}

void TfrmChangePassWord::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_shown keeps FormShow to the first show; a dialog hidden and shown again keeps its texts
    // and focus.
    if (!m_shown) {
        m_shown = true;
        RunGuarded([this] { FormShow(); });
    }
}

void TfrmChangePassWord::FormShow()
{
    // For user 12, the label reads "12 : ", then the last name, a blank and the first name.
    lUser->setText(QString::number(CurrentUserId) + QStringLiteral(" : ") + CurrentUserLastName
                   + QStringLiteral(" ") + CurrentUserFirstName);
    edOldPW->setFocus();
}

void TfrmChangePassWord::btnClairClick()
{
    edNewPW->setEchoMode(btnClair->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TfrmChangePassWord::btnOkClick()
{
    // The built-in accounts have no T_USERS row: their password cannot change here.
    if (IsBuiltInManager || IsBuiltInAdmin) {
        ShowMessageBox(QStringLiteral("Le mot de passe d'un compte intégré (MANAGER, ADMIN) ne peut pas être modifié !"),
                       mtWarning, MsgButton::OK);
        Abort();
    }
    // The right checked is write access on this dialog's own menu item, for the session's user.
    if (!CanWrite(MenuItem::mnChangePassWord, CurrentUserId))
        DenyWriteAccess();
    // The code checked is the one typed at login (CurrentUserCode), not one read back from the
    // user's row.
    if (!CheckPassword(CurrentUserCode, edOldPW->text())) {
        ShowMessageBox(QStringLiteral("Mot de Passe incorrect !"), mtWarning, MsgButton::OK);
        ++g_checkFailures;
        // The third failure closes the dialog; with the counter not reset, any later dialog closes
        // on its first failure, since the count is already 3 or more.
        if (g_checkFailures >= 3)
            done(mrCancel);
        else
            edOldPW->setFocus();
        return;
    }
    // The login compares the stored password trimmed with the typed one: a
    // password with surrounding spaces could never be typed back.
    if (edNewPW->text() != edNewPW->text().trimmed()) {
        ShowMessageBox(QStringLiteral("Le nouveau mot de passe ne doit ni commencer ni finir par un espace !"),
                       mtWarning, MsgButton::OK);
        edNewPW->setFocus();
        Abort();
    }
    // Answering No returns to the dialog with nothing written, and the edits keep their texts.
    if (ShowMessageBox(QStringLiteral("Confirmer le changement du mot de passe ?"), mtConfirmation,
                       MsgButton::Yes | MsgButton::No) != mrYes)
        return;
    bool found = false;
    {
        TWriteGuard write;
        // SetPassword returns the number of rows changed; the commit runs even when that is 0.
        found = TAccountStore().SetPassword(CurrentUserId, edNewPW->text()) > 0;
        write.Commit();
    }
    if (!found) {
        // The user's row is gone (deleted meanwhile): nothing was changed.
        ShowMessageBox(QStringLiteral("Utilisateur introuvable : le mot de passe n'a pas été modifié !"), mtWarning,
                       MsgButton::OK);
        Abort();
    }
    done(mrOk);
}

// Escape and the close box end the dialog with mrCancel rather than QDialog's own rejected code.
void TfrmChangePassWord::reject()
{
    done(mrCancel);
}
