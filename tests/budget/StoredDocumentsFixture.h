#pragma once
// Documents written through their stores, as the windows write them: a
// supplier to charge expenses to, transfer rows written under the database
// user SYSDBA, what became of one write operation, and a new regularisation
// sheet without lines.

#include "budget/RegulStore.h"
#include "common/DocumentFixture.h"
#include "common/SheetRows.h"
#include "common/WriteOutcome.h"

#include <functional>

class StoredDocumentsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        savedDbUser = DbUser;
        DbUser = QStringLiteral("SYSDBA");
        supplier = rows::Beneficiary(QStringLiteral("SARL ALPHA"));
    }
    void TearDown() override
    {
        DbUser = savedDbUser;
        DocumentTest::TearDown();
    }

    static QString Outcome(const std::function<void()>& write) { return WriteOutcome(write); }

    // A regularisation sheet dated 01/06/2024, stored without lines.
    static qint64 NewRegulSheet()
    {
        TRegulSheet s;
        s.date = QDate(2024, 6, 1);
        qint64 id = 0;
        rows::Write([&] { id = TRegulStore().Insert(s); });
        return id;
    }

    qint64 supplier = 0;
    QString savedDbUser;
};
