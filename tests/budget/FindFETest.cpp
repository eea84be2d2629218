// The commitment window's search dialog.
#include "budget/UFindFE.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

// Makes failed expectations print QString values as quoted text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(FindFE, AChapterIsTypedStraightIntoTheArticleAndTheNumberIsPadded)
{
    TfrmFindFE dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    dlg.edChap->setFocus();
    QTest::keyClicks(dlg.edChap, QStringLiteral("22-03"));
    QApplication::processEvents();
    EXPECT_EQ(QStringLiteral("22-03"), dlg.edChap->text());
    // Typing the chapter moves the focus on to the article by itself.
    EXPECT_TRUE(dlg.edArt->hasFocus());
    QTest::keyClick(dlg.edArt, Qt::Key_Tab);
    EXPECT_TRUE(dlg.edArt->hasFocus());   // the Tab typed to leave the chapter does not move twice
    dlg.edArt->setText(QStringLiteral("01"));
    // A paragraph of only a space is stored as empty.
    dlg.edPar->setText(QStringLiteral(" "));
    dlg.edNoFE->setText(QStringLiteral("2"));
    dlg.btnOk->click();
    // The number is padded to four digits on Ok.
    EXPECT_EQ(QStringLiteral("0002"), dlg.FoundNoFE);
    EXPECT_EQ(QStringLiteral("22-03"), dlg.FoundChap);
    EXPECT_EQ(QStringLiteral("01"), dlg.FoundArt);
    EXPECT_EQ(QString(), dlg.FoundPar);

    TfrmFindFE cancelled;
    cancelled.show();
    cancelled.edNoFE->setText(QStringLiteral("7"));
    // Cancel leaves every found value empty, whatever was typed.
    cancelled.btnCancel->click();
    EXPECT_EQ(QString(), cancelled.FoundNoFE);
}
