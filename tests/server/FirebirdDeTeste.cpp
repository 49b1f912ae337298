/*
 * Runs a Firebird server through an external script: the constructor picks a port, starts the
 * script in the temporary folder, and reads the passwords from the environment file the script
 * writes there. Any failure leaves its message in m_erro, which keeps pronto() false. banco,
 * configuracao and ambiente give clients the address and the passwords, and the destructor stops
 * the server through the same script.
 */
#include "FirebirdDeTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

FirebirdDeTeste::FirebirdDeTeste()
{
    // Listening on port 0 makes the system pick a free port, which is read and released for the
    // script to use.
    QTcpServer livre;
    livre.listen(QHostAddress::LocalHost, 0);
    m_porta = livre.serverPort();
    livre.close();
    // When the start fails, roda has already set m_erro.
    if (!inicia())
        return;
    QFile ambiente(QDir(m_pasta.path()).filePath(QStringLiteral("firebird/ambiente")));
    if (!ambiente.open(QIODevice::ReadOnly)) {
        m_erro = QStringLiteral("sem o arquivo de ambiente");
        return;
    }
    // Matches lines of the form export NAME='value', with the quotes optional; only the two
    // password names are kept.
    static const QRegularExpression linha(QStringLiteral("^export (\\w+)='?([^']*)'?$"), QRegularExpression::MultilineOption);
    for (auto it = linha.globalMatch(QString::fromUtf8(ambiente.readAll())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == u"ISC_PASSWORD")
            m_senha = m.captured(2);
        else if (m.captured(1) == u"SERVIDOR_SENHA_RETAGUARDA")
            m_senhaConsulta = m.captured(2);
    }
}

// Stops the server even when it never started, running the script's stop action regardless.
FirebirdDeTeste::~FirebirdDeTeste() { para(); }

bool FirebirdDeTeste::roda(const QString &acao)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(SCRIPT_FIREBIRD),
                 {acao, QDir(m_pasta.path()).filePath(QStringLiteral("firebird")), QString::number(m_porta)});
    // Merged channels put the script's stdout and stderr into the error text; a run longer than 60
    // s, a crash or a nonzero exit all count as failure.
    if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        m_erro = QStringLiteral("scripts/firebird %1: %2").arg(acao, QString::fromUtf8(script.readAll()));
        return false;
    }
    return true;
}

bool FirebirdDeTeste::inicia() { return roda(QStringLiteral("iniciar")); }
bool FirebirdDeTeste::para() { return roda(QStringLiteral("parar")); }

QString FirebirdDeTeste::banco(const QString &arquivo) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_porta).arg(QDir(m_pasta.path()).filePath(arquivo));
}

ConfiguracaoBanco FirebirdDeTeste::configuracao(const QString &arquivo) const
{
    return ConfiguracaoBanco{banco(arquivo), QStringLiteral("SYSDBA"), m_senha, m_senhaConsulta};
}

QProcessEnvironment FirebirdDeTeste::ambiente() const
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ISC_PASSWORD"), m_senha);
    ambiente.insert(QStringLiteral("SERVIDOR_SENHA_RETAGUARDA"), m_senhaConsulta);
    return ambiente;
}
