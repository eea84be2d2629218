// Documents other rows rest on, under two users each with a connection of its
// own: a transfer, an amending budget or a cancellation that a regularisation
// sheet copied, an order on a regularisation sheet of orders, an expense a
// payment order pays, a transfer's sheets that later sheets follow, a budget
// line an expense or a transfer row refers to. Neither is deleted nor changed under what holds it; a
// change and the hold made at the same moment never both commit, and a
// refusal leaves every row as it was.
#include "budget/BudgetStore.h"
#include "budget/CommitmentListing.h"
#include "budget/RegulStore.h"
#include "budget/SheetStore.h"
#include "budget/StoredDocumentsFixture.h"
#include "budget/TransferStore.h"
#include "common/MessageRecorder.h"
#include "common/SecondUser.h"
#include "core/Refusal.h"
#include "documents/LineCredit.h"
#include "expenditure/ExpenseStore.h"
#include "expenditure/OrderStore.h"
#include "expenditure/PickerStore.h"
#include "refdata/RefDataStore.h"
#include "refdata/UListFNM.h"

#include <functional>
#include <optional>

using rows::Money;
using rows::Write;

namespace {

class HeldDocumentsTest : public StoredDocumentsTest {
protected:
    void SetUp() override
    {
        StoredDocumentsTest::SetUp();
        line = rows::BudgetLine(QStringLiteral("22-01"), QStringLiteral("01"), QString(), QStringLiteral("Fournitures"),
                                Money("1000000"));
        other = rows::BudgetLine(QStringLiteral("22-01"), QStringLiteral("02"), QString(), QStringLiteral("Mobilier"),
                                 Money("1000000"));
        rows::PrimitiveSheet(line, Money("1000000"));
        rows::PrimitiveSheet(other, Money("1000000"));
        b = std::make_unique<SecondUser>();
    }
    void TearDown() override
    {
        b.reset();
        StoredDocumentsTest::TearDown();
    }

    // A transfer of `amount` from `line` to `other`, stored.
    qint64 Transfer(const char* amount)
    {
        TTransfer t;
        t.date = QDate(2024, 3, 10);
        t.giving = {TTransferRow{line, QStringLiteral("22-01"), QStringLiteral("01"), QString(), QString(), Money(amount)}};
        t.receiving = {TTransferRow{other, QStringLiteral("22-01"), QStringLiteral("02"), QString(), QString(),
                                    Money(amount)}};
        qint64 id = 0;
        Write([&] { id = TTransferStore().Save(t, TCreditLeave{}).id; });
        return id;
    }
    qint64 TransferSheetOf(qint64 idVir, qint64 idFnm)
    {
        return CommittedInt(QStringLiteral("SELECT ID_ENG FROM ENT_ENG WHERE ORIGINE=:ORIGINE AND ID_ORIGINE=:ID AND "
                                           "ID_FNM=:ID_FNM"),
                            idVir, {{"ORIGINE", toDbValue(SheetOrigin::Transfer)}, {"ID_FNM", idFnm}});
    }
    // The committed rows of a transfer, "SENS:ID_FNM:MONTANT".
    QStringList TransferRows(qint64 idVir)
    {
        db::Query q(Committed(), QStringLiteral("SELECT SENS, ID_FNM, MONTANT FROM VIREMENT WHERE ID_VIR=:ID "
                                                "ORDER BY NOLINE"));
        q.setParam(QStringLiteral("ID"), idVir);
        q.open();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r)
            out << QStringLiteral("%1:%2:%3").arg(db::toText(q.at(r, 0)).trimmed()).arg(db::toInt(q.at(r, 1)))
                       .arg(db::toCurrency(q.at(r, 2)).formatMoney());
        return out;
    }

    // The line's allocations with an amending budget of `bs`, as the budget window saves them.
    static budget::Allocations Allocations(const char* bs)
    {
        budget::Allocations a;
        a.bp = Money("1000000");
        a.dateEngBP = QDate(2024, 1, 5);
        a.bs = Money(bs);
        a.dateEngBS = QDate(2024, 4, 2);
        return a;
    }
    qint64 AmendingSheet()
    {
        return CommittedInt(QStringLiteral("SELECT ID_ENG FROM ENT_ENG WHERE ORIGINE=:ORIGINE AND ID_ORIGINE=:ID"), line,
                            {{"ORIGINE", toDbValue(SheetOrigin::AmendingBudget)}});
    }
    Currency Amount(qint64 idEng)
    {
        return CommittedMoney(QStringLiteral("SELECT MONTANT FROM ENT_ENG WHERE ID_ENG=:ID"), idEng);
    }

    // A user commitment of `expenses` cancelled by a cancellation; the cancellation's key.
    qint64 Cancellation(std::initializer_list<qint64> expenses, qint64* cancelled)
    {
        *cancelled = rows::UserSheet(expenses, Money("100"), QDate(2024, 3, 2));
        TSheet c;
        c.number = QStringLiteral("0009");
        c.date = QDate(2024, 5, 1);
        c.idOrigine = *cancelled;
        qint64 id = 0;
        Write([&] { EXPECT_TRUE(TSheetStore().InsertCancellation(c, &id)); });
        return id;
    }

    qint64 Invoice(const char* amount)
    {
        return rows::Expense(ExpenseKind::Invoice, line, supplier, Money(amount));
    }
    qint64 Order(const QString& number)
    {
        TOrder o;
        o.number = number;
        o.date = QDate(2024, 5, 2);
        qint64 id = 0;
        Write([&] { id = TOrderStore().InsertOrder(o); });
        return id;
    }
    picker::Expense Checked(qint64 id, const char* amount)
    {
        picker::Expense e;
        e.id = id;
        e.kind = ExpenseKind::Invoice;
        e.idFnm = line;
        e.amount = Money(amount);
        e.idBen = supplier;
        return e;
    }
    // The picker's add of an expense to an order.
    static TPickerStore::Outcome AddToOrder(qint64 idMdt, const picker::Expense& e)
    {
        TOrderExpenseLines lines;
        return TPickerStore().AddExpense(lines, picker::Mode::PaymentOrder, idMdt, e).outcome;
    }

    qint64 line = 0, other = 0;
    std::unique_ptr<SecondUser> b;
};

} // namespace

// While a regularisation sheet holds what it copied, the copied document is
// neither deleted nor changed in what was copied; what was not copied still
// changes, the copied sheet keeping its key; once the regularisation line is
// removed, the document goes.
TEST_F(HeldDocumentsTest, ACopiedDocumentKeepsWhatTheRegularisationSheetCopied)
{
    Write([&] { static_cast<void>(TBudgetStore().SaveAllocations(line, QStringLiteral("22-01"), true, Allocations("2452000"), TCreditLeave{})); });
    qint64 cancelled = 0;
    const qint64 cancellation = Cancellation({Invoice("100")}, &cancelled);
    const qint64 amending = AmendingSheet();
    // The transfer's sheets are the last of their lines: it may be changed.
    const qint64 transfer = Transfer("500000");

    TRegulStore regul;
    const qint64 onTransfer = NewRegulSheet();
    const qint64 onAmending = NewRegulSheet();
    const qint64 onCancellation = NewRegulSheet();
    Write([&] {
        regul.CopySheet(onTransfer, TransferSheetOf(transfer, line), SheetOrigin::Transfer);
        regul.CopySheet(onAmending, amending, SheetOrigin::AmendingBudget);
        regul.CopySheet(onCancellation, cancellation, SheetOrigin::Cancellation);
    });

    TTransfer less = *TTransferStore().Read(transfer);
    less.giving[0].amount = less.receiving[0].amount = Money("300000");
    TTransfer moved = *TTransferStore().Read(transfer);
    std::swap(moved.giving, moved.receiving);
    const struct {
        const char* change;
        std::function<void()> write;
        QString refusal;
    } cases[] = {
        {"transfer deleted", [&] { static_cast<void>(TTransferStore().Delete(transfer, TCreditLeave{})); },
         QStringLiteral("Ce transfert figure sur la fiche de régularisation N° 0002 de l'imputation 22-01-01 !\r"
                        "Suppression impossible.")},
        {"transfer amount", [&] { static_cast<void>(TTransferStore().Save(less, TCreditLeave{})); },
         QStringLiteral("Ce transfert figure sur la fiche de régularisation N° 0002 de l'imputation 22-01-01 !\r"
                        "Modification de cette imputation impossible.")},
        {"transfer sides", [&] { static_cast<void>(TTransferStore().Save(moved, TCreditLeave{})); },
         QStringLiteral("Ce transfert figure sur la fiche de régularisation N° 0002 de l'imputation 22-01-01 !\r"
                        "Modification de cette imputation impossible.")},
        {"amending budget raised",
         [&] { static_cast<void>(TBudgetStore().SaveAllocations(line, QStringLiteral("22-01"), true, Allocations("3000000"), TCreditLeave{})); },
         QStringLiteral("Le budget modificatif figure sur la fiche de régularisation N° 0003 de l'imputation 22-01-01 !\r"
                        "Modification impossible.")},
        {"amending budget to 0",
         [&] { static_cast<void>(TBudgetStore().SaveAllocations(line, QStringLiteral("22-01"), true, Allocations("0"), TCreditLeave{})); },
         QStringLiteral("Le budget modificatif figure sur la fiche de régularisation N° 0003 de l'imputation 22-01-01 !\r"
                        "Modification impossible.")},
        {"cancellation deleted", [&] { static_cast<void>(TSheetStore().DeleteCancellation(cancellation, cancelled, TCreditLeave{})); },
         QStringLiteral("Ce désengagement figure sur la fiche de régularisation N° 0004 de l'imputation 22-01-01 !\r"
                        "Suppression impossible.")},
    };
    const QStringList transferRows = TransferRows(transfer);
    for (const auto& c : cases) {
        EXPECT_EQ(Outcome(c.write), c.refusal) << c.change;
        EXPECT_EQ(TransferRows(transfer), transferRows) << c.change;
        EXPECT_EQ(Amount(amending), Money("2452000")) << c.change;
        EXPECT_EQ(CommittedMoney(QStringLiteral("SELECT MT_BS FROM FNM WHERE ID_FNM=:ID"), line), Money("2452000"))
            << c.change;
        EXPECT_EQ(CommittedInt(QStringLiteral("SELECT STATUT FROM ENT_ENG WHERE ID_ENG=:ID"), cancelled), cancellation)
            << c.change;
        EXPECT_EQ(Amount(cancellation), Money("100")) << c.change;
    }

    // What was not copied changes: the date, the primitive budget. The
    // copied sheet is written again on its key, which the copy names.
    TTransfer later = *TTransferStore().Read(transfer);
    later.date = QDate(2024, 3, 20);
    const qint64 givingSheet = TransferSheetOf(transfer, line);
    EXPECT_EQ(Outcome([&] { static_cast<void>(TTransferStore().Save(later, TCreditLeave{})); }), QString());
    EXPECT_EQ(TransferSheetOf(transfer, line), givingSheet);
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT ID_ENG_REG FROM ENT_ENG_REG WHERE ID_ENG=:ID"), onTransfer),
              givingSheet);
    budget::Allocations primitive = Allocations("2452000");
    primitive.bp = Money("1200000");
    EXPECT_EQ(Outcome([&] { static_cast<void>(TBudgetStore().SaveAllocations(line, QStringLiteral("22-01"), true, primitive, TCreditLeave{})); }),
              QString());

    // The regularisation line removed, the transfer goes.
    Write([&] { regul.RemoveLine(onTransfer, LineObject::Transfer, transfer); });
    EXPECT_EQ(Outcome([&] { static_cast<void>(TTransferStore().Delete(transfer, TCreditLeave{})); }), QString());
    EXPECT_TRUE(TransferRows(transfer).isEmpty());
}

// A copy whose line is removed names the copied document no more, in the
// same operation: while the removal is in progress the document is still
// held, once it is stored the document goes and nothing points to it.
TEST_F(HeldDocumentsTest, ACopyThatLosesItsLineNamesNothingOnceItsDocumentGoes)
{
    qint64 cancelled = 0;
    const qint64 cancellation = Cancellation({Invoice("100")}, &cancelled);
    const qint64 copy = NewRegulSheet();
    Write([&] { TRegulStore().CopySheet(copy, cancellation, SheetOrigin::Cancellation); });
    const auto header = [&] {
        return CommittedText(QStringLiteral("SELECT TRIM(NO_ENG) || '|' || ORIGINE || '|' || ID_FNM || '|' || ID_ORIGINE || "
                                            "'|' || COALESCE(ID_ENG_REG, 0) FROM ENT_ENG_REG WHERE ID_ENG=:ID"),
                             copy);
    };
    const QString kept = QStringLiteral("0002|1|%1|").arg(line);
    EXPECT_EQ(header(), kept + QStringLiteral("%1|%2").arg(cancelled).arg(cancellation));

    b->Hold([&] { TRegulStore().RemoveLine(copy, LineObject::Cancellation, cancelled); });
    EXPECT_TRUE(Outcome([&] { static_cast<void>(TSheetStore().DeleteCancellation(cancellation, cancelled, TCreditLeave{})); })
                    .startsWith(QStringLiteral("Ce désengagement figure sur la fiche de régularisation N° 0002")));
    b->CommitHeld();
    EXPECT_EQ(header(), kept + QStringLiteral("-1|0"));
    EXPECT_EQ(Outcome([&] { static_cast<void>(TSheetStore().DeleteCancellation(cancellation, cancelled, TCreditLeave{})); }), QString());
    EXPECT_EQ(Amount(cancellation), Currency());
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT COUNT(*) FROM ENT_ENG WHERE ID_ENG=:ID"), cancellation), 0);
}

// A copy and a change of the copied document at the same moment: whichever
// runs first, the other is told while it is in progress, and once it is
// stored the other is refused.
TEST_F(HeldDocumentsTest, ACopyAndAChangeOfTheCopiedDocumentNeverBothCommit)
{
    const qint64 transfer = Transfer("500000");
    Write([&] { static_cast<void>(TBudgetStore().SaveAllocations(line, QStringLiteral("22-01"), true, Allocations("2452000"), TCreditLeave{})); });
    qint64 cancelled = 0;
    const qint64 cancellation = Cancellation({Invoice("100")}, &cancelled);

    // B copies, A changes.
    const struct {
        const char* document;
        qint64 copied;
        SheetOrigin kind;
        std::function<void()> change;
        const char* refused;
    } cases[] = {
        {"transfer", TransferSheetOf(transfer, line), SheetOrigin::Transfer,
         [&] { static_cast<void>(TTransferStore().Delete(transfer, TCreditLeave{})); }, "Ce transfert"},
        {"amending budget", AmendingSheet(), SheetOrigin::AmendingBudget,
         [&] { static_cast<void>(TBudgetStore().SaveAllocations(line, QStringLiteral("22-01"), true, Allocations("0"), TCreditLeave{})); },
         "Le budget modificatif"},
        {"cancellation", cancellation, SheetOrigin::Cancellation,
         [&] { static_cast<void>(TSheetStore().DeleteCancellation(cancellation, cancelled, TCreditLeave{})); }, "Ce désengagement"},
    };
    for (const auto& c : cases) {
        const qint64 copy = NewRegulSheet();
        b->Hold([&] { TRegulStore().CopySheet(copy, c.copied, c.kind); });
        EXPECT_EQ(Outcome(c.change), InProgress) << c.document;
        b->CommitHeld();
        EXPECT_TRUE(Outcome(c.change).startsWith(QString::fromUtf8(c.refused) + QStringLiteral(" figure sur la fiche "
                                                                                                "de régularisation")))
            << c.document;
        EXPECT_EQ(CommittedLines(QStringLiteral("DET_ENG_REG"), QStringLiteral("ID_ENG"), copy).size(), 1)
            << c.document;
    }
    EXPECT_EQ(TransferRows(transfer).size(), 2);
    EXPECT_EQ(Amount(AmendingSheet()), Money("2452000"));
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT STATUT FROM ENT_ENG WHERE ID_ENG=:ID"), cancelled), cancellation);

    // B deletes, A copies: the copy waits, then finds the sheet gone.
    const qint64 gone = Transfer("1000");
    const qint64 goneSheet = TransferSheetOf(gone, line);
    const qint64 copy = NewRegulSheet();
    b->Hold([&] { static_cast<void>(TTransferStore().Delete(gone, TCreditLeave{})); });
    EXPECT_EQ(Outcome([&] { TRegulStore().CopySheet(copy, goneSheet, SheetOrigin::Transfer); }), InProgress);
    b->CommitHeld();
    EXPECT_EQ(Outcome([&] { TRegulStore().CopySheet(copy, goneSheet, SheetOrigin::Transfer); }),
              QStringLiteral("Cette fiche n'existe plus !"));
    EXPECT_TRUE(CommittedLines(QStringLiteral("DET_ENG_REG"), QStringLiteral("ID_ENG"), copy).isEmpty());
}

// An order on a regularisation sheet of orders takes and loses no line: the
// regularisation's amount is its lines'. Adding it to the sheet and changing
// its lines at the same moment never both commit.
TEST_F(HeldDocumentsTest, AnOrderOnARegularisationSheetKeepsItsLines)
{
    const qint64 paid = Invoice("205683.35");
    const qint64 free = Invoice("19672");
    const qint64 order = Order(QStringLiteral("0064"));
    Write([&] { TOrderStore().AddLine(order, paid, Money("205683.35")); });
    const qint64 sheet = NewRegulSheet();

    b->Hold([&] { TRegulStore().AddOrder(sheet, line, order); });
    EXPECT_EQ(Outcome([&] { TOrderStore().RemoveExpenseLine(order, paid); }), InProgress);
    b->CommitHeld();
    const QString refusal = QStringLiteral("Ce mandat figure sur la fiche de régularisation N° 0002 de l'imputation "
                                           "22-01-01 !\rAucune dépense ne peut y être ni ajoutée ni retirée.");
    TOrderStore orders;
    EXPECT_EQ(Outcome([&] { orders.RemoveExpenseLine(order, paid); }), refusal);
    EXPECT_EQ(Outcome([&] { orders.RemoveLineAt(order, 1); }), refusal);
    EXPECT_EQ(Outcome([&] { orders.AddLine(order, free, Money("19672")); }), refusal);
    EXPECT_EQ(orders.LinesHeldRefusal(order)->message, refusal);
    EXPECT_EQ(CommittedLines(QStringLiteral("DET_MDT"), QStringLiteral("ID_MDT"), order),
              QStringList{QStringLiteral("1:%1").arg(paid)});
    EXPECT_EQ(CommittedMoney(QStringLiteral("SELECT MONTANT FROM ENT_MDT WHERE ID_MDT=:ID"), order),
              Money("205683.35"));
    EXPECT_EQ(CommittedMoney(QStringLiteral("SELECT MONTANT FROM ENT_ENG_REG WHERE ID_ENG=:ID"), sheet),
              Money("205683.35"));
}

// An expense a payment order pays stays committed: neither its line nor its
// sheet is taken away, and a removal and an order adding that expense at the
// same moment never both commit.
TEST_F(HeldDocumentsTest, APaidExpenseStaysOnItsCommitmentSheet)
{
    const qint64 first = Invoice("100");
    const qint64 second = Invoice("200");
    const qint64 sheet = rows::UserSheet({first, second}, Money("100"), QDate(2024, 3, 2));
    const qint64 order = Order(QStringLiteral("8500"));
    const qint64 otherOrder = Order(QStringLiteral("8501"));

    // B's order takes the first expense while A removes its line.
    b->Hold([&] { EXPECT_EQ(AddToOrder(order, Checked(first, "100")), TPickerStore::Outcome::Added); });
    EXPECT_EQ(Outcome([&] { TSheetStore().RemoveExpenseLine(sheet, first); }), InProgress);
    b->CommitHeld();
    TSheetStore sheets;
    const QString lineRefused = QStringLiteral("Cette dépense figure sur le mandat N° 8500 !\rRetrait impossible.");
    EXPECT_EQ(Outcome([&] { sheets.RemoveExpenseLine(sheet, first); }), lineRefused);
    EXPECT_EQ(Outcome([&] { sheets.RemoveLineAt(sheet, 1); }), lineRefused);

    // A removes the second expense's line while B's order would take it:
    // B is told, and once the removal is stored the expense is free.
    std::optional<TWriteGuard> removal(std::in_place);
    sheets.RemoveExpenseLine(sheet, second);
    b->Run([&] {
        try {
            TWriteGuard write;
            AddToOrder(otherOrder, Checked(second, "200"));
            ADD_FAILURE() << "B's add went through A's removal";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConflict()) << e.message().toStdString();
        }
    });
    removal->Commit();
    removal.reset();
    EXPECT_EQ(CommittedLines(QStringLiteral("DET_ENG"), QStringLiteral("ID_ENG"), sheet),
              QStringList{QStringLiteral("1:%1").arg(first)});
    EXPECT_TRUE(CommittedLines(QStringLiteral("DET_MDT"), QStringLiteral("ID_MDT"), otherOrder).isEmpty());

    // The sheet itself is not deleted while an order pays one of its expenses.
    EXPECT_EQ(Outcome([&] {
                  if (const TVerdict refusal = TCommitmentListing::DeleteRefusal(sheet))
                      throw TRefusalError(*refusal);
                  sheets.DeleteSheet(sheet);
              }),
              QStringLiteral("Des dépenses de cette fiche figurent sur le mandat N° 8500 !\rSuppression impossible."));
    EXPECT_EQ(CommittedLines(QStringLiteral("DET_ENG"), QStringLiteral("ID_ENG"), sheet),
              QStringList{QStringLiteral("1:%1").arg(first)});
    EXPECT_EQ(CommittedMoney(QStringLiteral("SELECT MONTANT FROM ENT_ENG WHERE ID_ENG=:ID"), sheet), Money("100"));
}

// A sheet is not cancelled while an order pays one of its expenses: the
// cancellation would free a paid expense. A cancellation and an order adding
// one of the sheet's expenses at the same moment never both commit.
TEST_F(HeldDocumentsTest, ASheetWhoseExpenseIsPaidIsNotCancelled)
{
    const qint64 first = Invoice("100");
    const qint64 second = Invoice("200");
    const qint64 sheet = rows::UserSheet({first, second}, Money("100"), QDate(2024, 3, 2));
    const qint64 order = Order(QStringLiteral("8500"));
    TSheet c;
    c.number = QStringLiteral("0009");
    c.date = QDate(2024, 5, 1);
    c.idOrigine = sheet;
    const auto cancel = [&] {
        qint64 id = 0;
        if (!TSheetStore().InsertCancellation(c, &id))
            throw TRefusalError(QStringLiteral("refused as cancelled"));
    };
    const auto cancellations = [&] {
        return CommittedInt(QStringLiteral("SELECT COUNT(*) FROM ENT_ENG WHERE ORIGINE=:ORIGINE AND ID_ORIGINE=:ID"),
                            sheet, {{"ORIGINE", toDbValue(SheetOrigin::Cancellation)}});
    };

    // B's order takes the second expense while A cancels: A is told, and
    // once the order is stored A is refused, naming it.
    b->Hold([&] { EXPECT_EQ(AddToOrder(order, Checked(second, "200")), TPickerStore::Outcome::Added); });
    EXPECT_EQ(Outcome(cancel), InProgress);
    b->CommitHeld();
    EXPECT_EQ(Outcome(cancel),
              QStringLiteral("Des dépenses de cette fiche figurent sur le mandat N° 8500 !\rDésengagement impossible."));
    EXPECT_EQ(cancellations(), 0);
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT STATUT FROM ENT_ENG WHERE ID_ENG=:ID"), sheet), SheetInForce);

    // A's cancellation of another sheet in progress: B's order cannot take
    // its expense, and once the cancellation is stored the expense is free
    // of both.
    const qint64 third = Invoice("300");
    const qint64 other = rows::UserSheet({third}, Money("300"), QDate(2024, 3, 2));
    c.idOrigine = other;
    std::optional<TWriteGuard> cancelling(std::in_place);
    cancel();
    b->Run([&] {
        try {
            TWriteGuard write;
            AddToOrder(order, Checked(third, "300"));
            ADD_FAILURE() << "B's add went through A's cancellation";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConflict()) << e.message().toStdString();
        }
    });
    cancelling->Commit();
    cancelling.reset();
    EXPECT_NE(CommittedInt(QStringLiteral("SELECT STATUT FROM ENT_ENG WHERE ID_ENG=:ID"), other), SheetInForce);
    EXPECT_EQ(CommittedLines(QStringLiteral("DET_MDT"), QStringLiteral("ID_MDT"), order),
              QStringList{QStringLiteral("1:%1").arg(second)});
}

// A cancellation's deletion and a change of an expense it freed at the same
// moment never both commit: the sheet back in force would hold the expense as
// it was. Whichever runs first, the other meets it in progress; a change
// stored first refuses the deletion, naming the expense.
TEST_F(HeldDocumentsTest, ACancellationsDeletionAndAChangeOfAFreedExpenseNeverBothCommit)
{
    const auto change = [](qint64 id) {
        TExpenseStore expenses;
        TExpense e = *expenses.LockExpense(id);
        e.amount = Money("150");
        if (expenses.HeldChange(e))
            throw TRefusalError(QStringLiteral("held"));
        expenses.UpdateExpense(e);
    };
    const auto amount = [this](qint64 id) {
        return CommittedMoney(QStringLiteral("SELECT MONTANT FROM DEPENSE WHERE ID_DEPENSE=:ID"), id);
    };

    // B changes the expense while A deletes the cancellation.
    const qint64 freed = Invoice("100");
    qint64 cancelled = 0;
    const qint64 cancellation = Cancellation({freed}, &cancelled);
    const QString number = CommittedText(QStringLiteral("SELECT NO_DEPENSE FROM DEPENSE WHERE ID_DEPENSE=:ID"), freed);
    b->Hold([&] { change(freed); });
    EXPECT_EQ(Outcome([&] { static_cast<void>(TSheetStore().DeleteCancellation(cancellation, cancelled, TCreditLeave{})); }), InProgress);
    b->CommitHeld();
    EXPECT_EQ(Outcome([&] { static_cast<void>(TSheetStore().DeleteCancellation(cancellation, cancelled, TCreditLeave{})); }),
              QStringLiteral("La dépense N° ") + number.trimmed()
                  + QStringLiteral(" de la fiche annulée a été modifiée depuis son désengagement !\r"
                                   "Suppression impossible."));
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT STATUT FROM ENT_ENG WHERE ID_ENG=:ID"), cancelled), cancellation);
    EXPECT_EQ(amount(freed), Money("150"));

    // A deletes another cancellation while B changes its expense: B meets A's
    // deletion in progress; once it is stored the expense is held again.
    const qint64 second = Invoice("100");
    qint64 secondCancelled = 0;
    const qint64 secondCancellation = Cancellation({second}, &secondCancelled);
    std::optional<TWriteGuard> deleting(std::in_place);
    EXPECT_EQ(TSheetStore().DeleteCancellation(secondCancellation, secondCancelled, TCreditLeave{}), -1);
    b->Run([&] {
        try {
            TWriteGuard write;
            change(second);
            ADD_FAILURE() << "B's change went through A's deletion";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConflict()) << e.message().toStdString();
        }
    });
    deleting->Commit();
    deleting.reset();
    EXPECT_EQ(CommittedInt(QStringLiteral("SELECT STATUT FROM ENT_ENG WHERE ID_ENG=:ID"), secondCancelled),
              SheetInForce);
    EXPECT_EQ(amount(second), Money("100"));
    EXPECT_EQ(Outcome([&] { change(second); }), QStringLiteral("held"));
}

// A transfer's sheets are written again or deleted only while each is the
// last of its line, decided with the lines locked: a transfer's deletion and
// a new commitment sheet on one of its lines at the same moment never both
// commit.
TEST_F(HeldDocumentsTest, ATransferGoesOnlyWhileItsSheetsAreTheLastOfTheirLines)
{
    const auto newSheet = [&](const char* amount) {
        const qint64 expense = rows::Expense(ExpenseKind::Invoice, other, supplier, Money(amount));
        return [=] {
            TSheetStore sheets;
            TSheet h;
            h.date = QDate(2024, 4, 1);
            sheets.AddExpenseLine(sheets.InsertUserSheet(h), expense, Money(amount));
        };
    };
    const QString notLast = QStringLiteral("Une ou plusieurs fiches d'engagement liées à ce virement ne peuvent pas "
                                           "être supprimées du fait qu'elles ne sont pas les dérnières !\r"
                                           "Veuillez vérifier SVP.");

    // B gives the receiving line a new sheet while A deletes the transfer:
    // A is told, and once the sheet is stored A is refused, the deletion and
    // a change alike.
    const qint64 transfer = Transfer("1000");
    const QStringList stored = TransferRows(transfer);
    b->Hold(newSheet("50"));
    EXPECT_EQ(Outcome([&] { static_cast<void>(TTransferStore().Delete(transfer, TCreditLeave{})); }), InProgress);
    b->CommitHeld();
    EXPECT_EQ(Outcome([&] { static_cast<void>(TTransferStore().Delete(transfer, TCreditLeave{})); }), notLast);
    TTransfer later = *TTransferStore().Read(transfer);
    later.date = QDate(2024, 3, 20);
    EXPECT_EQ(Outcome([&] { static_cast<void>(TTransferStore().Save(later, TCreditLeave{})); }), notLast);
    EXPECT_EQ(TransferRows(transfer), stored);
    EXPECT_EQ(TTransferStore().SheetsNotLastRefusal(transfer)->message, notLast);

    // A deletes a later transfer while B would give its line a new sheet:
    // B is told, and the deletion is stored.
    const qint64 second = Transfer("2000");
    EXPECT_FALSE(TTransferStore().SheetsNotLastRefusal(second));
    const auto bSheet = newSheet("60");
    std::optional<TWriteGuard> deleting(std::in_place);
    EXPECT_EQ(TTransferStore().Delete(second, TCreditLeave{}), -1);
    b->Run([&] {
        try {
            TWriteGuard write;
            bSheet();
            ADD_FAILURE() << "B's sheet went through A's deletion";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConflict()) << e.message().toStdString();
        }
    });
    deleting->Commit();
    deleting.reset();
    EXPECT_TRUE(TransferRows(second).isEmpty());
}

// A transfer's deletion takes back what its receiving line received, tested
// with the line locked as the expense picker locks it to commit or pay on the
// line: the deletion and a commitment, or a payment, on that line at the same
// moment never both commit. Whichever runs first, the other meets it in
// progress; once it is stored, the deletion finds the line committed or paid
// beyond what it keeps (refused, unless the user let the line give), or the
// commitment or the payment finds no credit left.
TEST_F(HeldDocumentsTest, ATransfersDeletionAndAUseOfItsReceivingLineNeverBothCommit)
{
    const QDate yearEnd(2024, 12, 31);
    // A line 40 000.00 are transferred to, and an expense of as much on it.
    struct Received {
        qint64 line, transfer, sheet = -1, order = -1;
        picker::Expense expense;
    };
    int made = 2;
    const auto received = [&](const char* budget) {
        Received r;
        r.line = rows::BudgetLine(QStringLiteral("22-01"), QStringLiteral("%1").arg(++made, 2, 10, QLatin1Char('0')),
                                  QString(), QStringLiteral("Documentation"), Money(budget));
        if (!Money(budget).isZero())
            rows::PrimitiveSheet(r.line, Money(budget));
        r.expense = Checked(rows::Expense(ExpenseKind::Invoice, r.line, supplier, Money("40000")), "40000");
        r.expense.idFnm = r.line;
        return r;
    };
    const auto transferTo = [&](Received& r) {
        TTransfer t;
        t.date = QDate(2024, 3, 10);
        t.giving = {TTransferRow{line, QStringLiteral("22-01"), QStringLiteral("01"), QString(), QString(), Money("40000")}};
        t.receiving = {TTransferRow{r.line, QStringLiteral("22-01"), QString(), QString(), QString(), Money("40000")}};
        Write([&] { r.transfer = TTransferStore().Save(t, TCreditLeave{}).id; });
    };
    // The line's own 10 000.00 committed on a sheet before the transfer; the
    // picker adds the expense to that sheet (the transfer's sheet stays the
    // line's last): the line locked, its credit tested again under the
    // refusing policy, the line written.
    const auto committedBefore = [&] {
        Received r = received("10000");
        r.sheet = rows::UserSheet({rows::Expense(ExpenseKind::Invoice, r.line, supplier, Money("10000"))},
                                  Money("10000"), QDate(2024, 3, 1));
        transferTo(r);
        return r;
    };
    const auto commits = [&](const Received& r) {
        TPickerStore::LockCheckedRows({r.line}, -1);
        if (const TVerdict refusal = picker::CheckCommitCredit(ReadLineCredit(PickerMode::Commitment, r.line, yearEnd),
                                                               Money("40000"), 1, [](const QString&) { return false; }))
            throw TRefusalError(*refusal);
        TSheetExpenseLines lines;
        EXPECT_EQ(TPickerStore().AddExpense(lines, picker::Mode::Commitment, r.sheet, r.expense).outcome,
                  TPickerStore::Outcome::Added);
    };
    // A line of no budget of its own, nothing committed on it; an order pays
    // the expense: the line locked, its credit tested again under the asking
    // policy, the user paying beyond what is committed but not beyond the
    // credit, the line written.
    const auto nothingCommitted = [&] {
        Received r = received("0");
        transferTo(r);
        r.order = Order(QStringLiteral("86%1").arg(made, 2, 10, QLatin1Char('0')));
        return r;
    };
    const auto pays = [&](const Received& r) {
        TPickerStore::LockCheckedRows({r.line}, -1);
        const picker::LineShare share{QString(), ReadLineCredit(PickerMode::PaymentOrder, r.line, yearEnd), Money("40000")};
        QString asked;
        const auto answer = [&](const QString& question) {
            asked = question;
            return question.startsWith(QStringLiteral("Le total mandaté"));
        };
        if (picker::CheckMandateCredit({share}, 2, answer))
            throw TRefusalError(asked);
        EXPECT_EQ(AddToOrder(r.order, r.expense), TPickerStore::Outcome::Added);
    };
    const auto used = [&](const Received& r) {
        return DM->Queries().TotalCommittedAt(0, r.line, yearEnd) + DM->Queries().TotalMandatedAt(0, r.line, yearEnd);
    };
    const TCreditLeave refusing{1, {}};
    const struct {
        const char* name;
        std::function<Received()> make;
        std::function<void(const Received&)> use;
        QString noCreditLeft;
        Currency usedBefore;
    } cases[] = {
        {"a commitment", committedBefore, commits, QStringLiteral("Crédit insuffisant pour engager cette dépense !"),
         Money("10000")},
        {"a payment", nothingCommitted, pays,
         QStringLiteral("Crédit insuffisant pour mandater !\rImputation : \rVoulez-vous, tout de même, continuer ?"),
         Currency()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);

        // B uses the line while A deletes.
        const Received first = c.make();
        b->Hold([&] { c.use(first); });
        EXPECT_EQ(Outcome([&] { static_cast<void>(TTransferStore().Delete(first.transfer, refusing)); }), InProgress);
        b->CommitHeld();
        std::optional<qint64> shortLine;
        EXPECT_EQ(Outcome([&] { shortLine = TTransferStore().Delete(first.transfer, refusing); }), QString());
        EXPECT_EQ(shortLine, first.line);
        EXPECT_EQ(TransferRows(first.transfer).size(), 2);
        EXPECT_EQ(Outcome([&] { shortLine = TTransferStore().Delete(first.transfer, TCreditLeave{2, {first.line}}); }),
                  QString());
        EXPECT_EQ(shortLine, -1);
        EXPECT_TRUE(TransferRows(first.transfer).isEmpty());

        // A deletes while B would use the line: B is told, then finds no credit left.
        const Received second = c.make();
        std::optional<TWriteGuard> deleting(std::in_place);
        EXPECT_EQ(TTransferStore().Delete(second.transfer, refusing), -1);
        b->Run([&] {
            try {
                TWriteGuard write;
                c.use(second);
                ADD_FAILURE() << "B's use went through A's deletion";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.isConflict()) << e.message().toStdString();
            }
        });
        deleting->Commit();
        deleting.reset();
        EXPECT_TRUE(TransferRows(second.transfer).isEmpty());
        b->Run([&] { EXPECT_EQ(Outcome([&] { c.use(second); }), c.noCreditLeft); });
        EXPECT_EQ(used(second), c.usedBefore);
    }
}

// A cancellation's deletion commits its sheet again, tested with the line
// locked as the expense picker locks it to commit on the line: the deletion
// and a new commitment on that line at the same moment never both commit
// beyond the line's credit. Whichever runs first, the other meets it in
// progress; once it is stored, the other finds the credit taken (the deletion
// refused unless the user let the line go; the new commitment refused).
TEST_F(HeldDocumentsTest, ACancellationsDeletionAndANewCommitmentOnItsLineNeverBothTakeTheCredit)
{
    const QDate yearEnd(2024, 12, 31);
    // A line of 100 000.00, a sheet of as much cancelled, an expense of as
    // much to commit on it.
    struct Freed {
        qint64 line, cancellation, cancelled, expense;
    };
    int made = 2;
    const auto freed = [&] {
        Freed f;
        f.line = rows::BudgetLine(QStringLiteral("22-01"), QStringLiteral("%1").arg(++made, 2, 10, QLatin1Char('0')),
                                  QString(), QStringLiteral("Entretien"), Money("100000"));
        rows::PrimitiveSheet(f.line, Money("100000"));
        f.cancelled = rows::UserSheet({rows::Expense(ExpenseKind::Invoice, f.line, supplier, Money("100000"))},
                                      Money("100000"), QDate(2024, 3, 1));
        TSheet c;
        c.date = QDate(2024, 4, 1);
        c.idOrigine = f.cancelled;
        Write([&] {
            c.number = TSheetStore::NextUserNumber(f.line);
            EXPECT_TRUE(TSheetStore().InsertCancellation(c, &f.cancellation));
        });
        f.expense = rows::Expense(ExpenseKind::Invoice, f.line, supplier, Money("100000"));
        return f;
    };
    // The picker's add to a new sheet: the line locked, its credit tested
    // again under the refusing policy, the line written.
    const auto commits = [&](const Freed& f) {
        TPickerStore::LockCheckedRows({f.line}, -1);
        if (const TVerdict refusal = picker::CheckCommitCredit(ReadLineCredit(PickerMode::Commitment, f.line, yearEnd),
                                                               Money("100000"), 1, [](const QString&) { return false; }))
            throw TRefusalError(*refusal);
        TSheetStore sheets;
        TSheet h;
        h.date = QDate(2024, 5, 1);
        sheets.AddExpenseLine(sheets.InsertUserSheet(h), f.expense, Money("100000"));
    };
    const auto statut = [this](qint64 idEng) {
        return CommittedInt(QStringLiteral("SELECT STATUT FROM ENT_ENG WHERE ID_ENG=:ID"), idEng);
    };
    const TCreditLeave refusing{1, {}};

    // B commits while A deletes.
    const Freed first = freed();
    b->Hold([&] { commits(first); });
    const auto aDeletes = [&](const TCreditLeave& leave) {
        qint64 shortLine = 0;
        const QString told =
            Outcome([&] { shortLine = TSheetStore().DeleteCancellation(first.cancellation, first.cancelled, leave); });
        return told.isEmpty() ? QString::number(shortLine) : told;
    };
    EXPECT_EQ(aDeletes(refusing), InProgress);
    b->CommitHeld();
    EXPECT_EQ(aDeletes(refusing), QString::number(first.line));
    EXPECT_EQ(statut(first.cancelled), first.cancellation);
    EXPECT_EQ(aDeletes(TCreditLeave{2, {first.line}}), QStringLiteral("-1"));
    EXPECT_EQ(statut(first.cancelled), SheetInForce);

    // A deletes while B would commit: B is told, then finds the credit taken.
    const Freed second = freed();
    std::optional<TWriteGuard> deleting(std::in_place);
    EXPECT_EQ(TSheetStore().DeleteCancellation(second.cancellation, second.cancelled, refusing), -1);
    b->Run([&] {
        try {
            TWriteGuard write;
            commits(second);
            ADD_FAILURE() << "B's commitment went through A's deletion";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConflict()) << e.message().toStdString();
        }
    });
    deleting->Commit();
    deleting.reset();
    EXPECT_EQ(statut(second.cancelled), SheetInForce);
    b->Run([&] {
        EXPECT_EQ(Outcome([&] { commits(second); }), QStringLiteral("Crédit insuffisant pour engager cette dépense !"));
    });
    EXPECT_EQ(DM->Queries().TotalCommittedAt(0, second.line, yearEnd), Money("100000"));
}

// A budget line deleted or given another code while another user saves a row
// that refers to it: whichever runs first, the other is told while it is in
// progress and, once it is stored, the line's deletion (or a code change out
// of its chapter) is refused for what now uses the line, and a save for a
// line gone is refused (an expense, a transfer, a salary expense's line). Nothing of a refused operation is written.
TEST_F(HeldDocumentsTest, ABudgetLineIsNeverTakenFromUnderARowReferringToIt)
{
    int made = 0;
    const auto newLine = [&] {
        return rows::BudgetLine(QStringLiteral("22-03"), QStringLiteral("%1").arg(++made, 2, 10, QLatin1Char('0')),
                                QString(), QStringLiteral("Entretien"));
    };
    const auto deletion = [](qint64 idFnm) {
        return [idFnm] {
            MessageRecorder told;
            if (!DeleteBudgetLine(idFnm))
                throw TRefusalError(told.texts().value(told.texts().size() - 1));
        };
    };
    const auto codeChange = [](qint64 idFnm) {
        return [idFnm] {
            TNomenclatureStore lines;
            TBudgetLineEntry entry = *lines.Read(idFnm);
            entry.chap = QStringLiteral("23-01");
            lines.Update(entry);
        };
    };
    const auto expense = [&](qint64 idFnm) {
        return [=, this] {
            TExpense e;
            e.number = QStringLiteral("F-%1").arg(idFnm);
            e.date = QDate(2024, 3, 1);
            e.idBen = supplier;
            e.idFnm = idFnm;
            e.amount = Money("10");
            TExpenseStore().InsertExpense(e);
        };
    };
    const auto transferTo = [&](qint64 idFnm) {
        return [=, this] {
            TTransfer t;
            t.date = QDate(2024, 3, 10);
            t.giving = {TTransferRow{line, QStringLiteral("22-01"), QStringLiteral("01"), QString(), QString(),
                                     Money("1000")}};
            t.receiving = {TTransferRow{idFnm, QStringLiteral("22-03"), QString(), QString(), QString(), Money("1000")}};
            static_cast<void>(TTransferStore().Save(t, TCreditLeave{}));
        };
    };
    const qint64 salaries = rows::Expense(ExpenseKind::SalaryToPay, -1, supplier, Money("0"));
    const auto salaryLine = [&](qint64 idFnm) {
        return [=] {
            TSalaryLine l;
            l.idDepense = salaries;
            l.type = SalaryLineType::Imputation;
            l.idDetail = idFnm;
            l.amount = Money("10");
            TExpenseStore().AddSalaryLine(l);
        };
    };
    const auto referring = [&](qint64 idFnm) {
        return CommittedInt(QStringLiteral("SELECT (SELECT COUNT(*) FROM DEPENSE WHERE ID_FNM=:ID) + "
                                           "(SELECT COUNT(*) FROM VIREMENT WHERE ID_FNM=:ID) + "
                                           "(SELECT COUNT(*) FROM ENT_ENG WHERE ID_FNM=:ID) + "
                                           "(SELECT COUNT(*) FROM DET_SALAIRE WHERE TYPE_DET=:IMPUTATION AND "
                                           "ID_DETAIL=:ID) FROM RDB$DATABASE"),
                            idFnm, {{"IMPUTATION", toDbValue(SalaryLineType::Imputation)}});
    };
    const auto code = [&](qint64 idFnm) {
        return CommittedText(QStringLiteral("SELECT CHAP FROM FNM WHERE ID_FNM=:ID"), idFnm);
    };

    const QString gone = QStringLiteral("L'imputation choisie a été supprimée par un autre utilisateur : "
                                        "rien n'a été enregistré.");
    const QString usedByExpenses = QStringLiteral("Des dépenses ont été saisies pour cette Imputation !\r"
                                                  "Suppression impossible.");
    const QString usedByBudget = QStringLiteral("Un budget a été mis en place pour cette imputation !\r"
                                                "Suppression impossible.");
    const QString keepsChapter = QStringLiteral("Cette imputation est utilisée (budget, dépenses, fiches, transferts "
                                                "ou salaires) !\rSon chapitre ne peut pas être modifié.");
    const struct {
        const char* race;
        std::function<std::function<void()>(qint64)> lineChange;
        std::function<std::function<void()>(qint64)> save;
        QString changeAfterSave;   // the line's change once the save is stored
        QString saveAfterChange;   // the save once the line's change is stored ("" stored)
        int rowsAfterSave;         // what refers to the line once the save is stored
    } cases[] = {
        {"line deleted, expense saved", deletion, expense, usedByExpenses, gone, 1},
        {"line's code changed, expense saved", codeChange, expense, keepsChapter, QString(), 1},
        {"line deleted, transfer saved", deletion, transferTo, usedByBudget, gone, 2},
        {"line deleted, salary line saved", deletion, salaryLine, usedByExpenses, gone, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.race);
        // B saves first: the line's change is told while the save is in
        // progress, then refused.
        const qint64 first = newLine();
        b->Hold(c.save(first));
        EXPECT_EQ(Outcome(c.lineChange(first)), InProgress);
        b->CommitHeld();
        EXPECT_EQ(Outcome(c.lineChange(first)), c.changeAfterSave);
        EXPECT_EQ(code(first), QStringLiteral("22-03"));
        EXPECT_EQ(referring(first), c.rowsAfterSave);

        // B changes the line first: the save is told while the change is in
        // progress; once it is stored, a save for a line gone is refused.
        const qint64 second = newLine();
        b->Hold(c.lineChange(second));
        EXPECT_EQ(Outcome(c.save(second)), InProgress);
        EXPECT_EQ(referring(second), 0);
        b->CommitHeld();
        EXPECT_EQ(Outcome(c.save(second)), c.saveAfterChange);
        EXPECT_EQ(referring(second), c.saveAfterChange.isEmpty() ? c.rowsAfterSave : 0);
    }
}
