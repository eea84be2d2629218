// A chapter heading (a budget line without an article) carries its chapter's
// totals and takes no amount of its own: every store that charges an amount
// to a line refuses one, decided on the line as stored, and writes nothing;
// what older data already put on a heading can still be corrected or given
// back. The pickers of such a line refuse a heading at the choice.
#include "budget/RegulStore.h"
#include "budget/SheetStore.h"
#include "budget/StoredDocumentsFixture.h"
#include "budget/TransferStore.h"
#include "budget/USelectReg.h"
#include "budget/UVirement.h"
#include "common/PickerDriver.h"
#include "common/SecondUser.h"
#include "core/Refusal.h"
#include "expenditure/ExpenseStore.h"
#include "refdata/RefDataStore.h"
#include "refdata/UListFNM.h"

#include <QPushButton>

#include <functional>

using rows::Money;
using rows::Write;

namespace {

QString HeadingRefusal(const char* chap = "22-01")
{
    return QStringLiteral("L'imputation ") + QString::fromLatin1(chap)
        + QStringLiteral(" est un en-tête de chapitre : aucun montant ne peut y être imputé !\r"
                         "Veuillez sélectionner un article SVP.");
}

class ChapterHeadingChargeTest : public StoredDocumentsTest {
protected:
    void SetUp() override
    {
        StoredDocumentsTest::SetUp();
        heading = rows::BudgetLine(QStringLiteral("22-01"), QString(), QString(), QStringLiteral("MATERIEL"));
        article = rows::BudgetLine(QStringLiteral("22-01"), QStringLiteral("01"), QString(),
                                   QStringLiteral("Fournitures"), Money("1000000"));
        rows::PrimitiveSheet(article, Money("1000000"));
    }

    TExpense Invoice(qint64 idFnm, const char* amount) const
    {
        TExpense e;
        e.kind = ExpenseKind::Invoice;
        e.number = QStringLiteral("F-%1").arg(idFnm);
        e.date = QDate(2024, 3, 1);
        e.idBen = supplier;
        e.idFnm = idFnm;
        e.amount = Money(amount);
        return e;
    }
    // An expense of older data, stored on the line without the store.
    TExpense Stored(qint64 idFnm, const char* amount)
    {
        TExpense e = Invoice(idFnm, amount);
        e.id = rows::Expense(ExpenseKind::Invoice, idFnm, supplier, Money(amount), e.number, e.date);
        return e;
    }
    TTransfer Transfer(qint64 giving, qint64 receiving) const
    {
        TTransfer t;
        t.date = QDate(2024, 3, 10);
        t.giving = {TTransferRow{giving, QStringLiteral("22-01"), QString(), QString(), QString(), Money("1000")}};
        t.receiving = {TTransferRow{receiving, QStringLiteral("22-01"), QString(), QString(), QString(), Money("1000")}};
        return t;
    }
    // What charges an amount to a line, as committed: the rows, their lines and their amounts.
    QStringList Charges()
    {
        QStringList out;
        for (const char* sql : {"SELECT COUNT(*), SUM(ID_FNM), SUM(MONTANT) FROM DEPENSE",
                                "SELECT COUNT(*), SUM(ID_DETAIL), SUM(MONTANT) FROM DET_SALAIRE",
                                "SELECT COUNT(*), SUM(ID_FNM), SUM(MONTANT) FROM ENT_ENG",
                                "SELECT COUNT(*), SUM(ID_FNM), SUM(MONTANT) FROM VIREMENT",
                                "SELECT COUNT(*), SUM(ID_FNM), SUM(MONTANT) FROM ENT_ENG_REG"}) {
            db::Query q(Committed(), QString::fromLatin1(sql));
            q.open();
            out << QStringLiteral("%1|%2|%3").arg(db::toText(q.at(0, 0)), db::toText(q.at(0, 1)),
                                                 db::toText(q.at(0, 2)));
        }
        return out;
    }

    qint64 heading = 0, article = 0;
};

} // namespace

TEST_F(ChapterHeadingChargeTest, EveryStoreRefusesAnAmountChargedToAHeading)
{
    const TExpense onHeading = Stored(heading, "100");
    const TExpense onArticle = Stored(article, "100");
    const qint64 salaries = rows::Expense(ExpenseKind::SalaryToPay, -1, supplier, Money("0"));
    rows::Imputation(salaries, heading, Money("50"));
    rows::PaymentOrder(7, {Stored(heading, "40").id});
    const qint64 headingTransferSheet = rows::SheetHeader(heading, QStringLiteral("0002"), SheetObject::Economy,
                                                          SheetOrigin::Transfer, Money("300"), 12, QString());
    rows::SheetLine(headingTransferSheet, 1, LineObject::Transfer, heading, Money("300"));
    const qint64 sheet = [] {
        TSheet s;
        s.date = QDate(2024, 3, 2);
        qint64 id = 0;
        Write([&] { id = TSheetStore().InsertUserSheet(s); });
        return id;
    }();
    const qint64 ordersSheet = NewRegulSheet();
    const qint64 copySheet = NewRegulSheet();

    const struct {
        const char* charge;
        std::function<void()> write;
    } cases[] = {
        {"new expense", [&] { TExpenseStore().InsertExpense(Invoice(heading, "100")); }},
        {"expense moved to the heading",
         [&] {
             TExpense e = onArticle;
             e.idFnm = heading;
             TExpenseStore().UpdateExpense(e);
         }},
        {"amount changed on the heading",
         [&] {
             TExpense e = onHeading;
             e.amount = Money("150");
             TExpenseStore().UpdateExpense(e);
         }},
        {"new salary imputation",
         [&] {
             TSalaryLine l;
             l.idDepense = salaries;
             l.idDetail = heading;
             l.amount = Money("10");
             TExpenseStore().AddSalaryLine(l);
         }},
        {"salary imputation's amount",
         [&] {
             TSalaryLine l = TExpenseStore().SalaryLines(salaries, SalaryLineType::Imputation).value(0);
             l.amount = Money("60");
             TExpenseStore().UpdateSalaryLine(l);
         }},
        {"expense put on a commitment sheet", [&] { TSheetStore().AddExpenseLine(sheet, onHeading.id, Money("100")); }},
        {"transfer giving", [&] { static_cast<void>(TTransferStore().Save(Transfer(heading, article), TCreditLeave{})); }},
        {"transfer receiving",
         [&] { static_cast<void>(TTransferStore().Save(Transfer(article, heading), TCreditLeave{})); }},
        {"order regularised", [&] { TRegulStore().AddOrder(ordersSheet, heading, 7); }},
        {"sheet copied for regularisation",
         [&] { TRegulStore().CopySheet(copySheet, headingTransferSheet, SheetOrigin::Transfer); }},
    };
    const QStringList before = Charges();
    for (const auto& c : cases) {
        EXPECT_EQ(Outcome(c.write), HeadingRefusal()) << c.charge;
        EXPECT_EQ(Charges(), before) << c.charge;
    }

    // What older data put on the heading is corrected: its other fields, or
    // its line moved to an article.
    TExpense renamed = onHeading;
    renamed.objet = QStringLiteral("Ramettes");
    EXPECT_EQ(Outcome([&] { TExpenseStore().UpdateExpense(renamed); }), QString());
    TExpense moved = onArticle;
    moved.id = rows::Expense(ExpenseKind::Invoice, heading, supplier, Money("80"));
    EXPECT_EQ(Outcome([&] { TExpenseStore().UpdateExpense(moved); }), QString());
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT ID_FNM FROM DEPENSE WHERE ID_DEPENSE=:ID"), moved.id), article);
}

// The line's place (heading or article) and the charge are decided one after
// the other: a code change making an unused article a heading and an expense
// saved on it at the same moment never both commit.
TEST_F(ChapterHeadingChargeTest, ALineMadeAHeadingAndAnExpenseOnItNeverBothCommit)
{
    SecondUser b;
    const auto toHeading = [](qint64 idFnm) {
        return [idFnm] {
            TNomenclatureStore lines;
            TBudgetLineEntry entry = *lines.Read(idFnm);
            entry.art.clear();
            lines.Update(entry);
        };
    };
    const auto expense = [&](qint64 idFnm) { return [=, this] { TExpenseStore().InsertExpense(Invoice(idFnm, "10")); }; };
    const auto expenses = [&](qint64 idFnm) {
        return CommittedInt(QStringLiteral("SELECT COUNT(*) FROM DEPENSE WHERE ID_FNM=:ID"), idFnm);
    };
    const auto art = [&](qint64 idFnm) {
        return CommittedText(QStringLiteral("SELECT ART FROM FNM WHERE ID_FNM=:ID"), idFnm);
    };

    // The expense first: the code change waits, then keeps the line an article.
    const qint64 first = rows::BudgetLine(QStringLiteral("22-02"), QStringLiteral("01"), QString(), QStringLiteral("A"));
    b.Hold(expense(first));
    EXPECT_EQ(Outcome(toHeading(first)), InProgress);
    b.CommitHeld();
    EXPECT_TRUE(Outcome(toHeading(first)).startsWith(QStringLiteral("Cette imputation est utilisée")));
    EXPECT_EQ(art(first), QStringLiteral("01"));
    EXPECT_EQ(expenses(first), 1);

    // The code change first: the expense waits, then is refused on the heading.
    const qint64 second = rows::BudgetLine(QStringLiteral("22-03"), QStringLiteral("01"), QString(), QStringLiteral("B"));
    b.Hold(toHeading(second));
    EXPECT_EQ(Outcome(expense(second)), InProgress);
    b.CommitHeld();
    EXPECT_EQ(Outcome(expense(second)), HeadingRefusal("22-03"));
    EXPECT_EQ(art(second), QString());
    EXPECT_EQ(expenses(second), 0);
}

// The transfer grids and the regularisation's kind dialog pick their line
// through a picker that refuses a heading and stays open on it.
TEST_F(ChapterHeadingChargeTest, TheBudgetPickersOfAChargedLineRefuseAHeading)
{
    const auto refusesHeading = [&](const char* picker) {
        OnNextModal([&, picker](QDialog* d) {
            auto* list = qobject_cast<TfrmListFNM*>(d);
            ASSERT_TRUE(list) << picker;
            messages->clear();
            ChooseRow(list, QStringLiteral("ID_FNM"), heading);
            EXPECT_TRUE(list->isVisible()) << picker;
            EXPECT_EQ(messages->texts(), QStringList{HeadingRefusal()}) << picker;
            ChooseRow(list, QStringLiteral("ID_FNM"), article);
            EXPECT_FALSE(list->isVisible()) << picker;
        });
    };

    TfrmVirement transfer;
    transfer.show();
    transfer.btnAdd->click();
    refusesHeading("transfer");
    transfer.btnAddDep->click();
    ASSERT_TRUE(transfer.grdDep->Lines()->LineAt(0));
    EXPECT_EQ(transfer.grdDep->Lines()->LineAt(0)->idFnm, article);

    TfrmSelectReg select;
    select.show();
    refusesHeading("regularisation");
    select.btnGetImp->click();
    EXPECT_EQ(select.IdFnm, article);
}
