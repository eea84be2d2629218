/*
 * Runs the beneficiary record window. It lays out the fields, fills the grade, wilaya, bank and
 * agency boxes from TBeneficiaryStore's choice lists, shows the current row of the store's
 * ReadAll() through BeneficiaryOf, and saves or deletes the shown beneficiary. The type box's
 * index is the type's stored number, and the service box's index is the stored service kind. The
 * grade, wilaya, bank and agency boxes carry their keys as item data. OpenRows fills the choice
 * boxes before the rows are read, so that ShowCurrent finds the keys it selects; the buttons
 * beside the boxes open the list windows and refill their box afterwards.
 */
#include "refdata/UBenef.h"

#include "refdata/RefDataStore.h"

#include "core/Guard.h"
#include "core/MessageBox.h"
#include "data/WriteGuard.h"
#include "refdata/UListBanque.h"
#include "refdata/UListBenef.h"
#include "refdata/UListTable.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The type box lists the types at their stored number.
int TypeIndex(BeneficiaryType type)
{
    return toDb(type);
}

} // namespace

// The key held by the selected item, or -1 when nothing is selected or the item has no data; -1
// stands for none, as in TBeneficiary.
qint64 ComboKey(const QComboBox* box)
{
    if (box->currentIndex() < 0)
        return -1;
    const QVariant v = box->currentData();
    return v.isValid() ? v.toLongLong() : -1;
}

// Selects the item whose data equals `key`. A key not in the box, -1 among them, leaves nothing
// selected, since findData then gives -1.
void SetComboKey(QComboBox* box, qint64 key)
{
    box->setCurrentIndex(box->findData(QVariant(key)));
}

TfrmBenef::TfrmBenef(QWidget* parent)
    : TRefRecordForm(Options{.hasDelete = true,
                             .hasNavigator = true,
                             .popupIsContextMenu = false,
                             .closeQuestion = cqSaveAndStay,
                             .navigatorInEditModes = true},
                     parent)
{
    setObjectName(QStringLiteral("frmBenef"));
    setWindowTitle(QStringLiteral("Fiche Bénéficiaire"));
    resize(760, 430);

    QWidget* p = pnlMain;
    auto* g = new QGridLayout(p);
    g->setContentsMargins(12, 12, 12, 12);
    g->setHorizontalSpacing(8);
    auto label = [p](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, p);
        l->setBuddy(buddy);
        return l;
    };

    mmNom = new QPlainTextEdit(p);
    mmNom->setObjectName(QStringLiteral("mmNom"));
    mmNom->setTabChangesFocus(true);
    mmNom->setFixedHeight(mmNom->fontMetrics().lineSpacing() * 2 + 12);
    LimitPlainText(mmNom, 150);
    cmbTypeBen = MakeCombo(p, "cmbTypeBen");
    cmbTypeBen->addItems({QStringLiteral("FOURNISSEUR"), QStringLiteral("EMPLOYE"), QStringLiteral("AUTRE")});
    cmbService = MakeCombo(p, "cmbService");
    cmbService->addItems({QStringLiteral("PRESTATION"), QStringLiteral("FOURNITURE"), QStringLiteral("AUTRE")});
    cmbGrade = MakeCombo(p, "cmbGrade");
    lServiceGrade = new QLabel(QStringLiteral("Type service : "), p);
    lServiceGrade->setObjectName(QStringLiteral("lServiceGrade"));
    edAdr = MakeEdit(p, "edAdr", 150);
    edVille = MakeEdit(p, "edVille", 30);
    cmbWil = MakeCombo(p, "cmbWil");
    btnGetWil = MakeButton(p, "btnGetWil", QStringLiteral("..."), QStringLiteral("Wilayas"));
    edTel = MakeEdit(p, "edTel", 40);
    edFax = MakeEdit(p, "edFax", 40);
    cmbBnq = MakeCombo(p, "cmbBnq");
    btnBnq = MakeButton(p, "btnBnq", QStringLiteral("..."), QStringLiteral("Banques"));
    cmbAgence = MakeCombo(p, "cmbAgence");
    btnAgence = MakeButton(p, "btnAgence", QStringLiteral("..."), QStringLiteral("Agences bancaires"));
    edCpt = MakeEdit(p, "edCpt", 60);
    edRC = MakeEdit(p, "edRC", 40);
    edMF = MakeEdit(p, "edMF", 40);
    edAI = MakeEdit(p, "edAI", 30);
    for (QPushButton* b : {btnGetWil, btnBnq, btnAgence})
        b->setFixedWidth(32);

    int row = 0;
    g->addWidget(label(QStringLiteral("Nom/R.Soc.: "), mmNom), row, 0);
    g->addWidget(mmNom, row++, 1, 1, 5);
    g->addWidget(label(QStringLiteral("Type Bénéf.: "), cmbTypeBen), row, 0);
    g->addWidget(cmbTypeBen, row++, 1);
    // The service and grade boxes share one place, under the type box.
    g->addWidget(lServiceGrade, row, 0);
    g->addWidget(cmbService, row, 1);
    g->addWidget(cmbGrade, row++, 1);
    g->addWidget(label(QStringLiteral("Adresse : "), edAdr), row, 0);
    g->addWidget(edAdr, row++, 1, 1, 5);
    g->addWidget(label(QStringLiteral("Ville : "), edVille), row, 0);
    g->addWidget(edVille, row, 1);
    g->addWidget(label(QStringLiteral("Wilaya : "), cmbWil), row, 2);
    g->addWidget(cmbWil, row, 3, 1, 2);
    g->addWidget(btnGetWil, row++, 5);
    g->addWidget(label(QStringLiteral("Tél : "), edTel), row, 0);
    g->addWidget(edTel, row, 1);
    g->addWidget(label(QStringLiteral("Fax : "), edFax), row, 2);
    g->addWidget(edFax, row++, 3, 1, 2);
    g->addWidget(label(QStringLiteral("Banque : "), cmbBnq), row, 0);
    g->addWidget(cmbBnq, row, 1, 1, 4);
    g->addWidget(btnBnq, row++, 5);
    g->addWidget(label(QStringLiteral("Agence : "), cmbAgence), row, 0);
    g->addWidget(cmbAgence, row, 1, 1, 4);
    g->addWidget(btnAgence, row++, 5);
    g->addWidget(label(QStringLiteral("R.I.B : "), edCpt), row, 0);
    g->addWidget(edCpt, row++, 1, 1, 5);
    g->addWidget(label(QStringLiteral("R.C : "), edRC), row, 0);
    g->addWidget(edRC, row, 1);
    g->addWidget(label(QStringLiteral("M.F : "), edMF), row, 2);
    g->addWidget(edMF, row, 3);
    g->addWidget(label(QStringLiteral("A.I : "), edAI), row, 4);
    g->addWidget(edAI, row++, 5);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);
    g->setRowStretch(row, 1);
    // The grade box starts hidden, and the service box is shown until a row or the type box says
    // employee.
    cmbGrade->hide();

    // The window's rows are every beneficiary from ReadAll(), keyed by ID_BEN; the same store also
    // serves the choice lists and the writes.
    SetOwnRows([this] { return m_store.ReadAll(); }, QStringLiteral("ID_BEN"));
    SetRowTable(QStringLiteral("BENEF"));

    // activated fires only on a user's choice, not when ShowCurrent sets the index, so ShowCurrent
    // calls ShowGradeBox itself.
    connect(cmbTypeBen, &QComboBox::activated, this, Guarded([this] { cmbTypeBenCloseUp(); }));
    connect(btnBnq, &QPushButton::clicked, this, Guarded([this] { btnBnqClick(); }));
    connect(btnAgence, &QPushButton::clicked, this, Guarded([this] { btnAgenceClick(); }));
    connect(btnGetWil, &QPushButton::clicked, this, Guarded([this] { btnGetWilClick(); }));
}

TfrmBenef::~TfrmBenef() = default;

void TfrmBenef::FillChoices(QComboBox* box, const QList<TChoice>& choices)
{
    // The chosen key is kept across the refill: with 7 chosen and the new list still holding 7, 7
    // is selected again. A key gone from the list, such as a bank deleted meanwhile, leaves the
    // box empty.
    const qint64 chosen = ComboKey(box);
    box->clear();
    for (const TChoice& c : choices)
        box->addItem(c.second, QVariant(c.first));
    SetComboKey(box, chosen);
}

void TfrmBenef::OpenRows()
{
    // The boxes are filled before the rows are read, so that showing the row of IdBen can select
    // its keys.
    FillChoices(cmbGrade, m_store.Grades());
    FillChoices(cmbWil, m_store.Wilayas());
    FillChoices(cmbBnq, m_store.Banks());
    FillChoices(cmbAgence, m_store.Agencies());
    ReadOwnRows(IdBen);
}

void TfrmBenef::ShowGradeBox(bool employee)
{
    cmbGrade->setVisible(employee);
    cmbService->setVisible(!employee);
    lServiceGrade->setText(employee ? QStringLiteral("Grade : ") : QStringLiteral("Type service : "));
}

void TfrmBenef::cmbTypeBenCloseUp()
{
    // The box index is compared with the employee's stored number, since the box lists the types
    // at their stored number.
    ShowGradeBox(cmbTypeBen->currentIndex() == TypeIndex(BeneficiaryType::Employee));
}

void TfrmBenef::ShowCurrent()
{
    // With no rows, every field is emptied and IdBen is set to -1, so a save in edit mode finds no
    // key and writes nothing.
    if (RowsEmpty()) {
        IdBen = -1;
        cmbTypeBen->setCurrentIndex(-1);
        cmbService->setCurrentIndex(-1);
        ShowGradeBox(false);
        SetComboKey(cmbBnq, -1);
        SetComboKey(cmbAgence, -1);
        SetComboKey(cmbWil, -1);
        for (QLineEdit* e : {edAdr, edVille, edTel, edFax, edCpt, edRC, edMF, edAI})
            e->clear();
        mmNom->clear();
        return;
    }
    const TBeneficiary b = TBeneficiaryStore::BeneficiaryOf(Rows()->current());
    IdBen = b.id;
    const int type = TypeIndex(b.type);
    // A stored type number with no item in the box (below 0, or 3 and above with three items)
    // leaves the type box empty rather than selecting another type.
    cmbTypeBen->setCurrentIndex(type >= 0 && type < cmbTypeBen->count() ? type : -1);
    const qint64 serviceGrade = b.serviceGrade;
    // For an employee the shared value is a grade key, looked up in the grade box's data.
    // Otherwise it is the service kind, used as the service box's index, so a kind stored as NULL
    // (read as 0) shows the first kind.
    if (b.type == BeneficiaryType::Employee) {
        SetComboKey(cmbGrade, serviceGrade);
        ShowGradeBox(true);
    } else {
        cmbService->setCurrentIndex(serviceGrade >= 0 && serviceGrade < cmbService->count() ? int(serviceGrade) : -1);
        ShowGradeBox(false);
    }
    mmNom->setPlainText(b.nom);
    edAdr->setText(b.adr);
    edVille->setText(b.ville);
    SetComboKey(cmbWil, b.idWil);
    edTel->setText(b.tel);
    edFax->setText(b.fax);
    SetComboKey(cmbBnq, b.idBanque);
    SetComboKey(cmbAgence, b.idAgence);
    edCpt->setText(b.compte);
    edRC->setText(b.rc);
    edMF->setText(b.mf);
    edAI->setText(b.ai);
}

void TfrmBenef::ClearForInsert()
{
    // Type, grade, city, telephone and fax keep the values shown.
    mmNom->clear();
    // The service kind is cleared although the type stays, so it must be chosen again or confirmed
    // missing when saving.
    cmbService->setCurrentIndex(-1);
    SetComboKey(cmbBnq, -1);
    SetComboKey(cmbAgence, -1);
    SetComboKey(cmbWil, -1);
    for (QLineEdit* e : {edCpt, edAdr, edRC, edMF, edAI})
        e->clear();
    mmNom->setFocus();
}

void TfrmBenef::FocusForEdit()
{
    edAdr->setFocus();
}

void TfrmBenef::btnBnqClick()
{
    // The bank list opens for editing, not for choosing. After it closes, the bank box is
    // refilled, keeping the chosen bank if it still exists.
    TfrmListBanque f(this);
    f.SelectMode = false;
    f.exec();
    FillChoices(cmbBnq, m_store.Banks());
}

void TfrmBenef::btnAgenceClick()
{
    // The agency and wilaya lists use the generic code-table window, given one of the table and
    // key pairs that TCodeTableStore::IsCodeTable names.
    TfrmListTable f(this);
    f.CodeTable = QStringLiteral("AGENCE");
    f.KeyField = QStringLiteral("ID_AGENCE");
    f.FormCaption = QStringLiteral("Agences bancaires");
    f.SelectMode = false;
    f.exec();
    FillChoices(cmbAgence, m_store.Agencies());
}

void TfrmBenef::btnGetWilClick()
{
    TfrmListTable f(this);
    f.CodeTable = QStringLiteral("FWIL");
    f.KeyField = QStringLiteral("ID_WIL");
    f.FormCaption = QStringLiteral("Wilayas");
    f.SelectMode = false;
    f.exec();
    FillChoices(cmbWil, m_store.Wilayas());
}

void TfrmBenef::SaveRecord()
{
    // The name is stored upper-cased and trimmed, and is written back so the window shows what is
    // saved. Each check below aborts the save with the focus on the field at fault.
    const QString nom = mmNom->toPlainText().toUpper().trimmed();
    mmNom->setPlainText(nom);
    if (nom.isEmpty()) {
        ShowMessageBox(QStringLiteral("Le nom du bénéficiaire est manquant !"), mtWarning, MsgButton::OK);
        mmNom->setFocus();
        Abort();
    }
    // The type box index is the type's stored number, which fromDb turns back into the type below.
    const int type = cmbTypeBen->currentIndex();
    if (type < 0) {
        ShowInfo(QStringLiteral("Le type de Bénéficiaire est manquant !"));
        cmbTypeBen->setFocus();
        Abort();
    }
    qint64 serviceGrade = -1;
    // A missing grade or service kind only asks: OK keeps -1, saved as no grade or kind, and No
    // aborts with the focus on the box.
    if (type == TypeIndex(BeneficiaryType::Employee)) {
        serviceGrade = ComboKey(cmbGrade);
        if (serviceGrade < 0) {
            serviceGrade = -1;
            if (ShowMessageBox(QStringLiteral("Le grade du Bénéficiaire est manquant !\rContinuer ?"), mtWarning,
                               MsgButton::No | MsgButton::OK) == mrNo) {
                cmbGrade->setFocus();
                Abort();
            }
        }
    } else {
        // For the other types the service kind is the service box's index, 0, 1 or 2.
        serviceGrade = cmbService->currentIndex();
        if (serviceGrade < 0) {
            serviceGrade = -1;
            if (ShowMessageBox(QStringLiteral("Le type de service du Bénéficiaire est manquant !\rContinuer ?"),
                               mtWarning, MsgButton::No | MsgButton::OK) == mrNo) {
                cmbService->setFocus();
                Abort();
            }
        }
    }
    // The bank and the account number are required; the agency and the wilaya may stay at -1.
    const qint64 bank = ComboKey(cmbBnq);
    if (bank < 0) {
        ShowInfo(QStringLiteral("La Banque du bénéficiaire est manquante !"));
        cmbBnq->setFocus();
        Abort();
    }
    const QString compte = edCpt->text().toUpper().trimmed();
    edCpt->setText(compte);
    if (compte.isEmpty()) {
        ShowInfo(QStringLiteral("Le N° de compte du bénéficiaire est manquante !"));
        edCpt->setFocus();
        Abort();
    }

    const bool inserting = Mode() == emInsert;
    // An insert starts from key 0 and takes the key that Insert returns. An edit with no current
    // row or no key writes nothing.
    qint64 key = inserting ? 0 : IdBen;
    if (!inserting && (RowsEmpty() || key < 0))
        return;
    TWaitCursor wait;
    TBeneficiary b;
    b.id = key;
    b.nom = nom;
    b.type = fromDb<BeneficiaryType>(type);
    b.serviceGrade = serviceGrade;
    b.adr = edAdr->text().trimmed();
    b.ville = edVille->text().trimmed();
    b.idWil = ComboKey(cmbWil);
    b.tel = edTel->text().trimmed();
    b.fax = edFax->text().trimmed();
    b.idBanque = bank;
    b.idAgence = ComboKey(cmbAgence);
    b.compte = compte;
    b.rc = edRC->text().trimmed();
    b.mf = edMF->text().trimmed();
    b.ai = edAI->text().trimmed();
    // A bank, agency, wilaya or grade deleted by another user since it was
    // chosen refuses the save.
    RunOrRefuse([&] {
        TWriteGuard write;
        // `key` is captured by reference, so the new key of an insert reaches ReadOwnRows below.
        // Commit runs only after the store call returns.
        if (inserting)
            key = m_store.Insert(b);
        else
            m_store.Update(b);
        write.Commit();
    });
    // The saved row (the new one after an insert) is the current row from now on.
    ReadOwnRows(key);
    // IdBen follows the row that ReadOwnRows made current.
    IdBen = CurrentKey();
}

void TfrmBenef::DeleteRecord()
{
    // Deletion is asked only for a stored row. When DeleteBeneficiary returns true, the rows are
    // read again with the deleted key passed, and the current row is shown.
    const qint64 key = CurrentKey();
    if (key >= 0 && DeleteBeneficiary(key)) {
        ReadOwnRows(key);
        LoadCurrent();
    }
}
