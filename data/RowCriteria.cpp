/*
 * Tests a list row's value against a filter's bounds: text, dates, amounts or a key. A null value
 * never matches. Text is compared by UTF-16 code unit, with the shorter side padded with blanks.
 * StoredTextKey packs the first four units into a head value and keeps the rest, without trailing
 * blanks, as a tail.
 */
#include "data/RowCriteria.h"

#include <algorithm>

namespace criteria {

// Trailing blanks never count, so "AB" equals "AB  ". The comparison is by code, not by locale:
// "A" against "A!" compares ' ' (0x20) with '!' (0x21) and gives -1.
int CompareStoredText(const QString& a, const QString& b)
{
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = i < a.size() ? a.at(i).unicode() : u' ';
        const char16_t y = i < b.size() ? b.at(i).unicode() : u' ';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

StoredTextKey::StoredTextKey(const QString& text)
{
    // Blanks after the end, as the comparison pads the shorter text.
    constexpr qsizetype headUnits = 4;
    // The first unit lands in the highest 16 bits. "AB" packs A, B, blank, blank.
    for (qsizetype i = 0; i < headUnits; ++i)
        m_head = (m_head << 16) | (i < text.size() ? text.at(i).unicode() : u' ');
    qsizetype end = text.size();
    // "ABCDE  " keeps the tail "E". "AB" and "AB  " get the same key.
    while (end > headUnits && text.at(end - 1) == u' ')
        --end;
    if (end > headUnits)
        m_tail = text.mid(headUnits, end - headUnits);
}

StoredTextKey::StoredTextKey(const db::Value& value)
    : StoredTextKey(std::holds_alternative<QString>(value) ? std::get<QString>(value) : db::toText(value))
{
}

bool TextBetween(const db::Value& value, const QString& from, const QString& to)
{
    if (db::isNull(value))
        return false;
    const QString text = db::toText(value);
    // An empty bound leaves that side open. Both bounds are inclusive.
    return (from.isEmpty() || CompareStoredText(text, from) >= 0)
           && (to.isEmpty() || CompareStoredText(text, to) <= 0);
}

bool DateBetween(const db::Value& value, const QDate& from, const QDate& to)
{
    if (db::isNull(value))
        return false;
    const QDate d = db::toDate(value);
    // A date that cannot be read as valid never matches.
    return d.isValid() && d >= from && d <= to;
}

bool AmountBetween(const db::Value& value, Currency min, Currency max)
{
    if (db::isNull(value))
        return false;
    const Currency amount = db::toCurrency(value);
    return amount >= min && amount <= max;
}

bool KeyEquals(const db::Value& value, qint64 key)
{
    return !db::isNull(value) && db::toInt(value) == key;
}

} // namespace criteria
