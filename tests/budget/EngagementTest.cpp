// The commitment window on a fresh year, driven through its controls: a new
// sheet filled through the picker, numbers and balances, the visa, the last
// sheet's deletion, a cancelled sheet, line removal and the search.
#include "budget/SheetStore.h"
#include "budget/UEngagement.h"
#include "budget/UFindFE.h"
#include "common/DocumentFixture.h"
#include "common/SheetRows.h"
#include "documents/DocumentBrowsing.h"
#include "expenditure/UAddDep.h"
#include "reports/ReportForm.h"
#include "reports/UPreview.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using rows::Money;
using rows::Write;

namespace {

// Fixture for the commitment window: each test starts with two beneficiaries and one budget line
// of 1000 carrying its primitive sheet, so that line opens at a balance of 1 000.00 before any
// user sheet is written.
class EngagementTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base setup runs before any row below is written.
        DocumentTest::SetUp();
        supplier = rows::Beneficiary(QStringLiteral("SARL ALPHA"));
        other = rows::Beneficiary(QStringLiteral("EURL BETA"));
        line = rows::BudgetLine(QStringLiteral("22-03"), QStringLiteral("01"), QString(),
                                QStringLiteral("Fournitures de bureau"), Money("1000"));
        rows::PrimitiveSheet(line, Money("1000"));
    }

    // A user sheet with its lines, written as the window and the picker do.
    qint64 Sheet(std::initializer_list<qint64> expenses, const QDate& date = QDate(2024, 3, 1))
    {
        // User sheets made here take the next number on the line; the first one after the
        // primitive sheet is 0002, which several tests below rely on.
        return rows::UserSheet(expenses, Money("100"), date);
    }

    // An id of -1 opens the window with no sheet chosen; the object is always Expense here, which
    // the picker later sees as mode "E".
    std::unique_ptr<TfrmEngagement> Open(qint64 idEng = -1)
    {
        auto frm = std::make_unique<TfrmEngagement>();
        frm->ObjetEng = SheetObject::Expense;
        frm->IdEng = idEng;
        frm->show();
        // Making the window active lets the keyboard shortcuts sent with QTest (Ctrl+S, F3) reach
        // it.
        QApplication::setActiveWindow(frm.get());
        return frm;
    }

    // Reads one column of the committed ENT_ENG row; it gives an empty string once the row is
    // gone, which the deletion tests compare against. The column name is pasted into the SQL, so
    // only fixed literals are passed.
    QString Stored(const char* column, qint64 idEng)
    {
        return CommittedText(QStringLiteral("SELECT %1 FROM ENT_ENG WHERE ID_ENG=:ID").arg(QLatin1String(column)), idEng);
    }

    TSheetStore store;
    // Ids of the rows written in SetUp, zero until then.
    qint64 supplier = 0, other = 0, line = 0;
};

} // namespace

TEST_F(EngagementTest, ANewSheetIsSavedThenNumberedAndBalancedByTheLinesThePickerAdds)
{
    const qint64 a = rows::Expense(ExpenseKind::Invoice, line, supplier, Money("250"), QStringLiteral("F-1"), QDate(2024, 3, 2));
    const qint64 b = rows::Expense(ExpenseKind::Invoice, line, supplier, Money("150"), QStringLiteral("F-2"), QDate(2024, 3, 3));
    auto frm = Open();
    // A fresh year has no user sheet, so nothing is shown.
    EXPECT_EQ(-1, frm->IdEng);

    frm->btnAdd->click();
    // Panel 4 of the status bar names the mode: Insertion, Edition or Affichage.
    EXPECT_EQ(QStringLiteral("Insertion"), frm->stBar->Panel(4));
    // The number is not typed on insertion; it is only given once lines arrive.
    EXPECT_FALSE(frm->Header().edNoFiche->isEnabled());
    frm->Header().edDateE->setText(QStringLiteral("10/03/2024"));
    QTest::keyClick(frm.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(QStringLiteral("Affichage"), frm->stBar->Panel(4));
    const qint64 id = frm->IdEng;
    ASSERT_GT(id, 0);
    // The saved sheet has no number and a zero amount until the picker adds lines.
    EXPECT_EQ(QString(), Stored("NO_ENG", id));
    EXPECT_EQ(QStringLiteral("0.00"), frm->Balances().lMontant->text());

    // The picker is modal, so its handling is registered before the click that opens it; it must
    // be tied to this sheet's id.
    OnNextModal([&](QDialog* d) {
        auto* picker = qobject_cast<TfrmAddDep*>(d);
        ASSERT_NE(nullptr, picker);
        EXPECT_EQ(QStringLiteral("E"), toDb(picker->ModeDoc));
        EXPECT_EQ(id, picker->IdDoc);
        EXPECT_TRUE(picker->AddExpense(a));
        EXPECT_TRUE(picker->AddExpense(b));
        picker->close();
    });
    frm->btnModifDet->click();
    // Two invoices give the first free number 0002 and an amount of 250 + 150 = 400, and the
    // header takes the line and an observation built from the supplier's name.
    EXPECT_EQ(QStringLiteral("0002"), Stored("NO_ENG", id));
    EXPECT_EQ(QStringLiteral("400"), Stored("MONTANT", id));
    EXPECT_EQ(QString::number(line), Stored("ID_FNM", id));
    EXPECT_EQ(QStringLiteral("ENGAGEMENT DE DIVERSES FACTURES  DU FOURNISSEUR SARL ALPHA"), Stored("OBS", id));
    EXPECT_EQ(QStringLiteral("0002"), frm->Header().edNoFiche->text());
    // The balances come from the line: 1000 before, 400 committed, 1000 - 400 = 600 after.
    EXPECT_EQ(QStringLiteral("1 000.00"), frm->Balances().lOldSolde->text());
    EXPECT_EQ(QStringLiteral("400.00"), frm->Balances().lMontant->text());
    EXPECT_EQ(QStringLiteral("600.00"), frm->Balances().lNewSolde->text());
    EXPECT_EQ(QStringLiteral("22-03-01 : Fournitures de bureau"), frm->lInt->text());

    // Removing a line: the header follows, the lines are numbered again.
    frm->grdDep->setCurrentIndex(frm->grdDep->model()->index(0, 0));
    // The confirmation is answered yes before the click that asks it.
    messages->clear();
    messages->answer(mrYes);
    frm->btnDelDet->click();
    EXPECT_EQ(QStringLiteral("Etes-vous sûr de vouloir supprimer cette dépense ?"), messages->texts().first());
    // Removing invoice a (250) leaves 400 - 250 = 150, and the remaining invoice b is renumbered
    // to position 1.
    EXPECT_EQ(QStringLiteral("150"), Stored("MONTANT", id));
    EXPECT_EQ(QStringList{QStringLiteral("1:%1").arg(b)},
              CommittedLines(QStringLiteral("DET_ENG"), QStringLiteral("ID_ENG"), id));
    // Panel 2 counts the sheet's lines.
    EXPECT_EQ(QStringLiteral("1  Dépenses"), frm->stBar->Panel(2));
}

TEST_F(EngagementTest, NumbersTypedInEditModeArePaddedAndCheckedAgainstTheLine)
{
    const qint64 first = Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))});    // 0002
    Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))});                         // 0003
    auto frm = Open(first);
    // Each typed number with the message that refuses it: "3" is padded to 0003 and collides with
    // the second sheet, the number must be above 1, numeric, and present.
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {{"3", "Ce N° de Fiche existe déjà !"},
                   {"0003", "Ce N° de Fiche existe déjà !"},
                   {"1", "Le N° de la fiche doit être supérieur à 1 !"},
                   {"1a", "Le N° de la fiche doit être numérique !"},
                   {"", "Le N° de la Fiche est manquant !"}};
    frm->btnModif->click();
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        messages->clear();
        frm->Header().edNoFiche->setText(QString::fromUtf8(r.typed));
        // A refused number keeps the window in Edition with exactly one message.
        frm->btnPost->click();
        EXPECT_EQ(QStringList{QString::fromUtf8(r.message)}, messages->texts());
        EXPECT_EQ(QStringLiteral("Edition"), frm->stBar->Panel(4));
    }
    frm->Header().edNoFiche->setText(QStringLiteral("12"));
    // GEN_ID with an increment of 0 reads the generator's current value without moving it.
    const qint64 generator = rows::Scalar(QStringLiteral("SELECT GEN_ID(GEN_ENGAGEMENT_ID, 0) FROM RDB$DATABASE"));
    frm->btnPost->click();
    EXPECT_EQ(QStringLiteral("0012"), Stored("NO_ENG", first));
    // An edit draws no key.
    EXPECT_EQ(generator, rows::Scalar(QStringLiteral("SELECT GEN_ID(GEN_ENGAGEMENT_ID, 0) FROM RDB$DATABASE")));
    // The list keeps number order: 0003, then 0012 last.
    EXPECT_EQ(frm->Sheets()->rowCount() - 1, frm->Sheets()->currentRow());
}

TEST_F(EngagementTest, AVisaFreezesTheLinesAndOnlyTheLastSheetOfALineCanGo)
{
    const qint64 older = Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))});
    const qint64 last = Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))});
    auto frm = Open(older);
    // Only the last sheet of a line may be deleted, so the older one offers no deletion while
    // lines can still be added.
    EXPECT_FALSE(frm->mnDelete->isEnabled());
    EXPECT_TRUE(frm->mnAddDetail->isEnabled());

    frm->MyNavigator->btnNext->click();
    ASSERT_EQ(last, frm->IdEng);
    EXPECT_TRUE(frm->mnDelete->isEnabled());
    frm->btnModif->click();
    // Browsing waits for the entry's save or cancel.
    EXPECT_FALSE(frm->MyNavigator->isEnabled());
    EXPECT_FALSE(frm->mnFind->isEnabled());
    frm->Header().edNoVisa->setText(QStringLiteral("V-7"));
    frm->Header().edDateVisa->setText(QStringLiteral("02/03/2024"));
    // The visa date 02/03/2024 is later than the sheet's default date of 01/03/2024, so saving
    // asks first; yes lets it through.
    messages->answer(mrYes);   // a visa later than the sheet: asked
    frm->btnPost->click();
    EXPECT_EQ(QStringLiteral("La date du Visa est plus récente que la date de la fiche !\rContinuer ?"),
              messages->texts().last());
    EXPECT_EQ(QStringLiteral("V-7"), Stored("NO_VISA", last));
    // Once visaed, neither lines nor the sheet can be changed from the menu.
    EXPECT_FALSE(frm->mnAddDetail->isEnabled());
    EXPECT_FALSE(frm->mnDelDet->isEnabled());
    EXPECT_FALSE(frm->mnDelete->isEnabled());
    messages->clear();
    // Editing a visaed sheet asks first; answering no leaves the window in Affichage.
    messages->answer(mrNo);
    frm->btnModif->click();
    EXPECT_EQ(QStringList{QStringLiteral("Cette fiche est visée ! \rVoulez-vous, tout de même, la modifier ?")},
              messages->texts());
    EXPECT_EQ(QStringLiteral("Affichage"), frm->stBar->Panel(4));

    // The visa taken away, the last sheet goes after two questions.
    frm->btnModif->click();
    frm->Header().edNoVisa->clear();
    frm->Header().edDateVisa->clear();
    frm->btnPost->click();
    messages->clear();
    frm->btnDelete->click();
    // Deleting asks twice, and both questions were answered yes.
    EXPECT_EQ(2, messages->calls().size());
    EXPECT_EQ(QString(), Stored("ID_ENG", last));
    EXPECT_TRUE(CommittedLines(QStringLiteral("DET_ENG"), QStringLiteral("ID_ENG"), last).isEmpty());
    // After the deletion the older sheet is shown, and as the line's last sheet it can now go.
    EXPECT_EQ(older, frm->IdEng);
    EXPECT_TRUE(frm->mnDelete->isEnabled());
}

// Whether the sheet may go is decided again inside the deleting transaction:
// a later sheet given to the line, or a cancellation, while the questions
// were on screen keeps it.
TEST_F(EngagementTest, TheDeletionIsDecidedOnTheSheetAsItStandsNow)
{
    struct Case {
        const char* name;
        std::function<void(qint64 shown)> meanwhile;
        QString refusal;
    };
    // One case per refusal: a newer sheet on the same line, or a status written on the shown
    // sheet.
    const std::vector<Case> cases = {
        {"a later sheet on the line",
         [this](qint64) { Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))}); },
         QStringLiteral("Seule la dernière fiche d'une imputation peut être supprimée !")},
        {"cancelled",
         [](qint64 shown) {
             // Written and committed through Write so the deleting transaction sees it.
             rows::Write([&] { rows::Exec(QStringLiteral("UPDATE ENT_ENG SET STATUT=9999 WHERE ID_ENG=:ID"),
                                          {{"ID", shown}}); });
         },
         QStringLiteral("Cette fiche est annulée, suppression impossible !")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its own sheet, which is then the last on the line and deletable when the
        // window opens.
        const qint64 shown = Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))});
        auto frm = Open(shown);
        ASSERT_TRUE(frm->mnDelete->isEnabled());
        QStringList told;
        const MessageResponder previous = CurrentMessageResponder();
        // The change is made while the first question is on screen, after the window's own check
        // has passed; questions get yes and information gets Ok.
        SetMessageResponder([&](const MessageCall& call) {
            told << call.text;
            if (told.size() == 1)
                c.meanwhile(shown);
            return call.buttons.testFlag(MsgButton::Yes) ? int(mrYes) : int(mrOk);
        });
        frm->btnDelete->click();
        // The earlier responder is restored before the expectations, so a failure does not leave
        // this one in place.
        SetMessageResponder(previous);
        // Both questions are still asked; the refusal comes only from the transaction, and the
        // sheet, its line and the window's choice stay.
        EXPECT_EQ(told, (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette fiche ?"),
                                     QStringLiteral("Confirmez la suppression définitive de cette fiche ?"),
                                     c.refusal}));
        EXPECT_EQ(Stored("ID_ENG", shown), QString::number(shown));
        EXPECT_EQ(CommittedLines(QStringLiteral("DET_ENG"), QStringLiteral("ID_ENG"), shown).size(), 1);
        EXPECT_EQ(frm->IdEng, shown);
        frm->close();
    }
}

// A refusal the store decides as it removes a line (a visa given by another
// user while the question was on screen) is told as the refusal it is, an
// information, never as an error; the line stays.
TEST_F(EngagementTest, AStoresRefusalIsToldAsARefusal)
{
    const qint64 sheet = Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))});
    auto frm = Open(sheet);
    ASSERT_TRUE(frm->mnDelDet->isEnabled());
    frm->grdDep->setCurrentIndex(frm->grdDep->model()->index(0, 0));
    QList<MessageCall> told;
    const MessageResponder previous = CurrentMessageResponder();
    SetMessageResponder([&](const MessageCall& call) {
        told << call;
        if (told.size() == 1)
            Write([&] { rows::Exec(QStringLiteral("UPDATE ENT_ENG SET NO_VISA='V-9' WHERE ID_ENG=:ID"), {{"ID", sheet}}); });
        return call.buttons.testFlag(MsgButton::Yes) ? int(mrYes) : int(mrOk);
    });
    frm->btnDelDet->click();
    SetMessageResponder(previous);
    // Only the question and the refusal are shown; no error message follows.
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[1].text, QStringLiteral("Fiche visée, modification impossible !"));
    // The refusal is a custom information box, not a standard error.
    EXPECT_FALSE(told[1].standard);
    EXPECT_EQ(told[1].type, int(mtInformation));
    EXPECT_EQ(CommittedLines(QStringLiteral("DET_ENG"), QStringLiteral("ID_ENG"), sheet).size(), 1);
}

TEST_F(EngagementTest, ACancelledSheetShowsItsCancellationAndKeepsItsLines)
{
    const qint64 sheet = Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))});
    TSheet cancellation;
    cancellation.number = QStringLiteral("0003");
    cancellation.date = QDate(2024, 5, 1);
    cancellation.idFnm = line;
    cancellation.objet = SheetObject::Economy;
    cancellation.amount = Money("100");
    cancellation.origin = SheetOrigin::Cancellation;
    cancellation.idOrigine = sheet;
    qint64 cancelling = 0;
    // The cancelling sheet is an Economy sheet pointing back to the cancelled one through
    // idOrigine.
    Write([&] { cancelling = store.InsertMovementSheet(cancellation, LineObject::Cancellation, sheet); });
    // The cancelled sheet's STATUT holds the cancelling sheet's id; this Exec runs outside Write,
    // so the commit after it is needed before the window reads the rows.
    rows::Exec(QStringLiteral("UPDATE ENT_ENG SET STATUT=:S WHERE ID_ENG=:ID"), {{"S", cancelling}, {"ID", sheet}});
    DM->CommitWork();

    auto frm = Open(sheet);
    // The label shows the number of the sheet that cancelled this one.
    EXPECT_EQ(QStringLiteral("Annulée par : 0003"), frm->lCancelled->text());
    EXPECT_EQ(1, frm->Sheets()->rowCount());   // the cancellation is not a user sheet
    // A cancelled sheet allows no edit, no line change and no deletion.
    for (QAction* a : {frm->mnModif, frm->mnAddDetail, frm->mnDelDet, frm->mnDelete})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(EngagementTest, TheSearchFindsASheetByBudgetLineAndNumber)
{
    const qint64 first = Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))});
    Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))});
    // The search runs from a window with no sheet chosen.
    auto frm = Open();
    OnNextModal([](QDialog* d) {
        auto* find = qobject_cast<TfrmFindFE*>(d);
        ASSERT_NE(nullptr, find);
        find->edChap->setText(QStringLiteral("22-03"));
        find->edArt->setText(QStringLiteral("01"));
        // The number "2" is matched as 0002, the first user sheet.
        find->edNoFE->setText(QStringLiteral("2"));
        find->btnOk->click();
    });
    QTest::keyClick(frm.get(), Qt::Key_F3);
    EXPECT_EQ(first, frm->IdEng);

    OnNextModal([](QDialog* d) {
        auto* find = qobject_cast<TfrmFindFE*>(d);
        // A space instead of the dash finds nothing.
        find->edChap->setText(QStringLiteral("22 03"));
        find->edArt->setText(QStringLiteral("01"));
        find->edNoFE->setText(QStringLiteral("2"));
        find->btnOk->click();
    });
    frm->btnFind->click();
    // Only this message is expected, so the first search showed none.
    EXPECT_EQ(QStringList{QStringLiteral("Fiche d'engagement introuvable ! ")}, messages->texts());
    // A failed search keeps the sheet already shown.
    EXPECT_EQ(first, frm->IdEng);
}

TEST_F(EngagementTest, ThePrintItemsPreviewTheSheetShownOnWhitePaperAndOnStationery)
{
    const qint64 first = Sheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"), QStringLiteral("F-1"))});
    // The second sheet's invoice is from the other beneficiary, so the text checked below could
    // only come from the sheet shown.
    Sheet({rows::Expense(ExpenseKind::Invoice, line, other, Money("100"), QStringLiteral("F-2"))});
    auto frm = Open(first);
    ASSERT_EQ(frm->IdEng, first);
    const QString number = frm->Header().edNoFiche->text();
    ASSERT_FALSE(number.isEmpty());
    // Both print items are expected to preview the same sheet, through different reports.
    for (QAction* item : {frm->mnPrintFE_FB, frm->mnPrintFE_PreImp}) {
        SCOPED_TRACE(item->objectName().toStdString());
        EXPECT_TRUE(item->isEnabled());
        QString report, title;
        QStringList texts;
        OnNextModal([&](QDialog* d) {
            auto* preview = qobject_cast<TfrmPreview*>(d);
            ASSERT_NE(preview, nullptr);
            report = preview->SourceReport->report().name();
            title = preview->windowTitle();
            texts = preview->Pages()->texts();
            // Rejecting closes the modal preview so the next item can open its own.
            d->reject();
        });
        item->trigger();
        EXPECT_EQ(report, item == frm->mnPrintFE_FB ? QStringLiteral("RptFEDep") : QStringLiteral("RptFEDep_PreImp"));
        EXPECT_EQ(title, QStringLiteral("Fiche d'engagement - Dépense - 1 page"));
        // The page must carry the shown sheet's number and its invoice line.
        EXPECT_TRUE(texts.contains(number));
        EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("FACTURE N° F-1 DU 01/03/2024 DE SARL ALPHA")));
    }
}
