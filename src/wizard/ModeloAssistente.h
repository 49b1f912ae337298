#pragma once
// The wizard's fields, pages and session values as plain data. The actions behind the buttons
// operate on this model; the main window's widgets only mirror it, and the command-line tools use
// it without any window.

#include "ConjuntoDados.h"
#include "EnderecosServidor.h"
#include "MascaraEdicao.h"
#include "PastaInstalacao.h"
#include "ValoresPadrao.h"

#include <QStringList>

#include <array>

// The wizard's pages, in wizard order.
enum class Pagina { JvWizardWelcomePage1, PCodigo, PCredenciado, PFirma, PQuorvex, PTerminais };
inline constexpr int QuantidadePaginas = 6;

// The four radio buttons of the connection group.
enum class LinkConhecido { RPadrao, RLink1, RLink2, R80 };

struct CampoMascarado
{
    QString texto; // without the fixed characters
    MascaraEdicao mascara;
};

// The connection group of PCodigo.
struct CamposConexao
{
    QString EIPServidor;
    QString EPorta = PortaPadraoServidor;
    LinkConhecido link = LinkConhecido::RPadrao;
    QString EProxy;
    QString EPortaProxy;
    QString EUsuario;
    QString ESenhaProxy;
    bool CAutenticarProxy = false;
};

// The merchant record page.
struct CamposCredenciado
{
    QString ERazao, EFantasia, EIE;
    CampoMascarado ECNPJ{{}, MascaraEdicao(MascaraCNPJ)};
    CampoMascarado EFone{{}, MascaraEdicao(MascaraFone)};
    QString EEndereco, ENumero, EBairro;
    CampoMascarado ECEP{{}, MascaraEdicao(MascaraCEP)};
    QString ERamo, ECidade, EBanco, EAgencia, EDAgencia, EConta, EDConta;
};

// The company record page.
struct CamposFirma
{
    QString FERazao, FEFantasia;
    CampoMascarado FECnpj{{}, MascaraEdicao(MascaraCNPJ)};
    QString FEIe, FEEndereco;
    CampoMascarado FEFone{{}, MascaraEdicao(MascaraFone)};
    QString FENumero, FEBairro;
    CampoMascarado FECep{{}, MascaraEdicao(MascaraCEP)};
    QString FECidade, FEContato;
    CampoMascarado FECFone{{}, MascaraEdicao(MascaraFone)};
    QString FEEMail;
    QString FEFechamento = QStringLiteral("1");
    QString FEPagamento = QStringLiteral("1");
};

// The card-integration module page (initial values; a module validation resets them).
struct CamposQuorvex
{
    QString EMDiretorioPDV = QStringLiteral("Pasta PDV grava(Solicita)");
    bool CMSubPasta = false;
    QString EMDiretorioQuorvex = QStringLiteral("Quorvex grava (Envio)");
    QString EMFiltro = QStringLiteral("PDV");
    int EMLayoutArquivo = 0;
    int EMPortaEscuta = 21028;
    int EMLayoutSocket = 0;
    QString EMHost;
    int EMPorta = 21027;
    QString EMHostX25;
    int EMPortaX25 = 31030;
    QString EMProxy;
    int EMPortaProxy = 3128;
    QString EMLogin;
    QString EMSenha;
    bool CMAutenticaProxy = false;
    bool CMHabilitaProxy = false;
    bool CMHabilitaX25 = false;
    bool CMHabilitaServico = true;
    bool CMHabilitaRBP = false;
    // At start the hint stands in double quotes; a module validation puts it back without them.
    QString EMArquivoAntigo = QStringLiteral("\"Arquivo de Configuração antigo\"");

    bool operator==(const CamposQuorvex &) const = default;
};

// Item lists of the module page's layout boxes.
extern const QStringList LayoutsArquivo;
extern const QStringList LayoutsSocket;

class ModeloAssistente
{
public:
    ModeloAssistente(EnderecosServidor enderecos, FormaPasta forma);

    const EnderecosServidor enderecos;
    const FormaPasta forma;

    // PCodigo.
    QString ECodigo;
    bool BValidarHabilitado = true;
    CamposConexao conexao;

    CamposCredenciado credenciado;
    CamposFirma firma;
    CamposQuorvex quorvex;

    // Module values kept outside the page.
    QString SenhaModulo;
    QString TempoMensagemModulo;
    QString LogModulo;

    // PTerminais: the installation folder and the folder dialog's initial folder.
    QString EPasta;
    QString pastaInicialEPasta;
    bool BInstalaHabilitado = true;

    // Display name of the managing company: null until a merchant record is shown.
    QString NomeMarca;

    // The validated terminal record and the downloaded program.
    ConjuntoDados TEmpresa;
    ConjuntoDados TArquivo;

    // Pages.
    Pagina paginaAtual = Pagina::JvWizardWelcomePage1;
    bool habilitada(Pagina pagina) const { return m_habilitadas[indice(pagina)]; }
    void habilita(Pagina pagina, bool sim) { m_habilitadas[indice(pagina)] = sim; }

    // Navigation: next and back move to the following or preceding enabled page, skipping the
    // disabled ones; a jump goes to any enabled page. Each returns whether the page changed.
    bool avanca();
    bool volta();
    bool vaiPara(Pagina pagina);
    bool podeAvancar() const { return paginaAtual != Pagina::PTerminais; }
    bool podeVoltar() const { return paginaAtual != Pagina::JvWizardWelcomePage1; }

    // The module page's values after a module validation.
    void redefineModulo();

private:
    static int indice(Pagina pagina) { return static_cast<int>(pagina); }
    std::array<bool, QuantidadePaginas> m_habilitadas{true, true, false, false, false, true};
};

// The folder edit's rule: the text always ends with the folder separator.
void DefinePasta(ModeloAssistente &modelo, const QString &pasta);
