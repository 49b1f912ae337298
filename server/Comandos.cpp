/*
 * Answers the server's commands that need the database or the programs folder: the logon lookup of
 * a terminal, the lookup of an installation code and its confirmation, client SELECT texts, and
 * program or update files. Each database command first checks ConexaoBanco::disponivel() and runs
 * its statement through the connection's kept prepared statements. A failure becomes an error
 * reply that tells a lost database apart from the database's own message. Rows become XML packets
 * through PacoteDaConsulta and EscritorPacoteXml, and replies are framed with Protocolo.
 */
#include "Comandos.h"

#include "FiltroConsulta.h"
#include "PacoteConsulta.h"
#include "Protocolo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using Protocolo::Erro;
using Protocolo::RespostaErro;

namespace {

// The record of CONSTERMRM: the terminal's fields and its key, which lives apart.
const QString kCamposTerminal = QStringLiteral(
    "T.C_TERMINAL, T.CADASTRO, T.TIPO, T.GERENCIADORA, T.C_EMPRESA, S.CHAVE, T.RAZAO, T.FANTASIA, T.IE, T.CNPJ, "
    "T.FONE, T.ENDERECO, T.NUMERO, T.BAIRRO, T.CEP, T.CIDADE, T.UF, T.RAMO, T.BANCO, T.AGENCIA, T.D_AGENCIA, "
    "T.CONTA, T.D_CONTA, T.CONTATO, T.FONE_CONTATO, T.E_MAIL, T.D_FECHAMENTO, T.D_PAGAMENTO");

// terminalDoLogon reads these columns by index: 0 is the key, 1 the name, 2 the version-check flag
// and 3 the suspended flag.
const QString kSqlLogon = QStringLiteral("SELECT S.CHAVE, T.NOME, T.VERIFICA_VERSAO, T.SUSPENSO FROM TERMINAL T "
                                         "JOIN SEGREDO_TERMINAL S ON S.C_TERMINAL = T.CONTROLE WHERE T.CONTROLE = ?");
// Only the code of a terminal that is neither installed nor suspended matches.
const QString kSqlCodigo = QStringLiteral("SELECT %1 FROM TERMINAL T JOIN SEGREDO_TERMINAL S ON S.C_TERMINAL = T.CONTROLE "
                                          "WHERE S.CODIGO_INSTALACAO = ? AND T.INSTALADO = 'F' AND T.SUSPENSO = 'F'")
                               .arg(kCamposTerminal);
// The INSTALADO = 'F' condition makes a repeated confirmation change no row, and the EXISTS
// requires an installation code; the affected-row count then tells 1 from 0.
const QString kSqlConfirmacao = QStringLiteral(
    "UPDATE TERMINAL T SET T.INSTALADO = 'T', T.DATA_INSTALACAO = CURRENT_TIMESTAMP WHERE T.CONTROLE = ? AND "
    "T.INSTALADO = 'F' AND EXISTS (SELECT 1 FROM SEGREDO_TERMINAL S WHERE S.C_TERMINAL = T.CONTROLE AND "
    "S.CODIGO_INSTALACAO IS NOT NULL)");

// Firebird's codes of an update that lost to a concurrent one.
constexpr long kConflitosAtualizacao[] = {335544451 /* update conflict */, 335544345 /* lock conflict */,
                                          335544336 /* deadlock */};
// Retries after a conflict: at most 6 attempts, with tentativa running from 0 to 5.
constexpr int kMaisTentativasConflito = 5;

QByteArray BancoIndisponivel() { return RespostaErro(Erro::BancoIndisponivel, u"Banco de dados indisponível"); }

// The reply to a failed statement: the database gone, or the database's own message.
QByteArray ErroBanco(ConexaoBanco &conexao, const Firebird::Status &status)
{
    // perdeuBanco() is asked first, so a failure caused by the database going away marks the
    // connection lost and gets the unavailable reply.
    if (conexao.perdeuBanco())
        return BancoIndisponivel();
    return RespostaErro(Erro::ErroBanco, status.texto());
}

// True when the status carries any of the conflict codes, either as the first error or as a
// detail.
bool PerdeuParaOutra(const Firebird::Status &status)
{
    return std::any_of(std::begin(kConflitosAtualizacao), std::end(kConflitosAtualizacao),
                       [&](long codigo) { return status.contem(codigo); });
}

// Accepts only a positive integer, with surrounding spaces allowed: " 12 " gives 12, while "0" or
// "x" give nothing.
std::optional<int> NumeroTerminal(QStringView texto)
{
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    return ok && numero > 0 ? std::optional(numero) : std::nullopt;
}

// The file travels as one row with one blob column, ARQUIVO.
QByteArray PacoteDoArquivo(const QByteArray &conteudo)
{
    EscritorPacoteXml arquivo({Campo{QStringLiteral("ARQUIVO"), TipoCampo::Blob}});
    arquivo.acrescentaLinha({conteudo});
    return arquivo.conclui();
}

} // namespace

Comandos::Comandos(ConfiguracaoComandos configuracao)
    : m_configuracao(std::move(configuracao))
{
}

QString Comandos::nomeAtualizacao() { return QStringLiteral("ATUALIZACAO"); }

// Reads only the first row, and any failure, including one during proxima, fills *motivo. The
// terminal counts as suspended unless the flag is exactly F, and version checking is on only for
// T.
std::optional<TerminalLogon> Comandos::terminalDoLogon(ConexaoBanco &conexao, int numero, QString *motivo) const
{
    if (!conexao.disponivel()) {
        *motivo = QStringLiteral("banco de dados indisponível");
        return std::nullopt;
    }
    Firebird::Status status;
    Firebird::Instrucao *consulta = conexao.executa(kSqlLogon, {numero}, &status);
    const bool achou = consulta && consulta->proxima(&status);
    if (status.falhou()) {
        *motivo = conexao.perdeuBanco() ? QStringLiteral("banco de dados indisponível") : status.texto();
        return std::nullopt;
    }
    if (!achou) {
        *motivo = QStringLiteral("terminal %1 desconhecido").arg(numero);
        return std::nullopt;
    }
    // Values are trimmed because CHAR columns come padded with spaces.
    const auto texto = [&](int coluna) { return consulta->valor(coluna, &status).toString().trimmed(); };
    const bool suspenso = texto(3) != u"F";
    const TerminalLogon terminal{numero, texto(0), texto(1), texto(2) == u"T"};
    // Closing the cursor leaves the kept statement ready for the next logon.
    consulta->fechaCursor();
    if (suspenso) {
        *motivo = QStringLiteral("terminal %1 suspenso").arg(numero);
        return std::nullopt;
    }
    return terminal;
}

// Allows one row. When no packet comes back and the failure is not Erro, the reply is the
// duplicate-code error.
QByteArray Comandos::consultaTerminal(ConexaoBanco &conexao, QStringView codigo) const
{
    if (!conexao.disponivel())
        return BancoIndisponivel();
    Firebird::Status status;
    Firebird::Instrucao *consulta = conexao.executa(kSqlCodigo, {codigo.trimmed().toString()}, &status);
    if (!consulta)
        return ErroBanco(conexao, status);
    FalhaConsulta falha;
    std::optional<EscritorPacoteXml> registro = PacoteDaConsulta(*consulta, {1, m_configuracao.limiteResposta}, &falha, &status);
    if (falha == FalhaConsulta::Erro)
        return ErroBanco(conexao, status);
    return registro ? Protocolo::RespostaPacote(registro->conclui()) : RespostaErro(Erro::ErroBanco, u"código duplicado");
}

QByteArray Comandos::confirmaInstalacao(ConexaoBanco &conexao, QStringView terminal) const
{
    const std::optional<int> numero = NumeroTerminal(terminal);
    if (!numero)
        return RespostaErro(Erro::TerminalNaoInstalavel, QStringLiteral("Terminal inválido: %1").arg(terminal.trimmed()));
    if (!conexao.disponivel())
        return BancoIndisponivel();
    // One statement in a transaction of its own: the database lets one update of the row
    // through. An update that waited for a concurrent one gets a conflict; run again, it finds
    // the row installed.
    for (int tentativa = 0;; ++tentativa) {
        // Each attempt gets a fresh Status and Transacao, so a failed attempt's transaction is
        // rolled back by its destructor before the next attempt begins.
        Firebird::Status status;
        Firebird::Transacao transacao;
        Firebird::Instrucao *atualizacao = nullptr;
        if (transacao.inicia(conexao.anexo(), Firebird::Transacao::Tipo::Escrita, &status))
            atualizacao = conexao.executa(kSqlConfirmacao, {*numero}, &status, &transacao);
        // -1 marks a failed execution or a failed count; both lead to the retry check below.
        const qint64 linhas = atualizacao ? atualizacao->linhasAfetadas(&status) : -1;
        if (atualizacao && linhas >= 0 && transacao.confirma(&status)) {
            // After the commit, 0 rows means the terminal was already installed, has no code or
            // does not exist.
            if (linhas != 1)
                return RespostaErro(Erro::TerminalNaoInstalavel,
                                    QStringLiteral("Terminal %1 já instalado ou inexistente").arg(*numero));
            return Protocolo::RespostaConcluido();
        }
        // Only a conflict is retried; another error, or a conflict on attempt 5, gets the database
        // error reply.
        if (!PerdeuParaOutra(status) || tentativa == kMaisTentativasConflito)
            return ErroBanco(conexao, status);
    }
}

// The SELECT prefix and the system-object check come before any database work; after preparing,
// the database's own statement type is checked as well.
QByteArray Comandos::retaguarda(ConexaoBanco &conexao, QStringView sql) const
{
    static const QRegularExpression select(QStringLiteral(R"(^\s*SELECT\b)"), QRegularExpression::CaseInsensitiveOption);
    const QString texto = sql.toString();
    if (!select.match(texto).hasMatch())
        return RespostaErro(Erro::ConsultaRecusada, u"Somente consultas SELECT são aceitas");
    if (const std::optional<QString> nome = NomeDeSistema(texto))
        return RespostaErro(Erro::ConsultaRecusada, QStringLiteral("Consulta a objeto de sistema recusada: %1").arg(*nome));
    if (!conexao.disponivel())
        return BancoIndisponivel();

    Firebird::Status status;
    // A cancellation for the time limit gets its own reply; any other failure goes through
    // ErroBanco.
    const auto falhou = [&] {
        if (conexao.cancelamento() == ConexaoBanco::Cancelamento::Prazo)
            return RespostaErro(Erro::TempoEsgotado, u"A consulta passou do tempo limite e foi cancelada");
        return ErroBanco(conexao, status);
    };
    Firebird::Instrucao *consulta = conexao.prepara(texto, &status);
    if (!consulta)
        return falhou();
    if (!consulta->ehSelect())
        return RespostaErro(Erro::ConsultaRecusada, u"Somente consultas SELECT são aceitas");
    if (!conexao.executa(*consulta, {}, &status))
        return falhou();
    FalhaConsulta falha;
    std::optional<EscritorPacoteXml> linhas =
        PacoteDaConsulta(*consulta, {m_configuracao.limiteLinhas, m_configuracao.limiteResposta}, &falha, &status);
    switch (falha) {
    case FalhaConsulta::Nenhuma:
        // An empty result gets its own reply instead of an empty packet.
        return linhas->quantidadeLinhas() == 0 ? Protocolo::RespostaSemLinhas() : Protocolo::RespostaPacote(linhas->conclui());
    case FalhaConsulta::Linhas:
        return RespostaErro(Erro::ConsultaGrandeDemais,
                            QStringLiteral("A consulta passa de %1 linhas").arg(m_configuracao.limiteLinhas));
    case FalhaConsulta::Bytes:
        return RespostaErro(Erro::ConsultaGrandeDemais,
                            QStringLiteral("A resposta passa de %1 MiB").arg(m_configuracao.limiteResposta >> 20));
    case FalhaConsulta::Erro:
        break;
    }
    return falhou();
}

// The pattern allows only 1 to 20 letters, digits or underscores, so no separator or dot reaches
// filePath. An empty programs setting refuses every file, and so does a file larger than
// limitePrograma.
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

// The update is the program file named by nomeAtualizacao(), sent with a reply of its own type.
QByteArray Comandos::atualizacao() const
{
    const std::optional<QByteArray> conteudo = lePrograma(nomeAtualizacao());
    if (!conteudo)
        return RespostaErro(Erro::ProgramaAusente, u"Atualização não disponível");
    return Protocolo::RespostaAtualizacao(PacoteDoArquivo(*conteudo));
}
