/*
 * Builds the sheet-selection dialog and fills it the first time it is shown. The grid lists the
 * copyable sheets the regularisation store gives for Origine and IdFnm; each row is coloured by
 * its sheet's object and drawn bold. OK or a double click copies the current sheet into
 * regularisation sheet IdEngReg under one write guard. A refusal is shown and the dialog stays
 * open; otherwise IdFnm is read back from the stored regularisation sheet and the dialog accepts.
 * Origine, IdFnm and IdEngReg must be set before the first show, because the list is read only
 * then.
 */
#include "budget/UAddRegul_FE.h"

#include "core/Guard.h"
#include "core/Refusal.h"
#include "data/WriteGuard.h"
#include "ui/FormKit.h"
#include "ui/ListRecordPattern.h"
#include "ui/QueryTableModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The selected row keeps its text colour (green for an economy, red for an
// expense) on the selection's yellow.
class TRowColourKept : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call takes the row's text colour from the model into the option's Text brush.
    // Copying that brush onto HighlightedText keeps a selected row green or red on the yellow
    // selection, instead of the selection's own text colour.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setBrush(QPalette::HighlightedText, option->palette.brush(QPalette::Text));
    }
};

} // namespace

TfrmAddRegul_FE::TfrmAddRegul_FE(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddRegul_FE"));
    setWindowTitle(QStringLiteral("Sélection d'une fiche d'engagement"));
    auto* main = new QVBoxLayout(this);
    auto* imput = new QHBoxLayout;
    imput->addWidget(MakeCaption(this, QStringLiteral("Imputation : ")));
    lImput = new QLabel(this);
    lImput->setObjectName(QStringLiteral("lImput"));
    QFont bold = lImput->font();
    bold.setBold(true);
    lImput->setFont(bold);
    imput->addWidget(lImput, 1);
    main->addLayout(imput);

    grdEng = new QTableView(this);
    grdEng->setObjectName(QStringLiteral("grdEng"));
    grdEng->verticalHeader()->hide();
    grdEng->verticalHeader()->setDefaultSectionSize(20);
    using Sheet = TCopyableSheet;
    m_model = new TItemsModel<Sheet>(
        this,
        {{QStringLiteral("No FE"), [](const Sheet& s) { return db::Value(s.number); }, QueryTableModel::Text,
          Qt::AlignCenter},
         {QStringLiteral("Date"), [](const Sheet& s) { return db::Value(s.date); }, QueryTableModel::Date, Qt::AlignCenter},
         {QStringLiteral("Chapitre"), [](const Sheet& s) { return db::Value(s.chap); }, QueryTableModel::Text,
          Qt::AlignCenter},
         {QStringLiteral("Art."), [](const Sheet& s) { return db::Value(s.art); }, QueryTableModel::Text, Qt::AlignCenter},
         {QStringLiteral("Par."), [](const Sheet& s) { return db::Value(s.par); }, QueryTableModel::Text, Qt::AlignCenter},
         {QStringLiteral("Montant"), [](const Sheet& s) { return db::Value(s.amount); }, QueryTableModel::Money},
         {QStringLiteral("Date Visa"), [](const Sheet& s) { return db::Value(s.visaDate); }, QueryTableModel::Date,
          Qt::AlignCenter}},
        [](const Sheet& s) { return db::Value(s.idEng); });
    // The colour comes from the item at the shown row, not from the QueryRow. An Economy sheet is
    // green (0,128,0); every other object is red (200,0,0).
    m_model->setRowTextColor([this](int shownRow, const QueryRow&) {
        return m_model->item(shownRow)->objet == SheetObject::Economy ? QColor(0, 128, 0) : QColor(200, 0, 0);
    });
    m_model->setRowFont([](int, const QueryRow&, const QFont& base) {
        QFont f = base;
        f.setBold(true);
        return f;
    });
    m_model->attachView(grdEng);
    SetSelectionColors(grdEng, Qt::yellow, Qt::black);
    // The delegate is installed after SetSelectionColors, so selected rows still take their text
    // colour from the row rather than from the selection.
    grdEng->setItemDelegate(new TRowColourKept(grdEng));
    main->addWidget(grdEng, 1);
    main->addLayout(MakeOkCancelRow(this, &btnOk, &btnCancel));
    btnOk->setText(QStringLiteral("&OK"));
    btnCancel->setText(QStringLiteral("&Annuler"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK and a double click both go through CopyCurrent. It handles TRefusalError itself; any
    // other exception is left to Guarded.
    connect(btnOk, &QPushButton::clicked, this, Guarded([this] { CopyCurrent(); }));
    connect(grdEng, &QTableView::doubleClicked, this, Guarded([this] { CopyCurrent(); }));

    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    QAction* close = PopMenu->addAction(QStringLiteral("Fermer"));
    connect(close, &QAction::triggered, this, &QDialog::reject);
    UseAsContextMenu(grdEng, PopMenu);
    resize(620, 420);
}

void TfrmAddRegul_FE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show, but m_shown makes the title, the read of the list and the
    // column fit happen only once. A later show keeps the list first read.
    if (m_shown)
        return;
    m_shown = true;
    // The constructor's title is replaced here. Any origin other than Transfer or Cancellation is
    // titled "Modificatif".
    switch (Origine) {
    case SheetOrigin::Transfer: setWindowTitle(QStringLiteral("Transferts")); break;
    case SheetOrigin::Cancellation: setWindowTitle(QStringLiteral("Désengagements")); break;
    default: setWindowTitle(QStringLiteral("Modificatif")); break;
    }
    // m_sheets keeps the list that Offered() returns; the model shows the same items.
    m_sheets = m_store.CopyableSheets(Origine, IdFnm);
    m_model->setItems(m_sheets);
    // An amount is never cut: the dialog is as wide as its columns need.
    FitColumnsToContents(grdEng, 12);
    grdEng->setFocus();
}

void TfrmAddRegul_FE::CopyCurrent()
{
    // There is no current item when the list is empty or nothing is selected. The click then does
    // nothing and the dialog stays open.
    const TCopyableSheet* copied = m_model->currentItem();
    if (!copied)
        return;
    // The key is copied out before the write, rather than read through the model's pointer
    // afterwards.
    const qint64 idCopied = copied->idEng;
    try {
        // Commit is reached only when CopySheet returns normally. On a TRefusalError the guard is
        // left uncommitted, the refusal is shown, and the user can choose another sheet.
        TWriteGuard write;
        m_store.CopySheet(IdEngReg, idCopied, Origine);
        write.Commit();
    } catch (const TRefusalError& refused) {
        ShowRefusal(refused.refusal(), nullptr);
        return;
    }
    // IdFnm becomes the line of the stored regularisation sheet. If Read finds nothing, IdFnm
    // keeps its value and the dialog still accepts.
    if (const std::optional<TRegulSheet> s = m_store.Read(IdEngReg))
        IdFnm = s->idFnm;
    accept();
}
