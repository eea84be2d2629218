/*
 * Sizes the columns of table views and runs the read-only grid model over its copied rows. The
 * free helpers measure texts or amount masks and only ever widen a column; TRestOfWidth keeps one
 * column filling what the others leave, refitting on viewport resizes and on other sections'
 * resizes. QueryTableModel holds the rows in a TQueryRowsModel under the filtering and sorting
 * proxy. Every rebuild ends in showRebuilt(), which fits columns, pushes m_current to the view and
 * emits rowsReread then currentRowChanged. A list given in part keeps its whole-list reader in
 * m_whole until completeRows() runs it, which sort, filter, locate, fetchMore and Ctrl+End all
 * call first.
 */
#include "ui/QueryTableModel.h"

#include "core/Guard.h"
#include "ui/FormKit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The room a cell keeps beside its text: its own margins and the grid line.
int CellMargins(QTableView* view)
{
    // Twice the style's horizontal focus-frame margin plus a fixed 8 pixels; with a margin of 2
    // that is 12 pixels.
    return 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 8;
}

// The width of a text as the sum of its characters' advances, each measured
// once: close enough to find the widest of many texts without laying each out.
// The Latin-1 characters' advances are kept in a table, the others by code.
class TextWidths {
public:
    // -1 marks a Latin-1 character not measured yet, so each advance is asked of the font metrics
    // once per TextWidths.
    explicit TextWidths(const QFont& font) : m_metrics(font) { m_latin1.fill(-1); }
    int of(const QString& text)
    {
        int width = 0;
        for (const QChar c : text) {
            // Codes below 256 index the array directly; every other code goes through the hash.
            if (c.unicode() < m_latin1.size()) {
                int& advance = m_latin1[c.unicode()];
                if (advance < 0)
                    advance = m_metrics.horizontalAdvance(c);
                width += advance;
                continue;
            }
            // insert() returns an iterator to the new entry, so *it reads the advance whether it
            // was found or just measured.
            auto it = m_advances.constFind(c.unicode());
            if (it == m_advances.constEnd())
                it = m_advances.insert(c.unicode(), m_metrics.horizontalAdvance(c));
            width += *it;
        }
        return width;
    }

private:
    QFontMetrics m_metrics;
    std::array<int, 256> m_latin1;
    QHash<char16_t, int> m_advances;
};

// The text of a stored value, without copying a text.
const QString& TextOf(const db::Value& value, QString& converted)
{
    // A stored text is returned by reference, with no copy; any other value is converted into the
    // caller's buffer, so the result is only good until the next call with the same buffer.
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    converted = db::toText(value);
    return converted;
}

} // namespace

void FitAmountColumn(QTableView* view, int column, Currency smallest, Currency largest)
{
    // A null view is a no-op.
    if (!view)
        return;
    QFont bold = view->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Both masks are measured and the wider wins, plus the cell margins.
    const int needed = std::max(metrics.horizontalAdvance(smallest.formatMask()),
                                metrics.horizontalAdvance(largest.formatMask()))
        + CellMargins(view);
    // Only widens: a column already wider, for instance one the user dragged, keeps its width.
    if (view->columnWidth(column) < needed)
        view->setColumnWidth(column, needed);
}

void FitTextColumn(QTableView* view, int column, const QString& widest, bool bold)
{
    if (!view)
        return;
    QFont font = view->font();
    font.setBold(bold);
    // The header's size hint covers the title and the sort indicator; the text's advance plus the
    // margins covers the widest value.
    const int needed = std::max(view->horizontalHeader()->sectionSizeHint(column),
                                QFontMetrics(font).horizontalAdvance(widest) + CellMargins(view));
    if (view->columnWidth(column) < needed)
        view->setColumnWidth(column, needed);
}

namespace {

// Sizes one column of a view to the width the others leave.
class TRestOfWidth : public QObject {
public:
    // Parented to the view, so it lives as long as the view does and needs no other owner.
    TRestOfWidth(QTableView* view, int column, int minimum)
        : QObject(view), m_view(view), m_column(column), m_minimum(minimum)
    {
        // Watches the viewport, not the view, since the viewport's width is the room the columns
        // share.
        view->viewport()->installEventFilter(this);
        // Resizes of its own column, including those fit() makes, are ignored, so fit() does not
        // call itself back.
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            if (section != m_column)
                fit();
        });
        // Fitted once at once, before any resize arrives.
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        // The event is never consumed, so the viewport still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        const QHeaderView* header = m_view->horizontalHeader();
        int others = 0;
        for (int c = 0; c < header->count(); ++c)
            if (c != m_column && !header->isSectionHidden(c))
                others += header->sectionSize(c);
        // Example: viewport 800, other shown columns 650, minimum 200 gives max(200, 150) = 200
        // and the view scrolls; with others at 500 it gives 300.
        const int width = std::max(m_minimum, m_view->viewport()->width() - others);
        // Set only on a change, so no needless sectionResized signal goes out.
        if (m_view->columnWidth(m_column) != width)
            m_view->setColumnWidth(m_column, width);
    }

    QTableView* m_view;
    int m_column;
    int m_minimum;
};

} // namespace

void GiveRestOfWidth(QTableView* view, int column, int minimum)
{
    // Nothing is returned: the sizer belongs to the view and stops only with it.
    new TRestOfWidth(view, column, minimum);
}

void FitColumnsToContents(QTableView* view, int padding)
{
    QHeaderView* header = view->horizontalHeader();
    // Stretching is off while measuring so the last column gets its content width too, and back on
    // at the end.
    header->setStretchLastSection(false);
    view->resizeColumnsToContents();
    // Example: frame 1, scroll bar hint 16, columns 100 and 50 after padding 10 each gives 2 + 16
    // + 110 + 60 = 188.
    int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < header->count(); ++c) {
        // Hidden columns are neither padded nor counted.
        if (view->isColumnHidden(c))
            continue;
        view->setColumnWidth(c, view->columnWidth(c) + padding);
        width += view->columnWidth(c);
    }
    view->setMinimumWidth(width);
    header->setStretchLastSection(true);
}

int FirstScreenRows(const QTableView* view)
{
    const QScreen* shown = view->screen();
    const int height = shown ? shown->availableGeometry().height() : 0;
    // Example: 1040 pixels at 26 per row gives 41 rows, so 100; 4000 pixels gives 154. max(1, …)
    // keeps a zero row height from dividing by zero, and no screen gives 100.
    return std::max(100, height / std::max(1, view->verticalHeader()->defaultSectionSize()) + 1);
}

int WidthShowingRest(QTableView* view, int column, int minimum)
{
    const QHeaderView* header = view->horizontalHeader();
    int width = minimum;
    for (int c = 0; c < header->count(); ++c)
        if (c != column && !header->isSectionHidden(c))
            width += header->sectionSize(c);
    if (view->verticalHeader()->isVisible())
        width += view->verticalHeader()->width();
    // Sums the same columns fit() does, then adds the row header when shown, both frame edges and
    // the scroll bar's extent.
    return width + 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
}

// ---------------------------------------------------------------------------
// QueryTableModel

QueryTableModel::QueryTableModel(QObject* parent) : TShownRowsProxy(parent), m_source(new TQueryRowsModel(this))
{
    // The source is a child of this model and is handed to the proxy before anything else is set.
    setSourceRows(m_source);
}

QueryTableModel::~QueryTableModel() = default;

void QueryTableModel::addColumn(const QString& field, const QString& title, Format format, Qt::Alignment alignment)
{
    Column c;
    c.field = field;
    c.title = title;
    c.format = format;
    c.alignment = alignment;
    // Every Column field not passed here keeps its default.
    addColumn(c);
}

void QueryTableModel::addColumn(const Column& column)
{
    m_source->addColumn(column);
    // The column count may have changed, so the view's current column is clamped again.
    syncViewCurrent();
}

void QueryTableModel::clearColumns()
{
    m_source->clearColumns();
    syncViewCurrent();
}

void QueryTableModel::reload()
{
    // Without a reader, reload empties the model rather than keeping rows it cannot read again.
    if (!m_reader) {
        clearRows();
        return;
    }
    TListingRows rows = m_reader();
    setRows(rows.names, std::move(rows.rows));
}

void QueryTableModel::refresh()
{
    // The key is taken before reload() resets the current row to the first; an empty key, as with
    // no key fields, leaves the first row current.
    const QList<db::Value> key = currentKey();
    reload();
    if (!key.isEmpty())
        locate(key);
}

void QueryTableModel::setRows(const QStringList& fieldNames, std::vector<std::vector<db::Value>> rows)
{
    // Rows given here are whole, so any pending whole-list reader is dropped.
    m_whole = nullptr;
    m_total = 0;
    m_source->setRows(fieldNames, std::move(rows));
    // -1 when the filter shows nothing, else the first shown row.
    showRebuilt(isEmpty() ? -1 : 0, true);
}

void QueryTableModel::setFirstRows(TFirstRows first, Reader whole)
{
    // Example: 100 rows given of a total of 5000 is partial; 100 of 100 is not.
    const bool partial = int(first.rows.rows.size()) < first.total;
    setRows(first.rows.names, std::move(first.rows.rows));
    // setRows() clears m_whole and m_total, so they are only set after it.
    if (partial) {
        m_whole = std::move(whole);
        m_total = first.total;
        emit rowsReread();   // the counts now count the rows to come
    }
}

int QueryTableModel::rowsToCome() const
{
    // Example: 5000 in all with 100 read leaves 4900; max(0, …) keeps a source larger than the
    // total from counting below zero.
    return m_whole ? std::max(0, m_total - m_source->size()) : 0;
}

void QueryTableModel::completeRows()
{
    if (!m_whole)
        return;
    // Cleared before the read, so rowsToCome() is 0 and a further call returns at the first test.
    const Reader whole = std::move(m_whole);
    m_whole = nullptr;
    m_total = 0;
    TWaitCursor wait;
    // Key and scroll position are taken before setRows() replaces the rows and the view resets.
    const QList<db::Value> key = currentKey();
    const int scrolled = m_view ? m_view->verticalScrollBar()->value() : 0;
    TListingRows rows;
    try {
        rows = whole();
    } catch (...) {
        // Still to come: the next need of the whole list reads it again.
        m_whole = whole;
        throw;
    }
    m_source->setRows(rows.names, std::move(rows.rows));
    // The key is searched among the shown rows of the whole list; not found, the first row is
    // current.
    int current = key.isEmpty() ? -1 : TShownRowsProxy::findRow(m_keyFields, key);
    if (current < 0 && !isEmpty())
        current = 0;
    // The rows read first are the first ones of the whole list: the view
    // stays where it was.
    if (m_view)
        m_view->verticalScrollBar()->setValue(scrolled);
    showRebuilt(current, true);
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the top level has rows; a table has no children to fetch.
    return !parent.isValid() && rowsToCome() > 0;
}

void QueryTableModel::fetchMore(const QModelIndex& parent)
{
    // The exception completeRows() rethrows ends in RunGuarded, not in the view's event loop.
    if (!canFetchMore(parent))
        return;
    // Read once the view's scrolling is over, not from within it.
    QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { completeRows(); }); }, Qt::QueuedConnection);
}

void QueryTableModel::clearRows()
{
    // Clearing goes through setRows(), so a pending whole-list reader is dropped as well.
    setRows(QStringList(), {});
}

void QueryTableModel::setFilter(Filter filter)
{
    // A filter needs every row; removing the filter (null) reads nothing more.
    if (filter)
        completeRows();
    TShownRowsProxy::setFilter(std::move(filter));
    showRebuilt(isEmpty() ? -1 : 0, true);
}

void QueryTableModel::showRebuilt(int current, bool fit)
{
    // Set before fitting and syncing, since syncViewCurrent() reads it.
    m_current = current;
    if (fit)
        fitColumns();
    syncViewCurrent();
    // Both signals go out even when the current row number is the same, since the rows behind it
    // changed.
    emit rowsReread();
    emit currentRowChanged(m_current);
}

void QueryTableModel::fitColumns()
{
    if (!m_view)
        return;
    const QList<Column>& columns = m_source->columns();
    for (int c = 0; c < columns.size(); ++c) {
        const int field = m_source->fieldOfColumn(c);
        // Columns bound to no field, or drawn by their own formatter, are left as they are.
        if (field < 0 || columns[c].formatter)
            continue;
        if (columns[c].fitText) {
            QFont font = m_view->font();
            font.setBold(columns[c].bold);
            // One width cache per column, shared by all its rows.
            TextWidths widths(font);
            QString widest, converted;
            int widestWidth = -1;
            for (int r = 0; r < m_source->size(); ++r) {
                // Widths are approximate sums, used only to pick the widest text; FitTextColumn()
                // then measures that one exactly.
                const QString& text = TextOf(m_source->values(r)[size_t(field)], converted);
                const int width = widths.of(text);
                // Strictly wider, so the first of equally wide texts is kept.
                if (width > widestWidth) {
                    widestWidth = width;
                    widest = text;
                }
            }
            FitTextColumn(m_view, c, widest, columns[c].bold);
            continue;
        }
        if (columns[c].format != Money)
            continue;
        std::optional<Currency> smallest, largest;
        for (int r = 0; r < m_source->size(); ++r) {
            const db::Value& v = m_source->values(r)[size_t(field)];
            // Nulls take no part in the range of amounts.
            if (db::isNull(v))
                continue;
            const auto* stored = std::get_if<Currency>(&v);
            // A value not held as Currency is converted, so both kinds size the column.
            const Currency amount = stored ? *stored : db::toCurrency(v);
            if (!smallest || amount < *smallest)
                smallest = amount;
            if (!largest || *largest < amount)
                largest = amount;
        }
        // A largest amount implies a smallest one; a column with no amounts stays untouched.
        if (largest)
            FitAmountColumn(m_view, c, *smallest, *largest);
    }
}

void QueryTableModel::setSortingEnabled(bool enabled)
{
    // The view's own sorting stays off; this flag alone lets header clicks sort.
    m_sortingEnabled = enabled;
    if (m_view)
        m_view->horizontalHeader()->setSortIndicatorShown(enabled);
}

void QueryTableModel::sort(int column, Qt::SortOrder order)
{
    // Sorting needs the whole list.
    completeRows();
    // The current row is followed by its source index, which the sort does not change.
    const int source = sourceRow(m_current);
    TShownRowsProxy::sort(column, order);
    int current = shownRow(source);
    if (current < 0 && !isEmpty())
        current = 0;
    if (m_view)
        m_view->horizontalHeader()->setSortIndicator(column, order);
    // Sorting moves rows without changing values, so widths are not refitted.
    showRebuilt(current, false);
}

void QueryTableModel::rebuildKeepingCurrent(const std::function<void()>& change)
{
    // The source index is taken before change() rebuilds the shown rows.
    const int source = sourceRow(m_current);
    change();
    // If nothing shows at or after that source row, the last shown row becomes current.
    int current = shownRowAtOrAfter(source);
    if (current < 0 && !isEmpty())
        current = rowCount() - 1;
    showRebuilt(current, true);
}

void QueryTableModel::refilter()
{
    completeRows();
    rebuildKeepingCurrent([this] { TShownRowsProxy::refilter(); });
}

void QueryTableModel::replaceRow(int sourceRow, std::vector<db::Value> values)
{
    // Out-of-range indexes are ignored.
    if (sourceRow < 0 || sourceRow >= m_source->size())
        return;
    // The lambda takes values by reference and moves it; change() runs before this call returns.
    rebuildKeepingCurrent([&] { m_source->replaceRow(sourceRow, std::move(values)); });
}

void QueryTableModel::insertSourceRow(int sourceRow, std::vector<db::Value> values)
{
    rebuildKeepingCurrent([&] { m_source->insertValues(sourceRow, std::move(values)); });
}

void QueryTableModel::removeSourceRow(int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= m_source->size())
        return;
    rebuildKeepingCurrent([&] { m_source->removeValues(sourceRow); });
}

void QueryTableModel::setRowTextColor(RowTint color)
{
    m_textColor = std::move(color);
    // Only the foreground role is announced over every shown cell, so views repaint colours
    // without rereading text.
    if (!isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columnCount() - 1)), {Qt::ForegroundRole});
}

void QueryTableModel::setRowTint(RowTint tint)
{
    m_tint = std::move(tint);
    if (!isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columnCount() - 1)), {Qt::BackgroundRole});
}

void QueryTableModel::setRowFont(RowFont font)
{
    m_font = std::move(font);
    if (!isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(0, columnCount() - 1)), {Qt::FontRole});
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    // Indexes outside the shown rows or columns give an empty value.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const int shownRow = index.row();
    switch (role) {
    case Qt::BackgroundRole: {
        // A background the column itself sets wins over the row tint.
        const QVariant columnBackground = TShownRowsProxy::data(index, role);
        if (columnBackground.isValid())
            return columnBackground;
        if (m_tint) {
            // Hooks get both the shown row number and the copied row's values.
            const QColor c = m_tint(shownRow, row(shownRow));
            if (c.isValid())
                return c;
        }
        return QVariant();
    }
    case Qt::ForegroundRole:
        if (m_textColor) {
            const QColor c = m_textColor(shownRow, row(shownRow));
            if (c.isValid())
                return c;
        }
        return QVariant();
    case Qt::FontRole: {
        const QList<Column>& columns = m_source->columns();
        // With no columns declared every field shows, none of them bold.
        const bool bold = !columns.isEmpty() && columns[index.column()].bold;
        if (!m_font && !bold)
            return QVariant();
        QFont font = m_view ? m_view->font() : QFont();
        if (m_font)
            font = m_font(shownRow, row(shownRow), font);
        // Bold goes on after the hook, so a hook cannot make a bold column plain.
        if (bold)
            font.setBold(true);
        return font;
    }
    default:
        return TShownRowsProxy::data(index, role);
    }
}

QString QueryTableModel::displayText(int shownRow, int column) const
{
    return m_source->displayText(sourceRow(shownRow), column);
}

QueryRow QueryTableModel::row(int shownRow) const
{
    const int source = sourceRow(shownRow);
    // A shown row with no source row gives an invalid QueryRow.
    return source < 0 ? QueryRow() : m_source->row(source);
}

const db::Value& QueryTableModel::value(int shownRow, const QString& field) const
{
    return row(shownRow).value(field);
}

void QueryTableModel::setCurrentRow(int shownRow)
{
    // Example: with 5 rows, 9 becomes 4 and -3 becomes 0; with none, always -1.
    if (isEmpty())
        shownRow = -1;
    else
        shownRow = std::clamp(shownRow, 0, rowCount() - 1);
    // The view is synced even when nothing changed; the signal goes out only on a change.
    const bool changed = shownRow != m_current;
    m_current = shownRow;
    syncViewCurrent();
    if (changed)
        emit currentRowChanged(m_current);
}

QList<db::Value> QueryTableModel::currentKey() const
{
    QList<db::Value> key;
    const QueryRow r = current();
    if (!r.isValid())
        return key;
    // A missing key field gives an empty key, so refresh() and others then skip the search.
    for (const QString& f : m_keyFields) {
        if (!r.hasField(f))
            return {};
        key.append(r.value(f));
    }
    return key;
}

int QueryTableModel::findRow(const QList<db::Value>& keyValues) const
{
    return findRow(m_keyFields, keyValues);
}

bool QueryTableModel::locate(const QList<db::Value>& keyValues)
{
    return locate(m_keyFields, keyValues);
}

bool QueryTableModel::locate(const QStringList& fields, const QList<db::Value>& values)
{
    // Reads the rest of the list first so rows beyond those read first can be found; a failed read
    // propagates.
    completeRows();
    const int r = findRow(fields, values);
    if (r < 0)
        return false;
    setCurrentRow(r);
    return true;
}

void QueryTableModel::attachView(QTableView* view)
{
    m_view = view;
    if (!view)
        return;
    // setModel() creates the selection model the connection below needs.
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(false);   // sorting goes through sortByColumn()
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setSortIndicatorShown(m_sortingEnabled);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { onHeaderClicked(section); });
    // The view's key presses pass through eventFilter() before the view acts on them.
    view->installEventFilter(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // Changes syncViewCurrent() makes are not echoed back; a cleared selection leaves
                // m_current as it was.
                if (m_syncing || !now.isValid())
                    return;
                if (now.row() != m_current) {
                    m_current = now.row();
                    emit currentRowChanged(m_current);
                }
            });
    syncViewCurrent();
}

bool QueryTableModel::eventFilter(QObject* watched, QEvent* event)
{
    // The event's type first: the view's own destruction sends events through
    // here, and the view is no more a QTableView by then.
    if (event->type() == QEvent::KeyPress && watched == m_view.data()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked so keypad Home and End count; Ctrl with Shift or Alt does
        // not.
        const bool control = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (control && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            // The view selects whole rows: Ctrl+Home and Ctrl+End go to the
            // first and the last row, the columns in sight staying (the view
            // would go to the first or the last column as well). The last row
            // is the whole list's, not the last one read so far.
            const bool end = key->key() == Qt::Key_End;
            RunGuarded([this, end] {
                if (end)
                    completeRows();
                setCurrentRow(end ? rowCount() - 1 : 0);
            });
            // Consumed, so the view does not move to the first or last column.
            return true;
        }
    }
    return TShownRowsProxy::eventFilter(watched, event);
}

void QueryTableModel::onHeaderClicked(int section)
{
    // Sorting may read the rest of the list first: a failure is told.
    if (m_sortingEnabled)
        RunGuarded([&] { sortByColumn(section); });
}

void QueryTableModel::syncViewCurrent()
{
    if (!m_view || !m_view->selectionModel())
        return;
    m_syncing = true;
    QItemSelectionModel* sel = m_view->selectionModel();
    if (m_current < 0 || columnCount() == 0) {
        sel->clear();
    } else {
        // Example: the view on column 5 after the columns drop to 3 goes to column 2.
        int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
        col = std::clamp(col, 0, columnCount() - 1);
        const QModelIndex idx = index(m_current, col);
        // Rows selection makes the whole row selected, matching the view's row behaviour.
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(idx);
    }
    m_syncing = false;
}
