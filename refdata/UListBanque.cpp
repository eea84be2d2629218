/*
 * Lists the banks in a TRefListForm window and lets the user open, delete or pick one. The
 * constructor sets up two columns keyed on ID_BANQUE and a reader that TBankStore fills on every
 * reload; FormShow fills the status bar and reads the rows. RunRecordWindow, DeleteCurrent and
 * SetResults each work on the model's current row. SetResults fills IdBanque and NomBanque for the
 * caller.
 */
#include "refdata/UListBanque.h"

#include "data/MenuItems.h"
#include "refdata/RefDataStore.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "security/Rights.h"
#include "refdata/UBanqueSQL.h"
#include "ui/FormKit.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

// Returns true only when the bank was deleted; the store's refusal, if any, is worked out before
// the question is asked.
bool DeleteBank(qint64 idBanque)
{
    // A beneficiary may be given the bank while the question is on screen:
    // the store decides again on the bank locked.
    TBankStore banks;
    return ConfirmAndDeleteUnless(banks.DeleteRefusal(idBanque),
                                  QStringLiteral("Etes-vous sûr de vouloir supprimer cette banque ?"),
                                  [&] { banks.Delete(idBanque); });
}

TfrmListBanque::TfrmListBanque(QWidget* parent) : TRefListForm(Options{}, parent)
{
    setObjectName(QStringLiteral("frmListBanque"));
    setWindowTitle(QStringLiteral("Banques"));
    resize(560, 480);
    // grdBanque and PopMnClient are only other names for the base form's grid and popup menu.
    grdBanque = grid();
    grdBanque->setObjectName(QStringLiteral("grdBanque"));
    PopMnClient = PopMenu;
    PopMnClient->setObjectName(QStringLiteral("PopMnClient"));
    btnModif->setToolTip(QStringLiteral("Mise à jour des banques"));

    model()->addColumn(QStringLiteral("RS"), QStringLiteral("Raison sociale"));
    model()->addColumn(QStringLiteral("DIMINUTIF"), QStringLiteral("Diminutif"));
    model()->setKeyFields({QStringLiteral("ID_BANQUE")});
    model()->setRowTint(EvenRowTint(QColor(0xF5, 0xF5, 0xF5)));
    SetSelectionColors(grdBanque, QColor(0, 0, 128), Qt::white);
    // Column 0 is RS, the company name, which takes most of the 560-pixel width.
    grdBanque->setColumnWidth(0, 380);

    // The lambda runs on each reload, so every reload reads the banks from the store afresh.
    model()->setReader([this] { return m_banks.ReadAll(); });
    // Status panel 2 shows the row count followed by " Banque(s)".
    FollowRowCount(model(), stBar, 2, QStringLiteral(" Banque(s)"));
}

TfrmListBanque::~TfrmListBanque() = default;

void TfrmListBanque::FormShow()
{
    stBar->SetPanel(0, CurrentUserCode);
    stBar->SetPanel(1, FiscalYear);
    model()->reload();
}

void TfrmListBanque::UpdateButtons()
{
    TRefListForm::UpdateButtons();
    // Until the record window has been run once, the base class alone decides the Modif button;
    // after that, it and its menu entry are off on an empty list.
    if (m_modifFollowsRows) {
        const bool rows = !model()->isEmpty();
        btnModif->setEnabled(rows);
        mnModif->setEnabled(rows);
    }
}

void TfrmListBanque::RunRecordWindow()
{
    TfrmBanqueSQL f(this);
    // An empty list opens the record window with id 0.
    f.IdBanque = model()->isEmpty() ? 0 : TBankStore::BankOf(model()->current()).id;
    f.exec();
    // Back from the record window, "Ajouter/Modifier" follows the rows too.
    m_modifFollowsRows = true;
}

void TfrmListBanque::DeleteCurrent()
{
    // The write right on the bank menu item is checked for the current user before the question is
    // asked.
    if (!CanWrite(MenuItem::mnBanque, CurrentUserId))
        DenyWriteAccess();
    if (DeleteBank(TBankStore::BankOf(model()->current()).id)) {
        model()->refresh();
        // After a deletion the first row becomes current.
        model()->setCurrentRow(0);
    }
}

void TfrmListBanque::SetResults(bool ok)
{
    // On cancel or an empty list the caller gets id 0 and an empty name.
    if (ok && !model()->isEmpty()) {
        const TBank bank = TBankStore::BankOf(model()->current());
        IdBanque = bank.id;
        NomBanque = bank.rs;
    } else {
        IdBanque = 0;
        NomBanque.clear();
    }
}
