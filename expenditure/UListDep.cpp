/*
 * Builds the expense listing window: a grid of the year's expenses, with commands to open an
 * expense in its editor, delete it, view its payment order or commitment sheet, find it by number,
 * filter and print the listing. The constructor registers each command with its menu item,
 * optional shortcut and tool button, then declares the grid columns in the order of the Column
 * enum and tints rows by expense kind, greying those already mandated. FormShow resets the filter
 * and shows a first screen of rows, with a reader for the rest. Each handler that opened another
 * window or deleted a row calls ReadExpenses, which reads the whole list, reapplies the filter
 * through ShowFiltered and returns to the current expense by its key. The beneficiary column's
 * width is derived from the other columns on show and on every resize.
 */
#include "expenditure/UListDep.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "expenditure/ExpenseCriteria.h"
#include "expenditure/ExpenseEditor.h"
#include "expenditure/ExpenseLists.h"
#include "expenditure/UMandat.h"
#include "reports/expenses/URptListDep.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace {

// Grid column indices: they must follow the order of the AddColumn calls in the constructor,
// because kWidths and the width loops address grid columns by them; coCount (11) is the column
// count and coGap is the blank, untitled column.
enum Column { coNo, coDate, coImput, coMontant, coBen, coMdt, coDateMdt, coEng, coDateEng, coGap, coObjet, coCount };
// Widths of the columns; 0: a date's width; the beneficiary takes the rest.
const int kWidths[coCount] = {70, 0, 84, 110, 0, 50, 0, 50, 0, 12, 220};

// Text colour of rows whose expense is mandated (see setRowTextColor below).
const QColor kGreyText(128, 128, 128);
// Background of the two payment-order columns, Mdt and Date Mdt.
const QColor kOrderCells(239, 239, 239);

} // namespace

TfrmListDep::TfrmListDep(QWidget* parent)
    : TListingWindow(parent, "grdDep")
{
    setObjectName(QStringLiteral("frmListDep"));
    setWindowTitle(QStringLiteral("Listing des dépenses"));
    grdDep = grid();

    using B = Button;
    // Each AddCommand gives the action's name, caption, handler, optional shortcut and tool-button
    // description; the last argument receives the button. The returned actions are kept so
    // UpdateCommands can enable and disable them.
    mnModif = AddCommand("mnModif", QStringLiteral("Ajouter/Modifier"), [this] { btnModifClick(); },
                         QKeySequence(Qt::Key_F2),
                         B{"btnModif", QStringLiteral("Modifier"), QStringLiteral("Saisir ou modifier une dépense"),
                           QStyle::SP_FileDialogDetailedView},
                         &btnModif);
    mnDelete = AddCommand("mnDelete", QStringLiteral("&Supprimer"), [this] { btnDeleteClick(); },
                          QKeySequence(Qt::CTRL | Qt::Key_Delete),
                          B{"btnDelete", QStringLiteral("Supprimer"), QStringLiteral("Supprimer la dépense"),
                            QStyle::SP_TrashIcon},
                          &btnDelete);
    AddMenuSeparator();
    // The two "Voir" commands exist only as menu items, with no shortcut or tool button.
    mnVoirMdt = AddCommand("mnVoirMdt", QStringLiteral("Voir le mandat"), [this] { mnVoirMdtClick(); });
    mnVoirEng = AddCommand("mnVoirEng", QStringLiteral("Voir l'engagement"), [this] { mnVoirEngClick(); });
    AddMenuSeparator();
    mnFind = AddCommand("mnFind", QStringLiteral("Chercher une dépense"), [this] { btnFindClick(); },
                        QKeySequence(Qt::Key_F3),
                        B{"btnFind", QStringLiteral("Chercher"), QStringLiteral("Chercher une dépense"),
                          QStyle::SP_FileDialogContentsView},
                        &btnFind);
    mnFilter = AddCommand("mnFilter", QStringLiteral("Filtrer"), [this] { btnFilterClick(); }, QKeySequence(),
                          B{"btnFilter", QStringLiteral("Fil&trer ..."), QStringLiteral("Filtrer"),
                            QStyle::SP_FileDialogListView},
                          &btnFilter);
    // Cancelling the filter is a menu item only; Esc reaches the same CancelFilter through
    // keyPressEvent.
    mnCancelFilter = AddCommand("mnCancelFilter", QStringLiteral("Annuler le filtre"), [this] { CancelFilter(); });
    mnPrint = AddCommand("mnPrint", QStringLiteral("Imprimer le listing"), [this] { btnPrintClick(); },
                         QKeySequence(),
                         B{"btnPrint", QStringLiteral("Imprimer"), QStringLiteral("Imprimer le listing"),
                           QStyle::SP_FileIcon},
                         &btnPrint);
    AddMenuSeparator();
    mnClose = AddCommand("mnClose", QStringLiteral("&Fermer"), [this] { close(); });
    EndToolBar();
    // Four status panels: 0 and 1 show the fiscal year, 2 the caption of the count, and
    // FollowRowCount keeps panel 3 showing the model's row count.
    AddStatusBar({60, 50, 110, 60});
    FollowRowCount(Rows(), stBar, 3);

    using F = QueryTableModel;
    // Shared by the Mdt and Date Mdt columns so both show the kOrderCells background.
    const TColumnStyle orderCells{kOrderCells};
    TColumnStyle fitted;
    fitted.fitText = true;
    // The AddColumn calls fix the grid's column order, which must match the Column enum.
    AddColumn("NO_DEPENSE", "No Dép.", F::Text, {}, fitted);
    AddColumn("DATE_DEPENSE", "Date", F::Date, Qt::AlignCenter);
    AddColumn("IMPUT", "Imput.", F::Text, Qt::AlignCenter);
    AddColumn("MONTANT", "Montant", F::Money, Qt::AlignRight);
    AddColumn("NOM_BEN", "Bénéficiaire", F::Text);
    AddColumn("NO_MDT", "Mdt", F::Text, Qt::AlignCenter, orderCells);
    AddColumn("DATE_MDT", "Date Mdt", F::Date, Qt::AlignCenter, orderCells);
    AddColumn("NO_ENG", "Eng", F::Text, Qt::AlignCenter);
    AddColumn("DATE_ENG", "Date Eng", F::Date, Qt::AlignCenter);
    // The blank gap column (coGap, 12 pixels wide) that separates the commitment columns from the
    // object.
    AddColumn("", "", F::Text, {}, TColumnStyle{QColor(), false, false});
    AddColumn("OBJET", "Objet", F::Text);
    QueryTableModel* m = Rows();
    // The key field lets ShowFiltered find the same expense again after a reread through
    // currentKey and locate.
    m->setKeyFields({QStringLiteral("ID_DEPENSE")});
    // Rows take their background from their expense kind; RowOf turns a query row into the
    // listing's row fields.
    m->setRowTint([](int, const QueryRow& r) { return ExpenseKindColor(TExpenseListing::RowOf(r).kind); });
    m->setRowTextColor([](int, const QueryRow& r) {
        return IsMandated(TExpenseListing::RowOf(r).state) ? kGreyText : QColor();
    });
    // Column widths are set from kWidths, a 0 entry meaning a date column's width, e.g. coNo gets
    // 70 and coDate gets DateColumnWidth(); the beneficiary is skipped because
    // FitBeneficiaryColumn sizes it.
    for (int c = 0; c < coCount; ++c)
        if (c != coBen)
            grdDep->setColumnWidth(c, kWidths[c] > 0 ? kWidths[c] : DateColumnWidth());
    // The last column, Objet, grows into any space left over.
    grdDep->horizontalHeader()->setStretchLastSection(true);
    // A double click acts like "Modifier"; Guarded wraps the handler for the signal connection.
    connect(grdDep, &QTableView::doubleClicked, this, Guarded([this] { btnModifClick(); }));

    resize(1100, 560);
}

TfrmListDep::~TfrmListDep() = default;

void TfrmListDep::FormShow()
{
    // Every showing starts without a filter.
    m_filter = TFilterCriteria::Reset();
    stBar->SetPanel(0, QStringLiteral("Exercice"));
    stBar->SetPanel(1, FiscalYear);
    stBar->SetPanel(2, QStringLiteral("Nbre de dépenses"));
    // The first screen shows at once; the rest of the year's expenses is
    // read when the user scrolls past it, sorts, filters, searches or prints.
    ShowFirstRows(m_listing.ReadFirst(TypeDep, FirstScreenRows()), [this] { return m_listing.Read(TypeDep); });
    // Sized once the first rows are shown, since the viewport has its width by then.
    FitBeneficiaryColumn();
}

void TfrmListDep::ReadExpenses()
{
    // Reads the complete list (not a first screen) and then reapplies the current filter.
    ShowRows(m_listing.Read(TypeDep));
    ShowFiltered();
}

void TfrmListDep::ShowFiltered()
{
    // The key is taken before the filter changes, because filtering can move or drop the current
    // row; it is empty when no row is current, and then nothing is located.
    const QList<db::Value> key = Rows()->currentKey();
    // A null filter shows every row read.
    Rows()->setFilter(FilterActive() ? ExpenseRowFilter(m_filter) : nullptr);
    if (!key.isEmpty())
        Rows()->locate(key);
}

void TfrmListDep::UpdateCommands()
{
    const bool rows = !Rows()->isEmpty();
    // RowOf is taken even with an empty model; its fields are only used together with the `rows`
    // test.
    const TExpenseListing::Row r = TExpenseListing::RowOf(Rows()->current());
    for (QAction* a : {mnModif, mnDelete, mnFind, mnPrint})
        a->setEnabled(rows);
    // A filter that leaves no row is changed from here as well as cancelled.
    mnFilter->setEnabled(true);
    // A negative idMdt or idEng means the expense has no payment order or commitment sheet, which
    // disables the matching "Voir" command.
    mnVoirMdt->setEnabled(rows && r.idMdt >= 0);
    mnVoirEng->setEnabled(rows && r.idEng >= 0);
    mnCancelFilter->setEnabled(FilterActive());
}

void TfrmListDep::btnModifClick()
{
    if (Rows()->isEmpty())
        return;
    const TExpenseListing::Row r = TExpenseListing::RowOf(Rows()->current());
    // The list is read again once the editor call returns, so changes made there appear in the
    // grid.
    OpenExpenseEditor(this, r.kind, r.id);
    TWaitCursor wait;
    // The grid is disabled while the rows are replaced so it takes no clicks meanwhile.
    grdDep->setEnabled(false);
    ReadExpenses();
    grdDep->setEnabled(true);
}

void TfrmListDep::btnDeleteClick()
{
    if (Rows()->isEmpty())
        return;
    const TExpenseListing::Row r = TExpenseListing::RowOf(Rows()->current());
    // Nothing is reread when DeleteExpenseFromList reports no deletion.
    if (!DeleteExpenseFromList(r.id, r.kind))
        return;
    TWaitCursor wait;
    ReadExpenses();
    // The deleted expense's key is gone, so ReadExpenses cannot return to it; the first row
    // becomes current.
    Rows()->setCurrentRow(0);
}

void TfrmListDep::mnVoirMdtClick()
{
    // -1 both for an empty list and for an expense without a payment order.
    const qint64 idMdt = Rows()->isEmpty() ? -1 : TExpenseListing::RowOf(Rows()->current()).idMdt;
    if (idMdt < 0)
        return;
    {
        // The order window is scoped so it is destroyed before the list is read again; IdMdt tells
        // it which order to show first.
        TfrmMandat frm(this);
        frm.IdMdt = idMdt;
        frm.exec();
    }
    TWaitCursor wait;
    ReadExpenses();
}

void TfrmListDep::mnVoirEngClick()
{
    const qint64 idEng = Rows()->isEmpty() ? -1 : TExpenseListing::RowOf(Rows()->current()).idEng;
    // Without an opener handed in by the caller the command does nothing.
    if (idEng < 0 || !OpenSheet)
        return;
    // The sheet that holds this very expense, by its key: sheet numbers
    // repeat from one budget line to another.
    OpenSheet(this, idEng);
    TWaitCursor wait;
    ReadExpenses();
}

void TfrmListDep::btnFindClick()
{
    const std::optional<QString> typed =
        InputBox(this, QStringLiteral("Rechercher une dépense"), QStringLiteral("Tapez le No de la dépense : "));
    // A cancelled box gives no value and an empty entry searches nothing.
    if (!typed || typed->isEmpty())
        return;
    // The typed text is matched as it stands against NO_DEPENSE; the message follows a failed
    // search.
    if (!Rows()->locate({QStringLiteral("NO_DEPENSE")}, {db::Value(*typed)}))
        ShowInfo(*typed + QStringLiteral(" : Cette dépense est introuvable ! "));
}

void TfrmListDep::btnFilterClick()
{
    // The dialog edits m_filter in place and is told this window's kind; a false result (the
    // dialog declined) leaves the list as it is.
    if (!AskCriteria<TfrmFilterDep>(m_filter, [this](TfrmFilterDep& dialog) { dialog.TypeDep = TypeDep; }))
        return;
    TWaitCursor wait;
    ApplyFilter(m_filter);
}

void TfrmListDep::ApplyFilter(const TFilterCriteria& filter)
{
    // The criteria chosen are the whole filter: none lists every expense again.
    m_filter = filter;
    // ExpenseRowFilter gives an empty function when the criteria filter nothing, so FilterChosen
    // learns whether any filter is in force.
    FilterChosen(bool(ExpenseRowFilter(filter)));
}

void ReadExpenseListing(QueryTableModel& rows, std::optional<ExpenseKind> kind)
{
    // Uses a fresh TExpenseListing rather than a window's m_listing, and reads the whole list of
    // the given kind.
    TListingRows read = TExpenseListing().Read(kind);
    rows.setRows(read.names, std::move(read.rows));
}

void TfrmListDep::btnPrintClick()
{
    TfrmRptListDep form;
    // The report is handed the grid's own row model to print from.
    form.UseListing(*Rows());
    form.Preview(this);
}

void TfrmListDep::keyPressEvent(QKeyEvent* event)
{
    // Esc takes an active filter away first, then closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && FilterActive()) {
        // RunGuarded wraps CancelFilter as the double-click handler is wrapped; Esc with
        // modifiers, or with no filter, goes to the base class.
        RunGuarded([this] { CancelFilter(); });
        return;
    }
    TListingWindow::keyPressEvent(event);
}

void TfrmListDep::resizeEvent(QResizeEvent* event)
{
    // The base class runs first so the viewport already has its new width when the beneficiary is
    // fitted.
    TListingWindow::resizeEvent(event);
    FitBeneficiaryColumn();
}

void TfrmListDep::FitBeneficiaryColumn()
{
    // The beneficiary takes what the other columns leave of the grid, the
    // object (the last, stretched) counted at its own width.
    int others = 0;
    // With a date width of 80, the others sum to 70+80+84+110+50+80+50+80+12+220 = 836, so a
    // 1060-pixel viewport leaves the beneficiary 224.
    for (int c = 0; c < coCount; ++c)
        if (c != coBen)
            others += c == coObjet ? kWidths[c] : grdDep->columnWidth(c);
    // The beneficiary never goes below 160: in a 900-pixel viewport 900-836 = 64 gives 160, and
    // the grid then scrolls horizontally.
    grdDep->setColumnWidth(coBen, std::max(160, grdDep->viewport()->width() - others));
}
