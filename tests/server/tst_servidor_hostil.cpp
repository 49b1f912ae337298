// The central server against clients that do not play by the rules: slow statements, replies
// nobody reads, frames that never end or never fit, while other clients are still served.

#include "Mensagens.h"
#include "PaginaCodigo.h"
#include "Registro.h"
#include "ServidorDeTeste.h"
#include "TerminalTeste.h"
#include "Textos.h"

#include <QFile>
#include <QtTest>

namespace {

const QString kTerminal = QStringLiteral("4890");
const QString kChave = QStringLiteral("KTRWMZ");
// Eight-fold cross join of an 11-row table: runs far longer than any test waits.
const QString kConsultaLenta = QStringLiteral(
    "SELECT COUNT(*) FROM VENDA A, VENDA B, VENDA C, VENDA D, VENDA E, VENDA F, VENDA G, VENDA H");
// About 20 MB of reply text.
const QString kConsultaGrande = QStringLiteral(
    "SELECT FIRST 20000 CAST(LPAD('', 1000, 'x') AS VARCHAR(1000)) AS T FROM VENDA A, VENDA B, VENDA C, VENDA D, VENDA E");
const QHostAddress kOutraMaquina(QStringLiteral("127.0.0.2"));

QString MensagemErro(const QByteArray &resposta) { return De8Bits(resposta.mid(7, resposta.size() - 12)); }

qint64 MemoriaResidenteKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : status.readAll().split('\n')) {
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class TesteServidorHostil : public QObject
{
    Q_OBJECT

private:
    static std::unique_ptr<TerminalTeste> logado(ServidorDeTeste &servidor, const QHostAddress &origem = {})
    {
        auto terminal = std::make_unique<TerminalTeste>(kTerminal, kChave);
        terminal->conecta(servidor.porta(), QHostAddress::LocalHost, origem);
        return terminal->esperaConectado() ? std::move(terminal) : nullptr;
    }

    static QByteArray consulta(TerminalTeste &terminal, const QString &sql, int ms = 10000)
    {
        terminal.enviaComando(u"RETAGUARDA", sql);
        return terminal.esperaResposta(ms).value_or(QByteArray());
    }

    static QByteArray codigo(TerminalTeste &terminal)
    {
        terminal.enviaComando(u"CONSTERMRM", Preenche(u"5874/96574", u" ", false, 10));
        return terminal.esperaResposta().value_or(QByteArray());
    }

private slots:
    void initTestCase() { SilenciaRegistro(true); }

    void consultasLentasNaoParamOsOutros()
    {
        ConfiguracaoServidor configuracao;
        configuracao.executoresConsulta = 4;
        configuracao.consultasPorOrigem = 2;
        ServidorDeTeste servidor(configuracao);
        QVERIFY2(servidor.pronto(), qPrintable(servidor.erro()));

        // More slow statements than there are statement threads, from one machine.
        std::vector<std::unique_ptr<TerminalTeste>> lentos;
        for (int i = 0; i < configuracao.executoresConsulta + 1; ++i) {
            lentos.push_back(logado(servidor));
            QVERIFY(lentos.back());
            lentos.back()->enviaComando(u"RETAGUARDA", kConsultaLenta);
        }
        // Logons and the server's own steps do not wait behind them, and another machine's
        // statements still find a free thread.
        for (int i = 0; i < 3; ++i) {
            const auto outro = logado(servidor, kOutraMaquina);
            QVERIFY(outro);
            QVERIFY(codigo(*outro).startsWith("SC"));
            QVERIFY(consulta(*outro, QStringLiteral("SELECT NOME FROM BANCO")).startsWith("SC"));
        }
        // Clients that leave have their statements cancelled: their address gets its turns back.
        lentos.clear();
        const auto depois = logado(servidor);
        QVERIFY(depois);
        QVERIFY(consulta(*depois, QStringLiteral("SELECT NOME FROM BANCO"), 15000).startsWith("SC"));
    }

    void instrucaoCanceladaNoPrazo()
    {
        ConfiguracaoServidor configuracao;
        configuracao.prazoInstrucaoMs = 300;
        ServidorDeTeste servidor(configuracao);
        QVERIFY2(servidor.pronto(), qPrintable(servidor.erro()));
        const auto terminal = logado(servidor);
        QVERIFY(terminal);
        const QByteArray resposta = consulta(*terminal, kConsultaLenta);
        QVERIFY2(resposta.startsWith("SE"), resposta.left(40).constData());
        QVERIFY2(MensagemErro(resposta).contains(u"tempo limite"), qPrintable(MensagemErro(resposta)));
        // The same connection serves the next statement.
        QVERIFY(consulta(*terminal, QStringLiteral("SELECT NOME FROM BANCO")).startsWith("SC"));
    }

    void respostaAcimaDoLimite()
    {
        ConfiguracaoServidor configuracao;
        configuracao.comandos.limiteResposta = 1 << 20;
        ServidorDeTeste servidor(configuracao);
        QVERIFY2(servidor.pronto(), qPrintable(servidor.erro()));
        const auto terminal = logado(servidor);
        QVERIFY(terminal);
        const QByteArray resposta = consulta(*terminal, kConsultaGrande, 30000);
        QVERIFY2(resposta.startsWith("SE"), resposta.left(40).constData());
        QVERIFY(MensagemErro(resposta).contains(u"1 MiB"));
    }

    void respostasNaoLidasNaoAcumulam()
    {
        ServidorDeTeste servidor;
        QVERIFY2(servidor.pronto(), qPrintable(servidor.erro()));
        const auto leitor = logado(servidor);
        QVERIFY(leitor);
        // One reply, read, is the yardstick.
        const qint64 antes = MemoriaResidenteKb();
        QVERIFY(consulta(*leitor, kConsultaGrande, 60000).startsWith("SC"));

        const auto surdo = logado(servidor);
        QVERIFY(surdo);
        surdo->paraDeLer();
        for (int i = 0; i < 30; ++i)
            surdo->enviaComando(u"RETAGUARDA", kConsultaGrande);
        // The server keeps at most the reply being written and stops reading the rest.
        QTest::qWait(8000);
        const qint64 crescimentoMb = (MemoriaResidenteKb() - antes) / 1024;
        QVERIFY2(crescimentoMb < 400, qPrintable(QStringLiteral("cresceu %1 MB").arg(crescimentoMb)));
        QVERIFY(consulta(*leitor, QStringLiteral("SELECT NOME FROM BANCO")).startsWith("SC"));
    }

    void quadroGrandeDemaisFechaNaHora()
    {
        ServidorDeTeste servidor;
        QVERIFY2(servidor.pronto(), qPrintable(servidor.erro()));
        const auto vizinho = logado(servidor);
        QVERIFY(vizinho);
        const auto ruim = logado(servidor);
        QVERIFY(ruim);
        // Digits never complete a frame; past the frame limit the session is closed.
        ruim->socket().write(QByteArray(Limites::kMaiorQuadro + 2, '7'));
        QVERIFY(ruim->esperaDesconexao(5000));
        QVERIFY(codigo(*vizinho).startsWith("SC"));
    }

    void quadroSemFimTemPrazo()
    {
        ConfiguracaoServidor configuracao;
        configuracao.prazoQuadroMs = 1000;
        ServidorDeTeste servidor(configuracao);
        QVERIFY2(servidor.pronto(), qPrintable(servidor.erro()));
        const auto gotejador = logado(servidor);
        QVERIFY(gotejador);
        // One byte every 100 ms of a frame that is never finished: each byte does not buy time.
        const QByteArray quadro = gotejador->quadro(Para8Bits(MensagemComando(kTerminal, kConsultaLenta)));
        for (int i = 0; i < 60 && gotejador->socket().state() == QAbstractSocket::ConnectedState; ++i) {
            gotejador->socket().write(quadro.mid(i, 1));
            gotejador->socket().flush();
            QTest::qWait(100);
        }
        QVERIFY(gotejador->esperaDesconexao(100));
    }
};

QTEST_GUILESS_MAIN(TesteServidorHostil)
#include "tst_servidor_hostil.moc"
