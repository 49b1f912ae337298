/*
 * Handles the module page. Choosing a socket layout can set the listening port. Recovery reads the
 * first line of an older configuration file, decodes it and applies each known key through
 * defineChave, restoring the earlier page if any key fails. ConfiguracaoDaPagina does the reverse:
 * it turns the page, the module values and the validated record back into the module's
 * configuration fields. defineChave shares the field tables and the port clamping with the
 * recovery, so keys set one at a time follow the same rules.
 */
#include "PaginaQuorvex.h"

#include "Envelope.h"
#include "PaginaCodigo.h"
#include "Textos.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

const QString kTituloRecuperacao = QStringLiteral("ZUZU Software");
constexpr int kPortaMaxima = 99999; // the port fields' upper limit

// A port field's value out of a text: an empty or non-numeric text is 0, and the value stays
// within the field's limits.
int porta(const QString &texto)
{
    // For example, " 70000" becomes 99999, while "abc" and "-5" become 0.
    return std::clamp(texto.trimmed().toInt(), 0, kPortaMaxima);
}

// The index of the item equal to `texto` in any letter case; the first item when none is.
int item(const QStringList &itens, const QString &texto)
{
    // For example, "ecd 2000" matches index 5 of LayoutsSocket. An unknown layout name quietly
    // selects index 0, "Desabilitado", with no warning.
    for (int i = 0; i < itens.size(); ++i) {
        if (itens.at(i).compare(texto, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

// The page's keys in the order the recovery fills them, so that the first value that cannot be
// converted is the one reported.
const char *const kChavesDaPagina[] = {"PASTAPDV", "PASTARET", "SENHA",   "FILTRO",     "IP",
                                       "PORTA",    "PROXY",    "PROXYP",  "X25IP",      "X25PORTA",
                                       "USUARIO",  "PASS",     "PROXYC",  "CAPROXY",    "LAYOUT",
                                       "CEXECUTAWINDOWS", "CSUBPASTAS", "PORTALOCAL", "SOCKLAYOUT",
                                       "CX25",     "CRBP",     "RLOG"};

} // namespace

PaginaQuorvex::PaginaQuorvex(ModeloAssistente &modelo, TelaAssistente &tela)
    : m_modelo(modelo)
    , m_tela(tela)
{
}

void PaginaQuorvex::EMLayoutSocketChange()
{
    // value() gives empty text for an index outside the list, so a bad index never matches. Any
    // other layout leaves the listening port as it was.
    if (LayoutsSocket.value(m_modelo.quorvex.EMLayoutSocket) == u"ECD 2000") {
        m_modelo.quorvex.EMPortaEscuta = 6500;
        // Only when the port actually changed are the widgets told to mirror the model again.
        m_tela.camposMudaram();
    }
}

void PaginaQuorvex::mostra(const QString &texto, IconeAviso icone)
{
    m_tela.mostraAviso({texto, kTituloRecuperacao, icone});
}

bool PaginaQuorvex::BMRecuperaClick()
{
    ModeloAssistente &m = m_modelo;
    const QString nome = m.quorvex.EMArquivoAntigo;
    // Checking for a regular file first gives a missing path or a folder the plainer warning,
    // before any attempt to open it.
    if (!QFileInfo(nome).isFile()) {
        mostra(QStringLiteral("Este arquivo não existe"), IconeAviso::Atencao);
        return false;
    }
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        mostra(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(nome, arquivo.errorString()), IconeAviso::Erro);
        return false;
    }
    // Only the first line is used. Stripping every trailing CR and LF lets both Windows and Unix
    // line endings decode the same way.
    QByteArray linha = arquivo.readLine();
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    // A line that cannot be decoded gets the corrupted-file warning, while a decoded text of
    // exactly "ERRO" gets the invalid-file one.
    const std::optional<QString> texto = LeConfiguracao(De8Bits(linha));
    if (!texto) {
        m_tela.mostraAviso(AvisoArquivoCorrompido());
        return false;
    }
    if (*texto == u"ERRO") {
        mostra(QStringLiteral("Este arquivo não é válido"), IconeAviso::Atencao);
        return false;
    }

    // A value that cannot be converted puts back everything the page held before.
    const CamposQuorvex campos = m.quorvex;
    const QString senha = m.SenhaModulo;
    const QString log = m.LogModulo;
    // Each key writes straight into the model as it is read. The first result other than Definida
    // restores all three saved values, and the screen is refreshed only after every key succeeded.
    for (const char *chave : kChavesDaPagina) {
        const QString nomeChave = QString::fromLatin1(chave);
        if (defineChave(nomeChave, ValorConfiguracao(*texto, nomeChave)) != Chave::Definida) {
            m.quorvex = campos;
            m.SenhaModulo = senha;
            m.LogModulo = log;
            return false;
        }
    }
    m_tela.camposMudaram();
    return true;
}

PaginaQuorvex::Chave PaginaQuorvex::defineChave(const QString &chave, const QString &valor)
{
    using C = CamposQuorvex;
    // The tables are built once, on first call. They map each key to a member pointer, so a single
    // lookup routes the text to its field; no key appears in two tables.
    static const QHash<QString, QString C::*> textos{
        {QStringLiteral("FILTRO"), &C::EMFiltro}, {QStringLiteral("IP"), &C::EMHost},
        {QStringLiteral("PROXY"), &C::EMProxy},   {QStringLiteral("X25IP"), &C::EMHostX25},
        {QStringLiteral("USUARIO"), &C::EMLogin}, {QStringLiteral("PASS"), &C::EMSenha}};
    static const QHash<QString, QString C::*> pastas{{QStringLiteral("PASTAPDV"), &C::EMDiretorioPDV},
                                                     {QStringLiteral("PASTARET"), &C::EMDiretorioQuorvex}};
    static const QHash<QString, int C::*> portas{{QStringLiteral("PORTA"), &C::EMPorta},
                                                 {QStringLiteral("PROXYP"), &C::EMPortaProxy},
                                                 {QStringLiteral("X25PORTA"), &C::EMPortaX25}};
    static const QHash<QString, bool C::*> marcas{
        {QStringLiteral("PROXYC"), &C::CMHabilitaProxy},     {QStringLiteral("CAPROXY"), &C::CMAutenticaProxy},
        {QStringLiteral("CEXECUTAWINDOWS"), &C::CMHabilitaServico}, {QStringLiteral("CSUBPASTAS"), &C::CMSubPasta},
        {QStringLiteral("CX25"), &C::CMHabilitaX25},         {QStringLiteral("CRBP"), &C::CMHabilitaRBP}};
    static const QHash<QString, std::pair<int C::*, const QStringList *>> listas{
        {QStringLiteral("LAYOUT"), {&C::EMLayoutArquivo, &LayoutsArquivo}},
        {QStringLiteral("SOCKLAYOUT"), {&C::EMLayoutSocket, &LayoutsSocket}}};

    ModeloAssistente &m = m_modelo;
    CamposQuorvex &q = m.quorvex;
    if (const auto campo = textos.constFind(chave); campo != textos.cend()) {
        q.*(*campo) = valor;
    } else if (const auto pasta = pastas.constFind(chave); pasta != pastas.cend()) {
        // Folders always gain the final separator, so "C:\PDV" is stored as "C:\PDV\".
        q.*(*pasta) = m.forma.comSeparadorFinal(valor);
    } else if (const auto campoPorta = portas.constFind(chave); campoPorta != portas.cend()) {
        // Port keys go through porta(), so out-of-range or non-numeric text is clamped instead of
        // rejected.
        q.*(*campoPorta) = porta(valor);
    } else if (const auto marca = marcas.constFind(chave); marca != marcas.cend()) {
        // An empty value unchecks the box.
        const std::optional<bool> verdade = valor.isEmpty() ? std::optional(false) : TextoParaLogico(valor);
        // An unconvertible truth value is shown and the box keeps its value; during recovery this
        // result triggers the rollback.
        if (!verdade) {
            m_tela.mostraAviso({QStringLiteral("'%1' não é um valor booleano válido").arg(valor), QString(), IconeAviso::Erro});
            return Chave::ValorInvalido;
        }
        q.*(*marca) = *verdade;
    } else if (const auto lista = listas.constFind(chave); lista != listas.cend()) {
        // The stored value is a list position found case-insensitively, so an unknown name picks
        // item 0.
        q.*(lista->first) = item(*lista->second, valor);
    } else if (chave == u"PORTALOCAL") {
        // The 64-bit value is clamped before being narrowed to int, so a huge number becomes 99999
        // instead of wrapping.
        q.EMPortaEscuta = int(std::clamp<qint64>(TextoParaInteiro(valor), 0, kPortaMaxima));
    } else if (chave == u"SENHA") {
        m.SenhaModulo = valor;
    } else if (chave == u"RLOG") {
        // An empty log value falls back to "False", the same default redefineModulo sets.
        m.LogModulo = valor.isEmpty() ? QStringLiteral("False") : valor;
    } else {
        // An unknown key changes nothing.
        return Chave::Desconhecida;
    }
    return Chave::Definida;
}

ConfiguracaoModulo ConfiguracaoDaPagina(const ModeloAssistente &m)
{
    const CamposQuorvex &q = m.quorvex;
    // The commerce, terminal and key fields come from the validated record TEmpresa, not from the
    // page.
    const auto registro = [&](const char *campo) { return m.TEmpresa.texto(QString::fromLatin1(campo)); };
    ConfiguracaoModulo c;
    c.PASTAPDV = q.EMDiretorioPDV;
    c.PASTARET = q.EMDiretorioQuorvex;
    c.SENHA = m.SenhaModulo;
    c.FILTRO = q.EMFiltro;
    c.IP = q.EMHost;
    // Port numbers are written back as plain decimal text.
    c.PORTA = QString::number(q.EMPorta);
    c.PROXY = q.EMProxy;
    c.PROXYP = QString::number(q.EMPortaProxy);
    c.X25IP = q.EMHostX25;
    c.X25PORTA = QString::number(q.EMPortaX25);
    c.USUARIO = q.EMLogin;
    c.PASS = q.EMSenha;
    c.PROXYC = TextoVerdade(q.CMHabilitaProxy);
    c.CAPROXY = TextoVerdade(q.CMAutenticaProxy);
    c.COMERCIO = registro("C_EMPRESA");
    c.TERMINAL = registro("C_TERMINAL");
    c.CHAVE = registro("CHAVE");
    // Both layouts are written as item text; an index outside the list gives empty text.
    c.LAYOUT = LayoutsArquivo.value(q.EMLayoutArquivo);
    c.CEXECUTAWINDOWS = TextoVerdade(q.CMHabilitaServico);
    c.CSUBPASTAS = TextoVerdade(q.CMSubPasta);
    c.PORTALOCAL = QString::number(q.EMPortaEscuta);
    c.SOCKLAYOUT = LayoutsSocket.value(q.EMLayoutSocket);
    c.CX25 = TextoVerdade(q.CMHabilitaX25);
    c.CRBP = TextoVerdade(q.CMHabilitaRBP);
    // The message time and log come from the module values kept outside the page.
    c.TMSMSG = m.TempoMensagemModulo;
    c.RLOG = m.LogModulo;
    return c;
}
