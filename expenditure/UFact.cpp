/*
 * Runs the invoice window: it builds the commands, entry fields and document labels on
 * TExpenseEditor, then moves between browse, insert and edit modes. Data goes from the navigator's
 * current row (CurrentExpense) into the fields through ShowExpense, and back through btnPostClick,
 * which packs the typed values into an InvoiceEntry, checks them with expense::CheckInvoice and
 * writes a TExpense with WriteExpense. m_idFnm and m_state are shared: ShowExpense resets them for
 * each row, the budget-line picker sets m_idFnm, and m_state decides whether amount and budget
 * line stay editable. FormShow must open the rows before anything can be shown, and FormClose
 * closes them.
 */
#include "expenditure/UFact.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "data/MenuItems.h"
#include "data/UDM.h"
#include "expenditure/ExpenseRules.h"
#include "refdata/UListBenef.h"
#include "controls/NumEdit.h"
#include "db/Database.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace {


} // namespace

TfrmFact::TfrmFact(QWidget* parent)
    : TExpenseEditor(parent, MenuItem::mnFactures, {60, 50, 110, 110, 90}, 4)
{
    BuildWindow();
}

TfrmFact::~TfrmFact() = default;

void TfrmFact::BuildWindow()
{
    setObjectName(QStringLiteral("frmFact"));
    setWindowTitle(QStringLiteral("Factures"));
    setModal(true);

    // Commands, in the popup menu's order.
    mnAdd = AddCommand("mnAdd", QStringLiteral("Nouvelle facture"), When::BrowseWithRight, [this] { btnAddClick(); });
    mnDelete = AddCommand("mnDelete", QStringLiteral("Supprimer la facture"), When::BrowseOnRowWithRight,
                          [this] { btnDeleteClick(); });
    mnModif = AddCommand("mnModif", QStringLiteral("Modifier la facture"), When::BrowseOnRowWithRight,
                         [this] { btnModifClick(); });
    mnPost = AddCommand("mnPost", QStringLiteral("Enregistrer"), When::Editing, [this] { btnPostClick(); },
                        QKeySequence(Qt::CTRL | Qt::Key_S));
    mnCancel = AddCommand("mnCancel", QStringLiteral("Annuler"), When::Editing, [this] { CancelEntry(); });
    // Nothing to search for in a year without invoices: the search is off.
    mnFind = AddCommand("mnFind", QStringLiteral("Chercher"), When::BrowseOnRow, [this] { btnFindClick(); },
                        QKeySequence(Qt::Key_F3));
    mnFour = AddCommand("mnFour", QStringLiteral("Fournisseur"), When::Editing, [this] { btnGetFourClick(); },
                        QKeySequence(Qt::CTRL | Qt::Key_F));
    mnListing = AddCommand("mnListing", QStringLiteral("Listing des Factures"), When::Always, [] {});
    mnListing->setVisible(false);
    mnClose = AddCommand("mnClose", QStringLiteral("Fermer"), When::Always, [this] { close(); });
    // Ctrl+I: the budget-line picker, while its button is enabled.
    QAction* getImp = AddCommand("", QStringLiteral("Imputation"), When::Editing, [this] { btnGetImpClick(); },
                                 QKeySequence(Qt::CTRL | Qt::Key_I));
    // getImp is in neither the tool bar nor the popup menu, so it is registered on the window
    // itself for its shortcut to be heard.
    AddWindowKey(getImp);

    // Tool bar.
    QFrame* pnlButton = BuildToolBar({mnAdd, mnModif, mnDelete, mnPost, mnCancel, mnClose, mnFind}, &btnFind);

    // Entry panel.
    QGridLayout* grid = MakeEntryPanel(this, &pnlMain, 10, 8);

    edNoFact = MakeEdit(pnlMain, "edNoFact", 40);
    edDFact = MakeEdit(pnlMain, "edDFact", 10);
    edDFact->setFixedWidth(90);
    edDFact->setToolTip(QStringLiteral("Double-clic : calendrier"));
    btnGetDate = MakePickButton(pnlMain, "btnGetDate", QStringLiteral("Calendrier"));
    edFour = MakeEdit(pnlMain, "edFour", 0, true);
    edFour->setFixedWidth(70);
    btnGetFour = MakePickButton(pnlMain, "btnGetFour", QStringLiteral("Fournisseur (Ctrl+F)"));
    BindButton(btnGetFour, mnFour);
    lFour = new QLabel(pnlMain);
    lFour->setObjectName(QStringLiteral("lFour"));
    edChap = MakeEdit(pnlMain, "edChap", 0, true);
    edChap->setFixedWidth(70);
    edArt = MakeEdit(pnlMain, "edArt", 0, true);
    edArt->setFixedWidth(40);
    edPar = MakeEdit(pnlMain, "edPar", 0, true);
    edPar->setFixedWidth(40);
    btnGetImp = MakePickButton(pnlMain, "btnGetImp", QStringLiteral("Imputation (Ctrl+I)"));
    // btnGetImpClick checks this button's enabled state, so disabling the button for a committed
    // invoice also silences Ctrl+I.
    BindButton(btnGetImp, getImp);
    lInt = new QLabel(pnlMain);
    lInt->setObjectName(QStringLiteral("lInt"));
    lInt->setWordWrap(true);
    edMontant = MakeAmountEdit(pnlMain, "edMontant", 160);
    edObjet = MakeEdit(pnlMain, "edObjet", 150);

    grid->addWidget(MakeCaption(pnlMain, QStringLiteral("N° Facture : ")), 0, 0);
    grid->addLayout(Row({edNoFact, MakeCaption(pnlMain, QStringLiteral("Date : ")), edDFact, btnGetDate}, false), 0, 1);
    grid->addWidget(MakeCaption(pnlMain, QStringLiteral("Fournisseur : ")), 1, 0);
    auto* fourRow = Row({edFour, btnGetFour, lFour}, false);
    fourRow->setStretchFactor(lFour, 1);
    grid->addLayout(fourRow, 1, 1);
    grid->addWidget(MakeCaption(pnlMain, QStringLiteral("Imputation : ")), 2, 0);
    grid->addLayout(Row({edChap, edArt, edPar, btnGetImp}, true), 2, 1);
    grid->addWidget(lInt, 3, 1);
    grid->addWidget(MakeCaption(pnlMain, QStringLiteral("Montant : ")), 4, 0);
    grid->addLayout(Row({edMontant}, true), 4, 1);
    grid->addWidget(MakeCaption(pnlMain, QStringLiteral("Objet : ")), 5, 0);
    grid->addWidget(edObjet, 5, 1);
    grid->setColumnStretch(1, 1);

    // Documents holding the invoice and the supplier's total.
    QHBoxLayout* info = nullptr;
    // BuildDocumentNumbers fills lNoMdt and lNoEng and hands back the row's layout in info, so the
    // supplier total can be appended to the same row.
    QWidget* pnlInfo = BuildDocumentNumbers(&lNoMdt, QStringLiteral("MDT : "), &lNoEng, QStringLiteral("F.E : "), &info);
    lCA = MakeValueLabel(pnlInfo, "lCA");
    lCA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lCA->setMinimumWidth(150);
    info->addWidget(new QLabel(QStringLiteral("C.A Four.: "), pnlInfo));
    info->addWidget(lCA);

    LayOut(pnlButton, {pnlMain, pnlInfo});
    stBar->SetPanel(0, QStringLiteral("Exercice "));

    // Popup menu.
    PopMnFact = new QMenu(this);
    PopMnFact->setObjectName(QStringLiteral("PopMnFact"));
    PopMnFact->addActions({mnAdd, mnDelete, mnModif});
    PopMnFact->addSeparator();
    PopMnFact->addActions({mnPost, mnCancel});
    PopMnFact->addSeparator();
    PopMnFact->addActions({mnFind, mnFour, mnListing});
    PopMnFact->addSeparator();
    PopMnFact->addAction(mnClose);
    AttachPopupMenu(PopMnFact, btnMenu);

    // The mode table's other members, the entry panel and the navigator.
    Follow(btnGetDate, When::Editing);
    AttachDateField(edDFact, btnGetDate,
                    TDateFieldRules{.buttonAsks = false, .doubleClick = TDateFieldRules::DoubleClick::Calendar});
    SetEntryPanel(pnlMain);
    SetNavigator(MyNavigator);
    // Every move of the navigator redisplays the row it lands on and drops back to browse mode.
    connect(MyNavigator, &TRecordNavigator::moved, this, Guarded([this] { ShowExpense(); }));

    resize(740, 330);
    SetMode(emBrowse);
}

void TfrmFact::ShowStoredRow()
{
    // Reloads the rows with IdDepense as the row to land on, then shows it.
    RefreshRows(IdDepense);
    ShowExpense();
}

// --- showing -------------------------------------------------------------------

void TfrmFact::FormShow()
{
    // The rows must be open before ShowExpense, which reads CurrentExpense from them; the year
    // then goes next to the "Exercice " caption of panel 0.
    OpenRows(ExpenseKind::Invoice, MyNavigator);
    ShowExpense();
    stBar->SetPanel(1, FiscalYear);
}

void TfrmFact::FormClose()
{
    CloseRows();
}

void TfrmFact::ClearEntry()
{
    for (QLineEdit* e : {edNoFact, edDFact, edFour, edChap, edArt, edPar, edObjet})
        e->clear();
    lFour->clear();
    lInt->clear();
    // The amount edit is not in the QLineEdit list above, so it is emptied by setting a default
    // Currency.
    edMontant->SetAsCurrency(Currency());
}

void TfrmFact::ShowExpense()
{
    // Reset before reading, so an empty set leaves a free state and no budget line.
    m_idFnm = -1;
    m_state = ::ExpenseState::Free;
    ClearEntry();
    if (const std::optional<TExpense> e = CurrentExpense()) {
        IdDepense = int(e->id);
        m_state = DM->Queries().GetExpenseState(IdDepense);
        m_idFnm = e->idFnm;
        edNoFact->setText(e->number);
        edDFact->setText(DateText(e->date));
        edMontant->SetAsCurrency(e->amount);
        // -1 means no budget line: the chapter fields then stay empty, and btnPostClick reads an
        // empty edChap as no line.
        if (m_idFnm != -1) {
            const TExpenseLookups::BudgetLine line = Lookups().Line(m_idFnm);
            edChap->setText(line.chap);
            edArt->setText(line.art);
            edPar->setText(line.par);
            lInt->setText(line.intitule);
        }
        // An invoice without a supplier shows 0, as the column's NULL reads.
        const qint64 idBen = std::max<qint64>(e->idBen, 0);
        // A stored idBen of -1 thus shows as 0, and BenName is asked for id 0.
        edFour->setText(QString::number(idBen));
        lFour->setText(Lookups().BenName(idBen));
        edObjet->setText(e->objet);
    }
    // Undoes the locks that btnModifClick or KeepHeldFields set for a committed or mandated
    // invoice.
    edMontant->setEnabled(true);
    btnGetImp->setEnabled(true);
    SetMode(emBrowse);
    MyNavigator->UpdateButtons();
    ShowDocumentNumbers();
}

void TfrmFact::ShowDocumentNumbers()
{
    const std::optional<TExpense> e = CurrentExpense();
    // With no current row, -1 stands for the expense, and -1 is also passed as the supplier for
    // the total below.
    TExpenseEditor::ShowDocumentNumbers(e ? IdDepense : -1, lNoMdt, lNoEng);
    lCA->setText(m_expenses.BeneficiaryTotal(ExpenseKind::Invoice, e ? e->idBen : -1).formatMoney());
}

// --- operations ---------------------------------------------------------------------

void TfrmFact::btnAddClick()
{
    RequireWriteRight();
    // A new invoice has no documents and no supplier yet, and m_idFnm is reset so that an unpicked
    // line is saved as -1.
    lNoEng->clear();
    lNoMdt->clear();
    lCA->clear();
    m_idFnm = -1;
    ClearEntry();
    SetMode(emInsert);
    edNoFact->setFocus();
}

void TfrmFact::btnModifClick()
{
    RequireWriteRight();
    if (!HasRows())
        return;
    SetMode(emEdit);
    // A committed or mandated invoice keeps its amount and budget line.
    const bool free = m_state == ::ExpenseState::Free;
    edMontant->setEnabled(free);
    btnGetImp->setEnabled(free);
    RecolourEntryPanel();
    if (!free)
        ShowInfo(QStringLiteral("Cette facture est engagée et/ou mandatée !\r"
                                "Certaines informations ne peuvent être modifiées."));
    edObjet->setFocus();
}

void TfrmFact::KeepHeldFields(const TExpense& stored)
{
    // Puts the stored amount and budget line back over what was typed, with the state read again,
    // and locks both fields.
    m_state = DM->Queries().GetExpenseState(stored.id);
    edMontant->SetAsCurrency(stored.amount);
    const TExpenseLookups::BudgetLine line = Lookups().Line(stored.idFnm);
    SetBudgetLine(stored.idFnm, line.chap, line.art, line.par, line.intitule);
    edMontant->setEnabled(false);
    btnGetImp->setEnabled(false);
    RecolourEntryPanel();
    ShowInfo(QStringLiteral("Cette facture est engagée et/ou mandatée !\r"
                            "Certaines informations ne peuvent être modifiées."));
}

void TfrmFact::btnCancelClick()
{
    // Rereading the current row drops every typed value and returns to browse mode.
    ShowExpense();
}

void TfrmFact::btnDeleteClick()
{
    RequireWriteRight();
    if (!HasRows())
        return;
    // Refused while any sheet (a cancelled one too) or order holds the invoice.
    if (!DeleteExpenseAsked(IdDepense,
                            {QStringLiteral("Cette Facture est déjà Engagée !\rSuppression Impossible."),
                             QStringLiteral("Cette Facture est déjà mandatée !\rSuppression Impossible."),
                             QStringLiteral("Cette Facture est déjà Engagée et mandatée!\rSuppression Impossible.")},
                            QStringLiteral("Etes-vous sûr de vouloir supprimer cette facture ?")))
        return;
    // The invoice's row goes; the one after it is shown.
    TakeExpenseRow(IdDepense);
    // Shows whichever row the navigator is on once the deleted row is gone.
    ShowExpense();
}

void TfrmFact::btnFindClick()
{
    if (!HasRows())
        return;
    // The input box speaks French, whatever translations Qt has loaded.
    const std::optional<QString> typed =
        InputBox(this, QStringLiteral("Rechercher une Facture"), QStringLiteral("Tapez le No de la dépense : "));
    // No value means the box was cancelled; an empty text means nothing was typed; both end the
    // search silently.
    if (!typed)
        return;
    const QString text = *typed;
    if (text.isEmpty())
        return;
    if (LocateNumber(text)) {
        ShowExpense();
        return;
    }
    ShowInfo(text + QStringLiteral(" : Cette facture est introuvable ! "));
}

void TfrmFact::btnPostClick()
{
    RequireWriteRight();
    // Posting has nothing to save outside insert or edit mode.
    if (Mode() == emBrowse)
        return;

    // The checks, on what is typed and on the supplier's other numbers.
    const bool inserting = Mode() == emInsert;
    expense::InvoiceEntry entry;
    entry.number = edNoFact->text().trimmed();
    entry.date = edDFact->text();
    entry.amount = edMontant->TryAsCurrency();
    entry.supplier = edFour->text();
    // toLongLong gives 0 for text that is not a number, so "F12" is checked as supplier 0.
    const qint64 typedSupplier = entry.supplier.trimmed().toLongLong();
    // The duplicate check needs both a number and a supplier; when editing, the invoice's own id
    // is excluded, while -1 on insert lets every row count.
    entry.numberTaken = !entry.number.isEmpty() && !entry.supplier.trimmed().isEmpty()
        && m_expenses.NumberTaken(entry.number, typedSupplier, inserting ? -1 : IdDepense);
    entry.hasBudgetLine = !edChap->text().isEmpty() && m_idFnm != -1;
    expense::Invoice invoice;
    // CheckInvoice may ask questions through Confirm, and fills invoice with the values to save.
    const TVerdict verdict = expense::CheckInvoice(entry, FiscalYear.trimmed().toInt(),
                                                   [](const QString& q) { return Confirm(q); }, invoice);
    // The field shows the number as trimmed for the check.
    edNoFact->setText(entry.number);
    if (verdict) {
        // verdict->field indexes this array, so its order must match CheckInvoice's field
        // numbering: 0 number, 1 date, 2 amount, 3 supplier, 4 budget line.
        QWidget* const fields[] = {edNoFact, edDFact, edMontant, edFour, edChap};
        Refuse(*verdict, fields[verdict->field]);
    }

    TWaitCursor wait;
    TExpense e;
    e.id = IdDepense;
    e.number = invoice.number;
    e.date = invoice.date;
    e.kind = ExpenseKind::Invoice;
    e.idBen = invoice.idBen;
    e.objet = edObjet->text().trimmed();
    // The budget line comes from the picker's m_idFnm, not from the check, and stays -1 when none
    // was picked.
    e.idFnm = m_idFnm;
    e.amount = invoice.amount;
    // Only what the save changed is read again: the invoice's row and the
    // labels of its line and supplier, not the year's invoices.
    WriteExpense(e);
    // Redisplays the saved row and returns to browse mode, which also unlocks the amount and
    // budget-line fields.
    ShowExpense();
}

// --- pickers -----------------------------------------------------------------------------

void TfrmFact::btnGetFourClick()
{
    // The Ctrl+F shortcut reaches this handler too, so it obeys the button's enabled state.
    if (!btnGetFour->isEnabled())
        return;
    {
        // The inner block ends the picker's life before the focus moves to edObjet.
        TfrmListBenef picker(this);
        picker.SelectMode = true;
        picker.TypeBen = BeneficiaryType::Supplier;
        // A cancelled picker leaves the supplier fields as they were.
        if (picker.exec() == QDialog::Accepted) {
            edFour->setText(QString::number(picker.IdBen));
            lFour->setText(picker.NomBen);
        }
    }
    edObjet->setFocus();
}

void TfrmFact::btnGetImpClick()
{
    if (!btnGetImp->isEnabled())
        return;
    const std::optional<TPickedLine> picked = PickBudgetLine();
    // Nothing picked leaves the budget line and m_idFnm unchanged.
    if (!picked)
        return;
    SetBudgetLine(picked->idFnm, picked->chap, picked->art, picked->par, picked->intitule);
    edMontant->setFocus();
}

void TfrmFact::SetBudgetLine(qint64 idFnm, const QString& chap, const QString& art, const QString& par,
                             const QString& intitule)
{
    // m_idFnm and the code fields are set together, because btnPostClick sees a budget line only
    // when both edChap and m_idFnm are filled.
    m_idFnm = idFnm;
    edChap->setText(chap);
    edArt->setText(art);
    edPar->setText(par);
    lInt->setText(intitule);
}
