/*
 * Drives the terminal protocol from the client side. conecta opens the socket, aoConectar sends
 * the logon message, and aoLer cuts the incoming bytes into frames that trata deciphers. trata
 * answers the logon steps until "SL" or "SM" marks the terminal connected, and from then on queues
 * every text as a reply. The espera helpers spin the event loop until the state they watch
 * changes, and esperaResposta hands out the queued replies in order through the m_lidas index.
 */
#include "TerminalTeste.h"

#include "Cifra.h"
#include "Mensagens.h"
#include "PaginaCodigo.h"
#include "RelogioLocal.h"
#include "Textos.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Polls the condition, running the event loop in 5 ms slices, and returns false once the deadline
// passes with the condition still false.
bool RodaAte(const std::function<bool()> &pronto, int ms)
{
    const QDeadlineTimer prazo(ms);
    while (!pronto()) {
        if (prazo.hasExpired())
            return false;
        QEventLoop laco;
        QTimer::singleShot(5, &laco, &QEventLoop::quit);
        laco.exec();
    }
    return true;
}

} // namespace

TerminalTeste::TerminalTeste(QString numero, QString chave, QObject *parent)
    : QObject(parent)
    , m_numero(std::move(numero))
    , m_chave(std::move(chave))
    , m_textoTT(Para8Bits(MensagemTT(m_numero)))
{
    connect(&m_socket, &QTcpSocket::connected, this, &TerminalTeste::aoConectar);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TerminalTeste::aoLer);
}

void TerminalTeste::reinicia()
{
    m_chaveSessao.clear();
    m_buffer.clear();
    m_respostas.clear();
    m_lidas = 0;
    m_conectado = false;
}

void TerminalTeste::conecta(quint16 porta, const QHostAddress &destino, const QHostAddress &origem)
{
    // Binding port 0 on the origin address fixes the source address and lets the system pick the
    // source port.
    if (!origem.isNull())
        m_socket.bind(origem, 0);
    m_socket.connectToHost(destino, porta);
}

QByteArray TerminalTeste::mensagemLogon(const QString &chaveToken) const
{
    return Para8Bits(MensagemLogon(m_numero, chaveToken.isEmpty() ? m_chave : chaveToken));
}

void TerminalTeste::aoConectar()
{
    // Made once: a terminal that logs on again (reinicia()) sends the same message.
    if (m_logon.isEmpty())
        m_logon = mensagemLogon();
    m_socket.write(m_logon);
}

QByteArray TerminalTeste::quadro(QByteArrayView texto) const
{
    return CifraQuadro(m_chaveSessao, texto, HoraLocal(), Pulso::SemEventos);
}

void TerminalTeste::envia(QByteArrayView texto) { m_socket.write(quadro(texto)); }

QByteArray TerminalTeste::textoComando(QStringView comando, QStringView argumentos) const
{
    return Para8Bits(QStringLiteral("TC") + Preenche(m_numero, u" ", false, 11) + Preenche(comando, u" ", false, 10)
                     + argumentos.toString() + QStringLiteral(" G_V_P"));
}

void TerminalTeste::enviaComando(QStringView comando, QStringView argumentos) { envia(textoComando(comando, argumentos)); }

void TerminalTeste::paraDeLer()
{
    disconnect(&m_socket, &QTcpSocket::readyRead, this, &TerminalTeste::aoLer);
    // A read buffer of one byte stops the socket draining the system buffer, so unread data backs
    // up toward the server.
    m_socket.setReadBufferSize(1);
}

void TerminalTeste::aoLer()
{
    m_buffer += m_socket.readAll();
    while (m_buffer.size() >= 15) {
        // Each frame starts with a 15-character decimal length: for a header of 000000000000042,
        // the loop waits for 57 bytes, then takes the 42 after the header; several frames in one
        // read are handled in turn.
        const qsizetype tamanho = m_buffer.first(15).toLongLong();
        if (m_buffer.size() < 15 + tamanho)
            return;
        const QByteArray corpo = m_buffer.mid(15, tamanho);
        m_buffer.remove(0, 15 + tamanho);
        // Until the "ST" reply supplies a session key, frames are deciphered with the terminal
        // key.
        trata(DecifraQuadro(m_chaveSessao.isEmpty() ? m_chave : m_chaveSessao, corpo));
    }
}

void TerminalTeste::trata(const QByteArray &texto)
{
    if (!m_conectado && texto.startsWith("ST")) {
        // The session key is the text between the two-letter prefix and its last five characters.
        m_chaveSessao = De8Bits(texto.sliced(2).chopped(5));
        envia(m_textoTT);
    } else if (!m_conectado && texto.startsWith("SU")) {
        envia(Para8Bits(MensagemTV(m_numero)));
    } else if (!m_conectado && (texto.startsWith("SL") || texto.startsWith("SM"))) {
        m_conectado = true;
        emit logonConcluido();
    } else {
        // Any text that is not one of the logon steps lands here, including texts received before
        // the logon ends.
        m_respostas << texto;
        emit respostaRecebida(texto);
    }
}

bool TerminalTeste::esperaConectado(int ms)
{
    // A disconnect also ends the wait, and in that case the result is false because m_conectado is
    // still false.
    return RodaAte([this] { return m_conectado || m_socket.state() == QAbstractSocket::UnconnectedState; }, ms)
        && m_conectado;
}

std::optional<QByteArray> TerminalTeste::esperaResposta(int ms)
{
    // The wait ends on a new reply or a disconnect; when it ends with no reply beyond m_lidas, the
    // result is nullopt.
    if (!RodaAte([this] { return m_respostas.size() > m_lidas || m_socket.state() == QAbstractSocket::UnconnectedState; }, ms)
        || m_respostas.size() == m_lidas)
        return std::nullopt;
    return m_respostas[m_lidas++];
}

bool TerminalTeste::esperaDesconexao(int ms)
{
    return RodaAte([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, ms);
}
