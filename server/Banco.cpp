#include "Banco.h"

#include "ScriptSql.h"

#include "Registro.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QAtomicInteger<quint64> g_proximaSerie = 1;

// The client library's entry points used to create a database; the QIBASE driver cannot.
using StatusFb = intptr_t;
using HandleFb = unsigned int;
using ExecutaImediato = StatusFb (*)(StatusFb *, HandleFb *, HandleFb *, unsigned short, const char *,
                                     unsigned short, const void *);
using Desanexa = StatusFb (*)(StatusFb *, HandleFb *);
using Interpreta = StatusFb (*)(char *, unsigned int, const StatusFb **);
using CancelaOperacao = StatusFb (*)(StatusFb *, HandleFb *, unsigned short);
enum : unsigned short { kCancelaDesliga = 1, kCancelaLiga = 2, kCancelaLevanta = 3 };

// The client library, loaded once for the entry points that the QIBASE driver does not offer.
QLibrary &BibliotecaCliente()
{
    static QLibrary cliente(QStringLiteral("fbclient"), 2);
    return cliente;
}

CancelaOperacao FuncaoCancela()
{
    static const auto funcao = reinterpret_cast<CancelaOperacao>(BibliotecaCliente().resolve("fb_cancel_operation"));
    return funcao;
}

QString TextoDoStatus(Interpreta interpreta, const StatusFb *status)
{
    QStringList partes;
    char linha[512];
    const StatusFb *p = status;
    while (interpreta && interpreta(linha, sizeof linha, &p))
        partes << QString::fromLocal8Bit(linha);
    return partes.isEmpty() ? QStringLiteral("erro desconhecido do Firebird") : partes.join(u' ');
}

QString EntreAspas(QString texto) { return u'\'' + texto.replace(QStringLiteral("'"), QStringLiteral("''")) + u'\''; }

const QString kUsuarioConsulta = QStringLiteral("RETAGUARDA");

} // namespace

Banco::Banco(ConfiguracaoBanco configuracao)
    : m_configuracao(std::move(configuracao))
    , m_serie(g_proximaSerie.fetchAndAddRelaxed(1))
{
}

bool Banco::ehArquivoLocal() const
{
    // "host:path" names a server; a path alone (or a single-letter drive) is a local file.
    const qsizetype doisPontos = m_configuracao.banco.indexOf(u':');
    return doisPontos < 0 || doisPontos == 1;
}

QSqlDatabase Banco::abreConexao(const QString &nome, Acesso acesso) const
{
    const bool leitura = acesso == Acesso::SomenteLeitura;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
    db.setDatabaseName(m_configuracao.banco);
    db.setUserName(leitura ? kUsuarioConsulta : m_configuracao.usuario);
    db.setPassword(leitura ? m_configuracao.senhaConsulta : m_configuracao.senha);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    db.open();
    return db;
}

void Banco::informaPerda(const QString &erro) const
{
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
    if (ehArquivoLocal()) {
        if (QFileInfo::exists(m_configuracao.banco))
            return std::nullopt;
        if (auto erro = criaBanco())
            return erro;
        if (auto erro = executaScripts()) {
            QFile::remove(m_configuracao.banco); // the next start tries again from scratch
            return erro;
        }
        return std::nullopt;
    }
    // On a server: a database that opens is used as it is; one that does not is created, and
    // when that fails too the reason it did not open is the one that counts.
    const QString nome = QStringLiteral("servidor-central-verificacao-%1").arg(m_serie);
    QString erroAbertura;
    {
        QSqlDatabase db = abreConexao(nome, Acesso::Completo);
        if (!db.isOpen())
            erroAbertura = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    if (!erroAbertura.isEmpty()) {
        if (criaBanco())
            return QStringLiteral("não foi possível abrir %1: %2").arg(m_configuracao.banco, erroAbertura);
        if (auto erro = executaScripts())
            return erro;
    }
    return garanteUsuarioConsulta();
}

std::optional<QString> Banco::criaBanco() const
{
    QLibrary &cliente = BibliotecaCliente();
    const auto executa = reinterpret_cast<ExecutaImediato>(cliente.resolve("isc_dsql_execute_immediate"));
    const auto desanexa = reinterpret_cast<Desanexa>(cliente.resolve("isc_detach_database"));
    const auto interpreta = reinterpret_cast<Interpreta>(cliente.resolve("fb_interpret"));
    if (!executa || !desanexa)
        return QStringLiteral("biblioteca cliente do Firebird indisponível: %1").arg(cliente.errorString());

    QString comando = QStringLiteral("CREATE DATABASE %1 USER %2").arg(EntreAspas(m_configuracao.banco), EntreAspas(m_configuracao.usuario));
    if (!ehArquivoLocal())
        comando += QStringLiteral(" PASSWORD %1").arg(EntreAspas(m_configuracao.senha));
    comando += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");
    const QByteArray bytes = comando.toUtf8();
    StatusFb status[20] = {};
    HandleFb banco = 0;
    HandleFb transacao = 0;
    if (executa(status, &banco, &transacao, 0, bytes.constData(), 3, nullptr) && status[1])
        return QStringLiteral("não foi possível criar %1: %2")
            .arg(m_configuracao.banco, TextoDoStatus(interpreta, status));
    desanexa(status, &banco);
    return std::nullopt;
}

std::optional<QString> Banco::executa(const QString &nomeConexao, Acesso acesso, const QStringList &instrucoes,
                                      const QString &origem) const
{
    std::optional<QString> erro;
    {
        QSqlDatabase db = abreConexao(nomeConexao, acesso);
        if (!db.isOpen())
            erro = db.lastError().text();
        for (const QString &instrucao : instrucoes) {
            if (erro)
                break;
            QSqlQuery consulta(db);
            if (!consulta.exec(instrucao))
                erro = QStringLiteral("%1: %2\n%3").arg(origem, consulta.lastError().databaseText(), instrucao);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    return erro;
}

std::optional<QString> Banco::executaScripts() const
{
    QStringList instrucoes;
    for (const char *recurso : {":/sql/esquema.sql", ":/sql/dados.sql", ":/sql/permissoes.sql", ":/sql/folha.sql"}) {
        QFile arquivo(QString::fromLatin1(recurso));
        if (!arquivo.open(QIODevice::ReadOnly))
            return QStringLiteral("script ausente: %1").arg(arquivo.fileName());
        instrucoes << InstrucoesDoScript(QString::fromUtf8(arquivo.readAll()));
    }
    return executa(QStringLiteral("servidor-central-criacao-%1").arg(m_serie), Acesso::Completo, instrucoes,
                   QStringLiteral("criação do banco"));
}

std::optional<QString> Banco::garanteUsuarioConsulta() const
{
    if (m_configuracao.senhaConsulta.isEmpty())
        return QStringLiteral("falta a senha do usuário de consulta %1 (SERVIDOR_SENHA_RETAGUARDA)").arg(kUsuarioConsulta);
    return executa(QStringLiteral("servidor-central-usuario-%1").arg(m_serie), Acesso::Completo,
                   {QStringLiteral("CREATE OR ALTER USER %1 PASSWORD %2")
                        .arg(kUsuarioConsulta, EntreAspas(m_configuracao.senhaConsulta))},
                   QStringLiteral("usuário de consulta"));
}

ConexaoBanco::ConexaoBanco(const Banco &banco, Acesso acesso, const QString &nome)
    : m_banco(banco)
    , m_acesso(acesso)
    , m_nome(nome)
{
    if (!abre()) {
        m_erroAbertura = db().lastError().text();
        m_perdida = true;
    }
}

ConexaoBanco::~ConexaoBanco()
{
    db().close();
    QSqlDatabase::removeDatabase(m_nome);
}

bool ConexaoBanco::abre()
{
    m_handle = 0;
    QSqlDatabase::removeDatabase(m_nome);
    QSqlDatabase conexao = m_banco.abreConexao(m_nome, m_acesso);
    if (!conexao.isOpen())
        return false;
    const QVariant handle = conexao.driver()->handle();
    // The driver hands its attachment handle over as a plain unsigned integer.
    if (handle.isValid() && handle.metaType().sizeOf() == sizeof(HandleFb))
        m_handle = *static_cast<const HandleFb *>(handle.constData());
    return true;
}

bool ConexaoBanco::disponivel()
{
    if (!m_perdida)
        return true;
    const qint64 agora = QDeadlineTimer::current().deadline();
    if (agora - m_ultimaTentativa < 1000)
        return false;
    m_ultimaTentativa = agora;
    if (!abre()) {
        m_banco.informaPerda(db().lastError().text());
        return false;
    }
    m_perdida = false;
    m_banco.informaRetorno();
    return true;
}

bool ConexaoBanco::perdeuBanco()
{
    QSqlQuery sonda(db());
    if (sonda.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && sonda.next())
        return false;
    m_banco.informaPerda(sonda.lastError().text());
    m_perdida = true;
    db().close();
    return true;
}

void ConexaoBanco::cancela(Cancelamento motivo)
{
    m_cancelamento = motivo;
    if (const CancelaOperacao cancela = FuncaoCancela(); cancela && m_handle) {
        StatusFb status[20] = {};
        HandleFb handle = m_handle;
        cancela(status, &handle, kCancelaLevanta);
    }
}

void ConexaoBanco::comecaTarefa()
{
    // A cancellation raised just after the last statement ended would hit the next one: the
    // engine forgets it when cancelling is switched off and on again.
    if (m_cancelamento.exchange(Cancelamento::Nenhum) != Cancelamento::Nenhum && m_handle) {
        if (const CancelaOperacao cancela = FuncaoCancela()) {
            StatusFb status[20] = {};
            HandleFb handle = m_handle;
            cancela(status, &handle, kCancelaDesliga);
            cancela(status, &handle, kCancelaLiga);
        }
    }
}
