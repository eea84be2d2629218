/*
 * Payment-order listing window built on TOrderListWindow, which supplies the modify, find, filter
 * and cancel-filter commands, the order columns, opening the current order, the reading of orders,
 * the filter question and the printed listing. This file adds the delete and print commands, the
 * write right and the status panels, and routes each handler to the base class's helper. FormShow
 * must run first: it computes the write right that btnDeleteClick checks and resets the filter
 * before the orders are read.
 */
#include "expenditure/UListMdt.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Routines.h"
#include "data/AccessRights.h"
#include "expenditure/OrderStore.h"
#include "ui/FormKit.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>

TfrmListMdt::TfrmListMdt(QWidget* parent)
    : TOrderListWindow(parent)
{
    setObjectName(QStringLiteral("frmListMdt"));
    setWindowTitle(QStringLiteral("Mandats"));
    grdMdt = grid();

    using B = Button;
    // The base class's helpers create the standard commands and store their buttons through the
    // pointers given.
    mnModif = AddModifCommand(&btnModif);
    mnDelete = AddCommand("mnDelete", QStringLiteral("&Supprimer"), [this] { btnDeleteClick(); },
                          QKeySequence(Qt::CTRL | Qt::Key_Delete),
                          B{"btnDelete", QStringLiteral("Supprimer"), QStringLiteral("Supprimer le mandat"),
                            QStyle::SP_TrashIcon},
                          &btnDelete);
    mnFind = AddFindCommand(&btnFind);
    AddMenuSeparator();
    mnFilter = AddFilterCommand(&btnFilter);
    mnCancelFilter = AddCancelFilterCommand();
    mnPrint = AddCommand("mnPrint", QStringLiteral("Imprimer le listing"), [this] { btnPrintClick(); },
                         QKeySequence(Qt::CTRL | Qt::Key_P),
                         B{"btnPrint", QStringLiteral("Imprimer"), QStringLiteral("Imprimer le listing"),
                           QStyle::SP_FileIcon},
                         &btnPrint);
    AddMenuSeparator();
    mnClose = AddCommand("mnClose", QStringLiteral("&Fermer"), [this] { close(); });
    // Closes the tool bar once every command has its button.
    EndOrderToolBar();

    // The base class declares the order columns; a double click then opens the current order like
    // "Modifier".
    AddOrderColumns();
    connect(grdMdt, &QTableView::doubleClicked, this, Guarded([this] { btnModifClick(); }));

    resize(640, 520);
}

TfrmListMdt::~TfrmListMdt() = default;

void TfrmListMdt::FormShow()
{
    // The right is looked up for the mnListMdt menu item and the current user on every showing.
    m_canWrite = CanWrite(MenuItem::mnListMdt, CurrentUserId);
    // Every showing starts without a filter.
    ResetFilter();
    stBar->SetPanel(0, CurrentUserCode);
    stBar->SetPanel(1, FiscalYear);
    ReadOrders();
}

// mnFilter is left as the base class set it, so a filter leaving no row can still be changed.
void TfrmListMdt::UpdateCommands()
{
    const bool rows = !Rows()->isEmpty();
    mnModif->setEnabled(rows);
    mnDelete->setEnabled(rows);
    mnFind->setEnabled(rows);
    mnPrint->setEnabled(rows);
    mnCancelFilter->setEnabled(FilterActive());
}

void TfrmListMdt::btnModifClick()
{
    OpenCurrentOrder();
}

void TfrmListMdt::btnDeleteClick()
{
    if (Rows()->isEmpty())
        return;
    // Without the write right DenyWriteAccess is called before any deletion is asked.
    if (!m_canWrite)
        DenyWriteAccess();
    // KeyOf takes the order's key from the current row; DeleteOrderAsked asks and deletes.
    DeleteOrderAsked(TOrderListing::KeyOf(Rows()->current()));
    TWaitCursor wait;
    // The list is read again after the question, whatever its outcome.
    ReadOrders();
}

void TfrmListMdt::btnFindClick()
{
    FindNumberAsked();
}

void TfrmListMdt::btnFilterClick()
{
    AskFilter();
}

void TfrmListMdt::btnPrintClick()
{
    PrintListing();
}
