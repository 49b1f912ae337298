/*
 * Writes a whole file through QSaveFile and reports failure as readable text instead of a flag.
 */
#include "GravacaoArquivo.h"

#include <QDir>
#include <QSaveFile>

QString GravaArquivoAtomico(const QString &caminho, QByteArrayView conteudo)
{
    QSaveFile arquivo(caminho);
    // A short write counts as failure, and commit runs only after open and write succeed; an
    // uncommitted QSaveFile discards its temporary file when destroyed.
    if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(conteudo.data(), conteudo.size()) == conteudo.size()
        && arquivo.commit())
        return {};
    return QStringLiteral("Não foi possível gravar %1: %2").arg(QDir::toNativeSeparators(caminho), arquivo.errorString());
}
