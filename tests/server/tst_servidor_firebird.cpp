// The central server on a Firebird server (started here by scripts/firebird): the database is
// created there, a database that cannot be opened stops the start, several servers share one
// database (a code confirmed once, however the confirmations race), the real server link fails
// over from a stopped or killed server to the next one, and a database lost while running is
// answered as unavailable until it is back.

#include "ConjuntoDados.h"
#include "FirebirdDeTeste.h"
#include "LinkDeTeste.h"
#include "ServidorDeTeste.h"
#include "TerminalTeste.h"

#include <QTcpServer>
#include <QtTest>

#include <csignal>

namespace {

const QString kConectado = QStringLiteral("CONECTADO");
const QHostAddress kPrimeiro(QStringLiteral("127.0.0.1"));
const QHostAddress kSegundo(QStringLiteral("127.0.0.2"));

// A servidor-central process on the Firebird server's database.
class Programa
{
public:
    // Only starts the process and does not wait for it, so callers call ouvindo() before
    // connecting. The child gets the Firebird helper's environment, so it reaches the same
    // Firebird server as the test.
    Programa(const FirebirdDeTeste &firebird, const QString &banco, const QHostAddress &endereco, quint16 porta)
    {
        m_processo.setProcessEnvironment(firebird.ambiente());
        m_processo.start(QStringLiteral(SERVIDOR_CENTRAL), {QStringLiteral("--endereco"), endereco.toString(),
                                                             QStringLiteral("--porta"), QString::number(porta),
                                                             QStringLiteral("--banco"), banco});
    }
    // Kills and reaps the process whenever the Programa goes out of scope. This includes a QVERIFY
    // returning early, so no server outlives its test and holds the port.
    ~Programa()
    {
        m_processo.kill();
        m_processo.waitForFinished();
    }
    // Waits until it listens; false when it ended first.
    bool ouvindo()
    {
        // The wait is bounded by a 60-second deadline. Each pass blocks at most 200 ms for new
        // output, so a process that exits before "servidor ouvindo" appears is reported within
        // about 200 ms, not after the whole deadline.
        QDeadlineTimer prazo(60000);
        while (!registro().contains("servidor ouvindo")) {
            if (prazo.hasExpired() || m_processo.state() == QProcess::NotRunning)
                return false;
            m_processo.waitForReadyRead(200);
        }
        return true;
    }
    QByteArray registro()
    {
        // readAllStandardError drains the pipe, so the output is kept in m_registro. Every call
        // returns everything logged since start, which lets later checks find lines read by
        // ouvindo().
        m_registro += m_processo.readAllStandardError();
        return m_registro;
    }
    // Sends a POSIX signal straight to the child's pid, so the test can choose between a graceful
    // SIGTERM and an abrupt SIGKILL.
    void sinaliza(int sinal) { ::kill(pid_t(m_processo.processId()), sinal); }
    QProcess &processo() { return m_processo; }

private:
    QProcess m_processo;
    QByteArray m_registro;
};

// Both programs in the failover test listen on the same port number at two addresses, so the
// number must be free on both.
quint16 PortaLivreNosDois()
{
    for (;;) {
        QTcpServer a;
        QTcpServer b;
        // Listening on port 0 lets the system pick a free port on kPrimeiro, and b then tries that
        // same number on kSegundo. If b fails, both sockets close and the loop tries a new number.
        // On success both QTcpServers are destroyed on return, releasing the port for the
        // programs.
        if (a.listen(kPrimeiro, 0) && b.listen(kSegundo, a.serverPort()))
            return a.serverPort();
    }
}

// Keeps the bytes from offset 7 up to the last 5, the part of an error reply these tests search
// for text. For example, a 20-byte reply gives its bytes 7 to 14.
QString MensagemErro(const QByteArray &resposta) { return QString::fromLatin1(resposta.mid(7, resposta.size() - 12)); }

} // namespace

class TesteServidorFirebird : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FirebirdDeTeste> m_firebird;
    // Counts the databases handed out, so each test gets a file name of its own: central1.fdb,
    // central2.fdb and so on. Confirmations made in one test are never seen by another.
    int m_bancos = 0;

    QString novoBanco() { return QStringLiteral("central%1.fdb").arg(++m_bancos); }

    // Runs statements as the owner on a database of the Firebird server.
    bool executa(const ConfiguracaoBanco &configuracao, const QStringList &instrucoes)
    {
        // Opens its own connection with full access for these statements only. It runs them in
        // order and stops at the first one that fails, logging the statement and the Firebird
        // status text.
        const Banco banco(configuracao);
        ConexaoBanco conexao(banco, Acesso::Completo);
        for (const QString &instrucao : instrucoes) {
            Firebird::Status status;
            if (!conexao.anexo().executa(instrucao, &status)) {
                qWarning() << instrucao << status.texto();
                return false;
            }
        }
        return true;
    }

    static std::unique_ptr<TerminalTeste> logado(quint16 porta, const QHostAddress &destino)
    {
        // Terminal 4890 with its key logs on through the raw protocol. The result is null when the
        // logon does not finish, so callers check it with QVERIFY before using it.
        auto terminal = std::make_unique<TerminalTeste>(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        terminal->conecta(porta, destino);
        return terminal->esperaConectado() ? std::move(terminal) : nullptr;
    }

    static QByteArray confirma(TerminalTeste &terminal, int numero)
    {
        // The terminal number is sent padded with spaces to 10 characters. A missing reply becomes
        // an empty array, so comparisons fail cleanly instead of dereferencing an empty optional.
        terminal.enviaComando(u"CONFTERMRM", Preenche(QString::number(numero), u" ", false, 10));
        return terminal.esperaResposta().value_or(QByteArray());
    }

private slots:
    void initTestCase()
    {
        // One Firebird server serves every test. If it is not ready, the whole test case stops
        // with its error text.
        m_firebird = std::make_unique<FirebirdDeTeste>();
        QVERIFY2(m_firebird->pronto(), qPrintable(m_firebird->erro()));
    }

    void cleanupTestCase() { m_firebird.reset(); }

    void criaOBancoNoServidorFirebird()
    {
        const quint16 porta = PortaLivreNosDois();
        // Each start gets a fresh database name on the Firebird server. The program creates that
        // database itself before it listens.
        Programa programa(*m_firebird, m_firebird->banco(novoBanco()), kPrimeiro, porta);
        QVERIFY2(programa.ouvindo(), programa.registro().constData());
        const auto terminal = logado(porta, kPrimeiro);
        QVERIFY(terminal);
        terminal->enviaComando(u"CONSTERMRM", u"5874/96574");
        const QByteArray resposta = terminal->esperaResposta().value_or(QByteArray());
        ConjuntoDados registro;
        // The XML payload lies between the first 2 and the last 4 bytes of the reply. For a
        // 100-byte reply, that is 94 bytes starting at offset 2.
        QVERIFY(registro.carregaXml(resposta.mid(2, resposta.size() - 6)));
        QCOMPARE(registro.texto(u"CHAVE"), QStringLiteral("HWQZPT"));
        // Client SQL runs as the query user, whose password the server set on the Firebird server.
        terminal->enviaComando(u"RETAGUARDA", u"SELECT CURRENT_USER AS U FROM RDB$DATABASE");
        const QByteArray usuario = terminal->esperaResposta().value_or(QByteArray());
        QVERIFY2(usuario.contains("RETAGUARDA"), usuario.constData());
        // A SIGTERM must end the program normally: it finishes within 20 seconds with exit code 0.
        programa.sinaliza(SIGTERM);
        QVERIFY(programa.processo().waitForFinished(20000));
        QCOMPARE(programa.processo().exitCode(), 0);
    }

    void bancoQueNaoAbreImpedeAPartida_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("senha");
        // The database is valid but the password is overridden, so the failure comes from
        // authentication.
        QTest::newRow("senha errada") << m_firebird->banco(QStringLiteral("central-senha.fdb")) << "errada";
        // Port 1 on the local host, where the Firebird server is not listening.
        QTest::newRow("servidor fora do ar") << QStringLiteral("127.0.0.1/1:/tmp/central.fdb") << "";
        // The real Firebird port, but a folder that does not exist, so the database cannot be
        // created.
        QTest::newRow("pasta inexistente") << QStringLiteral("127.0.0.1/%1:/pasta/que/nao/existe/central.fdb").arg(m_firebird->porta())
                                           << "";
    }

    void bancoQueNaoAbreImpedeAPartida()
    {
        QFETCH(QString, banco);
        QFETCH(QString, senha);
        QProcess programa;
        QProcessEnvironment ambiente = m_firebird->ambiente();
        // An empty senha keeps the helper's own password. Only the wrong-password row replaces
        // ISC_PASSWORD.
        if (!senha.isEmpty())
            ambiente.insert(QStringLiteral("ISC_PASSWORD"), senha);
        programa.setProcessEnvironment(ambiente);
        programa.start(QStringLiteral(SERVIDOR_CENTRAL), {QStringLiteral("--porta"), QStringLiteral("0"),
                                                          QStringLiteral("--banco"), banco});
        // Port 0 would let the program listen anywhere. The program must instead exit with code 1
        // on its own, within 60 seconds, without ever logging that it listens.
        QVERIFY(programa.waitForFinished(60000));
        QCOMPARE(programa.exitCode(), 1);
        const QByteArray erros = programa.readAllStandardError();
        QVERIFY2(erros.contains("banco indisponível"), erros.constData());
        QVERIFY(!erros.contains("servidor ouvindo"));
    }

    void doisServidoresUmaConfirmacao()
    {
        const ConfiguracaoBanco banco = m_firebird->configuracao(novoBanco());
        // Two in-process servers on different addresses share one database configuration, so any
        // conflict between them is settled by the database alone.
        ServidorDeTeste a({}, banco, kPrimeiro);
        QVERIFY2(a.pronto(), qPrintable(a.erro()));
        ServidorDeTeste b({}, banco, kSegundo);
        QVERIFY2(b.pronto(), qPrintable(b.erro()));

        // Confirmed through one, refused through the other.
        const auto pelaA = logado(a.porta(), kPrimeiro);
        const auto pelaB = logado(b.porta(), kSegundo);
        QVERIFY(pelaA && pelaB);
        // Code 5107 belongs to the seeded data. The first confirmation succeeds, and the second,
        // through the other server, is refused.
        QCOMPARE(confirma(*pelaA, 5107), QByteArray("SI00000G_V_P"));
        const QByteArray recusa = confirma(*pelaB, 5107);
        QVERIFY2(MensagemErro(recusa).contains(u"já instalado"), recusa.constData());

        // Fifty codes, each confirmed at the same moment through both servers: one winner each.
        constexpr int kCorridas = 50;
        QStringList novos;
        for (int i = 0; i < kCorridas; ++i) {
            // Each race gets its own terminal, 9000 plus i, with a pending installation code, so
            // all 50 rounds start unconfirmed.
            novos << QStringLiteral("INSERT INTO TERMINAL (CONTROLE, NOME, CADASTRO, TIPO) VALUES (%1, 'CORRIDA', 'C', 'C')").arg(9000 + i)
                  << QStringLiteral("INSERT INTO SEGREDO_TERMINAL (C_TERMINAL, CHAVE, CODIGO_INSTALACAO) VALUES (%1, 'ABCDEF', '9/%1')").arg(9000 + i);
        }
        QVERIFY(executa(banco, novos));
        for (int i = 0; i < kCorridas; ++i) {
            const QString numero = Preenche(QString::number(9000 + i), u" ", false, 10);
            // Both commands are sent before either reply is awaited, so the two servers handle the
            // same code at the same time.
            pelaA->enviaComando(u"CONFTERMRM", numero);
            pelaB->enviaComando(u"CONFTERMRM", numero);
            const QByteArray daA = pelaA->esperaResposta().value_or(QByteArray());
            const QByteArray daB = pelaB->esperaResposta().value_or(QByteArray());
            // Exactly one "SI" must come back, and the loser must get an "SE" error reply, not
            // silence or a second success.
            const int vitorias = int(daA.startsWith("SI")) + int(daB.startsWith("SI"));
            QVERIFY2(vitorias == 1, qPrintable(QStringLiteral("código %1: %2 / %3").arg(9000 + i).arg(QString::fromLatin1(daA), QString::fromLatin1(daB))));
            QVERIFY((daA.startsWith("SI") ? daB : daA).startsWith("SE"));
        }
    }

    void failoverParaOSegundoServidor_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        // SIGKILL gives the server no chance to close its sessions, so the link only finds out
        // through the dropped connection.
        QTest::newRow("SIGKILL no meio da sessão") << int(SIGKILL);
    }

    void failoverParaOSegundoServidor()
    {
        QFETCH(int, sinal);
        const QString arquivo = novoBanco();
        const ConfiguracaoBanco banco = m_firebird->configuracao(arquivo);
        const quint16 porta = PortaLivreNosDois();
        // The first program lives in a unique_ptr. Both programs use the same database file and
        // port number, told apart only by address.
        auto primeiro = std::make_unique<Programa>(*m_firebird, m_firebird->banco(arquivo), kPrimeiro, porta);
        QVERIFY2(primeiro->ouvindo(), primeiro->registro().constData());
        Programa segundo(*m_firebird, m_firebird->banco(arquivo), kSegundo, porta);
        QVERIFY2(segundo.ouvindo(), segundo.registro().constData());
        // The shared database lists both servers for the terminal that completes its logon.
        QVERIFY(executa(banco, {QStringLiteral("DELETE FROM LINKS_TERMINAL WHERE C_TERMINAL = 4891"),
                                QStringLiteral("INSERT INTO LINKS_TERMINAL (C_TERMINAL, PRIORIDADE, IP) VALUES (4891, 1, '127.0.0.1')"),
                                QStringLiteral("INSERT INTO LINKS_TERMINAL (C_TERMINAL, PRIORIDADE, IP) VALUES (4891, 2, '127.0.0.2')")}));

        LinkDeTeste link(porta, QStringLiteral("4891"), QStringLiteral("QXBTRA"), kPrimeiro.toString());
        QCOMPARE(link.conecta(), kConectado);
        // The link list the terminal received on logon comes from the rows just inserted, in
        // priority order.
        QCOMPARE(link.tt.TIp.links(), (QList<Link>{{1, QStringLiteral("127.0.0.1")}, {2, QStringLiteral("127.0.0.2")}}));
        QCOMPARE(link.pede(PedidoCodigo(u"5874/96574")), QStringLiteral("OK"));
        // This confirms terminal 5101, which the code validated just before. The later check shows
        // the confirmation through the first server was stored in the shared database.
        QCOMPARE(link.pede(PedidoConfirmacao(link.tt.Consulta.texto(u"C_TERMINAL"))), QStringLiteral("OK"));

        primeiro->sinaliza(sinal);
        QVERIFY(primeiro->processo().waitForFinished(20000));
        // Only a graceful stop has a meaningful exit code. The SIGKILL row checks just that the
        // process ended.
        if (sinal == SIGTERM)
            QCOMPARE(primeiro->processo().exitCode(), 0);
        // The link must notice the lost server by itself within 10 seconds and drop its
        // authenticated session.
        QTRY_VERIFY_WITH_TIMEOUT(!link.tt.sessao.SessaoAutenticada, 10000);

        // The next validation connects as the wizard does, to the first server; the link fails
        // over to the second, and the confirmation made through the first is there.
        QCOMPARE(link.conecta(), kConectado);
        QVERIFY2(link.janela.avisos.isEmpty(), qPrintable(link.janela.avisos.value(0).texto));
        QCOMPARE(link.pede(PedidoCodigo(u"3120/44871")), QStringLiteral("OK"));
        // 5102 comes back for the second code, so this request was answered by the second server.
        QCOMPARE(link.tt.Consulta.texto(u"C_TERMINAL"), QStringLiteral("5102"));
        // Reconfirming 5101 fails because the first server already confirmed it, which shows both
        // servers read the same database.
        QCOMPARE(link.pede(PedidoConfirmacao(u"5101")), QStringLiteral("Houve um erro no processamento"));
        // The second server's accumulated log proves it handled the lookup.
        QVERIFY(segundo.registro().contains("CONSTERMRM 3120/44871"));
    }

    void bancoPerdidoEmFuncionamento()
    {
        const quint16 porta = PortaLivreNosDois();
        Programa programa(*m_firebird, m_firebird->banco(novoBanco()), kPrimeiro, porta);
        QVERIFY2(programa.ouvindo(), programa.registro().constData());
        const auto terminal = logado(porta, kPrimeiro);
        QVERIFY(terminal);

        // Stops the shared Firebird server while the program and its logged-on terminal keep
        // running.
        QVERIFY2(m_firebird->para(), qPrintable(m_firebird->erro()));
        for (int i = 0; i < 3; ++i) {
            terminal->enviaComando(u"CONSTERMRM", u"5874/96574");
            // Each request may wait up to 30 seconds, since the program may take a while to give
            // up on the lost server. All three must get the unavailable message, not a dropped
            // connection.
            const QByteArray resposta = terminal->esperaResposta(30000).value_or(QByteArray());
            QVERIFY2(MensagemErro(resposta).contains(u"Banco de dados indisponível"), resposta.constData());
        }
        QVERIFY2(m_firebird->inicia(), qPrintable(m_firebird->erro()));
        QByteArray resposta;
        // After restarting, up to 20 attempts 500 ms apart, each waiting up to 30 seconds, until
        // the program serves a success reply again.
        for (int i = 0; i < 20 && !resposta.startsWith("SC"); ++i) {
            QTest::qWait(500);
            terminal->enviaComando(u"CONSTERMRM", u"5874/96574");
            resposta = terminal->esperaResposta(30000).value_or(QByteArray());
        }
        QVERIFY2(resposta.startsWith("SC"), resposta.constData());
        const QByteArray registro = programa.registro();
        // Exactly one line is logged for losing the database and one for regaining it, however
        // many requests failed in between.
        QCOMPARE(registro.count("banco de dados inacessível"), 1);
        QCOMPARE(registro.count("banco de dados acessível de novo"), 1);
    }
};

QTEST_GUILESS_MAIN(TesteServidorFirebird)
#include "tst_servidor_firebird.moc"
