// The servidor-central program itself: creates its database, serves, stops cleanly on SIGTERM.

#include "ConjuntoDados.h"
#include "TerminalTeste.h"
#include "Textos.h"

#include <QTcpServer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// A free loopback port, released for the program.
quint16 PortaLivre()
{
    QTcpServer livre;
    livre.listen(QHostAddress::LocalHost, 0);
    return livre.serverPort();
}

int DescritoresDe(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// A line of /proc/PID/status in bytes ("VmRSS": resident now, "VmHWM": the peak since start or
// since the peak was last reset); -1 when it cannot be read.
qint64 MemoriaDe(qint64 pid, QByteArrayView campo)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : status.readAll().split('\n')) {
        if (linha.startsWith(campo) && linha.size() > campo.size() && linha[campo.size()] == ':')
            return linha.mid(campo.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Starts counting the process's peak resident memory anew.
bool ZeraPicoDe(qint64 pid)
{
    QFile limpeza(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return limpeza.open(QIODevice::WriteOnly) && limpeza.write("5") == 1;
}

// The program started on a fresh database in `pasta`, listening on `porta`.
bool Inicia(QProcess &programa, const QTemporaryDir &pasta, quint16 porta)
{
    programa.start(QStringLiteral(SERVIDOR_CENTRAL), {QStringLiteral("--porta"), QString::number(porta),
                                                      QStringLiteral("--banco"), pasta.filePath(QStringLiteral("c.fdb"))});
    QByteArray registro;
    const QDeadlineTimer prazo(30000);
    while (!registro.contains("servidor ouvindo") && !prazo.hasExpired() && programa.state() != QProcess::NotRunning) {
        programa.waitForReadyRead(200);
        registro += programa.readAllStandardError();
    }
    return registro.contains("servidor ouvindo");
}

} // namespace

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

        // In a zone three hours behind UTC, so that the log's local time is seen to follow it.
        QProcess programa;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("TZ"), QStringLiteral("<-03>3"));
        programa.setProcessEnvironment(ambiente);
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
        // Every line starts with the local time of its event.
        const QDateTime agora = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
        for (const QByteArray &linha : registro.trimmed().split('\n')) {
            QDateTime momento = QDateTime::fromString(QString::fromUtf8(linha.left(24)), u"yyyy-MM-dd HH:mm:ss.zzz ");
            momento.setTimeSpec(Qt::UTC);
            QVERIFY2(momento.isValid() && qAbs(momento.secsTo(agora)) < 120, linha.constData());
        }
    }

    void sobreviveAUmaEnxurradaDeConexoes()
    {
        // The server may hold 1100 descriptors; 1200 idle connections come from three machines.
        constexpr rlim_t kLimite = 1100;
        rlimit proprio{};
        getrlimit(RLIMIT_NOFILE, &proprio);
        proprio.rlim_cur = proprio.rlim_max;
        QVERIFY(setrlimit(RLIMIT_NOFILE, &proprio) == 0 && proprio.rlim_cur > 2 * kLimite);

        QTemporaryDir pasta;
        const quint16 porta = PortaLivre();
        QProcess programa;
        programa.setChildProcessModifier([] {
            const rlimit limite{kLimite, kLimite};
            setrlimit(RLIMIT_NOFILE, &limite);
        });
        programa.start(QStringLiteral(SERVIDOR_CENTRAL), {QStringLiteral("--porta"), QString::number(porta),
                                                          QStringLiteral("--banco"), pasta.filePath(QStringLiteral("c.fdb"))});
        QVERIFY(programa.waitForStarted());
        QByteArray registro;
        QTRY_VERIFY_WITH_TIMEOUT((registro += programa.readAllStandardError()).contains("servidor ouvindo"), 30000);

        TerminalTeste antigo(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        antigo.conecta(porta);
        QVERIFY(antigo.esperaConectado());

        std::vector<std::unique_ptr<QTcpSocket>> enxurrada;
        for (int i = 0; i < 1200; ++i) {
            enxurrada.push_back(std::make_unique<QTcpSocket>());
            enxurrada.back()->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % 3)), 0);
            enxurrada.back()->connectToHost(QHostAddress::LocalHost, porta);
        }
        // Those beyond the server's limit are closed at once; the others stay until the logon limit.
        const auto fechadas = [&] {
            return std::count_if(enxurrada.begin(), enxurrada.end(),
                                 [](const auto &s) { return s->state() == QAbstractSocket::UnconnectedState; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(fechadas() >= 100, 20000);
        QCOMPARE(programa.state(), QProcess::Running);
        QVERIFY(DescritoresDe(programa.processId()) <= int(kLimite));
        antigo.enviaComando(u"CONSTERMRM", u"5874/96574");
        QVERIFY(antigo.esperaResposta().value_or(QByteArray()).startsWith("SC"));

        // Once they leave (the server may see the new one before all of them are gone) a new
        // terminal logs on.
        enxurrada.clear();
        bool logou = false;
        for (int tentativa = 0; tentativa < 10 && !logou; ++tentativa) {
            TerminalTeste novo(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
            novo.conecta(porta);
            logou = novo.esperaConectado(2000);
        }
        QVERIFY(logou);
        registro += programa.readAllStandardError();
        QVERIFY(registro.contains("conexão recusada: limite de"));
        ::kill(pid_t(programa.processId()), SIGTERM);
        QVERIFY(programa.waitForFinished(10000));
        QCOMPARE(programa.exitCode(), 0);
    }

    void memoriaDeUmaRespostaGrande()
    {
        QTemporaryDir pasta;
        const quint16 porta = PortaLivre();
        QProcess programa;
        QVERIFY(Inicia(programa, pasta, porta));
        const qint64 pid = programa.processId();
        {
            TerminalTeste aquecimento(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
            aquecimento.conecta(porta);
            QVERIFY(aquecimento.esperaConectado());
            aquecimento.enviaComando(u"RETAGUARDA", u"SELECT NOME FROM BANCO");
            QVERIFY(aquecimento.esperaResposta().value_or(QByteArray()).startsWith("SC"));
        }
        QTest::qWait(500);
        const qint64 antes = MemoriaDe(pid, "VmRSS");
        QVERIFY(antes > 0 && ZeraPicoDe(pid));

        // About 20 MB of reply text, read as it comes.
        TerminalTeste terminal(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        terminal.conecta(porta);
        QVERIFY(terminal.esperaConectado());
        terminal.enviaComando(u"RETAGUARDA", u"SELECT FIRST 20000 CAST(LPAD('', 1000, 'x') AS VARCHAR(1000)) AS T "
                                             u"FROM VENDA A, VENDA B, VENDA C, VENDA D, VENDA E");
        const QByteArray resposta = terminal.esperaResposta(60000).value_or(QByteArray());
        QVERIFY2(resposta.startsWith("SC"), resposta.left(60).constData());
        const double pico = double(MemoriaDe(pid, "VmHWM") - antes) / double(resposta.size());
        qInfo("resposta de %.1f MB; pico de memória do servidor: %.2fx a resposta",
              double(resposta.size()) / (1 << 20), pico);
        // The rows go into the packet as they are fetched (never held as values): the reply text
        // and its frame (twice the text) are the peak.
        QVERIFY2(pico <= 3.3, qPrintable(QStringLiteral("pico de %1x a resposta").arg(pico)));

        // Once the client goes, the memory goes back.
        terminal.socket().disconnectFromHost();
        QVERIFY(terminal.esperaDesconexao());
        qint64 depois = 0;
        for (int i = 0; i < 20 && (depois = MemoriaDe(pid, "VmRSS")) - antes > resposta.size() / 4; ++i)
            QTest::qWait(100);
        qInfo("memória residente: %.1f MB antes, %.1f MB depois", double(antes) / (1 << 20), double(depois) / (1 << 20));
        QVERIFY2(depois - antes <= resposta.size() / 4,
                 qPrintable(QStringLiteral("%1 MB a mais depois").arg((depois - antes) >> 20)));

        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(programa.waitForFinished(10000));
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
