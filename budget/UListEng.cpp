/*
 * Lists the year's commitment sheets in a grid with a chapter list beside it, and lets the user
 * open, delete, filter, search and print them. FormShow reads the write right, resets the
 * criteria, shows a first screen of rows and gives the grid ReadWhole for the rest, then fills the
 * chapter list. ReadWhole also recomputes m_lastNumber, the last sheet number of each budget line;
 * UpdateCommands uses it to allow deleting only a line's last sheet. ShowFiltered combines the
 * criteria in m_filter with the chapter chosen under the OK toggle into one row filter. After an
 * edit or a deletion, ReadSheets re-reads every sheet and applies that filter again.
 */
#include "budget/UListEng.h"

#include "budget/UEngagement.h"
#include "budget/UFilterEng.h"
#include "budget/UFindFE.h"
#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Refusal.h"
#include "data/AccessRights.h"
#include "data/BudgetQueries.h"
#include "data/RowCriteria.h"
#include "data/WriteGuard.h"
#include "documents/DocumentWindow.h"
#include "refdata/RefDataStore.h"
#include "reports/commitments/URptListEng.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The tint for rows whose sheet object is Economy.
const QColor kEconomie(239, 254, 188);
// The background of the chapter list.
const QColor kChapters(255, 255, 202);

} // namespace

TfrmListEng::TfrmListEng(QWidget* parent)
    : TListingWindow(parent, "grdFE")
{
    setObjectName(QStringLiteral("frmListEng"));
    setWindowTitle(QStringLiteral("Listing des Engagements"));
    // The sheet grid is the one the base window creates under the name "grdFE".
    grdFE = grid();

    using B = Button;
    // A command given a Button spec also gets a toolbar button, and its pointer is stored in the
    // member passed last.
    mnModif = AddCommand("mnModif", QStringLiteral("Engagement"), [this] { btnModifClick(); }, QKeySequence(),
                         B{"btnModif", QStringLiteral("Modifier"), QStringLiteral("Mise à jour des engagements"),
                           QStyle::SP_FileDialogDetailedView},
                         &btnModif);
    mnDelete = AddCommand("mnDelete", QStringLiteral("Supprimer l'engagement"), [this] { btnDeleteClick(); },
                          QKeySequence(Qt::CTRL | Qt::Key_Delete),
                          B{"btnDelete", QStringLiteral("Supprimer"), QStringLiteral("Supprimer l'engagement"),
                            QStyle::SP_TrashIcon},
                          &btnDelete);
    AddMenuSeparator();
    mnFilter = AddCommand("mnFilter", QStringLiteral("Filtrer"), [this] { btnFilterClick(); }, QKeySequence(),
                          B{"btnFilter", QStringLiteral("Filtrer"), QStringLiteral("Filtrer"),
                            QStyle::SP_FileDialogListView},
                          &btnFilter);
    mnCancelFilter = AddCommand("mnCancelFilter", QStringLiteral("Annuler le filtre"), [this] { CancelFilter(); });
    // Seeing the detail opens the same window as the edit command.
    mnDetail = AddCommand("mnDetail", QStringLiteral("Voir le détail de l'engagement"), [this] { btnModifClick(); });
    mnFind = AddCommand("mnFind", QStringLiteral("Chercher un engagement"), [this] { btnFindClick(); },
                        QKeySequence(Qt::Key_F3),
                        B{"btnFind", QStringLiteral("Chercher"), QStringLiteral("Chercher un engagement"),
                          QStyle::SP_FileDialogContentsView},
                        &btnFind);
    mnPrint = AddCommand("mnPrint", QStringLiteral("Imprimer le listing"), [this] { btnPrintClick(); },
                         QKeySequence(Qt::CTRL | Qt::Key_P),
                         B{"btnPrint", QStringLiteral("Imprimer"), QStringLiteral("Imprimer le listing"),
                           QStyle::SP_FileIcon},
                         &btnPrint);
    AddMenuSeparator();
    mnClose = AddCommand("mnClose", QStringLiteral("Fermer"), [this] { close(); });
    EndToolBar();

    using F = QueryTableModel;
    const TColumnStyle bold{QColor(), true}, balance{QColor(), false, false};
    AddColumn("NO_ENG", "No ", F::Text, Qt::AlignCenter);
    AddColumn("DATE_ENG", "Date", F::Date, Qt::AlignCenter);
    AddColumn("CHAP", "Chap", F::Text, Qt::AlignCenter, bold);
    AddColumn("ART", "Art", F::Text, Qt::AlignCenter);
    AddColumn("PAR", "Par", F::Text, Qt::AlignCenter);
    AddColumn("OLD_SOLDE", "Anc. Solde", F::Money, Qt::AlignRight, balance);
    AddColumn("MONTANT", "Montant", F::Money, Qt::AlignRight, bold);
    AddColumn("NEW_SOLDE", "Nouv. Solde", F::Money, Qt::AlignRight, balance);
    AddColumn("NO_VISA", "Visa", F::Text);
    AddColumn("DATE_VISA", "Date visa", F::Date, Qt::AlignCenter);
    QueryTableModel* m = Rows();
    m->setKeyFields({QStringLiteral("ID_ENG")});
    // Only the object of the row decides the tint; any other object leaves the row untinted.
    m->setRowTint([](int, const QueryRow& r) {
        return TCommitmentListing::RowOf(r).objet == SheetObject::Economy ? kEconomie : QColor();
    });
    // Both date columns share one width. The widths follow the ten AddColumn calls above, in
    // order.
    const int date = DateColumnWidth();
    const int widths[] = {50, date, 56, 36, 36, 130, 120, 130, 80, date};
    for (int c = 0; c < 10; ++c)
        grdFE->setColumnWidth(c, widths[c]);
    grdFE->horizontalHeader()->setStretchLastSection(true);

    // The chapters beside the sheets, and the toggle that narrows to one.
    auto* side = new QVBoxLayout;
    grdChap = new QTableView(this);
    grdChap->setObjectName(QStringLiteral("grdChap"));
    grdChap->verticalHeader()->hide();
    grdChap->verticalHeader()->setDefaultSectionSize(20);
    // The chapter list keeps a fixed width of 100 pixels and never takes room from the sheets.
    grdChap->setFixedWidth(100);
    grdChap->setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(kChapters.name()));
    m_chapters = new QueryTableModel(this);
    QueryTableModel::Column chap;
    chap.field = QStringLiteral("CHAP");
    chap.title = QStringLiteral("Chapitre");
    chap.format = QueryTableModel::Text;
    chap.alignment = Qt::AlignCenter;
    chap.bold = true;
    m_chapters->addColumn(chap);
    // Chapters are keyed by their own text, CHAP.
    m_chapters->setKeyFields({QStringLiteral("CHAP")});
    m_chapters->attachView(grdChap);
    grdChap->horizontalHeader()->setStretchLastSection(true);
    btnFilterChap = MakeButton(this, "btnFilterChap", QStringLiteral("OK"), QStringLiteral("Filtrer sur le chapitre"));
    // The toggle is checkable, so it holds its state between clicks. NoFocus leaves the keyboard
    // focus in the grid when it is clicked.
    btnFilterChap->setCheckable(true);
    btnFilterChap->setFocusPolicy(Qt::NoFocus);
    side->addWidget(grdChap, 1);
    side->addWidget(btnFilterChap);
    Body()->addLayout(side);

    connect(grdFE, &QTableView::doubleClicked, this, Guarded([this] { btnModifClick(); }));
    connect(btnFilterChap, &QPushButton::clicked, this, Guarded([this] { btnFilterChapClick(); }));
    // Moving in the chapter list narrows the sheets again only while the toggle is checked;
    // otherwise the move has no effect on them.
    connect(m_chapters, &QueryTableModel::currentRowChanged, this, [this] {
        if (btnFilterChap->isChecked())
            RunGuarded([this] { ShowFiltered(); });
    });

    resize(1000, 560);
}

TfrmListEng::~TfrmListEng() = default;

void TfrmListEng::FormShow()
{
    // The write right is read again each time the window is shown; btnDeleteClick checks it.
    m_canWrite = CanWrite(MenuItem::mnEng_List, CurrentUserId);
    // The criteria are reset and the filter cancelled before any rows are read, so each showing
    // starts with every sheet.
    m_filter = TCommitmentCriteria::Reset();
    CancelFilter();
    // The first screen shows at once; the rest of the year's sheets is read
    // when the user scrolls past it, sorts, filters (by criteria or by
    // chapter), searches or prints.
    TFirstRows first = m_listing.ReadFirst(FirstScreenRows());
    // Until ReadWhole runs, the last numbers come only from this first screen of rows.
    m_lastNumber = TCommitmentListing::LastNumbers(first.rows);
    ShowFirstRows(std::move(first), [this] { return ReadWhole(); });
    TListingRows chapters = TNomenclatureStore().ReadChapters();
    m_chapters->setRows(chapters.names, std::move(chapters.rows));
}

TListingRows TfrmListEng::ReadWhole()
{
    TListingRows rows = m_listing.Read();
    // The last number of each line, as the database orders numbers.
    m_lastNumber = TCommitmentListing::LastNumbers(rows);
    return rows;
}

void TfrmListEng::ReadSheets()
{
    // Showing the re-read rows is followed by ShowFiltered, which puts the current criteria and
    // chapter back on them.
    ShowRows(ReadWhole());
    ShowFiltered();
}

// Gives an empty string when the toggle is off or the chapter list is empty.
QString TfrmListEng::ChapterShown() const
{
    if (!btnFilterChap->isChecked() || m_chapters->isEmpty())
        return QString();
    return TNomenclatureStore::ChapterOf(m_chapters->current());
}

void TfrmListEng::ShowFiltered()
{
    // The chapter narrows the rows the criteria keep.
    const QList<db::Value> key = Rows()->currentKey();
    const TCommitmentCriteria none = TCommitmentCriteria::Reset();
    // The criteria count only while a filter is active; otherwise reset criteria are used, and
    // m_filter is kept but not applied.
    Rows()->setFilter(m_listing.RowFilter(FilterActive() ? m_filter : none, ChapterShown()));
    if (!key.isEmpty())
        Rows()->locate(key);
}

void TfrmListEng::UpdateCommands()
{
    const bool rows = !Rows()->isEmpty();
    const TCommitmentListing::Row r = TCommitmentListing::RowOf(Rows()->current());
    const bool user = rows && r.origine == SheetOrigin::User;
    bool deletable = false;
    if (user && r.visa.trimmed().isEmpty() && r.statut == SheetInForce) {
        deletable = r.number.trimmed().isEmpty()
                 || criteria::CompareStoredText(m_lastNumber.value(r.idFnm), r.number) == 0;
    }
    mnModif->setEnabled(user);
    mnDetail->setEnabled(user);
    mnDelete->setEnabled(deletable);
    // Print and search stay enabled even when the list is empty.
    mnPrint->setEnabled(true);
    mnFind->setEnabled(true);
    mnCancelFilter->setEnabled(FilterActive());
}

void TfrmListEng::btnModifClick()
{
    if (Rows()->isEmpty())
        return;
    const TCommitmentListing::Row r = TCommitmentListing::RowOf(Rows()->current());
    // Only expense commitments open; the other sheets have their own windows.
    if (r.origine != SheetOrigin::User)
        return;
    {
        // The inner block destroys the edit window before the re-read.
        TfrmEngagement frm(this);
        frm.ObjetEng = r.objet;
        frm.IdEng = r.idEng;
        frm.exec();
    }
    // The sheet may have changed there (lines, visa, a new sheet after it).
    TWaitCursor wait;
    // The re-read covers every sheet, not only the one edited, because a new sheet may follow it.
    ReadSheets();
}

void TfrmListEng::btnDeleteClick()
{
    if (Rows()->isEmpty())
        return;
    const TCommitmentListing::Row r = TCommitmentListing::RowOf(Rows()->current());
    // A sheet with a visa is refused before the write right or any question comes into play.
    if (!r.visa.trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("Fiche visée, suppression impossible !"));
        return;
    }
    if (!m_canWrite)
        DenyWriteAccess();
    const qint64 id = r.idEng;
    // Decided on the sheet as it stands before the questions, so that only a
    // deletion that can be made is asked about, and again when it is made.
    TVerdict refusal = RefusalAsItStands([id] { return TCommitmentListing::DeleteRefusal(id); });
    // The two questions are asked only when nothing already refuses the deletion.
    if (!refusal && !AskDeletionTwice(QStringLiteral("Etes-vous sûr de vouloir supprimer cette fiche ?"),
                                      QStringLiteral("Confirmez la suppression définitive de cette fiche ?")))
        return;
    if (!refusal) {
        TWaitCursor wait;
        // The write guard commits only when the second check finds no refusal; the deletion and
        // the commit both happen inside it.
        TWriteGuard write;
        // The sheet as it stands now, inside the deleting transaction.
        refusal = TCommitmentListing::DeleteRefusal(id);
        if (!refusal) {
            m_store.DeleteSheet(id);
            write.Commit();
        }
    }
    // A refusal found before the questions or inside the transaction is shown the same way.
    if (refusal)
        ShowRefusal(*refusal, nullptr);
    // Whether or not the sheet was deleted, the list is read again so that it shows the sheets as
    // they now stand.
    TWaitCursor wait;
    ReadSheets();
}

void TfrmListEng::btnFilterClick()
{
    if (!AskCriteria<TfrmFilterEng>(m_filter))
        return;
    TWaitCursor wait;
    ApplyFilter(m_filter);
}

void TfrmListEng::ApplyFilter(const TCommitmentCriteria& filter)
{
    // The criteria chosen are the whole filter: none lists every sheet again.
    m_filter = filter;
    FilterChosen(!filter.IsEmpty());
}

// Qt changes the check state before it emits clicked, so ShowFiltered already sees the new state;
// the first row then becomes current.
void TfrmListEng::btnFilterChapClick()
{
    ShowFiltered();
    Rows()->setCurrentRow(0);
}

void TfrmListEng::btnFindClick()
{
    TfrmFindFE dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The typed chapter, article and paragraph give a budget line id, and the sheet is found by
    // that id and its number together.
    const qint64 idFnm = TCommitmentListing::FindBudgetLine(dialog.FoundChap, dialog.FoundArt, dialog.FoundPar);
    if (!Rows()->locate({QStringLiteral("ID_FNM"), QStringLiteral("NO_ENG")},
                        {db::Value(idFnm), db::Value(dialog.FoundNoFE)}))
        ShowInfo(QStringLiteral("Fiche d'engagement introuvable ! "));
}

// Fills any model with the whole listing, narrowed to `chap` alone with reset criteria; the
// current window's filter plays no part.
void ReadCommitmentListing(QueryTableModel& rows, const QString& chap)
{
    TCommitmentListing listing;
    TListingRows read = listing.Read();
    rows.setRows(read.names, std::move(read.rows));
    rows.setFilter(listing.RowFilter(TCommitmentCriteria::Reset(), chap));
}

void TfrmListEng::btnPrintClick()
{
    TfrmRptListEng form;
    // The report takes its rows from this window's sheet model.
    form.UseListing(*Rows());
    form.Preview(this);
}
