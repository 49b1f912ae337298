#include "Banco.h"

#include "ScriptSql.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadStorage>

namespace {

QAtomicInteger<quint64> g_proximaSerie = 1;

// The client library's entry points used to create a database; the QIBASE driver cannot.
using StatusFb = intptr_t;
using HandleFb = unsigned int;
using ExecutaImediato = StatusFb (*)(StatusFb *, HandleFb *, HandleFb *, unsigned short, const char *,
                                     unsigned short, const void *);
using Desanexa = StatusFb (*)(StatusFb *, HandleFb *);
using Interpreta = StatusFb (*)(char *, unsigned int, const StatusFb **);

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

// One connection per thread and database, dropped when its thread ends. QThreadStorage (unlike
// thread_local) deletes it before QThread::wait() returns, while the connection registry lives.
struct ConexaoDaThread
{
    quint64 serie = 0;
    QString nome;
    ~ConexaoDaThread()
    {
        if (nome.isEmpty())
            return;
        QSqlDatabase::database(nome, false).close();
        QSqlDatabase::removeDatabase(nome);
    }
};
QThreadStorage<ConexaoDaThread *> t_conexoes[2];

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

QSqlDatabase Banco::conexao(Acesso acesso) const
{
    QThreadStorage<ConexaoDaThread *> &armazem = t_conexoes[int(acesso)];
    if (armazem.hasLocalData() && armazem.localData()->serie == m_serie) {
        QSqlDatabase db = QSqlDatabase::database(armazem.localData()->nome, false);
        if (db.isOpen())
            return db;
    }
    auto *conexao = new ConexaoDaThread;
    armazem.setLocalData(conexao); // drops a connection to another database, or a failed one
    conexao->serie = m_serie;
    conexao->nome = QStringLiteral("servidor-central-%1-%2").arg(m_serie).arg(quintptr(conexao), 0, 16);
    return abreConexao(conexao->nome, acesso);
}

std::optional<QString> Banco::preparaSeFaltar() const
{
    if (!ehArquivoLocal() || QFileInfo::exists(m_configuracao.banco))
        return std::nullopt;
    if (auto erro = criaArquivo())
        return erro;
    if (auto erro = executaScripts()) {
        QFile::remove(m_configuracao.banco); // the next start tries again from scratch
        return erro;
    }
    return std::nullopt;
}

std::optional<QString> Banco::criaArquivo() const
{
    QLibrary cliente(QStringLiteral("fbclient"), 2);
    const auto executa = reinterpret_cast<ExecutaImediato>(cliente.resolve("isc_dsql_execute_immediate"));
    const auto desanexa = reinterpret_cast<Desanexa>(cliente.resolve("isc_detach_database"));
    const auto interpreta = reinterpret_cast<Interpreta>(cliente.resolve("fb_interpret"));
    if (!executa || !desanexa)
        return QStringLiteral("biblioteca cliente do Firebird indisponível: %1").arg(cliente.errorString());

    const QByteArray comando = QStringLiteral("CREATE DATABASE %1 USER %2 PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                                   .arg(EntreAspas(m_configuracao.banco), EntreAspas(m_configuracao.usuario))
                                   .toUtf8();
    StatusFb status[20] = {};
    HandleFb banco = 0;
    HandleFb transacao = 0;
    if (executa(status, &banco, &transacao, 0, comando.constData(), 3, nullptr) && status[1])
        return QStringLiteral("não foi possível criar %1: %2")
            .arg(m_configuracao.banco, TextoDoStatus(interpreta, status));
    desanexa(status, &banco);
    return std::nullopt;
}

std::optional<QString> Banco::executaScripts() const
{
    const QString nome = QStringLiteral("servidor-central-criacao-%1").arg(m_serie);
    std::optional<QString> erro;
    {
        QSqlDatabase db = abreConexao(nome, Acesso::Completo);
        if (!db.isOpen())
            erro = db.lastError().text();
        for (const char *recurso : {":/sql/esquema.sql", ":/sql/dados.sql", ":/sql/permissoes.sql", ":/sql/folha.sql"}) {
            if (erro)
                break;
            QFile arquivo(QString::fromLatin1(recurso));
            if (!arquivo.open(QIODevice::ReadOnly)) {
                erro = QStringLiteral("script ausente: %1").arg(arquivo.fileName());
                break;
            }
            const QStringList instrucoes = InstrucoesDoScript(QString::fromUtf8(arquivo.readAll()));
            for (const QString &instrucao : instrucoes) {
                QSqlQuery consulta(db);
                if (!consulta.exec(instrucao)) {
                    erro = QStringLiteral("%1: %2\n%3")
                               .arg(arquivo.fileName(), consulta.lastError().databaseText(), instrucao);
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return erro;
}
