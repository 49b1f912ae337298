#include "Servidor.h"

#include "Registro.h"
#include "Sessao.h"

#include <QTcpSocket>

Servidor::Servidor(const Banco &banco, ConfiguracaoServidor configuracao, QObject *parent)
    : QObject(parent)
    , m_comandos(banco, std::move(configuracao.comandos))
    , m_atendente(m_comandos, std::move(configuracao.atendimento))
{
    m_trabalhadores.setMaxThreadCount(qMax(1, configuracao.trabalhadores));
    m_trabalhadores.setExpiryTimeout(-1); // threads keep their database connections
    connect(&m_tcp, &QTcpServer::newConnection, this, &Servidor::aceita);
}

Servidor::~Servidor()
{
    para();
    m_trabalhadores.waitForDone();
}

bool Servidor::escuta(const QHostAddress &endereco, quint16 porta)
{
    if (!m_tcp.listen(endereco, porta))
        return false;
    RegistraEvento(QStringLiteral("servidor ouvindo em %1:%2").arg(m_tcp.serverAddress().toString()).arg(m_tcp.serverPort()));
    return true;
}

QString Servidor::erro() const { return m_tcp.errorString(); }
QHostAddress Servidor::endereco() const { return m_tcp.serverAddress(); }
quint16 Servidor::porta() const { return m_tcp.serverPort(); }

void Servidor::aceita()
{
    while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
        auto *sessao = new Sessao(socket, m_atendente, m_trabalhadores, this);
        ++m_sessoes;
        connect(sessao, &Sessao::encerrada, this, [this] { --m_sessoes; });
    }
}

void Servidor::para()
{
    if (m_tcp.isListening()) {
        m_tcp.close();
        RegistraEvento(QStringLiteral("servidor parado"));
    }
    for (Sessao *sessao : findChildren<Sessao *>(Qt::FindDirectChildrenOnly))
        delete sessao;
    m_sessoes = 0;
}
