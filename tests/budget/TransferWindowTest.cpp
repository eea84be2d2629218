// The transfer window driven through its controls: a transfer typed, saved,
// changed and deleted; the refusals of the save; the credit policies; a stored
// transfer re-saved unchanged; a later sheet blocking change and delete; a
// failed save keeping the entry; the keys and the menu item.
#include "budget/PolicyDeletion.h"
#include "budget/RegulStore.h"
#include "budget/TransferFixture.h"

#include "budget/UVirement.h"
#include "common/PickerDriver.h"
#include "common/PreviewDriver.h"
#include "common/ProgramFolder.h"
#include "core/Routines.h"
#include "refdata/UListFNM.h"
#include "shell/UKivMain.h"
#include "ui/FormKit.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class TransferWindow : public TransferTest {
protected:
    void TearDown() override
    {
        frm.reset();
        TransferTest::TearDown();
    }
    void Open(qint64 idVir = -1)
    {
        frm = std::make_unique<TfrmVirement>();
        frm->IdVir = idVir;
        frm->show();
    }
    QString Mode() const { return frm->stBar->Panel(3); }

    // Picks the line in the nomenclature through the grid's "Ajouter" button.
    void PickLine(QPushButton* add, qint64 line)
    {
        OnNextModal([line](QDialog* d) {
            auto* picker = qobject_cast<TfrmListFNM*>(d);
            ASSERT_TRUE(picker != nullptr);
            ChooseRow(picker, QStringLiteral("ID_FNM"), line);
        });
        add->click();
    }
    // The amount editor open in the grid (closed editors wait for their deletion).
    static QLineEdit* Editor(TTransferGrid* grid)
    {
        for (QLineEdit* e : grid->findChildren<QLineEdit*>(QStringLiteral("edMontant")))
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Types `text` in the amount cell of the row as in a spreadsheet: a click
    // on the cell, selected already, then the keys, the first of which opens
    // the cell's editor in place of what it held (an empty amount: a blank,
    // erased); then leaves the cell.
    void TypeAmount(TTransferGrid* grid, int row, const QString& text, bool leave = true)
    {
        grid->setFocus();
        grid->setCurrentCell(row, TfrmVirement::colMontant);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
        QTest::keyClicks(grid, text.isEmpty() ? QStringLiteral(" ") : text.left(1));
        QLineEdit* editor = Editor(grid);
        ASSERT_TRUE(editor != nullptr) << "no editor in row " << row;
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text.mid(1));
        if (leave)
            Leave(editor);
    }
    // Enter in the editor: the cell takes the amount once the delegate's
    // queued commit has run.
    static void Leave(QLineEdit* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QString Cell(TTransferGrid* grid, int row, int column) const
    {
        return grid->model()->index(row, column).data().toString();
    }

    // The example transfer typed into a new entry.
    void TypeExample()
    {
        frm->btnAdd->click();
        // Today within the fiscal year is proposed.
        EXPECT_EQ(frm->edDate->text(), DateText(DefaultDate()));
        EXPECT_EQ(DefaultDate().year(), 2024);
        frm->edDate->setText(QStringLiteral("10/03/2024"));
        PickLine(frm->btnAddDep, giving);
        TypeAmount(frm->grdDep, 0, QStringLiteral("100000"));
        PickLine(frm->btnAddEco, receiving);
        TypeAmount(frm->grdEco, 0, QStringLiteral("60000"));
        PickLine(frm->btnAddEco, empty);
        TypeAmount(frm->grdEco, 1, QStringLiteral("40000"));
    }

    // A new transfer dated 10/03/2024: two giving lines and a receiving one,
    // each with its amount.
    using Typed = std::pair<qint64, const char*>;
    void TypeNew(const Typed& first, const Typed& second, const Typed& to)
    {
        frm->btnAdd->click();
        frm->edDate->setText(QStringLiteral("10/03/2024"));
        PickLine(frm->btnAddDep, first.first);
        TypeAmount(frm->grdDep, 0, QString::fromLatin1(first.second));
        PickLine(frm->btnAddDep, second.first);
        TypeAmount(frm->grdDep, 1, QString::fromLatin1(second.second));
        PickLine(frm->btnAddEco, to.first);
        TypeAmount(frm->grdEco, 0, QString::fromLatin1(to.second));
    }
    // Another user's transfer giving `amount` from the line, stored at once.
    void OtherUserGives(qint64 line, const char* amount)
    {
        Exec(QStringLiteral("INSERT INTO VIREMENT (ID_VIR, NOLINE, DATE_VIR, SENS, MONTANT, ID_FNM) "
                            "VALUES (900, 1, :D, :S, :M, :F)"),
             {{"D", QDate(2024, 3, 1)}, {"S", toDbValue(TransferSide::Giving)}, {"M", Money(amount)}, {"F", line}});
        DM->CommitWork();
    }
    // Saves, `respond` answering the n-th message (from 1); what was told.
    QStringList PostAnswering(const std::function<int(int, const MessageCall&)>& respond)
    {
        QStringList told;
        const MessageResponder previous = CurrentMessageResponder();
        SetMessageResponder([&](const MessageCall& call) {
            told << call.text;
            return respond(int(told.size()), call);
        });
        frm->btnPost->click();
        SetMessageResponder(previous);
        return told;
    }

    const QString CreditQuestion =
        QStringLiteral("Crédit insuffisant pour transférer !\rVoulez-vous, tout de même, continuer ?");
    std::unique_ptr<TfrmVirement> frm;
};

TEST_F(TransferWindow, TransferIsTypedSavedChangedAndDeleted)
{
    Open();
    EXPECT_EQ(Mode(), QStringLiteral("Affichage"));
    EXPECT_EQ(frm->stBar->Panel(0), QStringLiteral("BUDGETIER"));   // the user, not the database account
    EXPECT_EQ(frm->stBar->Panel(1), QStringLiteral("2024"));
    EXPECT_FALSE(frm->btnEdit->isEnabled());   // no transfer yet
    EXPECT_FALSE(frm->btnDelete->isEnabled());

    TypeExample();
    EXPECT_EQ(Mode(), QStringLiteral("Insertion"));
    EXPECT_EQ(Cell(frm->grdDep, 0, TfrmVirement::colMontant), QStringLiteral("100 000.00"));
    EXPECT_EQ(Cell(frm->grdEco, 1, TfrmVirement::colIntitule), QStringLiteral("Documentation"));
    EXPECT_EQ(frm->lTotDep->text(), QStringLiteral("100 000.00"));
    EXPECT_EQ(frm->lTotEco->text(), QStringLiteral("100 000.00"));
    frm->btnPost->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Mode(), QStringLiteral("Affichage"));
    const qint64 id = frm->IdVir;
    ASSERT_GT(id, 0);
    ASSERT_EQ(TransferRows(id).size(), 3u);
    EXPECT_EQ(TransferSheet(giving)->number, QStringLiteral("0002"));
    EXPECT_EQ(TransferSheet(empty)->number, QStringLiteral("0002"));
    EXPECT_EQ(frm->edDate->text(), QStringLiteral("10/03/2024"));
    EXPECT_TRUE(frm->btnEdit->isEnabled());

    // Changed: a receiving line removed, its amount moved to the other one.
    frm->btnEdit->click();
    EXPECT_EQ(Mode(), QStringLiteral("Edition"));
    const int emptyRow = Cell(frm->grdEco, 0, TfrmVirement::colIdFnm) == QString::number(empty) ? 0 : 1;
    frm->grdEco->setCurrentCell(emptyRow, TfrmVirement::colMontant);
    frm->btnDelEco->click();   // the question is answered Yes
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")});
    EXPECT_EQ(Cell(frm->grdEco, 0, TfrmVirement::colIdFnm), QString::number(receiving));
    EXPECT_TRUE(Cell(frm->grdEco, 1, TfrmVirement::colIdFnm).isEmpty());
    TypeAmount(frm->grdEco, 0, QStringLiteral("100000"));
    messages->clear();
    frm->btnPost->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(frm->IdVir, id);
    ASSERT_EQ(TransferRows(id).size(), 2u);
    EXPECT_EQ(TransferSheet(receiving)->amount, Money("100000"));
    EXPECT_EQ(TransferSheet(receiving)->number, QStringLiteral("0002"));
    EXPECT_FALSE(TransferSheet(empty).has_value());

    // Deleted, after its question: rows and sheets go.
    frm->btnDelete->click();
    EXPECT_EQ(messages->texts().last(),
              QStringLiteral("Etes-vous sûr de vouloir supprimer ce transfert et tous les engagements y afférents ?"));
    EXPECT_TRUE(TransferRows(id).empty());
    EXPECT_FALSE(TransferSheet(giving).has_value());
    EXPECT_FALSE(TransferSheet(receiving).has_value());
    EXPECT_EQ(frm->IdVir, 0);
    EXPECT_FALSE(frm->btnDelete->isEnabled());
}

TEST_F(TransferWindow, AmountsAreReformattedAndTypingOnlyMovesTheTotals)
{
    Open();
    frm->btnAdd->click();
    PickLine(frm->btnAddDep, giving);
    TypeAmount(frm->grdDep, 0, QStringLiteral("1500.5"), false);
    EXPECT_EQ(frm->lTotDep->text(), QStringLiteral("1 500.50"));   // while typing
    Leave(Editor(frm->grdDep));
    EXPECT_EQ(Cell(frm->grdDep, 0, TfrmVirement::colMontant), QStringLiteral("1 500.50"));
    TypeAmount(frm->grdDep, 0, QStringLiteral("2.008"));
    EXPECT_EQ(Cell(frm->grdDep, 0, TfrmVirement::colMontant), QStringLiteral("2.01"));   // rounded once, shown
    TypeAmount(frm->grdDep, 0, QStringLiteral("abc"));
    EXPECT_TRUE(Cell(frm->grdDep, 0, TfrmVirement::colMontant).isEmpty());
    EXPECT_EQ(frm->lTotDep->text(), QStringLiteral("0.00"));

    // A row without a line cannot be typed in.
    frm->grdDep->setCurrentCell(3, TfrmVirement::colMontant);
    frm->grdDep->edit(frm->grdDep->currentIndex());
    EXPECT_EQ(Editor(frm->grdDep), nullptr);

    // The same line in the other grid is refused.
    PickLine(frm->btnAddEco, giving);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("L'imputation est déjà dans l'une des grilles !\rLigne : 1")});
    EXPECT_TRUE(Cell(frm->grdEco, 0, TfrmVirement::colChap).isEmpty());

    // Removing a line leaves the new entry in insert mode.
    messages->clear();
    frm->grdDep->setCurrentCell(0, TfrmVirement::colMontant);
    frm->btnDelDep->click();
    EXPECT_EQ(Mode(), QStringLiteral("Insertion"));
    EXPECT_TRUE(Cell(frm->grdDep, 0, TfrmVirement::colChap).isEmpty());

    // Esc asks before dropping the entry; No keeps it.
    messages->clear();
    messages->answer(mrNo);
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir annuler ?")});
    EXPECT_EQ(Mode(), QStringLiteral("Insertion"));
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_EQ(Mode(), QStringLiteral("Affichage"));
}

// An amount is kept as typed or refused visibly: a comma is the decimal
// point; a key or a paste that would take an amount past the largest the
// column holds, or a paste that is no one amount, is refused whole with the
// amount fields' message, the cell keeping what it held.
TEST_F(TransferWindow, ACommaIsTheDecimalPointAndTooLargeAnAmountIsRefusedWithAMessage)
{
    Open();
    frm->btnAdd->click();
    PickLine(frm->btnAddDep, giving);
    TypeAmount(frm->grdDep, 0, QStringLiteral("45,6"));
    EXPECT_EQ(Cell(frm->grdDep, 0, TfrmVirement::colMontant), QStringLiteral("45.60"));
    EXPECT_EQ(frm->lTotDep->text(), QStringLiteral("45.60"));
    EXPECT_TRUE(messages->texts().isEmpty());

    TypeAmount(frm->grdDep, 0, QStringLiteral("9999999999999"), false);
    QLineEdit* editor = Editor(frm->grdDep);
    ASSERT_TRUE(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_9);
    QCoreApplication::processEvents();   // the message, once the key was handled
    EXPECT_EQ(messages->texts(), QStringList{AmountTooLargeText()});
    EXPECT_EQ(editor->text(), QStringLiteral("9999999999999"));
    EXPECT_EQ(frm->lTotDep->text(), QStringLiteral("9 999 999 999 999.00"));

    messages->clear();
    editor->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("10 000 000 000 000,00"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->texts(), QStringList{AmountTooLargeText()});
    EXPECT_EQ(editor->text(), QStringLiteral("9999999999999"));

    // A paste of two decimal separators is no one amount: refused whole, told.
    messages->clear();
    editor->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("1.234,56"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->texts(), QStringList{AmountUnreadableText()});
    EXPECT_EQ(editor->text(), QStringLiteral("9999999999999"));
    Leave(editor);
    EXPECT_EQ(Cell(frm->grdDep, 0, TfrmVirement::colMontant), QStringLiteral("9 999 999 999 999.00"));
}

TEST_F(TransferWindow, SaveRefusals)
{
    Open();
    struct Case {
        const char* date;
        const char* giving;
        const char* receiving;
        const char* message;
    };
    const Case cases[] = {
        {"31/02/2024", "100", "100", "La Date du transfert est incorrecte  !"},
        {"10/03/2023", "100", "100", "La date du transfert ne correspond pas à l'exercice en cours !"},
        {"10/03/2024", "", "100", "Le montant de l'imputation n'est  pas numérique !"},
        {"10/03/2024", "-5", "100", "Le Montant doit supérieur à zéro !"},
        {"10/03/2024", "100", "0", "Le Montant doit supérieur à zéro !"},
        {"10/03/2024", "100000", "99999", "Les Montants des imputations sont différents !"},
    };
    frm->btnAdd->click();
    PickLine(frm->btnAddDep, giving);
    PickLine(frm->btnAddEco, receiving);
    for (const Case& c : cases) {
        messages->clear();
        frm->edDate->setText(QString::fromLatin1(c.date));
        TypeAmount(frm->grdDep, 0, QString::fromLatin1(c.giving));
        TypeAmount(frm->grdEco, 0, QString::fromLatin1(c.receiving));
        frm->btnPost->click();
        EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        EXPECT_EQ(Mode(), QStringLiteral("Insertion"));
    }
    // An empty grid: its total is 0.
    messages->clear();
    frm->grdEco->setCurrentCell(0, TfrmVirement::colMontant);
    frm->btnDelEco->click();
    messages->clear();
    TypeAmount(frm->grdDep, 0, QStringLiteral("100"));
    frm->btnPost->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Le Montant doit être non nul !")});
    EXPECT_EQ(Committed().isOpen(), true);
    db::Query q(Committed(), QStringLiteral("SELECT COUNT(*) AS N FROM VIREMENT"));
    q.open();
    EXPECT_EQ(q.asInt(QStringLiteral("N")), 0);
}

TEST_F(TransferWindow, CreditPoliciesOnAShortGivingLine)
{
    // 250 000.00 paid of 300 000.00: giving 60 000.00 is short, 50 000.00 is not.
    Paid(giving, Money("250000"), QDate(2024, 2, 1));
    struct Case {
        int policy;
        const char* amount;
        int answer;               // to the policy's question
        QStringList messages;
        bool saved;
    };
    const QString shortInfo = QStringLiteral("Crédit insuffisant pour procéder à ce transfert !");
    const QString question = QStringLiteral("Crédit insuffisant pour transférer !\rVoulez-vous, tout de même, continuer ?");
    const QString refusal = QStringLiteral("Le crédit alloué est insuffisant !\rImputation : 22-01 01 ");
    const Case cases[] = {
        {0, "60000", mrYes, {}, true},
        {1, "60000", mrYes, {shortInfo, refusal}, false},
        {1, "50000", mrYes, {}, true},
        {2, "60000", mrNo, {question, refusal}, false},
        {2, "60000", mrYes, {question}, true},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        DecisionTransfer = std::uint8_t(c.policy);
        frm->btnAdd->click();
        // Today within the fiscal year is proposed.
        EXPECT_EQ(frm->edDate->text(), DateText(DefaultDate()));
        EXPECT_EQ(DefaultDate().year(), 2024);
        frm->edDate->setText(QStringLiteral("10/03/2024"));
        PickLine(frm->btnAddDep, giving);
        TypeAmount(frm->grdDep, 0, QString::fromLatin1(c.amount));
        PickLine(frm->btnAddEco, receiving);
        TypeAmount(frm->grdEco, 0, QString::fromLatin1(c.amount));
        messages->clear();
        messages->answer(c.answer);
        frm->btnPost->click();
        EXPECT_EQ(messages->texts(), c.messages);
        EXPECT_EQ(Mode(), c.saved ? QStringLiteral("Affichage") : QStringLiteral("Insertion"));
        if (c.saved) {
            // Deleted again, so that the next case starts from the same credit.
            messages->answer(mrYes);
            frm->btnDelete->click();
        } else {
            frm->btnCancel->click();   // the question is answered Yes
        }
        messages->clear();
    }
}

// A line the transfer gave to, paid up to what it received, loses it when the
// transfer gives it less or goes: the save and the deletion meet the transfer
// policy for that line, the deletion before its own question, so that only a
// deletion that can be made is asked about.
TEST_F(TransferWindow, ALineReceivingLessMeetsTheTransferPolicy)
{
    TTransfer stored;
    stored.date = QDate(2024, 3, 10);
    stored.giving = {Row(giving, "22-01", "40000")};
    stored.receiving = {Row(empty, "22-01", "40000")};
    const qint64 id = SaveTransfer(stored);
    Paid(empty, Money("40000"), QDate(2024, 4, 1));
    const QString shortInfo = QStringLiteral("Crédit insuffisant pour procéder à ce transfert !");
    const QString refusal = QStringLiteral("Le crédit alloué est insuffisant !\rImputation : 22-01 03 ");
    const QString deletion =
        QStringLiteral("Etes-vous sûr de vouloir supprimer ce transfert et tous les engagements y afférents ?");
    Open(id);

    // Lowered to 1 000.00 under the refusing policy: refused on its row.
    DecisionTransfer = 1;
    frm->btnEdit->click();
    TypeAmount(frm->grdDep, 0, QStringLiteral("1000"));
    TypeAmount(frm->grdEco, 0, QStringLiteral("1000"));
    messages->clear();
    frm->btnPost->click();
    EXPECT_EQ(messages->texts(), (QStringList{shortInfo, refusal}));
    EXPECT_EQ(Mode(), QStringLiteral("Edition"));
    EXPECT_EQ(frm->grdEco->currentIndex().row(), 0);
    EXPECT_EQ(TransferRows(id).back().amount, Money("40000"));
    messages->answer(mrYes);
    frm->btnCancel->click();

    DeleteUnderPolicies(
        {
            {1, mrYes, {shortInfo, refusal}, false},
            {2, mrNo, {CreditQuestion, refusal}, false},
            {2, mrYes, {CreditQuestion, deletion}, true},
        },
        DecisionTransfer, *messages, frm->btnDelete,
        [&](const PolicyDeletion& c) { EXPECT_EQ(TransferRows(id).empty(), c.deleted); });
    EXPECT_FALSE(TransferSheet(empty).has_value());
}

// The credit is tested again inside the saving transaction: a line another
// user gave credit away from while the first question was on screen is found
// short there, and its question asked before anything is written.
TEST_F(TransferWindow, ALineGivenAwayWhileAQuestionIsOnScreenIsAskedInTurn)
{
    // 50 000.00 free on each giving line: the first gives 30 000.00, the
    // second 60 000.00; meanwhile another user gives 30 000.00 from the first.
    Paid(giving, Money("250000"), QDate(2024, 2, 1));
    DecisionTransfer = 2;
    const QString refusal = QStringLiteral("Le crédit alloué est insuffisant !\rImputation : 22-01 02 ");
    Open();
    for (const int second : {int(mrNo), int(mrYes)}) {
        SCOPED_TRACE(second);
        TypeNew({receiving, "30000"}, {giving, "60000"}, {empty, "90000"});
        const QStringList told = PostAnswering([&](int n, const MessageCall& call) {
            if (n == 1)
                OtherUserGives(receiving, "30000");
            return n == 1 ? int(mrYes) : call.buttons.testFlag(MsgButton::Yes) ? second : int(mrOk);
        });
        const QStringList expected = second == mrNo ? QStringList{CreditQuestion, CreditQuestion, refusal}
                                                    : QStringList{CreditQuestion, CreditQuestion};
        EXPECT_EQ(told, expected);
        EXPECT_EQ(Mode(), second == mrNo ? QStringLiteral("Insertion") : QStringLiteral("Affichage"));
        EXPECT_EQ(TransferSheet(empty).has_value(), second == mrYes);
        if (second == mrNo) {
            db::Query rows(Committed(), QStringLiteral("SELECT COUNT(*) AS N FROM VIREMENT"));
            rows.open();
            EXPECT_EQ(rows.asInt(QStringLiteral("N")), 1);   // the other user's alone
            messages->answer(mrYes);
            frm->btnCancel->click();
            Exec(QStringLiteral("DELETE FROM VIREMENT"));
            DM->CommitWork();
        }
    }
}

// The save tried again after such a question still refuses to write over the
// transfer when another user changed it while the question was on screen.
TEST_F(TransferWindow, ATransferChangedWhileTheSecondTryIsAskedIsNotWrittenOver)
{
    Paid(giving, Money("250000"), QDate(2024, 2, 1));
    DecisionTransfer = 2;
    Open();
    TypeNew({giving, "10000"}, {receiving, "30000"}, {empty, "40000"});
    frm->btnPost->click();
    ASSERT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    const qint64 id = frm->IdVir;

    // The second line now gives more than it holds: its question; meanwhile
    // another user gives from the first line, which the locked test finds
    // short: its question; meanwhile the transfer itself is changed.
    frm->btnEdit->click();
    TypeAmount(frm->grdDep, 1, QStringLiteral("60000"));
    TypeAmount(frm->grdEco, 0, QStringLiteral("70000"));
    const QStringList told = PostAnswering([&](int n, const MessageCall&) {
        if (n == 1)
            OtherUserGives(giving, "45000");
        if (n == 2) {
            Exec(QStringLiteral("UPDATE VIREMENT SET DATEM=:D WHERE ID_VIR=:ID AND NOLINE=1"),
                 {{"D", QDate(2024, 3, 2)}, {"ID", id}});
            DM->CommitWork();
        }
        return n <= 2 ? int(mrYes) : int(mrNo);
    });
    const QStringList expected{CreditQuestion, CreditQuestion, TEditorWindow::RowChangedQuestion};
    EXPECT_EQ(told, expected);
    EXPECT_EQ(Mode(), QStringLiteral("Edition"));
    const auto rows = TransferRows(id);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].amount, Money("30000"));
    EXPECT_EQ(TransferSheet(receiving)->amount, Money("30000"));
}

TEST_F(TransferWindow, StoredTransferIsNotCountedAgainstItselfButALaterSheetBlocksIt)
{
    // The giving line's credit is used to the last dinar by the transfer.
    Paid(giving, Money("200000"), QDate(2024, 2, 1));
    DecisionTransfer = 1;
    Open();
    TypeExample();
    frm->btnPost->click();
    ASSERT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    const qint64 id = frm->IdVir;

    // Re-saved unchanged under the refusing policy: accepted.
    frm->btnEdit->click();
    frm->btnPost->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Mode(), QStringLiteral("Affichage"));
    EXPECT_EQ(TransferRows(id).size(), 3u);

    // A later commitment on the giving line: its amount cannot be typed, and
    // neither the save nor the deletion goes through.
    AddUserSheet(giving, QStringLiteral("0003"), Money("10"));
    frm->btnEdit->click();
    frm->grdDep->setCurrentCell(0, TfrmVirement::colMontant);
    frm->grdDep->edit(frm->grdDep->currentIndex());
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("La fiche d'engagement liée à l'imputation sélectionnée "
                                                            "n'est pas la dernière !\rSuppression impossible.")});
    EXPECT_EQ(Editor(frm->grdDep), nullptr);
    const QString notLast = QStringLiteral("Une ou plusieurs fiches d'engagement liées à ce virement ne peuvent pas "
                                           "être supprimées du fait qu'elles ne sont pas les dérnières !\rVeuillez vérifier SVP.");
    messages->clear();
    frm->btnPost->click();
    EXPECT_EQ(messages->texts(), QStringList{notLast});
    EXPECT_EQ(Mode(), QStringLiteral("Edition"));
    frm->btnCancel->click();
    messages->clear();
    frm->btnDelete->click();
    EXPECT_EQ(messages->texts(), QStringList{notLast});
    EXPECT_EQ(TransferRows(id).size(), 3u);
    EXPECT_TRUE(TransferSheet(giving).has_value());
}

// A transfer a regularisation sheet copied goes only once the copy's line is
// removed: its deletion is refused before its question, which is asked only
// about a deletion that can be made.
TEST_F(TransferWindow, AHeldTransfersDeletionIsRefusedBeforeItsQuestion)
{
    const qint64 id = SaveTransfer(Example());
    qint64 regul = 0;
    {
        TRegulStore store;
        TWriteGuard write;
        TRegulSheet s;
        s.date = QDate(2024, 6, 1);
        regul = store.Insert(s);
        store.CopySheet(regul, TransferSheet(receiving)->id, SheetOrigin::Transfer);
        write.Commit();
    }
    Open(id);
    messages->clear();
    messages->answer(mrYes);
    frm->btnDelete->click();
    ASSERT_EQ(messages->texts().size(), 1) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages->texts().first().startsWith(QStringLiteral("Ce transfert figure sur la fiche de "
                                                                    "régularisation N° ")));
    EXPECT_EQ(TransferRows(id).size(), 3u);
    EXPECT_EQ(frm->IdVir, id);
}

// Whether the transfer's sheets are still the last of their lines is asked
// again inside the deleting transaction: a later sheet given to a line while
// the question was on screen keeps the transfer and its sheets.
TEST_F(TransferWindow, ALaterSheetGivenWhileTheDeletionIsAskedKeepsTheTransfer)
{
    Open();
    TypeExample();
    frm->btnPost->click();
    ASSERT_EQ(Mode(), QStringLiteral("Affichage")) << messages->texts().join(QLatin1Char('|')).toStdString();
    const qint64 id = frm->IdVir;
    QStringList told;
    const MessageResponder previous = CurrentMessageResponder();
    SetMessageResponder([&](const MessageCall& call) {
        told << call.text;
        if (call.buttons.testFlag(MsgButton::Yes)) {
            AddUserSheet(giving, QStringLiteral("0003"), Money("10"));
            return int(mrYes);
        }
        return int(mrOk);
    });
    frm->btnDelete->click();
    SetMessageResponder(previous);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.last(), QStringLiteral("Une ou plusieurs fiches d'engagement liées à ce virement ne peuvent pas "
                                          "être supprimées du fait qu'elles ne sont pas les dérnières !\rVeuillez "
                                          "vérifier SVP."));
    EXPECT_EQ(TransferRows(id).size(), 3u);
    EXPECT_TRUE(TransferSheet(giving).has_value());
    EXPECT_EQ(frm->IdVir, id);
}

TEST_F(TransferWindow, AFailedSaveKeepsTheEntryAndTheStoredTransfer)
{
    Open();
    TypeExample();
    frm->btnPost->click();
    const qint64 id = frm->IdVir;
    // The engine refuses a transfer row of 13.00.
    Exec(QStringLiteral("CREATE EXCEPTION E_TEST_VIR 'Montant refusé'"));
    Exec(QStringLiteral("CREATE TRIGGER VIREMENT_TEST FOR VIREMENT BEFORE INSERT AS BEGIN "
                        "IF (NEW.MONTANT = 13) THEN EXCEPTION E_TEST_VIR; END"));
    DM->CommitWork();

    const qint64 fourth = AddLine(QStringLiteral("22-01"), QStringLiteral("04"), QString(), QStringLiteral("Loyers"),
                                  Money("1000"));
    frm->btnEdit->click();
    PickLine(frm->btnAddDep, fourth);
    TypeAmount(frm->grdDep, 1, QStringLiteral("13"));
    TypeAmount(frm->grdEco, 0, QStringLiteral("60013"));
    messages->clear();
    frm->btnPost->click();
    ASSERT_EQ(messages->calls().size(), 1);
    EXPECT_TRUE(messages->calls()[0].standard);   // the engine's error, in the standard box
    EXPECT_EQ(Mode(), QStringLiteral("Edition"));
    EXPECT_EQ(Cell(frm->grdDep, 1, TfrmVirement::colMontant), QStringLiteral("13.00"));
    const auto rows = TransferRows(id);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].amount, Money("60000"));
    EXPECT_EQ(TransferSheet(receiving)->amount, Money("60000"));
    EXPECT_FALSE(TransferSheet(fourth).has_value());
}

// A transfer another user changed since it was shown is not written over: the
// save is refused, the entry kept; on request the stored transfer is shown.
TEST_F(TransferWindow, ASaveNeverUndoesAnotherUsersChange)
{
    Open();
    TypeExample();
    frm->btnPost->click();
    const qint64 id = frm->IdVir;
    frm->btnEdit->click();
    frm->edDate->setText(QStringLiteral("11/03/2024"));
    {
        db::Query other(Committed(), QStringLiteral("UPDATE VIREMENT SET DATE_VIR=:D WHERE ID_VIR=:ID"));
        other.setParam(QStringLiteral("D"), QDate(2024, 3, 20));
        other.setParam(QStringLiteral("ID"), id);
        other.exec();
    }
    Committed();   // commits the other user's change
    messages->clear();
    messages->answer(mrYes);
    frm->btnPost->click();
    EXPECT_EQ(messages->texts(), QStringList{TEditorWindow::RowChangedQuestion});
    EXPECT_EQ(TransferRows(id)[0].date, QDate(2024, 3, 20));
    EXPECT_EQ(Mode(), QStringLiteral("Affichage"));
    EXPECT_EQ(frm->edDate->text(), QStringLiteral("20/03/2024"));

    messages->clear();
    frm->btnEdit->click();
    frm->edDate->setText(QStringLiteral("11/03/2024"));
    frm->btnPost->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TransferRows(id)[0].date, QDate(2024, 3, 11));
}

TEST(TransferMenu, MenuItemOpensTheTransfers)
{
    ProgramFolder folder;
    YearDb year;
    MessageRecorder messages;
    TfrmKivMain main;
    EXPECT_EQ(ClassOfNextModal([&] { main.mnTransfert->trigger(); }), QStringLiteral("TfrmVirement"));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(StopPendingModalWatches());
}

// The sheet items print the sheet of the selected row's line on its side, the
// statement the whole transfer; a grid without a selected line says so.
TEST_F(TransferWindow, PrintItemsPrintTheSelectedRowsSheetAndTheStatement)
{
    Open(SaveTransfer(Example()));
    struct Case {
        const char* what;
        TTransferGrid* TfrmVirement::*grid;
        int row;
        QAction* TfrmVirement::*item;
        QString control;
        QStringList texts;
    };
    const Case cases[] = {
        {"giving row", &TfrmVirement::grdDep, 0, &TfrmVirement::mnFicheDep, QStringLiteral("lObjet|lOldSolde|lNewSolde"),
         {QStringLiteral("DEPENSE"), QStringLiteral("300 000.00"), QStringLiteral("200 000.00")}},
        {"receiving row on stationery", &TfrmVirement::grdEco, 0, &TfrmVirement::mnFicheEcoPre,
         QStringLiteral("lObjet|lOldSolde|lNewSolde"),
         {QStringLiteral("ECONOMIE"), QStringLiteral("50 000.00"), QStringLiteral("110 000.00")}},
        {"statement", &TfrmVirement::grdDep, 0, &TfrmVirement::mnEtatVir, QStringLiteral("lCrInit|lCrRev"),
         {QStringLiteral("300 000.00"), QStringLiteral("50 000.00"), QStringLiteral("0.00"), QStringLiteral("200 000.00"),
          QStringLiteral("110 000.00"), QStringLiteral("40 000.00")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (frm.get()->*c.grid)->setCurrentCell(c.row, TfrmVirement::colChap);
        QStringList texts;
        EXPECT_TRUE(ReadNextPreview([&] { (frm.get()->*c.item)->trigger(); },
                                    [&](TfrmPreview& preview) {
                                        for (const QString& control : c.control.split(QLatin1Char('|')))
                                            texts << preview.Pages()->page(0).textsOf(control);
                                    }));
        EXPECT_EQ(texts, c.texts);
    }
    messages->clear();
    frm->grdDep->setCurrentCell(3, TfrmVirement::colChap);
    frm->mnFicheDep->trigger();
    EXPECT_EQ(messages->texts(),
              QStringList{QStringLiteral("Veuillez sélectionner une ligne dans la grille des dépenses SVP !")});
}

} // namespace
