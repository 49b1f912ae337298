#pragma once
// The server's Firebird database, reached through Qt's QIBASE driver. A plain file path opens it
// in embedded mode (the engine runs inside this process, no server and no password); "host:path"
// goes to a Firebird server with the users and passwords given. Each thread gets its own
// connections, opened on first use and closed when the thread ends.
//
// Two ways in: the owner's, for the server's own reads and writes, and the read-only user
// RETAGUARDA, whose only rights are SELECT and EXECUTE on the selectable procedures; client SQL
// texts run as that user.

#include <QSqlDatabase>
#include <QString>

#include <optional>

struct ConfiguracaoBanco
{
    QString banco;                         // file path, or host:path
    QString usuario = QStringLiteral("SYSDBA");
    QString senha;
    QString senhaConsulta;                 // of the read-only user, on a server
};

enum class Acesso { Completo, SomenteLeitura };

class Banco
{
public:
    explicit Banco(ConfiguracaoBanco configuracao);

    // Creates the database file with its schema and sample data when a local file is missing.
    // A database on a server, or a file that exists, is left as it is. Returns the error text.
    std::optional<QString> preparaSeFaltar() const;

    // The calling thread's connection (open, or closed with lastError() set).
    QSqlDatabase conexao(Acesso acesso = Acesso::Completo) const;

    bool ehArquivoLocal() const;
    const ConfiguracaoBanco &configuracao() const { return m_configuracao; }

private:
    QSqlDatabase abreConexao(const QString &nome, Acesso acesso) const;
    std::optional<QString> criaArquivo() const;
    std::optional<QString> executaScripts() const;

    ConfiguracaoBanco m_configuracao;
    quint64 m_serie;
};
