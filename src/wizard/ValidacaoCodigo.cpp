/*
 * Validates an installation code against the central link and loads the returned terminal record
 * into the wizard model. BValidarClick runs valida, then re-enables the validate button and
 * redraws whatever the outcome. valida first clears the earlier record with Limpar, then connects,
 * sends the query and copies the link's query result into TEmpresa. campo reads named fields from
 * that copy, and CADASTRO picks mostraCredenciado or mostraFirma, which fill one page's fields and
 * make that page current. Every failure except an unshown record kind reaches the user as a modal
 * notice through TelaAssistente before valida returns.
 */
#include "ValidacaoCodigo.h"

#include "ConexaoAssistente.h"
#include "Textos.h"

#include <utility>

// The caption is the application title rather than NomeMarca, and no icon is shown.
Aviso DialogoSimples(const QString &texto)
{
    return {texto, TituloAplicacao, IconeAviso::Nenhum};
}

// Scans a fixed table of one-letter codes with an exact comparison, so "g" or "G " finds nothing.
QString TextoRamo(const QString &codigo)
{
    static const std::pair<const char16_t *, const char16_t *> ramos[] = {
        {u"G", u"GERAL"},     {u"A", u"GÁS"},          {u"P", u"PAPELARIA"},  {u"O", u"OTICA"},
        {u"F", u"FARMACIA"},  {u"S", u"SUPERMERCADO"}, {u"T", u"AUTO POSTO"}, {u"B", u"BANCO"},
        {u"E", u"EMPRESTIMOS"}, {u"R", u"RESTAURANTE"}, {u"M", u"SAÚDE"},     {u"I", u"BÔNUS"},
    };
    for (const auto &[cod, texto] : ramos) {
        if (codigo == QStringView(cod))
            return QString::fromUtf16(texto);
    }
    // No entry matched: the result is a null, empty QString.
    return {};
}

// Only "M" and "S" give a name, and any other code, the empty one included, falls through to the
// empty string that Atualizar_Layout passes on to pastaDaMarca.
QString NomeDaMarca(const QString &codigo)
{
    if (codigo == u"M")
        return QStringLiteral("Tarvio");
    if (codigo == u"S")
        return QStringLiteral("VELTRA");
    return QString(""); // empty, not null: the caption becomes an empty one
}

ValidacaoCodigo::ValidacaoCodigo(ModeloAssistente &modelo, TT &link, TelaAssistente &tela, const InicioSessao &inicio)
    : m_modelo(modelo)
    , m_link(link)
    , m_tela(tela)
    , m_inicio(inicio)
{
}

// Reads one field of the current TEmpresa record; the field name is taken as Latin-1.
QString ValidacaoCodigo::campo(const char *nome) const
{
    return m_modelo.TEmpresa.texto(QString::fromLatin1(nome));
}

// The button is re-enabled after every outcome, including a failed connection, where valida
// returns with it still disabled.
ResultadoValidacao ValidacaoCodigo::BValidarClick()
{
    const ResultadoValidacao resultado = valida();
    m_modelo.BValidarHabilitado = true;
    m_tela.camposMudaram();
    // Disabling the button moved the focus on to the next field; the user retypes the code.
    if (resultado != ResultadoValidacao::Credenciado && resultado != ResultadoValidacao::Firma)
        m_tela.focaCodigo();
    return resultado;
}

ResultadoValidacao ValidacaoCodigo::valida()
{
    ModeloAssistente &m = m_modelo;
    // Clearing comes first, so a failure below never leaves the previous terminal's record or
    // pages on screen.
    Limpar();
    // An empty code returns before any connection is made, and the button is never disabled.
    if (m.ECodigo.isEmpty()) {
        m_tela.mostraAviso({QStringLiteral("Digite o código para prosseguir com a instalação"), m.NomeMarca,
                            IconeAviso::Atencao});
        return ResultadoValidacao::CodigoVazio;
    }

    // The disabled button is shown before the blocking connect and query calls.
    m.BValidarHabilitado = false;
    m_tela.camposMudaram();
    const QString conectou = m_link.Conectar(ArgumentosConexao(m.conexao, m_inicio));
    // Any reply other than exactly CONECTADO is taken to be an error text and is shown as it
    // stands.
    if (conectou != u"CONECTADO") {
        m_tela.mostraAviso(DialogoSimples(conectou));
        return ResultadoValidacao::FalhaConexao;
    }
    // The request is CONSTERMRM followed by the code as Preenche formats it with a space filler
    // and width 10; only the exact reply OK counts as success.
    const QString consulta = m_link.Transmite(1, QStringLiteral("CONSTERMRM") + Preenche(m.ECodigo, u" ", false, 10), 90000);
    if (consulta != u"OK") {
        m.BValidarHabilitado = true;
        m_tela.camposMudaram();
        m_tela.mostraAviso(DialogoSimples(QStringLiteral("Houve um erro na validação")));
        return ResultadoValidacao::FalhaConsulta;
    }
    m.BValidarHabilitado = true;
    // The record is copied out of the link before any field is read, and every later campo call
    // reads this copy.
    m.TEmpresa.copiaDe(m_link.Consulta);

    // An empty C_TERMINAL marks a code with no terminal. The record stays in TEmpresa, but no page
    // is enabled.
    if (campo("C_TERMINAL").isEmpty()) {
        m_tela.camposMudaram();
        m_tela.mostraAviso({QStringLiteral("O código é inválido verifique se digitou corretamente"), m.NomeMarca,
                            IconeAviso::Atencao});
        return ResultadoValidacao::CodigoInvalido;
    }
    const QString cadastro = campo("CADASTRO");
    // C selects the merchant page and F, E or SM the company page. Any other value returns without
    // a notice, and the redraw is left to BValidarClick.
    if (cadastro == u"C") {
        mostraCredenciado();
        return ResultadoValidacao::Credenciado;
    }
    if (cadastro == u"F" || cadastro == u"E" || cadastro == u"SM") {
        mostraFirma();
        return ResultadoValidacao::Firma;
    }
    return ResultadoValidacao::CadastroNaoMostrado;
}

void ValidacaoCodigo::mostraCredenciado()
{
    ModeloAssistente &m = m_modelo;
    m.habilita(Pagina::PCredenciado, true);
    // Runs before the fields are filled, so NomeMarca and the install folder follow this record's
    // GERENCIADORA.
    Atualizar_Layout(campo("GERENCIADORA"));

    CamposCredenciado &c = m.credenciado;
    c.ERazao = campo("RAZAO");
    c.EFantasia = campo("FANTASIA");
    c.EIE = campo("IE");
    // The mask is set before the text, so the CNPJ text is read through the mask chosen for that
    // same value.
    c.ECNPJ.mascara = MascaraEdicao(MascaraCnpjCpf(campo("CNPJ")));
    c.ECNPJ.texto = campo("CNPJ");
    c.EFone.texto = campo("FONE");
    c.EEndereco = campo("ENDERECO");
    c.ENumero = campo("NUMERO");
    c.EBairro = campo("BAIRRO");
    c.ECEP.texto = campo("CEP");
    c.ERamo = TextoRamo(campo("RAMO"));
    c.ECidade = campo("CIDADE");
    c.EBanco = campo("BANCO");
    c.EAgencia = campo("AGENCIA");
    c.EDAgencia = campo("D_AGENCIA");
    c.EConta = campo("CONTA");
    c.EDConta = campo("D_CONTA");

    // Only TIPO R also calls redefineModulo on the model.
    if (campo("TIPO") == u"R")
        m.redefineModulo();
    m.paginaAtual = Pagina::PCredenciado;
}

void ValidacaoCodigo::mostraFirma()
{
    ModeloAssistente &m = m_modelo;
    // Unlike the merchant path, this one leaves NomeMarca and the install folder as they were.
    m.habilita(Pagina::PFirma, true);

    CamposFirma &f = m.firma;
    f.FERazao = campo("RAZAO");
    f.FEFantasia = campo("FANTASIA");
    f.FEIe = campo("IE");
    f.FECnpj.mascara = MascaraEdicao(MascaraCnpjCpf(campo("CNPJ")));
    f.FECnpj.texto = campo("CNPJ");
    f.FEFone.texto = campo("FONE");
    f.FEEndereco = campo("ENDERECO");
    f.FENumero = campo("NUMERO");
    f.FEBairro = campo("BAIRRO");
    f.FECep.texto = campo("CEP");
    f.FECidade = campo("CIDADE");
    f.FEContato = campo("CONTATO");
    f.FECFone.texto = campo("FONE_CONTATO");
    f.FEEMail = campo("E_MAIL");
    f.FEFechamento = campo("D_FECHAMENTO");
    f.FEPagamento = campo("D_PAGAMENTO");
    m.paginaAtual = Pagina::PFirma;
}

void ValidacaoCodigo::Limpar()
{
    ModeloAssistente &m = m_modelo;
    // Only open data sets are reopened empty; a closed one stays closed.
    for (ConjuntoDados *dados : {&m.TEmpresa, &m.TArquivo}) {
        if (dados->ativo()) {
            // Empty, but open: the record of an earlier validation must not survive a failed one.
            dados->fecha();
            dados->abre();
        }
    }
    m.habilita(Pagina::PCredenciado, false);
    m.habilita(Pagina::PFirma, false);

    // The masks of the CNPJ/CPF fields stay as the last record set them.
    const MascaraEdicao mascaraCnpj = m.credenciado.ECNPJ.mascara;
    const MascaraEdicao mascaraFecnpj = m.firma.FECnpj.mascara;
    m.credenciado = CamposCredenciado{};
    m.credenciado.ECNPJ.mascara = mascaraCnpj;
    m.firma = CamposFirma{};
    m.firma.FECnpj.mascara = mascaraFecnpj;
    m_tela.camposMudaram();
}

void ValidacaoCodigo::Atualizar_Layout(const QString &codigo)
{
    ModeloAssistente &m = m_modelo;
    m.NomeMarca = NomeDaMarca(codigo);
    m.pastaInicialEPasta = m.forma.pastaDaMarca(m.NomeMarca);
    // EPasta is overwritten with the default folder, so a folder typed earlier is lost on each
    // call.
    m.EPasta = m.pastaInicialEPasta;
}
