// assistente-instalar against the real servidor-central: every demonstration code installed into a
// temporary folder with a temporary home, the files checked against what the server served, the
// confirmations recorded in the server's database, a spent code refused, and the module's service
// steps through a stand-in systemctl.

#include "Envelope.h"
#include "ExecucaoPrograma.h"
#include "PaginaCodigo.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Runs the installer tool as a child process against a real central server, with HOME, the config
// folder and PATH pointed into one temporary folder, so installs, desktop entries and systemctl
// calls all land there. initTestCase writes one served program for each entry of kProdutos and a
// systemctl script, picks a free port, and waits until the server reports it is listening. Every
// test then calls instala, which adds the host and port. Qt Test runs the slots in declaration
// order, and the order matters here. servicoQueNaoInicia expects the code 7713/20950 to be still
// unspent before the R row spends it. instalaCadaCodigo fills m_terminais row by row.
// confirmacoesNoBanco then stops the server and checks that list against its database.
const char *const kProdutos[] = {"VENDA", "GERENCIA", "RETAG", "FIRMA", "ENTIDADE", "SINDICATO"};

// What the server serves for a product: a runnable script (the module's runs with its service
// switches), followed by every byte value.
QByteArray programa(const QByteArray &produto)
{
    // The shebang and exit 0 keep the served file runnable once installed; the product name after
    // them makes each product's file different.
    QByteArray conteudo = "#!/bin/sh\nexit 0\n# " + produto + '\n';
    // Every byte value, zero and non-text bytes included, is appended so the byte-for-byte
    // comparison in instalaCadaCodigo fails if the download or copy changes any of them.
    for (int i = 0; i < 256; ++i)
        conteudo += char(i);
    return conteudo;
}

QByteArray le(const QString &caminho)
{
    QFile arquivo(caminho);
    // A missing or unreadable file gives an empty array, which then fails the comparison instead
    // of aborting the test.
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

bool grava(const QString &caminho, const QByteArray &conteudo, bool executavel = false)
{
    QFile arquivo(caminho);
    // A short write counts as a failure, so the callers' QVERIFY catches a partly written file.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size())
        return false;
    arquivo.close();
    // Only the owner's execute bit is added to the permissions the file already has; without
    // executavel the result is just whether the write succeeded.
    return !executavel || arquivo.setPermissions(arquivo.permissions() | QFile::ExeOwner);
}

// The value of a CAMPO=valor line of the tool's output.
QString campo(const QString &saida, const QString &nome)
{
    // Takes the first line that starts with the name followed by '=', so asking for CHAVE never
    // matches C_TERMINAL; a missing field gives an empty string, which callers treat as a failure.
    for (const QString &linha : saida.split(u'\n')) {
        if (linha.startsWith(nome + u'='))
            return linha.mid(nome.size() + 1);
    }
    return {};
}

} // namespace

class TstInstalarPrograma : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Everything lives under this folder: the served programs, the home used by instala, the
        // bin folder put first in PATH, the install target and the server database.
        QVERIFY(m_pasta.isValid());
        const QDir raiz(m_pasta.path());
        for (const char *sub : {"programas", "casa", "bin", "instalacao"})
            QVERIFY(raiz.mkpath(QString::fromLatin1(sub)));
        // Each product is written under programas with its own name; that folder is handed to the
        // server with --programas.
        for (const char *produto : kProdutos)
            QVERIFY(grava(raiz.filePath(QStringLiteral("programas/") + QString::fromLatin1(produto)), programa(produto)));
        // systemctl stand-in: records its arguments, answers with SYSTEMCTL_STATUS.
        QVERIFY(grava(raiz.filePath(QStringLiteral("bin/systemctl")),
                      "#!/bin/sh\necho \"$@\" >> \"$HOME/systemctl.log\"\nexit ${SYSTEMCTL_STATUS:-0}\n", true));

        // Port 0 lets the system choose a free port; the socket is closed again so the server can
        // bind the same number.
        QTcpServer livre; // a free port, released for the server
        QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
        m_porta = livre.serverPort();
        livre.close();
        // SERVIDOR_CENTRAL and ASSISTENTE_INSTALAR are executable paths given as macros from
        // outside this file.
        m_servidor.start(QStringLiteral(SERVIDOR_CENTRAL),
                         {QStringLiteral("--porta"), QString::number(m_porta), QStringLiteral("--banco"), banco(),
                          QStringLiteral("--programas"), raiz.filePath(QStringLiteral("programas"))});
        QVERIFY(m_servidor.waitForStarted());
        QByteArray registro;
        // stderr is accumulated across polls because one read may hold only part of the "servidor
        // ouvindo" line; the wait lasts up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((registro += m_servidor.readAllStandardError()).contains("servidor ouvindo"), 30000);
    }

    // By now confirmacoesNoBanco has normally stopped the server, so para returns at once.
    void cleanupTestCase() { para(); }

    void erroDeUso_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("erro");
        // With no arguments, instala adds no host or port either; an empty expected error matches
        // any stderr, so this row checks only the status and the empty stdout.
        QTest::newRow("sem código") << QStringList{} << "";
        QTest::newRow("chave do registro") << QStringList{"--codigo", "7713/20950", "--modulo", "COMERCIO=1"}
                                           << "Chave do módulo desconhecida: COMERCIO";
        QTest::newRow("chave desconhecida") << QStringList{"--codigo", "7713/20950", "--modulo", "OUTRA=1"}
                                            << "Chave do módulo desconhecida: OUTRA";
        QTest::newRow("verdade inválida") << QStringList{"--codigo", "7713/20950", "--modulo", "CX25=sim"}
                                          << "'sim' não é um valor booleano válido";
    }
    void erroDeUso()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, erro);
        const Execucao e = instala(argumentos);
        // Usage errors end with status 1, unlike the validation refusal (3) and the service
        // failure (4) checked below.
        QCOMPARE(e.status, 1);
        QVERIFY2(e.erros.contains(erro), qPrintable(e.erros));
        QVERIFY(e.saida.isEmpty());
    }

    // The module's settings from an old file and the command line reach its configuration file; a
    // service that does not start is reported, the server is not told and the code stays valid.
    void servicoQueNaoInicia()
    {
        const QString antigo = m_pasta.filePath(QStringLiteral("antigo.dll"));
        QVERIFY(grava(antigo, Para8Bits(GravaConfiguracao(u"FILTRO=REQ=FILTRO\r\nPASTAPDV=C:\\PDV=PASTAPDV\r\n"))));
        // The systemctl script exits with this status, so starting the service fails; it is reset
        // before any check, so a failing comparison cannot leave it set for later tests.
        m_statusSystemctl = 1;
        const Execucao e = instala({QStringLiteral("--codigo"), QStringLiteral("7713/20950"), QStringLiteral("--pasta"),
                                    instalacao(), QStringLiteral("--recuperar"), antigo, QStringLiteral("--modulo"),
                                    QStringLiteral("CX25=True"), QStringLiteral("--modulo"), QStringLiteral("layout=sistema arius")});
        m_statusSystemctl = 0;
        // Status 4 means the files were installed but the service step failed.
        QCOMPARE(e.status, 4);
        QCOMPARE(e.erros, QStringLiteral("VELTRA: Não foi possível iniciar o serviço QUORVEX: systemctl terminou com o código 1\n"));
        const std::optional<QString> texto = LeConfiguracao(De8Bits(le(instalacao() + QStringLiteral("QUORVEX/quorvex.dll"))));
        QVERIFY(texto);
        // These expected lines show what the tool does to the input: a '/' is added to the PDV
        // folder, the layout becomes "Sistema Arius", and TMSMSG=125 and an empty SENHA appear
        // although neither was given.
        for (const char *linha : {"FILTRO=REQ=FILTRO", "PASTAPDV=C:\\PDV/=PASTAPDV", "CX25=True=CX25", "TMSMSG=125=TMSMSG",
                                  "LAYOUT=Sistema Arius=LAYOUT", "SENHA==SENHA"})
            QVERIFY2(texto->contains(QString::fromUtf8(linha)), linha);

        // --somente-validar only checks the code; status 0 with TIPO=R shows the code is still
        // valid, because the server was never told about the failed install.
        const Execucao validacao = instala({QStringLiteral("--codigo"), QStringLiteral("7713/20950"), QStringLiteral("--somente-validar")});
        QCOMPARE(validacao.status, 0);
        QCOMPARE(campo(validacao.saida, QStringLiteral("TIPO")), QStringLiteral("R"));
    }

    void instalaCadaCodigo_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("configuracao");
        QTest::addColumn<QString>("atalho");
        QTest::addColumn<QString>("marca");
        // Columns: code, served product, program and configuration paths under the install folder,
        // desktop entry name (empty for the module, which gets a service instead) and the brand
        // expected before the completion message.
        QTest::newRow("C") << "5874/96574" << "VENDA" << "VENDA/Balcao.exe" << "VENDA/balcao.dll" << "VELTRA Venda" << "VELTRA";
        QTest::newRow("CG") << "3120/44871" << "GERENCIA" << "GERENCIA/Supervisor.exe" << "GERENCIA/supervisor.dll"
                            << "Tarvio Gerência" << "Tarvio";
        QTest::newRow("R") << "7713/20950" << "RETAG" << "QUORVEX/QUORVEX.exe" << "QUORVEX/quorvex.dll" << "" << "VELTRA";
        // Codes with no brand expect a message with no prefix and a desktop entry name that starts
        // with a blank.
        QTest::newRow("C, outra gerenciadora") << "6402/81136" << "VENDA" << "VENDA/Balcao.exe" << "VENDA/balcao.dll"
                                               << " Venda" << "";
        QTest::newRow("F") << "2291/57308" << "FIRMA" << "FIRMA/Patronal.exe" << "FIRMA/patronal.dll" << " Firma" << "";
        QTest::newRow("E") << "8845/10427" << "ENTIDADE" << "ENTIDADE/REGENTE.exe" << "ENTIDADE/veltra.dll" << "Gerenciador"
                           << "";
        QTest::newRow("SM") << "4517/63092" << "SINDICATO" << "SINDICATO/Regente.exe" << "SINDICATO/veltra.dll"
                            << " Sindicato" << "";
    }
    void instalaCadaCodigo()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, produto);
        QFETCH(QString, programa);
        QFETCH(QString, configuracao);
        QFETCH(QString, atalho);
        QFETCH(QString, marca);
        // All rows install into the same folder; each product uses its own subfolder inside it.
        const QString pasta = instalacao();
        const Execucao e = instala({QStringLiteral("--codigo"), codigo, QStringLiteral("--pasta"), pasta});
        QVERIFY2(e.status == 0, qPrintable(e.erros));
        const QString concluida = QStringLiteral("Instalação concluida\n");
        QCOMPARE(e.erros, marca.isEmpty() ? concluida : marca + QStringLiteral(": ") + concluida);
        const QString terminal = campo(e.saida, QStringLiteral("C_TERMINAL"));
        QVERIFY2(!terminal.isEmpty(), qPrintable(e.saida));

        // ::programa names the namespace function, which the local QString programa hides.
        QCOMPARE(le(pasta + programa), ::programa(produto.toLatin1()));
        const std::optional<QString> texto = LeConfiguracao(De8Bits(le(pasta + configuracao)));
        QVERIFY(texto);
        // The configuration file must carry the terminal and key that the tool printed on stdout.
        QVERIFY2(texto->contains(QStringLiteral("TERMINAL=") + terminal), qPrintable(*texto));
        QVERIFY(texto->contains(QStringLiteral("CHAVE=") + campo(e.saida, QStringLiteral("CHAVE"))));
        if (atalho.isEmpty()) {
            // The log is shared by every run, so only its ending is checked: the start call made
            // by this install.
            QVERIFY(le(m_pasta.filePath(QStringLiteral("casa/systemctl.log"))).endsWith("start QUORVEX\n"));
        } else {
            const QString entrada = QString::fromUtf8(le(m_pasta.filePath(QStringLiteral("casa/Desktop/")) + atalho
                                                         + QStringLiteral(".desktop")));
            QVERIFY2(entrada.contains(QStringLiteral("Exec=\"%1\"").arg(pasta + programa)), qPrintable(entrada));
        }
        // Kept for confirmacoesNoBanco, which expects one terminal per row.
        m_terminais << terminal;

        // The code is spent: a second installation is refused at validation.
        const Execucao segunda = instala({QStringLiteral("--codigo"), codigo, QStringLiteral("--pasta"), pasta});
        // Status 3 means the server refused the code at validation.
        QCOMPARE(segunda.status, 3);
        QVERIFY2(segunda.erros.contains(QStringLiteral("O código é inválido")), qPrintable(segunda.erros));
    }

    void confirmacoesNoBanco()
    {
        // Seven rows means every instalaCadaCodigo row reached the point where it records its
        // terminal.
        QCOMPARE(m_terminais.size(), 7);
        // The server is stopped first, so it has finished with the database file before the file
        // is opened directly.
        para();
        const QString nome = QStringLiteral("confirmacoes");
        QStringList instalados;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
            db.setDatabaseName(banco());
            db.setUserName(QStringLiteral("SYSDBA"));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            // A terminal counts only when it is marked installed and its secret row holds an
            // installation code.
            QSqlQuery consulta(QStringLiteral("SELECT T.CONTROLE FROM TERMINAL T JOIN SEGREDO_TERMINAL S ON S.C_TERMINAL = T.CONTROLE "
                                              "WHERE T.INSTALADO = 'T' AND S.CODIGO_INSTALACAO IS NOT NULL"),
                               db);
            while (consulta.next())
                instalados << consulta.value(0).toString();
        }
        QSqlDatabase::removeDatabase(nome);
        // Both lists are sorted because the query returns rows in no defined order.
        instalados.sort();
        m_terminais.sort();
        QCOMPARE(instalados, m_terminais);
    }

private:
    QString banco() const { return m_pasta.filePath(QStringLiteral("central.fdb")); }
    // The trailing '/' lets the tests append relative paths such as VENDA/Balcao.exe directly.
    QString instalacao() const { return m_pasta.filePath(QStringLiteral("instalacao")) + u'/'; }

    // Each run gets the temporary home and config folder, the bin folder first in PATH so the
    // script is the systemctl that gets found, and the current exit status for it.
    Execucao instala(const QStringList &argumentos)
    {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("HOME"), m_pasta.filePath(QStringLiteral("casa")));
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), m_pasta.filePath(QStringLiteral("casa/.config")));
        ambiente.insert(QStringLiteral("PATH"), m_pasta.filePath(QStringLiteral("bin")) + u':' + ambiente.value(QStringLiteral("PATH")));
        ambiente.insert(QStringLiteral("SYSTEMCTL_STATUS"), QString::number(m_statusSystemctl));
        return executaPrograma(QStringLiteral(ASSISTENTE_INSTALAR),
                               argumentos.isEmpty() ? argumentos
                                                    : argumentos + QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                                                               QStringLiteral("--porta"), QString::number(m_porta)},
                               ambiente);
    }

    void para()
    {
        // Returns at once if the server already stopped; otherwise it sends SIGTERM and waits up
        // to 10 seconds for the server to exit.
        if (m_servidor.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_servidor.processId()), SIGTERM);
        m_servidor.waitForFinished(10000);
    }

    // QTemporaryDir deletes the folder, database included, when the test object is destroyed.
    QTemporaryDir m_pasta;
    QProcess m_servidor;
    quint16 m_porta = 0;
    // Passed to the systemctl script as SYSTEMCTL_STATUS; 0 makes it succeed.
    int m_statusSystemctl = 0;
    // Terminals reported by the successful installs, compared with the database at the end.
    QStringList m_terminais;
};

QTEST_GUILESS_MAIN(TstInstalarPrograma)
#include "tst_instalar_programa.moc"
