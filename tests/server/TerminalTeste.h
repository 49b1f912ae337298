#pragma once
// The client's side of the terminal protocol, for driving the server in tests and benchmarks:
// a raw socket, the 71-byte logon, the "ST"/"TT"/"SL" (or "SU"/"TV"/"SM") exchange, enciphered
// requests and replies gathered by their 15-character length header. The logon messages are the
// server link's own; requests are sent as given, so that a test can send what the link never
// would. Event-driven; waits are helpers that run the event loop (the server must run on another
// thread or process).

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

class TerminalTeste : public QObject
{
    Q_OBJECT
public:
    TerminalTeste(QString numero, QString chave, QObject *parent = nullptr);

    // To `destino`:`porta`, from the address `origem` when one is given (another loopback
    // address stands for another client machine).
    void conecta(quint16 porta, const QHostAddress &destino = QHostAddress::LocalHost, const QHostAddress &origem = {});
    // Forgets the last session (its key, replies and unread bytes), for a new one on the same
    // socket once it is unconnected; the logon message stays the same.
    void reinicia();
    // The logon message; a token made under `chaveToken` instead of the terminal key when given.
    QByteArray mensagemLogon(const QString &chaveToken = {}) const;
    // The frame of a text under the session key.
    QByteArray quadro(QByteArrayView texto) const;
    // Enciphers the text under the session key and sends it as one write.
    void envia(QByteArrayView texto);
    // "TC" + terminal(11) + command(10) + arguments + " G_V_P", and that text sent.
    QByteArray textoComando(QStringView comando, QStringView argumentos) const;
    void enviaComando(QStringView comando, QStringView argumentos);
    QTcpSocket &socket() { return m_socket; }
    // From now on nothing more is read from the socket (a client that never reads its replies).
    void paraDeLer();

    bool conectado() const { return m_conectado; }
    QString chaveSessao() const { return m_chaveSessao; }
    QList<QByteArray> respostas() const { return m_respostas; }

    // Blocking helpers for tests.
    bool esperaConectado(int ms = 10000);
    std::optional<QByteArray> esperaResposta(int ms = 10000); // the next reply text not yet taken
    bool esperaDesconexao(int ms = 10000);

signals:
    void logonConcluido();
    void respostaRecebida(const QByteArray &texto);

private:
    void aoConectar();
    void aoLer();
    void trata(const QByteArray &texto);

    QString m_numero;
    QString m_chave;
    QByteArray m_textoTT; // the logon's "TT" message
    QString m_chaveSessao;
    QByteArray m_logon; // sent at each connection
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QList<QByteArray> m_respostas;
    qsizetype m_lidas = 0;
    bool m_conectado = false;
};
