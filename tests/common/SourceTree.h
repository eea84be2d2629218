#pragma once
// The program's own code as files: the tests that read it (the layers, the
// silent stores, the type names) walk the source tree through these.

#include <QString>
#include <QStringList>

namespace SourceTree {

// The .h and .cpp files under `folder` of the source root, or of the whole
// tree when `folder` is empty, as paths from the source root, sorted. Build
// trees (a folder of the root holding CMakeCache.txt) are left out: their code
// is generated, not ours.
QStringList Files(const QString& folder = QString());

// The text of the file at `relativePath` (from the source root); a failure of
// the running test, and an empty text, when it cannot be read.
QString Text(const QString& relativePath);

} // namespace SourceTree
