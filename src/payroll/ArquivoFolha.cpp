/*
 * Helpers for payroll output: they build paths from server names, create folders and write CR LF
 * text files. Every failure throws ErroArquivo with a message naming the native path.
 */
#include "ArquivoFolha.h"

#include "PaginaCodigo.h"

#include <QDir>

ErroArquivo::ErroArquivo(QString texto_)
    : std::runtime_error("erro de arquivo")
    , texto(std::move(texto_))
{
}

QString CaminhoSaida(const QString &diretorio, const QString &nome)
{
    // Example: "C:/saida" and "\REMESSA.TXT" give "C:/saida/REMESSA.TXT"; cleanPath also folds
    // doubled separators.
    return QDir::cleanPath(QString(diretorio + nome).replace(u'\\', u'/'));
}

QString NomeDePasta(const QString &nome)
{
    // ".." becomes "__", keeping the length.
    if (nome == u"." || nome == u"..")
        return QString(nome.size(), u'_');
    return QString(nome).replace(u'/', u'_').replace(u'\\', u'_');
}

void CriaPasta(const QString &caminho)
{
    if (!QDir().mkpath(caminho))
        throw ErroArquivo(QStringLiteral("Não foi possível criar a pasta %1").arg(QDir::toNativeSeparators(caminho)));
}

ArquivoTexto::ArquivoTexto(const QString &caminho)
    : m_arquivo(caminho)
{
    if (!m_arquivo.open(QIODevice::WriteOnly))
        falha();
}

void ArquivoTexto::escreve(const QString &linha)
{
    if (m_arquivo.write(Para8Bits(linha) + "\r\n") < 0)
        falha();
}

void ArquivoTexto::fecha()
{
    // commit renames the temporary file over the target; when it fails the target is left as it
    // was.
    if (!m_arquivo.commit())
        falha();
}

void ArquivoTexto::falha() const
{
    throw ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                          .arg(QDir::toNativeSeparators(m_arquivo.fileName()), m_arquivo.errorString()));
}
