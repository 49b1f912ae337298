// The activity log "logs.log".

#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Standard error goes to a file while the object lives.
class CapturaErroPadrao
{
public:
    // Saves a duplicate of the current standard error descriptor first, so the destructor can put
    // it back. It flushes stderr so earlier buffered output still goes to the old target. fopen
    // with "w" truncates the capture file, dup2 points descriptor 2 at it, and the FILE is then
    // closed because descriptor 2 keeps the file open.
    explicit CapturaErroPadrao(const QString &caminho)
        : m_original(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        std::FILE *arquivo = std::fopen(QFile::encodeName(caminho).constData(), "w");
        dup2(fileno(arquivo), STDERR_FILENO);
        std::fclose(arquivo);
    }
    // Flushes first so everything written during the capture lands in the file, then points
    // descriptor 2 back at the saved original and closes the saved copy.
    ~CapturaErroPadrao()
    {
        std::fflush(stderr);
        dup2(m_original, STDERR_FILENO);
        close(m_original);
    }
    // A copy would restore and close the same saved descriptor twice.
    CapturaErroPadrao(const CapturaErroPadrao &) = delete;
    CapturaErroPadrao &operator=(const CapturaErroPadrao &) = delete;

private:
    int m_original;
};

// An unreadable or missing file reads as an empty array, so a log that was never created compares
// as empty rather than failing the open.
QByteArray conteudo(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

} // namespace

class TesteLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void primeiraChamadaCriaOArquivo();
    void linhasSeAcumulam();
    void textoComoDado_data();
    void textoComoDado();
    void rastreia_data();
    void rastreia();
    void falhaDeGravacaoNaoInterrompe();
    void arquivoPadraoNaPastaDoPrograma();

private:
    QTemporaryDir m_pasta;
    QString m_arquivo;
};

// Runs before every test and every data row: each one gets the same log path with any earlier file
// removed, so creation and line counts start from nothing, and tracing starts off.
void TesteLog::init()
{
    QVERIFY(m_pasta.isValid());
    m_arquivo = m_pasta.filePath(QStringLiteral("logs.log"));
    QFile::remove(m_arquivo);
    DefineArquivoLog(m_arquivo);
    ChaveRastreio = false;
}

// An empty name selects the default log in the program's folder (see
// arquivoPadraoNaPastaDoPrograma), so nothing written after a test lands in the temporary folder.
void TesteLog::cleanup()
{
    ChaveRastreio = false;
    DefineArquivoLog(QString());
}

void TesteLog::primeiraChamadaCriaOArquivo()
{
    QVERIFY(!QFile::exists(m_arquivo));
    // The stamp has whole seconds only, so a call at 10:00:00.700 is logged as 10:00:00, which is
    // earlier than the instant taken just before it; moving the lower bound back one second
    // accepts that.
    const QDateTime antes = QDateTime::currentDateTime().addMSecs(-1000);
    GravaLog(QStringLiteral("erro de rede:10061"));
    const QDateTime depois = QDateTime::currentDateTime();

    const QString linha = QString::fromLatin1(conteudo(m_arquivo));
    // The time part is optional because a moment at exactly midnight is written as the date alone,
    // as the DataHoraTexto rows show.
    static const QRegularExpression forma(
        QStringLiteral(R"(^(\d\d/\d\d/\d{4})( \d\d:\d\d:\d\d)? erro de rede:10061\r\n$)"));
    const QRegularExpressionMatch casou = forma.match(linha);
    QVERIFY2(casou.hasMatch(), qPrintable(linha));
    // Without a time the moment is rebuilt as that date at midnight.
    const QDateTime momento = casou.captured(2).isEmpty()
        ? QDateTime(QDate::fromString(casou.captured(1), u"dd/MM/yyyy"), QTime(0, 0))
        : QDateTime::fromString(casou.captured(1) + casou.captured(2), u"dd/MM/yyyy HH:mm:ss");
    QVERIFY2(momento >= antes && momento <= depois, qPrintable(linha));
}

void TesteLog::linhasSeAcumulam()
{
    GravaLog(QStringLiteral("Sem resposta"));
    GravaLog(QStringLiteral("ERRO CONEXAO REPETE"));
    // Two CRLF-ended lines split on '\n' give three pieces: each line keeps its '\r', and the last
    // piece is empty.
    const QList<QByteArray> linhas = conteudo(m_arquivo).split('\n');
    QCOMPARE(linhas.size(), 3);
    QVERIFY(linhas[0].endsWith(" Sem resposta\r"));
    QVERIFY(linhas[1].endsWith(" ERRO CONEXAO REPETE\r"));
    QCOMPARE(linhas[2], QByteArray());
}

void TesteLog::textoComoDado_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("esperado");

    // The text is written as given: an inner newline is not escaped, non-Latin characters go
    // through the 8-bit code page (ç to E7, ã to E3, € to 80), and empty text still writes the
    // separating space and CRLF.
    QTest::newRow("quebra de linha") << "primeira\nsegunda" << QByteArray(" primeira\nsegunda\r\n");
    QTest::newRow("pagina de codigo") << QString::fromUtf16(u"ação €") << QByteArray(" a\xE7\xE3o \x80\r\n");
    QTest::newRow("vazio") << "" << QByteArray(" \r\n");
}

void TesteLog::textoComoDado()
{
    QFETCH(QString, texto);
    QFETCH(QByteArray, esperado);
    GravaLog(texto);
    QVERIFY2(conteudo(m_arquivo).endsWith(esperado), conteudo(m_arquivo).constData());
}

void TesteLog::rastreia_data()
{
    QTest::addColumn<bool>("ligado");
    QTest::newRow("desligado") << false;
    QTest::newRow("ligado") << true;
}

void TesteLog::rastreia()
{
    QFETCH(bool, ligado);
    // When tracing is off, Rastreia writes nothing and does not even create the file.
    ChaveRastreio = ligado;
    Rastreia(QStringLiteral("conectou"));
    QCOMPARE(QFile::exists(m_arquivo), ligado);
    if (ligado)
        QVERIFY(conteudo(m_arquivo).endsWith(" conectou\r\n"));
}

void TesteLog::falhaDeGravacaoNaoInterrompe()
{
    const QString saidaDeErro = m_pasta.filePath(QStringLiteral("stderr.txt"));
    {
        const CapturaErroPadrao captura(saidaDeErro);
        // A missing subfolder and then a folder path both make the write fail. Three failed writes
        // across two different paths must still produce a single line on standard error.
        DefineArquivoLog(m_pasta.filePath(QStringLiteral("nao-existe/logs.log")));
        GravaLog(QStringLiteral("Sem resposta"));
        DefineArquivoLog(m_pasta.path()); // a folder, not a file
        GravaLog(QStringLiteral("Sem resposta"));
        GravaLog(QStringLiteral("Sem resposta"));
    }
    // Reported once, not once per line.
    QCOMPARE(conteudo(saidaDeErro).count('\n'), 1);

    // After the failures, pointing back at a writable file resumes logging.
    DefineArquivoLog(m_arquivo);
    GravaLog(QStringLiteral("de volta"));
    QVERIFY(conteudo(m_arquivo).endsWith(" de volta\r\n"));
}

void TesteLog::arquivoPadraoNaPastaDoPrograma()
{
    // An empty name picks the default file, logs.log, in the program's folder.
    DefineArquivoLog(QString());
    QCOMPARE(ArquivoLog(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("logs.log")));
}

QTEST_GUILESS_MAIN(TesteLog)
#include "tst_log.moc"
