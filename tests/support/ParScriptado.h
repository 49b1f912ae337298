#pragma once
// A scripted central server on 127.0.0.1 for tests: it accepts one connection at a time, deciphers
// what the workstation sends (the plain logon message, then frames under the terminal or session
// key), and answers from a small script: the logon by default (ST with a session key, then SL),
// then replies chosen by the start of each message. Replies are framed with the 15-character
// header and can be split into chunks, coalesced, delayed or dropped. It stops by itself after a
// while, so no test can leave it running.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

class ParScriptado : public QObject
{
    Q_OBJECT
public:
    explicit ParScriptado(QObject *parent = nullptr);
    ~ParScriptado() override;

    quint16 porta() const { return m_servidor.serverPort(); }
    // Listens on this address and port instead of a free port of 127.0.0.1. When they cannot be had
    // it listens on a free port of 127.0.0.1 again and returns false.
    bool ouveEm(const QHostAddress &endereco, quint16 porta);

    // Keys: replies go under the terminal key until "ST" has been sent, then under the session key.
    QString chaveTerminal = QStringLiteral("KTRWMZ");
    QString chaveSessao = QStringLiteral("SESS42");
    // The logon's last reply: "SLG_V_P" (logon done) by default; a test may answer "SU..." instead.
    QByteArray respostaAoTT = "SLG_V_P";
    // Sent before the first reply of a connection, as a proxy would.
    QByteArray preambuloProxy;

    // Replies by the start of the deciphered message, tried in order; an empty reply closes the link.
    void quandoComecar(const QByteArray &prefixo, const QByteArray &respostaTexto);
    void quandoComecar(const QByteArray &prefixo, const QList<QByteArray> &respostasTexto);
    // A custom step, tried before the table: return true when it handled the message.
    std::function<bool(ParScriptado &, const QByteArray &mensagem)> aoReceber;

    // Delivery of replies: chunks of this many bytes (0 = whole), each a separate write after
    // `atrasoMs`; or all replies of one message coalesced into a single write.
    int tamanhoPedaco = 0;
    int atrasoMs = 1;
    bool coalescer = false;
    // Never answer (tests of the reply timer).
    bool mudo = false;

    // What the workstation sent: the raw frames and their deciphered texts (the logon as sent).
    QList<QByteArray> brutos;
    QList<QByteArray> mensagens;
    int conexoes = 0;

    // The framed, enciphered form of a reply text under the key now in use.
    QByteArray quadro(const QByteArray &texto) const;
    void responde(const QByteArray &texto);
    void respondeVarios(const QList<QByteArray> &textos);
    void enviaBruto(const QByteArray &bytes);
    void fechaConexao();
    // Ends the connection with a reset (no orderly close), as a crashed or hostile server would.
    void reiniciaConexao();
    void paraDeOuvir() { m_servidor.close(); }

signals:
    void recebeu(const QByteArray &mensagem);

private:
    void aceita();
    void le();
    void trata(const QByteArray &mensagem);
    void escalona(const QByteArray &bytes);
    void escreveProximo();

    QTcpServer m_servidor;
    QPointer<QTcpSocket> m_conexao;
    QByteArray m_entrada;
    bool m_usaChaveSessao = false;
    QList<QPair<QByteArray, QList<QByteArray>>> m_tabela;
    QList<QByteArray> m_filaSaida;
    QTimer m_escrita;
    QTimer m_limite;
};
