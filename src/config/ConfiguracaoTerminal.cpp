/*
 * Builds a terminal program's configuration text from a fixed table of segment rows. Each row
 * holds a key and an optional value per product. TextoConfiguracaoTerminal walks the rows in order
 * and asks each row for the chosen product's value through Segmento::de. It skips rows the product
 * lacks and joins the rest with no separator. The union product reads the company column, so its
 * text is the company's.
 */
#include "ConfiguracaoTerminal.h"

#include "ValoresPadrao.h"

#include <optional>

namespace {

using Valor = std::optional<QString>; // nullopt: the product has no such segment

// One segment row: its key (none for the lone carriage return) and its value per product.
struct Segmento
{
    QString chave;
    // One column per product except Sindicato, in the same order as the table's initializers:
    // sale, management, company, entity.
    Valor venda, gerencia, firma, entidade;

    // Entidade leaves the switch and reaches the final return, which also answers any value
    // outside the enum.
    const Valor &de(ProdutoTerminal produto) const
    {
        switch (produto) {
        case ProdutoTerminal::Venda: return venda;
        case ProdutoTerminal::Gerencia: return gerencia;
        case ProdutoTerminal::Firma:
        case ProdutoTerminal::Sindicato: return firma; // the union's text is the company's, FIRMA key included
        case ProdutoTerminal::Entidade: break;
        }
        return entidade;
    }
};

} // namespace

QString TextoConfiguracaoTerminal(ProdutoTerminal produto, const DadosTerminal &d, const QString &hostPadrao)
{
    const QString falso = QStringLiteral("False");
    const QString verdade = QStringLiteral("True");
    // A present but empty value still writes its segment, e.g. "NOMECONEXAO=-NOMECONEXAO". Only
    // nao leaves a segment out.
    const QString vazio = QStringLiteral("");
    const Valor nao;
    // Row order is text order. For example, LOGIN gives the sale text "LOGIN=1-LOGIN", the
    // management text "LOGIN=-LOGIN", and nothing for the company and entity texts.
    const Segmento segmentos[] = {
        {QStringLiteral("SENHA"), SenhaPadrao, SenhaPadrao, SenhaPadrao, SenhaPadrao},
        {QStringLiteral("IP"), hostPadrao, hostPadrao, hostPadrao, hostPadrao},
        {QStringLiteral("PORTA"), QStringLiteral("21027"), QStringLiteral("21027"), QStringLiteral("21027"), QStringLiteral("21027")},
        {QStringLiteral("CONEXAODISCADA"), falso, falso, nao, nao},
        {QStringLiteral("NOMECONEXAO"), vazio, vazio, nao, nao},
        {QStringLiteral("DESCONECTA"), falso, falso, nao, nao},
        {QStringLiteral("COMERCIO"), d.C_EMPRESA, d.C_EMPRESA, nao, nao},
        {QStringLiteral("FIRMA"), nao, nao, d.C_EMPRESA, nao},
        {QStringLiteral("ENTIDADE"), nao, nao, nao, d.C_EMPRESA},
        {QStringLiteral("SENHAABERTURA"), falso, falso, nao, nao},
        {QStringLiteral("TERMINAL"), d.C_TERMINAL, d.C_TERMINAL, d.C_TERMINAL, d.C_TERMINAL},
        {QStringLiteral("LOGIN"), QStringLiteral("1"), vazio, nao, nao},
        {QStringLiteral("SENHAL"), SenhaLoginPadrao, vazio, nao, nao},
        {QStringLiteral("SENHAFECHAMENTO"), falso, falso, nao, nao},
        {QStringLiteral("HLOGIN"), verdade, falso, nao, nao},
        {QStringLiteral("CONEXAOAUTOMATICA"), verdade, falso, nao, nao},
        {QStringLiteral("IMPAUTO"), falso, falso, nao, nao},
        {QStringLiteral("TEXTO"), vazio, nao, nao, nao},
        {QStringLiteral("IMPRESSORA"), QStringLiteral("Microsoft Office Document Image Writer"),
         QStringLiteral("Microsoft Office Document Image Writer"), nao, nao},
        {QStringLiteral("TAMPFA4"), falso, nao, nao, nao},
        {QString(), QStringLiteral("\r"), nao, nao, nao}, // a lone carriage return, no key
        {QStringLiteral("FILTRO"), falso, falso, nao, nao},
        {QStringLiteral("IGENERICA"), falso, falso, nao, nao},
        {QStringLiteral("CHAVE"), d.CHAVE, d.CHAVE, d.CHAVE, d.CHAVE},
        {QStringLiteral("GERENCIADORA"), d.GERENCIADORA, d.GERENCIADORA, d.GERENCIADORA, d.GERENCIADORA},
    };

    QString texto;
    for (const Segmento &s : segmentos) {
        const Valor &valor = s.de(produto);
        if (!valor)
            continue;
        // The keyless row adds its value alone. Only the sale column has one, so only the sale
        // text carries the lone carriage return.
        if (s.chave.isNull())
            texto += *valor;
        else
            texto += s.chave + u'=' + *valor + u'-' + s.chave;
    }
    return texto;
}
