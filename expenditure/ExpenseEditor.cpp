/*
 * Base of the expense editor windows. It builds the shared tool bar, the window layout and the
 * budget-line and beneficiary field groups, and it keeps a table model of the expenses of one kind
 * that a record navigator browses. The row methods do nothing, or return empty, until OpenRows has
 * created the model. A save goes through StoreExpense inside a write guard that commits only when
 * the change is not refused as held. WriteExpense then reads again only that expense's labels and
 * row. OpenExpenseEditor chooses the window class from the expense kind and runs it modally.
 */
#include "expenditure/ExpenseEditor.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "data/WriteGuard.h"
#include "db/Database.h"
#include "documents/DocumentBrowsing.h"
#include "expenditure/ExpenseLists.h"
#include "expenditure/ExpenseRows.h"
#include "expenditure/UDep_Sal_Eng.h"
#include "expenditure/UDep_Sal_Mdt.h"
#include "expenditure/UFact.h"
#include "expenditure/UMission.h"
#include "refdata/UListBenef.h"
#include "refdata/UListFNM.h"
#include "ui/RecordNavigator.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// Field groups

void TBudgetLineFields::Show(const TPickedLine& line)
{
    // Keeps the key together with the shown texts. Clear passes an empty TPickedLine, which sets
    // idFnm back to -1.
    idFnm = line.idFnm;
    edChap->setText(line.chap);
    edArt->setText(line.art);
    edPar->setText(line.par);
    lInt->setText(line.intitule);
}

void TBudgetLineFields::AddTo(QGridLayout* grid, int row, QWidget* parent, const QString& caption)
{
    // The three code fields are read-only edits with fixed widths, filled only through Show. The
    // wrapping title label goes on the row below them.
    edChap = MakeEdit(parent, "edChap", 0, true);
    edChap->setFixedWidth(70);
    edArt = MakeEdit(parent, "edArt", 0, true);
    edArt->setFixedWidth(40);
    edPar = MakeEdit(parent, "edPar", 0, true);
    edPar->setFixedWidth(40);
    btnGetImp = MakePickButton(parent, "btnGetImp", QStringLiteral("Imputation (Ctrl+I)"));
    lInt = new QLabel(parent);
    lInt->setObjectName(QStringLiteral("lInt"));
    lInt->setWordWrap(true);
    grid->addWidget(MakeCaption(parent, caption), row, 0);
    grid->addLayout(TExpenseEditor::Row({edChap, edArt, edPar, btnGetImp}, true), row, 1);
    grid->addWidget(lInt, row + 1, 1);
}

qint64 TBeneficiaryField::Id() const
{
    bool ok = false;
    // Any text that is not a whole number, the empty text included, gives -1. This matches Show,
    // which writes an empty text for a negative key.
    const qint64 id = edit->text().trimmed().toLongLong(&ok);
    return ok ? id : -1;
}

void TBeneficiaryField::Show(qint64 id, const QString& nom)
{
    edit->setText(id >= 0 ? QString::number(id) : QString());
    name->setText(nom);
}

void TBeneficiaryField::Clear()
{
    edit->clear();
    name->clear();
}

void TBeneficiaryField::AddTo(QGridLayout* grid, int row, QWidget* parent, const QString& caption)
{
    edit = MakeEdit(parent, "edBen", 0, true);
    edit->setFixedWidth(70);
    button = MakePickButton(parent, "btnGetBen", QStringLiteral("Bénéficiaire (Ctrl+F)"));
    name = new QLabel(parent);
    name->setObjectName(QStringLiteral("lBen"));
    auto* line = TExpenseEditor::Row({edit, button, name}, false);
    // The name label takes the spare width of the row, since this row gets no trailing stretch.
    line->setStretchFactor(name, 1);
    grid->addWidget(MakeCaption(parent, caption), row, 0);
    grid->addLayout(line, row, 1);
}

// ---------------------------------------------------------------------------
// TExpenseEditor

TExpenseEditor::TExpenseEditor(QWidget* parent, QString writeItemName, const QList<int>& statusWidths, int modePanel,
                               bool confirmCancel)
    : TEditorWindow(Options{.writeRightItem = std::move(writeItemName),
                            .statusWidths = statusWidths,
                            .modePanel = modePanel,
                            .closeRule = CloseRule::SaveAndStay,
                            .confirmCancel = confirmCancel},
                    parent)
{
}

QHBoxLayout* TExpenseEditor::Row(std::initializer_list<QWidget*> widgets, bool stretch)
{
    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    for (QWidget* w : widgets)
        h->addWidget(w);
    if (stretch)
        h->addStretch(1);
    return h;
}

// --- the browsed rows ------------------------------------------------------------

void TExpenseEditor::OpenRows(ExpenseKind kind, TRecordNavigator* navigator)
{
    // The kind and the navigator are stored before the read because the model's reader reads
    // m_kind at every reload, not the value it had when the model was created.
    m_kind = kind;
    m_rowsNavigator = navigator;
    m_lookups.Reload();
    // The model is created once and reused by later opens; only its rows are read again.
    if (!m_rows) {
        m_rows = new QueryTableModel(this);
        m_rows->setReader([this] { return m_expenses.ReadExpenses(m_kind); });
    }
    m_rows->reload();
    navigator->SetModel(m_rows);
    // Starts on the last row, then moves to IdDepense when that key is set and found. A key that
    // is not found leaves the last row current.
    if (!m_rows->isEmpty()) {
        m_rows->setCurrentRow(m_rows->rowCount() - 1);
        if (IdDepense != -1)
            LocateExpense(IdDepense);
    }
}

void TExpenseEditor::CloseRows()
{
    // Detaches the model from the navigator and empties its rows. The model object itself stays
    // for a later OpenRows.
    if (m_rowsNavigator)
        m_rowsNavigator->SetModel(nullptr);
    if (m_rows)
        m_rows->clearRows();
    m_lookups.Clear();
}

bool TExpenseEditor::HasRows() const
{
    return m_rows && !m_rows->isEmpty();
}

TShownRow TExpenseEditor::ShownRow() const
{
    if (!HasRows())
        return {};
    return TExpenseStore::ShownRowOf(m_rows->current());
}

void TExpenseEditor::ShowStoredRow()
{
    // Reads the rows again on the stored expense, then leaves the edit through the cancel handler.
    RefreshRows(IdDepense);
    btnCancelClick();
}

std::optional<TExpense> TExpenseEditor::CurrentExpense() const
{
    if (!HasRows())
        return std::nullopt;
    return ExpenseOfRow(m_rows->current());
}

bool TExpenseEditor::LocateExpense(qint64 id)
{
    // Without rows, both locate methods return false and leave the model untouched.
    const int row = HasRows() ? FindExpense(*m_rows, id) : -1;
    if (row >= 0)
        m_rows->setCurrentRow(row);
    return row >= 0;
}

bool TExpenseEditor::LocateNumber(const QString& number)
{
    const int row = HasRows() ? FindExpenseNumber(*m_rows, number) : -1;
    if (row >= 0)
        m_rows->setCurrentRow(row);
    return row >= 0;
}

void TExpenseEditor::RefreshRows(qint64 id)
{
    if (!m_rows)
        return;
    // The row index is saved before the reload so the cursor can come back to the same place. A
    // current row of -1 is raised to 0 by qMax.
    const int row = m_rows->currentRow();
    m_lookups.Reload();
    m_rows->reload();
    // Only a positive key is looked for, so the default of -1 always falls back to the old
    // position.
    if (!(id > 0 && LocateExpense(id)))
        m_rows->setCurrentRow(qMax(0, row));
    if (m_rowsNavigator)
        m_rowsNavigator->UpdateButtons();
}

void TExpenseEditor::TakeExpenseRow(qint64 id)
{
    if (!m_rows)
        return;
    // Updates only the row of `id` in the model, then the navigator's buttons, because the number
    // of rows may change after a delete.
    TakeExpense(m_expenses, *m_rows, id);
    if (m_rowsNavigator)
        m_rowsNavigator->UpdateButtons();
}

void TExpenseEditor::ReadShownExpenseAgain()
{
    // There is nothing to read again while IdDepense is not positive, as in a new entry.
    if (!m_rows || IdDepense <= 0)
        return;
    TakeExpense(m_expenses, *m_rows, IdDepense);
    ShownRowRewritten();
}

// --- saving ---------------------------------------------------------------------------

void TExpenseEditor::WriteExpense(TExpense& e)
{
    TWaitCursor wait;
    StoreExpense(e);
    // Only what the save changed is read again: the expense's row and the
    // labels of its line and beneficiary, not the year's expenses.
    m_lookups.Refresh(e.idFnm, e.idBen);
    TakeExpenseRow(e.id);
}

void TExpenseEditor::StoreExpense(TExpense& e)
{
    std::optional<TExpense> held;
    // A beneficiary deleted by another user since he was chosen refuses the save.
    RunOrRefuse([&] {
        // The guard's Commit runs only when no hold was found. The insert, or the update, and the
        // hold check all happen inside this one write.
        TWriteGuard write;
        if (Mode() == emInsert)
            e.id = m_expenses.InsertExpense(e);
        else if (!(held = m_expenses.HeldChange(e)))
            m_expenses.UpdateExpense(e);
        if (!held)
            write.Commit();
    });
    // The refusal is handled after the write has ended: the entry takes back the stored fields,
    // then Abort abandons the handler.
    if (held) {
        KeepHeldFields(*held);
        Abort();
    }
    // IdDepense follows the saved key, so later reads and locates come back to this expense.
    IdDepense = int(e.id);
}

// --- deleting ------------------------------------------------------------------------

bool TExpenseEditor::DeleteExpenseAsked(qint64 id, const std::array<QString, 3>& refusals, const QString& question)
{
    // The question is passed as a callback, so DeleteUnheldExpense can check the holds before
    // asking it and again while deleting.
    return DeleteUnheldExpense(id, refusals, [&] { return Confirm(question); });
}

// --- building ---------------------------------------------------------------------------

QFrame* TExpenseEditor::BuildToolBar(const TToolBarCommands& c, QToolButton** findButton)
{
    // Buttons are added in the order they are shown. The navigator follows the editing commands,
    // and a stretch then pushes the menu and close buttons to the right end.
    TDocumentToolBar bar(this, "pnlButton");
    btnAdd = bar.Button("btnAdd", QStringLiteral("Nouveau"), c.add->text(), QStyle::SP_FileIcon, c.add);
    btnModif = bar.Button("btnModif", QStringLiteral("Modifier"), c.modif->text(), QStyle::SP_FileDialogDetailedView,
                          c.modif);
    btnDelete = bar.Button("btnDelete", QStringLiteral("Supprimer"), c.del->text(), QStyle::SP_TrashIcon, c.del);
    btnPost = bar.Button("btnPost", QStringLiteral("Enregistrer"), c.post->text(), QStyle::SP_DialogSaveButton,
                         c.post);
    btnCancel = bar.Button("btnCancel", QStringLiteral("Annuler"), c.cancel->text(), QStyle::SP_DialogCancelButton,
                           c.cancel);
    // The search button exists only when a find command is given. `findButton` receives it only
    // when the caller asks for it.
    if (c.find) {
        QToolButton* find = bar.Button("btnFind", QStringLiteral("Chercher"), c.find->text(),
                                       QStyle::SP_FileDialogContentsView, c.find);
        if (findButton)
            *findButton = find;
    }
    MyNavigator = bar.Navigator();
    bar.Stretch();
    btnMenu = bar.Button("btnMenu", QStringLiteral("Menu"), QStringLiteral("Menu"), QStyle::SP_TitleBarUnshadeButton);
    btnClose = bar.Button("btnClose", QStringLiteral("Fermer"), c.close->text(), QStyle::SP_DialogCloseButton,
                          c.close);
    return bar.Panel();
}

void TExpenseEditor::LayOut(QWidget* toolBar, std::initializer_list<QWidget*> widgets)
{
    // The outer layout has no margins, so the tool bar and status bar span the full width. The
    // body gets 8-pixel side margins and a final stretch that keeps the fields at the top.
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(6);
    main->addWidget(toolBar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->setSpacing(6);
    for (QWidget* w : widgets)
        body->addWidget(w);
    body->addStretch(1);
    main->addLayout(body, 1);
    main->addWidget(stBar);
}

QWidget* TExpenseEditor::BuildDocumentNumbers(QLabel** lNoMdt, const QString& mdtCaption, QLabel** lNoEng,
                                              const QString& engCaption, QHBoxLayout** layout)
{
    auto* pnlInfo = new QWidget(this);
    auto* info = new QHBoxLayout(pnlInfo);
    info->setContentsMargins(4, 0, 4, 0);
    *lNoMdt = MakeValueLabel(pnlInfo, "lNoMdt");
    *lNoEng = MakeValueLabel(pnlInfo, "lNoEng");
    info->addWidget(new QLabel(mdtCaption, pnlInfo));
    info->addWidget(*lNoMdt);
    info->addSpacing(12);
    info->addWidget(new QLabel(engCaption, pnlInfo));
    info->addWidget(*lNoEng);
    info->addStretch(1);
    if (layout)
        *layout = info;
    return pnlInfo;
}

void TExpenseEditor::ShowDocumentNumbers(qint64 id, QLabel* lNoMdt, QLabel* lNoEng)
{
    // For a key of 0 or less both labels are emptied without any lookup.
    lNoMdt->setText(id > 0 ? m_expenses.PaymentOrderNumberOf(id) : QString());
    lNoEng->setText(id > 0 ? m_expenses.CommitmentNumberOf(id) : QString());
}

// --- pickers ----------------------------------------------------------------------------

std::optional<TPickedLine> TExpenseEditor::PickBudgetLine()
{
    // SelectMode makes the list return a choice. ChargedLine restricts the choice to lines an
    // amount can be charged to.
    TfrmListFNM picker(this);
    picker.SelectMode = true;
    picker.ChargedLine = true;
    // A cancelled dialog returns no value.
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return TPickedLine{picker.IdFnm, picker.Chap, picker.Art, picker.Par, picker.Intitule};
}

std::optional<std::pair<qint64, QString>> TExpenseEditor::PickBeneficiary(std::optional<BeneficiaryType> typeBen)
{
    TfrmListBenef picker(this);
    picker.SelectMode = true;
    // An empty type lists beneficiaries of every type.
    picker.TypeBen = typeBen;
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{picker.IdBen, picker.NomBen};
}

// ---------------------------------------------------------------------------

void OpenExpenseEditor(QWidget* parent, ExpenseKind kind, qint64 idDepense)
{
    // The window lives on the stack only for the modal run. IdDepense is set before exec so the
    // window opens on that expense.
    auto run = [idDepense](TExpenseEditor& editor) {
        editor.IdDepense = int(idDepense);
        editor.exec();
    };
    switch (kind) {
    case ExpenseKind::Invoice: { TfrmFact w(parent); run(w); break; }
    case ExpenseKind::Mission: { TfrmMission w(parent); run(w); break; }
    case ExpenseKind::SalaryToPay: { TfrmDep_Sal_Mdt w(parent); run(w); break; }
    case ExpenseKind::SalaryToCommit: { TfrmDep_Sal_Eng w(parent); run(w); break; }
    // Any other kind opens no window.
    default: break;
    }
}
