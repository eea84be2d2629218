// The key a listing sorts stored texts by orders them exactly as the
// comparison of stored texts does, whatever their lengths and blanks.
#include "data/RowCriteria.h"

#include <gtest/gtest.h>

namespace {

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

TEST(StoredTextKey, OrdersAsTheStoredTextsCompare)
{
    const QString texts[] = {
        QString(),           QStringLiteral(" "),       QStringLiteral("0001"),     QStringLiteral("0001 "),
        QStringLiteral("0002"), QStringLiteral("0010"),  QStringLiteral("2"),         QStringLiteral("10"),
        QStringLiteral("00011"), QStringLiteral("0001\t"), QStringLiteral("0001A"),   QStringLiteral("0001A  "),
        QStringLiteral("0001AB"), QStringLiteral("0001\tB"), QStringLiteral("ab"),    QStringLiteral("ab\t"),
        QStringLiteral("Été"),  QStringLiteral("Ete"),     QStringLiteral("0001    Z"), QStringLiteral("0001     "),
    };
    for (const QString& a : texts)
        for (const QString& b : texts)
            EXPECT_EQ(Sign(criteria::CompareStoredText(a, b)),
                      Sign(criteria::StoredTextKey(a).compare(criteria::StoredTextKey(b))))
                << qPrintable(a) << " / " << qPrintable(b);
    // A NULL value keys as the empty text; a number as its text.
    EXPECT_EQ(0, criteria::StoredTextKey(db::Value()).compare(criteria::StoredTextKey(QStringLiteral("  "))));
    EXPECT_EQ(0, criteria::StoredTextKey(db::Value(qint64(12))).compare(criteria::StoredTextKey(QStringLiteral("12"))));
}
