/*
 * Builds the controls every sheet window shares (tool bar, header panel, print and popup menus)
 * and runs the common command handlers, each deferring to the subclass hooks for what differs.
 * BrowseSheets keeps the `show` callback in m_show, which the first show, Cancel, Delete, Find and
 * OfferObservation call to read and show the current sheet again, so it must run before the window
 * is first shown. Handlers stop through Refuse, ConfirmOrRefuse and RequireWriteRight, which
 * abandon the handler, so any step after them runs only when they let it.
 */
#include "budget/SheetWindow.h"

#include "budget/SheetRules.h"
#include "core/GlobalState.h"
#include "core/MessageBox.h"
#include "core/Refusal.h"
#include "core/Routines.h"
#include "data/WriteGuard.h"
#include "documents/DocumentBrowsing.h"
#include "ui/FormKit.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>

TSheetWindow::TSheetWindow(const char* name, const QString& title, const QString& writeRightItem,
                           VisaOnChange visaOnChange, QWidget* parent)
    : TDocumentWindow(Shape{.name = name,
                            .title = title,
                            .writeRightItem = writeRightItem,
                            .closeRule = CloseRule::SaveAndStay,
                            .navigatorWhileEditing = false},
                      parent),
      m_visaOnChange(visaOnChange)
{
}

TSheetWindow::~TSheetWindow()
{
    // The dialog's destructor hides the window, and the focus leaving a header
    // field would call back into a window that is no more a sheet window.
    delete m_focusColour;
}

// --- building ----------------------------------------------------------------------

void TSheetWindow::AddSheetCommands(Rule modifWhen, Rule deleteWhen)
{
    AddDocumentCommands({.add = QStringLiteral("Nouvel engagement"),
                         .modif = QStringLiteral("Modifier l'engagement"),
                         .del = QStringLiteral("Supprimer l'engagement"),
                         .find = QStringLiteral("Chercher un Engagement"),
                         .modifWhen = std::move(modifWhen),
                         .deleteWhen = std::move(deleteWhen),
                         .findWhen = [this] { return Mode() == emBrowse && !m_keys->isEmpty(); }});
}

QFrame* TSheetWindow::BuildSheetToolBar(const QString& addHint, QAction* print, const QString& printHint)
{
    TDocumentToolBar bar(this, "pnlBtns");
    btnAdd = bar.Button("btnAdd", QStringLiteral("Nouveau"), addHint, QStyle::SP_FileIcon, mnAdd);
    btnModif = bar.Button("btnModif", QStringLiteral("Modifier"), QStringLiteral("Modifier l'engagement"),
                          QStyle::SP_FileDialogDetailedView, mnModif);
    btnPost = bar.Button("btnPost", QStringLiteral("Enregistrer"), QStringLiteral("Enregistrer"),
                         QStyle::SP_DialogSaveButton, mnPost);
    btnCancel = bar.Button("btnCancel", QStringLiteral("Annuler"), QStringLiteral("Annuler"),
                           QStyle::SP_DialogCancelButton, mnCancel);
    btnDelete = bar.Button("btnDelete", QStringLiteral("Supprimer"), QStringLiteral("Supprimer l'engagement"),
                           QStyle::SP_TrashIcon, mnDelete);
    MyNavigator = bar.Navigator();
    btnFind = bar.Button("btnFind", QStringLiteral("Chercher"), QStringLiteral("Chercher un Engagement"),
                         QStyle::SP_FileDialogContentsView, mnFind);
    btnPrint = bar.Button("btnPrint", QStringLiteral("Imprimer"), printHint, QStyle::SP_FileDialogListView, print);
    btnMenu = bar.Button("btnMenu", QStringLiteral("&Menu..."), QStringLiteral("Menu"),
                         QStyle::SP_TitleBarUnshadeButton);
    // Buttons take their places in the order they are made, with the navigator between Delete and
    // Find; the stretch pushes Close alone to the right end.
    bar.Stretch();
    btnClose = bar.Button("btnClose", QStringLiteral("Fermer"), QStringLiteral("Fermer"),
                          QStyle::SP_DialogCloseButton, mnClose);
    return bar.Panel();
}

QGridLayout* TSheetWindow::BuildSheetHeader(const QString& kind)
{
    QGridLayout* grid = MakeEntryPanel(this, &pnlMain, 8, 6);
    m_header.Build(pnlMain, grid, kind);
    return grid;
}

QMenu* TSheetWindow::BuildPrintButtonMenu(const QList<QAction*>& items)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopMnPrint"));
    menu->addActions(items);
    // Clicking Print drops this menu under the button; the menu has the window as parent, so it
    // lives as long as the connection that uses it.
    connect(btnPrint, &QToolButton::clicked, this, [this, menu] { DropMenuUnder(menu, btnPrint); });
    return menu;
}

QMenu* TSheetWindow::BeginSheetMenu()
{
    PopMnEng = BeginPopupMenu("PopMnEng");
    return PopMnEng;
}

void TSheetWindow::EndSheetMenu(QMenu* menu, const QList<QAction*>& printItems)
{
    // Without print items no empty "Imprimer ..." submenu is added.
    if (!printItems.isEmpty()) {
        QMenu* printMenu = menu->addMenu(QStringLiteral("Imprimer ..."));
        printMenu->setObjectName(QStringLiteral("mnPrint"));
        printMenu->addActions(printItems);
    }
    EndPopupMenu(menu);
}

void TSheetWindow::BrowseSheets(std::function<void()> show)
{
    // m_show keeps a copy before `show` is moved into BrowseDocuments; moving first would leave
    // m_show empty.
    m_show = show;
    BrowseDocuments(std::move(show));
    for (QLineEdit* e : m_header.Edits())
        AddEnterToNext(e);
    m_focusColour = new TFocusColour(this, m_header.Edits(), [this] { RecolourEntryPanel(); });
}

void TSheetWindow::ModeChanged()
{
    pnlObs->setEnabled(Mode() != emBrowse);
    // The number is typed only in edit mode: in insert mode the field stays disabled because a new
    // sheet takes its number from its line.
    m_header.edNoFiche->setEnabled(Mode() == emEdit);
    RecolourEntryPanel();
}

// --- the common handlers -------------------------------------------------------------

void TSheetWindow::FormShow()
{
    TWaitCursor wait;
    // The keys are read before locating, so that IdEng (0 or less: the last sheet) is searched in
    // the fresh list; the wait cursor lasts until the sheet is shown.
    m_keys->SetKeys(SheetKeys());
    LocateFirstSheet(m_keys, IdEng);
    m_show();
}

void TSheetWindow::btnCancelClick()
{
    m_show();
}

void TSheetWindow::btnAddClick()
{
    RequireWriteRight();
    DropSheet();
    SetMode(emInsert);
    ClearEntry();
    m_balances.ShowZero();
    m_header.edDateE->setFocus();
}

void TSheetWindow::btnModifClick()
{
    if (!HasRows() || !Modifiable())
        return;
    // The visa test comes before the write right, so a sheet with a visa is asked about or refused
    // first; under Ask, ConfirmOrRefuse abandons the handler when the user declines.
    if (m_visaOnChange == VisaOnChange::Refuse)
        RefuseChangeWithVisa();
    else if (HasVisaShown())
        ConfirmOrRefuse(QStringLiteral("Cette fiche est visée ! \rVoulez-vous, tout de même, la modifier ?"), nullptr);
    RequireWriteRight();
    SetMode(emEdit);
    m_header.edDateE->setFocus();
}

void TSheetWindow::btnDeleteClick()
{
    if (!HasRows())
        return;
    if (HasVisaShown())
        Refuse(QStringLiteral("Fiche visée, suppression impossible !"), nullptr);
    RequireWriteRight();
    if (!Deletable())
        return;
    // The key is copied first because m_show, run when a refusal is found, reads the sheet again
    // and may reset IdEng to -1 if the sheet is gone.
    const qint64 id = IdEng;
    // RefusalAsItStands runs DeletionRefusal in an operation rolled back at once, so the questions
    // are not asked for a sheet that cannot go; DeleteSheet decides again within its own
    // transaction.
    if (const TVerdict refusal = RefusalAsItStands([&] { return DeletionRefusal(id); })) {
        // The sheet as it stands now shows why.
        m_show();
        Refuse(*refusal, nullptr);
    }
    if (!AskSheetDeletion())
        return;
    DeleteSheet(id);
    // The key leaves the browsed list before the sheet is shown again, so the deleted sheet is not
    // read.
    m_keys->Remove(id);
    m_show();
}

void TSheetWindow::btnFindClick()
{
    // The sheet is shown again only when the dialog found one.
    if (FindSheetThroughDialog(this, m_keys, [this](const QString& chap, const QString& art, const QString& par,
                                                    const QString& number) {
            return FindSheet(chap, art, par, number);
        }))
        m_show();
}

// --- showing ---------------------------------------------------------------------------

void TSheetWindow::ClearEntry()
{
    m_header.Clear();
    mmObs->clear();
    lInt->clear();
}

void TSheetWindow::ShowHeader(const TSheetHeader& sheet)
{
    m_header.Show(sheet);
    mmObs->setPlainText(sheet.obs);
}

// --- the save ----------------------------------------------------------------------------

bool TSheetWindow::HasVisaShown() const
{
    // A visa number of spaces only counts as no visa.
    return !m_header.edNoVisa->text().trimmed().isEmpty();
}

void TSheetWindow::RefuseChangeWithVisa() const
{
    if (HasVisaShown())
        Refuse(QStringLiteral("Fiche visée, modification impossible !"), nullptr);
}

QString TSheetWindow::TakeNumber(const std::function<bool(const QString&)>& taken)
{
    // A refused number puts the focus on the number field and abandons the save.
    if (const TVerdict v = TakeTypedNumber(m_header.edNoFiche, taken))
        Refuse(*v, m_header.edNoFiche);
    return m_header.edNoFiche->text();
}

void TSheetWindow::TakeDates(const QString& visaText, const TAsk& ask, QDate* date, QDate* visaDate)
{
    // FiscalYear is a trimmed string; toInt gives 0 when it is not a number. The verdict's field
    // chooses the edit that gets the focus: the date or the visa date.
    if (const TVerdict v = sheet::CheckDates(m_header.edDateE->text(), visaText, FiscalYear.trimmed().toInt(), ask,
                                             date, visaDate))
        Refuse(*v, v->field == sheet::Date ? m_header.edDateE : m_header.edDateVisa);
}

void TSheetWindow::TakeTypedHeader(TSheetHeader& entry, const TAsk& ask)
{
    QDate date, visaDate;
    TakeDates(m_header.edDateVisa->text(), ask, &date, &visaDate);
    entry.date = date;
    entry.visaDate = visaDate;
    entry.visaNumber = m_header.edNoVisa->text().trimmed();
    entry.obs = mmObs->toPlainText();
}

// --- the lines ---------------------------------------------------------------------------

void TSheetWindow::OfferObservation(const QString& typed, const QString& proposed,
                                    const std::function<void()>& store)
{
    // A blank observation takes the proposed one without a question; one equal to the proposal
    // leaves nothing to do; any other asks first.
    bool take = false;
    if (typed.trimmed().isEmpty())
        take = true;
    else if (typed != proposed)
        take = AskConfirmation(QStringLiteral("Voulez-vous mettre à jour l'observation ?"));
    if (!take)
        return;
    {
        // Commit is reached only when `store` returns; the guard's scope ends before m_show, so
        // the sheet is read again after the write operation is over.
        TWriteGuard write;
        store();
        write.Commit();
    }
    m_show();
}
