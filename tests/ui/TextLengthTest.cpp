// The text fields of the windows take no more than the column they fill
// holds: a key typed into a full field changes nothing, a text pasted that
// does not fit is cut where the field is full, what stood before kept whole,
// and the user told.
#include "ui/FormKit.h"

#include "common/MessageRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A field of 10 characters in a line edit or in a memo, driven the same way.
struct Field {
    const char* kind;
    std::function<QWidget*(QWidget*)> make;
    std::function<QString(QWidget*)> text;
    std::function<void(QWidget*, const QString&)> set;
    std::function<void(QWidget*, int)> moveTo;
};

const Field Fields[] = {
    {"line edit", [](QWidget* w) -> QWidget* { return MakeEdit(w, "edObjet", 10); },
     [](QWidget* e) { return static_cast<QLineEdit*>(e)->text(); },
     [](QWidget* e, const QString& t) { static_cast<QLineEdit*>(e)->setText(t); },
     [](QWidget* e, int p) { static_cast<QLineEdit*>(e)->setCursorPosition(p); }},
    {"memo",
     [](QWidget* w) -> QWidget* {
         auto* m = new QPlainTextEdit(w);
         LimitPlainText(m, 10);
         return m;
     },
     [](QWidget* e) { return static_cast<QPlainTextEdit*>(e)->toPlainText(); },
     [](QWidget* e, const QString& t) { static_cast<QPlainTextEdit*>(e)->setPlainText(t); },
     [](QWidget* e, int p) {
         auto* m = static_cast<QPlainTextEdit*>(e);
         QTextCursor c = m->textCursor();
         c.setPosition(p);
         m->setTextCursor(c);
     }},
};

} // namespace

TEST(TextLength, AFieldTakesNoMoreThanItsColumnAndSaysWhatItCut)
{
    struct Case {
        const char* name;
        const char* before;
        int cursor;
        const char* pasted;   // nullptr: the key "x" typed
        const char* after;
        bool told;
    };
    const Case cases[] = {
        {"a paste that fits", "abc", 3, "0123456", "abc0123456", false},
        {"a paste cut at the end", "abc", 3, "0123456789", "abc0123456", true},
        {"a paste cut in the middle keeps the end", "abcd", 2, "0123456789", "ab012345cd", true},
        {"a paste cut at the start keeps the text after it", "abcdef", 0, "0123456789", "0123abcdef", true},
        {"a paste at the start of a full field", "0123456789", 0, "abc", "0123456789", false},
        {"a key typed into a full field", "0123456789", 5, nullptr, "0123456789", false},
        {"a key typed with room", "012345678", 4, nullptr, "0123x45678", false},
    };
    for (const Field& f : Fields) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.kind) + ": " + c.name);
            QWidget window;
            QWidget* field = f.make(&window);
            window.show();
            MessageRecorder messages;
            f.set(field, QString::fromUtf8(c.before));
            f.moveTo(field, c.cursor);
            if (c.pasted) {
                QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClick(field, Qt::Key_X);
            }
            QApplication::processEvents();
            EXPECT_EQ(f.text(field), QString::fromUtf8(c.after));
            EXPECT_EQ(messages.texts(), c.told ? QStringList{TextCutText(10)} : QStringList());
        }
    }
    EXPECT_EQ(TextCutText(150),
              QStringLiteral("Ce champ ne peut contenir que 150 caractères : la suite du texte a été coupée."));
}
