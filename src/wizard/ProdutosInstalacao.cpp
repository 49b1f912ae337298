/*
 * Holds a fixed table of products keyed by terminal type. From it, the code derives each product's
 * paths under the installation folder and its desktop shortcut, using the folder shape and
 * NomeMarca. ProdutoDoTipo returns a pointer into the static table, so the pointer stays valid for
 * the whole run. The entry with neither terminal text nor shortcut is the module.
 */
#include "ProdutosInstalacao.h"

namespace {

const Produto kProdutos[] = {
    {QStringLiteral("C"), QStringLiteral("VENDA"), QStringLiteral("VENDA"), QStringLiteral("\\venda\\Balcao.exe"),
     QStringLiteral("\\VENDA\\balcao.dll"), ProdutoTerminal::Venda, AtalhoProduto{QStringLiteral(" Venda"), true}},
    {QStringLiteral("CG"), QStringLiteral("GERENCIA"), QStringLiteral("GERENCIA"),
     QStringLiteral("\\gerencia\\Supervisor.exe"), QStringLiteral("\\gerencia\\supervisor.dll"), ProdutoTerminal::Gerencia,
     AtalhoProduto{QStringLiteral(" Gerência"), true}},
    {QStringLiteral("R"), QStringLiteral("QUORVEX"), QStringLiteral("RETAG"), QStringLiteral("\\QUORVEX\\QUORVEX.exe"),
     QStringLiteral("\\QUORVEX\\quorvex.dll"), std::nullopt, std::nullopt},
    {QStringLiteral("F"), QStringLiteral("FIRMA"), QStringLiteral("FIRMA"), QStringLiteral("\\FIRMA\\Patronal.exe"),
     QStringLiteral("\\FIRMA\\patronal.dll"), ProdutoTerminal::Firma, AtalhoProduto{QStringLiteral(" Firma"), true}},
    {QStringLiteral("E"), QStringLiteral("ENTIDADE"), QStringLiteral("ENTIDADE"), QStringLiteral("\\ENTIDADE\\REGENTE.exe"),
     QStringLiteral("\\ENTIDADE\\veltra.dll"), ProdutoTerminal::Entidade, AtalhoProduto{QStringLiteral("Gerenciador"), false}},
    {QStringLiteral("SM"), QStringLiteral("SINDICATO"), QStringLiteral("SINDICATO"),
     QStringLiteral("\\SINDICATO\\Regente.exe"), QStringLiteral("\\SINDICATO\\veltra.dll"), ProdutoTerminal::Sindicato,
     AtalhoProduto{QStringLiteral(" Sindicato"), true}},
};

} // namespace

const Produto *ProdutoDoTipo(const QString &TIPO)
{
    for (const Produto &produto : kProdutos) {
        // The comparison is exact and case-sensitive, so "c" finds no product.
        if (produto.TIPO == TIPO)
            return &produto;
    }
    return nullptr;
}

CaminhosProduto CaminhosDoProduto(const Produto &produto, const FormaPasta &forma, const QString &F)
{
    // The program's file name is the last part of its Windows path, so "\venda\Balcao.exe" gives
    // "Balcao.exe".
    const QString nomePrograma = produto.programa.section(u'\\', -1);
    // On POSIX, with F "/home/u/X/" and type C, this gives "/home/u/X/VENDA",
    // "/home/u/X/VENDA/Balcao.exe" and "/home/u/X/VENDA/balcao.dll". The service path always uses
    // the folder word's letter case, even on Windows.
    return {F + produto.palavraPasta, forma.arquivoDoProduto(F, produto.palavraPasta, produto.programa),
            forma.arquivoDoProduto(F, produto.palavraPasta, produto.configuracao),
            F + produto.palavraPasta + forma.separador + nomePrograma};
}

std::optional<Atalho> AtalhoDoProduto(const Produto &produto, const CaminhosProduto &caminhos,
                                      const FormaPasta &forma, const QString &NomeMarca)
{
    // Only the module entry has no shortcut.
    if (!produto.atalho)
        return std::nullopt;
    const AtalhoProduto &a = *produto.atalho;
    // The working folder is the program's own folder for every product (the entity manager names
    // its program in lower case there, the same folder).
    return Atalho{a.comMarca ? NomeMarca : a.nome, caminhos.programa, QString(), forma.pastaDe(caminhos.programa),
                  a.comMarca ? NomeMarca + a.nome : a.nome};
}
