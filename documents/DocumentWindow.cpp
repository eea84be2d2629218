/*
 * Builds the shared frame of the document windows. The constructor fixes the editor options and
 * status panels, and AddDocumentCommands makes the eight common actions. BeginPopupMenu and
 * EndPopupMenu, which need those actions, bracket the window's own menu items. BrowseDocuments
 * binds the navigator to the key list. The write helpers first run a write in a trial that is
 * rolled back, to learn whether it would be refused, ask the user only if not, then run it again
 * in a committed transaction.
 */
#include "documents/DocumentWindow.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/Routines.h"
#include "data/WriteGuard.h"
#include "documents/DocumentBrowsing.h"
#include "ui/FormKit.h"
#include "ui/RecordNavigator.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

// Five status panels: the user and the year are set below, the mode goes in the panel at index 4,
// and the others are left to the window.
TDocumentWindow::TDocumentWindow(const Shape& shape, QWidget* parent)
    : TEditorWindow(Options{.writeRightItem = shape.writeRightItem,
                            .statusWidths = {80, 50, 110, 60, 100},
                            .modePanel = 4,
                            .closeRule = shape.closeRule,
                            .confirmCancel = true,
                            .navigatorWhileEditing = shape.navigatorWhileEditing},
                    parent)
{
    setObjectName(QString::fromLatin1(shape.name));
    setWindowTitle(shape.title);
    setModal(true);
    // Parented to the window, which thus owns the key list the navigator moves through.
    m_keys = new TDocumentKeyList(this);
    stBar->SetPanel(0, CurrentUserCode);
    stBar->SetPanel(1, FiscalYear);
}

TDocumentWindow::~TDocumentWindow() = default;

QAction* TDocumentWindow::AddRuledCommand(const char* name, const QString& text, const Rule& rule,
                                          std::function<void()> handler, const QKeySequence& key)
{
    // A When rule goes to the mode-table overload; otherwise the variant holds the window's
    // predicate, which std::get takes out.
    if (const When* when = std::get_if<When>(&rule))
        return AddCommand(name, text, *when, std::move(handler), key);
    return AddCommand(name, text, std::get<std::function<bool()>>(rule), std::move(handler), key);
}

void TDocumentWindow::AddDocumentCommands(const Commands& c)
{
    // mnAdd's rule is fixed, unlike those of mnModif, mnDelete and mnFind, which come from
    // Commands.
    mnAdd = AddCommand("mnAdd", c.add, When::BrowseWithRight, [this] { btnAddClick(); },
                       QKeySequence(Qt::CTRL | Qt::Key_Insert));
    mnModif = AddRuledCommand("mnModif", c.modif, c.modifWhen, [this] { btnModifClick(); }, QKeySequence(Qt::Key_F2));
    mnPost = AddCommand("mnPost", QStringLiteral("Enregistrer"), When::Editing, [this] { btnPostClick(); },
                        QKeySequence(Qt::CTRL | Qt::Key_S));
    mnCancel = AddCommand("mnCancel", QStringLiteral("Annuler"), When::Editing, [this] { CancelEntry(); },
                          QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnDelete = AddRuledCommand("mnDelete", c.del, c.deleteWhen, [this] { btnDeleteClick(); },
                               QKeySequence(Qt::CTRL | Qt::Key_Delete));
    mnFind = AddRuledCommand("mnFind", c.find, c.findWhen, [this] { btnFindClick(); }, QKeySequence(Qt::Key_F3));
    mnCalc = AddCommand("mnCalc", QStringLiteral("Afficher la calculatrice"), When::Always, [] { RunCalculator(); },
                        QKeySequence(Qt::Key_F5));
    mnClose = AddCommand("mnClose", QStringLiteral("Fermer"), When::Always, [this] { close(); },
                         QKeySequence(Qt::CTRL | Qt::Key_F4));
}

QMenu* TDocumentWindow::BeginPopupMenu(const char* name)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    // These actions are read here, so AddDocumentCommands must have run before.
    menu->addActions({mnAdd, mnModif, mnPost, mnCancel, mnDelete});
    menu->addSeparator();
    return menu;
}

void TDocumentWindow::EndPopupMenu(QMenu* menu)
{
    menu->addAction(mnCalc);
    menu->addSeparator();
    menu->addAction(mnClose);
    AttachPopupMenu(menu, btnMenu);
}

void TDocumentWindow::BrowseDocuments(std::function<void()> show)
{
    SetEntryPanel(pnlMain);
    SetNavigator(MyNavigator);
    MyNavigator->SetModel(m_keys);
    // Each moved signal of the navigator runs show through Guarded.
    connect(MyNavigator, &TRecordNavigator::moved, this, Guarded(std::move(show)));
}

TVerdict RefusalAsItStands(const std::function<TVerdict()>& decide)
{
    TWaitCursor wait;
    // Never committed: the guard rolls the trial back as it goes.
    TWriteGuard trial;
    // A refusal thrown by a store's write becomes the verdict, so thrown and returned refusals
    // come back alike; other exceptions still propagate.
    try {
        return decide();
    } catch (const TRefusalError& refused) {
        return refused.refusal();
    }
}

bool TDocumentWindow::AskThenWrite(const QString& question, const std::function<void()>& write)
{
    // The trial runs write itself and returns no verdict, so only a thrown refusal yields one.
    if (const TVerdict refusal = RefusalAsItStands([&]() -> TVerdict {
            write();
            return std::nullopt;
        }))
        Refuse(*refusal, nullptr);
    // Any answer other than Yes returns false without writing.
    if (ShowMessageBox(question, mtWarning, MsgButton::Yes | MsgButton::No) != mrYes)
        return false;
    // The write runs again, now for real; rows may have changed since the trial, so it can still
    // be refused.
    WriteOrRefuse(write);
    return true;
}

void TDocumentWindow::WriteOrRefuse(const std::function<void()>& write)
{
    RunOrRefuse([&] {
        TWaitCursor wait;
        TWriteGuard guard;
        write();
        // Reached only when write returns normally; a throw leaves the guard uncommitted.
        guard.Commit();
    });
}
