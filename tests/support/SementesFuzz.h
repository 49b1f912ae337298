#pragma once
// Seeds for a libFuzzer target. Random bytes seldom get past a parser's first checks, so a run
// whose corpus folder is empty first has valid inputs written into it; libFuzzer reads them as
// its starting corpus. Call from LLVMFuzzerInitialize, which runs before the corpus is read.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

// Writes the inputs that `sementes()` gives into the first folder named among the arguments,
// when that folder exists and is empty.
template <typename Sementes>
void SemeiaCorpusVazio(int argc, char **argv, Sementes sementes)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        const QDir pasta(QString::fromLocal8Bit(argv[i]));
        if (!pasta.exists() || !pasta.isEmpty())
            return;
        int numero = 0;
        for (const QByteArray &entrada : sementes()) {
            QFile arquivo(pasta.filePath(QStringLiteral("semente-%1").arg(++numero, 2, 10, QChar(u'0'))));
            if (arquivo.open(QIODevice::WriteOnly))
                arquivo.write(entrada);
        }
        return;
    }
}
