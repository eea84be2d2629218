// Includes run one way. The one table of the layers is the build's: the
// libraries of CMakeLists.txt and the libraries each links. The build refuses,
// before anything compiles, an include of a library not linked
// (cmake/CheckIncludes.cmake); it writes the table it checks against to the
// build tree, and these tests read it to hold what the check alone cannot:
// every file of the program is in it, the links run one way, and the
// libraries below core know nothing of the business. The finer rules below
// (budget and expenditure, stores and the widgets) are by folder and file.

#include "common/SourceTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// The folder a source file or an include belongs to, as the layers name them:
// the folders of reports/ are layers of their own.
QString LayerOf(const QString& relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    if (parts.first() == QLatin1String("reports") && parts.size() > 2)
        return parts[0] + QLatin1Char('/') + parts[1];
    return parts.first();
}

// The program's includes ("folder/file.h") of the files under `folder`, as
// (the including file, the included one), both from the source root.
QList<QPair<QString, QString>> IncludesUnder(const QString& folder)
{
    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                     QRegularExpression::MultilineOption);
    QList<QPair<QString, QString>> includes;
    for (const QString& path : SourceTree::Files(folder)) {
        for (auto m = include.globalMatch(SourceTree::Text(path)); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (target.contains(QLatin1Char('/')))
                includes.append({path, target});
        }
    }
    return includes;
}

// The build's table of the layers: the libraries, the files of each (from the
// source root) and the libraries each links itself.
struct TLayerTable {
    QStringList libraries;
    QHash<QString, QStringList> files;
    QHash<QString, QStringList> links;
};

TLayerTable ReadLayerTable()
{
    TLayerTable table;
    QFile file(QStringLiteral(VOREL_LAYER_TABLE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "the build wrote no table of layers at " VOREL_LAYER_TABLE;
        return table;
    }
    const QDir root(QStringLiteral(VOREL_SOURCE_DIR));
    const QRegularExpression entry(QStringLiteral("^set\\((\\w+) \"?([^\"]*)\"?\\)$"));
    const auto list = [](const QString& value) { return value.split(QLatin1Char(';'), Qt::SkipEmptyParts); };
    while (!file.atEnd()) {
        const auto m = entry.match(QString::fromUtf8(file.readLine()).trimmed());
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1);
        if (name == QLatin1String("LIBRARIES")) {
            table.libraries = list(m.captured(2));
        } else if (name.endsWith(QLatin1String("_SOURCES"))) {
            QStringList& files = table.files[name.chopped(8)];
            for (const QString& path : list(m.captured(2)))
                files << root.relativeFilePath(path);
        } else if (name.endsWith(QLatin1String("_LINKS"))) {
            table.links[name.chopped(6)] = list(m.captured(2));
        }
    }
    return table;
}

// The libraries `library` reaches through its links, itself left out unless a
// circle leads back to it.
QSet<QString> Reached(const TLayerTable& table, const QString& library)
{
    QSet<QString> reached;
    QStringList next = table.links.value(library);
    while (!next.isEmpty()) {
        const QString lib = next.takeLast();
        if (reached.contains(lib))
            continue;
        reached.insert(lib);
        next += table.links.value(lib);
    }
    return reached;
}

} // namespace

// A file in no library of the table escapes the include check: a new folder
// whose library the check was not told of, or a file kept out of its library.
TEST(Layers, EveryFileOfTheProgramBelongsToOneLibraryOfTheBuildsTable)
{
    const TLayerTable table = ReadLayerTable();
    ASSERT_TRUE(table.libraries.contains(QStringLiteral("vorel_core"))) << "the table of layers was not read";
    QHash<QString, QStringList> owners;
    for (const QString& lib : table.libraries) {
        for (const QString& file : table.files.value(lib))
            owners[file] << lib;
    }

    // The tests, tools and benchmarks stand outside the layers; cmake/ is the
    // build's own.
    const QSet<QString> outside{QStringLiteral("tests"), QStringLiteral("tools"), QStringLiteral("bench"),
                                QStringLiteral("cmake")};
    QStringList astray;
    int seen = 0;
    for (const QString& relative : SourceTree::Files()) {
        if (outside.contains(relative.section(QLatin1Char('/'), 0, 0)))
            continue;
        ++seen;
        if (owners.value(relative).size() != 1)
            astray << relative + QStringLiteral(": ") + owners.value(relative).join(QLatin1Char(' '));
    }
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(astray.isEmpty()) << astray.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QDir(QStringLiteral(VOREL_SOURCE_DIR)).exists(QStringLiteral("app")))
        << "the old catch-all folder is back";
}

// The include check holds each library to what it links; a circle of links
// would let two layers include each other, and a library below core that
// links one of the business would let the bottom know the business.
TEST(Layers, TheLinksRunOneWayAndTheLibrariesBelowCoreLinkNothingOfTheBusiness)
{
    const TLayerTable table = ReadLayerTable();
    ASSERT_FALSE(table.libraries.isEmpty()) << "the table of layers was not read";
    const QSet<QString> bottom{QStringLiteral("money"),    QStringLiteral("db"),  QStringLiteral("controls"),
                               QStringLiteral("platform"), QStringLiteral("rtf"), QStringLiteral("reports/engine")};
    const auto folders = [&](const QString& lib) {
        QSet<QString> found;
        for (const QString& file : table.files.value(lib))
            found.insert(LayerOf(file));
        return found;
    };

    QStringList circles;
    QStringList upward;
    qsizetype bottomLibraries = 0;
    for (const QString& lib : table.libraries) {
        const QSet<QString> reached = Reached(table, lib);
        if (reached.contains(lib))
            circles << lib;
        if (!folders(lib).intersects(bottom))
            continue;
        ++bottomLibraries;
        for (const QString& other : reached) {
            if (!bottom.contains(folders(other)))
                upward << lib + QStringLiteral(" -> ") + other;
        }
    }
    EXPECT_EQ(bottomLibraries, bottom.size());
    EXPECT_TRUE(circles.isEmpty()) << "libraries that reach themselves through their links: "
                                   << circles.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(upward.isEmpty()) << upward.join(QLatin1Char('\n')).toStdString();
}

// The include check itself, on a tree of two libraries: an include of a
// library not linked fails with the line at fault; once linked it passes, and
// an include of a file outside the table (a generated one) is not looked at.
TEST(Layers, TheBuildRefusesAnIncludeOfALibraryNotLinked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    const auto write = [&](const QString& name, const QByteArray& text) {
        root.mkpath(QFileInfo(root.filePath(name)).path());
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(QStringLiteral("low/Low.h"), "#pragma once\n");
    write(QStringLiteral("high/High.cpp"), "#include \"low/Low.h\"\n#include \"gen/Made.h\"\n#include <QString>\n");

    const struct {
        const char* highLinks;
        bool refused;
    } cases[] = {{"", true}, {"low", false}};
    for (const auto& c : cases) {
        const QString table = root.filePath(QStringLiteral("libraries.cmake"));
        const QString stamp = root.filePath(QStringLiteral("checked"));
        QFile::remove(stamp);
        write(QStringLiteral("libraries.cmake"),
              QStringLiteral("set(LIBRARIES low;high)\nset(low_SOURCES \"%1/low/Low.h\")\nset(low_LINKS \"\")\n"
                             "set(high_SOURCES \"%1/high/High.cpp\")\nset(high_LINKS \"%2\")\n")
                  .arg(root.path(), QString::fromLatin1(c.highLinks))
                  .toUtf8());
        QProcess check;
        check.start(QStringLiteral(VOREL_CMAKE_COMMAND),
                    {QStringLiteral("-DROOT=") + root.path(), QStringLiteral("-DTABLE=") + table,
                     QStringLiteral("-DSTAMP=") + stamp, QStringLiteral("-P"),
                     QStringLiteral(VOREL_SOURCE_DIR "/cmake/CheckIncludes.cmake")});
        ASSERT_TRUE(check.waitForFinished(60000));
        const QString output = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
        EXPECT_EQ(check.exitCode() != 0, c.refused) << c.highLinks << output.toStdString();
        EXPECT_EQ(QFile::exists(stamp), !c.refused) << c.highLinks;
        EXPECT_EQ(output.contains(QStringLiteral("high/High.cpp includes \"low/Low.h\" of low, which high does not "
                                                 "link")),
                  c.refused)
            << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("gen/Made.h"))) << output.toStdString();
    }
}

// What commitment sheets and payment orders share lives in documents/: the
// budget and expenditure areas include nothing of each other's but windows
// (units named U..., as a commitment sheet opens the expense picker).
TEST(Layers, BudgetAndExpenditureShareSheetsAndOrdersThroughTheDocumentsLayer)
{
    QStringList reached;
    for (const auto& [from, to] : {std::pair(QStringLiteral("budget"), QStringLiteral("expenditure")),
                                   std::pair(QStringLiteral("expenditure"), QStringLiteral("budget"))}) {
        for (const auto& [relative, target] : IncludesUnder(from)) {
            if (LayerOf(target) == to && !target.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('U')))
                reached << relative + QStringLiteral(" -> ") + target;
        }
    }
    EXPECT_TRUE(reached.isEmpty()) << reached.join(QLatin1Char('\n')).toStdString();
}

// Stores and listings hand windows their rows (data/ListingRows.h) and know
// nothing of how a list is shown: none includes a header of ui/ (the grid
// model, the form kit). The data module below them cannot: it does not link ui.
TEST(Layers, StoresAndListingsIncludeNothingOfTheWidgetLayer)
{
    const QRegularExpression storeOrListing(QStringLiteral("(Store|Listing)\\.(h|cpp)$"));
    QStringList reached;
    int checked = 0;
    for (const QString& area : {QStringLiteral("security"), QStringLiteral("refdata"), QStringLiteral("budget"),
                                QStringLiteral("expenditure"), QStringLiteral("documents"), QStringLiteral("reports")}) {
        for (const auto& [relative, target] : IncludesUnder(area)) {
            if (!storeOrListing.match(relative).hasMatch())
                continue;
            ++checked;
            const QString include = relative + QStringLiteral(" -> ") + target;
            if (LayerOf(target) == QLatin1String("ui"))
                reached << include;
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(reached.isEmpty()) << reached.join(QLatin1Char('\n')).toStdString();
}
