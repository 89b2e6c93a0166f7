#pragma once

#include "support/TestSupport.h"

#include <QDir>
#include <QtTest>

// One data row ("path") for each file of a corpus folder below tests/, in name order.
namespace CorpusReplay {

inline void addRows(const QString &folder)
{
    QTest::addColumn<QString>("path");
    const QDir corpus(TestSupport::testDataPath(folder));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY2(files.size() > 1, "the corpus is missing");
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << corpus.filePath(file);
}

} // namespace CorpusReplay
