#pragma once
// The server link `TT`: owns the socket to the central server, the link's timers, the link list
// and the datasets that replies fill; connects and logs on, sends requests and waits for their
// replies by letting the event loop run, so socket events, timers and nested requests happen
// inside the waits.

#include "ConjuntoDados.h"
#include "EstadoSessao.h"
#include "JanelaLink.h"
#include "ListaLinks.h"
#include "RecepcaoQuadros.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// Arguments of TT::Conectar. Cn_USUARIO, Cn_SENHA and Cn_HD are accepted and not used;
// Cn_TERMINAL and Cn_CHAVE are only checked for blanks.
struct ParametrosConexao
{
    QString Cn_IP;
    QString Cn_F_PORTA;
    QString Cn_IP_PROXY;
    QString Cn_PORTA_PROXY;
    QString Cn_USUARIO;
    QString Cn_SENHA;
    QString Cn_USUARIO_PROXY;
    QString Cn_SENHA_PROXY;
    QString Cn_TERMINAL;
    QString Cn_HD;
    QString Cn_CHAVE;
    bool Cn_P_HabilitaProxy = false;
    bool Cn_P_AutenticaProxy = false;
};

// Start values of a link: the workstation's terminal number and key, and the program's folder
// (where "links.cds", "tolmo.exe" live).
struct InicioLink
{
    QString numeroTerminal;
    QString chaveTerminal;
    QString pastaPrograma;
};

class TT : public QObject
{
    Q_OBJECT
public:
    TT(JanelaLink &janela, InicioLink inicio, QObject *parent = nullptr);
    ~TT() override;

    // Opens the socket to the server (or the proxy), waits for the logon and returns "CONECTADO"
    // or the reason it did not log on.
    QString Conectar(ParametrosConexao parametros);
    // Sends a request and waits for its reply: "OK" or a failure text. Reply data lands in Consulta.
    QString Transmite(int Tentativa, const QString &MensagemL, int Tempo);
    // Writes one message to the socket, enciphered under the session key when asked.
    void Envia(bool cifra, const QString &mensagem);
    // Takes one chunk of bytes received from the server: gathers replies by their length header,
    // deciphering each as it arrives, and hands each complete one to Processar.
    void recebePedaco(const QByteArray &pedaco);
    // Handles one complete reply, deciphered; `trechos` are the Base64 runs of its data packet
    // decoded and taken out of the text as it arrived.
    void Processar(const QByteArray &texto, QList<TrechoBase64> trechos = {});
    // The hand-started update check.
    void Atualizar();
    // The connection page's test: opens the socket without logging on; the connect event reports.
    void TestaConexao(const QString &host, quint16 porta);

    EstadoSessao sessao;
    ListaLinks TIp;
    ConjuntoDados Consulta;
    ConjuntoDados TArquivo;
    ConjuntoDados TUsuario;
    ConjuntoDados TFirma;
    ConjuntoDados TCredenciado;
    ConjuntoDados TBanco;
    ConjuntoDados TProcessamento;
    ConjuntoDados TContratacao;
    // Working datasets of the payroll export; their rows stay after an export.
    ConjuntoDados ConsultaA;
    ConjuntoDados ConsultaB;
    QString Resposta;

    QTcpSocket SClienteVelho;
    QTimer TConectar;
    QTimer TMResposta;
    QTimer Timer1;

    QString caminhoPrograma(const QString &arquivo) const;
    // The main window the link reports to (operations built on the link show their messages there).
    JanelaLink &janela() const { return m_janela; }

signals:
    // Emitted whenever an event may have ended a wait.
    void estadoMudou();

private:
    void SClienteVelhoConnect();
    void SClienteVelhoRead();
    void SClienteVelhoDisconnect();
    void SClienteVelhoError(QAbstractSocket::SocketError erro);
    void TConectarTimer();
    void TMRespostaTimer();
    void Timer1Timer();

    // Receiver.
    void entregaRespostasCompletas();
    void mostraProgressoRecepcao(int recebidos, int anunciados);
    void erroTransmissao();

    // Reply handlers.
    void trataTerminalAceito(const QByteArray &texto);
    void trataLogonAceito();
    void trataUsuarioAceito(const QByteArray &texto);
    void trataDadosConsulta(const QByteArray &texto, QList<TrechoBase64> trechos);
    void trataErroServidor(const QByteArray &texto);
    void trataAvisoServidor(const QByteArray &texto);
    void trataInformacaoVersao(const QByteArray &texto);
    void trataArquivoAtualizacao(const QByteArray &texto, QList<TrechoBase64> trechos);
    bool concluiLogon();
    bool consultaPara(const QString &sql, ConjuntoDados *destino);
    void boasVindas();
    void zera(quint8 estado);
    void zeraRecepcao();
    void gravaListaLinks();
    void pedeAtualizacao();

    // Waits, letting events run, while the condition holds.
    void esperaEnquanto(const std::function<bool()> &condicao, const QString &rastro);
    bool socketAberto() const;
    void fechaSocket();
    QString chaveResposta() const;
    void defineProgresso(int posicao, int maximo);

    JanelaLink &m_janela;
    QString m_pastaPrograma;
    RecepcaoQuadros m_bufferRecepcao;
    int m_profundidadeConectar = 0;
    bool m_erroPendente = false; // the socket failed and the error handler has yet to run
    int m_progressoMaximo = 0;
};
