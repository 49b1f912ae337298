// server_load: load figures of the central server, and the floor they are measured against.
// Keeps `--terminais` terminals busy at once, each running `--sessoes` sessions in a row:
// connect, log on, validate an installation code (CONSTERMRM), run a back-office query
// (RETAGUARDA), disconnect. Prints sessions per second and reply latency percentiles of:
//  - the server in-process with a fresh embedded database (or one already running, --porta N);
//  - the floor: the same exchange (the same round trips, of the same sizes, at the same
//    concurrency) against a bare loopback peer that does no database work and no enciphering,
//    and the ratio "razao:" of the two;
//  - the hostile mix: the server's load with 4 slow statements and 4 drip clients beside it;
//  - with --firebird, one and then two servers on a Firebird server started for the run.
// The first three take turns `--repeticoes` times; the summary takes each one's best run and
// shows the spread. Bounded: each run stops when every session has ended or after `--limite`
// seconds.

#include "Cifra.h"
#include "FirebirdDeTeste.h"
#include "Mensagens.h"
#include "PaginaCodigo.h"
#include "ServidorDeTeste.h"
#include "Soquetes.h"
#include "TerminalTeste.h"
#include "Textos.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <cstdio>
#include <memory>

namespace {

const QStringList kCodigos{"5874/96574", "3120/44871", "7713/20950", "6402/81136", "2291/57308", "8845/10427"};
const QString kConsulta = QStringLiteral("SELECT CONTROLE, NOME, CPF FROM FUNCIONARIO WHERE CONTROLE < 4");
const QString kConsultaLenta = QStringLiteral(
    "SELECT COUNT(*) FROM VENDA A, VENDA B, VENDA C, VENDA D, VENDA E, VENDA F, VENDA G, VENDA H");

double Percentil(QList<double> valores, double p)
{
    if (valores.isEmpty())
        return 0;
    std::sort(valores.begin(), valores.end());
    return valores[qMin(valores.size() - 1, qsizetype(p / 100.0 * double(valores.size())))];
}

struct Medidas
{
    QList<double> latenciasMs;
    int sessoes = 0;
    int falhas = 0;
    double segundos = 0;
    double porSegundo() const { return segundos > 0 ? sessoes / segundos : 0; }
    double p99() const { return Percentil(latenciasMs, 99); }
};

// The runs of one measure. The machine is shared: a summary takes the best run and shows the
// spread (how much the worst run was below or above the best, in percent).
struct Rodadas
{
    QList<Medidas> medidas;
    int falhas() const
    {
        return std::accumulate(medidas.begin(), medidas.end(), 0, [](int n, const Medidas &m) { return n + m.falhas; });
    }
    double porSegundo() const { return extremo(&Medidas::porSegundo, true); }
    double p99() const { return extremo(&Medidas::p99, false); }
    double espalhamentoPorSegundo() const { return (1 - extremo(&Medidas::porSegundo, false) / qMax(porSegundo(), 1e-9)) * 100; }
    double espalhamentoP99() const { return (extremo(&Medidas::p99, true) / qMax(p99(), 1e-9) - 1) * 100; }

private:
    double extremo(double (Medidas::*valor)() const, bool maior) const
    {
        QList<double> valores;
        for (const Medidas &m : medidas)
            valores << (m.*valor)();
        return valores.isEmpty() ? 0 : maior ? *std::ranges::max_element(valores) : *std::ranges::min_element(valores);
    }
};

// A terminal's run of sessions, one after the other, each on the same socket.
class Serie : public QObject
{
protected:
    Serie(int sessoes, Medidas &medidas, std::function<void()> aoTerminar)
        : m_medidas(medidas), m_restantes(sessoes), m_aoTerminar(std::move(aoTerminar))
    {
    }
    // Starts the next session; after the last one, reports the run as over.
    void proxima()
    {
        if (m_restantes-- > 0)
            comeca();
        else
            m_aoTerminar();
    }
    // Counts the session whose connection closed, and starts the next once the socket is done
    // with the close.
    void encerrou(bool completa)
    {
        ++(completa ? m_medidas.sessoes : m_medidas.falhas);
        QTimer::singleShot(0, this, [this] { proxima(); });
    }
    // Connects for a new session.
    virtual void comeca() = 0;

    Medidas &m_medidas;

private:
    int m_restantes;
    std::function<void()> m_aoTerminar;
};

// One terminal that runs its sessions against the server at `destino`, one socket for all of
// them (as the floor's terminals).
class Carga : public Serie
{
public:
    Carga(QHostAddress destino, quint16 porta, int indice, int sessoes, Medidas &medidas, std::function<void()> aoTerminar)
        : Serie(sessoes, medidas, std::move(aoTerminar))
        , m_destino(std::move(destino))
        , m_porta(porta)
        , m_terminal(QStringLiteral("4890"), QStringLiteral("KTRWMZ"))
        , m_pedidoCodigo(m_terminal.textoComando(u"CONSTERMRM", Preenche(kCodigos[indice % kCodigos.size()], u" ", false, 10)))
        , m_pedidoConsulta(m_terminal.textoComando(u"RETAGUARDA", kConsulta))
    {
        connect(&m_terminal, &TerminalTeste::logonConcluido, this, [this] { pede(); });
        connect(&m_terminal, &TerminalTeste::respostaRecebida, this, [this](const QByteArray &resposta) {
            m_medidas.latenciasMs << m_relogio.nsecsElapsed() / 1e6;
            if (!resposta.startsWith("SC"))
                ++m_medidas.falhas;
            ++m_passo;
            if (m_passo < 2)
                pede();
            else
                m_terminal.socket().disconnectFromHost();
        });
        // Also a refused or dropped connection ends the session (as a failure).
        connect(&m_terminal.socket(), &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState estado) {
            if (estado == QAbstractSocket::UnconnectedState)
                encerrou(m_passo >= 2);
        });
        proxima();
    }

private:
    void comeca() override
    {
        m_passo = 0;
        m_terminal.reinicia();
        m_terminal.conecta(m_porta, m_destino);
    }

    void pede()
    {
        m_relogio.start();
        m_terminal.envia(m_passo == 0 ? m_pedidoCodigo : m_pedidoConsulta);
    }

    QHostAddress m_destino;
    quint16 m_porta;
    int m_passo = 0;
    TerminalTeste m_terminal;
    const QByteArray m_pedidoCodigo;   // the texts of its two requests, enciphered anew at each send
    const QByteArray m_pedidoConsulta;
    QElapsedTimer m_relogio;
};

// The bytes of one session: what the client sends at each round trip and how many bytes the
// reply has. Taken from the real messages, so the floor moves the same bytes.
struct Troca
{
    QList<QByteArray> pedidos;
    QList<qsizetype> respostas;
};

qsizetype TamanhoQuadroResposta(qsizetype texto) { return 15 + 10 + 2 * texto; }

Troca TrocaDaSessao(const QByteArray &respostaCodigo, const QByteArray &respostaConsulta)
{
    const QString terminal = QStringLiteral("4890");
    const auto quadro = [](const QString &texto) { return CifraQuadro(u"ABCDEFGH", Para8Bits(texto)); };
    Troca troca;
    troca.pedidos << Para8Bits(MensagemLogon(terminal, QStringLiteral("KTRWMZ"))) << quadro(MensagemTT(terminal))
                  << quadro(MensagemComando(terminal, QStringLiteral("CONSTERMRM") + Preenche(kCodigos[0], u" ", false, 10)))
                  << quadro(MensagemComando(terminal, kConsulta));
    troca.respostas << TamanhoQuadroResposta(QByteArrayView("ST12345678G_V_P").size())
                    << TamanhoQuadroResposta(QByteArrayView("SLG_V_P").size()) << TamanhoQuadroResposta(respostaCodigo.size())
                    << TamanhoQuadroResposta(respostaConsulta.size());
    return troca;
}

// The floor's peer: one thread, one poller, no database and no cipher; it answers each request
// of the exchange with as many bytes as the server's reply has.
class ParNu
{
public:
    explicit ParNu(Troca troca) : m_troca(std::move(troca))
    {
        QString erro;
        m_escuta = Soquetes::Escuta(QHostAddress::LocalHost, 0, &erro);
        m_porta = Soquetes::PortaLocal(m_escuta);
        m_thread.reset(QThread::create([this] { laco(); }));
        m_thread->start();
    }
    ~ParNu()
    {
        m_parar = true;
        m_poller.acorda();
        m_thread->wait();
        for (auto it = m_conexoes.begin(); it != m_conexoes.end(); ++it)
            Soquetes::Fecha(int(it.key()));
        Soquetes::Fecha(m_escuta);
    }
    quint16 porta() const { return m_porta; }

private:
    struct Conexao
    {
        int passo = 0;
        qsizetype recebidos = 0;
    };

    void laco()
    {
        constexpr quint64 kEscuta = ~quint64(0) - 1;
        m_poller.adiciona(m_escuta, kEscuta, Poller::Leitura);
        Poller::Evento eventos[256];
        char buffer[65536];
        while (!m_parar) {
            const int n = m_poller.espera(eventos, 256, 100);
            for (int i = 0; i < n; ++i) {
                if (eventos[i].etiqueta == kEscuta) {
                    for (Soquetes::Conexao c; (c = Soquetes::Aceita(m_escuta)).descritor >= 0;) {
                        m_conexoes.insert(c.descritor, Conexao{});
                        m_poller.adiciona(c.descritor, quint64(c.descritor), Poller::Leitura);
                    }
                    continue;
                }
                if (eventos[i].etiqueta == Poller::kAcordar)
                    continue;
                const int d = int(eventos[i].etiqueta);
                const qsizetype lidos = Soquetes::Le(d, buffer, sizeof buffer);
                if (lidos == Soquetes::kEspera)
                    continue;
                Conexao &conexao = m_conexoes[d];
                if (lidos <= 0 || conexao.passo >= m_troca.pedidos.size()) {
                    m_poller.remove(d);
                    Soquetes::Fecha(d);
                    m_conexoes.remove(d);
                    continue;
                }
                conexao.recebidos += lidos;
                if (conexao.recebidos >= m_troca.pedidos[conexao.passo].size()) {
                    const QByteArray resposta(m_troca.respostas[conexao.passo], '0');
                    Soquetes::Escreve(d, resposta.constData(), resposta.size());
                    conexao.recebidos = 0;
                    ++conexao.passo;
                }
            }
        }
    }

    Troca m_troca;
    int m_escuta = -1;
    quint16 m_porta = 0;
    Poller m_poller;
    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_parar = false;
    QHash<qint64, Conexao> m_conexoes;
};

// One terminal of the floor: the same round trips with the recorded bytes.
class CargaNua : public Serie
{
public:
    CargaNua(const Troca &troca, quint16 porta, int sessoes, Medidas &medidas, std::function<void()> aoTerminar)
        : Serie(sessoes, medidas, std::move(aoTerminar)), m_troca(troca), m_porta(porta)
    {
        connect(&m_socket, &QTcpSocket::connected, this, [this] { envia(); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            m_recebidos += m_socket.readAll().size();
            if (m_recebidos < m_troca.respostas[m_passo])
                return;
            if (m_passo >= 2)
                m_medidas.latenciasMs << m_relogio.nsecsElapsed() / 1e6;
            m_recebidos = 0;
            if (++m_passo < m_troca.pedidos.size())
                envia();
            else
                m_socket.disconnectFromHost();
        });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { encerrou(true); });
        proxima();
    }

private:
    void comeca() override
    {
        m_passo = 0;
        m_recebidos = 0;
        m_socket.connectToHost(QHostAddress::LocalHost, m_porta);
    }
    void envia()
    {
        m_relogio.start();
        m_socket.write(m_troca.pedidos[m_passo]);
    }

    const Troca &m_troca;
    quint16 m_porta;
    QTcpSocket m_socket;
    int m_passo = 0;
    qsizetype m_recebidos = 0;
    QElapsedTimer m_relogio;
};

// Runs `quantidade` terminals made by `cria` until all are done or the time limit.
template <typename Cria>
Medidas Roda(int quantidade, int limiteS, Cria cria)
{
    Medidas medidas;
    int ativos = quantidade;
    QEventLoop laco;
    QElapsedTimer total;
    total.start();
    std::vector<std::unique_ptr<QObject>> cargas;
    for (int i = 0; i < quantidade; ++i)
        cargas.push_back(cria(i, medidas, [&] {
            if (--ativos == 0)
                laco.quit();
        }));
    QTimer::singleShot(limiteS * 1000, &laco, &QEventLoop::quit);
    laco.exec();
    medidas.segundos = total.nsecsElapsed() / 1e9;
    medidas.falhas += ativos > 0 ? 1 : 0;
    return medidas;
}

Medidas RodaServidores(const QList<QPair<QHostAddress, quint16>> &servidores, int terminais, int sessoes, int limiteS)
{
    return Roda(terminais, limiteS, [&](int i, Medidas &medidas, std::function<void()> fim) {
        const auto &[destino, porta] = servidores[i % servidores.size()];
        return std::make_unique<Carga>(destino, porta, i, sessoes, medidas, std::move(fim));
    });
}

void Imprime(const char *nome, const Medidas &m)
{
    std::printf("%s: %d sessões em %.2f s (%.1f sessões/s), falhas: %d; latência ms: p50 %.2f  p90 %.2f  p99 %.2f  máx %.2f\n",
                nome, m.sessoes, m.segundos, m.porSegundo(), m.falhas, Percentil(m.latenciasMs, 50),
                Percentil(m.latenciasMs, 90), m.p99(), Percentil(m.latenciasMs, 100));
    std::fflush(stdout);
}

void Resume(const char *nome, const Rodadas &r)
{
    std::printf("%s, melhor de %lld: %.1f sessões/s (pior rodada %.0f%% abaixo), p99 %.2f ms (pior rodada %.0f%% acima), "
                "falhas: %d\n",
                nome, qint64(r.medidas.size()), r.porSegundo(), r.espalhamentoPorSegundo(), r.p99(), r.espalhamentoP99(),
                r.falhas());
    std::fflush(stdout);
}

// The hostile clients of the mix, from another machine: four slow statements and four clients
// that drip digits that never complete a frame.
class Hostis
{
public:
    Hostis(quint16 porta)
    {
        const QHostAddress outra(QStringLiteral("127.0.0.2"));
        for (int i = 0; i < 8; ++i) {
            m_terminais.push_back(std::make_unique<TerminalTeste>(QStringLiteral("4890"), QStringLiteral("KTRWMZ")));
            TerminalTeste *terminal = m_terminais.back().get();
            QObject::connect(terminal, &TerminalTeste::logonConcluido, terminal, [terminal, i] {
                if (i < 4)
                    terminal->enviaComando(u"RETAGUARDA", kConsultaLenta);
            });
            terminal->conecta(porta, QHostAddress::LocalHost, outra);
        }
        QObject::connect(&m_gotas, &QTimer::timeout, [this] {
            for (int i = 4; i < 8; ++i)
                m_terminais[i]->socket().write("77");
        });
        m_gotas.start(2000);
    }

private:
    std::vector<std::unique_ptr<TerminalTeste>> m_terminais;
    QTimer m_gotas;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser linha;
    linha.addHelpOption();
    const QCommandLineOption terminais(QStringLiteral("terminais"), QStringLiteral("Terminais ao mesmo tempo."),
                                       QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption sessoes(QStringLiteral("sessoes"), QStringLiteral("Sessões por terminal."),
                                     QStringLiteral("N"), QStringLiteral("25"));
    const QCommandLineOption repeticoes(QStringLiteral("repeticoes"),
                                        QStringLiteral("Rodadas de cada medida (servidor, piso, mistura hostil, alternadas)."),
                                        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption porta(QStringLiteral("porta"), QStringLiteral("Porta de um servidor já no ar."),
                                   QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption limite(QStringLiteral("limite"), QStringLiteral("Segundos, no máximo, por rodada."),
                                    QStringLiteral("N"), QStringLiteral("120"));
    const QCommandLineOption firebird(QStringLiteral("firebird"),
                                      QStringLiteral("Mede também um e dois servidores num servidor Firebird."));
    linha.addOptions({terminais, sessoes, repeticoes, porta, limite, firebird});
    linha.process(app);
    const int rodadas = qMax(1, linha.value(repeticoes).toInt());
    const int quantidade = linha.value(terminais).toInt();
    const int porTerminal = linha.value(sessoes).toInt();
    const int limiteS = linha.value(limite).toInt();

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
    std::printf("terminais simultâneos: %d, sessões por terminal: %d (números de uma máquina compartilhada: ruidosos)\n",
                quantidade, porTerminal);

    // One session's replies give the sizes the floor's peer answers with.
    TerminalTeste amostra(QStringLiteral("4890"), QStringLiteral("KTRWMZ"));
    amostra.conecta(portaServidor);
    if (!amostra.esperaConectado())
        return 1;
    amostra.enviaComando(u"CONSTERMRM", Preenche(kCodigos[0], u" ", false, 10));
    const QByteArray respostaCodigo = amostra.esperaResposta().value_or(QByteArray());
    amostra.enviaComando(u"RETAGUARDA", kConsulta);
    const QByteArray respostaConsulta = amostra.esperaResposta().value_or(QByteArray());

    // The three measures take turns, so that a change in the machine's load touches them alike.
    const Troca troca = TrocaDaSessao(respostaCodigo, respostaConsulta);
    Rodadas limpo;
    Rodadas piso;
    Rodadas misto;
    for (int rodada = 1; rodada <= rodadas; ++rodada) {
        std::printf("rodada %d\n", rodada);
        limpo.medidas << RodaServidores({{QHostAddress::LocalHost, portaServidor}}, quantidade, porTerminal, limiteS);
        Imprime("servidor", limpo.medidas.last());
        {
            ParNu par(troca);
            piso.medidas << Roda(quantidade, limiteS, [&](int, Medidas &medidas, std::function<void()> fim) {
                return std::make_unique<CargaNua>(troca, par.porta(), porTerminal, medidas, std::move(fim));
            });
        }
        Imprime("piso (par nu, mesma troca)", piso.medidas.last());
        {
            Hostis hostis(portaServidor);
            QElapsedTimer espera;
            espera.start();
            while (espera.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            misto.medidas << RodaServidores({{QHostAddress::LocalHost, portaServidor}}, quantidade, porTerminal, limiteS);
        }
        Imprime("mistura hostil (4 consultas lentas, 4 gotejadores)", misto.medidas.last());
    }
    Resume("servidor", limpo);
    Resume("piso (par nu, mesma troca)", piso);
    std::printf("razao: %.2f (sessões/s do servidor / do piso, melhores rodadas); p99 %.2f ms contra %.2f ms\n",
                limpo.porSegundo() / qMax(piso.porSegundo(), 1e-9), limpo.p99(), piso.p99());
    Resume("mistura hostil (4 consultas lentas, 4 gotejadores)", misto);
    std::printf("mistura hostil contra o limpo (melhores rodadas): sessões/s %.2fx, p99 %.2fx\n",
                misto.porSegundo() / qMax(limpo.porSegundo(), 1e-9), misto.p99() / qMax(limpo.p99(), 1e-9));

    bool falhou = limpo.falhas() || misto.falhas();
    if (linha.isSet(firebird)) {
        FirebirdDeTeste servidorFirebird;
        if (!servidorFirebird.pronto()) {
            std::fprintf(stderr, "firebird: %s\n", qPrintable(servidorFirebird.erro()));
            return 1;
        }
        const ConfiguracaoBanco banco = servidorFirebird.configuracao(QStringLiteral("carga.fdb"));
        ServidorDeTeste um({}, banco, QHostAddress::LocalHost);
        const Medidas umServidor = RodaServidores({{QHostAddress::LocalHost, um.porta()}}, quantidade, porTerminal, limiteS);
        Imprime("firebird, um servidor", umServidor);
        const QHostAddress segundo(QStringLiteral("127.0.0.2"));
        ServidorDeTeste dois({}, banco, segundo);
        const Medidas doisServidores = RodaServidores({{QHostAddress::LocalHost, um.porta()}, {segundo, dois.porta()}},
                                                      quantidade, porTerminal, limiteS);
        Imprime("firebird, dois servidores", doisServidores);
        falhou = falhou || umServidor.falhas || doisServidores.falhas;
    }
    return falhou ? 1 : 0;
}
