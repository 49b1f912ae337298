// server_load: load figures of the central server. Starts the server in-process on loopback with
// a fresh sample database (or uses one already running, --porta N), then keeps `--terminais`
// terminals busy at once, each running `--sessoes` sessions in a row: connect, log on, validate
// an installation code (CONSTERMRM), run a back-office query (RETAGUARDA), disconnect. Reports
// sessions per second and the latency percentiles of the replies. Bounded: it stops when every
// session has ended or after `--limite` seconds.

#include "ConjuntoDados.h"
#include "ServidorDeTeste.h"
#include "TerminalTeste.h"
#include "Textos.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QStringList kCodigos{"5874/96574", "3120/44871", "7713/20950", "6402/81136", "2291/57308", "8845/10427"};

struct Medidas
{
    QList<double> latenciasMs;
    int sessoes = 0;
    int falhas = 0;
};

// One terminal that runs its sessions one after the other.
class Carga : public QObject
{
public:
    Carga(quint16 porta, int indice, int sessoes, Medidas &medidas, std::function<void()> aoTerminar)
        : m_porta(porta), m_indice(indice), m_restantes(sessoes), m_medidas(medidas), m_aoTerminar(std::move(aoTerminar))
    {
        proxima();
    }

private:
    void proxima()
    {
        if (m_restantes-- == 0) {
            m_aoTerminar();
            return;
        }
        m_passo = 0;
        m_terminal = std::make_unique<TerminalTeste>(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
        connect(m_terminal.get(), &TerminalTeste::logonConcluido, this, [this] { pede(); });
        connect(m_terminal.get(), &TerminalTeste::respostaRecebida, this, [this](const QByteArray &resposta) {
            m_medidas.latenciasMs << m_relogio.nsecsElapsed() / 1e6;
            if (!resposta.startsWith("SC"))
                ++m_medidas.falhas;
            ++m_passo;
            if (m_passo < 2)
                pede();
            else
                m_terminal->socket().disconnectFromHost();
        });
        // Also a refused or dropped connection ends the session (as a failure).
        connect(&m_terminal->socket(), &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState estado) {
            if (estado != QAbstractSocket::UnconnectedState)
                return;
            if (m_passo < 2)
                ++m_medidas.falhas;
            else
                ++m_medidas.sessoes;
            m_terminal.release()->deleteLater();
            proxima();
        });
        m_terminal->conecta(m_porta);
    }

    void pede()
    {
        m_relogio.start();
        if (m_passo == 0)
            m_terminal->enviaComando(u"CONSTERMRM", Preenche(kCodigos[m_indice % kCodigos.size()], u" ", false, 10));
        else
            m_terminal->enviaComando(u"RETAGUARDA", u"SELECT CONTROLE, NOME, CPF FROM FUNCIONARIO WHERE CONTROLE < 4");
    }

    quint16 m_porta;
    int m_indice;
    int m_restantes;
    int m_passo = 0;
    Medidas &m_medidas;
    std::function<void()> m_aoTerminar;
    std::unique_ptr<TerminalTeste> m_terminal;
    QElapsedTimer m_relogio;
};

double Percentil(QList<double> valores, double p)
{
    if (valores.isEmpty())
        return 0;
    std::sort(valores.begin(), valores.end());
    return valores[qMin(valores.size() - 1, qsizetype(p / 100.0 * double(valores.size())))];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser linha;
    linha.addHelpOption();
    const QCommandLineOption terminais(QStringLiteral("terminais"), QStringLiteral("Terminais ao mesmo tempo."),
                                       QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption sessoes(QStringLiteral("sessoes"), QStringLiteral("Sessões por terminal."),
                                     QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption porta(QStringLiteral("porta"), QStringLiteral("Porta de um servidor já no ar."),
                                   QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption limite(QStringLiteral("limite"), QStringLiteral("Segundos, no máximo."),
                                    QStringLiteral("N"), QStringLiteral("120"));
    linha.addOptions({terminais, sessoes, porta, limite});
    linha.process(app);

    std::unique_ptr<ServidorDeTeste> servidor;
    quint16 portaServidor = quint16(linha.value(porta).toUInt());
    if (portaServidor == 0) {
        servidor = std::make_unique<ServidorDeTeste>();
        if (!servidor->pronto()) {
            std::fprintf(stderr, "servidor: %s\n", qPrintable(servidor->erro()));
            return 1;
        }
        portaServidor = servidor->porta();
    }

    const int quantidade = linha.value(terminais).toInt();
    Medidas medidas;
    int ativos = quantidade;
    QElapsedTimer total;
    total.start();
    std::vector<std::unique_ptr<Carga>> cargas;
    for (int i = 0; i < quantidade; ++i)
        cargas.push_back(std::make_unique<Carga>(portaServidor, i, linha.value(sessoes).toInt(), medidas, [&ativos] {
            if (--ativos == 0)
                QCoreApplication::quit();
        }));
    QTimer::singleShot(linha.value(limite).toInt() * 1000, &app, &QCoreApplication::quit);
    app.exec();

    const double segundos = total.nsecsElapsed() / 1e9;
    std::printf("terminais simultâneos: %d\n", quantidade);
    std::printf("sessões concluídas: %d em %.2f s (%.1f sessões/s), falhas: %d\n", medidas.sessoes, segundos,
                medidas.sessoes / segundos, medidas.falhas);
    std::printf("respostas: %lld, latência ms: p50 %.2f  p90 %.2f  p99 %.2f  máx %.2f\n",
                qlonglong(medidas.latenciasMs.size()), Percentil(medidas.latenciasMs, 50),
                Percentil(medidas.latenciasMs, 90), Percentil(medidas.latenciasMs, 99),
                Percentil(medidas.latenciasMs, 100));
    cargas.clear();
    return medidas.falhas == 0 && ativos == 0 ? 0 : 1;
}
