/*
 * Builds the four print actions of the budget sheets, connects them through PrintBudgetSheet to
 * the report forms, adds the buttons that close a tool bar, and finds a budget line in a table
 * model. ConnectBudgetPrintItems asks `current` for the line each time an item fires, so the sheet
 * printed is that of the line current when the item is chosen, not when it was connected.
 */
#include "budget/BudgetWindowParts.h"

#include "budget/BudgetStore.h"
#include "budget/UFindImput.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "data/Codes.h"
#include "reports/budget/URptFEEco_Art.h"
#include "reports/budget/URptFEEco_Art_PreImp.h"
#include "reports/budget/URptFEEco_Chap.h"
#include "reports/budget/URptFEEco_Chap_PreImp.h"
#include "ui/FormKit.h"
#include "ui/QueryTableModel.h"

#include <QAction>
#include <QBoxLayout>
#include <QPushButton>

TBudgetPrintItems MakeBudgetPrintItems(QWidget* window)
{
    // Each action is parented to the window, which therefore owns and deletes it.
    auto make = [window](const char* name, const QString& caption) {
        auto* a = new QAction(caption, window);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    TBudgetPrintItems items;
    items.bp = make("mnFicheBP", QStringLiteral("la fiche d'engagement - Primitif"));
    items.bpPre = make("mnFicheBP_Pre", QStringLiteral("la fiche d'engagement - Primitif - PréImprimé"));
    items.bs = make("mnFicheBS", QStringLiteral("la fiche d'engagement - Modificatif"));
    items.bsPre = make("mnFicheBS_Pre", QStringLiteral("la fiche d'engagement - Modificatif - PréImprimé"));
    return items;
}

namespace {

template <class Form>
void PreviewLineSheet(QWidget* caller, const TBudgetPrintLine& line, bool amending)
{
    Form form;
    // A primitive sheet always prints as ECONOMIE; an amending one prints as ECONOMIE only when
    // the amending budget is above 0, and as DEPENSE at 0 or below, matching the object
    // SaveAllocations gives it.
    form.Objet = toDb(!amending || line.mtBs > Currency() ? SheetObject::Economy : SheetObject::Expense);
    form.Origine = int(amending ? SheetOrigin::AmendingBudget : SheetOrigin::PrimitiveBudget);
    form.IdOrigine = int(line.idFnm);
    form.IdFnm = int(line.idFnm);
    form.Preview(caller);
}

template <class Form>
void PreviewChapterSheet(QWidget* caller, const TBudgetPrintLine& line)
{
    Form form;
    form.Origine = int(SheetOrigin::PrimitiveBudget);
    form.Chap = line.chap;
    form.Intitule = line.title;
    form.Preview(caller);
}

void PrintBudgetSheet(QWidget* caller, const TBudgetPrintLine& line, bool amending, bool prePrinted)
{
    // A line without a stored key, such as the default -1, prints nothing and shows no message.
    if (line.idFnm <= 0)
        return;
    // An article of blanks only marks a chapter heading: it has no amending sheet, so only its
    // primitive recapitulative sheet prints.
    if (line.art.trimmed().isEmpty()) {
        if (amending) {
            ShowInfo(QStringLiteral("Vueillez sélectionner un article SVP !"));
            return;
        }
        if (prePrinted)
            PreviewChapterSheet<TfrmRptFEEco_Chap_PreImp>(caller, line);
        else
            PreviewChapterSheet<TfrmRptFEEco_Chap>(caller, line);
        return;
    }
    if (prePrinted)
        PreviewLineSheet<TfrmRptFEEco_Art_PreImp>(caller, line, amending);
    else
        PreviewLineSheet<TfrmRptFEEco_Art>(caller, line, amending);
}

} // namespace

void ConnectBudgetPrintItems(QWidget* window, const TBudgetPrintItems& items,
                             std::function<TBudgetPrintLine()> current)
{
    // The outer lambda runs only during this call; the inner one copies `current` and the flags,
    // so each action keeps its own copy after the call returns.
    const auto connectItem = [&](QAction* item, bool amending, bool prePrinted) {
        QObject::connect(item, &QAction::triggered, window, Guarded([window, current, amending, prePrinted] {
                             PrintBudgetSheet(window, current(), amending, prePrinted);
                         }));
    };
    connectItem(items.bp, false, false);
    connectItem(items.bpPre, false, true);
    connectItem(items.bs, true, false);
    connectItem(items.bsPre, true, true);
}

TBudgetTrailingButtons AddBudgetTrailingButtons(QWidget* parent, QBoxLayout* bar)
{
    TBudgetTrailingButtons b;
    b.find = AddToolButton(parent, bar, "btnFind", QStringLiteral("Chercher"),
                           QStringLiteral("Chercher une imputation"), QStyle::SP_FileDialogContentsView);
    b.print = AddToolButton(parent, bar, "btnPrint", QStringLiteral("Imprimer"),
                            QStringLiteral("Imprimer des documents"), QStyle::SP_FileIcon);
    b.menu = AddToolButton(parent, bar, "btnMenu", QStringLiteral("&Menu"), QStringLiteral("Menu"),
                           QStyle::SP_ArrowDown);
    // The stretch pushes the close button to the right edge, after search, print and menu.
    bar->addStretch();
    b.close = AddToolButton(parent, bar, "btnClose", QStringLiteral("Fermer"), QStringLiteral("Fermer"),
                            QStyle::SP_DialogCloseButton);
    return b;
}

TBudgetPrintLine PrintLineOf(const TBudgetLineRow& line)
{
    TBudgetPrintLine p;
    p.idFnm = line.id;
    // Texts are trimmed here, while mtBs is copied unchanged for the DEPENSE or ECONOMIE choice.
    p.chap = line.chap.trimmed();
    p.art = line.art.trimmed();
    p.title = line.intitule.trimmed();
    p.mtBs = line.bs;
    return p;
}

bool FindAskedBudgetLine(QWidget* window, QueryTableModel* lines)
{
    const std::optional<TImputation> typed = AskImputation(window);
    if (!typed)
        return false;
    // Each row is rebuilt through TBudgetStore::LineOf, so its chapter, article and paragraph are
    // given untrimmed, as stored; a negative result means no row matched.
    const int row = FindImputationRow(*typed, lines->rowCount(), [lines](int r) {
        const TBudgetLineRow line = TBudgetStore::LineOf(lines->row(r));
        return TImputation{line.chap, line.art, line.par};
    });
    if (row < 0) {
        ShowInfo(QStringLiteral("Imputation introuvable !"));
        return false;
    }
    lines->setCurrentRow(row);
    return true;
}
