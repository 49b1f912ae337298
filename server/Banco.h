#pragma once
// The server's Firebird database, reached through Qt's QIBASE driver. A plain file path opens it
// in embedded mode (the engine runs inside this process, no server and no password); "host:path"
// (or "host/port:path") goes to a Firebird server with the users and passwords given.
//
// Two ways in: the owner's, for the server's own reads and writes, and the query user
// RETAGUARDA, whose only rights are SELECT and EXECUTE on what holds no secret; client SQL texts
// run as that user.

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <optional>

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

    // A new connection under `nome` (open, or closed with lastError() set). The caller removes it.
    QSqlDatabase abreConexao(const QString &nome, Acesso acesso) const;

    bool ehArquivoLocal() const;
    const ConfiguracaoBanco &configuracao() const { return m_configuracao; }

    // The database was found unreachable, or reachable again: each change is logged once.
    void informaPerda(const QString &erro) const;
    void informaRetorno() const;

private:
    std::optional<QString> criaBanco() const;
    std::optional<QString> executaScripts() const;
    std::optional<QString> garanteUsuarioConsulta() const;
    std::optional<QString> executa(const QString &nomeConexao, Acesso acesso, const QStringList &instrucoes,
                                   const QString &origem) const;

    ConfiguracaoBanco m_configuracao;
    quint64 m_serie;
    mutable std::atomic_bool m_perdido = false;
};

// One thread's connection, opened when made and kept open: it notices when the database has
// gone away, answers unavailable while it is, reopens once it is back, and can have its running
// statement cancelled from another thread.
class ConexaoBanco
{
public:
    enum class Cancelamento { Nenhum, Prazo, Cliente };

    ConexaoBanco(const Banco &banco, Acesso acesso, const QString &nome);
    ~ConexaoBanco();
    ConexaoBanco(const ConexaoBanco &) = delete;
    ConexaoBanco &operator=(const ConexaoBanco &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }
    QString erroAbertura() const { return m_erroAbertura; }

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
    bool abre();

    const Banco &m_banco;
    Acesso m_acesso;
    QString m_nome;
    QString m_erroAbertura;
    bool m_perdida = false;
    qint64 m_ultimaTentativa = 0;
    unsigned int m_handle = 0;
    std::atomic<Cancelamento> m_cancelamento = Cancelamento::Nenhum;
};
