#include "ServidorDeTeste.h"

#include "Registro.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

ServidorDeTeste::ServidorDeTeste(ConfiguracaoServidor configuracao, std::optional<ConfiguracaoBanco> banco,
                                 const QHostAddress &endereco)
{
    // Log output is silenced before the folder, the database and the server are set up.
    SilenciaRegistro(true);
    QDir(m_pasta.path()).mkdir(QStringLiteral("programas"));
    // Seven product files are written, each holding the bytes of conteudoPrograma for its name.
    for (const char *produto : {"VENDA", "GERENCIA", "RETAG", "FIRMA", "ENTIDADE", "SINDICATO", "ATUALIZACAO"}) {
        QFile arquivo(QDir(pastaProgramas()).filePath(QString::fromLatin1(produto)));
        if (arquivo.open(QIODevice::WriteOnly))
            arquivo.write(conteudoPrograma(QString::fromLatin1(produto)));
    }
    // Without a given configuration, the database is central.fdb in the temporary folder, opened
    // as SYSDBA with both passwords empty.
    m_banco = std::make_unique<Banco>(banco.value_or(ConfiguracaoBanco{arquivoBanco(), QStringLiteral("SYSDBA"), {}, {}}));
    if (const auto erro = m_banco->preparaSeFaltar()) {
        m_erro = *erro;
        return;
    }
    configuracao.comandos.programas = pastaProgramas();
    m_servidor = std::make_unique<Servidor>(*m_banco, configuracao);
    // Port 0 lets the system choose; m_porta stays 0 on failure, which is what pronto() tests.
    if (m_servidor->escuta(endereco, 0))
        m_porta = m_servidor->porta();
    else
        m_erro = m_servidor->erro();
}

ServidorDeTeste::~ServidorDeTeste() { m_servidor.reset(); }

QString ServidorDeTeste::pastaProgramas() const { return QDir(m_pasta.path()).filePath(QStringLiteral("programas")); }
QString ServidorDeTeste::arquivoBanco() const { return QDir(m_pasta.path()).filePath(QStringLiteral("central.fdb")); }

QByteArray ServidorDeTeste::conteudoPrograma(const QString &produto)
{
    // Every byte value, so that a packet that loses or changes one is caught.
    QByteArray conteudo = "#!" + produto.toLatin1() + '\n';
    // After the "#!name" line come the 256 byte values 0 to 255, in order.
    for (int i = 0; i < 256; ++i)
        conteudo += char(i);
    return conteudo;
}

QVariant ServidorDeTeste::valor(const QString &sql) const
{
    const QString nome = QStringLiteral("teste-servidor");
    QVariant resultado;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
        db.setDatabaseName(arquivoBanco());
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (db.open()) {
            QSqlQuery consulta(db);
            if (consulta.exec(sql) && consulta.next())
                resultado = consulta.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return resultado;
}
