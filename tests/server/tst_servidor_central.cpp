// The servidor-central program itself: creates its database, serves, stops cleanly on SIGTERM.

#include "ConjuntoDados.h"
#include "TerminalTeste.h"
#include "Textos.h"

#include <QTcpServer>
#include <QtTest>

#include <csignal>

class TesteProgramaServidor : public QObject
{
    Q_OBJECT

private slots:
    void criaBancoServeEParaComSinal()
    {
        QTemporaryDir pasta;
        const QString banco = pasta.filePath(QStringLiteral("demo.fdb"));
        QTcpServer livre; // a free port, released for the program
        QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
        const quint16 porta = livre.serverPort();
        livre.close();

        QProcess programa;
        programa.start(QStringLiteral(SERVIDOR_CENTRAL),
                       {QStringLiteral("--porta"), QString::number(porta), QStringLiteral("--banco"), banco,
                        QStringLiteral("--programas"), pasta.path()});
        QVERIFY(programa.waitForStarted());
        QByteArray registro;
        QTRY_VERIFY_WITH_TIMEOUT((registro += programa.readAllStandardError()).contains("servidor ouvindo"), 30000);
        QVERIFY(QFile::exists(banco));

        TerminalTeste terminal(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        terminal.conecta(porta);
        QVERIFY(terminal.esperaConectado());
        terminal.enviaComando(u"CONSTERMRM", u"5874/96574");
        const QByteArray resposta = terminal.esperaResposta().value_or(QByteArray());
        ConjuntoDados registroTerminal;
        QVERIFY(registroTerminal.carregaXml(resposta.mid(2, resposta.size() - 6)));
        QCOMPARE(registroTerminal.texto(u"FANTASIA"), QStringLiteral("Farmácia São João"));

        ::kill(pid_t(programa.processId()), SIGTERM);
        QVERIFY(programa.waitForFinished(10000));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 0);
        QVERIFY(terminal.esperaDesconexao());
        registro += programa.readAllStandardError();
        QVERIFY(registro.contains("terminal 4890 conectado"));
        QVERIFY(registro.contains("CONSTERMRM 5874/96574"));
        QVERIFY(registro.contains("servidor parado"));
    }

    void bancoInacessivelImpedeAPartida()
    {
        QProcess programa;
        programa.start(QStringLiteral(SERVIDOR_CENTRAL),
                       {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--banco"),
                        QStringLiteral("/pasta/que/nao/existe/demo.fdb")});
        QVERIFY(programa.waitForFinished(30000));
        QCOMPARE(programa.exitCode(), 1);
        QVERIFY(programa.readAllStandardError().contains("banco indisponível"));
    }
};

QTEST_GUILESS_MAIN(TesteProgramaServidor)
#include "tst_servidor_central.moc"
