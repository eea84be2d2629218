#pragma once
// Texts in their boxes, read from the page model of a document or a listing.

#include "reports/engine/PageModel.h"
#include "reports/engine/TextMetrics.h"

#include <gtest/gtest.h>

// Every text of `controls` (every text of the page when empty) prints inside
// its box, and no two of them cover one another.
inline void ExpectTextsInTheirBoxes(const rpt::Page& page, const QStringList& controls = {})
{
    std::vector<const rpt::PageItem*> texts;
    for (const rpt::PageItem& item : page.items)
        if (item.kind == rpt::ItemKind::Text && !item.text.isEmpty()
            && (controls.isEmpty() || controls.contains(item.control, Qt::CaseInsensitive)))
            texts.push_back(&item);
    constexpr double slack = 0.6;
    for (const rpt::PageItem* item : texts) {
        const QRectF extent = rpt::TextExtent(*item);
        EXPECT_TRUE(item->rect.adjusted(-slack, -slack, slack, slack).contains(extent))
            << item->control.toStdString() << " prints \"" << item->text.toStdString() << "\" outside its box";
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const QRectF a = rpt::TextExtent(*texts[i]).adjusted(slack, slack, -slack, -slack);
            const QRectF b = rpt::TextExtent(*texts[j]).adjusted(slack, slack, -slack, -slack);
            EXPECT_FALSE(a.intersects(b)) << texts[i]->control.toStdString() << " and "
                                           << texts[j]->control.toStdString() << " cover one another";
        }
}

// `control` printed `text` whole (its lines joined by a space: nothing left
// out, no ellipsis), inside its box.
inline void ExpectPrintedWhole(const rpt::Page& page, const QString& control, const QString& text)
{
    SCOPED_TRACE(control.toStdString());
    const rpt::PageItem* item = page.item(control);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(QString(item->text).replace(QLatin1Char('\n'), QLatin1Char(' ')), text);
    ExpectTextsInTheirBoxes(page, {control});
}

// Texts longer than the boxes of a sheet's budget line and observation: a
// chapter title of two lines at the design's size, and an observation of over
// 420 characters.
inline QString LongChapterTitle()
{
    return QStringLiteral("Dépenses de fonctionnement des services de la faculté, des départements "
                          "d'enseignement, des laboratoires de recherche et des bibliothèques");
}

inline QString LongObservation()
{
    return QStringLiteral(
        "Régularisation des dépenses engagées au titre des travaux pratiques et des sorties pédagogiques du second "
        "semestre, conformément à la décision du conseil de faculté et aux instructions du contrôleur financier "
        "relatives au contrôle a posteriori ; les pièces justificatives (factures, bons de commande, procès-verbaux "
        "de réception et attestations de service fait) sont jointes au présent dossier et tenues à la disposition "
        "des services.");
}
