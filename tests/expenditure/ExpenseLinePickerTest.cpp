// The budget line of an expense or of a salary imputation takes the amount:
// every expense editor picks it through a picker that refuses a chapter
// heading and stays open on it, then takes the article chosen instead.
#include "expenditure/ExpenseFixture.h"

#include "controls/NumEdit.h"

#include "expenditure/UDep_Sal_Eng.h"
#include "expenditure/UDep_Sal_Mdt.h"
#include "expenditure/UFact.h"
#include "expenditure/UMission.h"
#include "refdata/UListFNM.h"

#include <QLineEdit>
#include <QToolButton>

TEST_F(ExpenseTest, EveryExpenseEditorRefusesAChapterHeadingAsItsBudgetLine)
{
    const qint64 heading = rows::BudgetLine(QStringLiteral("22-04"), QString(), QString(), QStringLiteral("MISSIONS"));
    const QString refusal = QStringLiteral("L'imputation 22-04 est un en-tête de chapitre : aucun montant ne peut y "
                                           "être imputé !\rVeuillez sélectionner un article SVP.");
    // Presses the editor's budget-line button: the heading is refused in the
    // picker, which then takes the article.
    const auto pick = [&](QAbstractButton* button) {
        OnNextModal([&](QDialog* d) {
            auto* picker = qobject_cast<TfrmListFNM*>(d);
            ASSERT_TRUE(picker);
            messages->clear();
            ChooseRow(picker, QStringLiteral("ID_FNM"), heading);
            EXPECT_TRUE(picker->isVisible());
            EXPECT_EQ(messages->texts(), QStringList{refusal});
            ChooseRow(picker, QStringLiteral("ID_FNM"), line);
        });
        button->click();
    };
    const auto newEntry = [&](auto& w) {
        w.show();
        w.btnAdd->click();
        pick(w.btnGetImp);
        EXPECT_EQ(w.edArt->text(), QStringLiteral("02"));
    };
    {
        SCOPED_TRACE("invoice");
        TfrmFact w;
        newEntry(w);
    }
    {
        SCOPED_TRACE("mission");
        TfrmMission w;
        newEntry(w);
    }
    {
        SCOPED_TRACE("salary to commit");
        TfrmDep_Sal_Eng w;
        newEntry(w);
    }
    {
        SCOPED_TRACE("salary imputation");
        TfrmDep_Sal_Mdt w;
        w.IdDepense = int(rows::Expense(ExpenseKind::SalaryToPay, -1, body, Currency()));
        w.show();
        pick(w.btnAddImput);
        ASSERT_TRUE(w.LineAmountEdit(SalaryLineType::Imputation));
        w.LineAmountEdit(SalaryLineType::Imputation)->setText(QStringLiteral("10.00"));
        w.btnPostImput->click();
        ASSERT_EQ(w.Lines(SalaryLineType::Imputation).size(), 1);
        EXPECT_EQ(w.Lines(SalaryLineType::Imputation)[0].idDetail, line);
    }
}
