#pragma once
// Comparisons of fetched row values as the database makes them, so that a
// listing filtering the rows it holds keeps exactly the rows that the same
// condition in SQL would select: a NULL satisfies no comparison, texts compare
// character by character with the shorter one padded with blanks (so trailing
// blanks never count), amounts exactly, dates by day.

#include "db/Database.h"

#include <QDate>
#include <QString>

namespace criteria {

// <0, 0, >0 as the database orders two stored texts.
int CompareStoredText(const QString& a, const QString& b);

// A stored text made once into what orders it as CompareStoredText does, so
// that sorting many rows by it mostly compares integers: its first four code
// units packed into one, the rest (trailing blanks cut) kept as text.
class StoredTextKey {
public:
    StoredTextKey() = default;   // the empty text
    explicit StoredTextKey(const QString& text);
    // The text of a stored value (NULL, the empty text).
    explicit StoredTextKey(const db::Value& value);
    // <0, 0, >0 as CompareStoredText orders the two texts.
    int compare(const StoredTextKey& other) const
    {
        if (m_head != other.m_head)
            return m_head < other.m_head ? -1 : 1;
        if (m_tail.isEmpty() && other.m_tail.isEmpty())
            return 0;
        return CompareStoredText(m_tail, other.m_tail);
    }

private:
    quint64 m_head = 0;
    QString m_tail;
};
// from <= value <= to, as stored texts, an empty bound bounding nothing;
// false for NULL.
bool TextBetween(const db::Value& value, const QString& from, const QString& to);
// from <= value <= to; false for NULL.
bool DateBetween(const db::Value& value, const QDate& from, const QDate& to);
bool AmountBetween(const db::Value& value, Currency min, Currency max);
// value = key; false for NULL.
bool KeyEquals(const db::Value& value, qint64 key);

} // namespace criteria
