/*
 * Builds the wizard's model from the server addresses and the folder shape, and moves between
 * pages using the enabled-page flags that avanca, volta, vaiPara and habilita all share.
 * redefineModulo puts the module page back to its post-validation values and enables that page, so
 * navigation stops skipping it.
 */
#include "ModeloAssistente.h"

// EMLayoutArquivo stores a position in this list, and ConfiguracaoDaPagina turns it back into
// text, so reordering the items changes what a stored index writes.
const QStringList LayoutsArquivo{
    QStringLiteral("Desabilitado"),
    QStringLiteral("Arius(GZ) com Transação"),
    QStringLiteral("Arius(GZ)CNPJ com Transação"),
    QStringLiteral("Caixa Fácil"),
    QStringLiteral("QUORVEX 1.0"),
    QStringLiteral("QUORVEX 1.30"),
    QStringLiteral("Padrão Veltra V 2.7"),
    QStringLiteral("Padrão Veltra V 2.7.1"),
    QStringLiteral("Padrão Veltra V 2.8"),
    QStringLiteral("Padrão Veltra V 2.9"),
    QStringLiteral("Sistema Arius"),
    QStringLiteral("Sistema Arius com Transação"),
};

const QStringList LayoutsSocket{
    QStringLiteral("Desabilitado"), QStringLiteral("SiTef"),  QStringLiteral("TC505(Getec)"),
    QStringLiteral("QUORVEX 1.30"), QStringLiteral("Auttar"), QStringLiteral("ECD 2000"),
};

// Members initialize in declaration order, and forma is declared before EPasta, so forma.raiz is
// already filled in when EPasta and pastaInicialEPasta read it; the moved-from parameter is never
// read.
ModeloAssistente::ModeloAssistente(EnderecosServidor enderecosServidor, FormaPasta formaPasta)
    : enderecos(std::move(enderecosServidor))
    , forma(std::move(formaPasta))
    , EPasta(forma.raiz)
    , pastaInicialEPasta(forma.raiz)
{
    // Both the connection group's host and the module page's host start at the server address.
    conexao.EIPServidor = enderecos.servidor;
    quorvex.EMHost = enderecos.servidor;
}

bool ModeloAssistente::avanca()
{
    // The scan starts just past the current page. With the default flags, avanca from PCodigo (1)
    // skips the disabled pages 2 to 4 and lands on PTerminais (5).
    for (int i = indice(paginaAtual) + 1; i < QuantidadePaginas; ++i) {
        if (m_habilitadas[i]) {
            paginaAtual = static_cast<Pagina>(i);
            return true;
        }
    }
    // On the last enabled page the page stays put and false is returned.
    return false;
}

bool ModeloAssistente::volta()
{
    // Mirror of avanca: with the default flags, volta from PTerminais (5) goes back to PCodigo
    // (1).
    for (int i = indice(paginaAtual) - 1; i >= 0; --i) {
        if (m_habilitadas[i]) {
            paginaAtual = static_cast<Pagina>(i);
            return true;
        }
    }
    return false;
}

bool ModeloAssistente::vaiPara(Pagina pagina)
{
    // A jump to a disabled page or to the current one changes nothing and reports false.
    if (!habilitada(pagina) || pagina == paginaAtual)
        return false;
    paginaAtual = pagina;
    return true;
}

void ModeloAssistente::redefineModulo()
{
    SenhaModulo = SenhaPadraoModulo;
    TempoMensagemModulo = QStringLiteral("9000");
    LogModulo = QStringLiteral("False");
    quorvex = CamposQuorvex{};
    // Takes the host from the first entry of the server's host list, not from enderecos.servidor
    // as the constructor does.
    quorvex.EMHost = enderecos.listaHosts().first();
    // The X25 port becomes 0, unlike the 31030 of a fresh CamposQuorvex.
    quorvex.EMPortaX25 = 0;
    quorvex.EMArquivoAntigo = QStringLiteral("Arquivo de Configuração antigo");
    // Enabling the page makes avanca and volta stop on it from now on.
    habilita(Pagina::PQuorvex, true);
}

void DefinePasta(ModeloAssistente &modelo, const QString &pasta)
{
    // For example, with a backslash separator "C:\ARQ" becomes "C:\ARQ\", while "C:\ARQ\" stays
    // unchanged.
    modelo.EPasta = modelo.forma.comSeparadorFinal(pasta);
}
