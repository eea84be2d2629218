// The payment-order window on a fresh year, driven through its controls:
// numbers, lines from the picker with the order's total stored at once on
// every path, removal, deletion and the search.
#include "budget/UEngagement.h"
#include "common/DocumentFixture.h"
#include "common/ProgramFolder.h"
#include "expenditure/OrderStore.h"
#include "expenditure/UAddDep.h"
#include "expenditure/UFindMdt.h"
#include "expenditure/UMandat.h"
#include "reports/UPaper.h"
#include "reports/ReportForm.h"
#include "reports/UPreview.h"
#include "shell/UKivMain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using rows::Money;
using rows::Write;

namespace {

// Fixture over DocumentTest that keeps the ids of two beneficiaries and one budget line, made anew
// in SetUp, for the tests to charge expenses to.
class MandatTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the rows written below come after whatever the base
        // fixture prepares.
        DocumentTest::SetUp();
        // Assigned on every SetUp, so a value a previous test left in DecisionMandate never
        // carries into the next one.
        DecisionMandate = 0;
        zeta = rows::Beneficiary(QStringLiteral("ZETA SARL"));
        alpha = rows::Beneficiary(QStringLiteral("ALPHA SARL"));
        // Its 100000 covers every expense the tests charge to this line, the largest being 300.
        line = rows::BudgetLine(QStringLiteral("22-03"), QStringLiteral("01"), QString(), QStringLiteral("Fournitures"),
                                Money("100000"));
    }

    // The default -1 opens the window with no order chosen; IdMdt is set before show(), so it is
    // already in place when the window first appears.
    std::unique_ptr<TfrmMandat> Open(qint64 idMdt = -1)
    {
        auto frm = std::make_unique<TfrmMandat>();
        frm->IdMdt = idMdt;
        frm->show();
        // Key clicks sent with QTest go to the active window, so the form is made active before
        // any test types into it.
        QApplication::setActiveWindow(frm.get());
        return frm;
    }

    // A new order typed and saved in the window.
    void NewOrder(TfrmMandat& frm, const QString& number, const QString& date = QString())
    {
        // Puts the window into insertion, so the fields typed below make a new order rather than
        // edit the one shown; an empty date is kept as typed.
        frm.btnAdd->click();
        frm.edNoMdt->setText(number);
        frm.edDateM->setText(date);
        frm.edNature->setText(QStringLiteral("Paiement fournitures"));
        // Activated again just before Ctrl+S, because the save shortcut only reaches the form
        // while it is the active window.
        QApplication::setActiveWindow(&frm);
        QTest::keyClick(&frm, Qt::Key_S, Qt::ControlModifier);
    }

    // Fills the shown order through the picker with `expenses`.
    void Fill(TfrmMandat& frm, std::initializer_list<qint64> expenses)
    {
        // The handler is registered before the click that opens the picker, so it runs against
        // that dialog; the ASSERT inside only leaves the lambda.
        OnNextModal([expenses](QDialog* d) {
            auto* picker = qobject_cast<TfrmAddDep*>(d);
            ASSERT_NE(nullptr, picker);
            // Mode "M" shows the picker was opened for a payment order and not for another kind of
            // document.
            EXPECT_EQ(QStringLiteral("M"), toDb(picker->ModeDoc));
            for (qint64 e : expenses)
                EXPECT_TRUE(picker->AddExpense(e));
            picker->close();
        });
        frm.btnModifDet->click();
    }

    // Reads the header's stored total; set beside LinesSum, it checks that the header agrees with
    // its detail lines.
    Currency StoredTotal(qint64 idMdt)
    {
        return CommittedMoney(QStringLiteral("SELECT MONTANT FROM ENT_MDT WHERE ID_MDT=:ID"), idMdt);
    }
    Currency LinesSum(qint64 idMdt)
    {
        // With no lines SUM has no rows to add, so an emptied order reads the same empty value as
        // a cleared header total.
        return CommittedMoney(QStringLiteral("SELECT SUM(MONTANT) FROM DET_MDT WHERE ID_MDT=:ID"), idMdt);
    }

    qint64 zeta = 0, alpha = 0, line = 0;
};

} // namespace

TEST_F(MandatTest, NumbersArePaddedUniqueAndAnEditDrawsNoKey)
{
    auto frm = Open();
    // The number "7" is stored as "0007", padded with zeros to four digits.
    NewOrder(*frm, QStringLiteral("7"), QStringLiteral("02/05/2024"));
    ASSERT_EQ(QStringLiteral("Affichage"), frm->stBar->Panel(4));
    const qint64 first = frm->IdMdt;
    EXPECT_EQ(QStringLiteral("0007"), CommittedText(QStringLiteral("SELECT NO_MDT FROM ENT_MDT WHERE ID_MDT=:ID"), first));
    EXPECT_EQ(QString::number(first), frm->lIdMdt->text());

    // Typing the padded form "0007" is still caught as a duplicate of the first order.
    NewOrder(*frm, QStringLiteral("0007"));
    EXPECT_EQ(QStringList{QStringLiteral("Ce N° de mandat existe déjà !")}, messages->texts());
    // The refused save leaves the window in insertion, so the entry can be corrected in place.
    EXPECT_EQ(QStringLiteral("Insertion"), frm->stBar->Panel(4));
    messages->clear();
    // A 2023 date is refused while the current year is 2024, as the date given to the first order
    // shows.
    frm->edDateM->setText(QStringLiteral("02/05/2023"));
    frm->edNoMdt->setText(QStringLiteral("8"));
    frm->btnPost->click();
    EXPECT_EQ(QStringList{QStringLiteral("La date du Mandat ne correspond pas à l'exercice en cours !")},
              messages->texts());
    // With the date cleared the save goes through, and the order is stored with an empty date.
    frm->edDateM->clear();
    frm->btnPost->click();
    const qint64 second = frm->IdMdt;
    EXPECT_NE(first, second);
    EXPECT_EQ(QString(), CommittedText(QStringLiteral("SELECT DATE_MDT FROM ENT_MDT WHERE ID_MDT=:ID"), second));

    // Its own number is no duplicate of itself; an edit draws no key.
    frm->MyNavigator->btnFirst->click();
    ASSERT_EQ(first, frm->IdMdt);
    // GEN_ID with an increment of 0 reads the generator's current value without moving it, so the
    // value compared after the edit shows no new key was drawn.
    const qint64 generator = rows::Scalar(QStringLiteral("SELECT GEN_ID(GEN_MDT, 0) FROM RDB$DATABASE"));
    frm->btnModifMdt->click();
    frm->edNature->setText(QStringLiteral("Autre objet"));
    frm->btnPost->click();
    EXPECT_EQ(QStringLiteral("Affichage"), frm->stBar->Panel(4));
    EXPECT_EQ(QStringLiteral("Autre objet"), CommittedText(QStringLiteral("SELECT NATURE FROM ENT_MDT WHERE ID_MDT=:ID"), first));
    // After the save the object field's cursor sits at position 0.
    EXPECT_EQ(0, frm->edNature->cursorPosition());   // the object shows from its start
    EXPECT_EQ(generator, rows::Scalar(QStringLiteral("SELECT GEN_ID(GEN_MDT, 0) FROM RDB$DATABASE")));
}

TEST_F(MandatTest, TheStoredTotalIsTheSumOfTheLinesOnEveryPath)
{
    const qint64 z = rows::Expense(ExpenseKind::Invoice, line, zeta, Money("300"), QStringLiteral("F-9"));
    const qint64 a1 = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("100.50"), QStringLiteral("F-1"));
    const qint64 a2 = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("200"), QStringLiteral("F-2"));
    auto frm = Open();
    NewOrder(*frm, QStringLiteral("1"), QStringLiteral("02/05/2024"));
    const qint64 order = frm->IdMdt;

    // The picker adds three invoices: the total is stored at once, the lines
    // read by beneficiary name, the attachment texts proposed for the save.
    Fill(*frm, {z, a1, a2});
    // 300 + 100.50 + 200 = 600.50, committed as soon as the picker closes and before any save.
    EXPECT_EQ(Money("600.50"), StoredTotal(order));
    // Each entry reads "line number:expense id"; the two ALPHA invoices come before the ZETA one,
    // so the lines follow the beneficiary names, not the order they were picked in.
    EXPECT_EQ((QStringList{QStringLiteral("1:%1").arg(a1), QStringLiteral("2:%1").arg(a2), QStringLiteral("3:%1").arg(z)}),
              CommittedLines(QStringLiteral("DET_MDT"), QStringLiteral("ID_MDT"), order));
    EXPECT_EQ(ExpenseState::Mandated, DM->Queries().GetExpenseState(z));
    EXPECT_EQ(QStringLiteral("Edition"), frm->stBar->Panel(4));
    // Three invoices give "03 Factures" and the payment-statement text, both proposed in the
    // attachment fields for the save.
    EXPECT_EQ(QStringLiteral("03 Factures"), frm->edPJ[1]->text());
    EXPECT_EQ(QStringLiteral("01 Etat de Paiement de Factures"), frm->edPJ[2]->text());
    EXPECT_EQ(QStringLiteral("F.E N°  DU "), frm->edPJ[0]->text());
    EXPECT_EQ(QStringLiteral("600.50"), frm->lMontant->text());

    // Cancel: the texts go, the total stays right.
    messages->answer(mrYes);
    QApplication::setActiveWindow(frm.get());
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_EQ(QStringLiteral("Etes-vous sûr de vouloir annuler les modifications ?"), messages->texts().last());
    EXPECT_EQ(QStringLiteral("Affichage"), frm->stBar->Panel(4));
    // Cancelling only drops the proposed texts; the total was already stored by the picker and
    // stays at 600.50.
    EXPECT_EQ(Money("600.50"), StoredTotal(order));

    // Removing the second line: the total follows; closing with No leaves it right.
    frm->grdDep->setCurrentIndex(frm->grdDep->model()->index(1, 0));
    messages->answer(mrYes);
    frm->btnDelDet->click();
    // 600.50 - 200 = 400.50, stored as soon as the line goes.
    EXPECT_EQ(Money("400.50"), StoredTotal(order));
    // The remaining lines are numbered again from 1, so the ZETA line moves from 3 to 2.
    EXPECT_EQ((QStringList{QStringLiteral("1:%1").arg(a1), QStringLiteral("2:%1").arg(z)}),
              CommittedLines(QStringLiteral("DET_MDT"), QStringLiteral("ID_MDT"), order));
    EXPECT_EQ(QStringLiteral("2  Dépenses"), frm->stBar->Panel(2));
    // The removed invoice becomes free again, ready for another order.
    EXPECT_EQ(ExpenseState::Free, DM->Queries().GetExpenseState(a2));
    EXPECT_EQ(QStringLiteral("Edition"), frm->stBar->Panel(4));
    frm->btnPost->click();

    // A line added and taken away again leaves nothing to save.
    messages->answer(mrYes);
    OnNextModal([a2](QDialog* d) {
        auto* picker = qobject_cast<TfrmAddDep*>(d);
        ASSERT_NE(nullptr, picker);
        EXPECT_TRUE(picker->AddExpense(a2));
        picker->grdDepToDo->setCurrentCell(picker->LineCount() - 1, 0);
        picker->RetireCurrentLine();
        // Three lines after the add, back to two after the retire, which leaves nothing to save.
        EXPECT_EQ(2, picker->LineCount());
        picker->close();
    });
    frm->btnModifDet->click();
    // The window stays in display mode because the picker changed nothing.
    EXPECT_EQ(QStringLiteral("Affichage"), frm->stBar->Panel(4));
    EXPECT_EQ(Money("400.50"), StoredTotal(order));

    // The picker empties the order.
    OnNextModal([](QDialog* d) {
        auto* picker = qobject_cast<TfrmAddDep*>(d);
        // Row 0 is retired twice, since after the first retire the other line moves up to row 0.
        for (int i = 0; i < 2; ++i) {
            picker->grdDepToDo->setCurrentCell(0, 0);
            picker->RetireCurrentLine();
        }
        picker->close();
    });
    frm->btnModifDet->click();
    // With every line gone the stored total is the empty value, the same as LinesSum over no
    // lines.
    EXPECT_EQ(Currency(), StoredTotal(order));
    EXPECT_EQ(StoredTotal(order), LinesSum(order));
    EXPECT_EQ(QStringLiteral("Affichage"), frm->stBar->Panel(4));

    // The detail button stays enabled on an emptied order, so it can be filled again.
    EXPECT_TRUE(frm->btnModifDet->isEnabled());
    Fill(*frm, {z});
    ASSERT_EQ(QStringLiteral("Edition"), frm->stBar->Panel(4));
    messages->clear();
    // No to the save prompt; the window still closes.
    messages->answer(mrNo);
    frm->close();
    EXPECT_EQ(QStringList{QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\rVoulez-vous les "
                                         "enregistrer maintenant ?")},
              messages->texts());
    EXPECT_FALSE(frm->isVisible());
    // The 300 was committed when the picker closed, so declining the save on close does not undo
    // it.
    EXPECT_EQ(Money("300"), StoredTotal(order));
}

TEST_F(MandatTest, AnOrderOnARegularisationSheetStaysAndAnyOtherGoesWithItsLines)
{
    const qint64 e = rows::Expense(ExpenseKind::Invoice, line, zeta, Money("10"));
    auto frm = Open();
    NewOrder(*frm, QStringLiteral("1"));
    const qint64 kept = frm->IdMdt;
    NewOrder(*frm, QStringLiteral("2"));
    const qint64 gone = frm->IdMdt;
    Fill(*frm, {e});
    frm->btnPost->click();
    // A row on the regularisation sheet that names kept as a payment-order line is what ties that
    // order to the sheet.
    rows::Exec(QStringLiteral("INSERT INTO DET_ENG_REG (ID_ENG, NOLINE, OBJET, ID_DETAIL, MONTANT) "
                              "VALUES (1, 1, :OBJET, :ID, 0)"),
               {{"OBJET", toDbValue(LineObject::PaymentOrder)}, {"ID", kept}});
    DM->CommitWork();

    messages->clear();
    // The order shown is gone, the second one entered, so it is the one deleted along with its
    // line.
    frm->btnDelete->click();
    EXPECT_EQ(2, messages->calls().size());
    // The -1 means no header row is left for the deleted order.
    EXPECT_EQ(-1, CommittedInt(QStringLiteral("SELECT ID_MDT FROM ENT_MDT WHERE ID_MDT=:ID"), gone));
    EXPECT_TRUE(CommittedLines(QStringLiteral("DET_MDT"), QStringLiteral("ID_MDT"), gone).isEmpty());
    EXPECT_EQ(ExpenseState::Free, DM->Queries().GetExpenseState(e));
    // After the deletion the window moves on to the remaining order.
    ASSERT_EQ(kept, frm->IdMdt);

    messages->clear();
    frm->btnDelete->click();
    EXPECT_EQ(QStringList{QStringLiteral("Ce mandat figure sur la fiche de régularisation !\rSuppression impossible.")},
              messages->texts());
    // The refused deletion leaves the header of kept in place.
    EXPECT_EQ(kept, CommittedInt(QStringLiteral("SELECT ID_MDT FROM ENT_MDT WHERE ID_MDT=:ID"), kept));

    // One another user deleted while it is shown: removing its line, and
    // adding one through the picker, are refused and told as the refusals
    // they are (information), never as an error; nothing is asked first.
    NewOrder(*frm, QStringLiteral("3"));
    const qint64 deleted = frm->IdMdt;
    Fill(*frm, {e});
    frm->btnPost->click();
    const qint64 other = rows::Expense(ExpenseKind::Invoice, line, alpha, Money("20"));
    // Lines and header are removed outside the window, as another user would, while the window
    // still shows the order.
    rows::Exec(QStringLiteral("DELETE FROM DET_MDT WHERE ID_MDT=:ID"), {{"ID", deleted}});
    rows::Exec(QStringLiteral("DELETE FROM ENT_MDT WHERE ID_MDT=:ID"), {{"ID", deleted}});
    DM->CommitWork();
    messages->clear();
    // Removing a line is refused without asking first; one of the two messages checked below comes
    // from here.
    frm->btnDelDet->click();
    OnNextModal([other](QDialog* d) {
        auto* picker = qobject_cast<TfrmAddDep*>(d);
        ASSERT_NE(nullptr, picker);
        // Adding through the picker is refused as well, so the new expense is never placed on the
        // vanished order.
        EXPECT_FALSE(picker->AddExpense(other));
        picker->close();
    });
    frm->btnModifDet->click();
    const QString goneText = QStringLiteral("Ce mandat n'existe plus !");
    EXPECT_EQ((QStringList{goneText, goneText}), messages->texts());
    for (const MessageCall& told : messages->calls()) {
        // Both refusals are told as information and not through the standard error path.
        EXPECT_EQ(int(mtInformation), told.type);
        EXPECT_FALSE(told.standard);
    }
    // The refused add leaves the new expense free.
    EXPECT_EQ(ExpenseState::Free, DM->Queries().GetExpenseState(other));
}

// The status bar counts the lines of the order shown, and nothing once no order
// is shown; Enter moves through every field of the entry, the status included.
TEST_F(MandatTest, TheLineCountFollowsTheOrderShownAndEnterMovesOn)
{
    const qint64 e = rows::Expense(ExpenseKind::Invoice, line, zeta, Money("10"));
    auto frm = Open();
    NewOrder(*frm, QStringLiteral("1"));
    Fill(*frm, {e});
    frm->btnPost->click();
    // The count appears in status panel 2 once the order has a line.
    EXPECT_EQ(QStringLiteral("1  Dépenses"), frm->stBar->Panel(2));
    frm->btnDelete->click();
    // Deleting the only order leaves the window on no order, shown as -1, and the count panel is
    // cleared.
    EXPECT_EQ(-1, frm->IdMdt);
    EXPECT_EQ(QString(), frm->stBar->Panel(2));
    // Nothing of an order prints while none is shown; the dispatch slips do.
    for (QAction* item : frm->PopMenuPrint->actions())
        EXPECT_EQ(item->objectName() == QLatin1String("mnBordMdt"), item->isEnabled()) << item->objectName().toStdString();
    EXPECT_FALSE(frm->mnMandatFB->isEnabled());

    // Starting a new entry shows no count either, since the entry has no lines yet.
    frm->btnAdd->click();
    EXPECT_EQ(QString(), frm->stBar->Panel(2));
    QApplication::setActiveWindow(frm.get());
    QStringList chain{QStringLiteral("edNoMdt")};
    frm->edNoMdt->setFocus();
    // At most four Returns, and the loop stops at once if focus leaves every widget, so a broken
    // chain ends the walk instead of looping.
    for (int i = 0; i < 4 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        chain << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    // Five fields in order: each Return moves on to the next, the status combo included.
    EXPECT_EQ(chain, (QStringList{"edNoMdt", "edDateM", "cmbStatut", "edNature", "edPJ1"}));
    // No is queued so the close does not stop on the save prompt for the entry left open.
    messages->answer(mrNo);
    frm->close();
}

TEST_F(MandatTest, AnOrderIsFoundByItsInternalNumberOrItsOrderNumber)
{
    auto frm = Open();
    NewOrder(*frm, QStringLiteral("7"));
    const qint64 seven = frm->IdMdt;
    NewOrder(*frm, QStringLiteral("8"));
    // Each lookup queues its answer for the search dialog and then presses F3, which opens that
    // dialog on the form.
    const auto find = [&](const QString& id, const QString& number) {
        OnNextModal([=](QDialog* d) {
            auto* dialog = qobject_cast<TfrmFindMdt*>(d);
            ASSERT_NE(nullptr, dialog);
            dialog->edIdMdt->setText(id);
            dialog->edNoMdt->setText(number);
            dialog->btnOk->click();
        });
        QApplication::setActiveWindow(frm.get());
        QTest::keyClick(frm.get(), Qt::Key_F3);
    };
    // "7" finds the order stored as "0007", so the number is padded before it is matched.
    find(QString(), QStringLiteral("7"));
    EXPECT_EQ(seven, frm->IdMdt);
    // The padded form is matched as well, reaching the second order.
    find(QString(), QStringLiteral("0008"));
    EXPECT_NE(seven, frm->IdMdt);
    // The internal number alone finds the first order again.
    find(QString::number(seven), QString());
    EXPECT_EQ(seven, frm->IdMdt);
    messages->clear();
    // An unknown internal number and then an unknown order number give two distinct messages.
    find(QStringLiteral("999"), QString());
    find(QString(), QStringLiteral("42"));
    EXPECT_EQ((QStringList{QStringLiteral("Ce n° d'ordre est Introuvable !"),
                           QStringLiteral("Ce n° de mandat est Introuvable !")}),
              messages->texts());
    // Failed searches leave the window on the last order found.
    EXPECT_EQ(seven, frm->IdMdt);
}

// The payment-order items preview the order shown on the document its current
// line chooses; a salary order does not print on stationery; nothing prints
// while the order is being edited.
TEST_F(MandatTest, PaymentOrderItemsPreviewTheDocumentOfTheCurrentLine)
{
    // The paper dialog is answered with 0 in this test; the guard restores the default responder
    // even if an assertion ends the test early.
    TfrmPaper::SetResponder([] { return 0; });
    const auto paper = qScopeGuard([] { TfrmPaper::SetResponder(nullptr); });
    const qint64 social = rows::BudgetLine(QStringLiteral("22-02"), QStringLiteral("08"), QString(),
                                           QStringLiteral("Charges sociales"), Money("100000"));
    const qint64 contributions = rows::Expense(ExpenseKind::Mission, social, zeta, Money("50"));
    // These three contribution columns set on the mission expense are what lead its order to the
    // 2205 forms below.
    rows::Exec(QStringLiteral("UPDATE DEPENSE SET REGIME_GEN=40, ASS_CHOMAGE=9, RETRAITE_ANT=1 WHERE ID_DEPENSE=:ID"),
               {{"ID", contributions}});
    DM->CommitWork();
    const qint64 invoice = rows::Expense(ExpenseKind::Invoice, social, zeta, Money("7425"));
    // A salary expense made with -1 as its line, then imputed to the fixture's line for its full
    // 80.
    const qint64 salary = rows::Expense(ExpenseKind::SalaryToPay, -1, alpha, Money("80"));
    rows::Imputation(salary, line, Money("80"));

    auto frm = Open();
    NewOrder(*frm, QStringLiteral("1"));
    Fill(*frm, {contributions});
    frm->btnPost->click();
    // Triggers the item and returns the name of the report the preview dialog received, or an
    // empty string if no preview opened.
    const auto previewed = [&](QAction* item) {
        QString report;
        OnNextModal([&report](QDialog* d) {
            auto* preview = qobject_cast<TfrmPreview*>(d);
            ASSERT_NE(nullptr, preview);
            report = preview->SourceReport->report().name();
            d->close();
        });
        item->trigger();
        return report;
    };
    EXPECT_EQ(QStringLiteral("RptMandat_2205_FB"), previewed(frm->mnMdtFB));
    EXPECT_EQ(QStringLiteral("RptMandat_2205_P"), previewed(frm->mnMdtPre));

    // An invoice on the same line carries no contribution: the standard forms.
    NewOrder(*frm, QStringLiteral("2"));
    Fill(*frm, {invoice});
    frm->btnPost->click();
    // The invoice has none of the contribution columns, so the same budget line gives the standard
    // forms.
    EXPECT_EQ(QStringLiteral("RptMandat_FB"), previewed(frm->mnMdtFB));
    EXPECT_EQ(QStringLiteral("RptMandat_P"), previewed(frm->mnMdtPre));
    // The transfer items of both menus print the order's transfer documents.
    const auto item = [&frm](const char* name) { return frm->findChild<QAction*>(QString::fromLatin1(name)); };
    EXPECT_EQ(QStringLiteral("RptOrdVir"), previewed(item("mnOrdVirBanque2")));
    EXPECT_EQ(QStringLiteral("RptOrdVirMission"), previewed(item("mnOrdVirMission")));
    EXPECT_EQ(QStringLiteral("RptOrdVirMis_FB"), previewed(item("mnOrdVirMisReduit2")));

    NewOrder(*frm, QStringLiteral("3"));
    Fill(*frm, {salary});
    // The picker leaves the order in edit mode, where printing is disabled until the save.
    EXPECT_FALSE(frm->mnMdtFB->isEnabled());   // edit mode after the picker
    frm->btnPost->click();
    EXPECT_TRUE(frm->mnMdtFB->isEnabled());
    EXPECT_EQ(QStringLiteral("RptMandat_Salaire"), previewed(frm->mnMandatFB));
    messages->clear();
    // The preprinted item is refused for a salary order, with the message shown below.
    frm->mnMdtPre->trigger();
    EXPECT_EQ(QStringList{QStringLiteral("Ce mandat ne peut être imprimé que sur feuille blanche !")},
              messages->texts());
}

TEST(DocumentMenus, TheMenuItemsAndToolbarButtonsOpenTheSheetsAndTheOrders)
{
    // Builds the program folder, the year database and the message recorder itself, without the
    // fixture, and opens the main window on them.
    ProgramFolder folder;
    YearDb year;
    MessageRecorder messages;
    TfrmKivMain main;
    // Each entry point, a menu item or a toolbar button, should open the document's window.
    const std::function<void()> openers[] = {
        [&] { main.mnEng_Dep->trigger(); },
        [&] { main.btnEng->click(); },
        [&] { main.mnMandat->trigger(); },
        [&] { main.btnMandat->click(); },
    };
    QStringList opened;
    for (const auto& open : openers) {
        OnNextModal([&opened](QDialog* d) {
            if (auto* eng = qobject_cast<TfrmEngagement*>(d))
                opened << QStringLiteral("%1 %2").arg(d->objectName()).arg(toDb(eng->ObjetEng));
            else
                opened << d->objectName();
            d->close();
        });
        open();
    }
    EXPECT_EQ((QStringList{QStringLiteral("frmEngagement 0"), QStringLiteral("frmEngagement 0"), QStringLiteral("frmMandat"),
                           QStringLiteral("frmMandat")}),
              opened);
    // Opening the windows raised no message at all.
    EXPECT_TRUE(messages.texts().isEmpty());
    // Checked last, so no handler queued above is left waiting after the test.
    EXPECT_TRUE(StopPendingModalWatches());
}
