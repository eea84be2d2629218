/*
 * Keeps a status-bar panel on a model's row count and provides the shared list-window frame. The
 * constructor creates the popup menu; AddCommand puts each command in it, DropMenuFrom and
 * PopUpMenuOn show it, and showEvent runs FirstShow, and so FormShow, on the first showing only.
 */
#include "ui/ListWindow.h"

#include "core/Guard.h"
#include "ui/FormKit.h"
#include "ui/QueryTableModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

void FollowRowCount(QueryTableModel* model, TStatusBar* bar, int panel, const QString& suffix)
{
    // The lambda captures by value, so it stays valid inside the connection; it runs once now and
    // again on every rowsReread. Example: 40 rows shown and 60 still to come give "100" followed
    // by the suffix.
    auto show = [model, bar, panel, suffix] {
        // Rows of the list still to be read count as well: no filter applies
        // to a list not yet read whole.
        const int rows = model->rowCount() + model->rowsToCome();
        bar->SetPanel(panel, QString::number(rows) + suffix);
    };
    QObject::connect(model, &QueryTableModel::rowsReread, bar, show);
    show();
}

TListWindow::TListWindow(QWidget* parent, const char* menuName) : QDialog(parent)
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QString::fromLatin1(menuName));
}

TListWindow::~TListWindow()
{
    SilenceChildren(this);
}

QAction* TListWindow::AddCommand(const char* name, const QString& text, std::function<void()> handler,
                                 const QKeySequence& key, QAbstractButton* button)
{
    QAction* action = MakeCommand(this, name, text, std::move(handler), key);
    m_menu->addAction(action);
    // Only a command with a key is added to the window itself, so its shortcut works anywhere in
    // the window even while the menu is closed.
    if (!key.isEmpty())
        addAction(action);
    if (button)
        BindButton(button, action);
    return action;
}

void TListWindow::DropMenuFrom(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, Guarded([this, button] { DropMenuUnder(m_menu, button); }));
}

void TListWindow::PopUpMenuOn(QWidget* widget)
{
    UseAsContextMenu(widget, m_menu);
}

void TListWindow::FirstShow()
{
    RunGuarded([this] { FormShow(); });
}

void TListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_shown makes FirstShow run a single time; later show events after a hide skip it.
    if (m_shown)
        return;
    m_shown = true;
    FirstShow();
    // The focus is set after FormShow so that it lands on a grid already filled.
    if (m_firstFocus)
        m_firstFocus->setFocus();
}
