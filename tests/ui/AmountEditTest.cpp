// The amount fields of the windows: a comma typed is the decimal point, and an
// amount past the largest an amount column holds is refused with a message,
// typed or pasted, the field keeping what it held; so is a paste that is no
// one amount.
#include "ui/FormKit.h"

#include "common/MessageRecorder.h"
#include "controls/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>


TEST(AmountEdit, CommaIsTheDecimalPointAndTooLargeAnAmountIsRefusedWithAMessage)
{
    QWidget window;
    TNumEdit* e = MakeAmountEdit(&window, "edMontant", 160);
    MessageRecorder messages;

    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("45,6"));
    EXPECT_EQ(e->AsCurrency(), Currency::fromRaw(456000));
    EXPECT_TRUE(messages.calls().isEmpty());

    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("10000000000000"));
    EXPECT_EQ(messages.texts(), QStringList{AmountTooLargeText()});
    EXPECT_TRUE(AmountTooLargeText().contains(QStringLiteral("9 999 999 999 999.99")));
    EXPECT_EQ(messages.calls().first().type, mtInformation);
    EXPECT_EQ(e->text(), QStringLiteral("1 000 000 000 000.00"));

    messages.clear();
    e->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("10000000000000.00"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList{AmountTooLargeText()});
    EXPECT_EQ(e->text(), QStringLiteral("1 000 000 000 000.00"));

    // An amount written with both separators is no one amount: refused whole, told.
    messages.clear();
    e->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("1,000.50"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList{AmountUnreadableText()});
    EXPECT_EQ(e->text(), QStringLiteral("1 000 000 000 000.00"));
}
