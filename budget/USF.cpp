/*
 * Shows the financial situation. The user picks a view (section 1, section 2, both, or the general
 * recap), a period, and which commitments and payments count. A display computes the rows through
 * TSituationStore into this connection's situation table, then fills the grid and the totals bar
 * from that table. Printing, the spreadsheet export and the correction therefore work on what was
 * last stored, not on what the pickers hold. The choices are read from the ini section on show and
 * written back on close. m_building locks display, print, correction and close while a build runs.
 */
#include "budget/USF.h"

#include "budget/SituationExport.h"
#include "controls/FxLabel.h"
#include "budget/UModifSF.h"
#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/IniFile.h"
#include "core/MessageBox.h"
#include "core/Period.h"
#include "core/Refusal.h"
#include "core/Routines.h"
#include "data/AccessRights.h"
#include "data/SituationTable.h"
#include "data/UDM.h"
#include "data/WriteGuard.h"
#include "platform/DocumentOpener.h"
#include "reports/budget/URptSF_S1_S2.h"
#include "ui/FormKit.h"
#include "ui/QueryTableModel.h"
#include "ui/UProgress.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The grid's column order; it must match the order of the addColumn calls in BuildWindow, because
// the delegate, FitColumns, TotalOf and PlaceTotals index columns by it.
enum Column { colChap, colArt, colPar, colIntitule, colCrAl, colCrRv, colEng, colPmt, colSld, colTaux, colCount };

const QString kSection = QStringLiteral("SIT_FIN");
const QColor kChapterColor(0xF7, 0xDB, 0xB0);   // $B0DBF7

// Chapter rows bold, red, size 9 on their colour; the balances bold, the rates red.
class SituationDelegate : public QStyledItemDelegate {
public:
    // Keeps the model so that each cell can tell whether its row is a chapter row.
    SituationDelegate(QueryTableModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A chapter row is styled across all its columns; on other rows only the balance and rate
        // columns change.
        if (SituationRowOf(m_model->row(index.row())).IsChapter()) {
            option->font.setBold(true);
            option->font.setPointSize(9);
            option->palette.setColor(QPalette::Text, Qt::red);
            option->backgroundBrush = kChapterColor;
        } else if (index.column() == colSld) {
            option->font.setBold(true);
        } else if (index.column() == colTaux) {
            option->palette.setColor(QPalette::Text, Qt::red);
        }
    }

private:
    QueryTableModel* m_model;
};

// An index read from the ini file outside 0..count-1 gives the default: a stored SECTION of 7,
// with four views, falls back to 1.
int ReadIndex(const QString& key, int defaultValue, int count)
{
    const int i = IniReadInteger(IniPath, kSection, key, defaultValue);
    return i >= 0 && i < count ? i : defaultValue;
}

// A remembered date of another year (the one open when the window last
// closed, before a switch of year) gives way to the default, of the open year.
QDate ReadDate(const QString& key, const QDate& defaultValue)
{
    const QDate d = ParseDate(IniReadString(IniPath, kSection, key));
    return d.isValid() && d.year() == defaultValue.year() ? d : defaultValue;
}

int FiscalYearNumber()
{
    // FiscalYear is text: it is trimmed, and a text that is not a number gives 0.
    return FiscalYear.trimmed().toInt();
}

} // namespace

TfrmSF::TfrmSF(QWidget* parent) : TListWindow(parent)
{
    BuildWindow();
}

TfrmSF::~TfrmSF() = default;

void TfrmSF::BuildWindow()
{
    setObjectName(QStringLiteral("frmSF"));
    setWindowTitle(QStringLiteral("Situation financière"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The choices and the buttons.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    // Two rows, so that the window fits a narrow screen: the view and its
    // period; the filters and the buttons.
    auto* rows = new QVBoxLayout(top);
    rows->setContentsMargins(8, 6, 8, 6);
    rows->setSpacing(4);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    rows->addLayout(bar);
    auto combo = [&](const char* name, const QStringList& items) {
        auto* c = new QComboBox(top);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };
    cmbSection = combo("cmbSection", {QStringLiteral("S.F SECTION 1"), QStringLiteral("S.F SECTION 2"),
                                      QStringLiteral("S.F SECTION 1 + SECTION 2"), QStringLiteral("Récap. Générale")});
    bar->addWidget(cmbSection);
    bar->addSpacing(16);

    // The period: two typed dates with their calendars, or the quarter in
    // their place.
    auto dateField = [&](const char* name) {
        QLineEdit* e = MakeEdit(top, name, 10);
        e->setFixedWidth(90);
        e->setAlignment(Qt::AlignCenter);
        return e;
    };
    lDateD = new QLabel(QStringLiteral("Du"), top);
    edDateD = dateField("edDateD");
    btnGetDateD = MakePickButton(top, "btnGetDateD", QStringLiteral("Calendrier"));
    lDateF = new QLabel(QStringLiteral("Au"), top);
    edDateF = dateField("edDateF");
    btnGetDateF = MakePickButton(top, "btnGetDateF", QStringLiteral("Calendrier"));
    lDateD->setBuddy(edDateD);
    lDateF->setBuddy(edDateF);
    const TDateFieldRules dateRules{.buttonAsks = false, .doubleClick = TDateFieldRules::DoubleClick::Calendar};
    AttachDateField(edDateD, btnGetDateD, dateRules);
    AttachDateField(edDateF, btnGetDateF, dateRules);
    for (QWidget* w : std::initializer_list<QWidget*>{lDateD, edDateD, btnGetDateD, lDateF, edDateF, btnGetDateF})
        bar->addWidget(w);
    cmbPeriode = combo("cmbPeriode", {QStringLiteral("1er Trimestre"), QStringLiteral("2ème Trimestre"),
                                      QStringLiteral("3ème Trimestre"), QStringLiteral("4ème Trimestre")});
    cmbPeriode->setFixedWidth(135);
    // Hidden at first; UpdatePeriodControls swaps it with the date fields when the recap view is
    // chosen.
    cmbPeriode->hide();
    bar->addWidget(cmbPeriode);
    bar->addStretch();

    bar = new QHBoxLayout;
    bar->setSpacing(6);
    rows->addLayout(bar);
    bar->addWidget(new QLabel(QStringLiteral("Engagments : "), top));
    cmbEng = combo("cmbEng", {QStringLiteral("Tous"), QStringLiteral("Visés"), QStringLiteral("Non visés")});
    bar->addWidget(cmbEng);
    bar->addWidget(new QLabel(QStringLiteral("Mandats : "), top));
    cmbMdt = combo("cmbMdt", {QStringLiteral("Tous"), QStringLiteral("Payés"), QStringLiteral("Non payés")});
    bar->addWidget(cmbMdt);
    bar->addStretch();

    btnDisplay = new QPushButton(QStringLiteral("OK"), top);
    btnDisplay->setObjectName(QStringLiteral("btnDisplay"));
    btnDisplay->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnDisplay->setDefault(true);
    btnDisplay->setAutoDefault(true);
    bar->addWidget(btnDisplay);
    btnPrint = MakeButton(top, "btnPrint", QStringLiteral("Imprimer"), QStringLiteral("Imprimer la situation financière"),
                          QStyle::SP_FileIcon);
    bar->addWidget(btnPrint);
    btnClose = MakeButton(top, "btnClose", QStringLiteral("Fermer"), QStringLiteral("Fermer"),
                          QStyle::SP_DialogCloseButton);
    bar->addWidget(btnClose);
    layout->addWidget(top);

    // The grid over the connection's situation; the title orders the two recap rows.
    m_model = new QueryTableModel(this);
    m_model->addColumn(QStringLiteral("CHAP"), QStringLiteral("Chap"), QueryTableModel::Text, Qt::AlignCenter);
    m_model->addColumn(QStringLiteral("ART"), QStringLiteral("Art"), QueryTableModel::Text, Qt::AlignCenter);
    m_model->addColumn(QStringLiteral("PAR"), QStringLiteral("Par"), QueryTableModel::Text, Qt::AlignCenter);
    m_model->addColumn(QStringLiteral("INTITULE"), QStringLiteral("Intitulé"), QueryTableModel::Text);
    m_model->addColumn(QStringLiteral("CR_AL"), QStringLiteral("Crédits Initiaux"), QueryTableModel::Money);
    m_model->addColumn(QStringLiteral("CR_RV"), QStringLiteral("Crédits révisés"), QueryTableModel::Money);
    m_model->addColumn(QStringLiteral("ENG"), QStringLiteral("Engagements"), QueryTableModel::Money);
    m_model->addColumn(QStringLiteral("PMT"), QStringLiteral("Paiements"), QueryTableModel::Money);
    m_model->addColumn(QStringLiteral("SLD"), QStringLiteral("Soldes"), QueryTableModel::Money);
    m_model->addColumn(QStringLiteral("TAUX"), QStringLiteral("Taux"), QueryTableModel::Money);

    grdSF = new QTableView(this);
    grdSF->setObjectName(QStringLiteral("grdSF"));
    m_model->attachView(grdSF);
    // Parented to the grid, so it goes when the grid goes.
    grdSF->setItemDelegate(new SituationDelegate(m_model, grdSF));
    grdSF->verticalHeader()->setVisible(false);
    // The row height follows the grid's font, with 6 pixels of room.
    grdSF->verticalHeader()->setDefaultSectionSize(grdSF->fontMetrics().height() + 6);
    grdSF->setWordWrap(false);
    grdSF->horizontalHeader()->setHighlightSections(false);
    grdSF->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The title takes what the other columns leave of the visible width, which
    // the vertical scroll bar narrows when it comes: the last column is never
    // behind it.
    GiveRestOfWidth(grdSF, colIntitule, 200);
    layout->addWidget(grdSF, 1);

    // The totals bar: each total under its column.
    pnlTotals = new QWidget(this);
    pnlTotals->setObjectName(QStringLiteral("pnlTotals"));
    // One line of text plus margins; PlaceTotals insets each label 4 pixels from the top and the
    // bottom.
    pnlTotals->setFixedHeight(grdSF->fontMetrics().height() + 14);
    // The totals panel has no layout: its labels are positioned by hand in PlaceTotals, under
    // their columns.
    lTotaux = MakeEffectLabel(pnlTotals, "lTotaux", QStringLiteral("T O T A U X "), tsRecessed);
    lTotaux->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto total = [&](const char* name) {
        TFxLabel* l = MakeEffectLabel(pnlTotals, name, QString(), tsRecessed);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->SetBorderOuter(fsLowered);
        l->SetTextMargin(2);
        return l;
    };
    lTotAll = total("lTotAll");
    lTotRev = total("lTotRev");
    lTotEng = total("lTotEng");
    lTotPmt = total("lTotPmt");
    lTotSLD = total("lTotSLD");
    lTaux = total("lTaux");
    QPalette red = lTaux->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lTaux->setPalette(red);
    layout->addWidget(pnlTotals);

    // Two panels; after each build, panel 0 shows the name of the view displayed.
    stBar = new TStatusBar({260, 100}, this);
    layout->addWidget(stBar);

    // The popup menu; the print items and the correction are connected by the
    // situation's document and its correction window.
    PopMenu = PopupMenu();
    mnDisplay = AddCommand("mnDisplay", QStringLiteral("Afficher"), [this] { btnDisplayClick(); }, QKeySequence(),
                           btnDisplay);
    mnPrint = AddCommand("mnPrint", QStringLiteral("Imprimer"), [this] { btnPrintClick(); }, QKeySequence(), btnPrint);
    mnExcel = AddCommand("mnExcel", QStringLiteral("Envoyer vers Excel"), [this] { mnExcelClick(); });
    mnModif = AddCommand("mnModif", QStringLiteral("Modifier la Situation"), [this] { mnModifClick(); });
    PopMenu->addSeparator();
    mnClose = AddCommand("mnClose", QStringLiteral("Fermer"), [this] { close(); }, QKeySequence(), btnClose);
    PopUpMenuOn(grdSF);
    PopUpMenuOn(this);

    // A double click corrects only when the correction command is enabled, which ShowSituation
    // makes so only when there are rows.
    connect(grdSF, &QTableView::doubleClicked, this, Guarded([this] {
        if (mnModif->isEnabled())
            mnModifClick();
    }));
    // Changing the view swaps the date fields and the quarter list at once, before any display.
    connect(cmbSection, &QComboBox::currentIndexChanged, this, Guarded([this] { UpdatePeriodControls(); }));
    // The totals follow the columns: each column resize or horizontal scroll moves them.
    connect(grdSF->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceTotals(); });
    connect(grdSF->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceTotals(); });

    ResizeWithinScreen(this, QSize(1180, 640));
}

// ---- showing --------------------------------------------------------------

void TfrmSF::FormShow()
{
    // Emptied first; ShowSituation fills them again from the stored situation or with empty
    // totals.
    for (QLabel* l : {lTotAll, lTotRev, lTotEng, lTotPmt, lTotSLD, lTaux})
        l->clear();
    const QDate today = QDate::currentDate();
    const int month = today.month();
    cmbEng->setCurrentIndex(ReadIndex(QStringLiteral("ENG"), 0, cmbEng->count()));
    cmbMdt->setCurrentIndex(ReadIndex(QStringLiteral("MDT"), 0, cmbMdt->count()));
    cmbSection->setCurrentIndex(ReadIndex(QStringLiteral("SECTION"), 1, cmbSection->count()));
    // Defaults when nothing valid is stored: the first item for commitments and payments, the
    // second view, and the quarter from today's month. A month up to June gives the first quarter,
    // July to September the second, and October to December the third.
    cmbPeriode->setCurrentIndex(
        ReadIndex(QStringLiteral("PERIODE"), month <= 6 ? 0 : month <= 9 ? 1 : 2, cmbPeriode->count()));
    // Start defaults to 1 January of the fiscal year and end to DefaultDate; ReadDate drops a
    // stored date of another year.
    edDateD->setText(DateText(ReadDate(QStringLiteral("DATE_D"), QDate(FiscalYearNumber(), 1, 1))));
    edDateF->setText(DateText(ReadDate(QStringLiteral("DATE_F"), DefaultDate())));
    // Called directly because setCurrentIndex emits nothing when the stored view equals the
    // current one.
    UpdatePeriodControls();
    // The last display of this connection, when there is one.
    if (TSituationStore(DM->LURDO).Available())
        ShowSituationTotals();
    else
        ShowSituation(TSituationTotals(), TListingRows());
}

void TfrmSF::UpdatePeriodControls()
{
    // The recap shows the quarter list; every other view shows the two dates.
    const bool recap = cmbSection->currentIndex() == svRecap;
    for (QWidget* w : std::initializer_list<QWidget*>{lDateD, edDateD, btnGetDateD, lDateF, edDateF, btnGetDateF})
        w->setVisible(!recap);
    cmbPeriode->setVisible(recap);
}

TSituationRequest TfrmSF::Request() const
{
    TSituationRequest r;
    r.view = cmbSection->currentIndex();
    // max(…, 0) turns an empty choice (-1) into the first item.
    r.commitments = std::max(cmbEng->currentIndex(), 0);
    r.payments = std::max(cmbMdt->currentIndex(), 0);
    if (r.view == svRecap) {
        // The recap always starts on 1 January of the fiscal year and ends with the chosen
        // quarter; the other views use the typed dates that btnDisplayClick has checked.
        r.start = QDate(FiscalYearNumber(), 1, 1);
        r.end = QuarterEnd(cmbPeriode->currentIndex(), FiscalYearNumber());
    } else {
        r.start = ParseDate(edDateD->text());
        r.end = ParseDate(edDateF->text());
    }
    r.today = QDate::currentDate();
    return r;
}

// ---- the display ----------------------------------------------------------

void TfrmSF::btnDisplayClick()
{
    // Ignored while a build runs.
    if (m_building)
        return;
    const int view = cmbSection->currentIndex();
    if (view != svRecap) {
        QDate start, end;
        // The verdict names the date at fault, so Refuse is handed the start or the end edit
        // accordingly.
        if (const TVerdict v = CheckPeriod(edDateD->text(), edDateF->text(), FiscalYearNumber(), start, end))
            Refuse(*v, v->field == PeriodStart ? edDateD : edDateF);
    } else if (cmbPeriode->currentIndex() < 0) {
        Refuse(QStringLiteral("Veuillez sélectionner la période SVP !"), cmbPeriode);
    }
    // Only indexes 0 through svRecap are built; any other index shows the message and aborts.
    if (view < 0 || view > svRecap) {
        ShowInfo(QStringLiteral("Module en développement !"));
        Abort();
    }
    // Built only after the checks, so the dates it parses have been validated.
    const TSituationRequest request = Request();
    if (view == svRecap)
        BuildSituationRecap(request);
    else
        BuildSituation(request);
}

void TfrmSF::BuildSituation(const TSituationRequest& request)
{
    Build(request, false);
}

void TfrmSF::BuildSituationRecap(const TSituationRequest& request)
{
    Build(request, true);
}

void TfrmSF::Build(const TSituationRequest& request, bool recap)
{
    // The display cannot be started again, nor the window closed, while it
    // runs (its button follows its command).
    m_building = true;
    mnDisplay->setEnabled(false);
    // Undoes the lock on every exit from Build, by return or by an exception from the store, the
    // write or a refusal, so the display and close are never left locked.
    struct Restore {
        TfrmSF* w;
        ~Restore()
        {
            w->m_building = false;
            w->mnDisplay->setEnabled(true);
        }
    } restore{this};

    TSituationStore store(DM->LURDO);
    // Without the table no rows can be kept, so the display is refused before any progress is
    // shown.
    if (!store.Available())
        Refuse(OperationRefusal(QStringLiteral("La situation financière ne peut pas être affichée : la table ")
                                + SituationTable
                                + QStringLiteral(" n'a pas pu être ajoutée à la base de données de l'exercice.")),
               nullptr);
    // Only a notice: the build goes on without those orders.
    if (store.HasUndatedOrders())
        ShowStandardDialog(QStringLiteral("Vorel a trouvé des mandats non visés et, donc, ne sont pas pris en compte !"),
                           StdDialogType::Information, MsgButton::OK);

    TWaitCursor wait;
    TfrmProgress progress(this);
    progress.lProgress->setText(QStringLiteral("Traitement en cours, patientez ..."));
    // One step for the start, the store's stages, and one after the write: with 4 stages the range
    // is 0 to 5, and 5 is set after the commit.
    progress.myGauge->setRange(0, TSituationStore::Stages() + 1);
    progress.myGauge->setValue(0);
    progress.show();
    // Only painting runs meanwhile: the user's keys and clicks wait for the end.
    auto step = [&progress](int done, int) {
        progress.myGauge->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    step(0, 0);
    // The recap view selects RecapRows; both take `step` so the gauge moves while they compute.
    const std::vector<TSituationRow> rows = recap ? store.RecapRows(request, step) : store.LineRows(request, step);
    {
        // The rows go to this connection's own situation: no other user's
        // display reads or changes them. A refused commit is told and
        // abandons the display: the grid keeps showing what it showed.
        TWriteGuard write;
        // The period is stored with the rows, with the quarter for the recap and -1 otherwise;
        // btnPrintClick reads it back to head the print.
        store.Replace(rows, TSituationPeriod{request.start, request.end,
                                             request.view == svRecap ? cmbPeriode->currentIndex() : -1});
        write.Commit();
    }
    step(TSituationStore::Stages() + 1, 0);
    progress.hide();
    // The grid and its totals are read back from the store just written, not from `rows`.
    ShowSituationTotals();
    stBar->SetPanel(0, cmbSection->itemText(request.view));
}

void TfrmSF::ShowSituationTotals()
{
    // The rows come from the store, and the totals are computed from those same rows.
    TListingRows grid = TSituationStore(DM->LURDO).GridRows();
    const TSituationTotals totals = SituationTotals(TSituationStore::RowsOf(grid));
    ShowSituation(totals, std::move(grid));
}

void TfrmSF::ShowSituation(const TSituationTotals& t, TListingRows grid)
{
    lTotAll->setText(t.sums.crAl.formatMoney());
    lTotRev->setText(t.sums.crRv.formatMoney());
    lTotEng->setText(t.sums.eng.formatMoney());
    lTotPmt->setText(t.sums.pmt.formatMoney());
    lTotSLD->setText(t.sums.sld.formatMoney());
    lTaux->setText(t.sums.taux.formatMoney());
    // The rows are moved into the model, and the columns are then fitted to them.
    m_model->setRows(grid.names, std::move(grid.rows));
    FitColumns();
    // Printing, export and correction follow whether the totals found rows.
    const bool rows = !t.empty;
    btnPrint->setEnabled(rows);
    mnPrint->setEnabled(rows);
    mnExcel->setEnabled(rows);
    mnModif->setEnabled(rows);
}

// ---- the grid and the totals bar -------------------------------------------

void TfrmSF::FitColumns()
{
    // Widths are measured in bold, the widest case, because chapter rows and balances are drawn
    // bold.
    QFont bold = grdSF->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    QHeaderView* header = grdSF->horizontalHeader();
    const QFontMetrics headerFm(header->font());
    for (int c = 0; c < colCount; ++c) {
        // The title column is sized by GiveRestOfWidth, not here.
        if (c == colIntitule)
            continue;
        int width = headerFm.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + 16;
        // Amount columns are at least as wide as "999 999 999.99" plus 12. With a header 70 pixels
        // wide and that sample 90, the column starts at 102 before its cells and total are
        // measured.
        const int minimum = c >= colCrAl ? fm.horizontalAdvance(QStringLiteral("999 999 999.99")) : 0;
        width = std::max(width, minimum + 12);
        for (int r = 0; r < m_model->rowCount(); ++r)
            width = std::max(width, fm.horizontalAdvance(m_model->displayText(r, c)) + 12);
        // The column's total, under it, is the largest of its amounts.
        if (QLabel* total = TotalOf(c))
            width = std::max(width, QFontMetrics(total->font()).horizontalAdvance(total->text()) + 16);
        grdSF->setColumnWidth(c, width);
    }
    // Run after the widths are set, so the totals land under the new columns.
    PlaceTotals();
}

QLabel* TfrmSF::TotalOf(int column) const
{
    switch (column) {
    case colCrAl: return lTotAll;
    case colCrRv: return lTotRev;
    case colEng: return lTotEng;
    case colPmt: return lTotPmt;
    case colSld: return lTotSLD;
    case colTaux: return lTaux;
    default: return nullptr;
    }
}

void TfrmSF::PlaceTotals()
{
    QHeaderView* header = grdSF->horizontalHeader();
    // The grid's left edge inside its frame; the totals panel sits in the same zero-margin column,
    // so this is also a position within the panel.
    const int origin = grdSF->geometry().x() + grdSF->frameWidth();
    auto place = [&](QWidget* w, int firstColumn, int lastColumn) {
        // sectionViewportPosition accounts for the horizontal scroll, so the totals shift with the
        // columns and may lie partly outside the panel.
        const int x = origin + header->sectionViewportPosition(firstColumn);
        const int right = origin + header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn);
        w->setGeometry(x, 4, right - x, pnlTotals->height() - 8);
    };
    // The caption spans the four text columns, from Chap to Intitulé.
    place(lTotaux, colChap, colIntitule);
    for (int c = colCrAl; c <= colTaux; ++c)
        place(TotalOf(c), c, c);
}

// ---- the spreadsheet export -----------------------------------------------

void TfrmSF::mnExcelClick()
{
    if (ShowMessageBox(QStringLiteral("Voulez-vous réellement exporter les données vers Microsoft Excel ?"),
                       mtConfirmation, MsgButton::Yes | MsgButton::No) != mrYes)
        return;
    TWaitCursor wait;
    // The rows of the grid, in its order.
    const std::vector<TSituationRow> rows = TSituationStore(DM->LURDO).StoredRows();
    // Named from the temporary folder and the current time.
    const QString path = SituationWorkbookPath(TempDir, QDateTime::currentDateTime());
    // An empty text means the workbook was written.
    const QString error = WriteSituationWorkbook(path, rows);
    if (!error.isEmpty()) {
        ShowStandardError(QStringLiteral("Le classeur n'a pas pu être enregistré sous ") + path
                          + QStringLiteral(" :\r") + error);
        return;
    }
    // Without an application to open it the workbook is still there: the
    // user is told where, as information.
    if (!platform::OpenDocument(path))
        ShowStandardDialog(QStringLiteral("Aucune application ne peut ouvrir le classeur.\rIl est enregistré sous : ")
                               + path,
                           StdDialogType::Information, MsgButton::OK);
}

// ---- printing and correcting ------------------------------------------------

void TfrmSF::btnPrintClick()
{
    if (m_building || m_model->rowCount() == 0)
        return;
    // The print cannot be started again while its preview is open.
    btnPrint->setEnabled(false);
    // On leaving, printing is enabled again only while the grid still has rows.
    const auto restore = qScopeGuard([this] { btnPrint->setEnabled(m_model->rowCount() > 0); });
    TfrmRptSF_S1_S2 form;
    // Headed with the period the rows shown were computed for, whatever the
    // pickers hold since; the general recap is closed at the end of its
    // quarter.
    const TSituationRequest request = Request();
    // The period stored with the rows wins; the pickers serve only when the store holds none.
    const TSituationPeriod period = TSituationStore(DM->LURDO).Period().value_or(
        TSituationPeriod{request.start, request.end, request.view == svRecap ? cmbPeriode->currentIndex() : -1});
    form.DateD = period.start;
    form.DateF = period.end;
    form.Trimestre = period.quarter;
    // The report is given the reader StoredSituation itself, not a copy of the rows.
    form.Rows = StoredSituation;
    form.Preview(this);
}

void TfrmSF::mnModifClick()
{
    if (m_building || m_model->rowCount() == 0)
        return;
    // A correction is a write of the item "Situation financière".
    if (!CanWrite(MenuItem::mnSF, CurrentUserId))
        DenyWriteAccess();
    // Chapter rows are sums of their lines, so they cannot be corrected.
    const TSituationRow row = SituationRowOf(m_model->current());
    if (row.IsChapter()) {
        ShowInfo(QStringLiteral("Vous ne pouvez pas modifier les valeurs d'un chapitre !"));
        return;
    }
    // Kept so that the same row stays current after each reload; the clamp keeps it within the
    // grid, so row 5 with four rows left becomes row 3.
    const int shownRow = m_model->currentRow();
    TfrmModifSF dialog(this);
    dialog.Row = row;
    dialog.Applied = [this, shownRow] {
        ShowSituationTotals();
        m_model->setCurrentRow(std::min(shownRow, m_model->rowCount() - 1));
    };
    dialog.exec();
    // Reloaded once more after the dialog closes, whether or not a correction was applied.
    ShowSituationTotals();
    m_model->setCurrentRow(std::min(shownRow, m_model->rowCount() - 1));
}

// ---- closing --------------------------------------------------------------

void TfrmSF::done(int result)
{
    // While a build runs, done does nothing, so closing, Escape and the close button all leave the
    // window open.
    if (m_building)
        return;
    // The choices are saved before the dialog closes.
    RunGuarded([this] { FormClose(); });
    QDialog::done(result);
}

void TfrmSF::FormClose()
{
    IniWriteInteger(IniPath, kSection, QStringLiteral("ENG"), cmbEng->currentIndex());
    IniWriteInteger(IniPath, kSection, QStringLiteral("MDT"), cmbMdt->currentIndex());
    IniWriteInteger(IniPath, kSection, QStringLiteral("SECTION"), cmbSection->currentIndex());
    IniWriteInteger(IniPath, kSection, QStringLiteral("PERIODE"), cmbPeriode->currentIndex());
    // Dates are rewritten through ParseDate and DateText; at the next show, ReadDate drops one
    // that is invalid or of another year.
    IniWriteString(IniPath, kSection, QStringLiteral("DATE_D"), DateText(ParseDate(edDateD->text())));
    IniWriteString(IniPath, kSection, QStringLiteral("DATE_F"), DateText(ParseDate(edDateF->text())));
}

// The rows last stored for this connection, with the chapter titles, as printing reads them.
TSituationPrintRows StoredSituation()
{
    TSituationStore store(DM->LURDO);
    return {store.StoredRows(), store.ChapterTitles()};
}

// Computes both sections over the given dates without storing anything; an invalid start or end
// becomes the first or the last day of the fiscal year.
TSituationPrintRows SituationOfEveryLine(QDate start, QDate end)
{
    TSituationStore store(DM->LURDO);
    TSituationRequest request;
    request.view = svBothSections;
    request.start = start.isValid() ? start : QDate(FiscalYearNumber(), 1, 1);
    request.end = end.isValid() ? end : QDate(FiscalYearNumber(), 12, 31);
    request.today = QDate::currentDate();
    return {store.LineRows(request), store.ChapterTitles()};
}
