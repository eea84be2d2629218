#pragma once
// One row of the financial situation as its table holds it
// (data/SituationTable.h), the sums of a set of rows and the consumption rate
// their figures give: what the situation's store writes and reads, the window
// shows and the printed situation is handed.

#include "data/ChapterHeading.h"
#include "money/Currency.h"
#include "db/Database.h"

#include <QString>

// One row of the situation.
struct TSituationRow {
    qint64 idFnm = 0;
    QString chap;
    QString art;
    QString par;
    QString intitule;
    Currency crAl;
    Currency crRv;
    Currency eng;
    Currency pmt;
    Currency sld;
    Currency taux;
    // What the year has charged to the chapter heading itself (its budget,
    // transfers, commitments or payments, which older years may hold): a line
    // of its chapter, beside the chapter's row, with the heading's codes and
    // title. A heading holding nothing has no such row.
    bool headingOwn = false;

    // A chapter row has no article, and holds the sums of its chapter's lines.
    bool IsChapter() const { return !headingOwn && IsChapterHeadingCode(art); }
    bool operator==(const TSituationRow&) const = default;
};

// The five summed columns of the lines of a set of situation rows: the rows
// of the budget lines, of what headings hold themselves, or of the sections
// of the general recap; never a chapter's row, which sums these. The totals
// bar, the printed totals and a chapter's row after a correction are all
// such sums, so each counts every amount once.
struct TSituationSums {
    Currency crAl, crRv, eng, pmt, sld;
    // Counts the row unless it is a chapter's row.
    void add(const TSituationRow& row);
    // Counts the row's figures whatever the row: a chapter heading's own
    // figures, before its row is given its chapter's sums.
    void addFigures(const TSituationRow& row);
    // The rate of the sums on the revised credits, or on the initial credits
    // when nothing is revised (PrintedSituationRate).
    Currency rate() const;
    // Gives `row` these sums as its five figures, and their rate on the
    // revised credits (SituationRate), as a chapter's row and a section of
    // the general recap hold them.
    void setFiguresOf(TSituationRow& row) const;
};

// A row of the situation from what reads its columns by name (a query's
// current row, a grid's row); trailing blanks of the key texts dropped.
template <class Source>
TSituationRow SituationRowOf(const Source& source)
{
    const auto key = [&source](const char* column) {
        QString s = db::toText(source.value(QString::fromLatin1(column)));
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    };
    const auto money = [&source](const char* column) { return db::toCurrency(source.value(QString::fromLatin1(column))); };
    TSituationRow row;
    row.idFnm = db::toInt(source.value(QStringLiteral("ID_FNM")));
    row.chap = key("CHAP");
    row.art = key("ART");
    row.par = key("PAR");
    row.intitule = db::toText(source.value(QStringLiteral("INTITULE")));
    row.crAl = money("CR_AL");
    row.crRv = money("CR_RV");
    row.eng = money("ENG");
    row.pmt = money("PMT");
    row.sld = money("SLD");
    row.taux = money("TAUX");
    row.headingOwn = db::toInt(source.value(QStringLiteral("PROPRE"))) != 0;
    return row;
}

// The consumption rate: payments / credits x 100, the exact quotient cut
// (never rounded) to two decimals; 0 when credits are 0. Kept within what the
// DECIMAL(15,2) column holds. The situation window, its correction dialog and
// the printed situation all take their rates from here.
Currency SituationRate(Currency payments, Currency credits);

// The rate the printed situation gives a set of rows: on the revised
// credits, or on the initial credits when nothing is revised; 0 without either.
Currency PrintedSituationRate(Currency payments, Currency revised, Currency initial);
