/*
 * Drives one client connection over a Qt socket. Received bytes pile up in m_entrada, and at most
 * one Atendente step runs at a time on the pool, given copies of the state and the input. Its
 * Passo comes back queued to the parent's thread, where conclui applies it and schedules another
 * step while input is left. One single-shot timer holds first the logon deadline, then the idle
 * one. encerra only asks the socket to disconnect; the disconnected signal emits encerrada and
 * deletes the session.
 */
#include "Sessao.h"

#include "Registro.h"

#include <QPointer>
#include <QTcpSocket>
#include <QThreadPool>

Sessao::Sessao(QTcpSocket *socket, const Atendente &atendente, QThreadPool &trabalhadores, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_atendente(atendente)
    , m_trabalhadores(trabalhadores)
    , m_origem(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()))
{
    // Reparented so the socket is deleted with the session.
    m_socket->setParent(this);
    m_prazo.setSingleShot(true);
    m_prazo.start(kPrazoLogonMs);
    connect(&m_prazo, &QTimer::timeout, this, [this] { encerra(QStringLiteral("tempo esgotado")); });
    connect(m_socket, &QTcpSocket::readyRead, this, &Sessao::recebe);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        registra(QStringLiteral("desconectou"));
        emit encerrada();
        deleteLater();
    });
    registra(QStringLiteral("conectou"));
}

void Sessao::registra(const QString &texto) const { RegistraEvento(m_origem + u' ' + texto); }

void Sessao::recebe()
{
    // Bytes are drained before the closing check, even when they will never be handled.
    m_entrada += m_socket->readAll();
    if (m_encerrando)
        return;
    // During logon, incoming bytes do not push the deadline back, so trickling bytes cannot extend
    // logon.
    if (m_estado.fase != EstadoAtendimento::Fase::Logon)
        m_prazo.start(kPrazoOciosoMs);
    // The reply to one step is not awaited before the next bytes are read, so the input is
    // bounded here as well as in each step.
    if (m_entrada.size() > m_atendente.limiteEntrada()) {
        encerra(QStringLiteral("mensagem acima de %1 bytes").arg(m_atendente.limiteEntrada()));
        return;
    }
    // Records bytes that arrived while a step was running, so conclui runs another step over them.
    m_chegouMais = true;
    if (!m_ocupada)
        agenda();
}

void Sessao::agenda()
{
    m_ocupada = true;
    m_chegouMais = false;
    // The step runs on a worker; its result comes back through the event loop of this thread,
    // and is dropped if the session is gone by then.
    QPointer<Sessao> sessao(this);
    // The result is queued to this object's thread, where the session's members are touched.
    QObject *contexto = parent();
    // State and input are copied, so the worker never reads members that keep changing on this
    // thread.
    m_trabalhadores.start([sessao, contexto, estado = m_estado, entrada = m_entrada, &atendente = m_atendente] {
        Passo passo = atendente.atende(estado, entrada);
        QMetaObject::invokeMethod(contexto, [sessao, passo = std::move(passo)] {
            if (sessao)
                sessao->conclui(passo);
        }, Qt::QueuedConnection);
    });
}

void Sessao::conclui(const Passo &passo)
{
    m_ocupada = false;
    if (m_encerrando)
        return;
    m_estado = passo.estado;
    // consumidos counts bytes of the snapshot; bytes appended since lie after it, so removing from
    // the front keeps them.
    m_entrada.remove(0, passo.consumidos);
    if (!passo.evento.isEmpty())
        registra(passo.evento);
    if (!passo.resposta.isEmpty())
        m_socket->write(passo.resposta);
    if (passo.encerra) {
        encerra(QString());
        return;
    }
    // Only progress restarts the idle deadline; a step that consumed nothing leaves it running.
    if (m_estado.fase != EstadoAtendimento::Fase::Logon && passo.consumidos > 0)
        m_prazo.start(kPrazoOciosoMs);
    // Reruns when bytes arrived or input is left after progress. Say a snapshot held one and a
    // half messages: the first step consumes one, the second consumes 0 and stops until recebe
    // brings more.
    if (m_chegouMais || (passo.consumidos > 0 && !m_entrada.isEmpty()))
        agenda();
}

// An empty motivo logs nothing; m_encerrando makes later recebe and conclui calls do nothing.
void Sessao::encerra(const QString &motivo)
{
    if (!motivo.isEmpty())
        registra(motivo);
    m_encerrando = true;
    m_prazo.stop();
    m_socket->disconnectFromHost();
}
