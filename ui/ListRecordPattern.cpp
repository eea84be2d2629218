/*
 * Provides the two reference windows and their shared helpers: a list window (TRefListForm) and a
 * record editor (TRefRecordForm), plus a confirm-then-delete routine, an alternate-row tint and
 * grid selection colours. The list window stacks a button panel, a grid fed by a QueryTableModel
 * and a status bar. Its Ajouter/Modifier command runs the record window, refreshes the rows and
 * returns to the row that was current before. The record window builds mode-dependent commands,
 * binds the tool-bar buttons and popup menu to those same actions, and may add a navigator. Its
 * rows are either the base's or a model of its own (SetOwnRows), read by key; browse, insert and
 * edit modes switch through SetMode.
 */
#include "ui/ListRecordPattern.h"

#include "controls/Gradient.h"
#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "data/WriteGuard.h"
#include "ui/RecordNavigator.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

// ---------------------------------------------------------------------------
// Small shared pieces

bool ConfirmAndDeleteUnless(const TVerdict& refusal, const QString& question, const std::function<void()>& deletion,
                            int refusalType)
{
    // A verdict already known is shown and ends the call before the user is asked anything; a
    // refused deletion returns false.
    if (refusal) {
        ShowRefusal(*refusal, nullptr, refusalType);
        return false;
    }
    if (!AskConfirmation(question))
        return false;
    // The wait cursor and write guard live only for this block; Commit is reached only when
    // deletion() returns without throwing.
    try {
        TWaitCursor wait;
        TWriteGuard write;
        deletion();
        write.Commit();
    } catch (const TRefusalError& refused) {
        ShowRefusal(refused.refusal(), nullptr, refusalType);
        return false;
    } catch (const EAbort&) {
        return false;
    }
    // True only when the deletion ran and its write was committed.
    return true;
}

QueryTableModel::RowTint EvenRowTint(const QColor& color)
{
    // shownRow counts from 0, so row 1 gives (1+1)%2 == 0 and is tinted, while row 0 gets an
    // invalid QColor (no tint). The second, fourth, etc. shown rows take `color`.
    return [color](int shownRow, const QueryRow&) { return (shownRow + 1) % 2 == 0 ? color : QColor(); };
}

void SetSelectionColors(QWidget* grid, const QColor& background, const QColor& text)
{
    QPalette p = grid->palette();
    // Both the Active and Inactive groups are set, so the selection keeps these colours when the
    // grid loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, background);
        p.setColor(group, QPalette::HighlightedText, text);
    }
    grid->setPalette(p);
}

// ---------------------------------------------------------------------------
// List window

TRefListForm::TRefListForm(const Options& options, QWidget* parent) : TListWindow(parent)
{
    // No margins or spacing, so the top panel, grid and status bar sit flush against each other.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    static_cast<QFrame*>(pnlTop)->setFrameShape(QFrame::StyledPanel);
    m_topLayout = new QHBoxLayout(pnlTop);
    m_topLayout->setContentsMargins(4, 4, 4, 4);
    btnModif = MakeButton(pnlTop, "btnModif", QStringLiteral("Ajouter/Modifier"), QString(),
                          QStyle::SP_FileDialogDetailedView);
    btnDelete = MakeButton(pnlTop, "btnDelete", QStringLiteral("Supprimer"),
                           QStringLiteral("Supprimer l'enregistrement courant"), QStyle::SP_TrashIcon);
    // OK belongs to the window rather than the top panel and is placed in the panel's row only
    // when okInTopPanel is set. As the default button, it is the one that answers Enter.
    btnOk = MakeButton(this, "btnOk", QStringLiteral("OK"), QString(), QStyle::SP_DialogOkButton);
    btnOk->setAutoDefault(true);
    btnOk->setDefault(true);
    btnMenu = MakeButton(pnlTop, "btnMenu", QStringLiteral("&Menu..."));
    btnClose = MakeButton(pnlTop, "btnClose", QStringLiteral("Fermer"), QString(), QStyle::SP_DialogCloseButton);
    m_topLayout->addWidget(btnModif);
    m_topLayout->addWidget(btnDelete);
    if (options.okInTopPanel)
        m_topLayout->addWidget(btnOk);
    // The stretch pushes Menu and Fermer to the right end of the panel.
    m_topLayout->addStretch(1);
    m_topLayout->addWidget(btnMenu);
    m_topLayout->addWidget(btnClose);
    m_layout->addWidget(pnlTop);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels; for example, a 16-pixel font gives 22-pixel
    // rows.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setWordWrap(false);
    m_model = new QueryTableModel(this);
    m_model->attachView(m_grid);
    m_layout->addWidget(m_grid, 1);

    QList<int> widths;
    // The first panel is 80 pixels wide, the second 50, and every later one 130; for example,
    // statusPanels 4 gives 80, 50, 130, 130.
    for (int i = 0; i < options.statusPanels; ++i)
        widths << (i == 0 ? 80 : (i == 1 ? 50 : 130));
    stBar = new TStatusBar(widths, this);
    m_layout->addWidget(stBar);

    PopMenu = PopupMenu();
    mnModif = AddCommand("mnModif", QStringLiteral("Ajouter/Modifier"), [this] { btnModifClick(); }, QKeySequence(),
                         btnModif);
    mnDelete = AddCommand("mnDelete", QStringLiteral("Supprimer l'enregistrement"), [this] { btnDeleteClick(); },
                          QKeySequence(), btnDelete);
    PopMenu->addSeparator();
    mnClose = AddCommand("mnClose", QStringLiteral("Fermer"), [this] { reject(); }, QKeySequence(), btnClose);

    // The window and its grid each pop the menu at the clicked point, converted from that widget's
    // coordinates to the screen.
    if (options.popupIsContextMenu) {
        // The popup is the window's context menu: right click shows it and its keys act.
        for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_grid)}) {
            w->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(w, &QWidget::customContextMenuRequested, this,
                    [this, w](const QPoint& pos) { PopMenu->popup(w->mapToGlobal(pos)); });
        }
        // With no context menu of its own, the grid's viewport leaves right clicks on the cells to
        // the grid, so they reach the handler above.
        m_grid->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    }

    // These clicks go through Guarded, like the commands' handlers.
    connect(btnOk, &QPushButton::clicked, this, Guarded([this] { accept(); }));
    connect(btnMenu, &QPushButton::clicked, this, Guarded([this] { btnMenuClick(); }));
    connect(m_grid, &QTableView::doubleClicked, this, Guarded([this] { GridDoubleClick(); }));
    SetFirstFocus(m_grid);
}

void TRefListForm::FirstShow()
{
    // OK is shown only in select mode; this is set before the base's first show runs.
    btnOk->setVisible(SelectMode);
    TListWindow::FirstShow();
    RunGuarded([this] { UpdateButtons(); });
}

void TRefListForm::UpdateButtons()
{
    // Deletion is offered only while the list holds rows.
    mnDelete->setEnabled(!m_model->isEmpty());
}

void TRefListForm::btnModifClick()
{
    // The key is read before the record window runs, because the refresh afterwards can reorder or
    // drop rows. When that key is missing or no longer found, the first row becomes current.
    const QList<db::Value> key = m_model->currentKey();
    RunRecordWindow();
    m_model->refresh();
    if (key.isEmpty() || !m_model->locate(key))
        m_model->setCurrentRow(0);
    UpdateButtons();
}

void TRefListForm::btnDeleteClick()
{
    // Nothing is current in an empty list, so nothing is deleted.
    if (m_model->isEmpty())
        return;
    DeleteCurrent();
    UpdateButtons();
}

void TRefListForm::btnMenuClick()
{
    DropMenuUnder(PopMenu, btnMenu);
}

void TRefListForm::GridDoubleClick()
{
    // In select mode, a double click accepts the current row, but only when there is one;
    // otherwise it opens the record window as Ajouter/Modifier does.
    if (SelectMode) {
        if (!m_model->isEmpty())
            accept();
    } else {
        btnModifClick();
    }
}

void TRefListForm::done(int result)
{
    // m_closing makes a nested call to done() return at once while SetResults, FormClose or
    // QDialog::done are still running. It is reset afterwards so a later close works again.
    if (m_closing)
        return;
    m_closing = true;
    // SetResults learns whether the window was accepted; FormClose always runs after it.
    RunGuarded([this, result] { SetResults(result == QDialog::Accepted); });
    RunGuarded([this] { FormClose(); });
    QDialog::done(result);
    m_closing = false;
}

// ---------------------------------------------------------------------------
// Record window

TRefRecordForm::TRefRecordForm(const Options& options, QWidget* parent)
    : TEditorWindow(TEditorWindow::Options{.statusWidths = {80, 50, 80, 100},
                                           .modePanel = 3,
                                           .closeRule = options.closeQuestion == cqSaveThenClose
                                                            ? CloseRule::SaveThenClose
                                                            : CloseRule::SaveAndStay,
                                           .closeQuestion = QStringLiteral(
                                               "Voulez-vous enregistrer les modifications apportées à cet élément ?"),
                                           .navigatorWhileEditing = options.navigatorInEditModes},
                    parent),
      m_options(options)
{
    // No margins or spacing: tool bar, entry panel and status bar stack flush.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // Commands.
    const bool editDeleteAlways = options.editDeleteAlways;
    // Modifier and Supprimer are enabled only in browse mode, and then either always
    // (editDeleteAlways) or only while there is a row to act on.
    auto onRowOrAlways = [this, editDeleteAlways] { return Mode() == emBrowse && (editDeleteAlways || !RowsEmpty()); };
    mnAdd = AddCommand("mnAdd", QStringLiteral("&Nouveau"), When::Browse, [this] { btnAddClick(); },
                       QKeySequence(Qt::Key_Insert));
    mnEdit = AddCommand("mnEdit", QStringLiteral("Modifier"), onRowOrAlways, [this] { btnEditClick(); },
                        QKeySequence(Qt::Key_F2));
    // Without hasDelete there is no delete command; the popup below checks mnDelete before adding
    // it.
    if (options.hasDelete)
        mnDelete = AddCommand("mnDelete", QStringLiteral("&Supprimer"), onRowOrAlways, [this] { btnDeleteClick(); },
                              QKeySequence(Qt::CTRL | Qt::Key_Delete));
    mnPost = AddCommand("mnPost", QStringLiteral("&Enregistrer"), When::Editing, [this] { btnPostClick(); },
                        QKeySequence(Qt::CTRL | Qt::Key_S));
    mnCancel = AddCommand("mnCancel", QStringLiteral("&Annuler"), When::Editing, [this] { CancelEntry(); },
                          QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnClose = AddCommand("mnClose", QStringLiteral("&Fermer"), When::Always, [this] { close(); });

    // The tool bar.
    if (options.gradientButtonBar) {
        // Reflected gradient ending in light grey.
        auto* g = new TGradient(this);
        g->SetStyle(gsReflectedV);
        g->SetColorEnd(QColor(0xC0, 0xC0, 0xC0));
        pnlBtns = g;
    } else {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::StyledPanel);
        pnlBtns = f;
    }
    pnlBtns->setObjectName(QStringLiteral("pnlBtns"));
    m_btnLayout = new QHBoxLayout(pnlBtns);
    m_btnLayout->setContentsMargins(4, 4, 4, 4);
    btnAdd = MakeButton(pnlBtns, "btnAdd", QStringLiteral("Nouveau"), QStringLiteral("Nouvel enregistrement"),
                        QStyle::SP_FileIcon);
    btnEdit = MakeButton(pnlBtns, "btnEdit", QStringLiteral("Modifier"),
                         QStringLiteral("Modifier l'enregistrement courant"), QStyle::SP_FileDialogDetailedView);
    btnPost = MakeButton(pnlBtns, "btnPost", QStringLiteral("Enregistrer"),
                         QStringLiteral("Enregistrer les modifications"), QStyle::SP_DialogSaveButton);
    btnCancel = MakeButton(pnlBtns, "btnCancel", QStringLiteral("Annuler"),
                           QStringLiteral("Annuler les modifications"), QStyle::SP_DialogCancelButton);
    // The buttons follow their commands, so each command's When rule enables the button as well.
    BindButton(btnAdd, mnAdd);
    BindButton(btnEdit, mnEdit);
    BindButton(btnPost, mnPost);
    BindButton(btnCancel, mnCancel);
    m_btnLayout->addWidget(btnAdd);
    m_btnLayout->addWidget(btnEdit);
    m_btnLayout->addWidget(btnPost);
    m_btnLayout->addWidget(btnCancel);
    if (options.hasDelete) {
        btnDelete = MakeButton(pnlBtns, "btnDelete", QStringLiteral("Supprimer"),
                               QStringLiteral("Supprimer l'enregistrement courant"), QStyle::SP_TrashIcon);
        BindButton(btnDelete, mnDelete);
        m_btnLayout->addWidget(btnDelete);
    }
    // The navigator's four buttons are exposed as the window's own. Each move reloads the record
    // at the new position and returns to browse mode.
    if (options.hasNavigator) {
        m_btnLayout->addSpacing(12);
        MyNavigator = new TRecordNavigator(pnlBtns);
        btnFirst = MyNavigator->btnFirst;
        btnPrior = MyNavigator->btnPrior;
        btnNext = MyNavigator->btnNext;
        btnLast = MyNavigator->btnLast;
        m_btnLayout->addWidget(MyNavigator);
        SetNavigator(MyNavigator);
        connect(MyNavigator, &TRecordNavigator::moved, this, Guarded([this] { LoadCurrent(); }));
    }
    m_btnLayout->addStretch(1);
    btnMenu = MakeButton(pnlBtns, "btnMenu", QStringLiteral("&Menu"));
    btnClose = MakeButton(pnlBtns, "btnClose", QStringLiteral("Fermer"), QStringLiteral("Quitter cet écran"),
                          QStyle::SP_DialogCloseButton);
    BindButton(btnClose, mnClose);
    m_btnLayout->addWidget(btnMenu);
    m_btnLayout->addWidget(btnClose);
    if (options.gradientButtonBar) {
        // The gradient control asks for a square of its own; the bar is only as
        // high as its buttons, the entry panel takes the rest.
        pnlBtns->setFixedHeight(m_btnLayout->sizeHint().height());
    }
    m_layout->addWidget(pnlBtns);

    auto* main = new QFrame(this);
    main->setFrameShape(QFrame::StyledPanel);
    pnlMain = main;
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    m_layout->addWidget(pnlMain, 1);
    SetEntryPanel(pnlMain);
    // stBar is not created in this constructor; it comes from the base window.
    m_layout->addWidget(stBar);

    // The popup holds the same QAction objects as the buttons, so one enable state and one handler
    // serve menu, keys and buttons.
    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    PopMenu->addAction(mnAdd);
    PopMenu->addAction(mnEdit);
    if (mnDelete)
        PopMenu->addAction(mnDelete);
    PopMenu->addSeparator();
    PopMenu->addAction(mnPost);
    PopMenu->addAction(mnCancel);
    PopMenu->addSeparator();
    PopMenu->addAction(mnClose);
    // The popup is the window's context menu only where the window says so;
    // its keys act only then.
    AttachPopupMenu(PopMenu, btnMenu, options.popupIsContextMenu);
}

bool TRefRecordForm::RowsEmpty() const
{
    // A missing row model counts as empty.
    QueryTableModel* rows = Rows();
    return !rows || rows->isEmpty();
}

void TRefRecordForm::SetOwnRows(QueryTableModel::Reader reader, const QString& keyField)
{
    // The own model is keyed on keyField and owned by the window. Its reader runs only when
    // ReadOwnRows reloads it.
    m_keyField = keyField;
    m_ownRows = new QueryTableModel(this);
    m_ownRows->setKeyFields({keyField});
    m_ownRows->setReader(std::move(reader));
}

void TRefRecordForm::ReadOwnRows(qint64 key)
{
    // After reloading, the row with `key` becomes current. A key no longer present, or -1 from an
    // empty list, falls back to the first row.
    m_ownRows->reload();
    if (!m_ownRows->locate({db::Value(key)}))
        m_ownRows->setCurrentRow(0);
}

qint64 TRefRecordForm::CurrentKey() const
{
    // -1 stands for "no current row". The key column is the one given to SetOwnRows, otherwise the
    // model's first key field.
    QueryTableModel* rows = Rows();
    if (!rows || rows->isEmpty())
        return -1;
    return rows->current().asInt(m_keyField.isEmpty() ? rows->keyFields().value(0) : m_keyField);
}

TShownRow TRefRecordForm::ShownRow() const
{
    QueryTableModel* rows = Rows();
    // An empty TShownRow is returned when there is no table name or no current row. The version is
    // -1 when the row has no ROW_VERSION column.
    if (RowTable().isEmpty() || !rows || rows->isEmpty())
        return {};
    const QueryRow row = rows->current();
    return TShownRow{RowTable(), m_keyField.isEmpty() ? rows->keyFields().value(0) : m_keyField, CurrentKey(),
                     row.hasField(QStringLiteral("ROW_VERSION")) ? row.asInt(QStringLiteral("ROW_VERSION")) : -1};
}

void TRefRecordForm::ShowStoredRow()
{
    // The key is taken before the rows are re-read, so that own rows can return to the same record
    // afterwards.
    const qint64 key = CurrentKey();
    if (m_ownRows)
        ReadOwnRows(key);
    else if (QueryTableModel* rows = Rows())
        rows->refresh();
    LoadCurrent();
}

void TRefRecordForm::FormShow()
{
    // Panel 0 shows the user code; panel 1 shows the fiscal year only when the options ask for it.
    stBar->SetPanel(0, CurrentUserCode);
    if (m_options.showFiscalYear)
        stBar->SetPanel(1, FiscalYear);
    if (MyNavigator)
        MyNavigator->SetModel(Rows());
    OpenRows();
    LoadCurrent();
}

void TRefRecordForm::LoadCurrent()
{
    // Showing a record always ends in browse mode, so any navigation drops an entry in progress.
    ShowCurrent();
    SetMode(emBrowse);
}

void TRefRecordForm::btnAddClick()
{
    // The write right is checked before anything changes mode or clears the fields.
    RequireWriteRight();
    SetMode(emInsert);
    ClearForInsert();
}

void TRefRecordForm::btnEditClick()
{
    RequireWriteRight();
    SetMode(emEdit);
    FocusForEdit();
}

void TRefRecordForm::btnPostClick()
{
    // In browse mode there is nothing to save.
    if (Mode() == emBrowse)
        return;
    RequireWriteRight();
    // The mode returns to browse only after SaveRecord returns.
    SaveRecord();
    SetMode(emBrowse);
}

void TRefRecordForm::btnCancelClick()
{
    // The Annuler command runs CancelEntry; this handler instead reloads the current record and
    // returns to browse mode.
    LoadCurrent();
}

void TRefRecordForm::btnDeleteClick()
{
    // The write right is checked before DeleteRecord runs.
    RequireWriteRight();
    DeleteRecord();
}
