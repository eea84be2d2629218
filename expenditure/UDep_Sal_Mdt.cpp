/*
 * Edits salary expenses to pay: a header (date, beneficiary, purpose) browsed through a record
 * navigator, and two grids of lines below it, imputations on budget lines and deductions, each
 * entered in place. TSalaryLinesModel shows a section's stored lines plus at most one pending
 * line, and ShowPending lays an amount editor and a pick cell over that line's cells. Header
 * commands need browse mode with no line pending, while a section's line commands need a shown
 * expense and no pending line in that section. Writing or deleting a line locks the expense,
 * checks its state and the duplicate detail again inside a write transaction, then reads the
 * expense again and reloads the grid from the store.
 */
#include "expenditure/UDep_Sal_Mdt.h"

#include "controls/NumEdit.h"
#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Refusal.h"
#include "data/MenuItems.h"
#include "data/UDM.h"
#include "data/WriteGuard.h"
#include "documents/DocumentLines.h"
#include "expenditure/ExpenseRules.h"
#include "refdata/UListTable.h"
#include "core/Routines.h"
#include "ui/LinesModel.h"
#include "ui/QueryTableModel.h"
#include "ui/RecordNavigator.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// The lines of one grid, with the line being entered or changed in its place.

class TSalaryLinesModel : public TLinesModel<TSalaryLine> {
public:
    // Imputation grids take the budget line's titles; deduction grids have three columns (number,
    // deduction, amount), which is what the fixed PickColumn and AmountColumn indexes 1 and 2
    // below rely on.
    TSalaryLinesModel(SalaryLineType type, QObject* parent)
        : TLinesModel(type == SalaryLineType::Imputation ? BudgetLineTitles()
                                                         : QStringList{QStringLiteral("N°"), QStringLiteral("Retenue"),
                                                                       QStringLiteral("Montant")},
                      parent),
          m_type(type)
    {
    }

    // The pick cell sits in the title column for imputations and the label column for deductions;
    // the grid stretches this column to take the spare width.
    int PickColumn() const { return m_type == SalaryLineType::Imputation ? int(blIntitule) : 1; }
    int AmountColumn() const { return m_type == SalaryLineType::Imputation ? int(blMontant) : 2; }

    // The line being entered (`row` -1: after the others) or changed (its row).
    void SetPending(const std::optional<TSalaryLine>& line, int row)
    {
        // A reset makes the view read rowCount and data again, so adding or removing the extra
        // pending row is picked up. Example: with 3 stored lines a new line (row -1) goes to row 3
        // and rowCount becomes 4, while changing row 1 keeps 3 rows and row 1 shows the pending
        // copy. With no line the pending row is -1.
        beginResetModel();
        m_pending = line;
        m_pendingRow = line ? (row < 0 ? int(m_lines.size()) : row) : -1;
        endResetModel();
    }
    int PendingRow() const { return m_pendingRow; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        // Only a new line adds a row; a changed line takes the place of its stored row.
        const bool extra = m_pending && m_pendingRow == int(m_lines.size());
        return int(m_lines.size()) + (extra ? 1 : 0);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The pending row reads from the pending copy, every other row from the stored lines;
        // m_pendingRow is -1 when nothing is pending, so no real row matches it.
        const bool pendingRow = index.row() == m_pendingRow;
        const TSalaryLine& l = pendingRow ? *m_pending : m_lines[index.row()];
        const int column = index.column();
        if (role == Qt::TextAlignmentRole)
            return column == AmountColumn() ? int(Qt::AlignRight | Qt::AlignVCenter)
                                            : int(Qt::AlignLeft | Qt::AlignVCenter);
        // While no line is pending every row is drawn grey; while one is pending the view's own
        // text colour is used.
        if (role == Qt::ForegroundRole)
            return m_pending ? QVariant() : QVariant(QColor(Qt::gray));
        if (role != Qt::DisplayRole)
            return {};
        // The cells of the line being entered show their own fields.
        if (pendingRow && (column == PickColumn() || column == AmountColumn()))
            return {};
        // Column 0 is the order number; a number of 0 or less shows blank.
        if (column == 0)
            return l.noOrd > 0 ? QVariant(QString::number(l.noOrd)) : QVariant();
        // A line stored without an amount shows an empty cell rather than a zero.
        if (column == AmountColumn())
            return l.amount ? QVariant(l.amount->formatMask()) : QVariant();
        if (m_type == SalaryLineType::Deduction)
            return l.libelle;
        // The remaining imputation columns come from BudgetLineText.
        return BudgetLineText(l, column);
    }

protected:
    // Replacing the lines drops the pending line, so its row cannot point into a list it no longer
    // matches.
    void LinesReset() override
    {
        m_pending.reset();
        m_pendingRow = -1;
    }

private:
    SalaryLineType m_type;
    std::optional<TSalaryLine> m_pending;
    int m_pendingRow = -1;
};

// ---------------------------------------------------------------------------

namespace {

// Shown by RefuseLockedLines when the expense's state forbids changing, deleting or adding a line.
const QString LockedModif = QStringLiteral("Cette dépense est engagée ou/et mandatée !\rModification impossible.");
const QString LockedDelete = QStringLiteral("Cette dépense est engagée ou/et mandatée !\rSuppression impossible.");
const QString LockedAdd = QStringLiteral("Cette dépense est engagée ou/et mandatée !\rAjout impossible.");

// Three refusals handed to DeleteExpenseAsked for an expense already committed, already mandated,
// or both.
const std::array<QString, 3> DeleteRefusals = {
    QStringLiteral("Cette dépense est déjà Engagée !\rSuppression Impossible."),
    QStringLiteral("Cette dépense est déjà mandatée !\rSuppression Impossible."),
    QStringLiteral("Cette dépense est déjà Engagée et mandatée!\rSuppression Impossible.")};

} // namespace

TfrmDep_Sal_Mdt::TfrmDep_Sal_Mdt(QWidget* parent)
    : TExpenseEditor(parent, MenuItem::mnDepSalaire, {60, 50, 150, 100}, 3, false)
{
    // The section types are set before BuildWindow, because BuildSection reads each section's type
    // to choose its captions, columns and commands.
    m_sections[0].type = SalaryLineType::Imputation;
    m_sections[1].type = SalaryLineType::Deduction;
    BuildWindow();
}

TfrmDep_Sal_Mdt::~TfrmDep_Sal_Mdt() = default;

void TfrmDep_Sal_Mdt::BuildWindow()
{
    setObjectName(QStringLiteral("frmDep_Sal_Mdt"));
    setWindowTitle(QStringLiteral("Dépenses des salaires à mandater"));
    setModal(true);

    // Header commands: in browse mode only while no line is being entered.
    auto browsing = [this] { return Mode() == emBrowse && !AnyLineEditing(); };
    // Every header command shares the browsing test, so none of them can start while a line is
    // pending in either grid.
    mnAdd = AddCommand("mnAdd", QStringLiteral("Nouvelle dépense"), [this, browsing] { return browsing() && WriteRight(); },
                       [this] { btnAddClick(); });
    mnModif = AddCommand("mnModif", QStringLiteral("Modifier la dépense"),
                         [this, browsing] { return browsing() && HasRows() && WriteRight(); },
                         [this] { btnModifClick(); });
    mnDelete = AddCommand("mnDelete", QStringLiteral("Supprimer la dépense"),
                          [this, browsing] { return browsing() && HasRows() && WriteRight(); },
                          [this] { btnDeleteClick(); });
    // Saving and cancelling the header exist only while it is being inserted or edited.
    mnPost = AddCommand("mnPost", QStringLiteral("Enregistrer"), When::Editing, [this] { btnPostClick(); });
    mnCancel = AddCommand("mnCancel", QStringLiteral("Annuler les mdifications"), When::Editing,
                          [this] { CancelEntry(); });
    // The payment order and the commitment take the expense through their own windows.
    mnMandater = AddCommand("mnMandater", QStringLiteral("Mandater la dépense"), [] { return false; }, [] {});
    mnEngager = AddCommand("mnEngager", QStringLiteral("Engager la dépense"), [] { return false; }, [] {});
    mnQuitter = AddCommand("mnQuitter", QStringLiteral("Quitter"), When::Always, [this] { close(); });

    // The toolbar's buttons follow the enabled state of the commands they carry.
    QFrame* pnlButton = BuildToolBar({mnAdd, mnModif, mnDelete, mnPost, mnCancel, mnQuitter});

    // Header entry panel.
    QGridLayout* grid = MakeEntryPanel(this, &pnlMain, 8, 6);
    QWidget* panel = pnlMain;
    edDFact = MakeEdit(panel, "edDFact", 10);
    edDFact->setFixedWidth(90);
    btnGetDate = MakePickButton(panel, "btnGetDate", QStringLiteral("Calendrier"));
    grid->addWidget(MakeCaption(panel, QStringLiteral("Date : ")), 0, 0);
    grid->addLayout(Row({edDFact, btnGetDate}, true), 0, 1);
    m_ben.AddTo(grid, 1, panel, QStringLiteral("Organisme: "));
    // The beneficiary's code field is disabled, so the beneficiary can only be set through
    // btnGetBen.
    edBen = m_ben.edit;
    edBen->setEnabled(false);
    btnGetBen = m_ben.button;
    lBen = m_ben.name;
    connect(btnGetBen, &QToolButton::clicked, this, Guarded([this] { btnGetBenClick(); }));
    edObjet = MakeEdit(panel, "edObjet", 150);
    grid->addWidget(MakeCaption(panel, QStringLiteral("Objet : ")), 2, 0);
    grid->addWidget(edObjet, 2, 1);
    grid->setColumnStretch(1, 1);

    QHBoxLayout* infoRow = nullptr;
    // Besides the numbers panel, BuildDocumentNumbers returns its row through infoRow, which the
    // totals are appended to below.
    QWidget* pnlInfo = BuildDocumentNumbers(&lNoMdt, QStringLiteral("MDT: "), &lNoEng, QStringLiteral("FE : "), &infoRow);

    // Popup menu (also the window's context menu): header, lines, documents.
    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    PopMenu->addActions({mnAdd, mnModif, mnDelete});
    PopMenu->addSeparator();
    PopMenu->addActions({mnPost, mnCancel});
    PopMenu->addSeparator();
    QMenu* imputMenu = PopMenu->addMenu(QStringLiteral("Imputations ..."));
    QMenu* retMenu = PopMenu->addMenu(QStringLiteral("Retenues ..."));
    PopMenu->addSeparator();
    PopMenu->addActions({mnMandater, mnEngager});
    PopMenu->addSeparator();
    PopMenu->addAction(mnQuitter);

    // m_sections[0] is the imputation section and m_sections[1] the deduction section, matching
    // the types set in the constructor; each call also fills the window's five button fields for
    // that section.
    QWidget* imputations = BuildSection(m_sections[0], QStringLiteral("Imputations"), "grdImput",
                                        {"btnAddImput", "btnModifImput", "btnDelImput", "btnPostImput", "btnCancelImput"},
                                        {&btnAddImput, &btnModifImput, &btnDelImput, &btnPostImput, &btnCancelImput},
                                        imputMenu);
    QWidget* deductions = BuildSection(m_sections[1], QStringLiteral("Retenues"), "grdRet",
                                       {"btnAddRet", "btnModifRet", "btnDelRet", "btnPostRet", "btnCancelRet"},
                                       {&btnAddRet, &btnModifRet, &btnDelRet, &btnPostRet, &btnCancelRet}, retMenu);
    grdImput = m_sections[0].grid;
    grdRet = m_sections[1].grid;
    // Fixed widths for the budget line's leading columns and the deduction number and label; the
    // pick column stretches anyway.
    grdImput->setColumnWidth(0, 50);
    grdImput->setColumnWidth(1, 60);
    grdImput->setColumnWidth(2, 40);
    grdImput->setColumnWidth(3, 40);
    grdImput->setColumnWidth(4, 260);
    grdRet->setColumnWidth(0, 50);
    grdRet->setColumnWidth(1, 200);

    lTotImp = MakeValueLabel(this, "lTotImp");
    lTotRet = MakeValueLabel(this, "lTotRet");
    // Both totals are right-aligned and bold, with room for large formatted amounts.
    for (QLabel* l : {lTotImp, lTotRet}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(140);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }
    infoRow->addWidget(new QLabel(QStringLiteral("Total Brut : "), pnlInfo));
    infoRow->addWidget(lTotImp);
    infoRow->addSpacing(12);
    infoRow->addWidget(new QLabel(QStringLiteral("Total Retenues : "), pnlInfo));
    infoRow->addWidget(lTotRet);

    auto* linesRow = new QHBoxLayout;
    linesRow->setSpacing(8);
    // The imputation grid gets three parts of the width for every two the deduction grid gets.
    linesRow->addWidget(imputations, 3);
    linesRow->addWidget(deductions, 2);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(6);
    main->addWidget(pnlButton);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->setSpacing(6);
    body->addWidget(pnlMain);
    body->addLayout(linesRow, 1);
    body->addWidget(pnlInfo);
    main->addLayout(body, 1);
    main->addWidget(stBar);
    stBar->SetPanel(1, FiscalYear);

    // The popup menu doubles as the window's context menu and the menu button's menu.
    AttachPopupMenu(PopMenu, btnMenu);
    // The date and beneficiary buttons are enabled only while the header is edited.
    Follow(btnGetDate, When::Editing);
    Follow(btnGetBen, When::Editing);
    // Double-clicking the date field opens the calendar.
    AttachDateField(edDFact, btnGetDate,
                    TDateFieldRules{.buttonAsks = false, .doubleClick = TDateFieldRules::DoubleClick::Calendar});
    SetEntryPanel(pnlMain);
    SetNavigator(MyNavigator);
    // Each move of the navigator shows the new current expense with its lines.
    connect(MyNavigator, &TRecordNavigator::moved, this, Guarded([this] { ShowExpense(); }));

    resize(980, 560);
    // Starting in browse mode brings every command and button into its browse state.
    SetMode(emBrowse);
}

// Builds one line section: five commands (add, change, delete, save, cancel) put into the
// section's submenu, a framed box with a bold title and one icon button per command, and the grid
// with its lines model. The three arrays share indexes, so the i-th name, command, icon and output
// pointer belong together; each created button is also written back through buttons[i].
QWidget* TfrmDep_Sal_Mdt::BuildSection(Section& s, const QString& caption, const char* gridName,
                                       const std::array<const char*, 5>& buttonNames,
                                       const std::array<QToolButton**, 5>& buttons, QMenu* menu)
{
    const SalaryLineType type = s.type;
    const bool imputation = type == SalaryLineType::Imputation;
    // Lines can change only while an expense is shown in browse mode and no line of this section
    // is pending; a line of the other section may be pending at the same time.
    auto lineIdle = [this, type] { return ExpenseShown() && !LineEditing(type); };
    s.add = AddCommand("", imputation ? QStringLiteral("Ajouter une imputation") : QStringLiteral("Ajouter une retenue"),
                       lineIdle, [this, type] { AddLine(type); });
    s.modif = AddCommand("", imputation ? QStringLiteral("Modifier l'imputation") : QStringLiteral("Modifier la retenue"),
                         [this, lineIdle, type] { return lineIdle() && !Lines(type).isEmpty(); },
                         [this, type] { ModifLine(type); });
    s.del = AddCommand("", imputation ? QStringLiteral("Supprimer l'imputation") : QStringLiteral("Supprimer la retenue"),
                       [this, lineIdle, type] { return lineIdle() && !Lines(type).isEmpty(); },
                       [this, type] { DeleteLine(type); });
    // Saving and cancelling a line are available only while that section has a pending line.
    s.post = AddCommand("", QStringLiteral("Enregistrer"), [this, type] { return LineEditing(type); },
                        [this, type] { PostLine(type); });
    s.cancel = AddCommand("", QStringLiteral("Annuler"), [this, type] { return LineEditing(type); },
                          [this, type] { CancelLine(type); });
    menu->addActions({s.add, s.modif, s.del, s.post, s.cancel});

    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* title = new QLabel(caption, box);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    bar->addWidget(title);
    bar->addStretch(1);
    const std::array<QAction*, 5> commands = {s.add, s.modif, s.del, s.post, s.cancel};
    const std::array<QStyle::StandardPixmap, 5> icons = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView,
                                                         QStyle::SP_TrashIcon, QStyle::SP_DialogSaveButton,
                                                         QStyle::SP_DialogCancelButton};
    for (size_t i = 0; i < commands.size(); ++i) {
        QToolButton* b = MakeIconButton(box, buttonNames[i], commands[i]->text(), icons[i]);
        BindButton(b, commands[i]);
        bar->addWidget(b);
        *buttons[i] = b;
    }
    layout->addLayout(bar);

    s.grid = new QTableView(box);
    s.grid->setObjectName(QString::fromLatin1(gridName));
    // The model is owned by the grid and freed with it.
    s.model = new TSalaryLinesModel(type, s.grid);
    s.grid->setModel(s.model);
    s.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    s.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    s.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    s.grid->verticalHeader()->setDefaultSectionSize(24);
    s.grid->verticalHeader()->hide();
    // The picked line's title or deduction's label takes the spare width.
    s.grid->horizontalHeader()->setSectionResizeMode(s.model->PickColumn(), QHeaderView::Stretch);
    // A double-click changes the current line, but not while a line of this section is already
    // pending.
    connect(s.grid, &QTableView::doubleClicked, this, Guarded([this, type] {
        if (!LineEditing(type))
            ModifLine(type);
    }));
    layout->addWidget(s.grid, 1);
    return box;
}

// --- state --------------------------------------------------------------------------

bool TfrmDep_Sal_Mdt::ExpenseShown() const
{
    // False while the header is inserted or edited, when the list is empty, and after btnAddClick
    // has cleared IdDepense to -1.
    return Mode() == emBrowse && HasRows() && IdDepense > 0;
}

bool TfrmDep_Sal_Mdt::LineEditing(SalaryLineType type) const
{
    // The section's pending field is the single source of truth for whether a line is being
    // entered; ShowPending copies it into the model.
    return SectionOf(type).pending.has_value();
}

bool TfrmDep_Sal_Mdt::AnyLineEditing() const
{
    return LineEditing(SalaryLineType::Imputation) || LineEditing(SalaryLineType::Deduction);
}

TNumEdit* TfrmDep_Sal_Mdt::LineAmountEdit(SalaryLineType type) const
{
    return SectionOf(type).amountEdit;
}

QToolButton* TfrmDep_Sal_Mdt::LinePickButton(SalaryLineType type) const
{
    return SectionOf(type).pickButton;
}

const TSalaryLines& TfrmDep_Sal_Mdt::Lines(SalaryLineType type) const
{
    return SectionOf(type).model->Lines();
}

void TfrmDep_Sal_Mdt::SelectLine(SalaryLineType type, int row)
{
    const Section& s = SectionOf(type);
    // The row is made current on its first column.
    s.grid->setCurrentIndex(s.model->index(row, 0));
}

void TfrmDep_Sal_Mdt::ModeChanged()
{
    // Refreshes the commands, the navigator and the grids' look whenever the mode changes.
    UpdateLineButtons();
}

void TfrmDep_Sal_Mdt::UpdateLineButtons()
{
    UpdateCommands();
    // Moving to another expense would drop the line being entered.
    MyNavigator->setEnabled(Mode() == emBrowse && !AnyLineEditing());
    // While a line is being entered its grid edits in place and shows its text
    // in the window-text colour; the selection turns white on black while an
    // imputation is entered.
    const bool imputing = LineEditing(SalaryLineType::Imputation);
    for (Section& s : m_sections) {
        QPalette p = s.grid->palette();
        p.setColor(QPalette::Highlight, imputing ? QColor(Qt::black) : palette().color(QPalette::Highlight));
        p.setColor(QPalette::HighlightedText, Qt::white);
        s.grid->setPalette(p);
        // While a section has a pending line the grid selects single cells, so the amount or pick
        // cell can hold the current index.
        s.grid->setSelectionBehavior(s.pending ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    }
}

// --- showing --------------------------------------------------------------------------

void TfrmDep_Sal_Mdt::FormShow()
{
    // Only salary expenses to pay are listed, then the navigator's current one is shown.
    OpenRows(ExpenseKind::SalaryToPay, MyNavigator);
    ShowExpense();
}

void TfrmDep_Sal_Mdt::FormClose()
{
    CloseRows();
}

// Clears the header first, so an empty list leaves blank fields and IdDepense at -1; the lines,
// totals and numbers then follow that id, and the window returns to browse mode.
void TfrmDep_Sal_Mdt::ShowExpense()
{
    IdDepense = -1;
    edDFact->clear();
    edObjet->clear();
    m_ben.Clear();
    if (const std::optional<TExpense> e = CurrentExpense()) {
        IdDepense = int(e->id);
        edDFact->setText(DateText(e->date));
        m_ben.Show(e->idBen, Lookups().BenName(e->idBen));
        edObjet->setText(e->objet);
    }
    ShowDocumentNumbers(IdDepense, lNoMdt, lNoEng);
    ShowLines();
    SetMode(emBrowse);
    MyNavigator->UpdateButtons();
}

void TfrmDep_Sal_Mdt::ShowLines()
{
    for (Section& s : m_sections) {
        s.pending.reset();
        // Every pending line is dropped, and lines are read only for a stored expense; the amount
        // column is widened to fit each amount.
        s.model->SetLines(IdDepense > 0 ? m_expenses.SalaryLines(IdDepense, s.type) : TSalaryLines());
        for (const TSalaryLine& l : s.model->Lines())
            if (l.amount)
                FitAmountColumn(s.grid, s.model->AmountColumn(), *l.amount, *l.amount);
        if (!s.model->Lines().isEmpty())
            s.grid->setCurrentIndex(s.model->index(0, 0));
    }
    ShowSalaryTotals();
    UpdateLineButtons();
}

void TfrmDep_Sal_Mdt::ShowSalaryTotals()
{
    // The totals are read from the store for the expense rather than summed from the grids, so
    // lines without an amount do not count.
    m_totals = IdDepense > 0 ? m_expenses.SalaryTotals(IdDepense) : TSalaryTotals();
    lTotImp->setText(m_totals.gross.formatMoney());
    lTotRet->setText(m_totals.deductions.formatMoney());
}

// --- header operations --------------------------------------------------------------------

void TfrmDep_Sal_Mdt::btnAddClick()
{
    // A new expense starts with empty grids and zero totals, no document numbers and a blank
    // header, then waits in insert mode with the focus on the date.
    RequireWriteRight();
    IdDepense = -1;
    for (Section& s : m_sections)
        s.model->SetLines({});
    m_totals = TSalaryTotals();
    lTotImp->setText(m_totals.gross.formatMoney());
    lTotRet->setText(m_totals.deductions.formatMoney());
    lNoEng->clear();
    lNoMdt->clear();
    edDFact->clear();
    edObjet->clear();
    m_ben.Clear();
    SetMode(emInsert);
    edDFact->setFocus();
}

void TfrmDep_Sal_Mdt::btnModifClick()
{
    RequireWriteRight();
    if (!HasRows())
        return;
    // The header may be changed whatever the expense's state.
    SetMode(emEdit);
    edObjet->setFocus();
}

void TfrmDep_Sal_Mdt::btnCancelClick()
{
    // Showing the current expense again drops the unsaved header and returns to browse mode.
    ShowExpense();
}

void TfrmDep_Sal_Mdt::btnDeleteClick()
{
    RequireWriteRight();
    // Nothing happens on an empty list or an expense not yet stored.
    if (!HasRows() || IdDepense <= 0)
        return;
    // Its lines go with it, in the same transaction.
    if (!DeleteExpenseAsked(IdDepense, DeleteRefusals,
                            QStringLiteral("Etes-vous sûr de vouloir supprimer cette dépense ?")))
        return;
    // The list is read again so the deleted expense goes, and the new current one is shown.
    RefreshRows();
    ShowExpense();
}

void TfrmDep_Sal_Mdt::btnPostClick()
{
    RequireWriteRight();
    // Only a header being inserted or edited can be saved.
    if (Mode() == emBrowse)
        return;
    QDate date;
    // The date must be present, valid and in the fiscal year from FiscalYear; each failed check
    // goes through Refuse with the field to focus.
    if (const TVerdict v = expense::CheckDate(
            edDFact->text(), QStringLiteral("La Date de la dépense est manquante !"),
            QStringLiteral("La Date de la dépense est incorrecte !"),
            QStringLiteral("La date de la dépense ne correspond pas à l'exercice en cours !"),
            expense::OtherYear::Refuse, FiscalYear.trimmed().toInt(), [](const QString&) { return false; }, 0, date))
        Refuse(*v, edDFact);
    if (m_ben.Id() < 0)
        Refuse(QStringLiteral("Le Bénéficiaire est manquant !"), btnGetBen);

    // The header is built from the fields; IdDepense is -1 for a new expense and the stored id for
    // a changed one.
    TExpense e;
    e.kind = ExpenseKind::SalaryToPay;
    e.id = IdDepense;
    e.date = date;
    e.idBen = m_ben.Id();
    e.objet = edObjet->text().trimmed();
    e.rembours = PaymentType::Payment;
    e.amount = Currency();   // a new expense has no line yet
    // The expense is written, then shown again from the store in browse mode.
    WriteExpense(e);
    ShowExpense();
}

void TfrmDep_Sal_Mdt::btnGetBenClick()
{
    // The button is tied to header editing, so a click arriving outside it is ignored.
    if (!btnGetBen->isEnabled())
        return;
    // The picked beneficiary's id and name are shown together; a cancelled pick keeps the previous
    // one.
    if (const auto picked = PickBeneficiary(BeneficiaryType::Other))
        m_ben.Show(picked->first, picked->second);
    edObjet->setFocus();
}

// --- line operations ------------------------------------------------------------------------

void TfrmDep_Sal_Mdt::RefuseLockedLines(const QString& refusal)
{
    // A committed or mandated expense keeps its lines: its sheet and its order
    // hold the amount it had.
    if (!expense::EditRights(ExpenseKind::SalaryToPay, false, DM->Queries().GetExpenseState(IdDepense), false).lines) {
        // The refusal is shown and the operation aborted, so the calling line command does not go
        // on.
        ShowInfo(refusal);
        Abort();
    }
}

void TfrmDep_Sal_Mdt::LockShownExpense()
{
    // No document can take the expense, and nobody delete it, until the
    // change of its lines ends.
    if (!m_expenses.LockExpense(IdDepense)) {
        // A failed lock is taken to mean the expense no longer exists.
        ShowInfo(QStringLiteral("Cette dépense a été supprimée par un autre utilisateur !"));
        Abort();
    }
}

void TfrmDep_Sal_Mdt::AddLine(SalaryLineType type)
{
    RequireWriteRight();
    // No line is added without a shown expense or while this section already has a pending line.
    if (!ExpenseShown() || LineEditing(type))
        return;
    RefuseLockedLines(LockedAdd);
    Section& s = SectionOf(type);
    // A new line has no id yet, so ShowPending puts it after the stored lines; the picker then
    // opens at once, and if it is cancelled the empty pending row stays for a later pick.
    TSalaryLine line;
    line.idDepense = IdDepense;
    line.type = type;
    s.pending = line;
    ShowPending(s, s.model->PickColumn());
    PickLineDetail(type);
}

void TfrmDep_Sal_Mdt::ModifLine(SalaryLineType type)
{
    RequireWriteRight();
    Section& s = SectionOf(type);
    const int row = s.grid->currentIndex().row();
    // The row must be a stored line; the pending row sits beyond Lines().size() and is excluded.
    if (!ExpenseShown() || LineEditing(type) || row < 0 || row >= s.model->Lines().size())
        return;
    RefuseLockedLines(LockedModif);
    // The pending copy keeps the stored line's id, so ShowPending shows it in the current row and
    // PostLine updates instead of adding.
    s.pending = s.model->Lines()[row];
    ShowPending(s, s.model->AmountColumn());
}

void TfrmDep_Sal_Mdt::ShowPending(Section& s, int focusColumn)
{
    // A stored line (id > 0) is shown in the current row, a new one after the others; for example
    // 3 lines and a new line give row 3, while changing row 1 gives row 1.
    const int row = s.pending && s.pending->id > 0 ? s.grid->currentIndex().row() : -1;
    s.model->SetPending(s.pending, row);
    const int shown = s.model->PendingRow();
    UpdateLineButtons();

    // The amount is typed in its cell; the budget line or deduction is picked
    // by the "..." of its cell.
    const bool imputation = s.type == SalaryLineType::Imputation;
    // A fresh amount editor is built at each call, after the model reset, and it starts with the
    // pending amount or empty.
    TNumEdit* amount = MakeAmountEdit(s.grid, imputation ? "edLineImput" : "edLineRet", 0);
    amount->setAlignment(Qt::AlignRight);
    amount->setText(s.pending->amount ? amount->FormatAmount(*s.pending->amount) : QString());
    s.grid->setIndexWidget(s.model->index(shown, s.model->AmountColumn()), amount);
    s.amountEdit = amount;

    // The pick cell shows the chosen budget line's title or deduction's label beside a "..."
    // button.
    auto* pickCell = new QWidget(s.grid);
    auto* cell = new QHBoxLayout(pickCell);
    cell->setContentsMargins(2, 0, 0, 0);
    cell->setSpacing(2);
    pickCell->setAutoFillBackground(true);
    const TSalaryLine& entry = *s.pending;
    auto* label = new QLabel(imputation ? entry.intitule : entry.libelle, pickCell);
    auto* pick = MakePickButton(pickCell, imputation ? "btnPickImput" : "btnPickRet",
                                imputation ? QStringLiteral("Imputation") : QStringLiteral("Retenue"));
    cell->addWidget(label, 1);
    cell->addWidget(pick);
    const SalaryLineType type = s.type;
    // The cell's button picks the detail again for the same pending line.
    connect(pick, &QToolButton::clicked, this, Guarded([this, type] { PickLineDetail(type); }));
    s.grid->setIndexWidget(s.model->index(shown, s.model->PickColumn()), pickCell);
    s.pickButton = pick;

    // The focus goes to the amount after a pick or a change, and to the pick button when a line
    // has just been added.
    s.grid->setCurrentIndex(s.model->index(shown, focusColumn));
    s.grid->scrollTo(s.model->index(shown, 0));
    if (focusColumn == s.model->AmountColumn()) {
        amount->setFocus();
        amount->selectAll();
    } else {
        pick->setFocus();
    }
}

void TfrmDep_Sal_Mdt::PickLineDetail(SalaryLineType type)
{
    Section& s = SectionOf(type);
    if (!s.pending)
        return;
    // The pending line changes only after a successful pick; a cancelled picker leaves it as it
    // was.
    TSalaryLine picked = *s.pending;
    if (type == SalaryLineType::Imputation) {
        const std::optional<TPickedLine> line = PickBudgetLine();
        if (!line)
            return;
        picked.idDetail = line->idFnm;
        picked.chap = line->chap;
        picked.art = line->art;
        picked.par = line->par;
        picked.intitule = line->intitule;
    } else {
        // Deductions are chosen from the FRET table, keyed by ID_RETENUE.
        TfrmListTable picker(this);
        picker.CodeTable = QStringLiteral("FRET");
        picker.KeyField = QStringLiteral("ID_RETENUE");
        picker.FormCaption = QStringLiteral("Retenues");
        picker.SelectMode = true;
        if (picker.exec() != QDialog::Accepted)
            return;
        picked.idDetail = picker.IdTable;
        picked.libelle = picker.Libelle;
    }
    // The same budget line or deduction may appear only once on an expense; the line's own id is
    // passed so a changed line does not clash with itself.
    if (m_expenses.SalaryDetailTaken(IdDepense, type, picked.idDetail, picked.id)) {
        ShowInfo(type == SalaryLineType::Imputation ? QStringLiteral("Cette imputation est déjà saisie !")
                                                    : QStringLiteral("Cette Retenue est déjà saisie !"));
        if (s.pickButton)
            s.pickButton->setFocus();
        return;
    }
    // The amount typed so far stays.
    if (s.amountEdit)
        picked.amount = s.amountEdit->text().trimmed().isEmpty()
            ? std::nullopt
            : std::optional<Currency>(s.amountEdit->TryAsCurrency().value_or(Currency()));
    // A new line gets the next order number each time its detail is picked; a stored line keeps
    // its own.
    if (picked.id <= 0)
        picked.noOrd = RunOrRefuse([&] { return m_expenses.NextSalaryOrder(IdDepense, type); });
    // The updated line is shown again with the focus on its amount.
    s.pending = picked;
    ShowPending(s, s.model->AmountColumn());
}

void TfrmDep_Sal_Mdt::PostLine(SalaryLineType type)
{
    RequireWriteRight();
    Section& s = SectionOf(type);
    if (!s.pending)
        return;
    TSalaryLine line = *s.pending;
    // A line cannot be saved until its budget line or deduction has been picked.
    if (line.idDetail <= 0) {
        ShowInfo(type == SalaryLineType::Imputation ? QStringLiteral("L'Imputation est manquante !")
                                                    : QStringLiteral("La Retenue est manquante !"));
        if (s.pickButton)
            s.pickButton->setFocus();
        Abort();
    }
    if (s.amountEdit) {
        const QString text = s.amountEdit->text().trimmed();
        const std::optional<Currency> typed = s.amountEdit->TryAsCurrency();
        // An empty amount is allowed; unreadable text or an amount beyond MaxAmount either way is
        // refused.
        if (!text.isEmpty() && (!typed || typed->abs() > MaxAmount)) {
            ShowInfo(QStringLiteral("Le Montant est incorrect !"));
            s.amountEdit->setFocus();
            Abort();
        }
        // A line left without an amount is stored without one; the totals leave it out.
        line.amount = text.isEmpty() ? std::nullopt : typed;
    }
    {
        TWaitCursor wait;
        TWriteGuard write;
        // Read again inside the transaction, the expense locked: a document
        // may have taken the expense, another line the same detail.
        LockShownExpense();
        // The state is checked again inside the transaction with the expense locked, because a
        // document may have taken it since the line entry began.
        RefuseLockedLines(line.id > 0 ? LockedModif : LockedAdd);
        if (m_expenses.SalaryDetailTaken(IdDepense, type, line.idDetail, line.id)) {
            ShowInfo(type == SalaryLineType::Imputation ? QStringLiteral("Cette imputation est déjà saisie !")
                                                        : QStringLiteral("Cette Retenue est déjà saisie !"));
            Abort();
        }
        // A deduction kind deleted by another user since it was chosen is refused.
        if (line.id > 0)
            RunOrRefuse([&] { m_expenses.UpdateSalaryLine(line); });
        else
            line.id = RunOrRefuse([&] { return m_expenses.AddSalaryLine(line); });
        // The line is committed only after every check inside the block has passed.
        write.Commit();
    }
    // The line changed the expense's amount.
    ReadShownExpenseAgain();
    EndLineEntry(s);
    // The saved line is found again by its id, since reloading may place it on a different row.
    for (int r = 0; r < s.model->Lines().size(); ++r)
        if (s.model->Lines()[r].id == line.id)
            SelectLine(type, r);
}

void TfrmDep_Sal_Mdt::CancelLine(SalaryLineType type)
{
    Section& s = SectionOf(type);
    if (!s.pending)
        return;
    // Only an imputation asks before its changes are dropped; a deduction is dropped at once.
    if (type == SalaryLineType::Imputation && !Confirm(QStringLiteral("Annuler les modifications ?")))
        return;
    EndLineEntry(s);
}

void TfrmDep_Sal_Mdt::EndLineEntry(Section& s)
{
    // The current row is read before reloading, so the selection stays near its old place.
    const int row = s.grid->currentIndex().row();
    s.pending.reset();
    // Reloading from the store also drops the pending line through LinesReset.
    s.model->SetLines(m_expenses.SalaryLines(IdDepense, s.type));
    if (!s.model->Lines().isEmpty())
        s.grid->setCurrentIndex(s.model->index(qBound(0, row, int(s.model->Lines().size()) - 1), 0));
    ShowSalaryTotals();
    UpdateLineButtons();
    s.grid->setFocus();
}

void TfrmDep_Sal_Mdt::DeleteLine(SalaryLineType type)
{
    RequireWriteRight();
    Section& s = SectionOf(type);
    const int row = s.grid->currentIndex().row();
    if (!ExpenseShown() || LineEditing(type) || row < 0 || row >= s.model->Lines().size())
        return;
    // The state is checked before asking, so a locked expense is refused without the question, and
    // again inside the transaction below.
    RefuseLockedLines(LockedDelete);
    const QString question = type == SalaryLineType::Imputation
                                 ? QStringLiteral("Etes-vous sûr de vouloir supprimer cette imputation ?")
                                 : QStringLiteral("Etes-vous sûr de vouloir supprimer cette Retenue ?");
    if (ShowStandardDialog(question, StdDialogType::Confirmation, MsgButton::Yes | MsgButton::No) != mrYes)
        return;
    // The line's id is read before the transaction, from the row confirmed by the user.
    const qint64 idLine = s.model->Lines()[row].id;
    {
        TWaitCursor wait;
        TWriteGuard write;
        LockShownExpense();
        RefuseLockedLines(LockedDelete);
        m_expenses.DeleteSalaryLine(IdDepense, idLine);
        write.Commit();
    }
    ReadShownExpenseAgain();
    EndLineEntry(s);
}

// --- window events -------------------------------------------------------------------------------

void TfrmDep_Sal_Mdt::done(int result)
{
    // A line being entered is not dropped without asking.
    if (AnyLineEditing() && Mode() == emBrowse) {
        // Yes tries to save every pending line and keeps the window open, so the user closes it
        // again; No drops the pending lines and closes; Cancel keeps the window open.
        switch (ShowMessageBox(UnsavedQuestion, mtWarning, MsgButton::Yes | MsgButton::No | MsgButton::Cancel)) {
        case mrYes:
            for (SalaryLineType type : {SalaryLineType::Imputation, SalaryLineType::Deduction})
                if (LineEditing(type))
                    RunGuarded([this, type] { PostLine(type); });
            return;
        case mrNo:
            for (Section& s : m_sections)
                s.pending.reset();
            break;
        default:
            return;
        }
    }
    TExpenseEditor::done(result);
}

void TfrmDep_Sal_Mdt::keyPressEvent(QKeyEvent* event)
{
    // Esc drops the line being entered (the imputation after its question)
    // before it closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && Mode() == emBrowse
        && AnyLineEditing()) {
        // Accepting the key keeps the dialog from closing on Esc while a line is pending.
        event->accept();
        const SalaryLineType type =
            LineEditing(SalaryLineType::Imputation) ? SalaryLineType::Imputation : SalaryLineType::Deduction;
        RunGuarded([this, type] { CancelLine(type); });
        return;
    }
    // Any other key, and Esc with no pending line, goes to the base window.
    TExpenseEditor::keyPressEvent(event);
}
