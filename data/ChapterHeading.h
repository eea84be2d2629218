#pragma once
// What makes a budget line a chapter heading: a line without an article. The
// documents read the chapter's heading so (its title heads the chapter's
// sheets, its row carries the chapter's totals in the financial situation,
// the chapter sheet lists only the lines with an article), and the
// nomenclature keeps a line in use on its side of that rule.

#include <QString>

inline bool IsChapterHeadingCode(const QString& art)
{
    return art.trimmed().isEmpty();
}
