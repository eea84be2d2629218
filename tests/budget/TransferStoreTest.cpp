// Credit transfers in the store: rows, sheets and their numbers, the credit of
// the lines before and after the transfer's date, a change keeping its sheet
// numbers, the credit test leaving the transfer's own rows out and made again
// under the lines' locks against another user, a failure leaving nothing; and
// the entry rules.
#include "budget/TransferFixture.h"

#include "budget/BudgetStore.h"
#include "budget/TransferRules.h"
#include "core/Refusal.h"
#include "common/SecondUser.h"

namespace {

TEST_F(TransferTest, NewTransferStoresItsRowsAndOneSheetPerRow)
{
    const QDate date(2024, 3, 10);
    const Currency givingBefore = DM->Queries().CreditAvailableAt(giving, date);
    const qint64 id = SaveTransfer(Example(date));
    EXPECT_GT(id, 0);

    const auto rows = TransferRows(id);
    ASSERT_EQ(rows.size(), 3u);
    const TransferSide sens[] = {TransferSide::Giving, TransferSide::Receiving, TransferSide::Receiving};
    const qint64 lines[] = {giving, receiving, empty};
    const char* const amounts[] = {"100000", "60000", "40000"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].noLine, i + 1);
        EXPECT_EQ(rows[i].sens, sens[i]);
        EXPECT_EQ(rows[i].idFnm, lines[i]);
        EXPECT_EQ(rows[i].amount, Money(amounts[i]));
        EXPECT_EQ(rows[i].date, date);
        EXPECT_EQ(rows[i].user, QStringLiteral("SYSDBA"));   // the database user
    }

    // The giving line's DEPENSE sheet follows its primitive-budget sheet; the
    // line that had no sheet does not take "0001", the primitive budget's.
    struct Expected {
        qint64 line;
        const char* number;
        SheetObject objet;
        const char* amount;
        const char* obs;
    };
    for (const Expected& e : {Expected{giving, "0002", SheetObject::Expense, "100000", "Diminution"},
                              Expected{receiving, "0002", SheetObject::Economy, "60000", "Augmentation"},
                              Expected{empty, "0002", SheetObject::Economy, "40000", "Augmentation"}}) {
        const auto sheet = TransferSheet(e.line);
        ASSERT_TRUE(sheet.has_value()) << e.line;
        EXPECT_EQ(sheet->number, QString::fromLatin1(e.number));
        EXPECT_EQ(sheet->objet, e.objet);
        EXPECT_EQ(sheet->amount, Money(e.amount));
        EXPECT_EQ(sheet->idOrigine, id);
        EXPECT_EQ(sheet->sheetDate, date);
        EXPECT_EQ(sheet->obs, QString::fromUtf8(e.obs));
        EXPECT_EQ(sheet->statut, SheetInForce);
        EXPECT_EQ(sheet->user, QStringLiteral("BUDGETIER"));
        EXPECT_EQ(sheet->lines, 1);
        EXPECT_EQ(sheet->lineObjet, LineObject::Transfer);
        EXPECT_EQ(sheet->lineDetail, e.line);
        EXPECT_EQ(sheet->lineAmount, Money(e.amount));
    }

    // The credit moves on the transfer's date, not before.
    EXPECT_EQ(DM->Queries().CreditAvailableAt(giving, date.addDays(-1)), givingBefore);
    EXPECT_EQ(DM->Queries().CreditAvailableAt(giving, date), givingBefore - Money("100000"));
    EXPECT_EQ(DM->Queries().CreditAvailableAt(empty, date.addDays(-1)), Currency());
    EXPECT_EQ(DM->Queries().CreditAvailableAt(empty, date), Money("40000"));

    TTransferStore store;
    const TListingRows keys = store.ReadKeys();
    ASSERT_EQ(keys.rows.size(), 1u);
    EXPECT_EQ(TTransferStore::KeyOf(QueryRow(&keys.names, &keys.rows[0])), id);
    const auto read = store.Read(id);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->date, date);
    ASSERT_EQ(read->giving.size(), 1);
    ASSERT_EQ(read->receiving.size(), 2);
    EXPECT_EQ(read->receiving[1].intitule, QStringLiteral("Documentation"));
}

TEST_F(TransferTest, ChangedTransferKeepsItsNumbersAndIsNotCountedAgainstItself)
{
    const qint64 id = SaveTransfer(Example());
    TTransferStore store;

    // Its own stored rows are left out of its giving line's credit: the same
    // line giving the same amount again sees the credit it had before.
    const Currency before = DM->Queries().CreditAvailableAt(giving, QDate(2024, 12, 31)) + Money("100000");
    EXPECT_EQ(store.Credit(id, giving, QDate(2024, 12, 31)).available, before);
    EXPECT_EQ(store.Credit(-1, giving, QDate(2024, 12, 31)).available, before - Money("100000"));
    EXPECT_EQ(store.Credit(id, empty, QDate(2024, 12, 31)).available, Currency());

    // Changed: another date, the third line dropped, its amount moved. Its
    // sheets are written again on the keys they had: the change draws none.
    const qint64 givingSheet = TransferSheet(giving)->id;
    auto lastKey = [] {
        db::Query q(DM->LURDO, QStringLiteral("SELECT GEN_ID(GEN_ENGAGEMENT_ID, 0) AS K FROM RDB$DATABASE"));
        q.open();
        return q.asInt(QStringLiteral("K"));
    };
    const qint64 keyBefore = lastKey();
    TTransfer t = *store.Read(id);
    t.date = QDate(2024, 3, 12);
    t.receiving = {Row(receiving, "22-01", "100000")};
    EXPECT_EQ(SaveTransfer(t), id);
    const auto rows = TransferRows(id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].amount, Money("100000"));
    EXPECT_EQ(rows[1].date, QDate(2024, 3, 12));
    EXPECT_EQ(TransferSheet(giving)->number, QStringLiteral("0002"));
    EXPECT_EQ(TransferSheet(giving)->id, givingSheet);   // written again, on its key and number
    EXPECT_EQ(lastKey(), keyBefore);
    EXPECT_EQ(TransferSheet(receiving)->amount, Money("100000"));
    EXPECT_FALSE(TransferSheet(empty).has_value());

    // A later sheet on the giving line: its transfer sheet is no longer the last.
    EXPECT_TRUE(store.RowSheetIsLast(id, giving, TransferSide::Giving));
    AddUserSheet(giving, QStringLiteral("0003"), Money("10"));
    EXPECT_FALSE(store.RowSheetIsLast(id, giving, TransferSide::Giving));
    EXPECT_TRUE(store.RowSheetIsLast(id, receiving, TransferSide::Receiving));
    EXPECT_TRUE(store.RowSheetIsLast(id, empty, TransferSide::Receiving));   // no sheet: last

    // Deleted only while its sheets are the last of their lines: refused
    // with the later sheet, then, once it is gone, rows and sheets go together.
    {
        TWriteGuard write;
        EXPECT_THROW(static_cast<void>(store.Delete(id, TCreditLeave{})), TRefusalError);
    }
    EXPECT_EQ(TransferRows(id).size(), 2u);
    Exec(QStringLiteral("DELETE FROM ENT_ENG WHERE ID_FNM=:F AND NO_ENG='0003'"), {{"F", giving}});
    DM->CommitWork();
    {
        TWriteGuard write;
        EXPECT_EQ(store.Delete(id, TCreditLeave{}), -1);
        write.Commit();
    }
    EXPECT_TRUE(TransferRows(id).empty());
    EXPECT_FALSE(TransferSheet(giving).has_value());
    EXPECT_FALSE(TransferSheet(receiving).has_value());
    EXPECT_TRUE(store.ReadKeys().rows.empty());
}

TEST_F(TransferTest, CreditShortWhenPaidPlusAmountExceedsTheCredit)
{
    Paid(giving, Money("240000"), QDate(2024, 2, 1));
    // An order not dated yet pays on the line all the same.
    Paid(giving, Money("10000"), QDate());
    TTransferStore store;
    const TTransferCredit credit = store.Credit(-1, giving, QDate(2024, 12, 31));
    EXPECT_EQ(credit.available, Money("300000"));
    EXPECT_EQ(credit.mandated, Money("250000"));
    EXPECT_FALSE(TransferCreditShort(credit, Money("50000")));
    EXPECT_TRUE(TransferCreditShort(credit, Money("50000.01")));
}

// Two users each give from one line a transfer its credit holds alone, not
// both (300 000.00 of credit, 200 000.00 paid, 60 000.00 each). The second
// meets the first in progress and is refused as a change in progress; once
// the first is stored, the second, testing the credit again with the line
// locked, finds it short and writes nothing, unless the user let the line
// give. Allocations lowered under what was paid meet the same test.
TEST_F(TransferTest, TwoUsersNeverBothGiveACreditOnlyOneHolds)
{
    Paid(giving, Money("200000"), QDate(2024, 2, 1));
    TTransfer first;
    first.date = QDate(2024, 3, 10);
    first.giving = {Row(giving, "22-01", "60000")};
    first.receiving = {Row(receiving, "22-01", "60000")};
    TTransfer second = first;
    second.receiving = {Row(empty, "22-01", "60000")};
    const TCreditLeave refusing{1, {}};

    SecondUser b;
    std::optional<TTransferStore> bStore;
    std::optional<TWriteGuard> held;
    const auto bHolds = [&](const TTransfer& t) {
        b.Run([&] {
            bStore.emplace();
            held.emplace();
            EXPECT_GT(bStore->Save(t, refusing).id, 0);
        });
    };
    const auto bCommits = [&] {
        b.Run([&] {
            held->Commit();
            held.reset();
            bStore.reset();
        });
    };
    TTransferStore store;
    const auto aSaves = [&](const TTransfer& t, const TCreditLeave& leave) {
        TWriteGuard write;
        const TTransferSaved saved = store.Save(t, leave);
        if (saved.shortLine < 0)
            write.Commit();
        return saved;
    };
    const auto rowsOfLine = [&](qint64 line) {
        db::Query q(Committed(), QStringLiteral("SELECT COUNT(*) AS N FROM VIREMENT WHERE ID_FNM=:F"));
        q.setParam(QStringLiteral("F"), line);
        q.open();
        return q.asInt(QStringLiteral("N"));
    };

    bHolds(first);
    try {
        aSaves(second, refusing);
        ADD_FAILURE() << "the line was given from by two users at once";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isConflict()) << e.message().toStdString();
    }
    bCommits();
    EXPECT_EQ(aSaves(second, refusing).shortLine, giving);
    EXPECT_EQ(rowsOfLine(giving), 1);
    EXPECT_EQ(rowsOfLine(empty), 0);
    EXPECT_FALSE(TransferSheet(empty).has_value());
    // The user's Yes to the line's question lets it give.
    EXPECT_GT(aSaves(second, TCreditLeave{2, {giving}}).id, 0);
    EXPECT_EQ(rowsOfLine(giving), 2);

    // The receiving line: 50 000.00 + 60 000.00 received, 80 000.00 paid. B
    // gives 20 000.00 from it while A lowers its primitive budget by as much:
    // each holds alone, not both.
    Paid(receiving, Money("80000"), QDate(2024, 4, 1));
    TTransfer third;
    third.date = QDate(2024, 4, 2);
    third.giving = {Row(receiving, "22-01", "20000")};
    third.receiving = {Row(giving, "22-01", "20000")};
    budget::Allocations lowered;
    lowered.bp = Money("30000");
    const auto aLowers = [&] {
        TBudgetStore allocations;
        TWriteGuard write;
        const bool stored = allocations.SaveAllocations(receiving, QStringLiteral("22-01"), true, lowered, refusing);
        if (stored)
            write.Commit();
        return stored;
    };
    bHolds(third);
    try {
        aLowers();
        ADD_FAILURE() << "the line's credit was lowered under another user's transfer in progress";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isConflict()) << e.message().toStdString();
    }
    bCommits();
    EXPECT_FALSE(aLowers());
    EXPECT_EQ(Line(receiving).bp, Money("50000"));
    EXPECT_EQ(ByOrigin(Sheets(receiving), SheetOrigin::PrimitiveBudget)->amount, Money("50000"));
}

// A line a stored transfer gave credit to loses what it receives no more, as
// it would lose allocations lowered: 40 000.00 received by a line of no
// budget of its own, 39 000.00 of it used, paid on the line or committed on
// a sheet of the line numbered before the transfer's (which lets the transfer
// change). A change or the deletion that leaves more used on it than it keeps
// is short, unless the policy lets it give; a line that keeps enough, or that
// a change makes give, is tested as ever. Nothing of a short try is written.
TEST_F(TransferTest, ALineReceivingLessIsTestedForWhatItLoses)
{
    const struct {
        const char* used;
        const char* art;
    } uses[] = {{"paid", "04"}, {"committed", "05"}};
    for (const auto& use : uses) {
        SCOPED_TRACE(use.used);
        const qint64 line = AddLine(QStringLiteral("22-01"), QString::fromLatin1(use.art), QString(),
                                    QStringLiteral("Documentation"));
        if (QByteArray(use.used) == "committed")
            AddUserSheet(line, QStringLiteral("0002"), Money("39000"));
        TTransfer stored;
        stored.date = QDate(2024, 3, 10);
        stored.giving = {Row(giving, "22-01", "60000")};
        stored.receiving = {Row(line, "22-01", "40000"), Row(receiving, "22-01", "20000")};
        stored.id = SaveTransfer(stored);
        if (QByteArray(use.used) == "paid")
            Paid(line, Money("39000"), QDate(2024, 4, 1));
        const auto changedTo = [&](QList<TTransferRow> giv, QList<TTransferRow> rec) {
            TTransfer t = stored;
            t.giving = std::move(giv);
            t.receiving = std::move(rec);
            return std::optional<TTransfer>(t);
        };
        const TCreditLeave refusing{1, {}};
        const struct {
            const char* name;
            std::optional<TTransfer> changed;   // none: the deletion
            TCreditLeave leave;
            qint64 shortLine;
        } cases[] = {
            {"deleted", std::nullopt, refusing, line},
            {"deleted, the line let give", std::nullopt, TCreditLeave{2, {line}}, -1},
            {"deleted under the proceeding policy", std::nullopt, TCreditLeave{}, -1},
            {"lowered to 1 000.00",
             changedTo({Row(giving, "22-01", "21000")}, {Row(line, "22-01", "1000"), Row(receiving, "22-01", "20000")}),
             refusing, line},
            {"lowered by the 1 000.00 it keeps free",
             changedTo({Row(giving, "22-01", "59000")}, {Row(line, "22-01", "39000"), Row(receiving, "22-01", "20000")}),
             refusing, -1},
            {"moved to another line", changedTo({Row(giving, "22-01", "60000")}, {Row(receiving, "22-01", "60000")}),
             refusing, line},
            {"lowered while another is raised",
             changedTo({Row(giving, "22-01", "60000")}, {Row(line, "22-01", "30000"), Row(receiving, "22-01", "30000")}),
             refusing, line},
            {"another line dropped, its own budget kept",
             changedTo({Row(giving, "22-01", "40000")}, {Row(line, "22-01", "40000")}), refusing, -1},
            {"made to give", changedTo({Row(line, "22-01", "10000")}, {Row(giving, "22-01", "10000")}), refusing, line},
            {"made to give, let give", changedTo({Row(line, "22-01", "10000")}, {Row(giving, "22-01", "10000")}),
             TCreditLeave{2, {line}}, -1},
        };
        TTransferStore store;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            TWriteGuard write;   // never committed: each case starts from the stored transfer
            EXPECT_EQ(c.changed ? store.Save(*c.changed, c.leave).shortLine : store.Delete(stored.id, c.leave),
                      c.shortLine);
            if (c.shortLine > 0) {
                EXPECT_EQ(store.Read(stored.id)->receiving.size(), 2);
            }
        }
        EXPECT_EQ(TransferRows(stored.id).size(), 3u);
    }
}

TEST_F(TransferTest, AFailureDuringTheSaveLeavesTheStoredTransferWhole)
{
    const qint64 id = SaveTransfer(Example());
    const int sheetLines = AllSheetLines();
    TTransferStore store;
    TTransfer t = *store.Read(id);
    // A row whose line the table refuses: the save fails after the old rows
    // and sheets were deleted and some new ones written.
    TTransferRow bad = Row(giving, "22-01", "1");
    bad.idFnm = 99999999;   // beyond the small-integer column
    t.receiving.append(bad);
    t.giving[0].amount = Money("100001");
    EXPECT_THROW(SaveTransfer(t), db::DbError);

    const auto rows = TransferRows(id);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].amount, Money("100000"));
    EXPECT_EQ(TransferSheet(giving)->amount, Money("100000"));
    EXPECT_EQ(TransferSheet(empty)->number, QStringLiteral("0002"));
    EXPECT_EQ(AllSheetLines(), sheetLines);
    // Nothing of it reaches a later commit either.
    DM->CommitWork();
    EXPECT_EQ(TransferRows(id).size(), 3u);
    EXPECT_EQ(AllSheetLines(), sheetLines);
}

TEST(TransferRules, AmountsAreReadOnceToTheCent)
{
    struct Case {
        const char* text;
        const char* amount;      // nullptr: refused
        bool tooLarge = false;   // refused whole as past the largest amount
    };
    const Case cases[] = {
        {"1500.5", "1500.50"},
        {"1 500.50", "1500.50"},       // the money format of a reformatted cell
        {"2.008", "2.01"},             // rounded once; the cell then shows 2.01
        {"2.005", "2.01"},
        {"2.00495", "2.00"},           // not 2.0050 first, then 2.01
        {"-5", "-5.00"},
        {".5", "0.50"},
        {"45,6", "45.60"},             // the comma is the decimal point, never dropped
        {"1 500,50", "1500.50"},
        {"1.234,56", nullptr},         // two decimal separators: no amount
        {"abc", nullptr},
        {"", nullptr},
        {"1+2", nullptr},
        {"9999999999999.99", "9999999999999.99"},
        {"10000000000000", nullptr, true},    // more than the column holds
        {"9999999999999.995", nullptr, true}, // past it once rounded to the cent
        {"99 999 999 999 999,00", nullptr, true},
    };
    for (const Case& c : cases) {
        const std::optional<Currency> a = TransferAmount(QString::fromUtf8(c.text));
        EXPECT_EQ(TransferAmountTooLarge(QString::fromUtf8(c.text)), c.tooLarge) << c.text;
        if (!c.amount) {
            EXPECT_FALSE(a.has_value()) << c.text;
        } else {
            ASSERT_TRUE(a.has_value()) << c.text;
            EXPECT_EQ(a->toFixed2(), QString::fromLatin1(c.amount)) << c.text;
        }
    }
}

TEST(TransferRules, EachGridAndTheTotalsAreChecked)
{
    auto entry = [](int row, const char* text) {
        TTransferEntry e;
        e.gridRow = row;
        e.amount = TransferAmount(QString::fromLatin1(text));
        return e;
    };
    EXPECT_FALSE(CheckTransferAmounts({entry(1, "10"), entry(2, "0.01")}).has_value());
    auto r = CheckTransferAmounts({entry(1, "10"), entry(2, "dix"), entry(3, "0")});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, QStringLiteral("Le montant de l'imputation n'est  pas numérique !"));
    EXPECT_EQ(r->row, 2);
    r = CheckTransferAmounts({entry(1, "10"), entry(4, "-3"), entry(5, "x")});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, QStringLiteral("Le Montant doit supérieur à zéro !"));
    EXPECT_EQ(r->row, 4);

    const Currency a = *Currency::parse(u"100000"), b = *Currency::parse(u"99999");
    EXPECT_FALSE(CheckTransferTotals(a, a).has_value());
    EXPECT_EQ(CheckTransferTotals(a, b)->message, QStringLiteral("Les Montants des imputations sont différents !"));
    EXPECT_EQ(CheckTransferTotals(a, b)->field, GivingGrid);
    EXPECT_EQ(CheckTransferTotals(Currency(), a)->message, QStringLiteral("Le Montant doit être non nul !"));
    EXPECT_EQ(CheckTransferTotals(Currency(), a)->field, GivingGrid);
    EXPECT_EQ(CheckTransferTotals(a, Currency())->field, ReceivingGrid);
}

} // namespace
