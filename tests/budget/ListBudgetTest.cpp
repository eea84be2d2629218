// The budget list, the chapter total and the line search dialog.
#include "budget/BudgetFixture.h"

#include "ui/ListRecordPattern.h"
#include "shell/UKivMain.h"
#include "ui/QueryTableModel.h"
#include "budget/UBudget.h"
#include "budget/UFindImput.h"
#include "budget/UListBudget.h"
#include "budget/UTotChap.h"
#include "common/PreviewDriver.h"
#include "common/ProgramFolder.h"
#include "common/SheetRows.h"
#include "controls/NumEdit.h"

#include <QAction>
#include <QToolButton>

#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

class BudgetList : public BudgetTest {
protected:
    void SetUp() override
    {
        BudgetTest::SetUp();
        // The heading line has no article, paragraph or amounts; the first test expects it as row
        // 0, bold on green-yellow.
        heading = AddLine(QStringLiteral("21-05"), QString(), QString(), QStringLiteral("Personnel"));
        // The first test reads these two amounts back in the Primitif column (3) and the
        // Modificatif column (5) of row 1.
        traitements = AddLine(QStringLiteral("21-05"), QStringLiteral("01"), QString(), QStringLiteral("Traitements"),
                              Money("1500000"), Money("-20000"));
        primes = AddLine(QStringLiteral("21-05"), QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("Primes"), Money("250000.5"));
        materiel = AddLine(QStringLiteral("22-01"), QStringLiteral("01"), QString(), QStringLiteral("Matériel"), Money("0"));
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture tears down, so it never outlives what
        // the base set up.
        list.reset();
        BudgetTest::TearDown();
    }
    void Open()
    {
        // Each call builds a new window on the current state of the lines, so a test adds any
        // extra line before calling Open.
        list = std::make_unique<TfrmListBudget>();
        list->show();
    }
    // Gives the ID_FNM of the model's current row, for comparison with the keys that AddLine
    // returned in SetUp.
    qint64 CurrentId() const { return list->model()->current().asInt(QStringLiteral("ID_FNM")); }
    QString Cell(int row, int column) const
    {
        // Gives the display text, so amounts come back formatted, for example 1500000 as "1 500
        // 000.00".
        return list->model()->data(list->model()->index(row, column)).toString();
    }

    qint64 heading = 0, traitements = 0, primes = 0, materiel = 0;
    std::unique_ptr<TfrmListBudget> list;
};

TEST_F(BudgetList, ShowsEveryLineInOrderWithHeadingsMarked)
{
    Open();
    QueryTableModel* m = list->model();
    // There is one row per line, in chapter, article and paragraph order: the 21-05 heading,
    // 21-05/01, 21-05/02/01, then 22-01/01.
    ASSERT_EQ(m->rowCount(), 4);
    // The count in the third status panel includes the heading row, so four lines give "4
    // Imputations".
    EXPECT_EQ(list->stBar->Panel(2), QStringLiteral("4 Imputations"));
    EXPECT_EQ(list->stBar->Panel(0), QStringLiteral("BUDGETIER"));
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Chap.", "Art.", "Par.", "Primitif", "Mt Régie", "Modificatif", "Intitulé"}));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("1 500 000.00"));
    EXPECT_EQ(Cell(1, 5), QStringLiteral("-20 000.00"));
    // The half unit of 250000.5 shows with two decimals, as .50.
    EXPECT_EQ(Cell(2, 3), QStringLiteral("250 000.50"));
    EXPECT_EQ(Cell(3, 6), QStringLiteral("Matériel"));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);

    // Chapter headings: bold on green-yellow; other rows keep the grid's colours.
    EXPECT_EQ(m->data(m->index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(239, 254, 188));
    EXPECT_TRUE(m->data(m->index(0, 3), Qt::FontRole).value<QFont>().bold());
    // Ordinary rows return no background at all (an invalid variant), so the view paints them with
    // its own palette.
    EXPECT_FALSE(m->data(m->index(1, 3), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m->data(m->index(1, 6), Qt::FontRole).value<QFont>().bold());
}

// The amount columns are as wide as the largest stored amount needs, and the
// title takes what is left: no amount is cut and no scroll bar pushes the
// chapter out of sight.
TEST_F(BudgetList, AmountsShowInFullAndTheTitleTakesTheRest)
{
    // Thirteen integer digits, in both signs, make the widest text an amount column can hold.
    AddLine(QStringLiteral("22-02"), QStringLiteral("01"), QString(), QStringLiteral("Le plus grand"),
            Money("9999999999999.99"), Money("-9999999999999.99"));
    Open();
    list->resize(1000, 500);
    QApplication::processEvents();
    QTableView* grid = list->grdBudget;
    // Widths are measured in bold, the font of heading rows, because that is the widest way an
    // amount is drawn.
    QFont bold = grid->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    EXPECT_GE(grid->columnWidth(3), metrics.horizontalAdvance(QStringLiteral("9 999 999 999 999.99")));
    EXPECT_GE(grid->columnWidth(5), metrics.horizontalAdvance(QStringLiteral("-9 999 999 999 999.99")));
    int shown = 0;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        shown += grid->columnWidth(c);
    // The column widths add up to no more than the viewport, which is why no horizontal scroll bar
    // appears.
    EXPECT_LE(shown, grid->viewport()->width());
    EXPECT_GT(grid->columnWidth(6), 200);
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
}

TEST_F(BudgetList, ReturnsFromTheAllocationWindowOnTheOpenedLineWithItsNewAmounts)
{
    Open();
    // The list is placed on the primes line first, so the allocation window opens on it and the
    // list has to come back to it.
    list->model()->locate({db::Value(primes)});
    // The handler runs when the next modal dialog opens, here the window opened by btnModif. It
    // edits and posts the amount, then moves to another record.
    OnNextModal([&](QDialog* d) {
        auto* frm = qobject_cast<TfrmBudget*>(d);
        ASSERT_NE(frm, nullptr);
        EXPECT_EQ(frm->IdFnm, primes);
        frm->btnEdit->click();
        frm->edMt_BP->selectAll();
        QTest::keyClicks(frm->edMt_BP, QStringLiteral("300000"));
        frm->edDateEng_BP->setText(QStringLiteral("02/01/2024"));
        frm->btnPost->click();
        frm->btnFirst->click();   // moving elsewhere inside does not change the list's line
        frm->close();
    });
    list->btnModif->click();
    // The messages are joined into the failure text, so a failed run shows what was said.
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(CurrentId(), primes);
    EXPECT_EQ(Cell(list->model()->currentRow(), 3), QStringLiteral("300 000.00"));
    // The amount is checked in the stored line as well as in the list, so the edit was posted and
    // not only displayed.
    EXPECT_EQ(Line(primes).bp, Money("300000"));
}

TEST_F(BudgetList, SearchAndChapterTotal)
{
    Open();
    struct { const char* chap; const char* art; const char* par; qint64 expected; } searches[] = {
        {"22-01", "01", "", materiel},
        {"21-05", "02", "01", primes},
        {"21-05", "", "", heading},
        {"22-01", "1", "", -1},   // whole values only
        {"", "", "", -1},         // OK by Enter with an empty chapter: the search runs and fails
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.chap);
        // The recorder is cleared on each pass, so the check below sees only this search's
        // message.
        messages->clear();
        // A failed search must leave the current row where it was, so the row before the search is
        // kept for comparison.
        const qint64 before = CurrentId();
        OnNextModal([&](QDialog* d) {
            auto* find = qobject_cast<TfrmFindImput*>(d);
            ASSERT_NE(find, nullptr);
            QTest::keyClicks(find->edChap, QString::fromLatin1(s.chap));
            // Focus is put on the article by hand. Five chapter characters move it there on their
            // own, but an empty chapter would leave focus in the chapter field.
            find->edArt->setFocus();
            QTest::keyClicks(find->edArt, QString::fromLatin1(s.art));
            QTest::keyClicks(find->edPar, QString::fromLatin1(s.par));
            // Return in the paragraph field accepts the dialog, as the FindImput test shows.
            QTest::keyClick(find->edPar, Qt::Key_Return);
        });
        list->btnFind->click();
        if (s.expected >= 0) {
            EXPECT_EQ(CurrentId(), s.expected);
            EXPECT_TRUE(messages->texts().isEmpty());
        } else {
            EXPECT_EQ(CurrentId(), before);
            EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Imputation introuvable !")});
        }
    }

    // The total of the current row's chapter.
    list->model()->locate({db::Value(primes)});
    QString shown;
    OnNextModal([&](QDialog* d) {
        auto* tot = qobject_cast<TfrmTotChap*>(d);
        ASSERT_NE(tot, nullptr);
        shown = tot->lChap->text() + QLatin1Char('=') + tot->lTotChap->text();
        QTest::keyClick(tot, Qt::Key_Escape);
    });
    list->mnDotChap->trigger();
    // The chapter total for 21-05 is 1 500 000 + 250 000.50 = 1 750 000.50. The heading adds
    // nothing and the -20 000 Modificatif is left out.
    EXPECT_EQ(shown, QStringLiteral("21-05=1 750 000.50"));
}

TEST_F(BudgetList, ChapterTotalCountsOnlyThePrimitiveBudgetsOfThatChapter)
{
    // The imprest parts and amending budgets are not part of it.
    Exec(QStringLiteral("UPDATE FNM SET MT_REGIE=999, MT_BS=888"));
    // The update is committed before any total window reads the lines.
    DM->CommitWork();
    struct { const char* chap; const char* total; } cases[] = {
        {"21-05", "1 750 000.50"},
        {"22-01", "0.00"},     // every line at 0
        {"23-09", "0.00"},     // no line at all
    };
    for (const auto& c : cases) {
        // A new window is built for each case. Chap is set before show(), and the labels are read
        // right after showing.
        TfrmTotChap tot;
        tot.Chap = QString::fromLatin1(c.chap);
        tot.show();
        EXPECT_EQ(tot.lChap->text(), QString::fromLatin1(c.chap));
        EXPECT_EQ(tot.lTotChap->text(), QString::fromUtf8(c.total)) << c.chap;
    }
}

TEST(FindImput, OkNeedsAChapterAndFieldsMoveOnByThemselves)
{
    TfrmFindImput find;
    find.show();
    find.activateWindow();
    // The test waits for an active window, so that focus changes and key clicks reach the fields.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
    EXPECT_TRUE(find.edChap->text().isEmpty());
    EXPECT_FALSE(find.btnOk->isEnabled());
    find.edChap->setFocus();
    QTest::keyClicks(find.edChap, QStringLiteral(" "));
    EXPECT_FALSE(find.btnOk->isEnabled());   // a blank chapter is no chapter
    // Backspace removes the space, leaving the chapter empty again. The next four characters then
    // enable Ok without moving focus.
    QTest::keyClick(find.edChap, Qt::Key_Backspace);
    QTest::keyClicks(find.edChap, QStringLiteral("21-0"));
    EXPECT_TRUE(find.btnOk->isEnabled());
    EXPECT_TRUE(find.edChap->hasFocus());
    QTest::keyClicks(find.edChap, QStringLiteral("5"));
    EXPECT_TRUE(find.edArt->hasFocus());     // five characters: on to the article
    QTest::keyClick(find.edArt, Qt::Key_Tab);
    EXPECT_TRUE(find.edArt->hasFocus());     // the Tab typed to leave the chapter does not move twice
    // Return in the article moves on to the paragraph instead of accepting. Return in the
    // paragraph then accepts.
    QTest::keyClick(find.edArt, Qt::Key_Return);
    EXPECT_TRUE(find.edPar->hasFocus());
    QTest::keyClick(find.edPar, Qt::Key_Return);
    EXPECT_EQ(find.result(), QDialog::Accepted);

    // A second dialog checks that Escape rejects and hides it.
    TfrmFindImput cancelled;
    cancelled.show();
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.isVisible());
}

TEST(BudgetMenu, MenuItemAndToolbarButtonOpenTheBudgetList)
{
    // Without the fixture, the test builds its own program folder, year database and message
    // recorder before the main window.
    ProgramFolder folder;
    YearDb year;
    MessageRecorder messages;
    TfrmKivMain main;
    const std::function<void()> openers[] = {
        [&] { main.mnBudget->trigger(); },
        [&] { main.btnBudget->click(); },
    };
    for (const auto& open : openers) {
        QString opened;
        // The handler records the dialog's class name and closes the dialog, so each opener
        // returns and the loop goes on.
        OnNextModal([&](QDialog* d) {
            opened = d->metaObject()->className();
            d->close();
        });
        open();
        EXPECT_EQ(opened, QStringLiteral("TfrmListBudget"));
    }
    EXPECT_TRUE(messages.texts().isEmpty());
}

// Each print item prints the sheet of the row's line, or on a chapter heading
// the chapter's recapitulative sheet; what cannot print says why.
TEST_F(BudgetList, PrintItemsPrintTheLinesSheetOrTheChaptersSheet)
{
    // Only traitements and primes get a primitive sheet, so no line has an amending sheet; the
    // last case depends on this.
    rows::PrimitiveSheet(traitements, Money("1500000"));
    rows::PrimitiveSheet(primes, Money("250000.5"));
    Open();
    struct Case {
        const char* what;
        int row;
        // The case holds a pointer to the window's QAction member, so one loop can trigger each
        // print item.
        QAction* TfrmListBudget::*item;
        const char* title;       // of the preview; empty: no preview
        const char* number;      // lNoFe printed
        const char* amount;      // lMontant printed
        const char* message;     // shown instead of a preview
    };
    const Case cases[] = {
        {"chapter, primitive", 0, &TfrmListBudget::mnFicheBP, "Fiche d'engagement - Economie", "0001", "1 750 000.50",
         ""},
        {"chapter, amending", 0, &TfrmListBudget::mnFicheBS_Pre, "", "", "", "Vueillez sélectionner un article SVP !"},
        {"article, primitive on stationery", 2, &TfrmListBudget::mnFicheBP_Pre, "Fiche d'engagement - Economie",
         "0001", "250 000.50", ""},
        {"article, primitive", 1, &TfrmListBudget::mnFicheBP, "Fiche d'engagement - Dépense", "0001", "1 500 000.00",
         ""},
        {"article without an amending sheet", 1, &TfrmListBudget::mnFicheBS, "", "", "",
         "Fiche d'engagement introuvable ! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages->clear();
        list->model()->setCurrentRow(c.row);
        QString title, number, amount;
        // An empty title means the item is expected to show a message instead of a preview.
        if (!*c.title) {
            (list.get()->*c.item)->trigger();
            EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(c.message)});
            continue;
        }
        // ReadNextPreview triggers the item and hands the preview shown to the reader. It returns
        // whether a preview appeared at all.
        const bool shown = ReadNextPreview([&] { (list.get()->*c.item)->trigger(); },
                                           [&](TfrmPreview& preview) {
                                               title = preview.Pages()->title;
                                               // The texts of every lNoFe element on page 0 are
                                               // joined, so a repeated element would show as a
                                               // longer string.
                                               number = preview.Pages()->page(0).textsOf(QStringLiteral("lNoFe")).join(QString());
                                               amount = preview.Pages()->page(0).textsOf(QStringLiteral("lMontant")).join(QString());
                                           });
        EXPECT_TRUE(shown);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(number, QLatin1String(c.number));
        EXPECT_EQ(amount, QLatin1String(c.amount));
        EXPECT_TRUE(messages->texts().isEmpty());
    }
}

} // namespace
