#include "Transmissao.h"

#include "Cifra.h"
#include "ErrosSocket.h"
#include "Log.h"
#include "Mensagens.h"
#include "PaginaCodigo.h"
#include "Textos.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QScopeGuard>

#include <exception>
#include <utility>

namespace {

// A port or number field needs a non-zero digit.
bool semDigitoNaoZero(const QString &texto) { return SoDigitos(false, texto, false) == u"0"; }

// The first missing argument's result text, or an empty text when all are there.
QString faltaParametro(const ParametrosConexao &p)
{
    if (EmBranco(p.Cn_IP))
        return QStringLiteral("HOST NÃO DEFINIDO");
    if (semDigitoNaoZero(p.Cn_F_PORTA))
        return QStringLiteral("PORTA NÃO DEFINIDA");
    if (EmBranco(p.Cn_TERMINAL))
        return QStringLiteral("TERMINAL NÃO DEFINIDO");
    if (EmBranco(p.Cn_CHAVE))
        return QStringLiteral("CHAVE NÃO DEFINIDA");
    if (!EmBranco(p.Cn_IP_PROXY) && semDigitoNaoZero(p.Cn_PORTA_PROXY))
        return QStringLiteral("PORTA DO PROXY NÃO DEFINIDA");
    return {};
}

quint16 porta(const QString &texto)
{
    const qint64 valor = TextoParaInteiro(texto);
    return (valor > 0 && valor <= 65535) ? quint16(valor) : 0;
}

constexpr int kIntervaloEsperaMs = 100;
// What QEventLoop::exec returns when the application is ending and it refuses to run.
constexpr int kLacoRecusado = -1;

} // namespace

TT::TT(JanelaLink &janela, InicioLink inicio, QObject *parent)
    : QObject(parent)
    , m_janela(janela)
    , m_pastaPrograma(inicio.pastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : inicio.pastaPrograma)
{
    sessao.NumeroTerminal = inicio.numeroTerminal;
    sessao.ChaveTerminal = inicio.chaveTerminal;
    ChaveRastreio = false;

    TConectar.setInterval(60000);
    TMResposta.setInterval(9000);
    Timer1.setInterval(1000);
    connect(&TConectar, &QTimer::timeout, this, &TT::TConectarTimer);
    connect(&TMResposta, &QTimer::timeout, this, &TT::TMRespostaTimer);
    connect(&Timer1, &QTimer::timeout, this, &TT::Timer1Timer);
    Timer1.start();

    connect(&SClienteVelho, &QTcpSocket::connected, this, &TT::SClienteVelhoConnect);
    // Queued, so that replies are handled outside the socket's own signal emission: a nested
    // request waiting inside a reply handler still gets its own read events.
    connect(&SClienteVelho, &QTcpSocket::readyRead, this, &TT::SClienteVelhoRead, Qt::QueuedConnection);
    connect(&SClienteVelho, &QTcpSocket::disconnected, this, &TT::SClienteVelhoDisconnect);
    // Queued too: the error handler may reconnect (fail-over), which the socket only allows once
    // its own error handling has returned to the event loop.
    connect(&SClienteVelho, &QTcpSocket::errorOccurred, this, &TT::SClienteVelhoError, Qt::QueuedConnection);
    // Noted at once, before the socket's own close handling: an error the handler above will take.
    // Qt reports a connection reset by the server as a remote close; the system's own error, read
    // while the socket reports it, tells a reset (an error) from an orderly close (the disconnect
    // event's).
    connect(&SClienteVelho, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError erro) {
        m_erroPendente = erro != QAbstractSocket::RemoteHostClosedError || UltimoErroFoiReinicio();
    });

    TArquivo.defineCampos({{QStringLiteral("Arquivo"), TipoCampo::Blob, 0, 0}});
    TArquivo.abre();
}

TT::~TT()
{
    SClienteVelho.disconnect(this);
    SClienteVelho.abort();
}

QString TT::caminhoPrograma(const QString &arquivo) const
{
    return QDir(m_pastaPrograma).filePath(arquivo);
}

void TT::esperaEnquanto(const std::function<bool()> &condicao, const QString &rastro)
{
    while (condicao()) {
        QEventLoop laco;
        connect(this, &TT::estadoMudou, &laco, &QEventLoop::quit);
        QTimer::singleShot(kIntervaloEsperaMs, &laco, &QEventLoop::quit);
        // Once the application is ending no event loop runs any more (exec returns at once with
        // -1): nothing could end the wait, so it gives way and the shutdown proceeds.
        const bool encerrando = laco.exec() == kLacoRecusado;
        Rastreia(rastro);
        if (encerrando)
            return;
    }
}

bool TT::socketAberto() const
{
    // A socket whose error is still to be handled counts as open, so that waits end only once the
    // error handler has run.
    return SClienteVelho.state() != QAbstractSocket::UnconnectedState || m_erroPendente;
}

void TT::fechaSocket()
{
    SClienteVelho.abort();
}

QString TT::chaveResposta() const
{
    return Texto8Bits(sessao.ChaveSessao.isEmpty() ? sessao.ChaveTerminal : sessao.ChaveSessao);
}

void TT::defineProgresso(int posicao, int maximo)
{
    m_progressoMaximo = maximo;
    m_janela.defineProgresso(posicao, maximo);
}

void TT::Envia(bool cifra, const QString &mensagem)
{
    Rastreia(QStringLiteral("enviando total:") + mensagem);
    const QByteArray bytes = cifra ? CifraQuadro(Texto8Bits(sessao.ChaveSessao), Para8Bits(mensagem))
                                   : Para8Bits(mensagem);
    // A frame for a socket that is not connected is lost without report.
    if (SClienteVelho.state() == QAbstractSocket::ConnectedState)
        SClienteVelho.write(bytes);
    Rastreia(QStringLiteral("enviando:") + De8Bits(bytes));
}

QString TT::Conectar(ParametrosConexao parametros)
{
    EstadoSessao &s = sessao;
    if (s.Conectando && TMResposta.isActive())
        return QStringLiteral("AGUARDANDO CONEXÃO");

    QString resultado = QStringLiteral("ERRO");
    // Only the outermost attempt rewinds the link list: an attempt nested in a fail-over goes on
    // from the entry the fail-over reached, so every listed address is tried once and the walk ends.
    const bool tentativaExterna = m_profundidadeConectar == 0;
    ++m_profundidadeConectar;
    const auto saida = qScopeGuard([this] { --m_profundidadeConectar; });
    try {
        if (tentativaExterna)
            TIp.primeiro();
        for (;;) {
            if (s.SessaoAutenticada) {
                s.Conectando = false;
                return QStringLiteral("CONECTADO");
            }
            if (const QString falta = faltaParametro(parametros); !falta.isEmpty()) {
                s.Conectando = false;
                return falta;
            }
            s.HabilitaProxy = parametros.Cn_P_HabilitaProxy;
            s.AutenticaProxy = parametros.Cn_P_AutenticaProxy;
            fechaSocket();

            QString host;
            quint16 portaSocket = 0;
            if (!EmBranco(parametros.Cn_IP_PROXY)) {
                host = parametros.Cn_IP_PROXY;
                portaSocket = porta(parametros.Cn_PORTA_PROXY);
                s.HostDestino = parametros.Cn_IP;
                s.PortaDestino = parametros.Cn_F_PORTA;
                s.UsuarioProxy = parametros.Cn_USUARIO_PROXY;
                s.SenhaProxy = parametros.Cn_SENHA_PROXY;
            } else {
                host = parametros.Cn_IP;
                portaSocket = porta(parametros.Cn_F_PORTA);
            }
            Rastreia(QStringLiteral("ip:") + host + QStringLiteral(" porta:") + QString::number(portaSocket) + QStringLiteral(" x25:False"));

            s.Conectando = true;
            TConectar.start();
            s.EstadoResposta = AguardandoResposta;
            SClienteVelho.connectToHost(host, portaSocket);
            esperaEnquanto([&s] { return s.Conectando && !s.SessaoAutenticada && s.EstadoResposta != Atualizando; },
                           QStringLiteral("l1"));

            if (s.EstadoResposta == Atualizando) {
                s.Conectando = false;
                TConectar.stop();
                return QStringLiteral("ATUALIZANDO");
            }
            TConectar.stop();
            resultado = s.SessaoAutenticada ? QStringLiteral("CONECTADO") : QStringLiteral("ERRO NA CONEXÃO:") + s.UltimoErro;
            if (!s.RepeteConexao)
                break;
            s.RepeteConexao = false;
            parametros.Cn_IP = s.HostDestino;
        }
        s.Conectando = false;
    } catch (const std::exception &e) {
        s.Conectando = false;
        TConectar.stop();
        GravaLog(QStringLiteral("Erro na conexao: ") + QString::fromLocal8Bit(e.what()));
    }
    return resultado;
}

void TT::TestaConexao(const QString &host, quint16 portaTeste)
{
    sessao.TesteConexao = true;
    fechaSocket();
    SClienteVelho.connectToHost(host, portaTeste);
}

void TT::SClienteVelhoConnect()
{
    EstadoSessao &s = sessao;
    s.ContadorAtualizacao = 0;
    s.UltimoErro.clear();
    TIp.promove();
    Rastreia(QStringLiteral("conectou0"));
    if (s.TesteConexao) {
        m_janela.mostraAviso({QStringLiteral("Conectado com exito"), QStringLiteral("Orbita Teste de Conexão"),
                              IconeAviso::Informacao});
        fechaSocket();
        s.TesteConexao = false;
        emit estadoMudou();
        return;
    }
    m_janela.defineStatus(3, QStringLiteral("Conectado Autenticando..."));
    s.EstadoResposta = TerminalAceito;
    Envia(false, MensagemLogon(s.NumeroTerminal, s.ChaveTerminal));
    emit estadoMudou();
}

void TT::SClienteVelhoError(QAbstractSocket::SocketError erro)
{
    // An orderly close by the server is the disconnect event's business; a reset (10054) is an
    // error like any other.
    if (!std::exchange(m_erroPendente, false))
        return;
    // Data that arrived before the error is handled first, in order.
    if (SClienteVelho.bytesAvailable() > 0)
        SClienteVelhoRead();

    EstadoSessao &s = sessao;
    const QString codigo = QString::number(CodigoErroSocket(erro));
    s.UltimoErro = codigo;
    GravaLog(QStringLiteral("erro de rede:") + codigo);
    s.Conectando = false;
    s.SessaoAutenticada = false;
    TMResposta.stop();
    s.TamanhoEsperado = 0;
    defineProgresso(0, m_progressoMaximo);
    m_janela.defineStatus(3, QStringLiteral("Erro na conexão"));
    m_janela.defineStatus(4, QStringLiteral("OFF-Line"));
    s.ChaveSessao.clear();
    Resposta.clear();
    m_bufferRecepcao.clear();
    s.EstadoResposta = TrocaEncerrada;
    m_janela.desconectou();
    m_janela.CarregaConfiguracao();
    QCoreApplication::processEvents();

    if (TIp.fim() || s.TesteConexao) {
        // A failed test ends the test: the next connection is a real one again.
        s.TesteConexao = false;
        m_janela.mostraAviso({QStringLiteral("Houve um erro na conexão"), QStringLiteral("Orbita Erro nº ") + codigo, IconeAviso::Erro});
        emit estadoMudou();
        return;
    }

    fechaSocket();
    GravaLog(QStringLiteral("ERRO CONEXAO REPETE"));
    s.HostDestino = TIp.atual().ip;
    GravaLog(QStringLiteral("TIP.EOF ") + s.HostDestino);
    TIp.proximo();
    s.RepeteConexao = true;
    emit estadoMudou();
    Transmite(1, QStringLiteral("ATUALIZAR_SISTEMA"), 90000);
}

void TT::SClienteVelhoDisconnect()
{
    if (m_erroPendente)
        return; // the socket failed: the error handler follows
    // Data that arrived before the close is handled first, in order.
    if (SClienteVelho.bytesAvailable() > 0)
        SClienteVelhoRead();

    EstadoSessao &s = sessao;
    Rastreia(QStringLiteral("Desconectou0"));
    s.TamanhoEsperado = 0;
    s.SessaoAutenticada = false;
    TMResposta.stop();
    defineProgresso(0, 0);
    m_janela.defineStatus(2, QString());
    m_janela.defineStatus(3, QString());
    m_janela.defineStatus(4, QStringLiteral("OFF-Line"));
    m_janela.desconectou();
    s.ChaveSessao.clear();
    s.EstadoResposta = TrocaEncerrada;
    Resposta.clear();
    m_bufferRecepcao.clear();
    s.Conectando = false;
    emit estadoMudou();
}

void TT::TConectarTimer()
{
    GravaLog(QStringLiteral("Erro conexao - Tempo excedido"));
    TConectar.stop();
    sessao.Conectando = false;
    fechaSocket();
    emit estadoMudou();
}

void TT::TMRespostaTimer()
{
    Rastreia(QStringLiteral("tempo02"));
    m_janela.defineStatus(3, QString());
    TMResposta.stop();
    if (socketAberto())
        fechaSocket();
    sessao.Conectando = false;
    emit estadoMudou();
    m_janela.mostraAviso({QStringLiteral("O Servidor não respondeu"), QStringLiteral("Orbita erro nº 002"), IconeAviso::Erro});
    GravaLog(QStringLiteral("Sem resposta"));
}

void TT::Timer1Timer()
{
    Rastreia(QStringLiteral("tempo04"));
    EstadoSessao &s = sessao;
    if (s.ContadorAtualizacao > 1800 && !s.Transmitindo) {
        s.ContadorAtualizacao = 0;
        Rastreia(QStringLiteral("Tempo atualizacao"));
        TIp.primeiro();
        Transmite(1, QStringLiteral("ATUALIZAR_SISTEMA"), 90000);
    } else {
        ++s.ContadorAtualizacao;
    }
}

QString TT::Transmite(int Tentativa, const QString &MensagemL, int Tempo)
{
    EstadoSessao &s = sessao;
    if (s.Transmitindo)
        return QStringLiteral("Aguarde existe uma transmição em andamento");

    QString resultado;
    try {
        TMResposta.setInterval(Tempo);
        TMResposta.start();
        m_janela.defineStatus(3, QStringLiteral("Aguarde Enviando Solicitação"));
        s.Transmitindo = true;
        for (int tentativa = 1;; ++tentativa) {
            Consulta.fecha();
            if (!s.SessaoAutenticada) {
                ParametrosConexao p;
                p.Cn_IP = s.HostDestino;
                p.Cn_F_PORTA = s.PortaDestino;
                p.Cn_USUARIO = s.Usuario;
                p.Cn_SENHA = s.Senha;
                p.Cn_USUARIO_PROXY = s.UsuarioProxy;
                p.Cn_SENHA_PROXY = s.SenhaProxy;
                p.Cn_TERMINAL = s.NumeroTerminal;
                p.Cn_CHAVE = s.ChaveTerminal;
                p.Cn_P_HabilitaProxy = s.HabilitaProxy;
                p.Cn_P_AutenticaProxy = s.AutenticaProxy;
                resultado = Conectar(p);
            }
            if (tentativa > Tentativa || !s.SessaoAutenticada) {
                // Given up: no request is out, so no reply is awaited.
                TMResposta.stop();
                s.Transmitindo = false;
                return resultado;
            }
            Rastreia(QStringLiteral("enviando:") + MensagemL);
            if (MensagemL.startsWith(u"ATUALIZAR_SISTEMA"))
                Rastreia(QStringLiteral("Verificando Versao"));
            Envia(true, MensagemComando(s.NumeroTerminal, MensagemL));
            s.EstadoResposta = AguardandoResposta;
            TMResposta.start();

            Rastreia(QStringLiteral("processar:l2a"));
            esperaEnquanto([this, &s] {
                return socketAberto() && s.EstadoResposta != TrocaEncerrada && s.EstadoResposta != ErroServidor
                       && s.EstadoResposta != AvisoServidor;
            }, QStringLiteral("l2"));
            Rastreia(QStringLiteral("l2a"));

            if (!socketAberto())
                continue;
            if (!Consulta.ativo() && MensagemL.startsWith(u'S'))
                continue;
            break;
        }
        s.Transmitindo = false;
        if (s.EstadoResposta == ErroServidor) {
            m_janela.RecebeMensagem();
            return QStringLiteral("Houve um erro no processamento");
        }
        return QStringLiteral("OK");
    } catch (const std::exception &) {
        s.Transmitindo = false;
        return QStringLiteral("Houve um erro no processamento-T");
    }
}
