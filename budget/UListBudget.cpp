/*
 * Shows the budget lines, one per row with chapter, article, paragraph, primitive, régie and
 * modifying amounts and title, under a button bar and above a status bar. A QueryTableModel reads
 * its rows from TBudgetStore::ReadLines on each refresh and tints and bolds chapter headings. A
 * delegate greys the key columns and bolds the primitive. Opening a line runs TfrmBudget, then
 * re-reads the grid and returns to that line by its ID_FNM key. The other commands search, show a
 * chapter total or the nomenclature, or print the current line. FormShow refreshes the grid and
 * writes the user and the year into the status bar.
 */
#include "budget/UListBudget.h"

#include "budget/BudgetStore.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "ui/QueryTableModel.h"
#include "refdata/RefDataStore.h"
#include "refdata/UListFNM.h"
#include "budget/BudgetWindowParts.h"
#include "budget/UBudget.h"
#include "budget/UTotChap.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These positions follow the order of the addColumn calls below. The delegate and the stretched
// title depend on them, so a column added to the model must be added here in the same place.
enum Column { colChap, colArt, colPar, colBP, colRegie, colBS, colIntitule };

const QColor kGridColor(0xFA, 0xF8, 0xF9);      // $F9F8FA
const QColor kKeyColumnColor(0xF2, 0xF2, 0xF2); // $F2F2F2
const QColor kHeadingColor(239, 254, 188);

// The key columns and the title on light grey (unless the row has its own
// colour); the primitive budget in bold.
class BudgetGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills backgroundBrush from the model's background data. Only cells still
    // without a brush get the grey, so a tinted heading row keeps its own colour in every column.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int c = index.column();
        if (option->backgroundBrush.style() == Qt::NoBrush
            && (c == colChap || c == colArt || c == colPar || c == colIntitule))
            option->backgroundBrush = kKeyColumnColor;
        // This bold is added on top of the row font, so a heading row stays bold in this column
        // too.
        if (c == colBP)
            option->font.setBold(true);
    }
};

} // namespace

TfrmListBudget::TfrmListBudget(QWidget* parent)
    : TListWindow(parent, "PopMnBud")
{
    setObjectName(QStringLiteral("frmListBudget"));
    setWindowTitle(QStringLiteral("Budget"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlBtns = new QWidget(this);
    pnlBtns->setObjectName(QStringLiteral("pnlBtns"));
    auto* bar = new QHBoxLayout(pnlBtns);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(2);
    auto toolButton = [&](const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon) {
        return AddToolButton(pnlBtns, bar, name, text, hint, icon);
    };
    btnModif = toolButton("btnModif", QStringLiteral("Saisir/Modifier"), QStringLiteral("Saisir ou modifier une imputation"),
                          QStyle::SP_FileDialogDetailedView);
    // The find, print, menu and close buttons come from a shared helper and follow the edit button
    // on the bar.
    const TBudgetTrailingButtons trailing = AddBudgetTrailingButtons(pnlBtns, bar);
    btnFind = trailing.find;
    btnPrint = trailing.print;
    btnMenu = trailing.menu;
    btnClose = trailing.close;
    layout->addWidget(pnlBtns);

    // The grid.
    m_store = std::make_unique<TBudgetStore>();
    m_model = new QueryTableModel(this);
    m_model->addColumn(QStringLiteral("CHAP"), QStringLiteral("Chap."), QueryTableModel::Text, Qt::AlignHCenter);
    m_model->addColumn(QStringLiteral("ART"), QStringLiteral("Art."), QueryTableModel::Text, Qt::AlignHCenter);
    m_model->addColumn(QStringLiteral("PAR"), QStringLiteral("Par."), QueryTableModel::Text, Qt::AlignHCenter);
    m_model->addColumn(QStringLiteral("MT_BP"), QStringLiteral("Primitif"), QueryTableModel::Money);
    m_model->addColumn(QStringLiteral("MT_REGIE"), QStringLiteral("Mt Régie"), QueryTableModel::Money);
    m_model->addColumn(QStringLiteral("MT_BS"), QStringLiteral("Modificatif"), QueryTableModel::Money);
    m_model->addColumn(QStringLiteral("INTITULE"), QStringLiteral("Intitulé"), QueryTableModel::Text);
    // ID_FNM is the key that btnModifClick passes to locate when it returns to the line it opened.
    m_model->setKeyFields({QStringLiteral("ID_FNM")});
    // The reader runs on each refresh, not here, and uses m_store, created just above.
    m_model->setReader([this] { return m_store->ReadLines(); });
    // Chapter headings: bold on green-yellow.
    m_model->setRowTint([](int, const QueryRow& r) {
        return TNomenclatureStore::IsChapterHeading(r) ? kHeadingColor : QColor();
    });
    m_model->setRowFont([](int, const QueryRow& r, const QFont& base) {
        QFont f = base;
        if (TNomenclatureStore::IsChapterHeading(r))
            f.setBold(true);
        return f;
    });

    grdBudget = new QTableView(this);
    grdBudget->setObjectName(QStringLiteral("grdBudget"));
    m_model->attachView(grdBudget);
    grdBudget->setItemDelegate(new BudgetGridDelegate(grdBudget));
    grdBudget->verticalHeader()->setVisible(false);
    // Each row is as tall as one line of the grid's font plus six pixels; word wrap is off, so
    // rows never grow.
    grdBudget->verticalHeader()->setDefaultSectionSize(grdBudget->fontMetrics().height() + 6);
    grdBudget->setWordWrap(false);
    QPalette p = grdBudget->palette();
    p.setColor(QPalette::Base, kGridColor);
    grdBudget->setPalette(p);
    // Widths for the first six columns only; the title column, colIntitule, is left to stretch.
    const int widths[] = {50, 30, 30, 110, 90, 90};
    for (int i = 0; i < 6; ++i)
        grdBudget->setColumnWidth(i, widths[i]);
    // The title takes what the other columns leave, so that the amounts, as
    // wide as the largest needs, never push the chapter out of sight.
    grdBudget->horizontalHeader()->setSectionResizeMode(colIntitule, QHeaderView::Stretch);
    layout->addWidget(grdBudget, 1);

    // Three panels: 0 holds the user code and 1 the fiscal year (set in FormShow), and 2 holds the
    // row count (FollowRowCount below).
    stBar = new TStatusBar({90, 60, 160}, this);
    layout->addWidget(stBar);

    // Menus.
    const TBudgetPrintItems print = MakeBudgetPrintItems(this);
    mnFicheBP = print.bp;
    mnFicheBP_Pre = print.bpPre;
    mnFicheBS = print.bs;
    mnFicheBS_Pre = print.bsPre;
    const QList<QAction*> printItems = print.all();
    // An empty grid prints a default TBudgetPrintLine; otherwise the print uses the current row's
    // line.
    ConnectBudgetPrintItems(this, print, [this] {
        if (m_model->rowCount() == 0)
            return TBudgetPrintLine{};
        return PrintLineOf(TBudgetStore::LineOf(m_model->current()));
    });

    PopMnBud = PopupMenu();
    mnModif = AddCommand("mnModif", QStringLiteral("Ajouter/Modifier"), [this] { btnModifClick(); }, QKeySequence(),
                         btnModif);
    mnFind = AddCommand("mnFind", QStringLiteral("Chercher une imputation"), [this] { btnFindClick(); },
                        QKeySequence(Qt::Key_F3), btnFind);
    mnDotChap = AddCommand("mnDotChap", QStringLiteral("Total chapitre"), [this] { mnDotChapClick(); },
                           QKeySequence(Qt::Key_F5));
    // The same print actions appear in this submenu and in PopMnPrint, which drops from the print
    // button.
    QMenu* mnPrint = PopMnBud->addMenu(QStringLiteral("Imprimer ..."));
    mnPrint->setObjectName(QStringLiteral("mnImprimer"));
    mnPrint->addActions(printItems);
    mnNomenc = AddCommand("mnNomenc", QStringLiteral("Nomenclature"), [this] { mnNomencClick(); });
    mnClose = AddCommand("mnClose", QStringLiteral("&Fermer"), [this] { close(); }, QKeySequence(), btnClose);

    PopMnPrint = new QMenu(this);
    PopMnPrint->setObjectName(QStringLiteral("PopMnPrint"));
    PopMnPrint->addActions(printItems);

    // The popup opens on the window and on the grid, and drops from the menu button.
    PopUpMenuOn(this);
    PopUpMenuOn(grdBudget);
    DropMenuFrom(btnMenu);
    connect(grdBudget, &QTableView::doubleClicked, this, Guarded([this] { btnModifClick(); }));
    connect(btnPrint, &QPushButton::clicked, this, Guarded([this] { DropMenuUnder(PopMnPrint, btnPrint); }));
    // Panel 2 shows the row count followed by " Imputations" and updates as the count changes.
    FollowRowCount(m_model, stBar, 2, QStringLiteral(" Imputations"));
    SetFirstFocus(grdBudget);

    resize(860, 520);
}

TfrmListBudget::~TfrmListBudget() = default;

void TfrmListBudget::FormShow()
{
    // The lines are read again each time the window is shown, and the first row becomes current.
    m_model->refresh();
    m_model->setCurrentRow(0);
    stBar->SetPanel(0, CurrentUserCode);
    stBar->SetPanel(1, FiscalYear);
}


void TfrmListBudget::btnModifClick()
{
    // The id is taken before the dialog opens, because the refresh below loses the current row.
    const qint64 id = TBudgetStore::LineOf(m_model->current()).id;
    {
        // The inner block destroys the edit dialog before the grid is re-read.
        TfrmBudget frm(this);
        frm.IdFnm = id;
        frm.exec();
    }
    // The amounts may have changed: re-read, back on the line that was opened.
    m_model->refresh();
    // When the line is no longer there after the re-read, the first row becomes current instead.
    if (!m_model->locate({db::Value(id)}))
        m_model->setCurrentRow(0);
}

void TfrmListBudget::btnFindClick()
{
    FindAskedBudgetLine(this, m_model);
}

void TfrmListBudget::mnDotChapClick()
{
    TfrmTotChap dlg(this);
    // The total is for the chapter of the current line.
    dlg.Chap = TBudgetStore::LineOf(m_model->current()).chap;
    dlg.exec();
}

void TfrmListBudget::mnNomencClick()
{
    // Owned by the application, not by this window; shown as a list, not a picker.
    TfrmListFNM frm(nullptr);
    // With SelectMode false, the nomenclature window is opened for viewing, not to pick an entry.
    frm.SelectMode = false;
    frm.exec();
}

void TfrmListBudget::keyPressEvent(QKeyEvent* event)
{
    // Esc without modifiers goes through close(), which sends a close event that the dialog's own
    // reject() does not; every other key goes on to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

