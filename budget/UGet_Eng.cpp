/*
 * Lets the user pick one cancellable commitment sheet from a grid and hands back its id. The
 * constructor builds a ten-column item model over TCancellableSheet and wires the OK button, the
 * Select command, a double-click and Enter to btnOkClick. It ends by reading the sheets.
 * btnOkClick stores the current sheet's id in SelectedIdEng and accepts the dialog, and does
 * nothing while no row is current. Find asks for a chapter, article, paragraph and sheet number
 * through TfrmFindFE and moves the grid to a sheet that matches all four.
 */
#include "budget/UGet_Eng.h"

#include "budget/UFindFE.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "ui/FormKit.h"
#include "ui/ListRecordPattern.h"
#include "ui/QueryTableModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmGet_Eng::TfrmGet_Eng(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGet_Eng"));
    setWindowTitle(QStringLiteral("Sélection d'une fiche d'engagement"));
    setModal(true);

    grdEng = new QTableView(this);
    grdEng->setObjectName(QStringLiteral("grdEng"));
    grdEng->verticalHeader()->hide();
    grdEng->verticalHeader()->setDefaultSectionSize(20);
    using Sheet = TCancellableSheet;
    // A sheet with no date (an invalid QDate) shows an empty cell instead of an invalid date; both
    // date columns go through this.
    auto date = [](const QDate& d) { return d.isValid() ? db::Value(d) : db::Value(); };
    // The balance column is computed by NewBalance rather than read. The last function gives each
    // item its key, the sheet's id.
    m_model = new TItemsModel<Sheet>(
        this,
        {{QStringLiteral("Chap."), [](const Sheet& c) { return db::Value(c.chap); }, QueryTableModel::Text},
         {QStringLiteral("Art."), [](const Sheet& c) { return db::Value(c.art); }, QueryTableModel::Text},
         {QStringLiteral("Par."), [](const Sheet& c) { return db::Value(c.par); }, QueryTableModel::Text},
         {QStringLiteral("No FE"), [](const Sheet& c) { return db::Value(c.sheet.number); }, QueryTableModel::Text,
          Qt::AlignCenter},
         {QStringLiteral("Date"), [date](const Sheet& c) { return date(c.sheet.date); }, QueryTableModel::Date,
          Qt::AlignCenter},
         {QStringLiteral("Ancien Solde"), [](const Sheet& c) { return db::Value(c.oldBalance); }, QueryTableModel::Money},
         {QStringLiteral("Montant"), [](const Sheet& c) { return db::Value(c.sheet.amount); }, QueryTableModel::Money},
         {QStringLiteral("Solde"), [](const Sheet& c) { return db::Value(c.NewBalance()); }, QueryTableModel::Money},
         {QStringLiteral("N° Visa"), [](const Sheet& c) { return db::Value(c.sheet.visaNumber); }, QueryTableModel::Text},
         {QStringLiteral("Date Visa"), [date](const Sheet& c) { return date(c.sheet.visaDate); }, QueryTableModel::Date,
          Qt::AlignCenter}},
        [](const Sheet& c) { return db::Value(c.sheet.id); });
    m_model->attachView(grdEng);
    SetSelectionColors(grdEng, palette().color(QPalette::Highlight), palette().color(QPalette::HighlightedText));
    // A double-click on any cell chooses the current sheet, exactly as OK does.
    connect(grdEng, &QTableView::doubleClicked, this, Guarded([this] { btnOkClick(); }));

    mnSelect = MakeCommand(this, "mnSelect", QStringLiteral("Séléctionner"), [this] { btnOkClick(); });
    mnFind = MakeCommand(this, "mnFind", QStringLiteral("Chercher"), [this] { btnFindClick(); },
                         QKeySequence(Qt::Key_F3));
    mnClose = MakeCommand(this, "mnClose", QStringLiteral("Fermer"), [this] { reject(); });
    // The window shortcut context lets F3 and the other keys work wherever the focus is inside the
    // dialog, not only on the grid.
    for (QAction* a : {mnSelect, mnFind, mnClose}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    PopMenu->addActions({mnSelect, mnFind});
    PopMenu->addSeparator();
    PopMenu->addAction(mnClose);
    UseAsContextMenu(grdEng, PopMenu);

    btnOk = MakeButton(this, "btnOk", QStringLiteral("OK"));
    btnFind = MakeButton(this, "btnFind", QStringLiteral("&Chercher"));
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("&Annuler"));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("Fermer"));
    BindButton(btnOk, mnSelect);
    BindButton(btnFind, mnFind);
    // Cancel and Close both reject, so SelectedIdEng is left as it was.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFind);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdEng, 1);
    layout->addLayout(buttons);
    resize(900, 480);

    // The sheets are read while the dialog is built, so it opens already filled.
    RunGuarded([this] { ReadSheets(); });
}

void TfrmGet_Eng::ReadSheets()
{
    TWaitCursor wait;
    // The first screen shows at once; the rest of the list is read when the
    // user scrolls past it, goes to its end or searches.
    m_model->setFirstItems(m_store.FirstCancellableSheets(FirstScreenRows(grdEng)),
                           [this] { return m_store.CancellableSheets(); });
    // Every column whole, "Date Visa" the last, in the dialog's width.
    FitColumnsToContents(grdEng, 12);
    // An empty list leaves nothing to select, so the select command is disabled.
    mnSelect->setEnabled(!m_model->isEmpty());
}

void TfrmGet_Eng::btnOkClick()
{
    // This is null when no row is current; the dialog then stays open and SelectedIdEng is
    // untouched.
    const TCancellableSheet* chosen = m_model->currentItem();
    if (!chosen)
        return;
    SelectedIdEng = chosen->sheet.id;
    accept();
}

void TfrmGet_Eng::btnFindClick()
{
    TfrmFindFE dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Texts are compared as values through QueryTableModel::sameValue rather than as raw strings.
    auto same = [](const QString& shown, const QString& found) {
        return QueryTableModel::sameValue(db::Value(shown), db::Value(found));
    };
    // All four parts must match. When no sheet does, the user is told and the dialog stays open.
    if (!m_model->locateItem([&](const TCancellableSheet& c) {
            return same(c.chap, dialog.FoundChap) && same(c.art, dialog.FoundArt) && same(c.par, dialog.FoundPar)
                   && same(c.sheet.number, dialog.FoundNoFE);
        }))
        ShowInfo(QStringLiteral("Fiche d'Engagement inexistante ! "));
}

void TfrmGet_Eng::keyPressEvent(QKeyEvent* event)
{
    // Enter chooses the sheet; Esc closes without a choice.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // The event is accepted and returned here, so QDialog never also handles Enter as a press
        // on its default button.
        event->accept();
        RunGuarded([this] { btnOkClick(); });
        return;
    }
    // Esc, Enter with a modifier and every other key go on to QDialog.
    QDialog::keyPressEvent(event);
}
