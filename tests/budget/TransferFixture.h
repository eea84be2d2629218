/*
 * Fixture for the transfer tests. SetUp adds an OBS_SERVICE row for chapter 22-01 and three budget
 * lines, and gives the first two a committed primitive-budget sheet numbered "0001". SaveTransfer
 * stores a transfer in its own committed write. TransferRows and TransferSheet read back through
 * Committed(), so they see only committed data. DbUser and DecisionTransfer are saved in SetUp and
 * restored in TearDown, so a test may change the credit policy freely.
 */
#pragma once
// Budget lines with credit for credit transfers, and readers of the stored
// transfer rows through a second connection.

#include "budget/BudgetFixture.h"
#include "budget/TransferStore.h"
#include "data/WriteGuard.h"

// One VIREMENT row as TransferRows reads it, with fields filled in the order of its push_back.
struct StoredTransferRow {
    int noLine = 0;
    TransferSide sens = TransferSide::Giving;
    qint64 idFnm = 0;
    Currency amount;
    QDate date;
    QString user;
};

class TransferTest : public BudgetTest {
protected:
    void SetUp() override
    {
        BudgetTest::SetUp();
        // Both are saved before being changed, so TearDown puts back whatever a test sets.
        savedDbUser = DbUser;
        savedPolicy = DecisionTransfer;
        DbUser = QStringLiteral("SYSDBA");
        // These texts become the obs of transfer sheets: 'Diminution' on the giving side and
        // 'Augmentation' on the receiving side.
        Exec(QStringLiteral("INSERT INTO OBS_SERVICE (CHAP, OBS_VIR_D, OBS_VIR_E) VALUES ('22-01', 'Diminution', 'Augmentation')"));
        // Three lines of chapter 22-01: the first two with their primitive-budget
        // sheet "0001", the third with no sheet at all.
        giving = AddLine(QStringLiteral("22-01"), QStringLiteral("01"), QString(), QStringLiteral("Fournitures"),
                         Money("300000"));
        PrimitiveSheet(giving, Money("300000"));
        receiving = AddLine(QStringLiteral("22-01"), QStringLiteral("02"), QString(), QStringLiteral("Mobilier"),
                            Money("50000"));
        PrimitiveSheet(receiving, Money("50000"));
        empty = AddLine(QStringLiteral("22-01"), QStringLiteral("03"), QString(), QStringLiteral("Documentation"));
    }
    void TearDown() override
    {
        DbUser = savedDbUser;
        DecisionTransfer = savedPolicy;
        BudgetTest::TearDown();
    }

    void PrimitiveSheet(qint64 line, Currency amount)
    {
        // The sheet key comes from the GEN_ENGAGEMENT_ID generator. :F fills both ID_FNM and
        // ID_ORIGINE with the line id.
        const qint64 id = DM->NextGeneratorValue(QStringLiteral("GEN_ENGAGEMENT_ID"));
        Exec(QStringLiteral("INSERT INTO ENT_ENG (ID_ENG, NO_ENG, DATE_ENG, ID_FNM, MONTANT, OBJET, ORIGINE, "
                            "ID_ORIGINE, STATUT) VALUES (:ID, '0001', :D, :F, :M, :OBJET, :ORIGINE, :F, :S)"),
             {{"ID", id}, {"D", QDate(2024, 1, 5)}, {"F", line}, {"M", amount},
              {"OBJET", toDbValue(SheetObject::Economy)}, {"ORIGINE", toDbValue(SheetOrigin::PrimitiveBudget)},
              {"S", SheetInForce}});
        // Committed at once, so the store and Committed() readers see the sheet.
        DM->CommitWork();
    }

    static TTransferRow Row(qint64 line, const char* chap, const char* amount)
    {
        TTransferRow r;
        r.idFnm = line;
        r.chap = QString::fromLatin1(chap);
        // The dereference assumes the text parses, so callers pass only numeric literals.
        r.amount = *Currency::parse(QString::fromLatin1(amount));
        return r;
    }

    // One giving line, two receiving ones: 100 000.00 = 60 000.00 + 40 000.00.
    TTransfer Example(const QDate& date = QDate(2024, 3, 10))
    {
        TTransfer t;
        t.date = date;
        t.giving = {Row(giving, "22-01", "100000")};
        t.receiving = {Row(receiving, "22-01", "60000"), Row(empty, "22-01", "40000")};
        return t;
    }

    qint64 SaveTransfer(const TTransfer& t)
    {
        TTransferStore store;
        TWriteGuard write;
        // A default TCreditLeave proceeds past a short credit, as the deletion cases show. Without
        // Commit, the guard's writes are not kept, which is how the other tests undo uncommitted
        // cases.
        const qint64 id = store.Save(t, TCreditLeave{}).id;
        write.Commit();
        return id;
    }

    std::vector<StoredTransferRow> TransferRows(qint64 idVir)
    {
        // ORDER BY NOLINE returns rows numbered from 1, with the giving rows stored first.
        db::Query q(Committed(), QStringLiteral("SELECT * FROM VIREMENT WHERE ID_VIR=:ID ORDER BY NOLINE"));
        q.setParam(QStringLiteral("ID"), idVir);
        q.open();
        std::vector<StoredTransferRow> rows;
        for (q.first(); !q.eof(); q.next())
            rows.push_back({int(q.asInt(QStringLiteral("NOLINE"))), fromDb<TransferSide>(q.asString(QStringLiteral("SENS"))),
                            q.asInt(QStringLiteral("ID_FNM")), q.asCurrency(QStringLiteral("MONTANT")),
                            q.asDate(QStringLiteral("DATE_VIR")), q.asString(QStringLiteral("ID_USER"))});
        return rows;
    }

    // The committed transfer sheet of a line, if any.
    std::optional<StoredSheet> TransferSheet(qint64 line)
    {
        return ByOrigin(Sheets(line), SheetOrigin::Transfer);
    }

    // empty has neither budget nor sheet, so any credit it has comes only from transfers.
    qint64 giving = 0, receiving = 0, empty = 0;
    QString savedDbUser;
    std::uint8_t savedPolicy = 0;
};
