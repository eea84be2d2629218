/*
 * Implements the shared base of the record windows as a mode machine (browse, insert, edit) that
 * decides what the user may do, how saves are checked against the stored row, and how the window
 * closes. SetMode re-applies every enabling rule kept in m_rules, the entry panel, the navigator
 * and the status panel, and then calls the ModeChanged hook. Saves and writes pass through
 * RunChecked, which puts a TSaveCheck around the write and catches ERowChanged. That method also
 * keeps m_shownRow and m_shownRowOutdated up to date, which DropEntry reads later. On the first
 * show the write right is taken before SetMode(emBrowse), and FormShow runs after both, so the
 * enabling rules already see that right. Every way of closing passes through done, and the close
 * rule decides in MayClose whether the window may close.
 */
#include "ui/EditorWindow.h"

#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/Routines.h"
#include "data/AccessRights.h"
#include "ui/RecordNavigator.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

const QString TEditorWindow::UnsavedQuestion = QStringLiteral(
    "Les informations modifiées n'ont pas été enregistrées !\rVoulez-vous les enregistrer maintenant ?");
const QString TEditorWindow::CancelQuestion = QStringLiteral("Etes-vous sûr de vouloir annuler les modifications ?");
const QString TEditorWindow::RowChangedQuestion = QStringLiteral(
    "Ces informations ont été modifiées par un autre utilisateur depuis leur affichage : votre saisie n'a pas été "
    "enregistrée.\rVoulez-vous afficher les informations enregistrées ? (Non : votre saisie reste à l'écran.)");
const QString TEditorWindow::RowDeletedQuestion = QStringLiteral(
    "Ces informations ont été supprimées par un autre utilisateur depuis leur affichage : votre saisie n'a pas été "
    "enregistrée.\rVoulez-vous afficher les informations enregistrées ? (Non : votre saisie reste à l'écran.)");

// The status bar gets one panel per entry of statusWidths; SetPanel ignores an index outside them,
// so a wrong modePanel simply shows no mode.
TEditorWindow::TEditorWindow(const Options& options, QWidget* parent) : QDialog(parent), m_options(options)
{
    stBar = new TStatusBar(options.statusWidths, this);
}

TEditorWindow::~TEditorWindow()
{
    // By the time this destructor runs, the derived window's members are already destroyed, and
    // the children are deleted only afterwards; blocking their signals keeps them from calling
    // handlers that belong to that destroyed part.
    SilenceChildren(this);
}

QString TEditorWindow::ModeText(TEditMode mode)
{
    switch (mode) {
    case emBrowse: return QStringLiteral("Affichage");
    case emInsert: return QStringLiteral("Insertion");
    case emEdit: return QStringLiteral("Edition");
    }
    // Reached only for a value outside the three modes; it yields an empty panel text.
    return QString();
}

// --- commands -----------------------------------------------------------------

QAction* TEditorWindow::AddCommand(const char* name, const QString& text, When when, std::function<void()> handler,
                                   const QKeySequence& key)
{
    // The rule is a lambda that is evaluated at each UpdateCommands, so it reads the mode, the
    // rows and the right as they stand then, not as they stood when the window was built.
    return AddCommand(name, text, [this, when] { return Enabled(when); }, std::move(handler), key);
}

QAction* TEditorWindow::AddCommand(const char* name, const QString& text, std::function<bool()> enabled,
                                   std::function<void()> handler, const QKeySequence& key)
{
    // The save command saves with the check of the row shown.
    if (qstrcmp(name, "mnPost") == 0)
        handler = [this, save = std::move(handler)] { RunSave(save); };
    QAction* command = MakeCommand(this, name, text, std::move(handler), key);
    // The rule holds the command through a QPointer, so a command deleted later is skipped rather
    // than dereferenced.
    m_rules.append({QPointer<QObject>(command), std::move(enabled)});
    return command;
}

void TEditorWindow::Follow(QWidget* control, When when)
{
    m_rules.append({QPointer<QObject>(control), [this, when] { return Enabled(when); }});
}

bool TEditorWindow::Enabled(When when) const
{
    const bool browse = m_mode == emBrowse;
    switch (when) {
    case When::Always: return true;
    case When::Browse: return browse;
    case When::BrowseOnRow: return browse && HasRows();
    case When::BrowseWithRight: return browse && m_writeRight;
    case When::BrowseOnRowWithRight: return browse && HasRows() && m_writeRight;
    case When::Editing: return !browse;
    }
    return false;
}

void TEditorWindow::UpdateCommands()
{
    // A control or command that has been destroyed leaves a null pointer and is skipped; other
    // objects are neither actions nor widgets and are left alone.
    for (const auto& [object, enabled] : m_rules) {
        if (!object)
            continue;
        const bool on = enabled();
        if (auto* action = qobject_cast<QAction*>(object.data()))
            action->setEnabled(on);
        else if (auto* widget = qobject_cast<QWidget*>(object.data()))
            widget->setEnabled(on);
    }
    if (m_navigator) {
        // In insert and edit modes the navigator stays usable only when the window opted in, so
        // that moving to another row cannot leave an unsaved entry behind.
        m_navigator->setEnabled(m_mode == emBrowse || m_options.navigatorWhileEditing);
        m_navigator->UpdateButtons();
    }
}

// --- building -----------------------------------------------------------------

void TEditorWindow::AttachPopupMenu(QMenu* menu, QAbstractButton* menuButton, bool contextMenu)
{
    if (menuButton)
        connect(menuButton, &QAbstractButton::clicked, menu, [menu, menuButton] { DropMenuUnder(menu, menuButton); });
    if (!contextMenu)
        return;
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& pos) { menu->popup(mapToGlobal(pos)); });
    // Separators and submenu entries are skipped; every other item gets a window-wide key, so its
    // shortcut works while the menu is closed.
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->menu())
            AddWindowKey(a);
}

void TEditorWindow::AddWindowKey(QAction* command)
{
    command->setShortcutContext(Qt::WindowShortcut);
    // Adding the command to the window also puts it in actions(), which eventFilter searches when
    // a control claims the same key.
    addAction(command);
}

void TEditorWindow::AddEnterToNext(QWidget* control)
{
    m_enterToNext.append(control);
    // The Enter move itself is done in eventFilter, which checks m_enterToNext.
    control->installEventFilter(this);
}

// --- mode -----------------------------------------------------------------------

void TEditorWindow::SetMode(TEditMode mode)
{
    // m_mode must be set first, because Enabled, the navigator rule and the panel colours all read
    // it.
    m_mode = mode;
    // Browse mode follows the showing of a row: the row the entry will edit.
    if (mode == emBrowse)
        TakeShownRow();
    UpdateCommands();
    if (m_entryPanel)
        m_entryPanel->setEnabled(mode != emBrowse);
    RecolourEntryPanel();
    stBar->SetPanel(m_options.modePanel, ModeText(mode));
    // The hook runs last, so the window sees the commands, panel and status bar already in the new
    // mode.
    ModeChanged();
}

void TEditorWindow::RecolourEntryPanel()
{
    if (!m_entryPanel || !m_options.recolourEntryPanel)
        return;
    const bool editing = m_mode != emBrowse;
    // The panel colours are set at start-up; until then the system's own serve.
    QColor colour = editing ? PanelColorActive : PanelColorInactive;
    // An invalid colour means the panel colours have not been set yet, so the palette's own Window
    // or Button colour is used instead.
    if (!colour.isValid())
        colour = palette().color(editing ? QPalette::Window : QPalette::Button);
    m_entryPanel->setAutoFillBackground(true);
    QPalette p = m_entryPanel->palette();
    p.setColor(QPalette::Window, colour);
    // The disabled colour group is set too, because the panel is disabled in browse mode and would
    // otherwise show the style's own disabled colour.
    p.setColor(QPalette::Disabled, QPalette::Window, colour);
    m_entryPanel->setPalette(p);
    SetPanelEditColors(m_entryPanel, editing);
}

// --- the row shown and its saves ---------------------------------------------------

void TEditorWindow::TakeShownRow()
{
    m_shownRowOutdated = false;
    m_shownRow = ShownRow();
    // A version of -1 means the window did not know it; it is read once here, so later saves
    // compare against the version current at browse time.
    if (m_shownRow.IsSet() && m_shownRow.version < 0)
        m_shownRow.version = ReadRowVersion(m_shownRow);
}

void TEditorWindow::RunChecked(const TShownRow& row, const std::function<void()>& write)
{
    TSaveCheck check(row);
    try {
        write();
    } catch (const ERowChanged& changed) {
        // Nothing was written; the entry stays on screen in its mode unless
        // the user asks for the stored row.
        if (ShowMessageBox(changed.Deleted() ? RowDeletedQuestion : RowChangedQuestion, mtWarning,
                           MsgButton::Yes | MsgButton::No)
            == mrYes)
            ShowStoredRow();
        else
            m_shownRowOutdated = true;
        // Abort then abandons the calling handler, as any refusal does.
        Abort();
    }
    // The row now bears this operation's version, unless the window has read it again since.
    if (check.Stored() && m_shownRow.SameRow(row) && m_shownRow.version == row.version)
        m_shownRow.version = check.WrittenVersion();
}

void TEditorWindow::RunSave(const std::function<void()>& save)
{
    // An insert has no stored row yet, so an unset row arms no check.
    RunChecked(m_mode == emEdit ? m_shownRow : TShownRow{}, save);
}

bool TEditorWindow::SaveEntry()
{
    // True only when the guarded save finished and left the window in browse mode; a refused save
    // stays in insert or edit mode and gives false.
    return RunGuarded([this] { RunSave([this] { btnPostClick(); }); }) && m_mode == emBrowse;
}

void TEditorWindow::WriteShownRow(const std::function<void()>& write)
{
    // Unlike RunSave, this checks the shown row in every mode.
    RunChecked(m_shownRow, write);
}

void TEditorWindow::SaveAgain(const std::function<void()>& write)
{
    RunSave(write);
}

// --- write right -----------------------------------------------------------------

void TEditorWindow::RequireWriteRight() const
{
    if (!m_writeRight)
        DenyWriteAccess();
}

// --- refusals ----------------------------------------------------------------------

bool TEditorWindow::Confirm(const QString& text)
{
    return AskConfirmation(text);
}

void TEditorWindow::ConfirmOrRefuse(const QString& text, QWidget* focus)
{
    if (Confirm(text))
        return;
    // Focus goes only to an enabled control, since a disabled one cannot take it.
    if (focus && focus->isEnabled())
        focus->setFocus();
    Abort();
}

void TEditorWindow::CancelEntry()
{
    // In browse mode there is no entry to drop, so no question is asked.
    if (m_mode == emBrowse)
        return;
    if (m_options.confirmCancel
        && !Confirm(m_options.cancelQuestion.isEmpty() ? CancelQuestion : m_options.cancelQuestion))
        return;
    DropEntry();
}

void TEditorWindow::DropEntry()
{
    // Once a save found the row changed by another user, the row as first
    // shown is no longer what is stored: dropping the entry shows the stored
    // one, whose version the next edit then saves against.
    if (m_shownRowOutdated) {
        // The flag is cleared first, so dropping the next entry falls back to btnCancelClick.
        m_shownRowOutdated = false;
        ShowStoredRow();
    } else {
        btnCancelClick();
    }
}

// --- window events -------------------------------------------------------------------

void TEditorWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs at every show; the set-up below runs only once.
    if (m_shown)
        return;
    m_shown = true;
    // The window's keys win over the edits' own (Ctrl+Z, Ctrl+S, Ctrl+Del...).
    if (!actions().isEmpty())
        for (QWidget* w : findChildren<QWidget*>())
            w->installEventFilter(this);
    RunGuarded([this] { m_writeRight = CanWrite(RightItem(), CurrentUserId); });
    SetMode(emBrowse);
    RunGuarded([this] { FormShow(); });
}

bool TEditorWindow::MayClose()
{
    if (m_mode == emBrowse)
        return true;
    switch (m_options.closeRule) {
    case CloseRule::Discard:
        return true;
    case CloseRule::SaveAndStay:
        switch (ShowMessageBox(UnsavedQuestion, mtWarning, MsgButton::Yes | MsgButton::No | MsgButton::Cancel)) {
        case mrYes:
            // The save keeps the window open, in browse mode when it succeeded.
            RunGuarded([this] { RunSave([this] { btnPostClick(); }); });
            // Even a successful save keeps the window open, so the user sees the saved row.
            return false;
        case mrNo:
            return true;
        default:
            return false;
        }
    case CloseRule::SaveThenClose:
        switch (ShowMessageBox(m_options.closeQuestion, mtWarning, MsgButton::Yes | MsgButton::No | MsgButton::Cancel)) {
        case mrYes:
            // A refused or failed save keeps the window open, in its mode.
            return SaveEntry();
        case mrNo:
            // The result of the drop is ignored: the window closes even when dropping the entry
            // failed.
            RunGuarded([this] { DropEntry(); });
            return true;
        default:
            return false;
        }
    }
    return true;
}

void TEditorWindow::done(int result)
{
    // Every way out (the close button, Esc, the window's close box) comes here.
    if (m_closing)
        return;
    m_closing = true;
    bool mayClose = false;
    // When MayClose fails inside RunGuarded, mayClose stays false and the window stays open.
    RunGuarded([&] { mayClose = MayClose(); });
    if (mayClose) {
        RunGuarded([this] { FormClose(); });
        QDialog::done(result);
    }
    // The flag is reset so that a later close attempt is handled again.
    m_closing = false;
}

void TEditorWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (m_mode != emBrowse)
            RunGuarded([this] { CancelEntry(); });
        else
            close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Swallowing Enter keeps QDialog from pressing a default button or accepting the dialog.
        event->accept();   // no default button
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence sequence(key->keyCombination());
        for (QAction* a : actions())
            if (a->isEnabled() && a->shortcut() == sequence)
                return true;   // not taken by the control: the window's shortcut runs
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_enterToNext.contains(static_cast<QWidget*>(watched))) {
            // The next field the user types in: the pick and calendar buttons
            // and the read-only fields on the way are passed, so that Enter
            // never rests where it has nothing more to do.
            const auto typedIn = [](const QWidget* w) {
                const auto* edit = qobject_cast<const QLineEdit*>(w);
                return !qobject_cast<const QAbstractButton*>(w) && !(edit && edit->isReadOnly());
            };
            // The walk stops on a field the user types into, on no focus, or on coming back to the
            // starting control. The 64-step cap ends it when the focus chain holds only buttons
            // and read-only fields.
            for (int step = 0; step < 64; ++step) {
                focusNextChild();
                const QWidget* now = focusWidget();
                if (!now || now == watched || typedIn(now))
                    break;
            }
            // Enter is consumed even when the focus did not move, so the control never handles it
            // itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
