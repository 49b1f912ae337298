/*
 * Carries out the installation in a fixed order. It connects, creates the installation folder and
 * the product's folder, requests and writes the program, and writes the configuration. It then
 * creates the shortcut or registers and starts the service, and confirms with the server. Each
 * step returns a ResultadoInstalacao, and the first one other than Concluida stops the chain and
 * is passed back up, mostly after a message on the screen. The model holds the shared state: the
 * terminal record TEmpresa, the downloaded record TArquivo and the button flag.
 */
#include "InstalacaoProduto.h"

#include "ConexaoAssistente.h"
#include "Envelope.h"
#include "GravacaoArquivo.h"
#include "PaginaCodigo.h"
#include "PaginaQuorvex.h"
#include "Textos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kTempoPedido = 90000;
const QString kServicoModulo = QStringLiteral("QUORVEX");

} // namespace

InstalacaoProduto::InstalacaoProduto(ModeloAssistente &modelo, TT &link, TelaAssistente &tela,
                                     ServicosSistema &sistema, const InicioSessao &inicio)
    : m_modelo(modelo)
    , m_link(link)
    , m_tela(tela)
    , m_sistema(sistema)
    , m_inicio(inicio)
{
}

QString InstalacaoProduto::campo(const char *nome) const
{
    return m_modelo.TEmpresa.texto(QString::fromLatin1(nome));
}

Aviso InstalacaoProduto::erro(const QString &texto) const
{
    return {texto, m_modelo.NomeMarca, IconeAviso::Erro};
}

ResultadoInstalacao InstalacaoProduto::falha(ResultadoInstalacao resultado, const Aviso &aviso)
{
    m_tela.mostraAviso(aviso);
    return resultado;
}

ResultadoInstalacao InstalacaoProduto::BInstalaClick()
{
    ModeloAssistente &m = m_modelo;
    // A closed or empty terminal record means no code was validated. The user is sent back to the
    // code page with focus on the code.
    if (!m.TEmpresa.ativo() || m.TEmpresa.vazio()) {
        m_tela.mostraAviso(erro(QStringLiteral("Valide um código de instalação para poder instalar")));
        m.vaiPara(Pagina::PCodigo);
        m_tela.camposMudaram();
        m_tela.focaCodigo();
        return ResultadoInstalacao::SemRegistro;
    }
    // Disabled while the installation runs (its waits let events run), and enabled again
    // whatever the outcome, so that the user can correct the cause and retry.
    m.BInstalaHabilitado = false;
    m_tela.camposMudaram();
    const ResultadoInstalacao resultado = instala();
    m.BInstalaHabilitado = true;
    m_tela.camposMudaram();
    return resultado;
}

ResultadoInstalacao InstalacaoProduto::instala()
{
    ModeloAssistente &m = m_modelo;
    const QString conectou = m_link.Conectar(ArgumentosConexao(m.conexao, m_inicio));
    // Any reply other than exactly "CONECTADO" is itself the error text and is shown as a plain
    // dialog.
    if (conectou != u"CONECTADO")
        return falha(ResultadoInstalacao::FalhaConexao, DialogoSimples(conectou));
    if (!criaPasta(m.EPasta))
        return ResultadoInstalacao::FalhaPasta;
    // The record's TIPO field picks the product. An unknown type returns without a message, after
    // the installation folder already exists.
    const Produto *produto = ProdutoDoTipo(campo("TIPO"));
    if (!produto)
        return ResultadoInstalacao::TipoSemProduto;
    return instalaProduto(*produto);
}

bool InstalacaoProduto::criaPasta(const QString &pasta)
{
    // One level only: the parent must exist.
    if (QFileInfo(pasta).isDir() || QDir().mkdir(pasta))
        return true;
    // The message names EPasta even when the product's own folder is the one that failed.
    m_tela.mostraAviso(erro(QStringLiteral("Não foi possivel instalar no Diretório: ") + m_modelo.EPasta
                            + QStringLiteral("\rVerifique se você tem permissão para acessar essa pasta ou escolha outro local")));
    return false;
}

ResultadoInstalacao InstalacaoProduto::instalaProduto(const Produto &produto)
{
    ModeloAssistente &m = m_modelo;
    const CaminhosProduto caminhos = CaminhosDoProduto(produto, m.forma, m.EPasta);
    if (!criaPasta(caminhos.pasta))
        return ResultadoInstalacao::FalhaPasta;

    // The name is padded with blanks to 20 characters and cut if longer, so the request is always
    // "ARQUIVO" plus 20 characters.
    const QString pedido = QStringLiteral("ARQUIVO") + Preenche(produto.nomeArquivo, u" ", false, 20);
    if (m_link.Transmite(1, pedido, kTempoPedido) != u"OK")
        return falha(ResultadoInstalacao::FalhaDownload, erro(QStringLiteral("Erro na transmissão")));
    // The reply is copied into the model's TArquivo, which is where gravaPrograma reads it.
    m.TArquivo.copiaDe(m_link.Consulta);

    if (produto.modulo()) // a running module keeps its program file locked
        m_sistema.FinalizaProcesso(QStringLiteral("quorvex.EXE"), true);
    if (const ResultadoInstalacao r = gravaPrograma(caminhos.programa); r != ResultadoInstalacao::Concluida)
        return r;
    if (produto.modulo()) {
        const CamposQuorvex &q = m.quorvex;
        // Either communication option gives "125"; without them it is "9000".
        m.TempoMensagemModulo = q.CMHabilitaRBP || q.CMHabilitaX25 ? QStringLiteral("125") : QStringLiteral("9000");
    }
    if (const ResultadoInstalacao r = gravaConfiguracao(produto, caminhos.configuracao); r != ResultadoInstalacao::Concluida)
        return r;

    // A product without a shortcut skips this step. A shortcut that fails stops before the service
    // and the confirmation.
    if (const std::optional<Atalho> atalho = AtalhoDoProduto(produto, caminhos, m.forma, m.NomeMarca)) {
        if (!m_sistema.criaAtalho(*atalho))
            return falha(ResultadoInstalacao::FalhaArquivo,
                         erro(QStringLiteral("Não foi possível criar o atalho \"%1\" na área de trabalho").arg(atalho->nome)));
    }
    if (produto.modulo()) {
        if (const ResultadoInstalacao r = instalaServico(caminhos); r != ResultadoInstalacao::Concluida)
            return r;
    }

    // The record's terminal field is padded or cut to 10 characters, the same way as the ARQUIVO
    // request.
    const QString confirmacao = QStringLiteral("CONFTERMRM") + Preenche(campo("c_terminal"), u" ", false, 10);
    if (m_link.Transmite(1, confirmacao, kTempoPedido) != u"OK")
        return falha(ResultadoInstalacao::FalhaConfirmacao,
                     {QStringLiteral("Houve um problema ao informar a instalação ao servidor"), m.NomeMarca,
                      IconeAviso::Informacao});
    m_tela.mostraAviso({QStringLiteral("Instalação concluida"), m.NomeMarca, IconeAviso::Informacao});
    // Reached only after the confirmation succeeds. A failed confirmation leaves the record open
    // as it was.
    m.TEmpresa.fecha();
    m.TEmpresa.abre();
    return ResultadoInstalacao::Concluida;
}

ResultadoInstalacao InstalacaoProduto::gravaPrograma(const QString &caminho)
{
    const ConjuntoDados &arquivo = m_modelo.TArquivo;
    // A reply without an ARQUIVO field, or with no row, counts as the program not being sent.
    if (arquivo.indiceCampo(u"ARQUIVO") < 0 || arquivo.vazio())
        return falha(ResultadoInstalacao::FalhaArquivo, erro(QStringLiteral("O servidor não enviou o programa")));
    // GravaArquivoAtomico returns an error text, empty on success, and that text is shown as is.
    if (const QString erroGravacao = GravaArquivoAtomico(caminho, arquivo.blob(u"ARQUIVO")); !erroGravacao.isEmpty())
        return falha(ResultadoInstalacao::FalhaArquivo, erro(erroGravacao));
    // Where programs need the right to run (not on Windows, where this changes nothing).
    QFile::setPermissions(caminho, QFile::permissions(caminho) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return ResultadoInstalacao::Concluida;
}

ResultadoInstalacao InstalacaoProduto::gravaConfiguracao(const Produto &produto, const QString &caminho)
{
    const ModeloAssistente &m = m_modelo;
    // Terminal products fill their template with the record's C_EMPRESA, C_TERMINAL, CHAVE and
    // GERENCIADORA fields and the server host. The module's text is built from the wizard page
    // instead.
    const QString texto = produto.texto
                              ? TextoConfiguracaoTerminal(*produto.texto,
                                                          {campo("C_EMPRESA"), campo("C_TERMINAL"), campo("CHAVE"),
                                                           campo("GERENCIADORA")},
                                                          m.enderecos.servidor)
                              : TextoConfiguracaoModulo(ConfiguracaoDaPagina(m));
    // The configuration text is encoded to the 8-bit code page, one byte per character, before
    // writing.
    if (const QString erroGravacao = GravaArquivoAtomico(caminho, Para8Bits(GravaConfiguracao(texto)));
        !erroGravacao.isEmpty())
        return falha(ResultadoInstalacao::FalhaArquivo, erro(erroGravacao));
    return ResultadoInstalacao::Concluida;
}

ResultadoInstalacao InstalacaoProduto::instalaServico(const CaminhosProduto &caminhos)
{
    // Both steps are waited for: a service that was not registered or started is reported, the
    // server is not told, and the files stay for a retry.
    if (const QString falhou = m_sistema.instalaServico(caminhos.programaServico); !falhou.isEmpty())
        return falha(ResultadoInstalacao::FalhaServico,
                     erro(QStringLiteral("Não foi possível registrar o serviço %1: %2").arg(kServicoModulo, falhou)));
    // Aguarda(2000) runs 2000 rounds of event pumping with a 1 ms sleep each, so at least two
    // seconds pass between registering and starting.
    Aguarda(2000);
    if (const QString falhou = m_sistema.iniciaServico(kServicoModulo); !falhou.isEmpty())
        return falha(ResultadoInstalacao::FalhaServico,
                     erro(QStringLiteral("Não foi possível iniciar o serviço %1: %2").arg(kServicoModulo, falhou)));
    return ResultadoInstalacao::Concluida;
}
