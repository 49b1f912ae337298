#include "Comandos.h"

#include "PacoteConsulta.h"
#include "Protocolo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using Protocolo::Erro;
using Protocolo::RespostaErro;

namespace {

const QString kCamposTerminal = QStringLiteral(
    "C_TERMINAL, CADASTRO, TIPO, GERENCIADORA, C_EMPRESA, CHAVE, RAZAO, FANTASIA, IE, CNPJ, FONE, "
    "ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF, RAMO, BANCO, AGENCIA, D_AGENCIA, CONTA, D_CONTA, "
    "CONTATO, FONE_CONTATO, E_MAIL, D_FECHAMENTO, D_PAGAMENTO");

QByteArray ErroBanco(const QSqlError &erro)
{
    const QString texto = erro.databaseText().isEmpty() ? erro.text() : erro.databaseText();
    return RespostaErro(Erro::ErroBanco, texto);
}

std::optional<int> NumeroTerminal(QStringView texto)
{
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    return ok && numero > 0 ? std::optional(numero) : std::nullopt;
}

ConjuntoDados PacoteDoArquivo(const QByteArray &conteudo)
{
    ConjuntoDados pacote;
    pacote.defineCampos({Campo{QStringLiteral("ARQUIVO"), TipoCampo::Blob}});
    pacote.acrescentaLinha({conteudo});
    return pacote;
}

} // namespace

Comandos::Comandos(const Banco &banco, ConfiguracaoComandos configuracao)
    : m_banco(banco)
    , m_configuracao(std::move(configuracao))
{
}

QString Comandos::nomeAtualizacao() { return QStringLiteral("ATUALIZACAO"); }

std::optional<TerminalLogon> Comandos::terminalDoLogon(int numero, QString *motivo) const
{
    QSqlQuery consulta(m_banco.conexao());
    consulta.prepare(QStringLiteral("SELECT CHAVE, NOME, VERIFICA_VERSAO, SUSPENSO FROM TERMINAL WHERE CONTROLE = ?"));
    consulta.addBindValue(numero);
    if (!consulta.exec()) {
        *motivo = consulta.lastError().text();
        return std::nullopt;
    }
    if (!consulta.next()) {
        *motivo = QStringLiteral("terminal %1 desconhecido").arg(numero);
        return std::nullopt;
    }
    if (consulta.value(3).toString().trimmed() != u"F") {
        *motivo = QStringLiteral("terminal %1 suspenso").arg(numero);
        return std::nullopt;
    }
    return TerminalLogon{numero, consulta.value(0).toString().trimmed(), consulta.value(1).toString().trimmed(),
                         consulta.value(2).toString().trimmed() == u"T"};
}

QByteArray Comandos::consultaTerminal(QStringView codigo) const
{
    QSqlQuery consulta(m_banco.conexao());
    consulta.setForwardOnly(true);
    consulta.prepare(QStringLiteral("SELECT %1 FROM TERMINAL WHERE CODIGO_INSTALACAO = ? AND INSTALADO = 'F' "
                                    "AND SUSPENSO = 'F'")
                         .arg(kCamposTerminal));
    consulta.addBindValue(codigo.trimmed().toString());
    if (!consulta.exec())
        return ErroBanco(consulta.lastError());
    const std::optional<ConjuntoDados> registro = ConjuntoDaConsulta(consulta, 1);
    return registro ? Protocolo::RespostaPacote(*registro) : RespostaErro(Erro::ErroBanco, u"código duplicado");
}

QByteArray Comandos::confirmaInstalacao(QStringView terminal) const
{
    const std::optional<int> numero = NumeroTerminal(terminal);
    if (!numero)
        return RespostaErro(Erro::TerminalNaoInstalavel, QStringLiteral("Terminal inválido: %1").arg(terminal.trimmed()));
    QSqlQuery consulta(m_banco.conexao());
    consulta.prepare(QStringLiteral("UPDATE TERMINAL SET INSTALADO = 'T', DATA_INSTALACAO = CURRENT_TIMESTAMP "
                                    "WHERE CONTROLE = ? AND INSTALADO = 'F' AND CODIGO_INSTALACAO IS NOT NULL"));
    consulta.addBindValue(*numero);
    if (!consulta.exec())
        return ErroBanco(consulta.lastError());
    if (consulta.numRowsAffected() != 1)
        return RespostaErro(Erro::TerminalNaoInstalavel,
                            QStringLiteral("Terminal %1 já instalado ou inexistente").arg(*numero));
    return Protocolo::RespostaConcluido();
}

QByteArray Comandos::retaguarda(QStringView sql) const
{
    static const QRegularExpression select(QStringLiteral(R"(^\s*SELECT\b)"), QRegularExpression::CaseInsensitiveOption);
    const QString texto = sql.toString();
    if (!select.match(texto).hasMatch())
        return RespostaErro(Erro::ConsultaRecusada, u"Somente consultas SELECT são aceitas");

    QSqlDatabase db = m_banco.conexao(Acesso::SomenteLeitura);
    if (!db.isOpen() || !db.transaction())
        return ErroBanco(db.lastError());
    const QByteArray resposta = [&] {
        QSqlQuery consulta(db);
        consulta.setForwardOnly(true);
        if (!consulta.prepare(texto))
            return ErroBanco(consulta.lastError());
        if (!consulta.isSelect())
            return RespostaErro(Erro::ConsultaRecusada, u"Somente consultas SELECT são aceitas");
        if (!consulta.exec())
            return ErroBanco(consulta.lastError());
        const std::optional<ConjuntoDados> linhas = ConjuntoDaConsulta(consulta, m_configuracao.limiteLinhas);
        if (!linhas)
            return RespostaErro(Erro::ConsultaGrandeDemais,
                                QStringLiteral("A consulta passa de %1 linhas").arg(m_configuracao.limiteLinhas));
        return Protocolo::RespostaDados(*linhas);
    }();
    db.rollback();
    return resposta;
}

std::optional<QByteArray> Comandos::lePrograma(const QString &nome) const
{
    // Product names are plain words: nothing in them can leave the programs folder.
    static const QRegularExpression palavra(QStringLiteral(R"(^[A-Za-z0-9_]{1,20}$)"));
    if (m_configuracao.programas.isEmpty() || !palavra.match(nome).hasMatch())
        return std::nullopt;
    QFile arquivo(QDir(m_configuracao.programas).filePath(nome));
    if (!QFileInfo(arquivo).isFile() || arquivo.size() > m_configuracao.limitePrograma
        || !arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    return arquivo.readAll();
}

QByteArray Comandos::programa(QStringView produto) const
{
    const QString nome = produto.trimmed().toString();
    const std::optional<QByteArray> conteudo = lePrograma(nome);
    if (!conteudo)
        return RespostaErro(Erro::ProgramaAusente, QStringLiteral("Programa não disponível: %1").arg(nome));
    return Protocolo::RespostaPacote(PacoteDoArquivo(*conteudo));
}

QByteArray Comandos::atualizacao() const
{
    const std::optional<QByteArray> conteudo = lePrograma(nomeAtualizacao());
    if (!conteudo)
        return RespostaErro(Erro::ProgramaAusente, u"Atualização não disponível");
    return Protocolo::RespostaAtualizacao(PacoteDoArquivo(*conteudo));
}
