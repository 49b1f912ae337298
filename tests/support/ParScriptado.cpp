/*
 * Each accepted connection becomes the only current one, with its input buffer cleared and the
 * terminal key back in use. `le` gathers bytes until they form a logon block or a frame that
 * deciphers to a text ending in "G_V_P", and hands it to `trata`. `trata` records the message,
 * then answers it from the hook, the logon defaults or the prefix table. Replies pass through
 * `escalona` into an output queue, which the single-shot write timer drains one piece per tick.
 * The life timer started in the constructor ends everything even if a test never does.
 */
#include "ParScriptado.h"

#include "Cifra.h"
#include "PaginaCodigo.h"
#include "Textos.h"

#include <sys/socket.h>

namespace {
constexpr QByteArrayView kMagia = "ZUZU0010slimt";
constexpr qsizetype kTamanhoLogon = 71;
constexpr int kVidaMaximaMs = 120000;
} // namespace

ParScriptado::ParScriptado(QObject *parent)
    : QObject(parent)
{
    // Port 0 asks the system for any free port on loopback; `porta()` reports the one actually
    // obtained.
    connect(&m_servidor, &QTcpServer::newConnection, this, &ParScriptado::aceita);
    m_servidor.listen(QHostAddress::LocalHost, 0);
    m_escrita.setSingleShot(true);
    connect(&m_escrita, &QTimer::timeout, this, &ParScriptado::escreveProximo);
    m_limite.setSingleShot(true);
    // After the life limit the connection and the listening socket are both closed, so a test left
    // waiting gets a disconnect rather than hanging.
    connect(&m_limite, &QTimer::timeout, this, [this] {
        fechaConexao();
        m_servidor.close();
    });
    m_limite.start(kVidaMaximaMs);
}

bool ParScriptado::ouveEm(const QHostAddress &endereco, quint16 porta)
{
    m_servidor.close();
    if (m_servidor.listen(endereco, porta))
        return true;
    // The old socket was already closed above, so on failure the peer listens again on a fresh
    // free loopback port instead of staying deaf.
    m_servidor.listen(QHostAddress::LocalHost, 0);
    return false;
}

ParScriptado::~ParScriptado()
{
    fechaConexao();
}

void ParScriptado::quandoComecar(const QByteArray &prefixo, const QByteArray &respostaTexto)
{
    quandoComecar(prefixo, QList<QByteArray>{respostaTexto});
}

void ParScriptado::quandoComecar(const QByteArray &prefixo, const QList<QByteArray> &respostasTexto)
{
    m_tabela.append({prefixo, respostasTexto});
}

QByteArray ParScriptado::quadro(const QByteArray &texto) const
{
    // The frame is the body's length as a 15-character field padded with '0' by Preenche, then the
    // body; a 12-byte body gives 27 bytes in all.
    const QString chave = m_usaChaveSessao ? chaveSessao : chaveTerminal;
    const QByteArray corpo = CifraQuadro(Texto8Bits(chave), texto);
    return Preenche(QString::number(corpo.size()), u"0", false, 15).toLatin1() + corpo;
}

void ParScriptado::responde(const QByteArray &texto)
{
    respondeVarios({texto});
}

void ParScriptado::respondeVarios(const QList<QByteArray> &textos)
{
    QByteArray tudo;
    for (const QByteArray &texto : textos) {
        // The frame is built before the key switch below, so the "ST" reply itself goes under the
        // terminal key and only the replies after it go under the session key.
        const QByteArray q = quadro(texto);
        if (texto.startsWith("ST"))
            m_usaChaveSessao = true;
        if (coalescer)
            tudo += q;
        else
            escalona(q);
    }
    if (coalescer)
        escalona(tudo);
}

void ParScriptado::enviaBruto(const QByteArray &bytes)
{
    escalona(bytes);
}

void ParScriptado::fechaConexao()
{
    // The queue is cleared even with no connection, so replies meant for a closed link are never
    // written to the next one.
    m_filaSaida.clear();
    if (m_conexao) {
        // Disconnecting first keeps `le` from running for this socket again; deleteLater defers
        // deletion to the event loop, and the QPointer reads null once the socket is gone.
        m_conexao->disconnect(this);
        m_conexao->abort();
        m_conexao->deleteLater();
    }
}

void ParScriptado::reiniciaConexao()
{
    if (m_conexao) {
        // This has to be set before `fechaConexao` aborts the socket, or the close would be an
        // ordinary one.
        const linger semEspera{1, 0}; // closing then sends a reset
        ::setsockopt(int(m_conexao->socketDescriptor()), SOL_SOCKET, SO_LINGER, &semEspera, sizeof semEspera);
    }
    fechaConexao();
}

void ParScriptado::aceita()
{
    while (QTcpSocket *nova = m_servidor.nextPendingConnection()) {
        fechaConexao();
        ++conexoes;
        m_conexao = nova;
        m_entrada.clear();
        m_usaChaveSessao = false;
        // Queued, so that data arriving while a reply is being built still gets read.
        connect(nova, &QTcpSocket::readyRead, this, &ParScriptado::le, Qt::QueuedConnection);
        if (!preambuloProxy.isEmpty())
            escalona(preambuloProxy);
    }
}

void ParScriptado::le()
{
    if (!m_conexao)
        return;
    m_entrada += m_conexao->readAll();
    // The workstation writes one message per send and waits for the answer; a frame is complete
    // once it deciphers to a text ending in the trailer.
    while (!m_entrada.isEmpty()) {
        if (m_entrada.startsWith(kMagia)) {
            if (m_entrada.size() < kTamanhoLogon)
                return;
            // The logon is cut as a fixed-size block, and any bytes after it stay in the buffer
            // for the next round of the loop.
            const QByteArray logon = m_entrada.first(kTamanhoLogon);
            m_entrada.remove(0, kTamanhoLogon);
            brutos << logon;
            trata(logon);
            continue;
        }
        const QByteArray texto = DecifraQuadro(Texto8Bits(m_usaChaveSessao ? chaveSessao : chaveTerminal), m_entrada);
        if (!texto.endsWith("G_V_P"))
            return;
        // The whole buffer is taken as one frame, relying on the workstation sending one message
        // and then waiting for its answer.
        brutos << std::exchange(m_entrada, {});
        trata(texto);
    }
}

void ParScriptado::trata(const QByteArray &mensagem)
{
    mensagens << mensagem;
    emit recebeu(mensagem);
    // A silent peer still records and signals the message; only the answer is skipped.
    if (mudo)
        return;
    if (aoReceber && aoReceber(*this, mensagem))
        return;
    if (mensagem.startsWith(kMagia)) {
        responde("ST" + chaveSessao.toLatin1() + "G_V_P");
        return;
    }
    if (mensagem.startsWith("TT")) {
        responde(respostaAoTT);
        return;
    }
    for (const auto &[prefixo, respostas] : std::as_const(m_tabela)) {
        if (!mensagem.startsWith(prefixo))
            continue;
        // A single empty reply closes the link instead of sending an empty frame.
        if (respostas.size() == 1 && respostas.front().isEmpty())
            fechaConexao();
        else
            respondeVarios(respostas);
        return;
    }
}

void ParScriptado::escalona(const QByteArray &bytes)
{
    if (tamanhoPedaco <= 0) {
        m_filaSaida << bytes;
    } else {
        // Pieces are cut in order: 25 bytes with tamanhoPedaco 10 give 10, 10 and 5.
        for (qsizetype i = 0; i < bytes.size(); i += tamanhoPedaco)
            m_filaSaida << bytes.mid(i, tamanhoPedaco);
    }
    // The timer only starts when idle, so one scheduled write drains the whole queue through
    // `escreveProximo`.
    if (!m_escrita.isActive())
        m_escrita.start(atrasoMs);
}

void ParScriptado::escreveProximo()
{
    if (!m_conexao || m_filaSaida.isEmpty())
        return;
    m_conexao->write(m_filaSaida.takeFirst());
    m_conexao->flush();
    // The timer restarts only while pieces remain, leaving one write per `atrasoMs`.
    if (!m_filaSaida.isEmpty())
        m_escrita.start(atrasoMs);
}
