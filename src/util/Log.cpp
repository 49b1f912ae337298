/*
 * Appends timestamped lines to a log file that is opened anew on each call and whose path is
 * resolved lazily. A chosen path overrides the default, which is computed on first use and then
 * kept in the same static.
 */
#include "Log.h"

#include "PaginaCodigo.h"
#include "Textos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

bool ChaveRastreio = false;

namespace {

QString &arquivoEscolhido()
{
    static QString caminho;
    return caminho;
}

QString arquivoPadrao()
{
    // Without a QCoreApplication the application directory is unknown, so the working directory is
    // used.
    const QString pastaPrograma = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                               : QDir::currentPath();
    if (QFileInfo(pastaPrograma).isWritable())
        return QDir(pastaPrograma).filePath(QStringLiteral("logs.log"));
    const QString pastaUsuario = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Creating the folder lets the later open create the file there.
    QDir().mkpath(pastaUsuario);
    return QDir(pastaUsuario).filePath(QStringLiteral("logs.log"));
}

void relataFalhaUmaVez(const QString &caminho, const QString &erro)
{
    // Only the first failure in the whole process is reported, whatever the path.
    static bool relatada = false;
    if (relatada)
        return;
    relatada = true;
    std::fprintf(stderr, "logs.log: não foi possível gravar em %s: %s\n", qPrintable(caminho), qPrintable(erro));
}

} // namespace

QString ArquivoLog()
{
    QString &caminho = arquivoEscolhido();
    // Storing the default here caches it; DefineArquivoLog with an empty path clears it, so the
    // next call recomputes it.
    if (caminho.isEmpty())
        caminho = arquivoPadrao();
    return caminho;
}

void DefineArquivoLog(const QString &caminho)
{
    arquivoEscolhido() = caminho;
}

void GravaLog(const QString &texto)
{
    const QString caminho = ArquivoLog();
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) {
        relataFalhaUmaVez(caminho, arquivo.errorString());
        return;
    }
    // The line is converted to its 8-bit form before writing.
    const QString linha = DataHoraTexto(QDateTime::currentDateTime()) + u' ' + texto + QStringLiteral("\r\n");
    if (arquivo.write(Para8Bits(linha)) < 0)
        relataFalhaUmaVez(caminho, arquivo.errorString());
}

void Rastreia(const QString &texto)
{
    if (ChaveRastreio)
        GravaLog(texto);
}
