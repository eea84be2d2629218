// The regularisation window on a fresh year, driven through its controls: a
// sheet of payment orders made through the kind dialog and the order picker,
// its visa reaching the ordinary sheets of its orders' expenses, a copied
// sheet holding its one line, the deletion of the last sheet, lines numbered
// once each through removals and additions, and the keyboard and columns of
// the sheet windows and their dialogs.
#include "budget/RegulStore.h"
#include "budget/UAddRegul_FE.h"
#include "budget/UAddRegul_Mdt.h"
#include "budget/UEng_Regul.h"
#include "budget/UEngagement.h"
#include "budget/UEngagement_Annul.h"
#include "budget/UFindFE.h"
#include "budget/USelectReg.h"
#include "common/DocumentFixture.h"
#include "common/SheetRows.h"
#include "data/Progress.h"
#include "documents/DocumentBrowsing.h"
#include "expenditure/UAddDep.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using rows::Money;
using rows::Write;

namespace {

// The information windows an operation shows, by their text.
class RecordedDisplay final : public ProgressDisplay {
public:
    explicit RecordedDisplay(QStringList& shown) : m_shown(shown) {}
    void start(const QString& text, int) override { m_shown << text; }
    void step() override {}

private:
    QStringList& m_shown;
};

class EngRegulTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        supplier = rows::Beneficiary(QStringLiteral("SARL ALPHA"));
        line = rows::BudgetLine(QStringLiteral("22-03"), QStringLiteral("01"), QString(),
                                QStringLiteral("Fournitures de bureau"), Money("1000"));
        rows::PrimitiveSheet(line, Money("1000"));
    }

    std::unique_ptr<TfrmEng_Regul> Open(qint64 idEng = -1)
    {
        auto frm = std::make_unique<TfrmEng_Regul>();
        frm->IdEng = idEng;
        frm->show();
        QApplication::setActiveWindow(frm.get());
        return frm;
    }

    qint64 Order(std::initializer_list<qint64> expenses)
    {
        const qint64 id = DM->NextGeneratorValue(QStringLiteral("GEN_MDT"));
        Write([&] {
            rows::Exec(QStringLiteral("INSERT INTO ENT_MDT (ID_MDT, NO_MDT, DATE_MDT, NATURE, STATUT, MONTANT) "
                                      "VALUES (:ID, :NO, :D, 'Fournitures', 0, 0)"),
                       {{"ID", id}, {"NO", QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0'))},
                        {"D", QDate(2024, 5, 2)}});
            int n = 0;
            for (qint64 e : expenses)
                rows::Exec(QStringLiteral("INSERT INTO DET_MDT (ID_MDT, NOLINE, ID_DETAIL, MONTANT) "
                                          "VALUES (:M, :L, :E, 100)"),
                           {{"M", id}, {"L", qint64(++n)}, {"E", e}});
        });
        return id;
    }

    QString Stored(const char* table, const char* column, qint64 idEng)
    {
        return CommittedText(QStringLiteral("SELECT %1 FROM %2 WHERE ID_ENG=:ID").arg(QLatin1String(column),
                                                                                       QLatin1String(table)),
                             idEng);
    }

    // A new empty sheet dated 01/06/2024, as the store inserts it, with the
    // orders `orders` of the line added; committed.
    qint64 RegulSheet(std::initializer_list<qint64> orders = {})
    {
        TRegulStore store;
        TRegulSheet header;
        header.date = QDate(2024, 6, 1);
        qint64 id = -1;
        Write([&] {
            id = store.Insert(header);
            for (qint64 order : orders)
                store.AddOrder(id, line, order);
        });
        return id;
    }

    // A new empty sheet saved through the window.
    qint64 SaveNewSheet(TfrmEng_Regul& frm)
    {
        frm.btnAdd->click();
        frm.Header().edDateE->setText(QStringLiteral("10/06/2024"));
        QTest::keyClick(&frm, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(QStringLiteral("Affichage"), frm.stBar->Panel(4));
        return frm.IdEng;
    }

    qint64 supplier = 0, line = 0;
};

} // namespace

TEST_F(EngRegulTest, OrdersPickedForALineGiveTheSheetItsKindNumberAmountAndVisa)
{
    const qint64 e1 = rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"), QStringLiteral("F-1"));
    const qint64 e2 = rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"), QStringLiteral("F-2"));
    const qint64 ordinary = rows::UserSheet({e1}, Money("100"), QDate(2024, 3, 2));
    const qint64 a = Order({e1});
    const qint64 b = Order({e2});

    auto frm = Open();
    const qint64 id = SaveNewSheet(*frm);
    ASSERT_GT(id, 0);
    EXPECT_EQ(QString(), Stored("ENT_ENG_REG", "NO_ENG", id).trimmed());
    // A sheet without lines yet counts as an economy of nothing.
    EXPECT_EQ(QStringLiteral("REGUL - ECONOMIE"), frm->Header().lObjet->text());

    OnNextModal([&](QDialog* d) {
        auto* select = qobject_cast<TfrmSelectReg*>(d);
        ASSERT_NE(nullptr, select);
        select->TakeLine(line, QStringLiteral("22-03"), QStringLiteral("01"), QString(),
                         QStringLiteral("Fournitures de bureau"));
        OnNextModal([&](QDialog* p) {
            auto* picker = qobject_cast<TfrmAddRegul_Mdt*>(p);
            ASSERT_NE(nullptr, picker);
            EXPECT_EQ(picker->Offered().size(), 2);
            EXPECT_TRUE(picker->AddOrder(a));
            EXPECT_TRUE(picker->AddOrder(b));
            EXPECT_FALSE(picker->AddOrder(b));
            p->reject();
        });
        d->accept();
    });
    frm->btnModifDet->click();
    EXPECT_EQ(QStringLiteral("0002"), frm->Header().edNoFiche->text());
    EXPECT_EQ(QStringLiteral("REGUL - DEPENSE"), frm->Header().lObjet->text());
    EXPECT_EQ(QStringLiteral("22-03-01 : Fournitures de bureau"), frm->lInt->text());
    EXPECT_EQ(QStringLiteral("1 000.00"), frm->Balances().lOldSolde->text());
    EXPECT_EQ(QStringLiteral("200.00"), frm->Balances().lMontant->text());
    EXPECT_EQ(QStringLiteral("800.00"), frm->Balances().lNewSolde->text());
    EXPECT_EQ(QStringLiteral("ENGAGEMENT DE DIVERSES FACTURES  DU FOURNISSEUR SARL ALPHA"),
              Stored("ENT_ENG_REG", "OBS", id));
    EXPECT_EQ(frm->Lines().size(), 2);

    // The visa freezes the lines and reaches the ordinary sheet of the orders'
    // expense, the information window saying so; given after the sheet's
    // date, it is taken without a question.
    QStringList shown;
    SetProgressDisplayFactory([&shown] { return std::make_unique<RecordedDisplay>(shown); });
    const auto uninstall = qScopeGuard([] { SetProgressDisplayFactory(nullptr); });
    messages->clear();
    frm->btnModif->click();
    // While the header is edited, neither another sheet nor a print: what
    // prints is what is stored.
    EXPECT_FALSE(frm->MyNavigator->isEnabled());
    EXPECT_FALSE(frm->btnPrint->isEnabled());
    EXPECT_FALSE(frm->mnPrintFE_FB->isEnabled());
    frm->Header().edNoVisa->setText(QStringLiteral("CF-12"));
    frm->Header().edDateVisa->setText(QStringLiteral("25/06/2024"));
    frm->btnPost->click();
    EXPECT_EQ(messages->texts(), QStringList());
    EXPECT_EQ(shown, QStringList{QStringLiteral("Mise à jour des engagements ...")});
    EXPECT_EQ(QStringLiteral("25/06/2024"), Stored("ENT_ENG_REG", "DATE_VISA", id));
    EXPECT_EQ(QStringLiteral("Affichage"), frm->stBar->Panel(4));
    EXPECT_EQ(QStringLiteral("CF-12"), Stored("ENT_ENG_REG", "NO_VISA", id));
    EXPECT_EQ(QStringLiteral("CF-12"), Stored("ENT_ENG", "NO_VISA", ordinary).trimmed());
    EXPECT_FALSE(frm->mnModifDet->isEnabled());
    EXPECT_FALSE(frm->mnDelDet->isEnabled());
    messages->clear();
    frm->btnDelete->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Fiche visée, suppression impossible !")});
    EXPECT_EQ(QStringLiteral("0002"), Stored("ENT_ENG_REG", "NO_ENG", id).trimmed());

    // Taken off, the visa leaves the ordinary sheet it reached, which takes
    // lines again.
    frm->btnModif->click();
    frm->Header().edNoVisa->clear();
    frm->Header().edDateVisa->clear();
    frm->btnPost->click();
    EXPECT_EQ(QString(), Stored("ENT_ENG", "NO_VISA", ordinary).trimmed());
    EXPECT_EQ(QString(), Stored("ENT_ENG", "DATE_VISA", ordinary));
    EXPECT_TRUE(frm->mnModifDet->isEnabled());
}

TEST_F(EngRegulTest, ACopiedSheetHoldsOneLineAndTheLastSheetIsDeletedWithItsLines)
{
    TSheetStore sheets;
    TSheet moved;
    moved.number = QStringLiteral("0002");
    moved.date = QDate(2024, 4, 1);
    moved.idFnm = line;
    moved.objet = SheetObject::Economy;
    moved.amount = Money("300");
    moved.origin = SheetOrigin::Transfer;
    moved.idOrigine = 12;
    Write([&] { sheets.InsertMovementSheet(moved, LineObject::Transfer, line); });

    auto frm = Open();
    const qint64 id = SaveNewSheet(*frm);
    OnNextModal([&](QDialog* d) {
        auto* select = qobject_cast<TfrmSelectReg*>(d);
        ASSERT_NE(nullptr, select);
        select->rdRegul->button(1)->click();   // "Transfert", no line chosen
        OnNextModal([&](QDialog* p) {
            auto* copy = qobject_cast<TfrmAddRegul_FE*>(p);
            ASSERT_NE(nullptr, copy);
            EXPECT_EQ(QStringLiteral("Transferts"), copy->windowTitle());
            ASSERT_EQ(copy->Offered().size(), 1);
            copy->CopyCurrent();
        });
        d->accept();
    });
    frm->btnModifDet->click();
    EXPECT_EQ(QStringLiteral("REGUL - ECONOMIE"), frm->Header().lObjet->text());
    EXPECT_EQ(QStringLiteral("300.00"), frm->Balances().lMontant->text());
    EXPECT_EQ(QStringLiteral("1 300.00"), frm->Balances().lNewSolde->text());
    EXPECT_FALSE(frm->mnModifDet->isEnabled());

    messages->clear();
    messages->answer(mrYes);
    messages->answer(mrYes);
    frm->btnDelete->click();
    EXPECT_EQ(QString(), Stored("ENT_ENG_REG", "ID_ENG", id));
    EXPECT_TRUE(CommittedLines(QStringLiteral("DET_ENG_REG"), QStringLiteral("ID_ENG"), id).isEmpty());
    EXPECT_EQ(-1, frm->IdEng);
}

// A copy whose line is removed keeps its number and kind but names the
// copied document no more, and is offered the observation of a sheet without
// lines in place of the copied one, which described what it no longer holds.
TEST_F(EngRegulTest, ACopyThatLosesItsLineForgetsTheDocumentItCopied)
{
    const QString copied = QStringLiteral("DESENGAGEMENT DE LA FICHE D'ENGAGEMENT No 0008 DU  02/03/2024");
    const qint64 cancellation = rows::SheetHeader(line, QStringLiteral("0009"), SheetObject::Economy,
                                                  SheetOrigin::Cancellation, Money("250"), 77, copied);
    rows::SheetLine(cancellation, 1, LineObject::Cancellation, 77, Money("250"));
    TRegulSheet entry;
    entry.date = QDate(2024, 6, 1);
    qint64 id = 0;
    Write([&] { id = TRegulStore().Insert(entry); });

    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "observation taken" : "observation kept");
        Write([&] { TRegulStore().CopySheet(id, cancellation, SheetOrigin::Cancellation); });
        auto frm = Open(id);
        ASSERT_EQ(frm->Lines().size(), 1);
        frm->grdDep->setCurrentIndex(frm->grdDep->model()->index(0, 0));
        EXPECT_EQ(frm->mmObs->toPlainText(), copied);
        messages->clear();
        messages->answer(mrYes);
        messages->answer(take ? mrYes : mrNo);
        frm->btnDelDet->click();
        EXPECT_EQ(messages->texts(), (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"),
                                                  QStringLiteral("Voulez-vous mettre à jour l'observation ?")}));
        EXPECT_TRUE(frm->Lines().isEmpty());
        EXPECT_EQ(frm->mmObs->toPlainText(), take ? QStringLiteral("***") : copied);
        EXPECT_EQ(Stored("ENT_ENG_REG", "OBS", id), take ? QStringLiteral("***") : copied);
        EXPECT_EQ(Stored("ENT_ENG_REG", "TRIM(NO_ENG) || '|' || ORIGINE || '|' || MONTANT || '|' || ID_ORIGINE || '|' || "
                         "COALESCE(ID_ENG_REG, 0)", id),
                  QStringLiteral("0002|1|0.00|-1|0"));
    }
}

// Orders removed in the picker and a line removed in the window: each removal
// numbers the other lines at once, a new line follows the highest number, and
// "Retirer" takes the one line chosen.
TEST_F(EngRegulTest, RemovingAndAddingLinesLeavesOneLinePerNumber)
{
    QList<qint64> orders;
    for (int k = 0; k < 4; ++k)
        orders << Order({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"),
                                       QStringLiteral("F-%1").arg(k))});
    const auto stored = [&](qint64 id) {
        return CommittedLines(QStringLiteral("DET_ENG_REG"), QStringLiteral("ID_ENG"), id);
    };
    const auto expected = [&](std::initializer_list<int> picked) {
        QStringList out;
        int n = 0;
        for (int k : picked)
            out << QStringLiteral("%1:%2").arg(++n).arg(orders[k]);
        return out;
    };

    auto frm = Open();
    const qint64 id = SaveNewSheet(*frm);
    OnNextModal([&](QDialog* d) {
        auto* select = qobject_cast<TfrmSelectReg*>(d);
        ASSERT_NE(nullptr, select);
        select->TakeLine(line, QStringLiteral("22-03"), QStringLiteral("01"), QString(),
                         QStringLiteral("Fournitures de bureau"));
        OnNextModal([&](QDialog* p) {
            auto* picker = qobject_cast<TfrmAddRegul_Mdt*>(p);
            ASSERT_NE(nullptr, picker);
            for (int k : {0, 1, 2})
                EXPECT_TRUE(picker->AddOrder(orders[k]));
            // Line 2 of three removed: the third becomes line 2 at once.
            picker->grdMdtToDo->setCurrentCell(1, 1);
            picker->RemoveCurrentLine();
            EXPECT_EQ(stored(id), expected({0, 2}));
            EXPECT_TRUE(picker->AddOrder(orders[3]));
            EXPECT_EQ(stored(id), expected({0, 2, 3}));
            p->reject();
        });
        d->accept();
    });
    frm->btnModifDet->click();
    ASSERT_EQ(frm->Lines().size(), 3);
    EXPECT_EQ(QStringLiteral("300.00"), frm->Balances().lMontant->text());

    // "Retirer" on line 3: one question, one line.
    frm->grdDep->setCurrentIndex(frm->grdDep->model()->index(2, 0));
    messages->clear();
    frm->mnDelDet->trigger();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")});
    EXPECT_EQ(stored(id), expected({0, 2}));
    EXPECT_EQ(CommittedMoney(QStringLiteral("SELECT MONTANT FROM ENT_ENG_REG WHERE ID_ENG=:ID"), id), Money("200"));
    EXPECT_EQ(QStringLiteral("200.00"), frm->Balances().lMontant->text());
}

// Tab leaves the observation for the next field in the regularisation and
// commitment windows: it types no tab character into the text.
TEST_F(EngRegulTest, TabLeavesTheObservationOfTheSheetWindows)
{
    const auto check = [](QWidget& frm, QToolButton* add, QPlainTextEdit* obs) {
        frm.show();
        QApplication::setActiveWindow(&frm);
        add->click();
        obs->setFocus();
        QTest::keyClicks(obs, QStringLiteral("ABC"));
        QTest::keyClick(obs, Qt::Key_Tab);
        EXPECT_EQ(obs->toPlainText(), QStringLiteral("ABC"));
        EXPECT_NE(QApplication::focusWidget(), obs);
    };
    {
        SCOPED_TRACE("regularisation");
        TfrmEng_Regul frm;
        check(frm, frm.btnAdd, frm.mmObs);
    }
    {
        SCOPED_TRACE("commitment");
        TfrmEngagement frm;
        frm.ObjetEng = SheetObject::Expense;
        check(frm, frm.btnAdd, frm.mmObs);
    }
}

// The three sheet windows share their search and Modify: each finds its own
// series' sheet by budget line and number, and Modify on a sheet with a visa
// asks in the commitment and regularisation windows (Yes opens it) and
// refuses in the cancellation window.
TEST_F(EngRegulTest, TheSheetWindowsFindTheirSheetAndTreatAVisaOnModifyByTheirRule)
{
    const qint64 user = rows::UserSheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))},
                                        Money("100"), QDate(2024, 3, 1));
    const qint64 cancellation =
        rows::SheetHeader(line, QStringLiteral("0003"), SheetObject::Economy, SheetOrigin::Cancellation,
                          Money("100"), user, QString());
    const qint64 regul = RegulSheet();
    Write([&] {
        rows::Exec(QStringLiteral("UPDATE ENT_ENG SET NO_VISA='V-1' WHERE ID_ENG IN (:U, :C)"),
                   {{"U", user}, {"C", cancellation}});
        rows::Exec(QStringLiteral("UPDATE ENT_ENG_REG SET NO_ENG='0002', ID_FNM=:F, OBJET=:O, ORIGINE=:K, "
                                  "NO_VISA='V-2' WHERE ID_ENG=:ID"),
                   {{"F", line}, {"O", toDbValue(SheetObject::Expense)},
                    {"K", toDbValue(SheetOrigin::PaymentOrders)}, {"ID", regul}});
    });

    const QString asked = QStringLiteral("Cette fiche est visée ! \rVoulez-vous, tout de même, la modifier ?");
    const QString refused = QStringLiteral("Fiche visée, modification impossible !");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TSheetWindow>()> make;
        qint64 sheet;
        const char* number;
        QString told;
        const char* modeAfterModify;
    };
    const Case cases[] = {
        {"commitment", [] { return std::make_unique<TfrmEngagement>(); }, user, "2", asked, "Edition"},
        {"regularisation", [] { return std::make_unique<TfrmEng_Regul>(); }, regul, "2", asked, "Edition"},
        {"cancellation", [] { return std::make_unique<TfrmEngagement_Annul>(); }, cancellation, "3", refused,
         "Affichage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TSheetWindow> frm = c.make();
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_EQ(frm->IdEng, c.sheet);

        const auto search = [&](const char* number) {
            messages->clear();
            OnNextModal([number](QDialog* d) {
                auto* find = qobject_cast<TfrmFindFE*>(d);
                ASSERT_NE(nullptr, find);
                find->edChap->setText(QStringLiteral("22-03"));
                find->edArt->setText(QStringLiteral("01"));
                find->edNoFE->setText(QString::fromLatin1(number));
                find->btnOk->click();
            });
            frm->btnFind->click();
        };
        search(c.number);
        EXPECT_EQ(messages->texts(), QStringList());
        EXPECT_EQ(frm->IdEng, c.sheet);
        search("9");
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Fiche d'engagement introuvable ! ")});

        messages->clear();
        frm->btnModif->click();
        EXPECT_EQ(messages->texts(), QStringList{c.told});
        EXPECT_EQ(frm->stBar->Panel(4), QString::fromLatin1(c.modeAfterModify));
        frm->close();
    }
}

// Closing a sheet window while a sheet is being changed asks before the entry
// is lost, in the three windows: Cancel keeps the entry on screen, No closes
// and stores nothing, Yes saves and the window stays open.
TEST_F(EngRegulTest, ClosingASheetWindowWhileEditingAsksBeforeTheEntryIsLost)
{
    const qint64 user = rows::UserSheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"))},
                                        Money("100"), QDate(2024, 3, 1));
    const qint64 cancelled = rows::UserSheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("50"))},
                                             Money("50"), QDate(2024, 3, 2));
    const qint64 cancellation = rows::SheetHeader(line, QStringLiteral("0004"), SheetObject::Economy,
                                                  SheetOrigin::Cancellation, Money("50"), cancelled, QString());
    rows::SheetLine(cancellation, 1, LineObject::Cancellation, cancelled, Money("50"));
    const qint64 regul = RegulSheet();
    Write([&] {
        rows::Exec(QStringLiteral("UPDATE ENT_ENG SET NO_ENG='0002', ID_FNM=:F WHERE ID_ENG=:U"), {{"F", line}, {"U", user}});
        rows::Exec(QStringLiteral("UPDATE ENT_ENG SET NO_ENG='0003', ID_FNM=:F, STATUT=:C WHERE ID_ENG=:U"),
                   {{"F", line}, {"C", cancellation}, {"U", cancelled}});
        rows::Exec(QStringLiteral("UPDATE ENT_ENG_REG SET NO_ENG='0002', ID_FNM=:F, OBJET=:O, ORIGINE=:K WHERE ID_ENG=:ID"),
                   {{"F", line}, {"O", toDbValue(SheetObject::Expense)},
                    {"K", toDbValue(SheetOrigin::PaymentOrders)}, {"ID", regul}});
    });

    struct Case {
        const char* name;
        std::function<std::unique_ptr<TSheetWindow>()> make;
        qint64 sheet;
        const char* table;
    };
    const Case cases[] = {
        {"commitment", [] { return std::make_unique<TfrmEngagement>(); }, user, "ENT_ENG"},
        {"cancellation", [] { return std::make_unique<TfrmEngagement_Annul>(); }, cancellation, "ENT_ENG"},
        {"regularisation", [] { return std::make_unique<TfrmEng_Regul>(); }, regul, "ENT_ENG_REG"},
    };
    const QString typed = QStringLiteral("OBSERVATION TAPEE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString storedObs = QStringLiteral("SELECT OBS FROM %1 WHERE ID_ENG=:ID").arg(QLatin1String(c.table));
        const QString before = CommittedText(storedObs, c.sheet);
        const auto openEditing = [&] {
            std::unique_ptr<TSheetWindow> frm = c.make();
            frm->IdEng = c.sheet;
            frm->show();
            QApplication::setActiveWindow(frm.get());
            EXPECT_EQ(frm->IdEng, c.sheet);
            frm->btnModif->click();
            EXPECT_EQ(frm->Mode(), emEdit);
            frm->mmObs->setPlainText(typed);
            messages->clear();
            return frm;
        };

        // Ctrl+F4, Cancel: the entry stays on screen, in its mode.
        std::unique_ptr<TSheetWindow> frm = openEditing();
        messages->answer(mrCancel);
        QTest::keyClick(frm.get(), Qt::Key_F4, Qt::ControlModifier);
        EXPECT_EQ(messages->texts(), QStringList{TEditorWindow::UnsavedQuestion});
        EXPECT_EQ(messages->calls().value(0).type, mtWarning);
        EXPECT_TRUE(frm->isVisible());
        EXPECT_EQ(frm->Mode(), emEdit);
        EXPECT_EQ(frm->mmObs->toPlainText(), typed);

        // "Fermer", No: closed, nothing stored.
        messages->clear();
        messages->answer(mrNo);
        frm->btnClose->click();
        EXPECT_EQ(messages->texts(), QStringList{TEditorWindow::UnsavedQuestion});
        EXPECT_FALSE(frm->isVisible());
        EXPECT_EQ(CommittedText(storedObs, c.sheet), before);

        // Yes: saved, and the window stays open on the sheet.
        frm = openEditing();
        messages->answer(mrYes);
        frm->mnClose->trigger();
        EXPECT_EQ(messages->texts(), QStringList{TEditorWindow::UnsavedQuestion});
        EXPECT_TRUE(frm->isVisible());
        EXPECT_EQ(frm->Mode(), emBrowse);
        EXPECT_EQ(CommittedText(storedObs, c.sheet), typed);

        // Nothing typed: closing asks nothing.
        messages->clear();
        frm->close();
        EXPECT_FALSE(frm->isVisible());
        EXPECT_TRUE(messages->calls().isEmpty());
    }
}

// Removing a line and deleting a sheet are decided before anything is
// asked: what cannot be done as things stand is told at once, without the
// question; what can is asked, never while the rows of the decision are
// locked, and decided again at the write.
TEST_F(EngRegulTest, RemovalsAndDeletionsAreDecidedBeforeTheyAreAsked)
{
    const qint64 paid = rows::Expense(ExpenseKind::Invoice, line, supplier, Money("100"));
    const qint64 free = rows::Expense(ExpenseKind::Invoice, line, supplier, Money("40"));
    const qint64 paidSheet = rows::UserSheet({paid}, Money("100"), QDate(2024, 3, 1));   // 0002
    const qint64 lastSheet = rows::UserSheet({free}, Money("40"), QDate(2024, 3, 2));    // 0003
    const qint64 order = Order({paid});
    const QString orderNumber = CommittedText(QStringLiteral("SELECT NO_MDT FROM ENT_MDT WHERE ID_MDT=:ID"), order);
    // A regularisation sheet of one order of one expense of the line, numbered next on the line.
    const auto regulSheet = [&] {
        return RegulSheet({Order({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("10"))})});
    };
    const qint64 regul = regulSheet();       // 0002
    const qint64 lastRegul = regulSheet();   // 0003
    qint64 laterRegul = -1;

    // Every message box, and whether a write operation was open under it.
    QList<MessageCall> told;
    QList<bool> locked;
    const MessageResponder previous = CurrentMessageResponder();
    SetMessageResponder([&](const MessageCall& call) {
        told << call;
        locked << DM->LURDO.inTransaction();
        return call.buttons.testFlag(MsgButton::Yes) ? int(mrYes) : int(mrOk);
    });
    const auto restore = qScopeGuard([&] { SetMessageResponder(previous); });

    const QString lineQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?");
    const QString expenseQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cette dépense ?");
    const QStringList deletionQuestions = {QStringLiteral("Etes-vous sûr de vouloir supprimer cette fiche ?"),
                                           QStringLiteral("Confirmez la suppression définitive de cette fiche ?")};
    const QString notLast = QStringLiteral("Seule la dernière fiche d'une imputation peut être supprimée !");
    const auto commitment = [] { return std::unique_ptr<TSheetWindow>(new TfrmEngagement()); };
    const auto regularisation = [] { return std::unique_ptr<TSheetWindow>(new TfrmEng_Regul()); };
    const auto lines = [](qint64 sheet) {
        return rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM DET_ENG WHERE ID_ENG=:ID"), {{"ID", sheet}})
               + rows::Scalar(QStringLiteral("SELECT COUNT(*) FROM DET_ENG_REG WHERE ID_ENG=:ID"), {{"ID", sheet}});
    };
    enum Action { RemoveLine, Delete };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TSheetWindow>()> make;
        qint64 sheet;
        Action action;
        std::function<void()> meanwhile;   // another user's change once the sheet is shown
        QStringList told;
        qint64 linesAfter;
    };
    const std::vector<Case> cases = {
        {"a paid expense's line", commitment, paidSheet, RemoveLine, [] {},
         {QStringLiteral("Cette dépense figure sur le mandat N° ") + orderNumber + QStringLiteral(" !\rRetrait impossible.")},
         1},
        {"a sheet no longer the last of its line", commitment, lastSheet, Delete,
         [&] { rows::UserSheet({rows::Expense(ExpenseKind::Invoice, line, supplier, Money("5"))}, Money("5"),
                               QDate(2024, 3, 3)); },
         {notLast}, 1},
        {"a regularisation line of a sheet given a visa", regularisation, regul, RemoveLine,
         [&] { Write([&] { rows::Exec(QStringLiteral("UPDATE ENT_ENG_REG SET NO_VISA='V-1' WHERE ID_ENG=:ID"),
                                      {{"ID", regul}}); }); },
         {QStringLiteral("Fiche visée, modification impossible !")}, 1},
        {"a regularisation sheet no longer the last of its line", regularisation, lastRegul, Delete,
         [&] { laterRegul = regulSheet(); }, {notLast}, 1},
        // What can be done is asked, then done.
        {"a free expense's line", commitment, lastSheet, RemoveLine, [] {}, {expenseQuestion}, 0},
        {"the last regularisation sheet", regularisation, -1, Delete, [] {}, deletionQuestions, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 sheet = c.sheet > 0 ? c.sheet : laterRegul;
        std::unique_ptr<TSheetWindow> frm = c.make();
        frm->IdEng = sheet;
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_EQ(frm->IdEng, sheet);
        c.meanwhile();
        told.clear();
        locked.clear();
        if (c.action == RemoveLine) {
            auto* grid = frm->findChild<QTableView*>(QStringLiteral("grdDep"));
            grid->setCurrentIndex(grid->model()->index(0, 0));
            frm->findChild<QToolButton*>(QStringLiteral("btnDelDet"))->click();
        } else {
            frm->btnDelete->click();
        }
        QStringList texts;
        for (const MessageCall& call : told)
            texts << call.text;
        EXPECT_EQ(texts, c.told);
        EXPECT_EQ(locked, QList<bool>(told.size(), false));
        EXPECT_EQ(lines(sheet), c.linesAfter);
        EXPECT_FALSE(DM->LURDO.inTransaction());
        frm.reset();
    }
}

// The kind dialog starts on the line's button: the fields showing the line
// take no focus and do not look like entries.
TEST_F(EngRegulTest, TheKindDialogStartsOnWhatTheUserCanChange)
{
    TfrmSelectReg dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(QApplication::focusWidget(), dialog.btnGetImp);
    for (QLineEdit* field : {dialog.edChap, dialog.edArt, dialog.edPar}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(field->palette().color(QPalette::Base), dialog.palette().color(QPalette::Window));
    }
    // Tab goes round the controls the user can change, never through the fields.
    for (int k = 0; k < 8; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << k;
    }
}

// The sheet-copy dialog gives each column the width its contents need: a large
// amount shows whole and every column is in view.
TEST_F(EngRegulTest, TheCopyDialogShowsEveryColumnAndWholeAmounts)
{
    TSheetStore sheets;
    TSheet moved;
    moved.number = QStringLiteral("0002");
    moved.date = QDate(2024, 4, 1);
    moved.idFnm = line;
    moved.objet = SheetObject::Economy;
    moved.amount = Money("3502207.55");
    moved.origin = SheetOrigin::Transfer;
    moved.idOrigine = 12;
    moved.visaNumber = QStringLiteral("V-1");
    moved.visaDate = QDate(2024, 4, 3);
    Write([&] { sheets.InsertMovementSheet(moved, LineObject::Transfer, line); });

    TfrmAddRegul_FE dialog;
    dialog.Origine = SheetOrigin::Transfer;
    dialog.IdFnm = line;
    dialog.show();
    QApplication::processEvents();
    QTableView* grid = dialog.grdEng;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const int columns = grid->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        SCOPED_TRACE(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        const QModelIndex index = grid->model()->index(0, c);
        const QString text = index.data().toString();
        QFont font = grid->font();
        if (const QVariant f = index.data(Qt::FontRole); f.isValid())
            font = f.value<QFont>();
        // The text and the cell's margins on either side (3 pixels each).
        EXPECT_GE(grid->columnWidth(c), QFontMetrics(font).horizontalAdvance(text) + 6);
        // In view: the column ends inside the grid's visible area.
        EXPECT_LE(grid->columnViewportPosition(c) + grid->columnWidth(c), grid->viewport()->width());
    }
    EXPECT_EQ(grid->model()->index(0, 5).data().toString(), QStringLiteral("3 502 207.55"));
    // The selected row on yellow.
    EXPECT_EQ(grid->palette().color(QPalette::Highlight), QColor(Qt::yellow));
}
