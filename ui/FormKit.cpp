#include "ui/FormKit.h"

#include "controls/NumEdit.h"
#include "core/GlobalState.h"
#include "core/Guard.h"
#include "core/MessageBox.h"
#include "core/Refusal.h"
#include "data/AccessRights.h"
#include "ui/UCalendar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <utility>
#include <cmath>

// ---------------------------------------------------------------------------
// Commands

QAction* MakeCommand(QWidget* window, const char* name, const QString& text, std::function<void()> handler,
                     const QKeySequence& key)
{
    auto* action = new QAction(text, window);
    if (name && *name)
        action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    if (handler)
        QObject::connect(action, &QAction::triggered, window, Guarded(std::move(handler)));
    return action;
}

void BindButton(QAbstractButton* button, QAction* command)
{
    QObject::connect(button, &QAbstractButton::clicked, command, [command] { command->trigger(); });
    QObject::connect(command, &QAction::enabledChanged, button, &QWidget::setEnabled);
    button->setEnabled(command->isEnabled());
}

// ---------------------------------------------------------------------------
// Controls

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        QStyle::StandardPixmap icon)
{
    QPushButton* b = MakeButton(parent, name, text, hint);
    b->setIcon(b->style()->standardIcon(icon));
    return b;
}

QVBoxLayout* MakeWindowColumn(QWidget* window)
{
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QHBoxLayout* AddToolPanel(QWidget* window, QVBoxLayout* column, QWidget** panel, const char* name)
{
    *panel = new QWidget(window);
    (*panel)->setObjectName(QString::fromLatin1(name));
    auto* bar = new QHBoxLayout(*panel);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(2);
    column->addWidget(*panel);
    return bar;
}

QPushButton* AddToolButton(QWidget* parent, QBoxLayout* bar, const char* name, const QString& text,
                           const QString& hint, QStyle::StandardPixmap icon)
{
    QPushButton* b = MakeButton(parent, name, text, hint, icon);
    bar->addWidget(b);
    return b;
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                            QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(70);
    return b;
}

QHBoxLayout* MakeOkCancelRow(QWidget* dialog, QPushButton** ok, QPushButton** cancel, const char* cancelName)
{
    *ok = new QPushButton(QStringLiteral("OK"), dialog);
    (*ok)->setObjectName(QStringLiteral("btnOk"));
    (*ok)->setDefault(true);
    *cancel = MakeButton(dialog, cancelName, QStringLiteral("Annuler"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

namespace {

// The tone, over white, that an enabled glyph's darkest ink reaches at the
// lightest (0 black, 255 white); a disabled glyph is drawn at a fifth of its
// opacity, in grey, so that its darkest ink stays lighter than any enabled
// glyph's.
constexpr int kEnabledInk = 100;

// The icon in two looks plainly apart, whatever its own colours. Enabled:
// its own image, with the faint dark edge some glyphs are drawn with (a blank
// page outlined in translucent black) made plain, and a pale glyph (a light
// grey bin) darkened until its darkest ink reaches kEnabledInk. Disabled:
// that image in grey at a fifth of its opacity.
QIcon WithPlainLooks(const QIcon& icon, const QSize& size)
{
    QIcon out;
    for (const QSize s : {size, size * 2}) {
        const QPixmap source = icon.pixmap(s, QIcon::Normal, QIcon::Off);
        QImage enabled = source.toImage().convertToFormat(QImage::Format_ARGB32);
        int darkest = 255;
        for (int y = 0; y < enabled.height(); ++y)
            for (int x = 0; x < enabled.width(); ++x) {
                QRgb p = enabled.pixel(x, y);
                if (qAlpha(p) < 255 && qGray(p) < 128) {
                    p = qRgba(qRed(p), qGreen(p), qBlue(p), std::min(255, qAlpha(p) * 5 / 2));
                    enabled.setPixel(x, y, p);
                }
                darkest = std::min(darkest, 255 - qAlpha(p) * (255 - qGray(p)) / 255);
            }
        // Darker mid-tones, white kept white.
        const double gamma = darkest > kEnabledInk && darkest < 255
                                 ? std::log(kEnabledInk / 255.0) / std::log(darkest / 255.0)
                                 : 1.0;
        auto darken = [gamma](int c) { return int(255 * std::pow(c / 255.0, gamma) + 0.5); };
        QImage disabled(enabled.size(), QImage::Format_ARGB32);
        for (int y = 0; y < enabled.height(); ++y)
            for (int x = 0; x < enabled.width(); ++x) {
                QRgb p = enabled.pixel(x, y);
                if (gamma != 1.0) {
                    p = qRgba(darken(qRed(p)), darken(qGreen(p)), darken(qBlue(p)), qAlpha(p));
                    enabled.setPixel(x, y, p);
                }
                const int grey = qGray(p);
                disabled.setPixel(x, y, qRgba(grey, grey, grey, (qAlpha(p) + 2) / 5));
            }
        QPixmap normal = QPixmap::fromImage(enabled);
        QPixmap faded = QPixmap::fromImage(disabled);
        normal.setDevicePixelRatio(source.devicePixelRatio());
        faded.setDevicePixelRatio(source.devicePixelRatio());
        out.addPixmap(normal, QIcon::Normal);
        out.addPixmap(faded, QIcon::Disabled);
    }
    return out;
}

} // namespace

QToolButton* MakeIconButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setAutoRaise(true);
    b->setIcon(WithPlainLooks(parent->style()->standardIcon(icon), b->iconSize()));
    return b;
}

QToolButton* MakePickButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    return b;
}

QLabel* MakeCaption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        LimitText(e, maxLength);
    e->setReadOnly(readOnly);
    // setText leaves the cursor after the text, so a text longer than the
    // field would show its end. What the program writes shows from its start;
    // what the user types (the edit then counts as modified) keeps the cursor
    // where the typing left it.
    QObject::connect(e, &QLineEdit::textChanged, e, [e] {
        if (!e->isModified())
            e->setCursorPosition(0);
    });
    return e;
}

QLineEdit* MakeShownEdit(QWidget* parent, const char* name)
{
    QLineEdit* e = MakeEdit(parent, name, 0, true);
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, p.color(group, QPalette::Window));
    e->setPalette(p);
    return e;
}

QComboBox* MakeCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMaxVisibleItems(15);
    return c;
}

QLabel* MakeValueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(90);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QString AmountTooLargeText()
{
    return QStringLiteral("Ce montant est trop grand : un montant ne peut dépasser ") + MaxStoredAmount.formatMoney()
           + QStringLiteral(" DA !");
}

QString AmountUnreadableText()
{
    return QStringLiteral("Le texte collé n'est pas un montant : il contient plus d'un séparateur décimal "
                          "(« . » ou « , ») !");
}

TNumEdit* MakeAmountEdit(QWidget* parent, const char* name, int width)
{
    auto* e = new TNumEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDecimals(2);
    e->SetNumberFormat(TNumEdit::Thousands);
    if (width > 0)
        e->setFixedWidth(width);
    // With two decimals the edit holds the amounts of the amount columns and
    // no more: a digit past them is refused, and the user told why.
    QObject::connect(e, &TNumEdit::digitsRefused, e, Guarded([] { ShowInfo(AmountTooLargeText()); }));
    // A paste that is no one amount (two decimal separators) is refused
    // whole, and the user told why.
    QObject::connect(e, &TNumEdit::pasteUnreadable, e, Guarded([] { ShowInfo(AmountUnreadableText()); }));
    return e;
}

namespace {

// Whole numbers in a range; unlike QIntValidator, a text beyond the range is
// refused outright rather than let through as unfinished.
class TWholeNumberValidator : public QValidator {
public:
    TWholeNumberValidator(qint64 min, qint64 max, QObject* parent) : QValidator(parent), m_min(min), m_max(max) {}
    State validate(QString& input, int&) const override
    {
        const QString text = input.trimmed();
        if (text.isEmpty() || (text == QLatin1String("-") && m_min < 0))
            return Intermediate;
        for (int i = 0; i < text.size(); ++i)
            if (!text[i].isDigit() && !(i == 0 && text[i] == QLatin1Char('-') && m_min < 0))
                return Invalid;
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (!ok || value > m_max || value < m_min)
            return Invalid;
        return Acceptable;
    }

private:
    qint64 m_min, m_max;
};

} // namespace

void LimitToWholeNumbers(QLineEdit* edit, qint64 min, qint64 max)
{
    edit->setValidator(new TWholeNumberValidator(min, max, edit));
}

void MakeUpperCaseEdit(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString up = text.toUpper();
        if (up != text) {
            // Still the user's typing: the edit stays modified, so the
            // cursor stays where it was rather than going to the start.
            const int pos = edit->cursorPosition();
            edit->setText(up);
            edit->setModified(true);
            edit->setCursorPosition(pos);
        }
    });
}

QString TextCutText(int maxLength)
{
    return QStringLiteral("Ce champ ne peut contenir que %1 caractères : la suite du texte a été coupée.")
        .arg(maxLength);
}

namespace {

// Tells, once the field's change is over, that a text was cut to the field.
void TellTextCut(QWidget* field, int maxLength)
{
    QMetaObject::invokeMethod(field, Guarded([maxLength] { ShowInfo(TextCutText(maxLength)); }),
                              Qt::QueuedConnection);
}

} // namespace

void LimitText(QLineEdit* edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    // The edit cuts an insertion to what still fits and says only that it
    // refused some: told when part of it was taken (the text changed), not
    // for a key typed into a full field.
    auto before = std::make_shared<QString>(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [before](const QString& text) { *before = text; });
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, before, maxLength] {
        if (edit->text() != *before)
            TellTextCut(edit, maxLength);
    });
}

qsizetype InsertionStart(QStringView before, QStringView after, qsizetype end)
{
    const qsizetype tail = after.size() - end;
    if (end < 0 || tail < 0 || tail > before.size() || after.sliced(end) != before.sliced(before.size() - tail))
        return end;
    const qsizetype room = std::min(end, before.size() - tail);
    qsizetype start = 0;
    while (start < room && after[start] == before[start])
        ++start;
    return start;
}

void LimitPlainText(QPlainTextEdit* memo, int maxLength)
{
    // The text as it stood before the change, and whether the memo is cutting
    // its own text.
    struct Memo {
        QString before;
        bool cutting = false;
    };
    auto state = std::make_shared<Memo>();
    state->before = memo->toPlainText();
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, state, maxLength] {
        if (state->cutting)
            return;
        const QString text = memo->toPlainText();
        const QString before = std::exchange(state->before, text);
        if (text.size() <= maxLength)
            return;
        // What goes past the end of the field is taken off the end of what
        // was typed, pasted or dropped, so that the text that stood before
        // stays whole. A text the program writes cuts at the end.
        const qsizetype end = memo->textCursor().position();
        const qsizetype inserted = end - InsertionStart(before, text, end);
        const qsizetype fromInsertion = std::min(text.size() - maxLength, inserted);
        state->cutting = true;
        QTextCursor c(memo->document());
        if (fromInsertion > 0) {
            c.setPosition(int(end - fromInsertion));
            c.setPosition(int(end), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        if (memo->document()->characterCount() - 1 > maxLength) {
            c.setPosition(maxLength);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        state->before = memo->toPlainText();
        state->cutting = false;
        if (inserted > fromInsertion)
            TellTextCut(memo, maxLength);
    });
}

QString CutText(const QString& text, int maxLength)
{
    return text.size() > maxLength ? text.left(maxLength) : text;
}

// ---------------------------------------------------------------------------
// Date fields

QString ReplaceQuestion(const QString& oldText, const QString& newText)
{
    return QStringLiteral("Remplacer ") + oldText + QStringLiteral("  par  ") + newText + QStringLiteral(" ?");
}

namespace {

// Writes `newText` into the field: at once when the field is empty (or
// `ask` is false), after the replace question when it holds another text.
bool OfferDate(QLineEdit* edit, const QString& newText, bool ask)
{
    const QString old = edit->text().trimmed();
    if (old == newText)
        return false;
    if (ask && !old.isEmpty() && !AskConfirmation(ReplaceQuestion(old, newText)))
        return false;
    edit->setText(newText);
    return true;
}

// The double click of one date field.
class DateFieldWatch : public QObject {
public:
    DateFieldWatch(QLineEdit* edit, TDateFieldRules rules, std::function<void()> afterPick)
        : QObject(edit), m_edit(edit), m_rules(rules), m_afterPick(std::move(afterPick))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit || event->type() != QEvent::MouseButtonDblClick)
            return false;
        RunGuarded([this] {
            QString date;
            if (m_rules.doubleClick == TDateFieldRules::DoubleClick::Today) {
                m_edit->setText(m_edit->text().trimmed());
                date = DateText(DefaultDate());
            } else {
                const std::optional<QDate> picked = TfrmCalendar::PickDate(m_edit->window());
                if (!picked)
                    return;
                date = DateText(*picked);
            }
            if (OfferDate(m_edit, date, true) && m_afterPick)
                m_afterPick();
        });
        return true;
    }

private:
    QLineEdit* m_edit;
    TDateFieldRules m_rules;
    std::function<void()> m_afterPick;
};

} // namespace

void AttachDateField(QLineEdit* edit, QAbstractButton* button, const TDateFieldRules& rules,
                     std::function<void()> afterPick)
{
    if (button) {
        QObject::connect(button, &QAbstractButton::clicked, edit, Guarded([edit, rules, afterPick] {
            const std::optional<QDate> picked = TfrmCalendar::PickDate(edit->window());
            if (picked && OfferDate(edit, DateText(*picked), rules.buttonAsks) && afterPick)
                afterPick();
        }));
    }
    new DateFieldWatch(edit, rules, std::move(afterPick));
}

// ---------------------------------------------------------------------------
// Window pieces

TStatusBar::TStatusBar(const QList<int>& widths, QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("stBar"));
    setSizeGripEnabled(false);
    for (int i = 0; i < widths.size(); ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("stBarPanel%1").arg(i));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(widths[i]);
        l->setAlignment(Qt::AlignCenter);
        const bool last = i == widths.size() - 1;
        if (!last)
            l->setMaximumWidth(widths[i]);
        addWidget(l, last ? 1 : 0);
        m_panels.append(l);
    }
}

void TStatusBar::SetPanel(int index, const QString& text)
{
    if (index >= 0 && index < m_panels.size())
        m_panels[index]->setText(text);
}

QString TStatusBar::Panel(int index) const
{
    return (index >= 0 && index < m_panels.size()) ? m_panels[index]->text() : QString();
}

TWaitCursor::TWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void ResizeWithinScreen(QWidget* window, const QSize& wanted)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : wanted;
    window->resize(wanted.boundedTo(room));
}

void DropMenuUnder(QMenu* menu, QWidget* button)
{
    PopupPoint = button->mapToGlobal(QPoint(0, button->height()));
    menu->popup(PopupPoint);
}

void UseAsContextMenu(QWidget* widget, QMenu* menu)
{
    // A scroll area reports positions in its viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    QWidget* origin = area ? area->viewport() : widget;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [menu, origin](const QPoint& pos) { RunGuarded([&] { menu->popup(origin->mapToGlobal(pos)); }); });
}

bool AskConfirmation(const QString& text)
{
    return ShowMessageBox(text, mtConfirmation, MsgButton::Yes | MsgButton::No) == mrYes;
}

void DenyWriteAccess()
{
    Refuse(WriteNotAllowedRefusal(), nullptr);
}

bool AskDeletionTwice(const QString& warning, const QString& confirmation)
{
    return ShowMessageBox(warning, mtWarning, MsgButton::Yes | MsgButton::No) == mrYes
        && AskConfirmation(confirmation);
}

QHBoxLayout* MakeFieldRow(std::initializer_list<QWidget*> widgets)
{
    auto* h = new QHBoxLayout;
    h->setSpacing(3);
    for (QWidget* w : widgets)
        h->addWidget(w);
    h->addStretch(1);
    return h;
}

QGridLayout* MakeEntryPanel(QWidget* window, QWidget** panel, int margin, int rowSpacing)
{
    auto* frame = new QFrame(window);
    frame->setObjectName(QStringLiteral("pnlMain"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(10, margin, 10, margin);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(rowSpacing);
    *panel = frame;
    return grid;
}

void SilenceChildren(QObject* window)
{
    for (QObject* child : window->findChildren<QObject*>())
        child->blockSignals(true);
}
