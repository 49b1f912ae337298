/*
 * Banco holds the connection settings, creates the database when it is missing, and keeps one
 * atomic flag saying whether the database is reachable, so loss and return are each logged once
 * across all connections. ConexaoBanco is one attachment with a long-lived read transaction and a
 * cache of prepared statements keyed by SQL text. After a loss, disponivel() reopens it no more
 * than once per interval. cancela() records a reason and cancels the running statement, and
 * comecaTarefa() clears that state before the next task.
 */
#include "Banco.h"

#include "Registro.h"
#include "ScriptSql.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

namespace {

// Read-only credentials use this fixed user with senhaConsulta; garanteUsuarioConsulta creates it
// or resets its password.
const QString kUsuarioConsulta = QStringLiteral("RETAGUARDA");
// Statements kept per connection; past it the kept ones are dropped (client texts vary).
constexpr size_t kInstrucoesGuardadas = 64;
constexpr qint64 kIntervaloReaberturaMs = 1000;

// Doubles embedded single quotes and wraps the text in quotes, so a'b becomes 'a''b'.
QString EntreAspas(QString texto) { return u'\'' + texto.replace(QStringLiteral("'"), QStringLiteral("''")) + u'\''; }

} // namespace

Banco::Banco(ConfiguracaoBanco configuracao)
    : m_configuracao(std::move(configuracao))
{
}

bool Banco::ehArquivoLocal() const
{
    // "host:path" names a server; a path alone (or a single-letter drive) is a local file.
    const qsizetype doisPontos = m_configuracao.banco.indexOf(u':');
    // "C:/dados/x.fdb" has its colon at index 1, so it is local; "srv:/dados/x.fdb" has it at 3,
    // so it names a server; "/dados/x.fdb" has none, so it is local.
    return doisPontos < 0 || doisPontos == 1;
}

Firebird::Credenciais Banco::credenciais(Acesso acesso) const
{
    if (acesso == Acesso::SomenteLeitura)
        return {m_configuracao.banco, kUsuarioConsulta, m_configuracao.senhaConsulta};
    return {m_configuracao.banco, m_configuracao.usuario, m_configuracao.senha};
}

void Banco::informaPerda(const QString &erro) const
{
    // exchange returns the previous value, so only the change from reachable to lost writes a
    // line, however many connections fail.
    if (!m_perdido.exchange(true))
        RegistraEvento(QStringLiteral("banco de dados inacessível: %1").arg(erro));
}

void Banco::informaRetorno() const
{
    if (m_perdido.exchange(false))
        RegistraEvento(QStringLiteral("banco de dados acessível de novo"));
}

std::optional<QString> Banco::preparaSeFaltar() const
{
    const Firebird::Credenciais dono = credenciais(Acesso::Completo);
    Firebird::Anexo anexo;
    Firebird::Status status;
    if (ehArquivoLocal()) {
        // For a local file, existing is enough: it is not opened here and the query user step is
        // not run.
        if (QFileInfo::exists(m_configuracao.banco))
            return std::nullopt;
        if (!anexo.cria(dono, &status))
            return QStringLiteral("não foi possível criar %1: %2").arg(m_configuracao.banco, status.texto());
        if (auto erro = executaScripts(anexo)) {
            anexo.fecha();
            QFile::remove(m_configuracao.banco); // the next start tries again from scratch
            return erro;
        }
        return std::nullopt;
    }
    // On a server: a database that opens is used as it is; one that does not is created, and
    // when that fails too the reason it did not open is the one that counts.
    if (!anexo.abre(dono, &status)) {
        const QString erroAbertura = status.texto();
        if (!anexo.cria(dono, &status))
            return QStringLiteral("não foi possível abrir %1: %2").arg(m_configuracao.banco, erroAbertura);
        if (auto erro = executaScripts(anexo))
            return erro;
    }
    return garanteUsuarioConsulta(anexo);
}

std::optional<QString> Banco::executaScripts(Firebird::Anexo &anexo) const
{
    QStringList instrucoes;
    // All four scripts are read and split before any statement runs, so a missing resource fails
    // before the database is changed; they then run in this order.
    for (const char *recurso : {":/sql/esquema.sql", ":/sql/dados.sql", ":/sql/permissoes.sql", ":/sql/folha.sql"}) {
        QFile arquivo(QString::fromLatin1(recurso));
        if (!arquivo.open(QIODevice::ReadOnly))
            return QStringLiteral("script ausente: %1").arg(arquivo.fileName());
        instrucoes << InstrucoesDoScript(QString::fromUtf8(arquivo.readAll()));
    }
    for (const QString &instrucao : std::as_const(instrucoes)) {
        Firebird::Status status;
        // Stops at the first failing statement and returns the engine's message followed by that
        // statement's text.
        if (!anexo.executa(instrucao, &status))
            return QStringLiteral("criação do banco: %1\n%2").arg(status.texto(), instrucao);
    }
    return std::nullopt;
}

std::optional<QString> Banco::garanteUsuarioConsulta(Firebird::Anexo &anexo) const
{
    // An empty password is refused before any user statement is sent.
    if (m_configuracao.senhaConsulta.isEmpty())
        return QStringLiteral("falta a senha do usuário de consulta %1 (SERVIDOR_SENHA_RETAGUARDA)").arg(kUsuarioConsulta);
    Firebird::Status status;
    // CREATE OR ALTER lets every start succeed whether or not the user already exists, resetting
    // its password to the configured one.
    if (!anexo.executa(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD %2").arg(kUsuarioConsulta, EntreAspas(m_configuracao.senhaConsulta)),
                       &status))
        return QStringLiteral("usuário de consulta: %1").arg(status.texto());
    return std::nullopt;
}

ConexaoBanco::ConexaoBanco(const Banco &banco, Acesso acesso)
    : m_banco(banco)
    , m_acesso(acesso)
{
    Firebird::Status status;
    // The constructor does not fail; it keeps the error and marks the connection lost, so
    // disponivel() retries it later.
    if (!abre(&status)) {
        m_erroAbertura = status.texto();
        m_perdida = true;
    }
}

ConexaoBanco::~ConexaoBanco() { fecha(); }

bool ConexaoBanco::abre(Firebird::Status *status)
{
    // Closing first lets abre also serve as a reopen. The second fecha cleans up when the
    // attachment opened but the transaction did not start.
    fecha();
    if (m_anexo.abre(m_banco.credenciais(m_acesso), status) && m_leitura.inicia(m_anexo, Firebird::Transacao::Tipo::Leitura, status))
        return true;
    fecha();
    return false;
}

void ConexaoBanco::fecha()
{
    // Statements and the transaction go before the attachment they hang from.
    m_preparadas.clear();
    m_leitura.desfaz();
    m_anexo.fecha();
}

Firebird::Instrucao *ConexaoBanco::prepara(const QString &sql, Firebird::Status *status)
{
    // A cached statement is reused only while it has not failed; a failed one is erased and
    // prepared again.
    if (const auto it = m_preparadas.find(sql); it != m_preparadas.end() && !it->second->falhou())
        return it->second.get();
    m_preparadas.erase(sql);
    // At 64 kept statements the whole cache is emptied rather than one entry evicted. A failed
    // prepare stores nothing and returns null with `status` filled.
    if (m_preparadas.size() >= kInstrucoesGuardadas)
        m_preparadas.clear();
    auto instrucao = std::make_unique<Firebird::Instrucao>();
    if (!instrucao->prepara(m_leitura, sql, status))
        return nullptr;
    return m_preparadas.emplace(sql, std::move(instrucao)).first->second.get();
}

Firebird::Instrucao *ConexaoBanco::executa(const QString &sql, std::initializer_list<QVariant> parametros,
                                           Firebird::Status *status, Firebird::Transacao *transacao)
{
    Firebird::Instrucao *instrucao = prepara(sql, status);
    return instrucao ? executa(*instrucao, parametros, status, transacao) : nullptr;
}

Firebird::Instrucao *ConexaoBanco::executa(Firebird::Instrucao &instrucao, std::initializer_list<QVariant> parametros,
                                           Firebird::Status *status, Firebird::Transacao *transacao)
{
    int indice = 0;
    // Parameters are bound by position: QString values as text, everything else through
    // toLongLong. {QString("x"), 5} binds index 0 as text and index 1 as an integer.
    for (const QVariant &parametro : parametros) {
        if (parametro.typeId() == QMetaType::QString)
            instrucao.parametro(indice++, parametro.toString());
        else
            instrucao.parametro(indice++, parametro.toLongLong());
    }
    // Without an explicit transaction the statement runs in the connection's read transaction.
    return instrucao.executa(transacao ? *transacao : m_leitura, status) ? &instrucao : nullptr;
}

bool ConexaoBanco::disponivel()
{
    if (!m_perdida)
        return true;
    const qint64 agora = QDeadlineTimer::current().deadline();
    // With an attempt at 10000, a call at 10500 returns false without trying; a call at 11000
    // tries to reopen again.
    if (agora - m_ultimaTentativa < kIntervaloReaberturaMs)
        return false;
    m_ultimaTentativa = agora;
    Firebird::Status status;
    if (!abre(&status)) {
        m_banco.informaPerda(status.texto());
        return false;
    }
    m_perdida = false;
    m_banco.informaRetorno();
    return true;
}

bool ConexaoBanco::perdeuBanco()
{
    Firebird::Status status;
    // Checks whether the attachment still answers. On failure the connection is marked lost and
    // closed, so the next disponivel() reopens it.
    if (m_anexo.responde(&status))
        return false;
    m_banco.informaPerda(status.texto());
    m_perdida = true;
    fecha();
    return true;
}

void ConexaoBanco::cancela(Cancelamento motivo)
{
    // The reason is stored before the engine is told to cancel, so whoever sees the cancelled
    // statement can read why.
    m_cancelamento = motivo;
    m_anexo.cancela();
}

void ConexaoBanco::comecaTarefa()
{
    // A cancellation raised just after the last statement ended would hit the next one: the
    // engine forgets it when cancelling is switched off and on again.
    if (m_cancelamento.exchange(Cancelamento::Nenhum) != Cancelamento::Nenhum)
        m_anexo.rearmaCancelamento();
}
