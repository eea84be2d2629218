// A store or listing, and every file of the data module, decides and never
// speaks: it shows no message, asks no question and opens no input box; it
// returns a verdict or throws the one refusal type (TRefusalError), and only
// windows and the shell tell the user.

#include "common/SourceTree.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

TEST(Stores, ShowNoMessageAskNoQuestionAndRefuseOnlyThroughTheRefusalType)
{
    const QRegularExpression storeFile(QStringLiteral("(Store|Listing)\\.(h|cpp)$"));
    const QRegularExpression comment(QStringLiteral("//[^\\n]*"));
    // The calls that show, ask or abandon a handler, the message and input
    // boxes themselves, and a refusal thrown as a bare runtime error.
    const QRegularExpression speaking(QStringLiteral(
        "\\b(ShowMessageBox|ShowInfo|ShowStandardDialog|ShowStandardError|InputBox|AskConfirmation|AskDeletionTwice|"
        "ShowRefusal|Refuse|Abort|DenyWriteAccess)\\s*\\(|\\b(QMessageBox|QInputDialog|TfrmError)\\b|"
        "\\bruntime_error\\b"));
    QStringList found;
    int stores = 0;
    for (const QString& folder : {QStringLiteral("security"), QStringLiteral("refdata"), QStringLiteral("budget"),
                                  QStringLiteral("expenditure"), QStringLiteral("reports"), QStringLiteral("documents"),
                                  QStringLiteral("data")}) {
        for (const QString& path : SourceTree::Files(folder)) {
            if (!path.startsWith(QLatin1String("data/")) && !storeFile.match(path).hasMatch())
                continue;
            ++stores;
            const QString code = SourceTree::Text(path).remove(comment);
            for (auto m = speaking.globalMatch(code); m.hasNext();)
                found << path + QStringLiteral(": ") + m.next().captured(0);
        }
    }
    EXPECT_GT(stores, 0);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
