// The financial-situation window: its settings, the period checks, a display
// with its grid and totals bar, the recap on a quarter, and the workbook export
// read back from the file.
#include "budget/SituationFixture.h"
#include "budget/XlsxReader.h"

#include "budget/UModifSF.h"
#include "budget/USF.h"
#include "common/ModalDriver.h"
#include "common/PreviewDriver.h"
#include "controls/NumEdit.h"
#include "reports/UPaper.h"
#include "common/ProgramFolder.h"
#include "shell/UKivMain.h"
#include "core/IniFile.h"
#include "core/Routines.h"
#include "platform/DocumentOpener.h"
#include "ui/ListRecordPattern.h"
#include "ui/QueryTableModel.h"
#include "ui/UProgress.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Runs an action once, when a progress window's gauge reaches its end: a
// display has then written and committed its situation.
class AtProgressEnd : public QObject {
public:
    explicit AtProgressEnd(std::function<void()> action) : m_action(std::move(action)) { qApp->installEventFilter(this); }
    ~AtProgressEnd() override { qApp->removeEventFilter(this); }
    bool ran() const { return !m_action; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* progress = qobject_cast<TfrmProgress*>(watched);
        if (progress && event->type() == QEvent::Show)
            connect(progress->myGauge, &QProgressBar::valueChanged, this, [this, progress](int value) {
                if (value == progress->myGauge->maximum() && m_action)
                    std::exchange(m_action, nullptr)();
            });
        return false;
    }

private:
    std::function<void()> m_action;
};

class SituationWindow : public SituationTest {
protected:
    void SetUp() override
    {
        SituationTest::SetUp();
        platform::SetDocumentOpener([this](const QString& path) {
            opened << path;
            return openerWorks;
        });
    }
    void TearDown() override
    {
        frm.reset();
        platform::SetDocumentOpener({});
        SituationTest::TearDown();
    }
    void Open()
    {
        frm = std::make_unique<TfrmSF>();
        frm->show();
    }
    void Period(int view, const QDate& start, const QDate& end)
    {
        Period(view, DateText(start), DateText(end));
    }
    // The two dates as typed.
    void Period(int view, const QString& start, const QString& end)
    {
        frm->cmbSection->setCurrentIndex(view);
        for (auto [field, text] : {std::pair(frm->edDateD, start), std::pair(frm->edDateF, end)}) {
            field->clear();
            QTest::keyClicks(field, text);
        }
    }
    QString Ini(const char* key) { return IniReadString(IniPath, QStringLiteral("SIT_FIN"), QString::fromLatin1(key)); }
    // The window's print: the texts of each of `controls` on its first page.
    QHash<QString, QStringList> Printed(const QStringList& controls)
    {
        QHash<QString, QStringList> texts;
        EXPECT_TRUE(ReadNextPreview([&] { frm->btnPrint->click(); },
                                    [&](TfrmPreview& preview) {
                                        for (const QString& control : controls)
                                            texts[control] = preview.Pages()->page(0).textsOf(control);
                                    }));
        return texts;
    }

    std::unique_ptr<TfrmSF> frm;
    QStringList opened;
    bool openerWorks = true;
};

TEST_F(SituationWindow, SettingsAreReadWhenShownAndWrittenWhenClosed)
{
    const QDate today = QDate::currentDate();
    Open();
    EXPECT_EQ(frm->cmbSection->currentIndex(), 1);
    EXPECT_EQ(frm->cmbEng->currentIndex(), 0);
    EXPECT_EQ(frm->cmbMdt->currentIndex(), 0);
    EXPECT_EQ(frm->cmbPeriode->currentIndex(), today.month() <= 6 ? 0 : today.month() <= 9 ? 1 : 2);
    EXPECT_EQ(frm->edDateD->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(frm->edDateF->text(), DateText(DefaultDate()));
    EXPECT_TRUE(frm->lTotAll->text().isEmpty() || frm->lTotAll->text() == QStringLiteral("0.00"));
    EXPECT_FALSE(frm->btnPrint->isEnabled());   // nothing displayed yet
    EXPECT_FALSE(frm->mnExcel->isEnabled());

    frm->cmbSection->setCurrentIndex(svRecap);
    frm->cmbEng->setCurrentIndex(2);
    frm->cmbMdt->setCurrentIndex(1);
    frm->cmbPeriode->setCurrentIndex(3);
    frm->edDateD->setText(QStringLiteral("3/2/2024"));
    frm->edDateF->setText(QStringLiteral("05/04/2024"));
    frm->close();
    EXPECT_EQ(Ini("SECTION"), QStringLiteral("3"));
    EXPECT_EQ(Ini("ENG"), QStringLiteral("2"));
    EXPECT_EQ(Ini("MDT"), QStringLiteral("1"));
    EXPECT_EQ(Ini("PERIODE"), QStringLiteral("3"));
    EXPECT_EQ(Ini("DATE_D"), QStringLiteral("03/02/2024"));
    EXPECT_EQ(Ini("DATE_F"), QStringLiteral("05/04/2024"));

    // Shown again: the same choices; the recap shows the quarter in place of the dates.
    Open();
    EXPECT_EQ(frm->cmbSection->currentIndex(), svRecap);
    EXPECT_EQ(frm->cmbEng->currentIndex(), 2);
    EXPECT_EQ(frm->cmbPeriode->currentIndex(), 3);
    EXPECT_EQ(frm->edDateD->text(), QStringLiteral("03/02/2024"));
    EXPECT_TRUE(frm->cmbPeriode->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{frm->edDateD, frm->btnGetDateD, frm->edDateF, frm->btnGetDateF})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    frm->cmbSection->setCurrentIndex(svSection1);
    EXPECT_FALSE(frm->cmbPeriode->isVisible());
    EXPECT_TRUE(frm->edDateD->isVisible());
    EXPECT_TRUE(frm->btnGetDateF->isVisible());

    // Unreadable values fall back on the defaults; a date not typed as one is
    // not kept.
    frm->edDateF->setText(QStringLiteral("31/13/2024"));
    frm->close();
    IniWriteString(IniPath, QStringLiteral("SIT_FIN"), QStringLiteral("SECTION"), QStringLiteral("9"));
    IniWriteString(IniPath, QStringLiteral("SIT_FIN"), QStringLiteral("DATE_D"), QStringLiteral("31/02/2024"));
    EXPECT_EQ(Ini("DATE_F"), QString());
    // A date remembered in another year (before a switch of year) is not kept either.
    IniWriteString(IniPath, QStringLiteral("SIT_FIN"), QStringLiteral("DATE_F"), QStringLiteral("05/04/2023"));
    Open();
    EXPECT_EQ(frm->cmbSection->currentIndex(), 1);
    EXPECT_EQ(frm->edDateD->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(frm->edDateF->text(), DateText(DefaultDate()));
}

TEST_F(SituationWindow, ThePeriodMustBeOrderedAndInTheFiscalYear)
{
    MakeYear();
    Open();
    struct Case {
        const char* start;
        const char* end;
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {"", "01/02/2024", "La date de début période est incorrecte !", "edDateD"},
        {"01/02/2024", "30/02/2024", "La date de fin période est incorrecte !", "edDateF"},
        {"2024-01-01", "01/02/2024", "La date de début période est incorrecte !", "edDateD"},
        {"01/03/2024", "01/02/2024", "La date de fin est inférieure à la date de début !", "edDateF"},
        {"01/12/2023", "01/02/2024", "La date de début période ne correspond pas à l'exercice en cours !", "edDateD"},
        {"01/12/2024", "10/01/2025", "La date de fin période ne correspond pas à l'exercice en cours !", "edDateF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " - " + c.end);
        messages->clear();
        Period(svSection2, QString::fromLatin1(c.start), QString::fromLatin1(c.end));
        frm->btnDisplay->click();
        EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(c.message)});
        ASSERT_TRUE(frm->focusWidget() != nullptr);
        EXPECT_EQ(frm->focusWidget()->objectName(), QString::fromLatin1(c.focus));
        EXPECT_EQ(frm->model()->rowCount(), 0);   // nothing computed
    }
}

// The window opens within the screen (1 280 wide at most), whatever it shows:
// its buttons all within it, before and after a display and in the recap.
TEST_F(SituationWindow, TheWindowFitsTheScreenWithEveryButtonInIt)
{
    MakeYear();
    Open();
    const QRect screen = frm->screen()->availableGeometry();
    auto fits = [&](const char* when) {
        SCOPED_TRACE(when);
        QCoreApplication::processEvents();
        EXPECT_LE(frm->width(), std::min(1280, screen.width()));
        EXPECT_LE(frm->minimumSizeHint().width(), std::min(1280, screen.width()));
        for (QWidget* button : std::initializer_list<QWidget*>{frm->btnDisplay, frm->btnPrint, frm->btnClose}) {
            const QRect at(button->mapTo(frm.get(), QPoint(0, 0)), button->size());
            EXPECT_LE(at.right(), frm->width()) << button->objectName().toStdString();
        }
    };
    fits("opened");
    Period(svBothSections, Feb1, Mar31);
    frm->btnDisplay->click();
    ASSERT_GT(frm->model()->rowCount(), 0);
    fits("displayed");
    frm->cmbSection->setCurrentIndex(svRecap);
    fits("recap");
}

TEST_F(SituationWindow, DisplayFillsTheGridAndTheTotalsBar)
{
    MakeYear();
    Open();
    Period(svBothSections, Feb1, Mar31);
    frm->grdSF->setFocus();
    QTest::keyClick(frm->grdSF, Qt::Key_Return);   // Enter is the OK button
    // The order without a date is reported, in the standard dialog.
    ASSERT_EQ(messages->calls().size(), 1);
    EXPECT_TRUE(messages->calls()[0].standard);
    EXPECT_EQ(messages->texts()[0], QStringLiteral("Vorel a trouvé des mandats non visés et, donc, ne sont pas pris en compte !"));

    QueryTableModel* m = frm->model();
    ASSERT_EQ(m->rowCount(), 7);
    EXPECT_EQ(m->displayText(0, 0), QStringLiteral("21-01"));
    EXPECT_EQ(m->displayText(1, 7), QStringLiteral("441.00"));
    EXPECT_EQ(m->displayText(4, 4), QStringLiteral("2 000.00"));
    EXPECT_EQ(frm->lTotAll->text(), QStringLiteral("3 000.00"));
    EXPECT_EQ(frm->lTotRev->text(), QStringLiteral("2 900.00"));
    EXPECT_EQ(frm->lTotEng->text(), QStringLiteral("265.00"));
    EXPECT_EQ(frm->lTotPmt->text(), QStringLiteral("651.00"));
    EXPECT_EQ(frm->lTotSLD->text(), QStringLiteral("2 249.00"));
    EXPECT_EQ(frm->lTaux->text(), QStringLiteral("22.44"));
    EXPECT_EQ(frm->stBar->Panel(0), QStringLiteral("S.F SECTION 1 + SECTION 2"));
    EXPECT_TRUE(frm->btnPrint->isEnabled());
    EXPECT_TRUE(frm->mnExcel->isEnabled());
    EXPECT_TRUE(frm->btnDisplay->isEnabled());

    // Every amount fits its column, every total its place under the column.
    QFont bold = frm->grdSF->font();
    bold.setBold(true);
    for (int c = 4; c < 10; ++c)
        for (int r = 0; r < m->rowCount(); ++r)
            EXPECT_LE(QFontMetrics(bold).horizontalAdvance(m->displayText(r, c)), frm->grdSF->columnWidth(c));
    for (QLabel* total : {frm->lTotAll, frm->lTotRev, frm->lTotEng, frm->lTotPmt, frm->lTotSLD, frm->lTaux})
        EXPECT_LE(QFontMetrics(total->font()).horizontalAdvance(total->text()), total->contentsRect().width());

    // The table outlives the window: shown again, it shows the last display.
    frm.reset();
    Open();
    EXPECT_EQ(frm->model()->rowCount(), 7);
    EXPECT_EQ(frm->lTotPmt->text(), QStringLiteral("651.00"));

    // Not the connection: after a new one (a switch of year, a restore) the
    // window opens on no situation, with nothing to print or correct.
    frm.reset();
    ASSERT_TRUE(DM->ReopenDatabase().ok());
    Open();
    EXPECT_EQ(frm->model()->rowCount(), 0);
    EXPECT_EQ(frm->lTotPmt->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(frm->btnPrint->isEnabled());
    EXPECT_FALSE(frm->mnModif->isEnabled());
    EXPECT_EQ(messages->calls().size(), 1);
}

// Two users display the situation, each through a connection of its own: the
// other's display in either order, at the same moment (committed while this
// one writes, both starting from nothing) and still in progress. This user
// sees, prints and exports the rows this window computed, each line once,
// under the period it computed them for; the other user keeps its own.
TEST_F(SituationWindow, TwoUsersSituationsNeverMix)
{
    MakeYear();
    TfrmPaper::SetResponder([] { return 0; });
    db::Connection other;
    other.open(year->params());
    TSituationStore otherStore(other);
    // The other user: both sections over the whole year.
    auto otherDisplay = [&](bool commit) {
        otherStore.Replace(otherStore.LineRows(Request(svBothSections, cfAll, pfAll, Jan1, Dec31)));
        if (commit)
            other.commit();
    };
    auto otherIsItsOwn = [&](const char* when, const char* chapterPayments = "611", const char* payments = "811") {
        SCOPED_TRACE(when);
        const std::vector<TSituationRow> rows = otherStore.StoredRows();
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[0].pmt, Money(chapterPayments));
        EXPECT_EQ(SituationTotals(rows).sums.pmt, Money(payments));
    };
    // This user: section 1 of February and March.
    auto thisIsItsOwn = [&](const char* when) {
        SCOPED_TRACE(when);
        QueryTableModel* m = frm->model();
        ASSERT_EQ(m->rowCount(), 4);
        EXPECT_EQ(m->displayText(0, 7), QStringLiteral("541.00"));
        EXPECT_EQ(m->displayText(1, 7), QStringLiteral("441.00"));
        EXPECT_EQ(frm->lTotAll->text(), QStringLiteral("1 000.00"));
        EXPECT_EQ(frm->lTotPmt->text(), QStringLiteral("541.00"));
        const auto printed = Printed({QStringLiteral("lLigPmt"), QStringLiteral("lGenPmt"), QStringLiteral("lPeriode")});
        EXPECT_EQ(printed[QStringLiteral("lLigPmt")],
                  (QStringList{QStringLiteral("441.00"), QStringLiteral("100.00"), QStringLiteral("0.00")}));
        EXPECT_EQ(printed[QStringLiteral("lGenPmt")], QStringList{QStringLiteral("541.00")});
        EXPECT_EQ(printed[QStringLiteral("lPeriode")], QStringList{QStringLiteral("PERIODE DU 01/02/2024  AU 31/03/2024")});
    };

    // At the same moment, from nothing: the other's display commits between
    // this one's computation and its write.
    Open();
    {
        AtProgressEnd otherCommits([&] { otherDisplay(true); });
        Period(svSection1, Feb1, Mar31);
        frm->btnDisplay->click();
        ASSERT_TRUE(otherCommits.ran());
    }
    thisIsItsOwn("displayed while the other display committed");
    otherIsItsOwn("committed while this one displayed");

    // The other displays after this one; the pickers now hold another
    // period, not displayed: the print keeps the period of the rows shown.
    otherDisplay(true);
    Period(svSection1, Jan1, Dec31);
    frm->ShowSituationTotals();
    thisIsItsOwn("the other displayed after");
    messages->clear();
    frm->mnExcel->trigger();
    ASSERT_EQ(opened.size(), 1);
    XlsxReader book(opened[0]);
    ASSERT_TRUE(book.ok());
    EXPECT_EQ(book.lastRow(), 6);   // headers, an empty row, this user's four rows
    EXPECT_EQ(book.cell(QStringLiteral("H3"))->value, 541.0);

    // The other's display in progress does not hold this one up, even when
    // it is giving a salary line without an amount its zero (A3's, of April).
    Exec(QStringLiteral("UPDATE DET_SALAIRE SET MONTANT = NULL WHERE ID_DET_SAL = 4"));
    DM->CommitWork();
    otherDisplay(false);
    messages->clear();
    Period(svSection1, Feb1, Mar31);
    frm->btnDisplay->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Vorel a trouvé des mandats non visés et, donc, ne sont "
                                                            "pas pris en compte !")});
    thisIsItsOwn("displayed while the other's display was in progress");
    other.commit();
    otherIsItsOwn("committed after this one displayed", "541", "741");
    db::Query salary(Committed(), QStringLiteral("SELECT MONTANT FROM DET_SALAIRE WHERE ID_DET_SAL = 4"));
    salary.open();
    EXPECT_EQ(salary.asCurrency(QStringLiteral("MONTANT")), Currency());
    EXPECT_FALSE(salary.isNull(QStringLiteral("MONTANT")));

    // Shown again, the window shows this connection's last display.
    frm.reset();
    Open();
    thisIsItsOwn("reopened");
    TfrmPaper::SetResponder({});
}

// Each user corrects their own situation: a correction made while the other
// user displays, or by the other user on the row of the same codes, never
// reaches the other's rows; a later display of one leaves the other's
// corrections as they are.
TEST_F(SituationWindow, ACorrectionChangesOnlyItsUsersSituation)
{
    MakeYear();
    TfrmPaper::SetResponder([] { return 0; });
    db::Connection other;
    other.open(year->params());
    TSituationStore otherStore(other);
    auto otherDisplay = [&] {
        otherStore.Replace(otherStore.LineRows(Request(svSection1, cfAll, pfAll, Feb1, Mar31)));
        other.commit();
    };
    auto shownPayments = [&] {
        return QStringList{frm->model()->displayText(0, 7), frm->model()->displayText(1, 7), frm->lTotPmt->text()};
    };
    auto printedChapter = [&] { return Printed({QStringLiteral("lChapPmt")})[QStringLiteral("lChapPmt")]; };

    // Both users show section 1 of the first quarter: the same rows, the same codes.
    otherDisplay();
    Open();
    Period(svSection1, Feb1, Mar31);
    frm->btnDisplay->click();
    const std::vector<TSituationRow> otherShown = otherStore.StoredRows();
    ASSERT_EQ(otherShown.size(), 4u);

    // This user corrects line 21-01 01 while the other displays again.
    frm->model()->setCurrentRow(1);
    OnNextModal([&](QDialog* d) {
        auto* dialog = qobject_cast<TfrmModifSF*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->edPmt->SetAsCurrency(Money("90"));
        otherDisplay();
        dialog->btnOk->click();
        dialog->btnClose->click();
    });
    frm->mnModif->trigger();
    const QStringList corrected{QStringLiteral("190.00"), QStringLiteral("90.00"), QStringLiteral("190.00")};
    EXPECT_EQ(shownPayments(), corrected);
    EXPECT_EQ(printedChapter(), QStringList{QStringLiteral("190.00")});
    EXPECT_EQ(otherStore.StoredRows(), otherShown);

    // The other user corrects the row of the same codes: this user's stays.
    {
        otherStore.CorrectRow(otherShown[1], CorrectedSituationRow(otherShown[1], otherShown[1].crAl,
                                                                   otherShown[1].crRv, otherShown[1].eng, Money("5")));
        other.commit();
    }
    frm->ShowSituationTotals();
    EXPECT_EQ(shownPayments(), corrected);
    EXPECT_EQ(printedChapter(), QStringList{QStringLiteral("190.00")});
    EXPECT_EQ(otherStore.StoredRows()[0].pmt, Money("105"));

    // This user displays again: the other's correction stays.
    frm->btnDisplay->click();
    EXPECT_EQ(shownPayments(), (QStringList{QStringLiteral("541.00"), QStringLiteral("441.00"), QStringLiteral("541.00")}));
    EXPECT_EQ(otherStore.StoredRows()[1].pmt, Money("5"));
    TfrmPaper::SetResponder({});
}

// An amount an older year holds on a chapter heading (an invoice of
// 12 345.67 on heading 21-01): the heading's row of the chapter sums it with
// the chapter's lines, a line of its own shows it, and the totals bar, the
// printed chapter and grand totals and the workbook count it once, before
// and after a correction of another line.
TEST_F(SituationWindow, AnAmountOnAHeadingCountsOnceOnScreenOnPaperAndInTheWorkbook)
{
    MakeYear();
    Expense(108, ExpenseKind::Invoice, h1, Money("12345.67"));
    OrderLine(1, 4, 108, Money("12345.67"));
    DM->CommitWork();
    TfrmPaper::SetResponder([] { return 0; });
    Open();
    Period(svSection1, Feb1, Mar31);
    frm->btnDisplay->click();

    QueryTableModel* m = frm->model();
    auto expectEverywhere = [&](const char* when, const char* chapter, const QStringList& lines) {
        SCOPED_TRACE(when);
        ASSERT_EQ(m->rowCount(), 5);
        EXPECT_EQ(SituationRowOf(m->row(0)).IsChapter(), true);
        EXPECT_EQ(SituationRowOf(m->row(1)).IsChapter(), false);   // the heading's own line
        EXPECT_EQ(m->displayText(1, 0), QStringLiteral("21-01"));
        EXPECT_EQ(m->displayText(1, 1), QString());
        EXPECT_EQ(m->displayText(1, 3), QStringLiteral("Ligne 21-01 "));
        QStringList shown;
        for (int r = 1; r < m->rowCount(); ++r)
            shown << m->displayText(r, 7);
        EXPECT_EQ(shown, lines);
        EXPECT_EQ(m->displayText(0, 7), QLatin1String(chapter));
        EXPECT_EQ(frm->lTotPmt->text(), QLatin1String(chapter));
        const auto printed = Printed({QStringLiteral("lLigPmt"), QStringLiteral("lChapPmt"), QStringLiteral("lGenPmt")});
        EXPECT_EQ(printed[QStringLiteral("lLigPmt")], lines);
        EXPECT_EQ(printed[QStringLiteral("lChapPmt")], QStringList{QLatin1String(chapter)});
        EXPECT_EQ(printed[QStringLiteral("lGenPmt")], QStringList{QLatin1String(chapter)});
    };
    expectEverywhere("displayed", "12 886.67",
                     {QStringLiteral("12 345.67"), QStringLiteral("441.00"), QStringLiteral("100.00"),
                      QStringLiteral("0.00")});
    EXPECT_EQ(frm->lTotSLD->text(), QStringLiteral("-11 886.67"));
    EXPECT_EQ(frm->lTaux->text(), QStringLiteral("1 288.66"));

    // In the workbook: the chapter's row in bold, the heading's own line not.
    frm->mnExcel->trigger();
    ASSERT_EQ(opened.size(), 1);
    XlsxReader book(opened[0]);
    ASSERT_TRUE(book.ok());
    EXPECT_EQ(book.lastRow(), 7);
    EXPECT_TRUE(book.cell(QStringLiteral("H3"))->bold);
    EXPECT_DOUBLE_EQ(book.cell(QStringLiteral("H3"))->value, 12886.67);
    EXPECT_FALSE(book.cell(QStringLiteral("H4"))->bold);
    EXPECT_DOUBLE_EQ(book.cell(QStringLiteral("H4"))->value, 12345.67);

    // The payments of a row corrected through the correction dialog.
    auto correctPayments = [&](int row, const char* payments) {
        frm->model()->setCurrentRow(row);
        OnNextModal([&](QDialog* d) {
            auto* dialog = qobject_cast<TfrmModifSF*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->edPmt->SetAsCurrency(Money(payments));
            dialog->btnOk->click();
            dialog->btnClose->click();
        });
        frm->mnModif->trigger();
    };

    // A correction of another line: the chapter's row still counts the heading's amount.
    correctPayments(3, "50");   // 21-01 02
    expectEverywhere("another line corrected", "12 836.67",
                     {QStringLiteral("12 345.67"), QStringLiteral("441.00"), QStringLiteral("50.00"),
                      QStringLiteral("0.00")});

    // The heading's own line is corrected like any line.
    correctPayments(1, "345.67");
    expectEverywhere("the heading's own line corrected", "836.67",
                     {QStringLiteral("345.67"), QStringLiteral("441.00"), QStringLiteral("50.00"),
                      QStringLiteral("0.00")});
    TfrmPaper::SetResponder({});
}

// A year file the opening could not add the situation's table to (a user
// who may not change its structure): the window opens empty and a display
// says why it cannot run.
TEST_F(SituationWindow, WithoutItsTableTheSituationSaysWhyItCannotBeDisplayed)
{
    MakeYear();
    DM->LURDO.execute(QStringLiteral("DROP TABLE ") + SituationTable);
    DM->LURDO.commit();
    Open();
    EXPECT_EQ(frm->model()->rowCount(), 0);
    EXPECT_FALSE(frm->btnPrint->isEnabled());
    EXPECT_TRUE(messages->texts().isEmpty());
    Period(svSection1, Feb1, Mar31);
    frm->btnDisplay->click();
    ASSERT_EQ(messages->calls().size(), 1);
    EXPECT_EQ(messages->calls()[0].type, int(mtError));
    EXPECT_EQ(messages->texts()[0], QStringLiteral("La situation financière ne peut pas être affichée : la table "
                                                   "SIT_FIN_SESSION n'a pas pu être ajoutée à la base de données de "
                                                   "l'exercice."));
    EXPECT_EQ(frm->model()->rowCount(), 0);
    EXPECT_TRUE(frm->btnDisplay->isEnabled());
}

TEST_F(SituationWindow, RecapRunsFromTheFirstOfJanuaryToTheQuartersEnd)
{
    MakeYear();
    Open();
    frm->cmbSection->setCurrentIndex(svRecap);
    frm->cmbPeriode->setCurrentIndex(0);
    // The hidden dates hold a period of another year: the quarter decides.
    frm->edDateD->setText(QStringLiteral("01/05/2023"));
    frm->edDateF->setText(QStringLiteral("02/05/2023"));
    frm->btnDisplay->click();
    QueryTableModel* m = frm->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->displayText(0, 3), QStringLiteral("SECTION 1"));
    EXPECT_EQ(m->displayText(1, 3), QStringLiteral("SECTION 2"));
    EXPECT_EQ(m->displayText(1, 6), QStringLiteral("270.00"));
    EXPECT_EQ(frm->lTotAll->text(), QStringLiteral("3 000.00"));
    EXPECT_EQ(frm->lTotEng->text(), QStringLiteral("285.00"));
    EXPECT_EQ(frm->stBar->Panel(0), QStringLiteral("Récap. Générale"));
    const TSituationRequest r = frm->Request();
    EXPECT_EQ(r.start, QDate(2024, 1, 1));
    EXPECT_EQ(r.end, QDate(2024, 3, 31));
}

TEST_F(SituationWindow, ExportWritesTheWorkbookAndOpensIt)
{
    MakeYear();
    Open();
    Period(svSection2, Feb1, Mar31);
    frm->btnDisplay->click();
    messages->clear();

    // No: nothing is written.
    messages->answer(mrNo);
    frm->mnExcel->trigger();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Voulez-vous réellement exporter les données vers Microsoft Excel ?")});
    EXPECT_TRUE(opened.isEmpty());

    messages->clear();
    frm->mnExcel->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(messages->texts().size(), 1);   // the question only
    EXPECT_TRUE(opened[0].startsWith(TempDir));
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".xlsx")));

    XlsxReader book(opened[0]);
    ASSERT_TRUE(book.ok());
    const char* const headers[] = {"CHAP", "ART", "PAR", "Intitulé", "CRD Alloués", "CRD Révisés",
                                   "Engagements", "Paiemsnts", "Solde", "Tx Cons."};
    for (int c = 0; c < 10; ++c) {
        const auto h = book.cell(QString(QChar('A' + c)) + QStringLiteral("1"));
        ASSERT_TRUE(h.has_value()) << c;
        EXPECT_EQ(h->text, QString::fromUtf8(headers[c]));
        EXPECT_TRUE(h->bold);
    }
    EXPECT_TRUE(book.cell(QStringLiteral("K1")).has_value());   // the header range runs to K
    EXPECT_FALSE(book.cell(QStringLiteral("A2")).has_value());
    EXPECT_EQ(book.lastRow(), 5);

    // Row 3: the chapter row, bold; row 4: line B1.
    const auto chap = *book.cell(QStringLiteral("A3"));
    EXPECT_EQ(chap.text, QStringLiteral("22-01"));
    EXPECT_TRUE(chap.bold);
    EXPECT_EQ(chap.horizontal, QStringLiteral("left"));
    const auto chapPaid = *book.cell(QStringLiteral("H3"));
    EXPECT_TRUE(chapPaid.number);
    EXPECT_TRUE(chapPaid.bold);
    EXPECT_DOUBLE_EQ(chapPaid.value, 110.0);

    EXPECT_EQ(book.cell(QStringLiteral("B4"))->text, QStringLiteral(" 01"));
    EXPECT_FALSE(book.cell(QStringLiteral("A4"))->bold);
    EXPECT_EQ(book.cell(QStringLiteral("D4"))->text, QStringLiteral("Ligne 22-01 01"));
    struct Number {
        const char* ref;
        double value;
    };
    for (const Number& n : {Number{"E4", 2000}, Number{"F4", 1600}, Number{"G4", 250}, Number{"H4", 85},
                            Number{"I4", 1515}, Number{"J4", 5.31}}) {
        const auto c = book.cell(QString::fromLatin1(n.ref));
        ASSERT_TRUE(c.has_value()) << n.ref;
        EXPECT_TRUE(c->number) << n.ref;
        EXPECT_FALSE(c->bold) << n.ref;
        EXPECT_DOUBLE_EQ(c->value, n.value) << n.ref;
        EXPECT_EQ(c->numberFormat, QStringLiteral("#,##0.00")) << n.ref;
        EXPECT_EQ(c->horizontal, QStringLiteral("left")) << n.ref;
        EXPECT_TRUE(c->vertical.isEmpty() || c->vertical == QLatin1String("bottom")) << n.ref;   // bottom is the default
    }

    // Without an application to open it, the user is told where the workbook is.
    openerWorks = false;
    messages->clear();
    frm->mnExcel->trigger();
    ASSERT_EQ(opened.size(), 2);
    ASSERT_EQ(messages->calls().size(), 2);
    EXPECT_TRUE(messages->calls()[1].standard);
    EXPECT_EQ(messages->calls()[1].type, int(StdDialogType::Information));
    EXPECT_TRUE(messages->texts()[1].contains(opened[1]));
    EXPECT_TRUE(QFile::exists(opened[1]));
}

TEST(SituationMenu, MenuItemOpensTheSituation)
{
    ProgramFolder folder;
    YearDb year;
    MessageRecorder messages;
    TfrmKivMain main;
    EXPECT_EQ(ClassOfNextModal([&] { main.mnSF->trigger(); }), QStringLiteral("TfrmSF"));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(StopPendingModalWatches());
}

} // namespace
