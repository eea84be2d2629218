/*
 * Lists the .h and .cpp files under the source root and reads their text for the tests; paths are
 * relative to the root, and a file that cannot be read fails the test.
 */
#include "common/SourceTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace SourceTree {

QStringList Files(const QString& folder)
{
    const QDir root(QStringLiteral(VOREL_SOURCE_DIR));
    QStringList folders{folder};
    if (folder.isEmpty()) {
        folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // A top folder holding CMakeCache.txt is a build tree and is dropped.
        folders.removeIf([&](const QString& f) { return root.exists(f + QStringLiteral("/CMakeCache.txt")); });
    }
    QStringList files;
    for (const QString& f : std::as_const(folders)) {
        QDirIterator it(root.filePath(f), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << root.relativeFilePath(it.next());
    }
    // Sorted so the result does not depend on the order the filesystem yields.
    files.sort();
    return files;
}

QString Text(const QString& relativePath)
{
    QFile file(QDir(QStringLiteral(VOREL_SOURCE_DIR)).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE lets the test go on with an empty text.
        ADD_FAILURE() << "cannot read " << relativePath.toStdString();
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace SourceTree
