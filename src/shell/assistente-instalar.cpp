// assistente-instalar --codigo CODIGO [options]: the wizard without windows. Validates the code as
// "Válidar código" does, then installs the terminal's product as "Instalar Sistema" does, through
// the same classes as the window. Messages the wizard would show go to standard error, one line
// each; the validated record goes to standard output as CAMPO=valor lines.
// Exit status: 0 done ("Instalação concluida", or a valid record with --somente-validar), 1 usage,
// 2 connection or logon failed, 3 validation failed, 4 installation failed (folder, download, file,
// a terminal type without product, service step, or a module file that could not be recovered),
// 5 the server was not told of the installation.

#include "InicioSessao.h"
#include "InstalacaoProduto.h"
#include "JanelaTerminal.h"
#include "ModeloAssistente.h"
#include "OpcoesValidacao.h"
#include "PaginaQuorvex.h"
#include "ServicosDoSistema.h"
#include "Transmissao.h"
#include "ValidacaoCodigo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kSaidaInstalacao = 4;
constexpr int kSaidaConfirmacao = 5;

int statusDaInstalacao(ResultadoInstalacao resultado)
{
    switch (resultado) {
    case ResultadoInstalacao::Concluida: return 0;
    case ResultadoInstalacao::FalhaConexao: return SaidaConexao;
    case ResultadoInstalacao::SemRegistro: return SaidaValidacao;
    case ResultadoInstalacao::FalhaConfirmacao: return kSaidaConfirmacao;
    case ResultadoInstalacao::FalhaPasta:
    case ResultadoInstalacao::FalhaDownload:
    case ResultadoInstalacao::FalhaArquivo:
    case ResultadoInstalacao::FalhaServico:
    case ResultadoInstalacao::TipoSemProduto: break;
    }
    return kSaidaInstalacao;
}

void erro(const QString &texto)
{
    std::fputs(qPrintable(texto + u'\n'), stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    ModeloAssistente modelo(EnderecosServidor::doAmbiente(), FormaPasta::doSistema());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Valida um código de instalação no servidor central e instala o "
                                                    "produto do terminal, sem janelas."));
    parser.addHelpOption();
    const OpcoesValidacao opcoes(modelo);
    opcoes.acrescentaA(parser);
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("Pasta de instalação (padrão: a do assistente)."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption recuperar(QStringLiteral("recuperar"),
                                       QStringLiteral("Recupera a configuração do módulo de um arquivo antigo."),
                                       QStringLiteral("ARQUIVO"));
    const QCommandLineOption modulo(QStringLiteral("modulo"),
                                    QStringLiteral("Define uma chave da configuração do módulo (depois da recuperação)."),
                                    QStringLiteral("CHAVE=VALOR"));
    const QCommandLineOption somenteValidar(QStringLiteral("somente-validar"), QStringLiteral("Só valida o código."));
    parser.addOptions({pasta, recuperar, modulo, somenteValidar});
    parser.process(aplicacao); // --help and unknown options end here (status 0 and 1)

    if (!opcoes.temCodigo(parser) || !parser.positionalArguments().isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return SaidaUso;
    }
    opcoes.aplica(parser, modelo);

    JanelaTerminal janela;
    PaginaQuorvex paginaModulo(modelo, janela);
    // Module keys are checked before anything is asked of the server, on a page of their own.
    QList<std::pair<QString, QString>> chavesModulo;
    {
        ModeloAssistente rascunho(modelo.enderecos, modelo.forma);
        PaginaQuorvex pagina(rascunho, janela);
        for (const QString &definicao : parser.values(modulo)) {
            const QString chave = definicao.section(u'=', 0, 0).trimmed().toUpper();
            const QString valor = definicao.section(u'=', 1);
            const PaginaQuorvex::Chave resultado = pagina.defineChave(chave, valor);
            if (!definicao.contains(u'=') || resultado != PaginaQuorvex::Chave::Definida) {
                if (resultado == PaginaQuorvex::Chave::Desconhecida)
                    erro(QStringLiteral("Chave do módulo desconhecida: ") + chave);
                return SaidaUso;
            }
            chavesModulo.append({chave, valor});
        }
    }

    const InicioSessao inicio;
    TT link(janela, {inicio.NumeroTerminal, inicio.ChaveTerminal, {}});
    const ResultadoValidacao validacao = ValidacaoCodigo(modelo, link, janela, inicio).BValidarClick();
    if (const int status = StatusDaValidacao(validacao); status != 0)
        return status;
    QTextStream saida(stdout);
    saida.setEncoding(QStringConverter::Utf8);
    EscreveRegistro(modelo.TEmpresa, saida);
    saida.flush();
    if (parser.isSet(somenteValidar))
        return 0;

    if (parser.isSet(pasta))
        DefinePasta(modelo, parser.value(pasta));
    if (parser.isSet(recuperar)) {
        modelo.quorvex.EMArquivoAntigo = parser.value(recuperar);
        if (!paginaModulo.BMRecuperaClick())
            return kSaidaInstalacao;
    }
    for (const auto &[chave, valor] : std::as_const(chavesModulo))
        paginaModulo.defineChave(chave, valor);

    ServicosDoSistema sistema;
    const ResultadoInstalacao resultado = InstalacaoProduto(modelo, link, janela, sistema, inicio).BInstalaClick();
    if (resultado == ResultadoInstalacao::TipoSemProduto)
        erro(QStringLiteral("Nenhum produto para o tipo de terminal \"%1\"; nada foi instalado.")
                 .arg(modelo.TEmpresa.texto(u"TIPO")));
    return statusDaInstalacao(resultado);
}
