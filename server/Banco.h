#pragma once
// The server's Firebird database, reached through the Firebird client library. A plain file path
// opens it in embedded mode (the engine runs inside this process, no server and no password);
// "host:path" (or "host/port:path") goes to a Firebird server with the users and passwords given.
//
// Two ways in: the owner's, for the server's own reads and writes, and the query user
// RETAGUARDA, whose only rights are SELECT and EXECUTE on what holds no secret; client SQL texts
// run as that user.

#include "ClienteFirebird.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>

struct ConfiguracaoBanco
{
    QString banco;                         // file path, or host:path
    QString usuario = QStringLiteral("SYSDBA");
    QString senha;
    QString senhaConsulta;                 // of the query user, on a server
};

enum class Acesso { Completo, SomenteLeitura };

class Banco
{
public:
    explicit Banco(ConfiguracaoBanco configuracao);

    // Creates the database with its schema and sample data when it does not exist yet (a local
    // file, or a file on the Firebird server), and on a server makes sure the query user exists
    // with its password. Returns the error text: the database cannot be used.
    std::optional<QString> preparaSeFaltar() const;

    // Who connects for `acesso`: the owner, or the query user.
    Firebird::Credenciais credenciais(Acesso acesso) const;

    bool ehArquivoLocal() const;
    const ConfiguracaoBanco &configuracao() const { return m_configuracao; }

    // The database was found unreachable, or reachable again: each change is logged once.
    void informaPerda(const QString &erro) const;
    void informaRetorno() const;

private:
    std::optional<QString> executaScripts(Firebird::Anexo &anexo) const;
    std::optional<QString> garanteUsuarioConsulta(Firebird::Anexo &anexo) const;

    ConfiguracaoBanco m_configuracao;
    mutable std::atomic_bool m_perdido = false;
};

// One thread's connection, opened when made and kept open: it notices when the database has
// gone away, answers unavailable while it is, reopens once it is back, and can have its running
// statement cancelled from another thread. Statements are prepared once and kept; reads run in
// one read committed, read-only transaction that stays open (it sees every commit), and writes
// each in a short transaction of their own.
class ConexaoBanco
{
public:
    enum class Cancelamento { Nenhum, Prazo, Cliente };

    ConexaoBanco(const Banco &banco, Acesso acesso);
    ~ConexaoBanco();
    ConexaoBanco(const ConexaoBanco &) = delete;
    ConexaoBanco &operator=(const ConexaoBanco &) = delete;

    QString erroAbertura() const { return m_erroAbertura; }

    // `sql` prepared on this connection (once: it is kept for the next call); null with *status
    // when it cannot be prepared.
    Firebird::Instrucao *prepara(const QString &sql, Firebird::Status *status);
    // Prepares `sql` and executes it with `parametros` (integers and texts) in `transacao`, or in
    // the read transaction; the statement, its rows ready, or null with *status.
    Firebird::Instrucao *executa(const QString &sql, std::initializer_list<QVariant> parametros, Firebird::Status *status,
                                 Firebird::Transacao *transacao = nullptr);
    Firebird::Instrucao *executa(Firebird::Instrucao &instrucao, std::initializer_list<QVariant> parametros,
                                 Firebird::Status *status, Firebird::Transacao *transacao = nullptr);
    Firebird::Anexo &anexo() { return m_anexo; }

    // Before a statement: true when the connection can be used (reopening a lost one, at most
    // once a second).
    bool disponivel();
    // After a failed statement: whether the failure was the database going away (then the
    // connection is marked lost and reopened by the next disponivel()).
    bool perdeuBanco();

    // From another thread: cancels the statement running now. Safe at any time.
    void cancela(Cancelamento motivo);
    // Why the last statement was cancelled; cleared by comecaTarefa().
    Cancelamento cancelamento() const { return m_cancelamento; }
    // Called by the owning thread before each task: clears a cancellation left over.
    void comecaTarefa();

private:
    bool abre(Firebird::Status *status);
    void fecha();

    const Banco &m_banco;
    Acesso m_acesso;
    QString m_erroAbertura;
    bool m_perdida = false;
    qint64 m_ultimaTentativa = 0;
    Firebird::Anexo m_anexo;
    Firebird::Transacao m_leitura;
    std::unordered_map<QString, std::unique_ptr<Firebird::Instrucao>> m_preparadas;
    std::atomic<Cancelamento> m_cancelamento = Cancelamento::Nenhum;
};
